/*
 * Keeps the player's career record: his team, his reputation and a fixed-size history of the
 * season's events. StartSeason empties the history, AddEventInfo opens an entry when an event
 * starts, and SetEventResult completes that entry during the same weekend. Lookups and averages
 * read only the slots in use, counted from the front by m_uiEventInfoItemsCount. The current
 * weekend comes from a getter held by the record, and ChangeTeam announces its changes through the
 * event registry.
 */
#include "career/CareerPlayerData.h"

#include <algorithm>
#include <cstddef>

#include "db/CareerLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/GameModeConfigs.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

namespace {

// A position no rider holds: the race's largest number of opponents.
KIV::uint32 MaxPosition() { return static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount()); }

// A retirement scores 0 whatever position is stored with it; the points table is not consulted.
KIV::uint32 RacePoints(KIV::uint32 position, bool retired) {
  return retired ? 0u : DB::GetPointsForPosition(position);
}

}  // namespace

const char* const CareerPlayerData::kStartingTeam = "MX2_Riga_Motocross_Team";

// Until SetEventResult runs, each position is one no rider holds, so an event without a result
// cannot be taken for a win at position 0.
CareerSeasonEventInfo::CareerSeasonEventInfo()
    : m_uiPlayerWeekendPos(MaxPosition()),
      m_uiPlayerRace1Pos(MaxPosition()),
      m_uiPlayerRace2Pos(MaxPosition()),
      m_uiSpecialOpponentWeekendPos(MaxPosition()) {}

KIV::uint32 CareerSeasonEventInfo::GetRace1Points() const {
  return RacePoints(m_uiPlayerRace1Pos, m_bIsPlayerRetiredFromRace1);
}
KIV::uint32 CareerSeasonEventInfo::GetRace2Points() const {
  return RacePoints(m_uiPlayerRace2Pos, m_bIsPlayerRetiredFromRace2);
}

// Adds a random offset between the two bounds to start, then applies the minimum. With start 100,
// bounds -10 and 10 and r 0.5, lo is -10, span is 21, draw is 10 and the result is 100. If randMax
// is below randMin, span is 1 and draw is 0, so the offset is simply randMax.
KIV::uint32 StartingReputation(KIV::int32 start, KIV::int32 randMin, KIV::int32 randMax, KIV::int32 minimum, float r) {
  const KIV::int64 lo = std::min(randMin, randMax);
  // 64 bits: bounds from the table may span the whole 32-bit range.
  const KIV::int64 span = static_cast<KIV::int64>(randMax) - lo + 1;
  // The factor keeps the draw below span even when r is 1: for a span of 21, 20.9979 is cut to 20,
  // the last valid step.
  const KIV::int64 draw = static_cast<KIV::int64>(static_cast<double>(r) * 0.9999 * static_cast<double>(span));
  // lo is 64-bit, so the whole sum is computed in 64 bits and cannot overflow.
  KIV::int64 value = std::max<KIV::int64>(minimum, start + lo + draw);
  // The reputation is unsigned: a table whose minimum is negative must not wrap it to a huge value.
  value = std::clamp<KIV::int64>(value, 0, 0xFFFFFFFFll);
  return static_cast<KIV::uint32>(value);
}

// Gives the history its slots; with an empty array AddEventInfo would refuse every event.
CareerPlayerData::CareerPlayerData() { StartSeason(); }

// Sets only the team and the reputation; the history is cleared by StartSeason. The team is
// assigned directly instead of through ChangeTeam, so no event is raised and no category change is
// counted.
void CareerPlayerData::ResetForNewCareer() {
  m_oCurrentTeamId = CObjectId(kStartingTeam);
  const DB::CareerCfgValues* values = DB::GetCareerCfgValues();
  const DB::CareerCfgValues defaults;
  // Binds to the table's record or, when there is none, to the local defaults, which must
  // therefore outlive v.
  const DB::CareerCfgValues& v = values != nullptr ? *values : defaults;
  KIV::int32 seed = static_cast<KIV::int32>(ModeSeedMicroseconds());
  const float r = Ran0Random::NextFloat(seed);
  m_uiCurrentReputation = StartingReputation(v.m_StartingReputation, v.m_StartingReputationRandMin,
                                             v.m_StartingReputationRandMax, v.m_MinReputation, r);
}

