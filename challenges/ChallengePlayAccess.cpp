/*
 * Keeps the installed view access in one process-wide pointer, null until one is set.
 */
#include "challenges/ChallengePlayAccess.h"

namespace {
IChallengeViewAccess* g_viewAccess = nullptr;
}  // namespace

IChallengeViewAccess* GetChallengeViewAccess() { return g_viewAccess; }
void SetChallengeViewAccess(IChallengeViewAccess* access) { g_viewAccess = access; }
