/*
 * Runs the timed sessions: free practice, qualifying and time attack. Constructors and Reset apply
 * the kind's default settings; OnEventStarted then fills them from the player's choices, picks the
 * racers and, except in time attack, configures the lap generator. For practice and qualifying,
 * OnMainState simulates a session that is not played: the generator gives a lap to each racer who
 * is not a local player, and TimedSessionOrder sorts the results. The race event carries the data
 * between these steps, so the generator must be configured before the simulation draws from it.
 */
#include "gamedata/events/TimedSessionContainers.h"

#include <cstddef>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

namespace {

bool IsTimedSessionLocalPlayer(const ParticipantId& id) {
  const int player = GetPlayerIndex(id.GetId());
  return player == 0 || player == 1;
}

// Room for the field in the racing list and for 32 session participants.
void ReserveTimedSessionLists(RaceEvent& raceEvent) {
  // Without a positive member count no room is reserved for racing vehicles; the session list is
  // reserved either way.
  const KIV::int32 places = DB::GetRaceMaxMembersCount();
  if (places > 0) raceEvent.m_Data.RacingVehicles.Reserve(places);
  raceEvent.ReserveSessionParticipants(kMaxSessionParticipants);
}

// Best lap and black flag of a free-practice or qualifying item; false for any other item.
bool ReadTimedItem(const ItemResults* item, float& bestLap, bool& blackFlag) {
  // A null item fails both casts and gives false too. The outputs are written just when the result
  // is true.
  if (const auto* free = dynamic_cast<const BaseFreeRaceItemResults*>(item)) {
    bestLap = free->m_fBestLapTime;
    blackFlag = free->BlackFlag;
    return true;
  }
  if (const auto* qualifying = dynamic_cast<const BaseQualifyingItemResults*>(item)) {
    bestLap = qualifying->BestLapTime;
    blackFlag = qualifying->BlackFlag;
    return true;
  }
  return false;
}

// True when the item now at j must come before the one now at i.
bool TimedSessionSwaps(const ItemResults* a, const ItemResults* b) {
  float lapA = 0.0f;
  float lapB = 0.0f;
  bool flagA = false;
  bool flagB = false;
  if (!ReadTimedItem(a, lapA, flagA) || !ReadTimedItem(b, lapB, flagB)) return false;
  // The black flag outweighs the lap: a flagged rider with 90.1 goes behind an unflagged one
  // without a time.
  if (flagA != flagB) return flagA;
  const bool timeA = lapA > 0.0f;
  const bool timeB = lapB > 0.0f;
  // A lap of 0 means no time set and has to go last. Compared as a plain number, 0 would beat a
  // real lap of 92.5.
  if (timeA != timeB) return timeB;
  if (lapA > lapB) return true;
  if (lapA < lapB) return false;
  // Equal laps, and two riders without a time, fall back to the player order, so the outcome does
  // not depend on where they stood before.
  return !LessByPlayerOrder(a->GetParticipant().GetId(), b->GetParticipant().GetId());
}

// One lap from the generator for every racer that is only simulated; then the session order.
void SimulateTimedSessionOf(RaceEvent& raceEvent) {
  RaceResult* results = raceEvent.m_Data.Results;
  Opponents* generator = Opponents::GetInstance();
  // Without the track's reference times every rider would get a lap of no time (said by Configure).
  if (results == nullptr || generator == nullptr || !generator->HasReferenceTimes()) return;
  for (const VehicleEntry& entry : raceEvent.m_Data.RacingVehicles) {
    // A local player's result is left as it is, but still takes part in the ordering below.
    if (IsTimedSessionLocalPlayer(entry.m_Id)) continue;
    const SessionParticipant* participant = raceEvent.FindSessionParticipant(entry.m_Id);
    if (participant == nullptr) continue;
    // The whole lap: its sectors' times added up.
    float splits[Opponents::kSectorCount] = {};
    generator->GenerateLapTimes(0.0f, participant->m_RiderId, splits);
    CAbsVehicleResults record;
    // Element 2 holds the running total after the third sector: sectors of 30.1, 31.2 and 28.9
    // would read 30.1, 61.3 and 90.2, and 90.2 is the lap. Rounding can make two laps equal, which
    // TimedSessionSwaps then settles by player order.
    record.fBestLap = Opponents::RoundToThousandths(splits[2]);
    results->SetParticipantResult(entry.m_Id, record, false);
  }
  TimedSessionOrder(results);
}

// The argument is built before SelectRaceParticipants runs, so a missing player choice has to be
// handled here.
CObjectId TimedSessionRoster(const PlayerChoice* choice) { return choice != nullptr ? choice->RosterId : CObjectId(); }

}  // namespace

