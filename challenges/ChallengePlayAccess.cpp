#include "challenges/ChallengePlayAccess.h"

namespace {
IChallengePlayAccess* g_access = nullptr;
IChallengeViewAccess* g_viewAccess = nullptr;
}  // namespace

IChallengePlayAccess* GetChallengePlayAccess() { return g_access; }
void SetChallengePlayAccess(IChallengePlayAccess* access) { g_access = access; }
IChallengeViewAccess* GetChallengeViewAccess() { return g_viewAccess; }
void SetChallengeViewAccess(IChallengeViewAccess* access) { g_viewAccess = access; }

namespace {
IChallengeRaceAccess* g_raceAccess = nullptr;
}  // namespace

IChallengeRaceAccess* GetChallengeRaceAccess() { return g_raceAccess; }
void SetChallengeRaceAccess(IChallengeRaceAccess* access) { g_raceAccess = access; }
