#pragma once
// ONLINE::OnlineStatsHelper: the online manager's one gateway to the back end's statistics manager.
// Leaderboard pages queue their reads here; they run one after another, and the observers learn how
// each ended: 1 (request id) succeeded; 2 failed with status -1, 4 failed with status -3, then 3 for
// every failure. A failure drops every request queued behind it, unreported.
//
// Main thread; the statistics manager reports from its Update, which the online manager runs each
// frame.
#include <deque>
#include <memory>
#include <string>

#include "genericlib/IObject.h"
#include "kiv/core/Types.h"
#include "net/CRN_NetStatsManager.h"
#include "net/StatsReadResults.h"

namespace NET {
class StatsReadRequest;
}

namespace ONLINE {

class StatsReadingHelper;

// What a leaderboard page wants read.
struct LeaderboardRequest {
  enum Kind : KIV::int32 {
    kRange = 0,          // count rows from start
    kListedPlayers = 1,  // the listed ids
    kListedMode = 2,     // the listed mode without ids (the player's friends)
    kAroundPlayer = 3,   // the rows around the signed-in player
    kText = 4,
  };
  static constexpr int kMaxIds = 101;

  KIV::int32 m_Kind = kRange;
  KIV::int32 m_Count = 48;
  KIV::int32 m_Start = 0;
  KIV::int32 m_IdCount = 0;
  KIV::uint64 m_Ids[kMaxIds] = {};
};

class OnlineStatsHelper : public IObject, public NET::CStatsCallbackHandler {
 public:
  enum Note : int {
    kNoteSucceeded = 1,
    kNoteFailed = 2,      // status -1
    kNoteEnded = 3,       // after every failure
    kNoteFailedBusy = 4,  // status -3
  };
  static constexpr KIV::uint64 kNoProfileId = ~0ull;
  static constexpr KIV::int32 kTextCapacity = 2048;

  OnlineStatsHelper();
  ~OnlineStatsHelper() override;
  OnlineStatsHelper(const OnlineStatsHelper&) = delete;
  OnlineStatsHelper& operator=(const OnlineStatsHelper&) = delete;

  // Joins the back of the queue; alone there, its read is sent at once. A read gets the next id when
  // it is sent.
  void AddRequest(const std::shared_ptr<StatsReadingHelper>& request, KIV::uint8 queued);
  // Every read and write of the manager dropped, and the queue emptied, unreported.
  void CancelAll();
  // The manager's reads dropped; true when one was queued or running (the caller then empties the
  // queue with CancelAll: its front request would never hear back).
  bool CancelReads();
  // The back-end query of a leaderboard request, from a fresh query.
  void BuildReadQuery(NET::StatsReadRequest& query, const LeaderboardRequest& request);
  // The signed-in user's numeric online id; kNoProfileId without one.
  static KIV::uint64 GetCurrentProfileId();

  // NET::CStatsCallbackHandler: the front request's read ended.
  void OnStatsComplete(KIV::int32 status, const NET::StatsReadResults* results, KIV::int32 detail) override;

  NET::CRN_NetStatsManager& GetStatsManager() { return *m_pManager; }
  size_t GetQueuedCount() const { return m_Queue.size(); }
  KIV::uint32 GetRequestCounter() const { return m_RequestCounter; }

 private:
  void Send(StatsReadingHelper& request);

  std::unique_ptr<NET::CRN_NetStatsManager> m_pManager;
  std::deque<std::shared_ptr<StatsReadingHelper>> m_Queue;
  KIV::uint32 m_RequestCounter = 0;
  std::string m_Text;
};

}  // namespace ONLINE
