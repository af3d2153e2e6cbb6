/*
 * Decides how three kinds of race session end: after a number of laps, when a clock runs out, or a
 * number of laps after a clock runs out. The lap session fixes the race's CurrentFinishLap at
 * Setup, while the other two recompute the time left from the base's session clock on every Update
 * and, at the first zero, raise an expiry event and can set the finish lap then. The lap-end
 * handlers run the base handler first and then decide from the participant's results whether to
 * finish the vehicle or end the race. The last part gives each session its ids, its factory and
 * its reflected properties.
 */
#include "gamelib/elements/SessionRaceElements.h"

#include <algorithm>
#include <cstddef>

#include "ai/RaceAISide.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

float MainSplineLength(CAbsRace* race) { return race != nullptr ? CZL_PlayManager::MainSplineLengthOf(*race) : 0.0f; }

// The distance from the vehicle's start position to the finish line; 0 without a play component.
float StartDistanceOf(const CZL_BaseVehicle& vehicle) {
  const CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  return component != nullptr ? component->StartPosDistanceFromFinish : 0.0f;
}

// The vehicle whose start the race's length is measured from: the first local human, else (a race of
// computer riders alone) the first vehicle. Without a length the leader stands at the finish from the
// start, the chequered flag goes up at once and every rider finishes at his first crossing.
CZL_BaseVehicle* MeasuringVehicle(CAbsRace* race) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) return nullptr;
  if (CZL_BaseVehicle* local = manager->FindFirstLocalVehicle()) return local;
  return manager->GetVehicleCount() > 0 ? manager->GetItem(0) : nullptr;
}

int LapCounterOf(CZL_BaseVehicle* vehicle) { return vehicle != nullptr ? CZL_PlayComponent::LapOf(*vehicle) : 0; }

// The highest value the lap counter reached (0 without a play component).
int HighestLapOf(CZL_BaseVehicle* vehicle) {
  const CZL_PlayComponent* play = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
  return play != nullptr ? play->GetHighestLap() : 0;
}

// Stores the lap before notifying, so a receiver that reads CurrentFinishLap finds the number it
// was sent. A negative CurrentFinishLap counts as "no finish lap yet" in CheckClock and TryFinish.
void SetFinishLap(CAbsRace* race, int lap) {
  if (race == nullptr) return;
  race->CurrentFinishLap = lap;
  race->Notify(232, lap);
}

bool IsLocalHumanData(const CAbsVehicleData* data) {
  return data != nullptr && data->Vehicle != nullptr && data->Vehicle->IsLocalHuman();
}

}  // namespace

// ---- lap session ------------------------------------------------------------------------------

void LapSessionRaceElement::Setup(CAbsRace* race) {
  // The base Setup calls ComputeDistanceToFinish, so the distance is known before the finish lap
  // is announced.
  SessionRaceElement::Setup(race);
  if (const Settings* settings = GetLapSettings()) SetFinishLap(m_pRace, settings->Laps);
}

// Keeps the earlier length when there are no settings or no vehicle to measure from. With a start
// 50 before the line, a spline of 2000 and 3 laps the result is 50 + 3 * 2000 = 6050.
void LapSessionRaceElement::ComputeDistanceToFinish() {
  const Settings* settings = GetLapSettings();
  CZL_BaseVehicle* local = MeasuringVehicle(m_pRace);
  if (settings == nullptr || local == nullptr) return;
  const float start = StartDistanceOf(*local);
  m_fLengthFromStartToFinishLine =
      start + MainSplineLength(m_pRace) * static_cast<float>(static_cast<KIV::uint32>(settings->Laps));
}

void LapSessionRaceElement::OnVehicleEndLap(CAbsRace::EndLapEventParams& params) {
  SessionRaceElement::OnVehicleEndLap(params);
  const Settings* settings = GetLapSettings();
  // A lap count of 0 switches off finishing here altogether, even under the chequered flag.
  if (settings == nullptr || settings->Laps == 0 || m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr || data->Vehicle == nullptr) return;
  const bool chequered = ChequeredFlag::IsRaisedIn(*m_pRace);
  // With 3 laps set, a vehicle with iLap 2 rides on and one with iLap 3 finishes. Once the
  // chequered flag is up, the next lap end finishes a vehicle whatever its count.
  if (data->Results->iLap < settings->Laps && !chequered) return;
  if (data->Results->bFinish) return;
  // Set before FinishVehicle, so that whatever runs during the finish already finds the flag.
  data->Results->m_bFinishedOnTrack = true;
  FinishVehicle(data->Vehicle);
}

