/*
 * Answers questions about the running career from two sources: the season, which holds event
 * order, championships and transfer windows, and the player data, which holds team, reputation and
 * event records. Either pointer may be null, and the getters then fall back to a neutral value. An
 * event record is opened by AddCurrentEventInfo with a points objective and a special opponent,
 * and CompleteCurrentEventInfo later fills in the positions. Result queries go to the live results
 * module while it holds the player's category, otherwise to the copies kept by the season.
 */
#include "career/CareerSeasonInfoModule.h"

#include "career/CareerPlayerData.h"
#include "career/CareerSeason.h"
#include "db/CareerLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID CareerSeasonInfoModule::s_ClassID("CareerSeasonInfoModule", &ICareerSeasonInfoModule::s_ClassID);

namespace {

// Doubles as "no position found": a larger position is worse, so code that starts from this value
// treats a missing result as the worst one.
KIV::uint32 SeasonMaxPosition() { return static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount()); }

// Clamps before the cast, because -5 converted directly would become 4294967291 points.
KIV::uint32 NonNegativePoints(KIV::int32 value) { return value < 0 ? 0u : static_cast<KIV::uint32>(value); }

}  // namespace

CObjectId CareerSeasonInfoModule::GetSeasonId() {
  return m_pSeason != nullptr ? m_pSeason->m_oCareerSeasonId : CObjectId();
}

CObjectId CareerSeasonInfoModule::GetCurrentEventWeekendId() {
  return m_pSeason != nullptr ? m_pSeason->GetCurrentEventWeekendId() : CObjectId();
}

// -1 means either no season or a season that has not reached its first event; callers cannot tell
// the two apart.
KIV::int32 CareerSeasonInfoModule::GetCurrentEventIndex() {
  return m_pSeason != nullptr ? m_pSeason->m_iCurrentCareerEventIndex : -1;
}

bool CareerSeasonInfoModule::IsEventInCategoryChampionship(const CObjectId& categoryId, KIV::int32 eventIndex) {
  return m_pSeason != nullptr && m_pSeason->IsEventInChampionship(categoryId, eventIndex);
}

bool CareerSeasonInfoModule::IsSeasonEnded() {
  return m_pSeason != nullptr && m_pSeason->m_eState == GameData::CareerSeason::eEnded;
}

// Looks in the player's own event records, not in the season's index, so a weekend without a
// record counts as not ended.
bool CareerSeasonInfoModule::IsEventEnded(const CObjectId& weekendId) {
  const GameData::CareerSeasonEventInfo* info = m_pPlayerData != nullptr ? m_pPlayerData->FindEventInfo(weekendId) : nullptr;
  return info != nullptr && info->m_bIsEventEnded;
}

CObjectId CareerSeasonInfoModule::GetCurrentTeamId() {
  return m_pPlayerData != nullptr ? m_pPlayerData->m_oCurrentTeamId : CObjectId();
}

// The profile gets the team even when there is no player data. The current category follows from
// the player data's team, so a change here can also change what GetCurrentCategoryId answers.
void CareerSeasonInfoModule::SetCurrentTeam(const CObjectId& teamId) {
  if (m_pPlayerData != nullptr) m_pPlayerData->ChangeTeam(teamId);
  if (IMyZEProfile* profile = FindModuleOf<IMyZEProfile>(handler)) profile->SetRiderTeam(teamId);
}

KIV::uint32 CareerSeasonInfoModule::GetTeamPointsObjective() {
  return m_pPlayerData != nullptr ? m_pPlayerData->GetTeamPointsObjective() : 0u;
}

CObjectId CareerSeasonInfoModule::GetActualSpecialOpponentId() {
  return m_pPlayerData != nullptr ? m_pPlayerData->GetActualSpecialOpponent() : CObjectId();
}

void CareerSeasonInfoModule::SetActualSpecialOpponentId(const CObjectId& riderId) {
  if (m_pPlayerData != nullptr) m_pPlayerData->SetActualSpecialOpponent(riderId);
}

KIV::uint32 CareerSeasonInfoModule::GetCompletedSeasonCount() {
  return m_pPlayerData != nullptr ? m_pPlayerData->m_uiCompletedSeasonCount : 0u;
}

CObjectId CareerSeasonInfoModule::GetCurrentCategoryId() {
  return m_pPlayerData != nullptr ? GameData::FindOfficialChampionshipCategoryOfTeam(m_pPlayerData->m_oCurrentTeamId)
                                  : CObjectId();
}

KIV::uint32 CareerSeasonInfoModule::GetCategoryChangesCountInCurrentSeason() {
  return m_pPlayerData != nullptr ? m_pPlayerData->m_uiCategoryChangesCountInCurrentSeason : 0u;
}

KIV::uint32 CareerSeasonInfoModule::GetReputation() {
  return m_pPlayerData != nullptr ? m_pPlayerData->m_uiCurrentReputation : 0u;
}

