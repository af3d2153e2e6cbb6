#include "online/sync/SynchronizableScheduler.h"

#include <algorithm>

SynchronizableScheduler::SynchronizableScheduler() {
  for (int i = 0; i < kMaxDestinations; ++i) m_aoRequests[i].Init(i);
}

void SynchronizableScheduler::InitRequests(int entryCount) {
  for (int i = 0; i < kMaxDestinations; ++i) m_aoRequests[i].Init(i);
  const int count = std::clamp(entryCount, 0, kMaxDestinations);
  m_List.clear();
  for (int i = 0; i < count; ++i) m_List.push_back(&m_aoRequests[i]);
  m_iCursor = 0;
}

void SynchronizableScheduler::RefreshRequests(KIV::int32 now) {
  for (SendRequests& requests : m_aoRequests) requests.Refresh(now);
  std::stable_sort(m_List.begin(), m_List.end(),
                   [](const SendRequests* a, const SendRequests* b) { return a->m_iSortValue > b->m_iSortValue; });
  m_iCursor = 0;
}

int SynchronizableScheduler::NextDestination() {
  if (m_iCursor >= static_cast<int>(m_List.size())) return -1;
  const SendRequests* requests = m_List[m_iCursor];
  if (requests == nullptr || !requests->HasPending()) return -1;
  ++m_iCursor;
  m_iLastDestination = requests->GetDestination();
  return m_iLastDestination;
}
