/*
 * Runs a race weekend as a database sequence of sessions, with one history row per session.
 * Starting the weekend prepares rows, seeds and simulation flags, then selects session 0. As a
 * session starts, its participant set is built from the roster or from ranks in earlier rows, and
 * the session is left to be played or told to simulate itself. As it ends, an enabled race is
 * merged into the weekend standings and the next session is selected. CurrentEvent indexes the
 * sequence, the rows and the flags alike, so these must stay aligned.
 */
#include "gamedata/events/WeekendContainer.h"

#include <cstddef>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataLog.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/RaceEventContainer.h"
#include "gamedata/events/Standings.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"

namespace GameData {

namespace {

template <class T>
bool WeekendListHolds(const KIV::CGrowableArray<T>& list, const T& value) {
  for (const T& entry : list) {
    if (entry == value) return true;
  }
  return false;
}

bool IsWeekendLocalPlayer(const ParticipantId& id) {
  const int player = GetPlayerIndex(id.GetId());
  return player == 0 || player == 1;
}

const DB::WeekendSessionsSequence* WeekendSequenceOf(const PlayerChoice* choice) {
  return choice != nullptr ? DB::FindWeekendSessionsSequence(choice->WeekendSessionSequenceId) : nullptr;
}

// A filter's 1-based position as an index, at most n (compared unsigned, so 0 gives n).
KIV::uint32 WeekendFilterIndex(KIV::int32 position, KIV::uint32 n) {
  // With n = 20, position 5 gives 4, while 25 and -3 both give 20. As the end of a range, n takes
  // in every remaining rank; as its start, it lies past the last of n ranks.
  const KIV::uint32 index = static_cast<KIV::uint32>(position) - 1u;
  return index < n ? index : n;
}

// A null item removes the link. An unknown participant, or one without the info add-on, is passed
// over.
void LinkQualifyingItem(const ParticipantsList* list, const ParticipantId& id, ItemResults* item) {
  const Participant* participant = list != nullptr ? list->FindParticipant(id) : nullptr;
  if (auto* info = participant != nullptr ? participant->FindAddOn<ParticipantInfoAddOn>() : nullptr) {
    info->QualifyingItem = item;
  }
}

}  // namespace

WeekendContainer::WeekendContainer() : EventContainer(kMaxSessions) {
  // Pools are registered under container class ids, the kind of id PrepareSessions hands to SetRow
  // for each session.
  History.RegisterItemPool<FreePracticeHistoryItem>(ContainerClass::FreePracticeContainer.GetId(), 1);
  History.RegisterItemPool<UniqueQualifyingHistoryItem>(ContainerClass::UniqueQualifyingContainer.GetId(), 1);
  History.RegisterItemPool<OLUniqueQualifyingHistoryItem>(ContainerClass::OLUniqueQualifyingContainer.GetId(), 1);
  History.RegisterItemPool<Race1HistoryItem>(ContainerClass::Race1Container.GetId(), 1);
  History.RegisterItemPool<Race2HistoryItem>(ContainerClass::Race2Container.GetId(), 1);
  History.RegisterItemPool<OnlineQuickRaceHistoryItem>(ContainerClass::OnlineQuickRaceContainer.GetId(), 1);
}

const ClassID& WeekendContainer::GetClassID() const { return ContainerClass::WeekendContainer; }

StandingsFunctor* WeekendContainer::GetResultFunction() { return &GetWeekendStandingsFunctor(); }

bool WeekendContainer::Reset() {
  for (bool& flag : SimulateEvent) flag = false;
  m_SubEventParticipants.Clear();
  return EventContainer::Reset();
}

// SimulateEvent has kMaxSessions entries, so loops over the sequence go through this limit before
// indexing it.
int WeekendContainer::SequenceLimit(int count) const { return count < kMaxSessions ? count : kMaxSessions; }

bool WeekendContainer::IsCompleted() const {
  const DB::WeekendSessionsSequence* sequence = WeekendSequenceOf(m_pPlayerChoice);
  // A weekend without a sequence counts as completed, as there is no session to wait for. With 4
  // sessions, only CurrentEvent 3 completes it.
  if (sequence == nullptr) return true;
  return CurrentEvent + 1 == SequenceLimit(sequence->m_Sessions.m_Entries.Count());
}

// --- the sequence

void WeekendContainer::GetSequenceSessionIds(KIV::CGrowableArray<CObjectId>& out) const {
  out.Clear();
  const DB::WeekendSessionsSequence* sequence = WeekendSequenceOf(m_pPlayerChoice);
  if (sequence == nullptr) return;
  const int count = SequenceLimit(sequence->m_Sessions.m_Entries.Count());
  for (int i = 0; i < count; ++i) {
    const DB::WeekendSessionConf* conf = sequence->m_Sessions.m_Entries[i];
    // A null entry still takes its place as an empty id; skipping it would shift later ids away
    // from their history rows and from CurrentEvent.
    out.PushBack(conf != nullptr ? conf->m_Key : CObjectId());
  }
}

int WeekendContainer::GetSessionCount() const {
  KIV::CGrowableArray<CObjectId> ids;
  GetSequenceSessionIds(ids);
  const int count = ids.Count();
  ids.Free();
  return count;
}

CObjectId WeekendContainer::GetSessionId(int index) const {
  KIV::CGrowableArray<CObjectId> ids;
  GetSequenceSessionIds(ids);
  // The index may be one past the end: after the last session OnSubEventEnded selects CurrentEvent
  // + 1, which gives an empty id here.
  const DB::WeekendSession* session = index >= 0 && index < ids.Count() ? DB::FindWeekendSession(ids[index]) : nullptr;
  ids.Free();
  return session != nullptr ? session->m_Key : CObjectId();
}

void WeekendContainer::GetEnabledSessions(KIV::CGrowableArray<CObjectId>& out) const {
  out.Clear();
  // With no choice or options the list stays empty, and PrepareSessions then flags every session
  // for simulation.
  if (m_pPlayerChoice == nullptr || m_pRaceOptions == nullptr) return;
  GetEnabledWeekendSessions(out, m_pPlayerChoice->WeekendSessionSequenceId, m_pRaceOptions->WeekendSession);
}

// The last race is the highest index that is both a race and enabled. In practice, qualifying,
// race, race with both races enabled, the answer turns true at CurrentEvent 3; with the second
// race disabled, already at 2. With no enabled race it is true from the start.
bool WeekendContainer::IsLastRace() const {
  KIV::CGrowableArray<CObjectId> ids;
  GetSequenceSessionIds(ids);
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledSessions(enabled);
  int lastRace = -1;
  for (int i = 0; i < ids.Count(); ++i) {
    if (DB::IsARaceSession(ids[i]) && WeekendListHolds(enabled, ids[i])) lastRace = i;
  }
  ids.Free();
  enabled.Free();
  return lastRace < 0 || CurrentEvent >= lastRace;
}

// --- participants

void WeekendContainer::GetWeekendParticipants(KIV::CGrowableArray<ParticipantId>& out) const {
  out.Clear();
  const ParticipantsList* list = AllParticipantsList;
  if (list == nullptr) return;
  // An event set decides alone, even when empty, and keeps its own order; the full list is used
  // only when there is no set. Ids the list does not know are left out, so callers can look up
  // whoever they get.
  if (m_pEventParticipants != nullptr) {
    for (KIV::uint32 i = 0; i < m_pEventParticipants->Size; ++i) {
      const ParticipantId& id = m_pEventParticipants->GetAt(i);
      if (list->FindParticipant(id) != nullptr) out.PushBack(id);
    }
    return;
  }
  for (int i = 0; i < list->GetUsed(); ++i) {
    if (const Participant* p = list->GetParticipant(i)) out.PushBack(p->GetId());
  }
}

int WeekendContainer::CountWeekendParticipants() const {
  KIV::CGrowableArray<ParticipantId> ids;
  GetWeekendParticipants(ids);
  const int count = ids.Count();
  ids.Free();
  return count;
}

void WeekendContainer::GetLocalPlayerParticipants(KIV::CGrowableArray<ParticipantId>& out) const {
  GetWeekendParticipants(out);
  // Compacts the list in place: kept never passes i, so no entry is overwritten before it has been
  // read. The tail is then popped.
  int kept = 0;
  for (int i = 0; i < out.Count(); ++i) {
    if (IsWeekendLocalPlayer(out[i])) out[kept++] = out[i];
  }
  while (out.Count() > kept) out.PopBack();
}

bool WeekendContainer::IsEventParticipant(const ParticipantId& id) const {
  if (m_pEventParticipants != nullptr) return m_pEventParticipants->Contains(id);
  return AllParticipantsList != nullptr && AllParticipantsList->FindParticipant(id) != nullptr;
}

bool WeekendContainer::AddSubEventParticipant(const ParticipantId& id, bool link, ItemResults* item) {
  if (AllParticipantsList == nullptr || AllParticipantsList->FindParticipant(id) == nullptr) return false;
  // The link is written before the set is asked to take the id, whatever Add answers. When two
  // filters pick the same rider, the item of the later one stays linked.
  if (link) LinkQualifyingItem(AllParticipantsList, id, item);
  return m_SubEventParticipants.Add(id);
}

// Both ends are zero-based and inclusive. From 0 to 9 on a result with 8 used items adds ranks 0
// to 7; a start beyond the end adds nobody.
void WeekendContainer::AddResultRange(EventResult& result, KIV::uint32 from, KIV::uint32 to, bool link) {
  const KIV::uint32 used = static_cast<KIV::uint32>(result.GetUsedCount());
  for (KIV::uint32 p = from; p < used && p <= to; ++p) {
    ItemResults* item = result.GetItem(static_cast<int>(p));
    if (item != nullptr) AddSubEventParticipant(item->GetParticipant(), link, item);
  }
}

void WeekendContainer::AddFirstNewFromResult(EventResult& result, int count, bool link) {
  for (int i = 0; i < result.GetUsedCount() && count > 0; ++i) {
    ItemResults* item = result.GetItem(i);
    // Only a successful add uses up the count, so unknown or refused ids do not cost a place and
    // the walk goes on to lower ranks.
    if (item != nullptr && AddSubEventParticipant(item->GetParticipant(), link, item)) --count;
  }
}

// Puts the local players into the set. With makeRoom the size is kept where possible: given 20
// entries and one absent local player, the last entry is dropped and the player brings the size
// back to 20. A player already present frees his own place, so nobody else is dropped.
void WeekendContainer::EnsureLocalPlayers(bool makeRoom) {
  KIV::CGrowableArray<ParticipantId> locals;
  GetLocalPlayerParticipants(locals);
  const KIV::uint32 before = m_SubEventParticipants.Size;
  for (const ParticipantId& id : locals) m_SubEventParticipants.Remove(id);
  if (makeRoom) {
    while (m_SubEventParticipants.Size > 0 &&
           before - m_SubEventParticipants.Size < static_cast<KIV::uint32>(locals.Count())) {
      // The size before the removals minus the size now is the number of places freed so far;
      // entries leave from the end until there is one for each local player.
      m_SubEventParticipants.Remove(m_SubEventParticipants.GetAt(m_SubEventParticipants.Size - 1));
    }
  }
  for (const ParticipantId& id : locals) AddSubEventParticipant(id, false, nullptr);
  locals.Free();
}

void WeekendContainer::ClearQualifyingLinks() {
  // The set is the record of whose links to reset, so it is cleared only after this loop.
  for (KIV::uint32 i = 0; i < m_SubEventParticipants.Size; ++i) {
    LinkQualifyingItem(AllParticipantsList, m_SubEventParticipants.GetAt(i), nullptr);
  }
  m_SubEventParticipants.Clear();
}

void WeekendContainer::FillSubEventParticipantsByRoster() {
  KIV::CGrowableArray<ParticipantId> ids;
  GetWeekendParticipants(ids);
  // An empty or unknown roster id leaves the order as it was; every weekend participant is offered
  // to the set either way.
  OrderParticipantsByRoster(AllParticipantsList, ids,
                            m_pPlayerChoice != nullptr ? m_pPlayerChoice->RosterId : CObjectId());
  for (const ParticipantId& id : ids) AddSubEventParticipant(id, false, nullptr);
  ids.Free();
}

// Rebuilds the coming session's participant set. Without filters everyone enters in roster order.
// Otherwise each filter takes a range of ranks from the session it names: from the history row if
// that session came earlier, or else from one simulated result shared by all such filters.
void WeekendContainer::BuildSubEventParticipants() {
  // Done before the early returns, so the previous session's ids and links never carry over into a
  // session that cannot be built.
  ClearQualifyingLinks();
  if (CurrentEvent < 0 || m_pPlayerChoice == nullptr) return;
  KIV::CGrowableArray<CObjectId> ids;
  GetSequenceSessionIds(ids);
  if (CurrentEvent >= ids.Count()) {
    ids.Free();
    return;
  }
  const DB::WeekendSessionConf* conf =
      DB::FindSessionInSequence(m_pPlayerChoice->WeekendSessionSequenceId, ids[CurrentEvent]);
  if (conf != nullptr && conf->m_Filters.m_Entries.Count() == 0) {
    FillSubEventParticipantsByRoster();
  } else if (conf != nullptr) {
    const KIV::uint32 n = static_cast<KIV::uint32>(CountWeekendParticipants());
    KIV::int64 toFill = 0;
    bool needSimulation = false;
    for (const DB::WeekendSessionParticipantsFilter* filter : conf->m_Filters.m_Entries) {
      if (filter == nullptr) continue;
      const KIV::uint32 from = WeekendFilterIndex(filter->m_FromParticipantIndex, n);
      const KIV::uint32 to = WeekendFilterIndex(filter->m_ToParticipantIndex, n);
      // A key absent from the sequence ends at ids.Count(), which is above CurrentEvent, and so is
      // treated like a session that has not run yet.
      int source = 0;
      while (source < ids.Count() && ids[source] != filter->m_Key) ++source;
      if (source < CurrentEvent) {
        if (EventHistoryItem* row = History.GetItem(source)) AddResultRange(row->GetResults(), from, to, true);
      } else {
        needSimulation = true;
        // Adds up the places wanted from simulation. Positions 1 to 10 give indexes 0 to 9, hence
        // 10 places. An end clamped to n counts one too many: positions 11 to 25 with n = 20 give
        // 10 to 20, hence 11; the room computed below caps the sum.
        if (to >= from) toFill += static_cast<KIV::int64>(to - from) + 1;
      }
    }
    if (needSimulation) {
      RaceResult simulated;
      SimulateSessionResult(simulated);
      // Signed 64-bit values let the subtraction go below zero instead of wrapping to a huge
      // count.
      const KIV::int64 room = static_cast<KIV::int64>(n) - static_cast<KIV::int64>(m_SubEventParticipants.Size);
      const KIV::int64 count = room < toFill ? room : toFill;
      // No links are made here: the simulated result is a local of this block, and a
      // QualifyingItem pointing into it would dangle once the block ends.
      if (count > 0) AddFirstNewFromResult(simulated, static_cast<int>(count), false);
    }
  }
  ids.Free();
  // Only a first session that is to be played guarantees the local players a place. In later
  // sessions they must get in through the filters or the roster.
  if (CurrentEvent == 0 && !SimulateEvent[0]) EnsureLocalPlayers(true);
}

// --- session control

void WeekendContainer::SetNextSession(int index) {
  if (m_pPlayerChoice == nullptr) return;
  // The session id is stored first because the weather call below receives the choice and applies
  // the weather of its session.
  m_pPlayerChoice->CurrentWeekendSessionId = GetSessionId(index);
  if (m_pWeatherConditions != nullptr) m_pWeatherConditions->ApplySessionWeather(*m_pPlayerChoice);
  NextEvent = index;
}

void WeekendContainer::SimulateAllSessions() {
  for (bool& flag : SimulateEvent) flag = true;
}

void WeekendContainer::SimulateSessionsBefore(const CObjectId& sessionId) {
  if (sessionId.IsEmpty() || CurrentEvent < 0) return;
  KIV::CGrowableArray<CObjectId> ids;
  GetSequenceSessionIds(ids);
  int k = 0;
  while (k < ids.Count() && ids[k] != sessionId) ++k;
  // The running session is not flagged, nor is the target. From CurrentEvent 1 to a target at
  // index 4, sessions 2 and 3 are flagged. A target that is next, already past or unknown changes
  // nothing.
  if (k < ids.Count() && k > CurrentEvent + 1) {
    for (int i = CurrentEvent + 1; i < k && i < kMaxSessions; ++i) SimulateEvent[i] = true;
  }
  ids.Free();
}

bool WeekendContainer::MustSimulateCurrentSession() const {
  if (CurrentEvent >= 0 && CurrentEvent < kMaxSessions && SimulateEvent[CurrentEvent]) return true;
  // Without a flag, a session is still simulated when local player 0 takes part in the weekend but
  // did not make it into this session's set. The set must therefore be built before this is asked.
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GetPlayerId(0));
  return IsEventParticipant(player) && !m_SubEventParticipants.Contains(player);
}

