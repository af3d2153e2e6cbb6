/*
 * Runs the race sessions of an event: picks the racers, sets up the grid, the race settings and
 * the results generator, and orders the results at the end. The starting methods of the offline
 * and online kinds choose their racers first and then share StartQuickRace, which works on the
 * racing list they filled. When an offline race is simulated, SimulateRaceSession builds each
 * rider's result from generated laps, sorts them and writes the places back. Online races keep
 * their own defaults and their own result order. The last part describes the classes to the
 * metadata system.
 */
#include "gamedata/events/QuickRaceContainers.h"

#include <cstddef>
#include <map>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/Standings.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleCfg.h"

namespace GameData {

namespace {

// Player indices 0 and 1 are the local players; any other index counts as a rider who can be
// simulated.
bool IsQuickRaceLocalPlayer(const ParticipantId& id) {
  const int player = GetPlayerIndex(id.GetId());
  return player == 0 || player == 1;
}

// What a rider who did not finish gets: no times, the session not ended on track.
CAbsVehicleResults NotFinishedRecord(KIV::int32 position) {
  // A time of -1 stands for no time, the same mark the lap loop of SimulateRaceSession tests for.
  CAbsVehicleResults record;
  record.bFinish = false;
  record.m_bFinishedOnTrack = false;
  record.fRaceTime = -1.0f;
  record.fBestLap = -1.0f;
  record.iPos = position;
  return record;
}

}  // namespace

// --- BaseQuickRaceContainer

BaseQuickRaceContainer::BaseQuickRaceContainer() {
  ApplySessionDefaults(m_RaceSettings, SessionKind::kQuickRace);
  const KIV::int32 places = DB::GetRaceMaxMembersCount();
  // The room is reserved only for a positive count, so a lookup that yields nothing leaves the
  // list as it was.
  if (places > 0) m_RaceEvent.m_Data.RacingVehicles.Reserve(places);
  m_RaceEvent.ReserveSessionParticipants(kMaxSessionParticipants);
}

const ClassID& BaseQuickRaceContainer::GetClassID() const { return ContainerClass::BaseQuickRaceContainer; }

StandingsFunctor* BaseQuickRaceContainer::GetResultFunction() { return &GetQuickRaceStandingsFunctor(); }

bool BaseQuickRaceContainer::Reset() {
  // The session defaults and this class's own fields are restored first; the answer is that of the
  // base reset.
  ApplySessionDefaults(m_RaceSettings, SessionKind::kQuickRace);
  RetiredPlayers = false;
  CurrentPilot = 0;
  return RaceEventContainer::Reset();
}

void BaseQuickRaceContainer::OnRefresh() {
  // The state is tested before the base refresh, because that refresh takes the container back to
  // idle and the test would then no longer hold.
  if (CurrentState == FSM_MAIN) m_RaceEvent.EmptyRacingAndSessionLists(kMaxSessionParticipants);
  RaceEventContainer::OnRefresh();
}

void BaseQuickRaceContainer::OnEventEnded() { QuickRaceStandings(nullptr, 0, Results); }

// Time mode 1 makes the generator apply each rider's own time factors.
void BaseQuickRaceContainer::ConfigureOpponents() { GameData::ConfigureOpponents(m_RaceEvent.m_Data, 1); }

// The order matters. The grid comes before the settings fill, so slots written by a derived class
// are already in the racers' configurations by then. The generator is set up last, but still
// before any simulation, which relies on its reference times.
void BaseQuickRaceContainer::StartQuickRace() {
  RaceEventContainer::OnEventStarted();
  ApplyStartingGrid();
  FillSessionSettings(SessionFill::kQuickRace, m_RaceSettings, m_RaceElementSettings, m_RaceEvent.m_Data,
                      m_pWeatherConditions, SettingsLocked);
  ConfigureOpponents();
}

// --- QuickRaceContainer

const ClassID& QuickRaceContainer::GetClassID() const { return ContainerClass::QuickRaceContainer; }

void QuickRaceContainer::OnMainState() {
  // The simulation is called through this object, so an override in a derived class is the one
  // that runs.
  RunSimulatedSession([this] { SimulateRaceSession(); });
}

void QuickRaceContainer::OnEventStarted() {
  // Without a player choice the roster identifier is a default one.
  const CObjectId roster = m_pPlayerChoice != nullptr ? m_pPlayerChoice->RosterId : CObjectId();
  // The racers must be selected before StartQuickRace, since the grid and the generator setup work
  // from the session's event data.
  SelectRaceParticipants(m_RaceEvent, AllParticipantsList, m_pEventParticipants, true, roster);
  StartQuickRace();
}

// Works in two passes. The first gives every simulated racer a record and stores it, so that the
// standings have something to sort; the second walks the sorted items and writes the records again
// with their places. It leaves before touching any result when the options are missing, the
// session is not enabled or the reference times are absent.
void QuickRaceContainer::SimulateRaceSession() {
  const PlayerChoice* choice = m_pPlayerChoice;
  const RaceOptions* raceOptions = m_pRaceOptions;
  if (choice == nullptr || raceOptions == nullptr) return;
  {
    KIV::CGrowableArray<CObjectId> enabled;
    GetEnabledWeekendSessions(enabled, choice->WeekendSessionSequenceId, raceOptions->WeekendSession);
    bool found = false;
    // The current session has to be one of the enabled ones; otherwise nothing is simulated and
    // the results stay as they are.
    for (const CObjectId& session : enabled) found = found || session == choice->CurrentWeekendSessionId;
    enabled.Free();
    if (!found) return;
  }
  // This is the same choice of laps that RaceElementSettings::ApplyLapSession makes for a played
  // race, so both have to change together to keep the distances equal.
  const KIV::int32 laps = raceOptions->IsForcingLaps()
                              ? raceOptions->GetLapsCount()
                              : DB::GetChampionshipWeekendLaps(raceOptions->RaceLengthPercentage, choice->CategoryId,
                                                               choice->WeekendId);
  RaceResult* results = m_RaceEvent.m_Data.Results;
  Opponents* generator = Opponents::GetInstance();
  // Without the track's reference times every rider would finish on laps of no time (said by
  // Configure as the race started).
  if (generator != nullptr && !generator->HasReferenceTimes()) return;
  // The records are kept by participant because the sort below reorders the items, and a place is
  // known only after it.
  std::map<ParticipantId, CAbsVehicleResults> kept;
  for (const VehicleEntry& entry : m_RaceEvent.m_Data.RacingVehicles) {
    if (IsQuickRaceLocalPlayer(entry.m_Id)) continue;
    // The generator needs the rider's identifier, which comes from the session participant. A
    // racer without one gets no record here and is marked as not finished in the second pass.
    const SessionParticipant* participant = m_RaceEvent.FindSessionParticipant(entry.m_Id);
    if (participant == nullptr) continue;
    CAbsVehicleResults record;
    record.bFinish = true;
    record.m_bFinishedOnTrack = true;
    record.iLap = 0;
    record.fRaceTime = 0.0f;
    record.fBestLap = -1.0f;
    for (KIV::int32 lap = 0; lap < laps && generator != nullptr; ++lap) {
      // The whole lap: its sectors' times added up.
      float splits[Opponents::kSectorCount] = {};
      // A factor of 0 asks for dry times, so the session's weather has no effect on simulated
      // laps. Each lap still uses six draws.
      generator->GenerateLapTimes(0.0f, participant->m_RiderId, splits);
      const float time = Opponents::RoundToThousandths(splits[2]);
      if (time == -1.0f) continue;
      // The first lap always replaces the -1. Laps of 95.2, 94.8 and 95.0 end with a best lap of
      // 94.8, three laps and a race time of 285.0.
      if (record.fBestLap == -1.0f || time < record.fBestLap) record.fBestLap = time;
      ++record.iLap;
      record.fRaceTime += time;
    }
    if (results != nullptr) results->SetParticipantResult(entry.m_Id, record, false);
    kept[entry.m_Id] = record;
  }
  if (results == nullptr) return;
  // Sorting has to wait until all the first records are in, as the places are read off the item
  // order.
  QuickRaceStandings(nullptr, 0, results);
  for (int i = 0; i < results->GetUsedCount(); ++i) {
    const ItemResults* item = results->GetItem(i);
    if (item == nullptr) continue;
    const ParticipantId participant = item->GetParticipant();
    const auto found = kept.find(participant);
    if (IsQuickRaceLocalPlayer(participant) || found == kept.end()) {
      // A local player keeps the place the sorted results give it.
      results->SetParticipantResult(participant, NotFinishedRecord(i), false);
    } else {
      // Places count from 0, so the first item gets place 0.
      found->second.iPos = i;
      results->SetParticipantResult(participant, found->second, false);
    }
  }
}

// --- the two races

const ClassID& Race1Container::GetClassID() const { return ContainerClass::Race1Container; }

const ClassID& Race2Container::GetClassID() const { return ContainerClass::Race2Container; }

void Race2Container::ApplyStartingGrid() {
  if (m_pPlayerChoice == nullptr) return;
  for (const ParticipantStartingPos& slot : m_pPlayerChoice->GetStartingGrid()) {
    // The first empty slot ends the grid, so any entry after it is ignored.
    if (slot.Partecipant.IsEmpty()) break;
    for (const VehicleEntry& entry : m_RaceEvent.m_Data.RacingVehicles) {
      // A slot naming someone who is not racing matches nothing and is passed over.
      if (entry.m_Id.GetId() != slot.Partecipant) continue;
      // A racer the grid does not name keeps the slot its configuration already has.
      if (entry.m_pConfig != nullptr) entry.m_pConfig->m_GridSlot = slot.Pos;
      break;
    }
  }
}

// --- online

OnlineQuickRaceContainer::OnlineQuickRaceContainer() {
  SettingsLocked = true;
  // The base constructor has already applied the offline quick-race defaults, so the online ones
  // must be set after it.
  ApplySessionDefaults(m_RaceSettings, SessionKind::kOnlineQuickRace);
}

const ClassID& OnlineQuickRaceContainer::GetClassID() const { return ContainerClass::OnlineQuickRaceContainer; }

bool OnlineQuickRaceContainer::Reset() {
  // The base reset puts the offline defaults back, which is why the online ones are applied again
  // afterwards and not before.
  const bool answer = BaseQuickRaceContainer::Reset();
  ApplySessionDefaults(m_RaceSettings, SessionKind::kOnlineQuickRace);
  return answer;
}

void OnlineQuickRaceContainer::OnEventStarted() {
  PickOnlineRacers(m_RaceEvent, ParticipantSorter);
  // Without race options the collision setting keeps its present value.
  if (m_pRaceOptions != nullptr) m_RaceSettings.AllowVehicleCollision = m_pRaceOptions->CollisionsEnabled;
  StartQuickRace();
}

void OnlineQuickRaceContainer::OnEventEnded() {
  EventResult* results = Results;
  if (results == nullptr) return;
  const int count = results->GetUsedCount();
  // Each item is compared with all those after it and swapped when it may not stay ahead, so after
  // each round of the outer loop place i is settled. With 12 items this takes 66 comparisons.
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (!OnlineQuickRaceComesFirst(results->GetItem(i), results->GetItem(j))) results->SwapItems(i, j);
    }
  }
}

