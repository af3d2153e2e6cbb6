/*
 * The entry hook asks once for the session and raises its label in every case; a missing manager
 * or a refused start is only logged, so "PROCEED" does not prove that a session exists.
 */
#include "modules/states/OnlineCreateSessionState.h"

#include "kiv/core/LogContext.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID OnlineCreateSessionState::s_ClassID("OnlineCreateSessionState", &DefaultState::s_ClassID);

void OnlineCreateSessionState::OnEnterHook() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager == nullptr)
    log.Warning("%s: no online manager, no session is created", GetName());
  else if (!manager->CreateSession())
    log.Warning("%s: the online manager did not start the session", GetName());
  RaiseLabel("PROCEED");
}
