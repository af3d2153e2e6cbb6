/*
 * Answers questions that span several tables by feeding the key found in one record into the next
 * lookup: game mode and category to roster, season to event to weekend, team to level to reward.
 * Missing links end in null, 0 or a fixed fallback value. Pointers and references into table
 * records last only as long as the record stays in its table. Several searches take the first
 * match in global table order, so the order of packages and records matters there, while the
 * searches for a highest value do not depend on it.
 */
#include "db/CrossLookups.h"

#include "db/CareerLookups.h"
#include "db/CareerTables.h"
#include "db/DBLookups.h"
#include "db/LookupSupport.h"
#include "db/ProfileLookups.h"
#include "db/ProfileTables.h"
#include "db/RaceLookups.h"
#include "db/Tables.h"
#include "db/records/CareerRecords.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/text/TextEntry.h"

namespace DB {

using namespace lookup;

namespace {

// A static object, because the lookups return references and need something that outlives the call
// when no record is found.
const CObjectId& CrossNullId() {
  static const CObjectId id;
  return id;
}

const CObjectId& OfficialChampionshipId() { return GameDataIds::kOfficialChampionship; }

// Gives 0 for a null table, so the loops that use this count never reach table->GetAt without a
// table.
template <class Table>
int RecordCount(const Table* table) {
  return table != nullptr ? table->CountRecords() : 0;
}

const CareerEvent* SeasonEventAt(const CObjectId& seasonKey, KIV::uint32 index) {
  const CareerSeason* season = FindCareerSeason(seasonKey);
  if (season == nullptr) return nullptr;
  const auto& events = season->m_CareerEventsList.m_Entries;
  // The comparison is unsigned: a negative index converted by the caller becomes very large and
  // gives null like any other index past the end.
  return index < static_cast<KIV::uint32>(events.Count()) ? events[static_cast<int>(index)] : nullptr;
}

}  // namespace

IRoster* FindRosterOfGameModeCategory(const CObjectId& gameModeKey, const CObjectId& categoryKey) {
  const GameModeCategoryRosterList* table = TableOf(&DataBaseMng::m_pGameModeCategoryRosterList);
  const int count = RecordCount(table);
  for (int i = 0; i < count; ++i) {
    const GameModeCategoryRoster* record = table->GetAt(static_cast<KIV::uint32>(i));
    // The first record with both keys decides the result. If its roster key leads nowhere, the
    // scan does not go on to later records.
    if (record->m_GameMode == gameModeKey && record->m_Category == categoryKey) return FindRoster(record->m_Roster);
  }
  return nullptr;
}

IRoster* FindDefaultModeCategoryRoster(const CObjectId& categoryKey) {
  return FindRosterOfGameModeCategory(OfficialChampionshipId(), categoryKey);
}

// Keeps the order of the category rosters and does not filter repeats. out is cleared first, so a
// failed reservation leaves it empty rather than with old content.
void GetCategoriesOfGameMode(const CObjectId& gameModeKey, KIV::CGrowableArray<CObjectId>& out) {
  out.Clear();
  KIV::CGrowableArray<CategoryRoster> rosters;
  GetCategoryRostersOfGameMode(gameModeKey, rosters);
  if (!out.Reserve(rosters.Count())) return;
  for (const CategoryRoster& entry : rosters) out.PushBack(entry.m_Category);
}

const Category* FindCategoryByNumber(KIV::uint32 number) { return FindByNumber(&DataBaseMng::m_pCategoryList, number); }
const Championship* GetChampionshipAt(KIV::uint32 index) { return At(&DataBaseMng::m_pChampionshipList, index); }
int GetChampionshipCount() { return Count(&DataBaseMng::m_pChampionshipList); }

const AiDifficulty* FindAiDifficultyByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pAiDifficultyList, number);
}

