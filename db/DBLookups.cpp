/*
 * Answers questions about the game database by handing a table member of the current DataBaseMng,
 * with a key or an index, to the shared Find, At and Count helpers. Where a table needs its own
 * kind of search, TableOf fetches it and the function tests it for null. Roster questions start
 * from FindRoster and look at the entries, and the limits and tips come from the globals. No
 * result is kept between calls.
 */
#include "db/DBLookups.h"

#include "db/DataBaseMng.h"
#include "db/LookupSupport.h"
#include "db/Tables.h"
#include "gamedata/GameDataIds.h"

namespace DB {

using namespace lookup;

const DataContent* FindDataContent(const CObjectId& key) { return Find(&DataBaseMng::m_pDataContentList, key); }
const DataContent* GetDataContentAt(KIV::uint32 index) { return At(&DataBaseMng::m_pDataContentList, index); }
int GetDataContentCount() { return Count(&DataBaseMng::m_pDataContentList); }

const AiDifficulty* FindAiDifficulty(const CObjectId& key) { return Find(&DataBaseMng::m_pAiDifficultyList, key); }
const AiDifficulty* GetAiDifficultyAt(KIV::uint32 index) { return At(&DataBaseMng::m_pAiDifficultyList, index); }
int GetAiDifficultyCount() { return Count(&DataBaseMng::m_pAiDifficultyList); }
const AutoBrakesPreset* FindAutoBrakesPreset(const CObjectId& key) {
  return Find(&DataBaseMng::m_pAutoBrakesPresetList, key);
}
const BikeDamagePreset* FindBikeDamagePreset(const CObjectId& key) {
  return Find(&DataBaseMng::m_pBikeDamagePresetList, key);
}
const AudioKit* FindAudioKit(const CObjectId& key) { return Find(&DataBaseMng::m_pAudioKitList, key); }
const ButtonList* FindButtonList(const CObjectId& key) { return Find(&DataBaseMng::m_pButtonListGroup, key); }

const Category* FindCategory(const CObjectId& key) { return Find(&DataBaseMng::m_pCategoryList, key); }
const Category* GetCategoryAt(KIV::uint32 index) { return At(&DataBaseMng::m_pCategoryList, index); }
int GetCategoryCount() { return Count(&DataBaseMng::m_pCategoryList); }
const Championship* FindChampionship(const CObjectId& key) { return Find(&DataBaseMng::m_pChampionshipList, key); }

const GameEntity* FindGameEntityPilot(const CObjectId& riderKey) {
  return Find(&DataBaseMng::m_pGameEntityPilotList, riderKey);
}
const GameEntity* FindGameEntityTeam(const CObjectId& teamKey) { return Find(&DataBaseMng::m_pGameEntityTeamList, teamKey); }
const GameEntity* FindGameEntityTrack(const CObjectId& trackKey) {
  return Find(&DataBaseMng::m_pGameEntityTrackList, trackKey);
}
const GameEntityVehicle* FindGameEntityVehicle(const CObjectId& vehicleKey) {
  return Find(&DataBaseMng::m_pGameEntityVehicleList, vehicleKey);
}

// A missing table also gives 0, so a caller that must tell an absent rider from the first one asks
// FindPilot as well.
int GetPilotIndex(const CObjectId& riderKey) {
  PilotList* table = TableOf(&DataBaseMng::m_pPilotList);
  return table != nullptr ? table->GetIndexById(riderKey) : 0;
}
int GetPilotCount() { return Count(&DataBaseMng::m_pPilotList); }
IPilot* GetPilotAt(KIV::uint32 index) { return At(&DataBaseMng::m_pPilotList, index); }
IPilot* FindPilot(const CObjectId& riderKey) { return Find(&DataBaseMng::m_pPilotList, riderKey); }
IPilot* FindPilotByXLastId(KIV::int32 value) {
  PilotList* table = TableOf(&DataBaseMng::m_pPilotList);
  return table != nullptr ? table->FindByXLastId(value) : nullptr;
}

IRoster* FindRoster(const CObjectId& rosterKey) { return Find(&DataBaseMng::m_pRosterList, rosterKey); }

// Three cases end in false: no such roster, no entry for the rider, and an entry that is not
// fixed.
bool IsPilotEnabledInRoster(const CObjectId& riderKey, const CObjectId& rosterKey) {
  const IRoster* roster = FindRoster(rosterKey);
  const IRosterItem* item = roster != nullptr ? roster->Find(riderKey) : nullptr;
  return item != nullptr && item->IsFixed();
}

// With entries A fixed, B not fixed and C fixed, asking for C gives true and 1, while asking for B
// gives false and 2.
bool GetPilotRosterPosition(const CObjectId& riderKey, const CObjectId& rosterKey, KIV::int32& out) {
  out = 0;
  const IRoster* roster = FindRoster(rosterKey);
  if (roster == nullptr) return false;
  for (KIV::uint32 i = 0; i < roster->GetCount(); ++i) {
    const IRosterItem* item = roster->GetAt(i);
    // This test comes before the key comparison, so a rider whose entry is not fixed is passed
    // over and the count runs on to the end.
    if (item == nullptr || !item->IsFixed()) continue;
    if (item->GetId() == riderKey) return true;
    ++out;
  }
  return false;
}

IIdealSettings* FindIdealSettings(const CObjectId& key) { return Find(&DataBaseMng::m_pIdealSettingsList, key); }

int GetDisciplinaryFlagsIdCount() {
  DisciplinaryFlagsIdList* table = TableOf(&DataBaseMng::m_pDisciplinaryFlagsIdList);
  return table != nullptr ? table->Count() : 0;
}

// Returned by value, since the null identifier for a missing table is made on the spot.
CObjectId GetDisciplinaryFlagsIdAt(KIV::uint32 index) {
  DisciplinaryFlagsIdList* table = TableOf(&DataBaseMng::m_pDisciplinaryFlagsIdList);
  return table != nullptr ? table->GetIdAt(index) : CObjectId();
}

KIV::int32 GetRaceMaxMembersCount() {
  DataBaseMng* database = GetDataBase();
  return database != nullptr && database->m_pGlobals != nullptr ? database->m_pGlobals->m_RaceMaxMembersCount : -1;
}

const LoadingTipsConfig* GetLoadingTipsConfig() {
  DataBaseMng* database = GetDataBase();
  if (database == nullptr || database->m_pGlobals == nullptr) return nullptr;
  // The pointer leads into the globals object, so it must not be kept beyond the life of the
  // database.
  return database->m_pGlobals->m_LoadingTips.m_bRead ? &database->m_pGlobals->m_LoadingTips : nullptr;
}

// A limit of 20 gives 19. Without a database or globals the -1 becomes -2, so test for a negative
// result, not for -1.
KIV::int32 GetRaceMaxOpponentsCount() { return GetRaceMaxMembersCount() - 1; }

}  // namespace DB

// The two pairs are looked up independently, so one output may change while the other keeps its
// value. Give both a value before the call.
void ReadFrontAndRearTyres(const DB::IIdealSettings* settings, KIV::int32& front, KIV::int32& rear) {
  if (settings == nullptr) return;
  if (const DB::IIdealSettingPair* pair = settings->Find(GameDataIds::kFrontTyres)) front = pair->GetValue();
  if (const DB::IIdealSettingPair* pair = settings->Find(GameDataIds::kRearTyres)) rear = pair->GetValue();
}