void TimedSessionOrder(EventResult* result) {
  if (result == nullptr) return;
  const int count = result->GetUsedCount();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const ItemResults* a = result->GetItem(i);
      const ItemResults* b = result->GetItem(j);
      if (a == nullptr || b == nullptr) continue;
      if (TimedSessionSwaps(a, b)) result->SwapItems(i, j);
    }
  }
}

// --- free practice

BaseFreeRaceContainer::BaseFreeRaceContainer() {
  ApplySessionDefaults(m_RaceSettings, SessionKind::kFreePractice);
  ReserveTimedSessionLists(m_RaceEvent);
}

const ClassID& BaseFreeRaceContainer::GetClassID() const { return ContainerClass::BaseFreeRaceContainer; }

bool BaseFreeRaceContainer::Reset() {
  // Puts back the defaults that FillSessionSettings replaced in the last session, before the base
  // resets the rest.
  ApplySessionDefaults(m_RaceSettings, SessionKind::kFreePractice);
  return RaceEventContainer::Reset();
}

void BaseFreeRaceContainer::OnMainState() {
  // RunSimulatedSession calls this between preparing the race event and notifying it, and not at
  // all for a played session.
  RunSimulatedSession([this] { SimulateTimedSession(); });
}

// The base call comes first and links m_RaceSettings into the race event. The settings and the
// generator read the player choice held by the race event, while the roster comes from the
// container's own m_pPlayerChoice, so both have to be set before the start.
void BaseFreeRaceContainer::OnEventStarted() {
  RaceEventContainer::OnEventStarted();
  FillSessionSettings(SessionFill::kFreePractice, m_RaceSettings, m_RaceElementSettings, m_RaceEvent.m_Data,
                      m_pWeatherConditions);
  SelectRaceParticipants(m_RaceEvent, AllParticipantsList, m_pEventParticipants, true,
                         TimedSessionRoster(m_pPlayerChoice));
  ConfigureOpponents();
}

// The qualification is needed: inside the class the plain name finds this member, which hides the
// namespace function.
void BaseFreeRaceContainer::ConfigureOpponents() { GameData::ConfigureOpponents(m_RaceEvent.m_Data, 0); }

void BaseFreeRaceContainer::SimulateTimedSession() { SimulateTimedSessionOf(m_RaceEvent); }

const ClassID& FreePracticeContainer::GetClassID() const { return ContainerClass::FreePracticeContainer; }

// --- qualifying

BaseQualifyingContainer::BaseQualifyingContainer() {
  // A constructor does not reach a derived class's override, so the online kind applies its own
  // defaults again in its own constructor.
  BaseQualifyingContainer::ApplyQualifyingDefaults();
  ReserveTimedSessionLists(m_RaceEvent);
}

const ClassID& BaseQualifyingContainer::GetClassID() const { return ContainerClass::BaseQualifyingContainer; }

bool BaseQualifyingContainer::Reset() {
  ApplyQualifyingDefaults();
  return RaceEventContainer::Reset();
}

void BaseQualifyingContainer::OnMainState() {
  RunSimulatedSession([this] { SimulateTimedSession(); });
}

void BaseQualifyingContainer::OnEventStarted() {
  RaceEventContainer::OnEventStarted();
  FillSessionSettings(SessionFill::kQualifying, m_RaceSettings, m_RaceElementSettings, m_RaceEvent.m_Data,
                      m_pWeatherConditions);
  SelectRaceParticipants(m_RaceEvent, AllParticipantsList, m_pEventParticipants, true,
                         TimedSessionRoster(m_pPlayerChoice));
  ConfigureOpponents();
}

void BaseQualifyingContainer::ApplyQualifyingDefaults() { ApplySessionDefaults(m_RaceSettings, SessionKind::kQualifying); }

void BaseQualifyingContainer::ConfigureOpponents() { GameData::ConfigureOpponents(m_RaceEvent.m_Data, 0); }

void BaseQualifyingContainer::SimulateTimedSession() { SimulateTimedSessionOf(m_RaceEvent); }

const ClassID& UniqueQualifyingContainer::GetClassID() const { return ContainerClass::UniqueQualifyingContainer; }

// The base constructors have already reserved the lists and applied the offline qualifying
// defaults; this replaces the mode and the race type with the online ones.
OLUniqueQualifyingContainer::OLUniqueQualifyingContainer() { OLUniqueQualifyingContainer::ApplyQualifyingDefaults(); }

