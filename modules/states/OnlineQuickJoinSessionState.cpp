/*
 * The quick join is started on entry, and the label follows whether or not it started.
 */
#include "modules/states/OnlineQuickJoinSessionState.h"

#include "kiv/core/LogContext.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID OnlineQuickJoinSessionState::s_ClassID("OnlineQuickJoinSessionState", &DefaultState::s_ClassID);

void OnlineQuickJoinSessionState::OnEnterHook() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager == nullptr) {
    log.Warning("%s: no online manager, no session is quick-joined", GetName());
  } else if (!manager->QuickMatch()) {
    log.Warning("%s: the online manager did not start the quick join", GetName());
  } else {
    // The kind is recorded only after a successful start; OnlineLeaveMatchState reads it later to
    // choose "LEAVE_LOBBY_CLIENT_QUICK".
    manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntryQuickMatch);
  }
  RaiseLabel("PROCEED");
}