// Stores the team and raises TeamChanged on every call, even for the same team. A category change
// is counted and announced only if the old team had a category and the new one differs.
void CareerPlayerData::ChangeTeam(const CObjectId& teamId) {
  // Must be read before the team is overwritten, or both categories would be the new team's.
  const CObjectId previousCategory = FindOfficialChampionshipCategoryOfTeam(m_oCurrentTeamId);
  m_oCurrentTeamId = teamId;
  const CObjectId category = FindOfficialChampionshipCategoryOfTeam(teamId);
  EventRegistry* events = EventRegistry::GetInstance();
  TeamChangedEventParams teamChanged{teamId, category};
  if (events != nullptr) events->RaiseEvent("GameLogic/Career/TeamChanged", TeamChangedEventParams::GetMetadata(), &teamChanged);
  if (previousCategory.IsEmpty() || previousCategory == category) return;
  // Counted before the event is raised, so its handlers read the new totals, and counted even when
  // there is no registry.
  ++m_uiCategoryChangesCount;
  ++m_uiCategoryChangesCountInCurrentSeason;
  CategoryChangedEventParams categoryChanged{previousCategory, category};
  if (events != nullptr) {
    events->RaiseEvent("GameLogic/Career/PlayerCategoryChanged", CategoryChangedEventParams::GetMetadata(),
                       &categoryChanged);
  }
}

// The array keeps its full kHistorySize length all season. The total of category changes is kept.
// Pointers obtained from FindEventInfo must not be used after this call.
void CareerPlayerData::StartSeason() {
  m_uiCategoryChangesCountInCurrentSeason = 0;
  m_uiEventInfoItemsCount = 0;
  m_aoEventInfoHistory.Clear();
  m_aoEventInfoHistory.Resize(kHistorySize);
}

// Opens the entry of the current weekend, with the team and reputation as they stand before the
// event; false when every slot is used. Call it once per weekend: FindEventInfo returns the first
// match, while SetEventResult writes the last entry.
bool CareerPlayerData::AddEventInfo(KIV::uint32 teamPointsObjective, const CObjectId& suggestedSpecialOpponent) {
  if (m_uiEventInfoItemsCount >= static_cast<KIV::uint32>(m_aoEventInfoHistory.Count())) return false;
  CareerSeasonEventInfo& info = m_aoEventInfoHistory[static_cast<int>(m_uiEventInfoItemsCount)];
  info = CareerSeasonEventInfo();
  info.m_oWeekendId = GetCurrentWeekendId();
  info.m_oTeamId = m_oCurrentTeamId;
  info.m_uiReputationBeforeEvent = m_uiCurrentReputation;
  info.m_uiTeamPointsObjective = teamPointsObjective;
  info.m_oSuggestedSpecialOpponentId = suggestedSpecialOpponent;
  // The actual opponent starts as the suggested one; SetActualSpecialOpponent can replace him
  // later while the suggestion stays on record.
  info.m_oActualSpecialOpponentId = suggestedSpecialOpponent;
  ++m_uiEventInfoItemsCount;
  return true;
}

