/*
 * Turns the presence of a session in the online manager into a flow label. A missing manager
 * counts as no session, and a session that appears later goes unnoticed until the state is entered
 * again.
 */
#include "online/behaviours/OL_CheckSessionExistance.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID OL_CheckSessionExistance::s_ClassID("OL_CheckSessionExistance", &StateBehaviour::s_ClassID);

StateBehaviour* OL_CheckSessionExistance::Create() { return MemNew<OL_CheckSessionExistance>(); }

void OL_CheckSessionExistance::OnEnter() {
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  SignalResult(manager != nullptr && manager->GetSession() != nullptr ? "EXIST" : "DONT_EXIST");
}
