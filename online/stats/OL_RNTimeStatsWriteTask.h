#pragma once
// OL_RNTimeStatsWriteTask: the back-end request that writes one packed best time into the
// leaderboard of its track and class (column 0 of the table the database binds to the pair), run by
// a login add-on task once the player is signed in. The online manager's statistics manager sends it.
#include "genericlib/CObjectId.h"
#include "net/StatsWriteSet.h"
#include "online/BackEndTask.h"

namespace ONLINE {

class OL_RNTimeStatsWriteTask : public BackEndTask {
 public:
  OL_RNTimeStatsWriteTask() = default;
  OL_RNTimeStatsWriteTask(const OL_RNTimeStatsWriteTask&) = delete;
  OL_RNTimeStatsWriteTask& operator=(const OL_RNTimeStatsWriteTask&) = delete;
  ~OL_RNTimeStatsWriteTask() override;

  // Without a signed-in user or a leaderboard of the pair the request stays empty (said in the log).
  void Setup(const CObjectId& track, const CObjectId& category, KIV::uint32 low, KIV::uint32 high);
  // Hands the request to the online manager's statistics manager; false (the task then fails) for an
  // empty request or without an online manager, which would never answer.
  bool Run();

  void Start() override;
  int GetState() const override { return m_State; }
  void Step() override;
  void Stop() override;

  const NET::StatsWriteSet& GetRequest() const { return m_Request; }

 private:
  static constexpr KIV::int32 kPending = 1;

  NET::StatsWriteSet m_Request;
  KIV::int32 m_Completion = kPending;  // the statistics manager's report: 0 written, -1 failed
  int m_State = kRunning;
};

}  // namespace ONLINE