// ---- timed session ----------------------------------------------------------------------------

TimedSessionRaceElement::~TimedSessionRaceElement() {
  // Gives back the node that Activate obtained from the registry.
  EventRegistry::GetInstance()->ReleaseNode(m_pExpiredNode);
  m_pExpiredNode = nullptr;
}

bool TimedSessionRaceElement::IsInfiniteTime() const {
  const Config* config = GetTimedConfig();
  return config != nullptr && config->InfiniteTime;
}

// RemainingSessionTime is held at 0 in an infinite session, so a caller that shows or compares the
// time should use this getter, not the field.
float TimedSessionRaceElement::GetRemainingTime() const { return IsInfiniteTime() ? 999999.0f : RemainingSessionTime; }

void TimedSessionRaceElement::Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) {
  SessionRaceElement::Init(config, settings, race);
  if (IsInfiniteTime()) RemainingSessionTime = 0.0f;
}

void TimedSessionRaceElement::Activate(void* context) {
  SessionRaceElement::Activate(context);
  m_bTimeExpired = false;
  EventRegistry::GetInstance()->AssignNode(m_pExpiredNode, "Race/Session/TimeExpired");
}

// Called from both Update and SkipTime, so it must stand being run several times at the same
// session time: m_bTimeExpired makes the expiry step happen once. Without a timed config the
// player may finish his lap, as with the config's default.
void TimedSessionRaceElement::CheckClock() {
  const Settings* settings = GetTimedSettings();
  const Config* config = GetTimedConfig();
  if (settings == nullptr || IsInfiniteTime() || m_pRace == nullptr) return;
  // The time left is derived from the session clock each time and not counted down, so it cannot
  // drift from it. The max yields an exact zero at expiry, which makes the comparison below
  // reliable.
  RemainingSessionTime = RoundTo3Decimals(std::max(settings->SessionTime - m_fCurrentSessionTime, 0.0f));
  if (RemainingSessionTime != 0.0f) return;
  CAbsVehicleData* first = m_pRace->GetVehicleData(0);
  const bool inBox = first != nullptr && first->Vehicle != nullptr && RaceAISide::IsInBox(*first->Vehicle);
  if (!m_bTimeExpired) {
    // Set before the event is fired, so a handler that leads back into CheckClock does not raise
    // it again.
    m_bTimeExpired = true;
    if (m_pExpiredNode != nullptr) m_pExpiredNode->Fire(nullptr, nullptr);
    // The race ends at once if laps may not be completed or participant 0 is in the box, since he
    // then has no lap under way to wait for.
    if ((config != nullptr && !config->AllowPlayerToFinishLap) || inBox) {
      EndRaceOnce();
    } else if (m_pRace->CurrentFinishLap < 0) {
      // The lap under way becomes the last one: with iLap 3 the finish lap is 4. Missing or
      // negative results count as lap 0, and a finish lap already set is kept.
      const int lap = first != nullptr && first->Results != nullptr ? std::max(first->Results->iLap, 0) : 0;
      SetFinishLap(m_pRace, lap + 1);
    }
    return;
  }
  // Reached only on calls after the expiry one: a rider who goes to the box instead of completing
  // his lap ends the race there, unless an end is already under way.
  if (inBox && !m_pRace->EndRace && !m_pRace->EndRaceInBox) m_pRace->EndRaceNow(true);
}

int TimedSessionRaceElement::Update(const StepInfo* step) {
  // The base update comes first because CheckClock reads the session time it keeps.
  SessionRaceElement::Update(step);
  CheckClock();
  const Settings* settings = GetTimedSettings();
  if (settings == nullptr) return 0;
  if (IsInfiniteTime()) {
    RemainingSessionTime = 0.0f;
  } else if (settings->SessionTime > 0.000001f) {
    m_fSessionProgress = std::clamp(1.0f - RemainingSessionTime / settings->SessionTime, 0.0f, 1.0f);
  }
  return 0;
}

