/*
 * Signals the player's sign-in state as a result when its state is entered.
 */
#include "modules/behaviours/CheckPlayerOnlineStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "online/ILoginModule.h"

const ClassID CheckPlayerOnlineStateBehaviour::s_ClassID("CheckPlayerOnlineStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* CheckPlayerOnlineStateBehaviour::Create() { return MemNew<CheckPlayerOnlineStateBehaviour>(); }

void CheckPlayerOnlineStateBehaviour::OnEnter() {
  // Without a context or a login module the player counts as not logged in, so a result still
  // follows.
  auto* login = m_pContext != nullptr ? FindModuleOf<ONLINE::ILoginModule>(m_pContext) : nullptr;
  SignalResult(login != nullptr && login->IsSignedIn() ? "LOGGED_IN" : "NOT_LOGGED_IN");
}