const ClassID& SprintSeasonRaceContainer::GetClassID() const { return ContainerClass::SprintSeasonRaceContainer; }

bool OnlineQuickRaceComesFirst(const ItemResults* a, const ItemResults* b) {
  const auto* first = dynamic_cast<const QuickRaceItemResults*>(a);
  const auto* second = dynamic_cast<const QuickRaceItemResults*>(b);
  // Answering true for an item that cannot be compared means that no swap is made for that pair.
  if (first == nullptr || second == nullptr) return true;
  if (first->IsTimeValid) {
    if (!second->IsTimeValid) return true;
    const auto lapsA = static_cast<KIV::uint32>(first->LapsDone);
    const auto lapsB = static_cast<KIV::uint32>(second->LapsDone);
    // Laps weigh more than time: 20 laps in 1800 seconds come before 19 laps in 1700.
    if (lapsA != lapsB) return lapsA > lapsB;
    if (first->TotalTime > second->TotalTime) return false;
    if (!(first->TotalTime == second->TotalTime)) return true;  // smaller, or not comparable
  } else if (second->IsTimeValid) {
    return false;
  }
  // Equal totals and pairs of invalid times end here. The smaller identifier goes first, so the
  // order does not depend on how the items were stored.
  return first->GetParticipant().GetId().ToUInt64() < second->GetParticipant().GetId().ToUInt64();
}