void TimedSessionRaceElement::SkipTime(float dt) {
  // With 30 seconds left, a skip of 45 becomes 30. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp requires.
  if (!IsInfiniteTime()) dt = std::clamp(dt, 0.0f, std::max(RemainingSessionTime, 0.0f));
  SessionRaceElement::SkipTime(dt);
  // Checked here as well, so a skip to the end expires the clock within this call and not at the
  // next Update.
  CheckClock();
}

void TimedSessionRaceElement::OnVehicleEndLap(CAbsRace::EndLapEventParams& params) {
  SessionRaceElement::OnVehicleEndLap(params);
  if (m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr) return;
  data->Results->m_bFinishedOnTrack = true;
  const Config* config = GetTimedConfig();
  // The first lap a local human completes after the expiry ends the session; laps of other riders
  // do not.
  if (config != nullptr && config->AllowPlayerToFinishLap && m_bTimeExpired && !IsInfiniteTime() &&
      IsLocalHumanData(data)) {
    EndRaceOnce();
  }
}

void TimedSessionRaceElement::OnRaceRestarted() {
  SessionRaceElement::OnRaceRestarted();
  m_bTimeExpired = false;
  const Settings* settings = GetTimedSettings();
  if (settings != nullptr && !IsInfiniteTime()) {
    // Recomputed after the base handler, from the session time as that handler leaves it.
    RemainingSessionTime = RoundTo3Decimals(std::max(settings->SessionTime - m_fCurrentSessionTime, 0.0f));
  }
}

void TimedSessionRaceElement::ComputeDistanceToFinish() {
  // A timed session has no lap count to measure by, so a nominal 1000 laps stand in; the start
  // offset is left out.
  m_fLengthFromStartToFinishLine = MainSplineLength(m_pRace) * 1000.0f;
}

// ---- motocross session ------------------------------------------------------------------------

MotoXSessionRaceElement::~MotoXSessionRaceElement() {
  EventRegistry::GetInstance()->ReleaseNode(m_pExpiredNode);
  m_pExpiredNode = nullptr;
}

// A time phase of 0 or less counts as already over, so UpdateTimePhase then neither raises the
// event nor sets a finish lap.
void MotoXSessionRaceElement::Activate(void* context) {
  SessionRaceElement::Activate(context);
  m_bTimeExpired = false;
  EventRegistry::GetInstance()->AssignNode(m_pExpiredNode, "Race/Session/MotoXRaceTimeExpired");
  if (const Settings* settings = GetMotoXSettings()) {
    m_RemainingTimeBeforeCountingLaps = settings->fRaceTimeBeforeCountingLaps;
    m_bTimeExpired = settings->fRaceTimeBeforeCountingLaps <= 0.0f;
  }
}

// Turns the end of the time phase into a finish lap, once, counted from the leader. With 2 laps
// set and the highest lap counter at 5 the finish lap is 7; without vehicles, or with counters
// below 0, it is 2.
void MotoXSessionRaceElement::UpdateTimePhase() {
  const Settings* settings = GetMotoXSettings();
  if (settings == nullptr) return;
  m_RemainingTimeBeforeCountingLaps =
      RoundTo3Decimals(std::max(settings->fRaceTimeBeforeCountingLaps - m_fCurrentSessionTime, 0.0f));
  if (m_bTimeExpired || m_RemainingTimeBeforeCountingLaps != 0.0f) return;
  m_bTimeExpired = true;
  if (m_pExpiredNode != nullptr) m_pExpiredNode->Fire(nullptr, nullptr);
  int highest = -1;
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  for (int i = 0; manager != nullptr && i < manager->GetVehicleCount(); ++i) {
    if (CZL_BaseVehicle* vehicle = manager->GetItem(i)) highest = std::max(highest, LapCounterOf(vehicle));
  }
  SetFinishLap(m_pRace, settings->Laps + std::max(highest, 0));
}

