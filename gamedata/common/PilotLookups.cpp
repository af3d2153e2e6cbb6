/*
 * Resolves riders by id, a registered dynamic rider taking precedence over the database one, and
 * answers team, vehicle, roster and category questions from the result. The shared state is a
 * registry of array pointers that is read afresh on each lookup, so a changed rider or array shows
 * up in the next answer. Rosters list riders, not teams, so a roster's teams are worked out from
 * the team id of each rider in it. The random roster draw builds on the same lookups and writes
 * its pick into the player's choice.
 */
#include "gamedata/common/PilotLookups.h"

#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/math/Ran0Random.h"

namespace GameData {

namespace {

// Built on the first call, so an array can be registered even while another source file's static
// objects are being initialised.
KIV::CGrowableArray<PilotArray*>& DynamicPilotRegistry() {
  static KIV::CGrowableArray<PilotArray*> registry;
  return registry;
}

// A static object, so that functions returning a reference have a null id to refer to after they
// return.
const CObjectId& NoPilotLookupId() {
  static const CObjectId id;
  return id;
}

const CObjectId& CustomPilotLookupId() { return GameDataIds::kCustomPilot; }

const CObjectId& OfficialChampionshipModeId() { return GameDataIds::kOfficialChampionship; }

// With the same id in two registered arrays, last == false stops at the first array's rider, while
// last == true scans on and returns the second's. FindPilot uses the former, GetPilotAt the
// latter.
DB::IPilot* FindDynamicPilot(const CObjectId& pilotId, bool last) {
  DB::IPilot* found = nullptr;
  for (PilotArray* array : DynamicPilotRegistry()) {
    if (array == nullptr) continue;
    for (DB::IPilot* pilot : *array) {
      if (pilot == nullptr || pilot->GetId() != pilotId) continue;
      if (!last) return pilot;
      found = pilot;
    }
  }
  return found;
}

}  // namespace

// Adds an entry without looking for duplicates: an array registered twice needs two removals to
// disappear.
void RegisterDynamicPilotArray(PilotArray* array) { DynamicPilotRegistry().PushBack(array); }

void UnregisterDynamicPilotArray(PilotArray* array) { DynamicPilotRegistry().Remove(array); }

int GetDynamicPilotArrayCount() { return DynamicPilotRegistry().Count(); }

PilotArray* GetDynamicPilotArrayAt(int index) {
  KIV::CGrowableArray<PilotArray*>& registry = DynamicPilotRegistry();
  return index >= 0 && index < registry.Count() ? registry[index] : nullptr;
}

DB::IPilot* FindPilot(const CObjectId& pilotId) {
  if (DB::IPilot* pilot = FindDynamicPilot(pilotId, false)) return pilot;
  return DB::FindPilot(pilotId);
}

// The index runs over database riders alone, so a dynamic rider whose id the database lacks is not
// reached this way. Negative values are refused before the cast, which would turn -1 into
// 4294967295.
DB::IPilot* GetPilotAt(int index) {
  if (index < 0) return nullptr;
  DB::IPilot* pilot = DB::GetPilotAt(static_cast<KIV::uint32>(index));
  if (pilot == nullptr) return nullptr;
  DB::IPilot* edited = FindDynamicPilot(pilot->GetId(), true);
  return edited != nullptr ? edited : pilot;
}

const CObjectId& GetPilotTeamId(const CObjectId& pilotId) {
  const DB::IPilot* pilot = FindPilot(pilotId);
  return pilot != nullptr ? pilot->GetTeamId() : NoPilotLookupId();
}

const CObjectId& GetPilotVehicleId(const CObjectId& pilotId) {
  const DB::IPilot* pilot = FindPilot(pilotId);
  return pilot != nullptr ? pilot->GetVehicleId() : NoPilotLookupId();
}

const DB::Vehicle* FindPilotVehicle(const CObjectId& pilotId) { return DB::FindVehicle(GetPilotVehicleId(pilotId)); }

const DB::VehiclesConstructor* FindPilotVehicleConstructor(const CObjectId& pilotId) {
  return DB::FindVehicleConstructorOfVehicle(GetPilotVehicleId(pilotId));
}

// Goes by the team of the rider GetPilotAt returns, so a dynamic rider who has changed team is
// listed under the new team and not under the database one.
void CollectTeamPilots(const CObjectId& teamId, KIV::CGrowableArray<CObjectId>* out) {
  if (out == nullptr) return;
  out->Clear();
  const int count = DB::GetPilotCount();
  for (int i = 0; i < count; ++i) {
    const DB::IPilot* pilot = GetPilotAt(i);
    if (pilot != nullptr && pilot->GetTeamId() == teamId) out->PushBack(pilot->GetId());
  }
}

// The vehicle is taken from the team's first rider in database order; a team without riders gets
// the null id.
const CObjectId& GetTeamVehicleId(const CObjectId& teamId) {
  KIV::CGrowableArray<CObjectId> pilots;
  CollectTeamPilots(teamId, &pilots);
  return pilots.IsEmpty() ? NoPilotLookupId() : GetPilotVehicleId(pilots[0]);
}

const DB::Vehicle* FindTeamVehicle(const CObjectId& teamId) { return DB::FindVehicle(GetTeamVehicleId(teamId)); }

const DB::VehiclesConstructor* FindTeamVehicleConstructor(const CObjectId& teamId) {
  return DB::FindVehicleConstructorOfVehicle(GetTeamVehicleId(teamId));
}

bool IsTeamFixedInRoster(const CObjectId& teamId, const CObjectId& rosterId) {
  const DB::IRoster* roster = DB::FindRoster(rosterId);
  if (roster == nullptr) return false;
  for (KIV::uint32 i = 0; i < roster->GetCount(); ++i) {
    const DB::IRosterItem* item = roster->GetAt(i);
    // Entries that are not fixed are passed over before the rider lookup, so a team present only
    // through them gives false.
    if (item != nullptr && item->IsFixed() && GetPilotTeamId(item->GetId()) == teamId) return true;
  }
  return false;
}

void CollectRosterTeams(const CObjectId& gameModeId, const CObjectId& categoryId, KIV::CGrowableArray<CObjectId>& out) {
  out.Clear();
  const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(gameModeId, categoryId);
  if (roster == nullptr) return;
  for (KIV::uint32 i = 0; i < roster->GetCount(); ++i) {
    const DB::IRosterItem* item = roster->GetAt(i);
    if (item == nullptr) continue;
    // A rider that is not found gives the null id, which is listed once like a team id.
    const CObjectId& team = GetPilotTeamId(item->GetId());
    if (out.Find(team) < 0) out.PushBack(team);
  }
}

void CollectOfficialRosterTeams(const CObjectId& categoryId, KIV::CGrowableArray<CObjectId>& out) {
  CollectRosterTeams(OfficialChampionshipModeId(), categoryId, out);
}

int CountRosterTeams(const CObjectId& gameModeId, const CObjectId& categoryId) {
  KIV::CGrowableArray<CObjectId> teams;
  CollectRosterTeams(gameModeId, categoryId, teams);
  return teams.Count();
}

int CountOfficialRosterTeams(const CObjectId& categoryId) { return CountRosterTeams(OfficialChampionshipModeId(), categoryId); }

// Rebuilds the team list of each category until one holds the team, so the cost grows with
// categories and roster sizes. The array is reused because CollectRosterTeams clears it on entry.
CObjectId FindCategoryOfTeamInGameMode(const CObjectId& gameModeId, const CObjectId& teamId) {
  KIV::CGrowableArray<CObjectId> teams;
  const int count = DB::GetCategoryCount();
  for (int i = 0; i < count; ++i) {
    const DB::Category* category = DB::GetCategoryAt(static_cast<KIV::uint32>(i));
    if (category == nullptr) continue;
    CollectRosterTeams(gameModeId, category->m_Key, teams);
    if (teams.Find(teamId) >= 0) return category->m_Key;
  }
  return CObjectId();
}

CObjectId FindOfficialChampionshipCategoryOfTeam(const CObjectId& teamId) {
  return FindCategoryOfTeamInGameMode(OfficialChampionshipModeId(), teamId);
}

// Forwards to the official championship, so the record lookups with and without that name in them
// give the same category.
CObjectId FindCategoryOfTeam(const CObjectId& teamId) { return FindOfficialChampionshipCategoryOfTeam(teamId); }

const DB::Category* FindCategoryRecordOfTeam(const CObjectId& teamId) {
  return DB::FindCategory(FindCategoryOfTeam(teamId));
}

const DB::Category* FindCategoryRecordOfTeamInGameMode(const CObjectId& gameModeId, const CObjectId& teamId) {
  return DB::FindCategory(FindCategoryOfTeamInGameMode(gameModeId, teamId));
}

const DB::Category* FindOfficialChampionshipCategoryRecordOfTeam(const CObjectId& teamId) {
  return FindCategoryRecordOfTeamInGameMode(OfficialChampionshipModeId(), teamId);
}

// Counts entries, that is riders: a roster of 20 riders in 10 teams gives 20 here and 10 from
// CountOfficialRosterTeams.
int GetOfficialChampionshipRosterSize(const CObjectId& categoryId) {
  const DB::IRoster* roster = DB::FindDefaultModeCategoryRoster(categoryId);
  return roster != nullptr ? static_cast<int>(roster->GetCount()) : 0;
}

void CollectCareerTeamsOfCategory(const CObjectId& categoryId, KIV::CGrowableArray<CObjectId>& out) {
  KIV::CGrowableArray<CObjectId> teams;
  CollectOfficialRosterTeams(categoryId, teams);
  out.Clear();
  for (const CObjectId& team : teams) {
    if (DB::FindCareerTeam(team) != nullptr) out.PushBack(team);
  }
}

// Starts from the performance levels, not from the riders, so a team rider without a level record
// is left out. The team compared is that of the rider FindPilot returns, dynamic riders first.
void GetTeamPilotsByPerformance(const CObjectId& teamId, KIV::CGrowableArray<CObjectId>* out, bool withCustom) {
  if (out == nullptr) return;
  out->Clear();
  KIV::CGrowableArray<const DB::CareerPilotPerformanceLevel*> levels;
  const int count = DB::GetCareerPilotPerformanceLevelCount();
  for (int i = 0; i < count; ++i) {
    const DB::CareerPilotPerformanceLevel* level = DB::GetCareerPilotPerformanceLevelAt(static_cast<KIV::uint32>(i));
    if (level == nullptr) continue;
    const DB::IPilot* pilot = FindPilot(level->m_Pilot);
    if (pilot == nullptr || pilot->GetTeamId() != teamId) continue;
    if (!withCustom && pilot->GetId() == CustomPilotLookupId()) continue;
    levels.PushBack(level);
  }
  // Adjacent exchanges only, so that equal values keep the database order.
  for (int pass = 0; pass + 1 < levels.Count(); ++pass) {
    // Each pass moves the lowest remaining value to the end, so the next pass can stop one
    // earlier. Values 3, 5, 4 become 5, 3, 4 and then 5, 4, 3 within the first pass.
    for (int i = 0; i + 1 < levels.Count() - pass; ++i) {
      if (levels[i]->m_Performance < levels[i + 1]->m_Performance) {
        const DB::CareerPilotPerformanceLevel* swap = levels[i];
        levels[i] = levels[i + 1];
        levels[i + 1] = swap;
      }
    }
  }
  for (const DB::CareerPilotPerformanceLevel* level : levels) out->PushBack(level->m_Pilot);
}

// Filters the category's rosters by two tests, one for the player and one for the given rider,
// then draws one of those that pass both.
void PickRandomRaceRoster(PlayerChoice& choice, KIV::int32& generatorState, const CObjectId& pilotId) {
  const CObjectId player = choice.GetPilotId(0);
  const CObjectId team = GetPilotTeamId(player);
  // An id that resolves to no rider sets no condition, so the player's test alone decides.
  const bool riderFound = FindPilot(pilotId) != nullptr;
  const DB::RosterForRaceMembersByCategory* candidates = DB::FindRosterForRaceMembersByCategory(choice.CategoryId);
  if (candidates == nullptr) return;
  KIV::CGrowableArray<CObjectId> kept;
  for (const DB::RosterForRaceMembers* entry : candidates->m_Entries.m_Entries) {
    if (entry == nullptr) continue;
    const CObjectId& roster = entry->m_Key;
    bool playerFits;
    if (player == CustomPilotLookupId()) {
      // The custom rider is judged by team instead of by roster entry, and only where the entry
      // asks for it; otherwise the roster fits.
      playerFits = !entry->m_CheckOnTeam || IsTeamFixedInRoster(team, roster);
    } else {
      playerFits = DB::IsPilotEnabledInRoster(player, roster);
    }
    bool riderFits = true;
    if (riderFound) {
      KIV::int32 position = 0;
      // The position is read only after the lookup succeeds. The last place is excluded: with a
      // maximum of 22, positions up to 20 pass and 21 does not.
      riderFits = DB::GetPilotRosterPosition(pilotId, roster, position) && position < DB::GetRaceMaxMembersCount() - 1;
    }
    if (playerFits && riderFits) kept.PushBack(roster);
  }
  // Returns before the draw, so the generator state is left untouched when no roster fits.
  if (kept.IsEmpty()) return;
  const float r = Ran0Random::NextFloatBelowOne(generatorState);
  // Truncation gives each kept roster an equal share of the range: with 3 kept, 0.7 gives 2.1 and
  // so index 2. The bound below holds the index at the last roster should the product reach the
  // count.
  const int index = static_cast<int>(static_cast<float>(kept.Count()) * r);
  choice.RosterId = kept[index < kept.Count() ? index : kept.Count() - 1];
}

}  // namespace GameData
