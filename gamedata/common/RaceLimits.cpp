/*
 * Reads the database value on each call, so a bad one is logged every time: 40 gives 32, and -1
 * gives 0.
 */
#include "gamedata/common/RaceLimits.h"

#include "db/DBLookups.h"
#include "gamedata/GameDataLog.h"
#include "kiv/core/LogContext.h"

namespace GameData {

int GetRaceMemberSlotCount() {
  const KIV::int32 count = DB::GetRaceMaxMembersCount();
  if (count >= 0 && count <= kMaxSessionParticipants) return count;
  GameDataLog().Error("RaceMaxMembersCount %d is outside 0..%d", count, kMaxSessionParticipants);
  return count < 0 ? 0 : kMaxSessionParticipants;
}

}  // namespace GameData
