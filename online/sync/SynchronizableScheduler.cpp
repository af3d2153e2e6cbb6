/*
 * Keeps a byte budget that carries over from frame to frame and a sorted list that says which
 * destination comes next. BeginFrame tops up the budget and sorts the list again, NextDestination
 * hands out one destination per call, and Consume charges a batch that was sent. InitRequests has
 * to run first: until then the list is empty and NextDestination returns -1.
 */
#include "online/sync/SynchronizableScheduler.h"

#include <algorithm>

#include "online/sync/SyncTransportAccess.h"

namespace SyncServices {
namespace {
ISyncTransportAccess* g_syncTransport = nullptr;
}  // namespace
ISyncTransportAccess* GetSyncTransportAccess() { return g_syncTransport; }
void SetSyncTransportAccess(ISyncTransportAccess* access) { g_syncTransport = access; }
}  // namespace SyncServices

SynchronizableScheduler::SynchronizableScheduler() {
  for (int i = 0; i < kMaxDestinations; ++i) m_aoRequests[i].Init(i);
}

void SynchronizableScheduler::InitRequests(int entryCount) {
  for (int i = 0; i < kMaxDestinations; ++i) m_aoRequests[i].Init(i);
  const int count = std::clamp(entryCount, 0, kMaxDestinations);
  m_List.clear();
  // The list holds pointers into m_aoRequests, so sorting it leaves GetRequests indexed by
  // participant entry.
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
  // A request with nothing pending ends the walk even when entries behind it have something
  // queued; the next BeginFrame starts again at the front.
  if (requests == nullptr || !requests->HasPending()) return -1;
  ++m_iCursor;
  m_iLastDestination = requests->GetDestination();
  return m_iLastDestination;
}

void SynchronizableScheduler::BeginFrame(float dt, KIV::int32 now) {
  // A long frame earns no more than 1/30 s: a dt of 0.1 asks for the allowance of 0.0333 s.
  const float seconds = std::min(dt, kMaxAllowanceSeconds);
  SyncServices::ISyncTransportAccess* transport = SyncServices::GetSyncTransportAccess();
  const KIV::int32 allowance = transport != nullptr ? transport->GetSendAllowance(seconds) : 0;
  m_iAvailableBandwidth += allowance;
  m_iFrameAvailableBandwidth = m_iAvailableBandwidth;
  m_iFrameConsumedBandwidth = 0;
  m_iNumSentDestinations = 0;
  RefreshRequests(now);
}

void SynchronizableScheduler::Consume(KIV::int32 bytes) {
  // May go below 0: 500 left and a charge of 936 give -436, which later allowances must make up
  // before HasBandwidth is true again.
  m_iAvailableBandwidth -= bytes;
  m_iFrameConsumedBandwidth += bytes;
  ++m_iNumSentDestinations;
}