// Draws one lap for each weekend participant and sorts the result as a timed session. A missing
// choice, options, list, generator or reference times leave the result reset and without
// participants, so the caller adds nobody.
void WeekendContainer::SimulateSessionResult(RaceResult& result) {
  result.ResetItems();
  if (m_pPlayerChoice == nullptr || m_pRaceOptions == nullptr || AllParticipantsList == nullptr) return;
  Opponents* generator = Opponents::GetInstance();
  if (generator == nullptr) return;
  Opponents::Configuration configuration;
  configuration.seed = static_cast<KIV::int32>(RandomSeed);
  configuration.timeMode = 0;
  configuration.trackId = m_pPlayerChoice->TrackId;
  configuration.categoryId = m_pPlayerChoice->CategoryId;
  configuration.difficulty = m_pRaceOptions->AiDifficulty;
  generator->Configure(configuration);
  // Without the track's reference times every rider would get a lap of no time (said by Configure).
  if (!generator->HasReferenceTimes()) return;

  KIV::CGrowableArray<ParticipantId> ids;
  GetWeekendParticipants(ids);
  // Qualifying items are needed because TimedSessionOrder leaves pairs of other kinds unsorted.
  result.InitUniqueQualifyingResults(ids.Count());
  for (const ParticipantId& id : ids) {
    const Participant* participant = AllParticipantsList->FindParticipant(id);
    if (participant == nullptr) continue;
    const auto* info = participant->FindAddOn<VehicleInfoAddOn>();
    // A participant without vehicle info still gets a lap, drawn for an empty rider id.
    const CObjectId rider = info != nullptr ? info->GetRiderId() : CObjectId();
    result.AddParticipant(id);
    // The whole lap: its sectors' times added up.
    float splits[Opponents::kSectorCount] = {};
    generator->GenerateLapTimes(0.0f, rider, splits);
    CAbsVehicleResults record;
    // Rounding can make laps equal: 92.1234 and 92.1233 both become 92.123, and the tie is then
    // settled by player order.
    record.fBestLap = Opponents::RoundToThousandths(splits[2]);
    result.SetParticipantResult(id, record, false);
  }
  ids.Free();
  TimedSessionOrder(&result);
}

