/*
 * Looks up the rosters of the selected category, draws one at random and hands its key back to the
 * selections.
 */
#include "gamedata/common/RaceMemberRosters.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "genericlib/math/Ran0Random.h"

namespace GameData {

void SetRandomRosterForRaceMembers(IRaceMemberRosterSelections* selections, KIV::int32& generatorState) {
  if (selections == nullptr) return;
  const DB::RosterForRaceMembersByCategory* record = DB::FindRosterForRaceMembersByCategory(selections->GetCategory());
  if (record == nullptr) return;
  const auto& entries = record->m_Entries.m_Entries;
  if (entries.Count() == 0) return;
  // Drawn only once there are entries, so earlier returns leave the generator state alone. With 4
  // entries, 0.6 gives 2.4 and so index 2.
  const float r = Ran0Random::NextFloat(generatorState);
  int index = static_cast<int>(r * static_cast<float>(entries.Count()));
  // The generator can reach 1 exactly; that draw takes the last entry.
  if (index >= entries.Count()) index = entries.Count() - 1;
  if (index < 0) index = 0;
  if (entries[index] != nullptr) selections->SetCurrentContext(entries[index]->m_Key);
}

}  // namespace GameData
