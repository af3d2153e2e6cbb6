#include "flow/states/StateServices.h"

namespace MenuStates {

static IPlayerSelectionAccess* g_pPlayerSelectionAccess = nullptr;

IPlayerSelectionAccess* GetPlayerSelectionAccess() { return g_pPlayerSelectionAccess; }
void SetPlayerSelectionAccess(IPlayerSelectionAccess* access) { g_pPlayerSelectionAccess = access; }

}  // namespace MenuStates
