/*
 * Runs an online weekend whose races move the local player through a ladder of divisions. Setup
 * passes the match rules through the session info to the player choice and race options, then adds
 * AI riders. When a race ends, OnEventFinished keeps the local result, marks it pending and
 * reloads the standing from the statistics. UpdateSeasonEvolution works from those two and writes
 * the new standing to both the season state and the statistics; no method here calls it after a
 * race or clears the pending mark, so that falls to the caller.
 */
#include "gamedata/online/OLSprintSeasonGameModeConf.h"

#include <algorithm>

#include "career/stats/ZEPHStats.h"
#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"

namespace GameData {

namespace {

// Counts up to the cap and then stays: with a cap of 1500, 1499 becomes 1500 and 1500 is left
// alone.
template <class T>
void GrowSeasonCounter(T& counter, int cap) {
  if (static_cast<int>(counter) < cap) counter = static_cast<T>(counter + 1);
}

// Medal counters share two saved words, 16 bits each.
void GrowMedalCounter(KIV::int32& word, bool high) {
  auto value = static_cast<KIV::uint32>(word);
  const int shift = high ? 16 : 0;
  const KIV::uint32 half = (value >> shift) & 0xFFFFu;
  if (half >= 15000) return;
  // Only the chosen half changes: 0x00020005 becomes 0x00030005 for the high half and 0x00020006
  // for the low one. The limit of 15000 is far below 0xFFFF, so a full counter cannot carry into
  // its neighbour.
  value = (value & ~(0xFFFFu << shift)) | ((half + 1) << shift);
  word = static_cast<KIV::int32>(value);
}

}  // namespace

const ClassID OLSprintSeasonGameModeConf::s_ClassID("OLSprintSeasonGameModeConf", &OLGameModeConf::s_ClassID);

OLSprintSeasonGameModeConf::OLSprintSeasonGameModeConf() : m_Access(*this) {
  // The event kinds are registered before BindEventContainer hands the pool to BindWeekendRoot.
  for (const ClassID* kind : {&ContainerClass::SprintSeasonRaceContainer,
                              &ContainerClass::OLUniqueQualifyingContainer, &ContainerClass::WeekendContainer}) {
    m_oEventPool.AddEventType(*kind, 1, 0);
  }
  m_oWeekendResult.InitForWeekend(kResultItems);
  m_oSessionInfo.GameModeId = GameDataIds::kOnlineSeason;
  // The session info points into this object, so its category, track and session setters work from
  // here on. The race options are linked only in Setup.
  m_oSessionInfo.PlayerChoice = &m_oPlayerChoice;
  m_oSessionInfo.Participants = GetParticipantsList();
  m_oRaceAIPrioritySorter.Bind(this);
}

// The root goes back while the pool, a member destroyed after this body, still exists.
OLSprintSeasonGameModeConf::~OLSprintSeasonGameModeConf() { ReleaseWeekendRoot(m_pWeekendContainer, m_oEventPool); }

void OLSprintSeasonGameModeConf::Activate() {
  m_oSessionInfo.StartSynchronization();
  BindEventContainer();
  LoadSeasonState();
}

void OLSprintSeasonGameModeConf::BindEventContainer() {
  BindWeekendRoot(m_pWeekendContainer, m_oEventPool, m_oWeekendResult, m_oPlayerChoice);
}

void OLSprintSeasonGameModeConf::PrepareNextEvent() {
  // Both flags are set before the advance and so hold even when it fails; the pending grid is
  // applied only when it succeeds.
  m_bRewindPending = false;
  m_bInEvent = true;
  if (!AdvanceWeekendRoot(m_pWeekendContainer, m_oEventPool, m_oWeekendResult, m_oPlayerChoice)) return;
  m_Access.ApplyPendingGrid();
}

bool OLSprintSeasonGameModeConf::OL_RaceAIPrioritySorter::operator()(const Participant* a, const Participant* b) const {
  return a != nullptr && b != nullptr && a->GetId().GetId().ToUInt64() < b->GetId().GetId().ToUInt64();
}

void OLSprintSeasonGameModeConf::Setup(KIV::int32 divisionIndex, const CObjectId& trackId) {
  static const CObjectId kOnlineRace("Online_Race");
  static const CObjectId kFreeSimulation("OL_SIMULATION_FREE");
  static const CObjectId kRandomPolicy("Random");
  ApplySessionKind(false);
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  const DB::SprintSeasonDivision* division =
      divisionIndex >= 0 ? DB::GetSprintSeasonDivisionAt(static_cast<KIV::uint32>(divisionIndex)) : nullptr;
  // This must precede the laps, AI difficulty and collision setters below, which do nothing
  // without race options.
  m_oSessionInfo.m_pRaceOptions = m_pRaceOptions;
  m_oSessionInfo.SetMaxPlayers(kMaxRiders);
  m_oSessionInfo.SetCategoryId(division != nullptr ? division->m_Category : CObjectId());
  m_oSessionInfo.SetTrack(trackId);
  m_oSessionInfo.SetSessionId(kOnlineRace);
  m_oSessionInfo.SetLapsCount(3);
  m_oSessionInfo.SetAiDifficulty(division != nullptr ? division->m_AiDifficulty : CObjectId());
  m_oSessionInfo.SetAiEnabled(true);
  m_oSessionInfo.SimulationLevelId = kFreeSimulation;
  m_oSessionInfo.SetQualifyingEnabled(false);
  m_oSessionInfo.SetCollisionsEnabled(true);
  m_oSessionInfo.TrackSelectionPolicyId = kRandomPolicy;
  // The roster is looked up by the player choice's category, so this must follow SetCategoryId.
  FillWithAIRiders();
  // The standing's division comes from the statistics, not from divisionIndex.
  LoadSeasonState();
}

void OLSprintSeasonGameModeConf::FillWithAIRiders() {
  FillWithAIRidersFrom(DB::FindRosterOfGameModeCategory(GameDataIds::kOnlineSeason, m_oPlayerChoice.CategoryId));
}

void OLSprintSeasonGameModeConf::SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) {
  // A stable sort: riders the order finds equal keep their order, the same on every machine.
  std::stable_sort(ids.begin(), ids.end(), OL_RaceParticipantSorter(GetParticipantsList()));
}

