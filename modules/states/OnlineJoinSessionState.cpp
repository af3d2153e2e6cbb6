/*
 * On entry the manager's session search is asked to join its selection, and the label is raised
 * whatever the answer.
 */
#include "modules/states/OnlineJoinSessionState.h"

#include "kiv/core/LogContext.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"

const ClassID OnlineJoinSessionState::s_ClassID("OnlineJoinSessionState", &DefaultState::s_ClassID);

void OnlineJoinSessionState::OnEnterHook() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  // A missing manager and a manager without a search both become null here and share one warning.
  ONLINE::SearchManagerBase* search = manager != nullptr ? manager->GetSearchManager() : nullptr;
  if (search == nullptr)
    log.Warning("%s: no session search, nothing is joined", GetName());
  else if (!search->JoinSelected())
    log.Warning("%s: the selected session was not joined", GetName());
  RaiseLabel("PROCEED");
}
