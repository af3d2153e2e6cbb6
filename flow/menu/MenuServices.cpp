#include "flow/menu/MenuServices.h"

static Layers::IMenuLayerAccess* g_pMenuLayerAccess = nullptr;
static IMacroControllerAccess* g_pMacroControllerAccess = nullptr;

Layers::IMenuLayerAccess* Layers::GetMenuLayerAccess() { return g_pMenuLayerAccess; }
void Layers::SetMenuLayerAccess(IMenuLayerAccess* access) { g_pMenuLayerAccess = access; }

IMacroControllerAccess* GetMacroControllerAccess() { return g_pMacroControllerAccess; }
void SetMacroControllerAccess(IMacroControllerAccess* access) { g_pMacroControllerAccess = access; }
