#include "challenges/ChallengePlayAccess.h"

namespace {
IChallengePlayAccess* g_access = nullptr;
}

IChallengePlayAccess* GetChallengePlayAccess() { return g_access; }
void SetChallengePlayAccess(IChallengePlayAccess* access) { g_access = access; }