// Completes the last entry; on false nothing has been written.
bool CareerPlayerData::SetEventResult(KIV::uint32 race1Pos, KIV::uint32 race2Pos, KIV::uint32 weekendPos,
                                      KIV::uint32 specialOpponentWeekendPos, bool retiredRace1, bool retiredRace2) {
  // A count of 0 would give index -1, and one above the array's length would reach past its end.
  if (m_uiEventInfoItemsCount == 0 || m_uiEventInfoItemsCount > static_cast<KIV::uint32>(m_aoEventInfoHistory.Count())) {
    return false;
  }
  CareerSeasonEventInfo& info = m_aoEventInfoHistory[static_cast<int>(m_uiEventInfoItemsCount) - 1];
  // If no entry was opened for this weekend, the last one belongs to an earlier event, whose
  // result must not be overwritten.
  if (info.m_oWeekendId != GetCurrentWeekendId()) return false;
  info.m_bIsEventEnded = true;
  info.m_uiPlayerRace1Pos = race1Pos;
  info.m_uiPlayerRace2Pos = race2Pos;
  info.m_uiPlayerWeekendPos = weekendPos;
  info.m_uiSpecialOpponentWeekendPos = specialOpponentWeekendPos;
  info.m_bIsPlayerRetiredFromRace1 = retiredRace1;
  info.m_bIsPlayerRetiredFromRace2 = retiredRace2;
  return true;
}

const CareerSeasonEventInfo* CareerPlayerData::FindEventInfo(const CObjectId& weekendId) const {
  // Bounded by both numbers: slots past the count are unused defaults that must not match, and a
  // count larger than the array must not be followed.
  const int used = std::min(static_cast<int>(m_uiEventInfoItemsCount), m_aoEventInfoHistory.Count());
  for (int i = 0; i < used; ++i) {
    if (m_aoEventInfoHistory[i].m_oWeekendId == weekendId) return &m_aoEventInfoHistory[i];
  }
  return nullptr;
}

CareerSeasonEventInfo* CareerPlayerData::FindEventInfo(const CObjectId& weekendId) {
  // Casting const away is valid because this overload runs on a non-const record.
  return const_cast<CareerSeasonEventInfo*>(static_cast<const CareerPlayerData*>(this)->FindEventInfo(weekendId));
}

const CareerSeasonEventInfo* CareerPlayerData::CurrentEventInfo() const { return FindEventInfo(GetCurrentWeekendId()); }

CObjectId CareerPlayerData::GetCurrentWeekendId() const {
  // Without a getter the weekend is the null identifier.
  return m_pCurrentWeekendGetter != nullptr ? m_pCurrentWeekendGetter->Call() : CObjectId();
}

KIV::uint32 CareerPlayerData::GetTeamPointsObjective() const {
  const CareerSeasonEventInfo* info = CurrentEventInfo();
  return info != nullptr ? info->m_uiTeamPointsObjective : MaxPosition();
}

CObjectId CareerPlayerData::GetActualSpecialOpponent() const {
  const CareerSeasonEventInfo* info = CurrentEventInfo();
  return info != nullptr ? info->m_oActualSpecialOpponentId : CObjectId();
}

void CareerPlayerData::SetActualSpecialOpponent(const CObjectId& riderId) {
  // Does nothing when the current weekend has no entry.
  if (CareerSeasonEventInfo* info = FindEventInfo(GetCurrentWeekendId())) info->m_oActualSpecialOpponentId = riderId;
}

// Averages the entries made with the present team, so a transfer starts the average afresh. The
// division drops the fraction: positions 2 and 5 give 3. With no entry for the team the answer is
// MaxPosition, not 0, which would mean first place.
KIV::uint32 CareerPlayerData::GetAverageWeekendPosition() const {
  KIV::uint64 sum = 0;
  KIV::uint32 count = 0;
  const int used = std::min(static_cast<int>(m_uiEventInfoItemsCount), m_aoEventInfoHistory.Count());
  for (int i = 0; i < used; ++i) {
    if (m_aoEventInfoHistory[i].m_oTeamId != m_oCurrentTeamId) continue;
    sum += m_aoEventInfoHistory[i].m_uiPlayerWeekendPos;
    ++count;
  }
  return count == 0 ? MaxPosition() : static_cast<KIV::uint32>(sum / count);
}