// Matches the difficulty's value, not its index or key. The fallback entry is static because the
// result is a reference; it is shared by all calls that find nothing.
const TextLib::TextEntry& FindAiDifficultySettings(KIV::int32 value) {
  const int count = GetAiDifficultyCount();
  for (int i = 0; i < count; ++i) {
    const AiDifficulty* difficulty = GetAiDifficultyAt(static_cast<KIV::uint32>(i));
    if (difficulty != nullptr && difficulty->m_Value == value) return difficulty->m_Text;
  }
  static const TextLib::TextEntry empty(CObjectId("EMPTY_STRING"), 0);
  return empty;
}

const AutoBrakesPreset* GetAutoBrakesPresetAt(KIV::uint32 index) { return At(&DataBaseMng::m_pAutoBrakesPresetList, index); }
int GetAutoBrakesPresetCount() { return Count(&DataBaseMng::m_pAutoBrakesPresetList); }

const GameMode* FindGameModeForKind(KIV::int32) {
  return FindGameMode(GameDataIds::kOfficialQuickRace);
}

const CObjectId& GetPilotGameEntity(const CObjectId& riderKey) {
  const GameEntity* entity = FindGameEntityPilot(riderKey);
  return entity != nullptr ? entity->m_GraphicEntity : CrossNullId();
}

// The entity record is asked first, so one that exists for kNoTeam takes precedence over the fixed
// kNoTeamEntity. Other teams without a record give the null identifier.
const CObjectId& GetTeamGameEntity(const CObjectId& teamKey) {
  if (const GameEntity* entity = FindGameEntityTeam(teamKey)) return entity->m_GraphicEntity;
  return teamKey == GameDataIds::kNoTeam ? GameDataIds::kNoTeamEntity : CrossNullId();
}

const GameEntityVehicle* GetGameEntityVehicleAt(KIV::uint32 index) {
  return At(&DataBaseMng::m_pGameEntityVehicleList, index);
}
int GetGameEntityVehicleCount() { return Count(&DataBaseMng::m_pGameEntityVehicleList); }

const CObjectId& GetVehicleGameEntity(const CObjectId& vehicleKey) {
  const GameEntityVehicle* entity = FindGameEntityVehicle(vehicleKey);
  return entity != nullptr ? entity->m_GraphicEntity : CrossNullId();
}

const CObjectId& GetVehiclePhysicsProperties(const CObjectId& vehicleKey) {
  const GameEntityVehicle* entity = FindGameEntityVehicle(vehicleKey);
  return entity != nullptr ? entity->m_PhysicsProperties : CrossNullId();
}

const CareerEvent* GetCareerSeasonEventAt(const CObjectId& seasonKey, KIV::uint32 index) {
  return SeasonEventAt(seasonKey, index);
}

int GetCareerSeasonEventCount(const CObjectId& seasonKey) {
  const CareerSeason* season = FindCareerSeason(seasonKey);
  return season != nullptr ? season->m_CareerEventsList.m_Entries.Count() : 0;
}

const CObjectId& GetCareerSeasonItemId(const CObjectId& seasonKey, KIV::uint32 index) {
  const CareerEvent* event = SeasonEventAt(seasonKey, index);
  return event != nullptr ? event->m_Weekend : CrossNullId();
}

// out is emptied before the season is looked up, so an unknown season gives an empty list. Weekend
// keys follow the season's own event order, the same order the event index uses.
void CollectCareerSeasonEvents(KIV::CGrowableArray<CObjectId>& out, const CObjectId& seasonKey) {
  out.Clear();
  const CareerSeason* season = FindCareerSeason(seasonKey);
  if (season == nullptr) return;
  for (const CareerEvent* event : season->m_CareerEventsList.m_Entries) out.PushBack(event->m_Weekend);
}

