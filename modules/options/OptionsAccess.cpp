/*
 * Keeps one shared access pointer, null until set, which is not owned here.
 */
#include "modules/options/OptionsAccess.h"

namespace {
IOptionsWorldAccess* g_worldAccess = nullptr;
}  // namespace

void SetOptionsWorldAccess(IOptionsWorldAccess* access) { g_worldAccess = access; }
IOptionsWorldAccess* GetOptionsWorldAccess() { return g_worldAccess; }
