/*
 * Keeps the two installed service accesses in file-level pointers, null until a setter runs. The
 * setters store the bare pointer and take no ownership, so the installer must keep its object
 * alive while it is installed.
 */
#include "flow/states/StateServices.h"

namespace MenuStates {

static IPlayerSelectionAccess* g_pPlayerSelectionAccess = nullptr;
static IViewConfiguratorAccess* g_pViewConfiguratorAccess = nullptr;

IViewConfiguratorAccess* GetViewConfiguratorAccess() { return g_pViewConfiguratorAccess; }
void SetViewConfiguratorAccess(IViewConfiguratorAccess* access) { g_pViewConfiguratorAccess = access; }

IPlayerSelectionAccess* GetPlayerSelectionAccess() { return g_pPlayerSelectionAccess; }
void SetPlayerSelectionAccess(IPlayerSelectionAccess* access) { g_pPlayerSelectionAccess = access; }

}  // namespace MenuStates
