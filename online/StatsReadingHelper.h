#pragma once
// ONLINE::StatsReadingHelper: a request the online statistics helper queues and runs (a leaderboard
// table's reader). The helper gives it an id, asks it for its read query when its turn comes and
// tells it how the read ended.
#include "kiv/core/Types.h"

namespace NET {
class StatsReadRequest;
class StatsReadResults;
}  // namespace NET

namespace ONLINE {

class StatsReadingHelper {
 public:
  virtual ~StatsReadingHelper() = default;
  // Fills the back-end read query.
  virtual void PrepareRequest(NET::StatsReadRequest& query) = 0;
  // The rows read; valid only during the call.
  virtual void OnResults(const NET::StatsReadResults* results, KIV::int32 detail) = 0;
  // The read failed (its results were emptied before).
  virtual void OnFailure() = 0;
  // Empties the rows it holds.
  virtual void ClearResults() = 0;

  KIV::int32 m_RequestId = -1;
  KIV::uint8 m_Result = 0;  // 1 succeeded, 0 failed
  KIV::uint8 m_Queued = 0;
};

}  // namespace ONLINE