int MotoXSessionRaceElement::Update(const StepInfo* step) {
  SessionRaceElement::Update(step);
  UpdateTimePhase();
  return 0;
}

void MotoXSessionRaceElement::OnRaceRestarted() {
  SessionRaceElement::OnRaceRestarted();
  // Clearing the flag lets the next expiry raise the event and set a new finish lap.
  m_bTimeExpired = false;
  if (const Settings* settings = GetMotoXSettings()) {
    m_RemainingTimeBeforeCountingLaps =
        RoundTo3Decimals(std::max(settings->fRaceTimeBeforeCountingLaps - m_fCurrentSessionTime, 0.0f));
  }
}

void MotoXSessionRaceElement::ComputeDistanceToFinish() {
  // As the lap session, over the laps after the time phase.
  CZL_BaseVehicle* local = MeasuringVehicle(m_pRace);
  const Settings* settings = GetMotoXSettings();
  if (settings == nullptr || local == nullptr) return;
  const float start = StartDistanceOf(*local);
  m_fLengthFromStartToFinishLine =
      start + MainSplineLength(m_pRace) * static_cast<float>(static_cast<KIV::uint32>(settings->Laps));
}

// Sends 206 for every lap that has results, but 203 only for a lap that is valid, is not caught by
// the highest-lap test and is not settled by TryFinish.
void MotoXSessionRaceElement::OnVehicleEndLap(CAbsRace::EndLapEventParams& params) {
  SessionRaceElement::OnVehicleEndLap(params);
  if (m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr) return;
  m_pRace->NotifyPointer(206, data);
  const int highest = HighestLapOf(data->Vehicle);
  // A nonzero highest counter equal to iLap takes this short path: 3 and 3 stop here, while 4 and
  // 3 or 0 and 0 go on. ValidLap is set again so that one invalid lap does not spoil the next.
  if (!data->ValidLap || (highest == data->Results->iLap && highest != 0)) {
    data->ValidLap = true;
    if (m_pRace->IsTimeAttack()) data->Results->fLapTime = data->Results->fPreciseLapTime = 0.0f;
    TryFinish(data);
    return;
  }
  if (TryFinish(data)) return;
  const CAbsRaceSettings* settings = m_pRace->GetSettings();
  const bool onlineQualifying =
      settings != nullptr && settings->IsOnlineRace() && (settings->RaceType & EQualifications) != 0;
  if (onlineQualifying) {
    // In online qualifying a remote rider's lap is not announced on this machine.
    if (IsRemoteData(data)) return;
    m_pRace->NotifyPointer(203, data);
    m_pRace->Notify(207, 0);
  } else {
    m_pRace->NotifyPointer(203, data);
  }
}

// Returns false while no finish lap is set, while the vehicle's counter is below it, and for a
// vehicle already finished, so a second call does not repeat the finish.
bool MotoXSessionRaceElement::TryFinish(CAbsVehicleData* data) {
  CAbsRace* race = m_pRace;
  if (race == nullptr || data == nullptr || data->Results == nullptr || data->Vehicle == nullptr) return false;
  const int finishLap = race->CurrentFinishLap;
  if (finishLap < 0 || LapCounterOf(data->Vehicle) < finishLap || data->Results->bFinish) return false;
  // Marked before RunFinishSequence, which expects a vehicle that is already finished.
  data->Results->bFinish = true;
  data->Results->m_bFinishedOnTrack = true;
  // The finish is told as any other, but the motocross rule alone decides the end of the race.
  RunFinishSequence(data);
  const CAbsRaceSettings* settings = race->GetSettings();
  // In an offline race of two vehicles the first finisher ends it.
  if (settings != nullptr && settings->NumVehicles == 2 && !race->IsOnlineRace()) {
    EndRaceOnce();
    return true;
  }
  if (IsAIData(data)) {
    // The finish has been carried out, yet false is returned, so OnVehicleEndLap still announces a
    // valid lap with 203.
    if (settings != nullptr && (settings->StartType & EBox) != 0) return false;
    // An AI finisher ends the race only when nobody's iLap is below the finish lap. With finish
    // lap 7, riders at 7 and 6 keep it going and riders at 7 and 7 end it. A finish lap of 0
    // always keeps it going.
    bool racing = finishLap == 0;
    for (int i = 0; i < race->GetParticipantCount() && !racing; ++i) {
      const CAbsVehicleData* other = race->GetVehicleData(i);
      racing = other != nullptr && other->Results != nullptr && other->Results->iLap < finishLap;
    }
    if (!racing) EndRaceOnce();
    return true;
  }
  // After a human finish the race waits only for the other humans; AI riders still on track do not
  // hold it open.
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* other = race->GetVehicleData(i);
    if (other == nullptr || other == data || other->Results == nullptr || IsAIData(other)) continue;
    if (!other->Results->bFinish) return true;
  }
  EndRaceOnce();
  return true;
}

