#pragma once
// ONLINE::OnlineGameStatsContainerBase: the in-memory copy of one page of an online leaderboard, the
// rows one read returned with the ranks the service gave them.
#include "kiv/core/Types.h"

namespace NET {
class StatsReadResults;
}

namespace ONLINE {

class OnlineStatsRowBase;

class OnlineGameStatsContainerBase {
 public:
  virtual ~OnlineGameStatsContainerBase() = default;
  // The rows of one read, from an emptied table; answers the number of result rows.
  virtual KIV::int32 Fill(const NET::StatsReadResults& results, bool sort, int attribute) = 0;
  virtual void Clear() = 0;
  virtual bool ContainsRank(KIV::int32 rank) const = 0;
  virtual KIV::int32 GetRowCount() const = 0;
  // The first and last ranks in arrival order; 0 for an empty table.
  virtual KIV::int32 GetFirstRank() const = 0;
  virtual KIV::int32 GetLastRank() const = 0;
  // The row kept at the rank's place in the arrival order; null when the rank is not held.
  virtual const OnlineStatsRowBase* GetRowByRank(KIV::int32 rank) const = 0;
  // The first row of the user in row order; null when none.
  virtual const OnlineStatsRowBase* FindRowByUser(KIV::uint64 userId) const = 0;
  // -1 when the user has no row.
  virtual KIV::int32 GetRankOfUser(KIV::uint64 userId) const = 0;
};

}  // namespace ONLINE