KIV::int32 GetCareerSpOpponentReward(const CObjectId& categoryKey, const CObjectId& playerTeamKey,
                                     const CObjectId& opponentTeamKey, bool achieved) {
  const CareerSpOpponentRewardList* table = TableOf(&DataBaseMng::m_pCareerSpOpponentRewardList);
  // Rewards are stored by team level, not by team, so both teams are first turned into their level
  // keys.
  const CObjectId& playerLevel = GetCareerTeamSecondId(playerTeamKey);
  const CObjectId& opponentLevel = GetCareerTeamSecondId(opponentTeamKey);
  const int count = RecordCount(table);
  for (int i = 0; i < count; ++i) {
    const CareerSpOpponentReward* reward = table->GetAt(static_cast<KIV::uint32>(i));
    if (reward->m_Category == categoryKey && reward->m_PlayerTeamLevel == playerLevel &&
        reward->m_SpOpponentTeamLevel == opponentLevel) {
      // The first record with this category and pair of levels ends the search, even when its
      // amount is 0, so a result of 0 does not prove that no record matched.
      return achieved ? reward->m_ObjectiveAchieved : reward->m_ObjectiveFailed;
    }
  }
  return 0;
}

// Unlike the opponent reward, a matching record does not end the search by itself: when it has no
// entry for the position, later records of the same category and level are tried. The flag then
// picks the achieved or the failed amount of the entry found.
KIV::int32 GetCareerTeamReward(const CObjectId& categoryKey, const CObjectId& teamKey, bool achieved,
                               KIV::int32 position) {
  const CareerTeamRewardList* table = TableOf(&DataBaseMng::m_pCareerTeamRewardList);
  const CObjectId& level = GetCareerTeamSecondId(teamKey);
  const int count = RecordCount(table);
  for (int i = 0; i < count; ++i) {
    const CareerTeamReward* reward = table->GetAt(static_cast<KIV::uint32>(i));
    if (reward->m_Category != categoryKey || reward->m_PlayerTeamLevel != level) continue;
    const CareerTeamRewardByPos* entry = FindEntryFromPosition(
        reward->m_CareerTeamRewardByPos.m_Entries, position, [](const CareerTeamRewardByPos& e) { return e.m_Position; });
    if (entry != nullptr) return achieved ? entry->m_ObjectiveAchieved : entry->m_ObjectiveFailed;
  }
  return 0;
}

// Takes the highest requested points among the entries whose average is at or below the given one.
// With (average, requested) entries (10, 5), (20, 12) and (30, 20), an average of 25 admits the
// first two and gives 12. An average of 5 admits none and gives the last entry's 20, so entry
// order matters only for that fallback.
KIV::int32 GetCareerTeamLevelRequestedPoints(const CObjectId& levelKey, KIV::uint32 averagePoints) {
  const CareerTeamLevel* level = FindCareerTeamLevel(levelKey);
  if (level == nullptr) return 0;
  const auto& entries = level->m_RequestedPointsByAveragePoints.m_Entries;
  if (entries.Count() == 0) return 0;
  bool found = false;
  KIV::int32 best = 0;
  for (const RequestedPointsByAveragePoints* entry : entries) {
    if (static_cast<KIV::uint32>(entry->m_AveragePoints) > averagePoints) continue;
    // found lets the first qualifying entry set best whatever its sign; comparing with the initial
    // 0 alone would lose negative values.
    if (!found || entry->m_RequestedPoints > best) best = entry->m_RequestedPoints;
    found = true;
  }
  return found ? best : entries[entries.Count() - 1]->m_RequestedPoints;
}

// Gives the first title in table order whose level reaches the reputation, which is the nearest
// one only if the table runs upwards. With levels 10, 20 and 30, a reputation of 15 gives the
// title of 20, and 31 gives null.
const PlayerTitleToReputation* FindPlayerTitleForReputation(KIV::uint32 reputation) {
  const int count = GetPlayerTitleToReputationCount();
  for (int i = 0; i < count; ++i) {
    const PlayerTitleToReputation* title = GetPlayerTitleToReputationAt(static_cast<KIV::uint32>(i));
    if (title != nullptr && static_cast<KIV::uint32>(title->m_ReputationLevel) >= reputation) return title;
  }
  return nullptr;
}

