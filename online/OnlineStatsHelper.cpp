#include "online/OnlineStatsHelper.h"

#include "net/StatsReadRequest.h"
#include "online/StatsReadingHelper.h"

namespace ONLINE {

OnlineStatsHelper::OnlineStatsHelper() : m_pManager(std::make_unique<NET::CRN_NetStatsManager>()) {
  m_Text.reserve(kTextCapacity);
}

OnlineStatsHelper::~OnlineStatsHelper() {
  m_Queue.clear();
  m_pManager.reset();
}

void OnlineStatsHelper::Send(StatsReadingHelper& request) {
  // Every read sent gets an id of its own, so that observers can tell the queued ones apart.
  request.m_RequestId = static_cast<KIV::int32>(++m_RequestCounter);
  NET::StatsReadRequest query;
  request.PrepareRequest(query);
  m_pManager->ReadStats(&query, this);
}

void OnlineStatsHelper::AddRequest(const std::shared_ptr<StatsReadingHelper>& request, KIV::uint8 queued) {
  if (request == nullptr) return;
  request->m_Queued = queued;
  m_Queue.push_back(request);
  if (m_Queue.size() == 1) Send(*request);
}

void OnlineStatsHelper::CancelAll() {
  m_pManager->CancelAll();
  m_Queue.clear();
}

bool OnlineStatsHelper::CancelReads() { return m_pManager->CancelReads(); }

void OnlineStatsHelper::BuildReadQuery(NET::StatsReadRequest& query, const LeaderboardRequest& request) {
  query.Reset();
  switch (request.m_Kind) {
    case LeaderboardRequest::kRange:
      query.m_variant = 0;
      query.m_pageSize = request.m_Count;
      query.m_offset = static_cast<KIV::uint32>(request.m_Start);
      break;
    case LeaderboardRequest::kListedPlayers: {
      const int count = request.m_IdCount < 0 ? 0
                        : request.m_IdCount > LeaderboardRequest::kMaxIds ? LeaderboardRequest::kMaxIds
                                                                          : request.m_IdCount;
      query.m_variant = 2;
      for (int i = 0; i < count; ++i) query.AddRowId(static_cast<KIV::int64>(request.m_Ids[i]));
      query.m_pageSize = count;
      break;
    }
    case LeaderboardRequest::kListedMode:
      query.m_variant = 2;
      query.m_pageSize = LeaderboardRequest::kMaxIds;
      break;
    case LeaderboardRequest::kAroundPlayer:
      query.m_variant = NET::StatsReadRequest::kVariantNeighbours;
      query.m_pageSize = request.m_Count;
      query.AddRowId(static_cast<KIV::int64>(GetCurrentProfileId()));
      break;
    case LeaderboardRequest::kText:
      // No page asks for a text: the search text stays empty.
      query.m_variant = 4;
      query.m_pageSize = request.m_Count;
      m_Text.clear();
      break;
    default: break;
  }
}

KIV::uint64 OnlineStatsHelper::GetCurrentProfileId() {
  // The PC profile names its player by his nick alone (the read around the player finds him by
  // it): it has no numeric online id.
  return kNoProfileId;
}

void OnlineStatsHelper::OnStatsComplete(KIV::int32 status, const NET::StatsReadResults* results, KIV::int32 detail) {
  if (m_Queue.empty()) return;
  const std::shared_ptr<StatsReadingHelper> request = m_Queue.front();
  const KIV::int32 id = request->m_RequestId;
  if (status != 0) {
    request->ClearResults();
    request->m_Result = 0;
    request->OnFailure();
    if (status == -1) Notify(kNoteFailed, id);
    if (status == -3) Notify(kNoteFailedBusy, id);
    Notify(kNoteEnded, id);
  } else {
    request->OnResults(results, detail);
    request->m_Result = 1;
    Notify(kNoteSucceeded, id);
  }
  // An observer may have emptied the queue meanwhile.
  if (!m_Queue.empty() && m_Queue.front() == request) m_Queue.pop_front();
  if (status != 0) {
    CancelAll();
    return;
  }
  if (!m_Queue.empty()) Send(*m_Queue.front());
}

}  // namespace ONLINE