void OLSprintSeasonGameModeConf::ClearParticipants() {
  if (m_pWeekendContainer != nullptr) m_pWeekendContainer->Reset();
  ParticipantsList* list = GetParticipantsList();
  if (list == nullptr) return;
  // Remote riders are released in a pass of their own, while the list is still whole and its
  // indices do not shift.
  for (int i = 0; i < list->GetUsed(); ++i) {
    if (const Participant* participant = list->GetParticipant(i)) ReleaseRemoteCustomRider(participant->GetId());
  }
  while (list->GetUsed() > 0) {
    const Participant* front = list->GetParticipant(0);
    // Stops when the front entry cannot be removed, since the loop would otherwise never end.
    if (front == nullptr || !list->RemoveParticipant(front->GetId())) break;
  }
}

void OLSprintSeasonGameModeConf::LoadSeasonState() {
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return;
  const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  m_oSeasonState.Before.Division = online.SS_evo_Division;
  m_oSeasonState.Before.Races = online.SS_evo_Races;
  m_oSeasonState.Before.Points = online.SS_evo_Points;
  // Until a race is counted both standings are equal, so comparing them shows no change.
  m_oSeasonState.After = m_oSeasonState.Before;
}

void OLSprintSeasonGameModeConf::UpdateSeasonEvolution() {
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return;
  // The division is the one held before the race, so LoadSeasonState must have run first.
  const DB::SprintSeasonDivision* division = DB::GetSprintSeasonDivisionAt(m_oSeasonState.Before.Division);
  if (division == nullptr) return;
  UpdateSeasonEvolution(stats->m_oOnlineStats, *division, DB::GetSprintSeasonDivisionCount());
}

// Computes everything from Before and leaves it untouched. A second call without a new result
// therefore gives the same standing, but raises the medal and division counters again.
void OLSprintSeasonGameModeConf::UpdateSeasonEvolution(ZEPHStats::OnlineStats& stats,
                                                       const DB::SprintSeasonDivision& division, int divisionCount) {
  SprintSeasonState& state = m_oSeasonState;
  state.Highlight = false;
  int d = state.Before.Division;
  KIV::uint8 n = state.Before.Races;
  KIV::int32 p = state.Before.Points;

  // An unfinished race or an invalid time earns no points and no medal, yet still uses up one of
  // the season's races below.
  const bool counts = !m_oLocalRaceItem.m_DidNotFinish && m_oLocalRaceItem.IsTimeValid;
  const KIV::int32 pos = m_oLocalRaceItem.Position;
  KIV::int32 gained = 0;
  if (counts) {
    if (const DB::PositionPoints* table = DB::GetPositionPoints()) {
      // Position counts from 0 and the table from 1, so the winner, 0, looks up place 1. A place
      // without an entry takes the table's default points.
      const DB::PositionPointsEntry* entry = table->Find(pos + 1);
      gained = entry != nullptr ? entry->m_Points : table->m_DefaultPoints;
    }
    // A table that lists no points for the place gives none rather than taking some away.
    gained = std::max<KIV::int32>(gained, 0);
    // First and second place share one word, in its high and low halves; third place uses the high
    // half of the other.
    if (pos == 0) GrowMedalCounter(stats.SS_evo_safevar1, true);
    if (pos == 1) GrowMedalCounter(stats.SS_evo_safevar1, false);
    if (pos == 2) GrowMedalCounter(stats.SS_evo_safevar2, true);
    if (pos >= 0 && pos <= 2) state.Highlight = true;
  }
  p += gained;
  state.PointsGained = gained;
  state.Position = pos;
  state.Counted = counts;

  n = static_cast<KIV::uint8>(n + 1);
  const bool last = d + 1 == divisionCount;
  const bool canPromote = d + 1 < divisionCount;
  const bool canRelegate = d > 0;
  bool promote = false;
  // Promotion can come before the last race, relegation only after it. Say a division has 5 races,
  // promotion at 40 and demotion below 15: 41 points after race 3 promote at once, while after
  // race 5 a total of 35 ends the season in place and 13 relegates.
  if (n != division.m_NumRaces) {
    if (p < division.m_PromotionPoints) {
      state.Outcome = SprintSeasonState::kGoesOn;
    } else {
      promote = true;
    }
  } else if (p >= division.m_PromotionPoints) {
    promote = true;
  } else if (p < division.m_DemotionPoints) {
    state.Outcome = SprintSeasonState::kRelegated;
    // The lowest division still reports a relegation and starts a new season, but the division
    // stays 0 and no counter grows.
    if (canRelegate) {
      --d;
      GrowSeasonCounter(stats.SSRetroDivisions, 1500);
    }
    n = 0;
    p = 0;
  } else {
    state.Outcome = SprintSeasonState::kSeasonOver;
    n = 0;
    p = 0;
  }
  if (promote) {
    state.Outcome = SprintSeasonState::kPromoted;
    // With 4 divisions, index 2 moves up to 3. Index 3 is the last: it stays there, still reports
    // a promotion, and counts a completed championship instead.
    if (canPromote) {
      ++d;
      GrowSeasonCounter(stats.SSClimbedDivisions, 1500);
    }
    if (last) {
      GrowSeasonCounter(stats.SSCompletedChamps, 5000);
      state.Highlight = true;
    }
    // Surplus points are not carried into the next division.
    n = 0;
    p = 0;
  }
  state.After.Division = static_cast<KIV::uint8>(d);
  state.After.Races = n;
  state.After.Points = p;
  stats.SS_evo_Points = p;
  stats.SS_evo_Division = static_cast<KIV::uint8>(d);
  stats.SS_evo_Races = n;
}

