#include "challenges/ChallengePlayAccess.h"

namespace {
IChallengeViewAccess* g_viewAccess = nullptr;
}  // namespace

IChallengeViewAccess* GetChallengeViewAccess() { return g_viewAccess; }
void SetChallengeViewAccess(IChallengeViewAccess* access) { g_viewAccess = access; }

namespace {
IChallengeRaceAccess* g_raceAccess = nullptr;
}  // namespace

IChallengeRaceAccess* GetChallengeRaceAccess() { return g_raceAccess; }
void SetChallengeRaceAccess(IChallengeRaceAccess* access) { g_raceAccess = access; }