// Selects entries as GetAverageWeekendPosition does, but answers 0 when there are none, since low
// points are the poor end here. Events of 40 and 35 points give 37.
KIV::uint32 CareerPlayerData::GetAverageEventPoints() const {
  KIV::uint64 sum = 0;
  KIV::uint32 count = 0;
  const int used = std::min(static_cast<int>(m_uiEventInfoItemsCount), m_aoEventInfoHistory.Count());
  for (int i = 0; i < used; ++i) {
    if (m_aoEventInfoHistory[i].m_oTeamId != m_oCurrentTeamId) continue;
    sum += m_aoEventInfoHistory[i].GetEventPoints();
    ++count;
  }
  return count == 0 ? 0u : static_cast<KIV::uint32>(sum / count);
}

// The records are not standard-layout; g++ gives their member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define CPD_FIELD(Type, Member) p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member))

KIV::Metadata::Class* CareerSeasonEventInfo::GetMetadata() {
  using R = CareerSeasonEventInfo;
  // The 13 matches the properties listed below. Each property takes its member's name, so a
  // renamed member is published under the new name.
  return DescribeClass<R, 13>({"GameData::CareerSeasonEventInfo"}, [](ClassProperties& p) {
    CPD_FIELD(CObjectId, m_oWeekendId);
    CPD_FIELD(CObjectId, m_oTeamId);
    CPD_FIELD(GBool, m_bIsEventEnded);
    CPD_FIELD(GBool, m_bIsPlayerRetiredFromRace1);
    CPD_FIELD(GBool, m_bIsPlayerRetiredFromRace2);
    CPD_FIELD(GInt, m_uiReputationBeforeEvent);
    CPD_FIELD(GInt, m_uiPlayerWeekendPos);
    CPD_FIELD(GInt, m_uiPlayerRace1Pos);
    CPD_FIELD(GInt, m_uiPlayerRace2Pos);
    CPD_FIELD(GInt, m_uiTeamPointsObjective);
    CPD_FIELD(CObjectId, m_oSuggestedSpecialOpponentId);
    CPD_FIELD(CObjectId, m_oActualSpecialOpponentId);
    CPD_FIELD(GInt, m_uiSpecialOpponentWeekendPos);
  });
}

KIV::Metadata::Class* CareerPlayerData::TeamChangedEventParams::GetMetadata() {
  using R = TeamChangedEventParams;
  // This name and that of CategoryChangedEventParams carry no GameData prefix, unlike the two
  // records.
  return DescribeClass<R, 2>({"CareerPlayerData::TeamChangedEventParams"}, [](ClassProperties& p) {
    CPD_FIELD(CObjectId, TeamId);
    CPD_FIELD(CObjectId, CategoryId);
  });
}

KIV::Metadata::Class* CareerPlayerData::CategoryChangedEventParams::GetMetadata() {
  using R = CategoryChangedEventParams;
  return DescribeClass<R, 2>({"CareerPlayerData::CategoryChangedEventParams"}, [](ClassProperties& p) {
    CPD_FIELD(CObjectId, PrevCategoryId);
    CPD_FIELD(CObjectId, CurrentCategoryId);
  });
}

KIV::Metadata::Class* CareerPlayerData::GetMetadata() {
  using R = CareerPlayerData;
  // The weekend getter is not described, so code that works through the metadata does not see it.
  // The history is added as an array of CareerSeasonEventInfo, whose own description covers the
  // elements.
  return DescribeClass<R, 7>({"GameData::CareerPlayerData"}, [](ClassProperties& p) {
    CPD_FIELD(CObjectId, m_oCurrentTeamId);
    CPD_FIELD(GInt, m_uiCompletedSeasonCount);
    CPD_FIELD(GInt, m_uiCategoryChangesCount);
    CPD_FIELD(GInt, m_uiCategoryChangesCountInCurrentSeason);
    CPD_FIELD(GInt, m_uiCurrentReputation);
    p.AddArray<CareerSeasonEventInfo>("m_aoEventInfoHistory", offsetof(R, m_aoEventInfoHistory),
                                      sizeof(R::m_aoEventInfoHistory));
    CPD_FIELD(GInt, m_uiEventInfoItemsCount);
  });
}

#undef CPD_FIELD
#pragma GCC diagnostic pop

}  // namespace GameData
