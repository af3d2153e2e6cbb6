/*
 * Holds invitations back for as long as the state is active: entry suspends the invite module and
 * exit resumes it. Entry also selects the custom rider, which exit leaves in place.
 */
#include "online/behaviours/HACK_PostponeInviteBh.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "genericlib/CObjectId.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineSaveModules.h"

const ClassID HACK_PostponeInviteBh::s_ClassID("HACK_PostponeInviteBh", &StateBehaviour::s_ClassID);

StateBehaviour* HACK_PostponeInviteBh::Create() { return MemNew<HACK_PostponeInviteBh>(); }

void HACK_PostponeInviteBh::OnEnter() {
  if (auto* choices = FindModuleOf<IPlayerChoices>(m_pContext)) choices->SetPilotId(CObjectId("CUSTOM_PILOT"), 0);
  if (auto* invites = FindModuleOf<IInviteModule>(m_pContext)) invites->Suspend();
}

void HACK_PostponeInviteBh::OnExit() {
  // Looked up afresh, as no pointer is kept from entry.
  if (auto* invites = FindModuleOf<IInviteModule>(m_pContext)) invites->Resume();
}
