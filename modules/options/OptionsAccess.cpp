#include "modules/options/OptionsAccess.h"

namespace {
IOptionsRaceAccess* g_raceAccess = nullptr;
IOptionsWorldAccess* g_worldAccess = nullptr;
}  // namespace

void SetOptionsRaceAccess(IOptionsRaceAccess* access) { g_raceAccess = access; }
IOptionsRaceAccess* GetOptionsRaceAccess() { return g_raceAccess; }
void SetOptionsWorldAccess(IOptionsWorldAccess* access) { g_worldAccess = access; }
IOptionsWorldAccess* GetOptionsWorldAccess() { return g_worldAccess; }
