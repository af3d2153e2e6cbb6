/*
 * Keeps one unowned pointer to the layer side; setting null returns to no layers.
 */
#include "flow/menu/MenuServices.h"

static Layers::IMenuLayerAccess* g_pMenuLayerAccess = nullptr;

Layers::IMenuLayerAccess* Layers::GetMenuLayerAccess() { return g_pMenuLayerAccess; }
void Layers::SetMenuLayerAccess(IMenuLayerAccess* access) { g_pMenuLayerAccess = access; }