void WeekendContainer::ComputeWeekendResult(int lastIndex) {
  HistoryItems items;
  // Rows are pushed without skipping any, so a position in the list equals the session's index. A
  // lastIndex of -1 gives an empty list.
  for (int row = 0; row <= lastIndex; ++row) items.PushBack(History.GetItem(row));
  WeekendStandings(&items, lastIndex, Results);
  items.Free();
}

void WeekendContainer::SkipToSession(EventContainer* root, const CObjectId& sessionId) {
  if (auto* weekend = static_cast<WeekendContainer*>(FindActiveWeekend(root))) weekend->SimulateSessionsBefore(sessionId);
}

void WeekendContainer::SimulateRemainingSessions(EventContainer* root) {
  auto* weekend = static_cast<WeekendContainer*>(FindActiveWeekend(root));
  if (weekend == nullptr) return;
  weekend->SimulateAllSessions();
  // A session already started waits for the player: its flag came too late (a session reads it as it
  // starts), so it is simulated now, or it would end with no result for anyone.
  if (weekend->CurrentEvent < 0 || weekend->CurrentState != FSM_EVENT) return;
  EventContainer* session = FindActiveRaceContainer(weekend);
  // Only a session in its main state needs the late start of its simulation; any other state is
  // left alone.
  if (session == nullptr || session->CurrentState != FSM_MAIN) return;
  // A session already told to simulate must not have its main state run a second time.
  if (session->m_pEventConfig != nullptr && session->m_pEventConfig->EventSimulationRequired) return;
  weekend->SubEventConfig.EventSimulationRequired = true;
  session->m_pEventConfig = &weekend->SubEventConfig;
  // The state handler is called directly, so the flag and the config pointer have to be in place
  // before this call.
  session->OnMainState();
}