// ---- identifiers and reflection ---------------------------------------------------------------

#define ZEPH_SESSION_IDS(Session, name)                                                         \
  const KIV::uint64& Session::StaticClassID() {                                                 \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(name);                               \
    return s_id;                                                                                \
  }                                                                                             \
  const KIV::uint64& Session::Config::StaticClassID() {                                         \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(name "Config");                      \
    return s_id;                                                                                \
  }                                                                                             \
  RaceElement* Session::Config::CreateElement() const { return MemNew<Session>(); }

// Each line defines the ids of a session and of its Config, both derived from the name text, and
// the factory that creates the session from its Config. Renaming the text changes the ids.
ZEPH_SESSION_IDS(LapSessionRaceElement, "LapSessionRaceElement")
ZEPH_SESSION_IDS(TimedSessionRaceElement, "TimedSessionRaceElement")
ZEPH_SESSION_IDS(MotoXSessionRaceElement, "MotoXSessionRaceElement")

#undef ZEPH_SESSION_IDS

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* LapSessionRaceElement::GetMetadata() {
  using E = LapSessionRaceElement;
  // The number given to DescribeClass matches the count of Add calls, here and in the descriptions
  // below, so a new property needs both changed. Members are registered by offset, so the stated
  // type has to fit the member.
  return DescribeClass<E, 1>({"LapSessionRaceElement", SessionRaceElement::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* LapSessionRaceElement::Config::GetMetadata() {
  using C = LapSessionRaceElement::Config;
  return DescribeClass<C, 1>(
      {"LapSessionRaceElementConfig", SessionRaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* TimedSessionRaceElement::GetMetadata() {
  using E = TimedSessionRaceElement;
  return DescribeClass<E, 1>(
      {"TimedSessionRaceElement", SessionRaceElement::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("RemainingSessionTime", offsetof(E, RemainingSessionTime), sizeof(GReal));
      });
}

KIV::Metadata::Class* TimedSessionRaceElement::Config::GetMetadata() {
  using C = TimedSessionRaceElement::Config;
  return DescribeClass<C, 2>(
      {"TimedSessionRaceElementConfig", SessionRaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GBool>("AllowPlayerToFinishLap", offsetof(C, AllowPlayerToFinishLap), sizeof(GBool));
        p.Add<GBool>("InfiniteTime", offsetof(C, InfiniteTime), sizeof(GBool));
      });
}

KIV::Metadata::Class* MotoXSessionRaceElement::GetMetadata() {
  using E = MotoXSessionRaceElement;
  return DescribeClass<E, 2>(
      {"MotoXSessionRaceElement", SessionRaceElement::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("m_RemainingTimeBeforeCountingLaps", offsetof(E, m_RemainingTimeBeforeCountingLaps), sizeof(GReal));
        p.Add<GBool>("m_bTimeExpired", offsetof(E, m_bTimeExpired), sizeof(GBool));
      });
}

KIV::Metadata::Class* MotoXSessionRaceElement::Config::GetMetadata() {
  using C = MotoXSessionRaceElement::Config;
  return DescribeClass<C, 1>(
      {"MotoXSessionRaceElementConfig", SessionRaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("dummy", offsetof(C, dummy), sizeof(GReal)); });
}

#pragma GCC diagnostic pop