// --- metadata: each kind has a class of its own; the bases derive the event container's

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BaseQuickRaceContainer::GetMetadata() {
  using T = BaseQuickRaceContainer;
  // The number in the template arguments equals the properties added below, here two; a new
  // property needs both changed. The parent named is the event container, although the C++ base is
  // RaceEventContainer.
  return DescribeClass<T, 2, kNotCreatable>({"GameData::BaseQuickRaceContainer", EventContainer::GetMetadata(),
                                             CObjectId::ValueOfName("BaseQuickRaceContainer"), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.Add<GInt>("CurrentPilot", offsetof(T, CurrentPilot), sizeof(GInt));
                                              p.Add<GBool>("RetiredPlayers", offsetof(T, RetiredPlayers), sizeof(GBool));
                                            });
}

// Asking for the parent's metadata here means the parent class is described along with this one.
KIV::Metadata::Class* QuickRaceContainer::GetMetadata() {
  using T = QuickRaceContainer;
  return DescribeClass<T, 1, kNotCreatable>({"GameData::QuickRaceContainer", BaseQuickRaceContainer::GetMetadata(),
                                             CObjectId::ValueOfName("QuickRaceContainer"), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.Add<GBool>("fakebool", offsetof(T, fakebool), sizeof(GBool));
                                            });
}

