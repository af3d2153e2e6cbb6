/*
 * Keeps handlers in the order added and calls them in that order as a state is entered or left.
 */
#include "flow/fsm/FSMPropertyMng.h"

bool CZL_FSMPropertyMng::AddHandler(IFSMPropertyHandler* handler) {
  if (handler == nullptr || m_iCount >= kMaxHandlers) return false;
  m_handlers[m_iCount++] = handler;
  return true;
}

void CZL_FSMPropertyMng::OnStateEntering(CFSMState* state) {
  for (int i = 0; i < m_iCount; ++i) m_handlers[i]->OnStateEntering(state);
}

void CZL_FSMPropertyMng::HandRecords(CFSMState* state, const KIV::CGrowableArray<void*>& records,
                                     IFSMPropertyHandler::Moment moment) {
  // A handler commits before the next one sees any record, and is asked for pending changes even
  // when there are no records.
  for (int i = 0; i < m_iCount; ++i) {
    for (void* record : records) m_handlers[i]->OnRecord(state, record, moment);
    if (m_handlers[i]->HasPendingChanges()) m_handlers[i]->Commit();
  }
}