// --- the states

void WeekendContainer::PrepareSessions() {
  const DB::WeekendSessionsSequence* sequence = WeekendSequenceOf(m_pPlayerChoice);
  if (sequence == nullptr) return;
  const int count = sequence->m_Sessions.m_Entries.Count();
  if (count > kMaxSessions) {
    GameDataLog().Error("the weekend sequence holds %d sessions: only the first %d are played", count, kMaxSessions);
  }
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledSessions(enabled);
  for (int i = 0; i < SequenceLimit(count); ++i) {
    const DB::WeekendSessionConf* conf = sequence->m_Sessions.m_Entries[i];
    const CObjectId key = conf != nullptr ? conf->m_Key : CObjectId();
    const DB::WeekendSession* session = DB::FindWeekendSession(key);
    if (EventHistoryItem* row = History.SetRow(i, session != nullptr ? session->m_EventContainer : CObjectId())) {
      // Each session gets its own multiple of the weekend seed: 1000 gives 1000, 2000, 3000.
      // Starting at i + 1 keeps session 0 from always getting 0, and the unsigned product wraps
      // where a signed one would overflow with undefined behaviour.
      row->RandomSeed = static_cast<KIV::int32>(static_cast<KIV::uint32>(i + 1) * RandomSeed);
    }
    // Sessions the player did not enable are simulated rather than removed, so later filters can
    // still take ranks from their rows.
    SimulateEvent[i] = !WeekendListHolds(enabled, key);
  }
  enabled.Free();
}

