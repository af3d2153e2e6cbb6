/*
 * Answers rule questions by joining database records with the riders created at run time. Session
 * queries first ask which sessions a sequence and option set enable, then read details of those
 * only. Career queries compare a team's interest levels by their position in the database table.
 * Missing records lead to a fixed fallback instead of an error, and that fallback differs between
 * functions.
 */
#include "gamedata/common/GameDataQueries.h"

#include "db/CareerLookups.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/profile/DynamicPilot.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "vehicle/VehicleCfg.h"

namespace GameData {

namespace {

// The item of the option set for a session that the sequence enables; null otherwise.
const DB::OptionWeekendSessionSetItem* EnabledSessionItem(const CObjectId& sequenceId, const CObjectId& optionSetId,
                                                          const CObjectId& sessionId) {
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledWeekendSessions(enabled, sequenceId, optionSetId);
  bool found = false;
  for (const CObjectId& id : enabled) found = found || id == sessionId;
  // A session can have an item in the set and still be disabled by the sequence, so the enabled
  // list is checked before the item is looked up.
  if (!found) return nullptr;
  const DB::OptionWeekendSessionSet* set = DB::FindOptionWeekendSessionSet(optionSetId);
  if (set == nullptr) return nullptr;
  for (const DB::OptionWeekendSessionSetItem* item : set->m_Items.m_Entries) {
    if (item != nullptr && item->m_Key == sessionId) return item;
  }
  return nullptr;
}

const DB::TeamInterestConvTable* TeamInterestEntry(const DB::CareerTeam& team, const CObjectId& levelId) {
  for (const DB::TeamInterestConvTable* entry : team.m_TeamInterestConvTable.m_Entries) {
    if (entry != nullptr && entry->m_InterestLevel == levelId) return entry;
  }
  return nullptr;
}

// Database order of a level; -1 for a level the table does not hold.
int InterestLevelIndex(const CObjectId& levelId) {
  const int count = DB::GetCareerTeamInterestLevelCount();
  for (int i = 0; i < count; ++i) {
    if (DB::GetCareerTeamInterestLevelIdAt(static_cast<KIV::uint32>(i)) == levelId) return i;
  }
  return -1;
}

// An unknown session counts as no race.
bool IsRaceSession(const CObjectId& sessionId) {
  const DB::WeekendSession* session = DB::FindWeekendSession(sessionId);
  return session != nullptr && session->m_IsARaceSession;
}

}  // namespace

bool IsGateSelectionRequired(const CObjectId& sequenceId, const CObjectId& optionSetId, const CObjectId& sessionId) {
  const DB::OptionWeekendSessionSetItem* item = EnabledSessionItem(sequenceId, optionSetId, sessionId);
  return item != nullptr && item->m_GateSelRequired;
}

bool IsEndRaceCutSceneRequired(const CObjectId& sequenceId, const CObjectId& optionSetId, const CObjectId& sessionId) {
  const DB::OptionWeekendSessionSetItem* item = EnabledSessionItem(sequenceId, optionSetId, sessionId);
  return item != nullptr && item->m_EndRaceCutSceneRequired;
}

// Run-time riders are searched first, so one of them hides a database rider with the same number.
DB::IPilot* FindPilotByNumber(KIV::int32 number) {
  const int lists = GetDynamicPilotArrayCount();
  for (int i = 0; i < lists; ++i) {
    const PilotArray* array = GetDynamicPilotArrayAt(i);
    if (array == nullptr) continue;
    for (DB::IPilot* pilot : *array) {
      if (pilot != nullptr && pilot->GetXLastId() == number) return pilot;
    }
  }
  return DB::FindPilotByXLastId(number);
}

void FillCustomRiderDetails(const CObjectId& riderId, CVehicleCfg& config) {
  const int lists = GetDynamicPilotArrayCount();
  for (int i = 0; i < lists; ++i) {
    const PilotArray* array = GetDynamicPilotArrayAt(i);
    if (array == nullptr) continue;
    for (DB::IPilot* pilot : *array) {
      // The cast gives null for null entries and for other kinds of pilot, which are skipped. The
      // search goes on after a match, so if an identifier occurs twice the later rider's details
      // remain.
      auto* custom = dynamic_cast<DynamicPilot*>(pilot);
      if (custom != nullptr && custom->GetId() == riderId) custom->FillRiderDetails(config);
    }
  }
}

// Levels are tried in database order and the first whose two minimums are both met is returned, so
// order decides when several qualify. With reputation 50 and delta 2, levels needing 60/0, 40/3
// and 20/1 give the third. An unknown team, or no level met, gives the default identifier.
CObjectId GetCareerTeamInterestLevel(const CObjectId& careerTeamId, KIV::int32 reputation, KIV::int32 delta) {
  const DB::CareerTeam* team = DB::FindCareerTeam(careerTeamId);
  if (team == nullptr) return CObjectId();
  const int count = DB::GetCareerTeamInterestLevelCount();
  for (int i = 0; i < count; ++i) {
    const CObjectId& level = DB::GetCareerTeamInterestLevelIdAt(static_cast<KIV::uint32>(i));
    const DB::TeamInterestConvTable* entry = TeamInterestEntry(*team, level);
    if (entry == nullptr) continue;
    if (reputation >= entry->m_MinReputation && delta >= entry->m_MinDefeatedSpecOppDelta) return level;
  }
  return CObjectId();
}

// -1 means that no hiring level is known; callers must test for it before comparing, because a
// reputation of 0 would already exceed it.
KIV::int32 GetTeamHiringReputation(const CObjectId& careerTeamId) {
  const DB::CareerTeam* team = DB::FindCareerTeam(careerTeamId);
  const DB::TeamInterestContractsThresholds* thresholds = DB::GetTeamInterestContractsThresholds();
  if (team == nullptr || thresholds == nullptr) return -1;
  const DB::TeamInterestConvTable* entry = TeamInterestEntry(*team, thresholds->m_HiringThreshold);
  return entry != nullptr ? entry->m_MinReputation : -1;
}

bool IsAtOrAboveFiringThreshold(const CObjectId& levelId) {
  const int index = InterestLevelIndex(levelId);
  const DB::TeamInterestContractsThresholds* thresholds = DB::GetTeamInterestContractsThresholds();
  // An unknown level or absent thresholds count as passing here, whereas the hiring check below
  // answers false.
  if (index < 0 || thresholds == nullptr) return true;
  // With the firing level at index 3, indexes 3 and 4 pass and 2 does not. A firing level not in
  // the table has index -1, so every known level passes.
  return index >= InterestLevelIndex(thresholds->m_FiringThreshold);
}

bool IsAtOrBelowHiringThreshold(const CObjectId& levelId) {
  const int index = InterestLevelIndex(levelId);
  const DB::TeamInterestContractsThresholds* thresholds = DB::GetTeamInterestContractsThresholds();
  if (index < 0 || thresholds == nullptr) return false;
  // With the hiring level at index 1, indexes 0 and 1 pass and 2 does not. A hiring level not in
  // the table gives -1, and then no level passes.
  return InterestLevelIndex(thresholds->m_HiringThreshold) >= index;
}

int GetSimulationLevelIndex(const CObjectId& simulationLevelId) { return DB::GetSimulationLevelIndex(simulationLevelId); }

KIV::uint32 CountEnabledRaceSessions(const CObjectId& sequenceId, const CObjectId& optionSetId) {
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledWeekendSessions(enabled, sequenceId, optionSetId);
  KIV::uint32 count = 0;
  for (const CObjectId& id : enabled) count += IsRaceSession(id) ? 1u : 0u;
  return count;
}

// Counts race sessions only: with practice, race A and race B enabled, race B has index 1. A
// disabled session or one that is no race gives -1.
int GetEnabledRaceSessionIndex(const CObjectId& sequenceId, const CObjectId& optionSetId, const CObjectId& sessionId) {
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledWeekendSessions(enabled, sequenceId, optionSetId);
  int index = 0;
  for (const CObjectId& id : enabled) {
    if (!IsRaceSession(id)) continue;
    if (id == sessionId) return index;
    ++index;
  }
  return -1;
}

void DynamicPilot::FillRiderDetails(CVehicleCfg& config) const {
  CVehicleCfg::CustomRiderDetails& details = config.m_CustomRider;
  details.m_Height = Height;
  details.m_Helmet = HelmetId;
  // An unknown colour leaves all four channels as they were, though its identifier is still stored
  // below.
  if (const DB::Color* color = DB::FindColor(Color)) {
    // Only the low byte is kept, so 300 would become 44.
    details.m_Red = static_cast<KIV::uint8>(color->m_R & 0xFF);
    details.m_Green = static_cast<KIV::uint8>(color->m_G & 0xFF);
    details.m_Blue = static_cast<KIV::uint8>(color->m_B & 0xFF);
    details.m_Alpha = 255;
  }
  // The configuration's name holds 32 characters, the rider's 64: the first 31 and the terminator.
  constexpr int kNameSize = static_cast<int>(sizeof(details.m_NickName) / sizeof(details.m_NickName[0]));
  int n = 0;
  // Stopping at 31 leaves room for the terminator written after the loop; the source size is
  // checked as well, in case the nickname has no terminator.
  for (; n < kNameSize - 1 && n < kTextSize && NickName[n] != 0; ++n) details.m_NickName[n] = NickName[n];
  details.m_NickName[n] = 0;
  details.m_RaceNumber = RaceNumber;
  details.m_Font = Font;
  // An unknown style keeps the previous value while the identifier is still replaced.
  if (const DB::RidingStyle* style = DB::FindRidingStyle(RidingStyleId)) details.m_RidingStyleValue = style->m_Value;
  details.m_RidingStyle = RidingStyleId;
  details.m_Color = Color;
  details.m_bCustom = true;
}

}  // namespace GameData

// Any index other than 0 and 1, negative ones included, gives bronze. The entries are built on the
// first call and last until the program ends, so the reference may be kept.
const TextLib::TextEntry& GetMedalText(int index) {
  static const TextLib::TextEntry s_gold(CObjectId("GOLD"), 0);
  static const TextLib::TextEntry s_silver(CObjectId("SILVER"), 0);
  static const TextLib::TextEntry s_bronze(CObjectId("BRONZE"), 0);
  if (index == 0) return s_gold;
  if (index == 1) return s_silver;
  return s_bronze;
}