// The value is stored before the event is raised, so a handler that reads the reputation sees the
// new one. Setting an equal value still raises the event; without player data nothing is raised.
void CareerSeasonInfoModule::SetReputation(KIV::uint32 value) {
  if (m_pPlayerData == nullptr) return;
  m_pPlayerData->m_uiCurrentReputation = value;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kReputationChangedEvent, nullptr, nullptr);
}

// The fallback is the worst position, since 0 would compare as better than first place.
KIV::uint32 CareerSeasonInfoModule::GetAverageWeekendPosition() {
  return m_pPlayerData != nullptr ? m_pPlayerData->GetAverageWeekendPosition() : SeasonMaxPosition();
}

KIV::uint32 CareerSeasonInfoModule::GetAverageEventPoints() {
  return m_pPlayerData != nullptr ? m_pPlayerData->GetAverageEventPoints() : 0u;
}

// Takes the highest requested points among the pairs whose average does not exceed the given one.
// With pairs 5→10, 10→20 and 20→35 (average→requested), an average of 14 gives 20. An average of 3
// reaches no pair and gives 35, from the last non-null pair in list order, so order matters only
// for that fallback. An unknown team or level, or no pairs, gives 0.
KIV::uint32 CareerSeasonInfoModule::TeamLevelObjective(const CObjectId& teamId, KIV::uint32 averagePoints) {
  const DB::CareerTeam* team = DB::FindCareerTeam(teamId);
  const DB::CareerTeamLevel* level = team != nullptr ? DB::FindCareerTeamLevel(team->m_TeamLevel) : nullptr;
  if (level == nullptr) return 0;
  const auto& pairs = level->m_RequestedPointsByAveragePoints.m_Entries;
  // Kept apart from best, because 0 is also a valid request and must not be mistaken for "no pair
  // qualified".
  bool found = false;
  KIV::int32 best = 0;
  const DB::RequestedPointsByAveragePoints* last = nullptr;
  for (const DB::RequestedPointsByAveragePoints* pair : pairs) {
    if (pair == nullptr) continue;
    last = pair;
    // A negative average is below every average; compared signed so it qualifies.
    if (static_cast<KIV::int64>(pair->m_AveragePoints) > static_cast<KIV::int64>(averagePoints)) continue;
    if (!found || pair->m_RequestedPoints > best) best = pair->m_RequestedPoints;
    found = true;
  }
  if (found) return NonNegativePoints(best);
  return last != nullptr ? NonNegativePoints(last->m_RequestedPoints) : 0u;
}

// The objective comes from the standings only outside the debut season and while the player can
// still win the championship; in every other case the team's level sets it. Returns false without
// adding a record when the player data or the queries module is absent.
bool CareerSeasonInfoModule::AddCurrentEventInfo() {
  ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  if (m_pPlayerData == nullptr || queries == nullptr) return false;
  KIV::uint32 objective = 0;
  // A flag rather than a test for a nonzero objective, so that 0 points from the standings is kept
  // and not replaced by the team level's request.
  bool fromStandings = false;
  if (!queries->IsDebutSeason()) {
    KIV::uint32 points = 0;
    const ParticipantId player = ParticipantId::ParticipantIdFromId(GameData::GetPlayerId(0));
    if (queries->CanStillWinChampionshipNow(player, GetCurrentCategoryId(), points)) {
      objective = points;
      fromStandings = true;
    }
  }
  if (!fromStandings) objective = TeamLevelObjective(m_pPlayerData->m_oCurrentTeamId, GetAverageEventPoints());
  ICareerTeamsModule* teams = FindModuleOf<ICareerTeamsModule>(handler);
  // Without a teams module the record is still added, with the null id as opponent.
  const CObjectId opponent = teams != nullptr ? teams->ChooseSpecialOpponent() : CObjectId();
  return m_pPlayerData->AddEventInfo(objective, opponent);
}

void CareerSeasonInfoModule::CompleteCurrentEventInfo(bool countSpecialOpponent) {
  ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  if (m_pPlayerData == nullptr || queries == nullptr) return;
  const CObjectId category = GetCurrentCategoryId();
  const CObjectId player(kPlayerRider);
  const KIV::uint32 max = SeasonMaxPosition();
  KIV::uint32 race1 = max;
  KIV::uint32 race2 = max;
  KIV::uint32 weekend = max;
  KIV::uint32 opponentWeekend = max;
  const ClassID& race1Id = GameData::ContainerClass::Race1Container;
  const ClassID& race2Id = GameData::ContainerClass::Race2Container;
  // Shared by the queries below and copied only after one returns true, so a failed query leaves
  // its own position at the maximum.
  KIV::uint32 found = max;
  if (queries->FindSessionPositionOfRider(found, player, category, race1Id)) race1 = found;
  if (queries->FindSessionPositionOfRider(found, player, category, race2Id)) race2 = found;
  if (queries->FindWeekendPositionOfRider(found, player, category, -1)) weekend = found;
  if (queries->FindWeekendPositionOfRider(found, GetActualSpecialOpponentId(), category, -1)) opponentWeekend = found;
  const bool retired1 = queries->IsRiderRetiredInSession(category, player, race1Id);
  const bool retired2 = queries->IsRiderRetiredInSession(category, player, race2Id);
  m_pPlayerData->SetEventResult(race1, race2, weekend, opponentWeekend, retired1, retired2);
  // The positions are already stored at this point; the flag only decides whether the win or
  // defeat is counted.
  if (!countSpecialOpponent) return;
  ICareerTeamsModule* teams = FindModuleOf<ICareerTeamsModule>(handler);
  if (teams == nullptr) return;
  const CObjectId opponentTeam = queries->GetSpecialOpponentTeamOfEvent(-1);
  // Both unclassified (both at the largest position) is no win over the opponent.
  if (weekend < opponentWeekend) {
    teams->AddVictoryAgainstSpecialOpp(opponentTeam);
  } else {
    // Equal positions land here too: 3 against 5 is a victory, 5 against 5 a defeat.
    teams->AddDefeatAgainstSpecialOpp(opponentTeam);
  }
}

