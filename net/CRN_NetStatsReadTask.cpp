/*
 * Chooses the kind of search from the request's variant and puts one clock over all of its steps.
 */
#include "net/CRN_NetStatsReadTask.h"

#include "kiv/core/LogContext.h"
#include "net/CRN_NetStatsReadGlobalImpl.h"
#include "net/CRN_NetStatsReadNeighborsImpl.h"

namespace NET {

CRN_NetStatsReadTask::CRN_NetStatsReadTask(const StatsReadRequest& request) {
  if (request.m_variant == StatsReadRequest::kVariantNeighbours) {
    m_impl = std::make_unique<CRN_NetStatsReadNeighborsImpl>(request);
  } else {
    m_impl = std::make_unique<CRN_NetStatsReadGlobalImpl>(request);
  }
}

CRN_NetStatsReadTask::~CRN_NetStatsReadTask() = default;

int CRN_NetStatsReadTask::Start() {
  const int status = m_impl->Start();
  // Milliseconds become microseconds, 15000 to 15000000, widened to 64 bits before multiplying.
  if (status == kRunning) StartClock(static_cast<uint64_t>(m_impl->GetTimeoutMs()) * 1000);
  return status;
}

int CRN_NetStatsReadTask::Poll() {
  // Checked before the search is polled, so a reply that comes in after the limit is not read.
  if (HasTimedOut()) {
    static const KIV::LogContext log("/LIBS/NETWORK/STATS");
    log.Error("statistics read of table %d failed: no answer within %u ms", m_impl->GetResult().m_customTableId,
              m_impl->GetTimeoutMs());
    return kFailed;
  }
  return m_impl->Poll();
}

}  // namespace NET
