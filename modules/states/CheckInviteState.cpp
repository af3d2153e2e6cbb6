/*
 * The decision is taken once, on entry, by asking the invite module found through the macro
 * controller; this class has no update step that asks again.
 */
#include "modules/states/CheckInviteState.h"

#include "flow/macro/MacroController.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/OnlineSaveModules.h"

const ClassID CheckInviteState::s_ClassID("CheckInviteState", &DefaultState::s_ClassID);

void CheckInviteState::OnEnterHook() {
  static const KIV::LogContext log("/GAME/ONLINE/INVITE");
  IInviteModule* invites = FindModuleOf<IInviteModule>(GetMacroController());
  // Having no invite module counts as having no invitation.
  if (invites == nullptr || !invites->HasPendingInvitation()) {
    RaiseLabel("PROCEED");
    return;
  }
  if (invites->CanJoinInvitation()) {
    log.Info("%s: the pending invitation is followed", GetName());
    RaiseLabel("JOIN_INVITE");
    return;
  }
  log.Info("%s: the pending invitation cannot be followed now", GetName());
}
