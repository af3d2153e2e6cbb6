/*
 * Holds the process-wide pointer to the challenge access object, null until one is installed;
 * nothing here deletes it.
 */
#include "gamelib/race/ChallengesAccess.h"

namespace RaceServices {
namespace {
IRaceChallengesAccess* g_challenges = nullptr;
}  // namespace

IRaceChallengesAccess* GetRaceChallengesAccess() { return g_challenges; }
void SetRaceChallengesAccess(IRaceChallengesAccess* access) { g_challenges = access; }

}  // namespace RaceServices