void WeekendContainer::OnEventStarted() {
  // Points the shared pointer at the weekend's own set, which BuildSubEventParticipants later
  // refills in place.
  SubEventParticipants = &m_SubEventParticipants;
  if (m_pPlayerChoice == nullptr) return;
  PrepareSessions();
  // Must follow PrepareSessions, which assigns each session's flag and would undo this.
  if (m_pEventConfig != nullptr && m_pEventConfig->EventSimulationRequired) SimulateAllSessions();
  // Weather for the weekend is generated before SetNextSession applies the first session's.
  if (m_pWeatherConditions != nullptr) m_pWeatherConditions->GenerateWeather(m_pPlayerChoice, m_pRaceOptions);
  SetNextSession(0);
}

void WeekendContainer::OnSubEventStarted() {
  // The set comes first, since the simulation test below looks for the player in it.
  BuildSubEventParticipants();
  if (MustSimulateCurrentSession()) {
    if (EventContainer* session = FindActiveRaceContainer(this)) {
      SubEventConfig.EventSimulationRequired = true;
      session->m_pEventConfig = &SubEventConfig;
    }
  } else if (m_pWeatherConditions != nullptr && m_pPlayerChoice != nullptr) {
    // Reached only for a session that is going to be played; a simulated one leaves the weather
    // flag untouched.
    m_pWeatherConditions->UpdateWeatherChangedFlag(CurrentEvent, *m_pPlayerChoice, m_pRaceOptions);
  }
}