void OLSprintSeasonGameModeConf::OnEventFinished(bool aborted) {
  m_bInEvent = false;
  if (m_pWeekendContainer == nullptr) return;
  m_pWeekendContainer->Update();
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (!aborted) {
    EventContainer* race = FindOnlineContainer(m_pWeekendContainer, ContainerClass::BaseQuickRaceContainer);
    const ItemResults* record = race != nullptr && race->Results != nullptr
                                    ? race->Results->FindParticipant(GetLocalParticipantId())
                                    : nullptr;
    // The result is pending only if the local rider has a record and its copy succeeds. An aborted
    // event skips this block, leaving the item and the flag as they were.
    m_bRaceResultPending = record != nullptr && m_oLocalRaceItem.CopyFrom(*record);
    if (m_bRaceResultPending) {
      // Reads the standing afresh so that Before includes earlier races already written to the
      // statistics.
      LoadSeasonState();
    } else {
      // Clears the previous race's result so it cannot be taken for this one.
      m_oLocalRaceItem = QuickRaceItemResults();
    }
  }
  // Update stands first in the condition so that it also runs for an aborted event or without
  // statistics.
  if (m_pWeekendContainer->Update() != 2 || aborted || stats == nullptr) return;
  ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  const ItemResults* first = m_oWeekendResult.GetItem(0);
  // Wins and races run are counted here, apart from the standing and medals, which wait for
  // UpdateSeasonEvolution.
  if (first != nullptr && first->GetParticipant() == GetLocalParticipantId()) GrowSeasonCounter(online.SSRaceWins, 15000);
  GrowSeasonCounter(online.SSRaces, 15000);
}

void OLSprintSeasonGameModeConf::MarkEventForRewind(KIV::int32 value, bool ignored) {
  (void)ignored;
  // Any non-zero value asks for a rewind; EndEvent acts on it, and PrepareNextEvent drops it.
  m_bRewindPending = value != 0;
}

void OLSprintSeasonGameModeConf::RemovePlayer(const ONLINE::PlayerDataRef& player) {
  if (!player) return;
  if (!IsEventRunning(m_pWeekendContainer, ContainerClass::WeekendContainer)) {
    OLGameModeConf::RemovePlayer(player);
    return;
  }
  ParticipantsList* list = GetParticipantsList();
  Participant* participant = list != nullptr ? list->FindParticipant(ParticipantId(player->Key)) : nullptr;
  if (participant == nullptr) return;
  // While the weekend runs the rider is only marked as gone and keeps his place in the
  // participants list; outside it the base class handles the removal.
  if (auto* info = participant->FindAddOn<BaseParticipantInfoAddOn>()) info->HasLeft = 1;
}

void OLSprintSeasonGameModeConf::EndEvent() {
  m_bInEvent = false;
  if (m_pWeekendContainer != nullptr && m_bRewindPending && IsSprintSeasonRaceRunning()) m_pWeekendContainer->Rewind();
  // Cleared whether or not the rewind took place, so a request cannot reach a later event.
  m_bRewindPending = false;
}

bool OLSprintSeasonGameModeConf::IsSprintSeasonRaceRunning() {
  return IsEventRunning(m_pWeekendContainer, ContainerClass::SprintSeasonRaceContainer);
}

}  // namespace GameData
