/*
 * Keeps the installed sprint-season access as a plain pointer; whoever installs it must uninstall
 * it before destroying it.
 */
#include "screens/online/OnlineSprintSeasonAccess.h"

namespace Screens {

namespace {
IOnlineSprintSeasonAccess* g_pSprintSeasonAccess = nullptr;
}

void SetOnlineSprintSeasonAccess(IOnlineSprintSeasonAccess* access) { g_pSprintSeasonAccess = access; }
IOnlineSprintSeasonAccess* GetOnlineSprintSeasonAccess() { return g_pSprintSeasonAccess; }

}  // namespace Screens