const ClassID& OLUniqueQualifyingContainer::GetClassID() const { return ContainerClass::OLUniqueQualifyingContainer; }

// Calls RaceEventContainer directly, because the qualifying version would also select riders by
// the roster. Here presence and ParticipantSorter decide, and the list is the one held by the race
// event.
void OLUniqueQualifyingContainer::OnEventStarted() {
  RaceEventContainer::OnEventStarted();
  FillSessionSettings(SessionFill::kQualifying, m_RaceSettings, m_RaceElementSettings, m_RaceEvent.m_Data,
                      m_pWeatherConditions);
  PickOnlineRacers(m_RaceEvent, ParticipantSorter);
  ConfigureOpponents();
}

void OLUniqueQualifyingContainer::ApplyQualifyingDefaults() {
  ApplySessionDefaults(m_RaceSettings, SessionKind::kOnlineQualifying);
}

// --- time attack

TimeAttackContainer::TimeAttackContainer() {
  ApplySessionDefaults(m_RaceSettings, SessionKind::kTimeAttack);
  // One rider is the whole field here, so both lists need a single place.
  m_RaceEvent.m_Data.RacingVehicles.Reserve(1);
  m_RaceEvent.ReserveSessionParticipants(1);
}

const ClassID& TimeAttackContainer::GetClassID() const { return ContainerClass::TimeAttackContainer; }

bool TimeAttackContainer::Reset() {
  ApplySessionDefaults(m_RaceSettings, SessionKind::kTimeAttack);
  return RaceEventContainer::Reset();
}

void TimeAttackContainer::OnEventStarted() {
  RaceEventContainer::OnEventStarted();
  FillSessionSettings(SessionFill::kTimeAttack, m_RaceSettings, m_RaceElementSettings, m_RaceEvent.m_Data,
                      m_pWeatherConditions);
  const Participant* rider = AllParticipantsList != nullptr && AllParticipantsList->GetUsed() > 0
                                 ? AllParticipantsList->GetParticipant(0)
                                 : nullptr;
  // With an empty participants list the settings are still filled, but nobody is entered.
  if (rider == nullptr) return;
  m_RaceEvent.AddRacingVehicle(rider->GetId());
  m_RaceEvent.AddSessionParticipant(rider->GetId());
}

// --- metadata: each kind has a class of its own; the bases derive the event container's

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define ZEPH_TIMED_SESSION_CLASS(Kind, Parent, Member)                                                          \
  KIV::Metadata::Class* Kind::GetMetadata() {                                                                   \
    using T = Kind;                                                                                             \
    return DescribeClass<T, 1, kNotCreatable>(                                                                  \
        {"GameData::" #Kind, Parent, CObjectId::ValueOfName(#Kind), "ClassID"},                                 \
        [](ClassProperties& p) { p.Add<GChar[1]>(#Member, offsetof(T, Member), sizeof(T::Member)); });          \
  }

ZEPH_TIMED_SESSION_CLASS(BaseFreeRaceContainer, EventContainer::GetMetadata(), FakeData)
ZEPH_TIMED_SESSION_CLASS(FreePracticeContainer, BaseFreeRaceContainer::GetMetadata(), m_cFakeData2)
ZEPH_TIMED_SESSION_CLASS(BaseQualifyingContainer, EventContainer::GetMetadata(), FakeData)
ZEPH_TIMED_SESSION_CLASS(UniqueQualifyingContainer, BaseQualifyingContainer::GetMetadata(), m_cFakeData2)
ZEPH_TIMED_SESSION_CLASS(OLUniqueQualifyingContainer, UniqueQualifyingContainer::GetMetadata(), m_cFakeData3)
ZEPH_TIMED_SESSION_CLASS(TimeAttackContainer, EventContainer::GetMetadata(), m_cFakeData)

#undef ZEPH_TIMED_SESSION_CLASS
#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_TimedSessionClasses[];
// Filling the array runs each GetMetadata during static initialisation. The extern declaration
// gives the const array external linkage, which it would not have by default. A new kind needs an
// entry here as well as its macro line.
const KIV::Metadata::Class* const g_TimedSessionClasses[] = {
    BaseFreeRaceContainer::GetMetadata(),       FreePracticeContainer::GetMetadata(),
    BaseQualifyingContainer::GetMetadata(),     UniqueQualifyingContainer::GetMetadata(),
    OLUniqueQualifyingContainer::GetMetadata(), TimeAttackContainer::GetMetadata()};

}  // namespace GameData