void WeekendContainer::OnSubEventEnded() {
  if (m_pPlayerChoice != nullptr && DB::IsARaceSession(m_pPlayerChoice->CurrentWeekendSessionId)) {
    KIV::CGrowableArray<CObjectId> enabled;
    GetEnabledSessions(enabled);
    // A race that was not enabled may have been simulated, but it does not count towards the
    // weekend.
    if (WeekendListHolds(enabled, m_pPlayerChoice->CurrentWeekendSessionId)) {
      EventHistoryItem* row = History.GetItem(CurrentEvent);
      if (row != nullptr && Results != nullptr) {
        // The session's results are merged first, then the standings are worked out over rows 0 to
        // CurrentEvent.
        Results->Merge(row->GetResults());
        ComputeWeekendResult(CurrentEvent);
      }
    }
    enabled.Free();
  }
  // Comes last because the code above still reads CurrentWeekendSessionId as the session that has
  // just ended.
  SetNextSession(CurrentEvent + 1);
}

// Gives the standings as if the running race ended now. The merge and the computation work on the
// caller's result, so the weekend's own Results are not changed by a preview that may be asked for
// repeatedly.
void WeekendContainer::ProjectRunningSession(EventResult& standings) const {
  if (CurrentState != FSM_EVENT || EventInProgress == nullptr || !EventInProgress->IsA(ContainerClass::RaceEventContainer)) return;
  // The same race sessions as the session's end counts.
  if (m_pPlayerChoice == nullptr || !DB::IsARaceSession(m_pPlayerChoice->CurrentWeekendSessionId)) return;
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledSessions(enabled);
  const bool counted = WeekendListHolds(enabled, m_pPlayerChoice->CurrentWeekendSessionId);
  enabled.Free();
  const EventHistoryItem* row = History.GetItem(CurrentEvent);
  if (!counted || row == nullptr) return;
  standings.Merge(row->GetResults());
  HistoryItems items;
  // The running session's row is included, as it would be at its end.
  for (int r = 0; r <= CurrentEvent; ++r) items.PushBack(History.GetItem(r));
  WeekendStandings(&items, CurrentEvent, &standings);
  items.Free();
}

