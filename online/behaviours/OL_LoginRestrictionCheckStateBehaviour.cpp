/*
 * Uses the online manager's login level as an index into a table of flow labels and signals the
 * label found. Without a manager the level counts as not logged in.
 */
#include "online/behaviours/OL_LoginRestrictionCheckStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID OL_LoginRestrictionCheckStateBehaviour::s_ClassID("OL_LoginRestrictionCheckStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_LoginRestrictionCheckStateBehaviour::Create() { return MemNew<OL_LoginRestrictionCheckStateBehaviour>(); }

void OL_LoginRestrictionCheckStateBehaviour::OnEnter() {
  // The order must follow the manager's level values: level 1 gives "LOGGED_IN_SILVER", level 3
  // "LOGGED_IN".
  static constexpr const char* kLabels[] = {"NOT_LOGGED_IN", "LOGGED_IN_SILVER", "LOGGED_IN_NOCHAT", "LOGGED_IN"};
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  const int level = manager != nullptr ? manager->GetLoginLevel() : ONLINE::OnlineManagerBase::kNotLoggedIn;
  if (level >= 0 && level < 4) SignalResult(kLabels[level]);
}