GameData::CareerSeasonEventInfo* CareerSeasonInfoModule::FindEventInfo(const CObjectId& weekendId) {
  return m_pPlayerData != nullptr ? m_pPlayerData->FindEventInfo(weekendId) : nullptr;
}

// True only for the player's own category. The null id is refused first, as it would otherwise
// match the null category returned without player data. A true answer also proves that the results
// module was found, which is why callers use it without checking again.
bool CareerSeasonInfoModule::LiveResultFor(const CObjectId& categoryId, const ClassID& containerId) {
  if (categoryId.IsEmpty() || categoryId != GetCurrentCategoryId()) return false;
  IResultsModule* results = FindModuleOf<IResultsModule>(handler);
  return results != nullptr && results->IsEventRunningOrCompleted(containerId);
}

// With event 4 current, both -1 and 4 are live, while 3 is read from the season's stored results.
bool CareerSeasonInfoModule::IsLiveEvent(KIV::int32 eventIndex) {
  return eventIndex == -1 || eventIndex == GetCurrentEventIndex();
}

// Nothing reports a failed lookup: out stays untouched without a season or a matching weekend, so
// the caller should pass in a result whose contents it knows.
void CareerSeasonInfoModule::GetSessionResult(const CObjectId& categoryId, const ClassID& sessionId,
                                              GameData::EventResult& out) {
  if (LiveResultFor(categoryId, sessionId)) {
    FindModuleOf<IResultsModule>(handler)->GetEventResult(sessionId, &out);
    return;
  }
  if (m_pSeason != nullptr) m_pSeason->CopySessionResult(categoryId, sessionId, out);
}

void CareerSeasonInfoModule::GetWeekendResult(const CObjectId& categoryId, GameData::EventResult& out,
                                              KIV::int32 eventIndex) {
  const ClassID& weekend = GameData::ContainerClass::WeekendContainer;
  if (IsLiveEvent(eventIndex) && LiveResultFor(categoryId, weekend)) {
    FindModuleOf<IResultsModule>(handler)->GetEventResult(weekend, &out);
    return;
  }
  if (m_pSeason != nullptr) m_pSeason->CopyWeekendResult(categoryId, eventIndex, out);
}

// Whether live data applies is decided by the weekend container, but the standings are read from
// the championship container.
void CareerSeasonInfoModule::GetChampionshipResult(const CObjectId& categoryId, GameData::EventResult& out,
                                                   KIV::int32 eventIndex) {
  if (IsLiveEvent(eventIndex) && LiveResultFor(categoryId, GameData::ContainerClass::WeekendContainer)) {
    FindModuleOf<IResultsModule>(handler)->GetEventResult(GameData::ContainerClass::ChampionshipContainer, &out);
    return;
  }
  if (m_pSeason != nullptr) m_pSeason->CopyStandings(categoryId, eventIndex, out);
}

GameData::EventContainer::EventParticipants* CareerSeasonInfoModule::GetChampionshipParticipants(
    const CObjectId& categoryId) {
  return m_pSeason != nullptr ? m_pSeason->GetChampionshipParticipants(categoryId) : nullptr;
}

// windowId is written only when true is returned. The negative index is refused before the
// unsigned cast, which would turn -1 into 4294967295. If several windows share the event, the
// first in the list is taken.
bool CareerSeasonInfoModule::GetCurrentTransferWindow(CObjectId& windowId) {
  if (m_pSeason == nullptr || m_pSeason->m_iCurrentCareerEventIndex < 0) return false;
  const auto current = static_cast<KIV::uint32>(m_pSeason->m_iCurrentCareerEventIndex);
  for (const GameData::CareerSeason::TransferWindowsEventIndex& window : m_pSeason->m_aoTransferWindowsEventIndexList) {
    if (window.m_uiCareerEventIndex != current) continue;
    windowId = window.m_oCareerTransferWindowId;
    return true;
  }
  return false;
}

bool CareerSeasonInfoModule::IsTransferWindowEvent(KIV::int32 eventIndex) {
  return m_pSeason != nullptr && m_pSeason->IsTransferWindowEvent(eventIndex);
}