// Computes once more over every row of the sequence, whether or not the last session was a race.
void WeekendContainer::OnEventEnded() { ComputeWeekendResult(GetSessionCount() - 1); }

// While a race container is running, sets the qualifying links again from the current contents of
// the source rows. It uses the same filter ranges as BuildSubEventParticipants but adds nobody to
// the set.
void WeekendContainer::OnRefresh() {
  bool raceRunning = false;
  // Walks down the chain of events in progress, starting with the weekend itself; a race container
  // that is idle or ended does not count as running.
  for (EventContainer* c = this; c != nullptr && !raceRunning; c = c->EventInProgress) {
    raceRunning = c->IsA(ContainerClass::RaceEventContainer) && c->CurrentState != FSM_IDLE && c->CurrentState != FSM_END;
  }
  if (!raceRunning || AllParticipantsList == nullptr || m_pPlayerChoice == nullptr || CurrentEvent < 0) return;
  KIV::CGrowableArray<CObjectId> ids;
  GetSequenceSessionIds(ids);
  const DB::WeekendSessionConf* conf =
      CurrentEvent < ids.Count() ? DB::FindSessionInSequence(m_pPlayerChoice->WeekendSessionSequenceId, ids[CurrentEvent])
                                 : nullptr;
  if (conf == nullptr) return;
  const KIV::uint32 n = static_cast<KIV::uint32>(CountWeekendParticipants());
  for (const DB::WeekendSessionParticipantsFilter* filter : conf->m_Filters.m_Entries) {
    if (filter == nullptr) continue;
    int source = 0;
    while (source < ids.Count() && ids[source] != filter->m_Key) ++source;
    // Sources that have not run have no row to link to; riders taken from a simulated result stay
    // unlinked.
    EventHistoryItem* row = source < CurrentEvent ? History.GetItem(source) : nullptr;
    if (row == nullptr) continue;
    EventResult& result = row->GetResults();
    const KIV::uint32 to = WeekendFilterIndex(filter->m_ToParticipantIndex, n);
    for (KIV::uint32 p = WeekendFilterIndex(filter->m_FromParticipantIndex, n);
         p <= to && p < static_cast<KIV::uint32>(result.GetUsedCount()); ++p) {
      ItemResults* item = result.GetItem(static_cast<int>(p));
      // The ranks may name riders who are not in this session, and those must not receive a link.
      if (item != nullptr && m_SubEventParticipants.Contains(item->GetParticipant())) {
        LinkQualifyingItem(AllParticipantsList, item->GetParticipant(), item);
      }
    }
  }
}

// --- wire form of the coming session's participants

void WeekendContainer::SerializeParticipants(NET::BitStream& stream) const {
  EventContainer::SerializeParticipants(stream);
  const EventParticipants* set = SubEventParticipants;
  // The presence bit lets the reader tell a missing set from an empty one.
  stream.WriteBit(set != nullptr);
  if (set == nullptr) return;
  // The count travels in 8 bits, so a set of 300 is sent as its first 255 entries; the loop uses
  // the same capped number to match the count written.
  const KIV::uint32 count = set->Size < 255u ? set->Size : 255u;
  stream.WriteUInt8(static_cast<KIV::uint8>(count));
  for (KIV::uint32 i = 0; i < count; ++i) WriteParticipantFields(stream, set->GetAt(i));
}