KIV::Metadata::Class* Race1Container::GetMetadata() {
  using T = Race1Container;
  return DescribeClass<T, 1, kNotCreatable>({"GameData::Race1Container", QuickRaceContainer::GetMetadata(),
                                             CObjectId::ValueOfName("Race1Container"), "ClassID"},
                                            [](ClassProperties& p) {
                                              // The property is an array of one character, and its
                                              // size is taken from the member itself so that the
                                              // two agree.
                                              p.Add<GChar[1]>("m_cFakeData", offsetof(T, m_cFakeData), sizeof(T::m_cFakeData));
                                            });
}

KIV::Metadata::Class* Race2Container::GetMetadata() {
  using T = Race2Container;
  return DescribeClass<T, 1, kNotCreatable>({"GameData::Race2Container", QuickRaceContainer::GetMetadata(),
                                             CObjectId::ValueOfName("Race2Container"), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.Add<GChar[1]>("m_cFakeData", offsetof(T, m_cFakeData), sizeof(T::m_cFakeData));
                                            });
}

#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_QuickRaceClasses[];
// The initializers run from left to right, so a base is described before the classes derived from
// it. The extern declaration above gives the array external linkage, which a const array would
// otherwise not have.
const KIV::Metadata::Class* const g_QuickRaceClasses[] = {
    BaseQuickRaceContainer::GetMetadata(), QuickRaceContainer::GetMetadata(), Race1Container::GetMetadata(),
    Race2Container::GetMetadata()};

}  // namespace GameData