// Looks through all records for the highest level whose XP is within the points, so table order
// does not matter. With level 1 at 0, level 2 at 100 and level 3 at 250 XP, 120 points give 2.
// When no threshold is reached the result is 0.
KIV::int32 GetXPLevelForPoints(KIV::uint32 points) {
  KIV::int32 best = 0;
  bool found = false;
  const int count = GetXPLevelCount();
  for (int i = 0; i < count; ++i) {
    const XPLevel* level = GetXPLevelAt(static_cast<KIV::uint32>(i));
    if (level == nullptr || static_cast<KIV::uint32>(level->m_XP) > points) continue;
    if (!found || level->m_Level > best) best = level->m_Level;
    found = true;
  }
  return best;
}

// The reverse of GetXPLevelForPoints, but by exact level: in a table with level 3 at 250 XP, 3
// gives 250. A level without a record gives 0, the same as a level whose threshold is 0.
KIV::int32 GetXPThresholdForLevel(KIV::int32 level) {
  const int count = GetXPLevelCount();
  for (int i = 0; i < count; ++i) {
    const XPLevel* record = GetXPLevelAt(static_cast<KIV::uint32>(i));
    if (record != nullptr && record->m_Level == level) return record->m_XP;
  }
  return 0;
}

}  // namespace DB

// Goes from the team to its level key and lets the level's entries decide; an unknown team asks
// for 0 points.
KIV::int32 GetCareerTeamRequestedPoints(const CObjectId& teamKey, KIV::uint32 averagePoints) {
  const DB::CareerTeam* team = DB::FindCareerTeam(teamKey);
  return team != nullptr ? DB::GetCareerTeamLevelRequestedPoints(team->m_TeamLevel, averagePoints) : 0;
}

const CObjectId& FindRiderOfPair(const PilotOfKey* pairs, int count, const CObjectId& key) {
  // The null test is part of the loop condition, so a null array skips the loop whatever the count
  // and ends at kInvalidPilot, as an unmatched key does.
  for (int i = 0; pairs != nullptr && i < count; ++i) {
    if (pairs[i].m_Key == key) return pairs[i].m_Pilot;
  }
  return GameDataIds::kInvalidPilot;
}

// The roster is the result in every case, and the rider list is an extra that may be left out by
// passing null. When no roster is found, out keeps its earlier content, because it is cleared only
// after that check.
DB::IRoster* CollectTopPerformanceRiders(const CObjectId& gameModeKey, const CObjectId& categoryKey,
                                         KIV::CGrowableArray<CObjectId>* out) {
  DB::IRoster* roster = DB::FindRosterOfGameModeCategory(gameModeKey, categoryKey);
  if (roster == nullptr || out == nullptr) return roster;
  out->Clear();
  // Room for 50 riders is reserved up front to spare repeated growth; it is not a limit on the
  // result. If the reservation fails, the caller still gets the roster, with an empty list.
  if (out->Capacity() < 50 && !out->Reserve(50)) return roster;
  // The single-precision threshold widened, so that a stored 0.95f passes.
  const double threshold = static_cast<double>(0.95f);
  for (KIV::uint32 i = 0; i < roster->GetCount(); ++i) {
    const DB::IRosterItem* item = roster->GetAt(i);
    if (item == nullptr) continue;
    const DB::CareerPilotPerformanceLevel* level = DB::FindCareerPilotPerformanceLevel(item->GetId());
    // A stored 0.95f widens to about 0.949999988, which equals the threshold but lies below the
    // double 0.95. Riders without a performance record are left out, and the others keep roster
    // order.
    if (level != nullptr && static_cast<double>(level->m_Performance) >= threshold) out->PushBack(item->GetId());
  }
  return roster;
}