void WeekendContainer::DeserializeParticipants(const NET::BitStream& stream) {
  EventContainer::DeserializeParticipants(stream);
  if (stream.HasFailed()) return;
  const bool present = stream.ReadBit();
  if (stream.HasFailed() || !present) return;
  const KIV::uint32 count = stream.ReadUInt8();
  if (stream.HasFailed()) return;
  // Checks the announced count against the bits left before reading any id, so a count too large
  // for the stream fails without adding a participant.
  if (count * kParticipantFieldBits > stream.GetRemainingBits()) {
    stream.MarkFailed();
    return;
  }
  for (KIV::uint32 i = 0; i < count; ++i) {
    const ParticipantId id = ReadParticipantFields(stream);
    if (stream.HasFailed()) return;
    m_SubEventParticipants.Add(id);
  }
  // Set only after every id has been read; a failed or absent list leaves the pointer as it was.
  SubEventParticipants = &m_SubEventParticipants;
}

// --- helpers of the game modes

void OrderParticipantsByRoster(const ParticipantsList* list, KIV::CGrowableArray<ParticipantId>& ids,
                               const CObjectId& rosterId) {
  // Reorders ids in three groups: fixed roster riders, the other roster riders, then everyone else
  // in the original order. With a roster of A fixed, B not fixed and C fixed, the ids B, D, C, A
  // become A, C, B, D. Without a roster or a list, ids is not touched.
  const DB::IRoster* roster = DB::FindRoster(rosterId);
  if (roster == nullptr || list == nullptr) return;
  // ids is both input and output, so its entries are copied before it is emptied.
  KIV::CGrowableArray<ParticipantId> copy = ids;
  KIV::CGrowableArray<ParticipantId> others;
  ids.Clear();
  for (KIV::uint32 r = 0; r < roster->GetCount(); ++r) {
    const DB::IRosterItem* entry = roster->GetAt(r);
    if (entry == nullptr) continue;
    for (const ParticipantId& id : copy) {
      const Participant* participant = list->FindParticipant(id);
      const auto* info = participant != nullptr ? participant->FindAddOn<VehicleInfoAddOn>() : nullptr;
      if (info == nullptr || info->GetRiderId() != entry->GetId()) continue;
      // A fixed id met again drops to the other branch and enters others; the loop after this one
      // skips it because ids already holds it.
      if (entry->IsFixed() && !WeekendListHolds(ids, id)) {
        ids.PushBack(id);
      } else if (!WeekendListHolds(others, id)) {
        others.PushBack(id);
      }
    }
  }
  for (const ParticipantId& id : others) {
    if (!WeekendListHolds(ids, id)) ids.PushBack(id);
  }
  // Picks up ids that matched no roster entry or have no vehicle info, so reordering never loses a
  // participant.
  for (const ParticipantId& id : copy) {
    if (!WeekendListHolds(ids, id)) ids.PushBack(id);
  }
  copy.Free();
  others.Free();
}

EventContainer* FindActiveWeekend(EventContainer* root) {
  return root != nullptr ? root->FindActiveContainer(ContainerClass::WeekendContainer) : nullptr;
}

EventContainer* FindActiveRaceContainer(EventContainer* root) {
  return root != nullptr ? root->FindActiveContainer(ContainerClass::RaceEventContainer) : nullptr;
}

// --- metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* WeekendContainer::GetMetadata() {
  using T = WeekendContainer;
  return DescribeClass<T, 3, kNotCreatable>(
      {"GameData::WeekendContainer", EventContainer::GetMetadata(), CObjectId::ValueOfName("WeekendContainer"), "ClassID"},
      [](ClassProperties& p) {
        // The property of this name is bound to the weekend's own set, not to the pointer called
        // SubEventParticipants.
        p.Add<EventParticipants>("SubEventParticipants", offsetof(T, m_SubEventParticipants), sizeof(EventParticipants));
        p.Add<EventConfig>("SubEventConfig", offsetof(T, SubEventConfig), sizeof(EventConfig));
        p.Add<GBool[kMaxSessions]>("SimulateEvent", offsetof(T, SimulateEvent), sizeof(T::SimulateEvent));
      });
}

#pragma GCC diagnostic pop

namespace {
// Built before main, as every reflected class of the game data.
[[maybe_unused]] const KIV::Metadata::Class* const g_WeekendClass = WeekendContainer::GetMetadata();
}  // namespace

}  // namespace GameData
