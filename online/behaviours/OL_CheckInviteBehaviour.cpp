/*
 * Turns the invite module's pending-invitation query into one of two flow labels, once per entry.
 * The invitation is only looked at, through a const pointer; nothing here accepts or clears it.
 */
#include "online/behaviours/OL_CheckInviteBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/OnlineSaveModules.h"

const ClassID OL_CheckInviteBehaviour::s_ClassID("OL_CheckInviteBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_CheckInviteBehaviour::Create() { return MemNew<OL_CheckInviteBehaviour>(); }

void OL_CheckInviteBehaviour::OnEnter() {
  const auto* invites = FindModuleOf<IInviteModule>(m_pContext);
  SignalResult(invites != nullptr && invites->HasPendingInvitation() ? "INVITE" : "NO_INVITE");
}
