/*
 * Turns the state of one vehicle into scored highlight events. Init reads the configuration set
 * named in the params and lets each record create its detector; Update then polls the active
 * detectors while the race state allows it. A detector that fires goes through ComputeScore and
 * Report to AddHighlight, which builds the event and passes it to the current play manager's
 * highlights. Detectors latch what they have seen so that one moment is not reported on every
 * poll, and they point into the records of ConfigurationSet, which must outlive them. The second
 * half describes the classes to the metadata system, and a table at the end runs those
 * descriptions at start-up.
 */
#include "gamelib/play/HighlightsDetector.h"

#include <cstddef>
#include <cstdint>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "os/PerformanceCounter.h"
#include "physics/pilot/Rider.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleSetupFiles.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Shared by the whole program and read each time a seed is made, so a newly installed clock
// affects only the detectors constructed after it.
HighlightSeedClock g_seedClock = nullptr;

// The log context is built on the first call, so it does not depend on the order in which start-up
// objects are initialised.
const KIV::LogContext& HighlightsLog() {
  static const KIV::LogContext log("/GAME/RACE/HIGHLIGHTS");
  return log;
}

// A vehicle without a configuration counts as not local, so callers need no null checks of their
// own.
bool IsLocalHumanParticipant(const CZL_PhysicsComponent* vehicle) {
  return vehicle != nullptr && vehicle->Config != nullptr && vehicle->Config->IsLocalHuman();
}

}  // namespace

void SetHighlightSeedClock(HighlightSeedClock clock) { g_seedClock = clock; }

KIV::int32 NewHighlightSeed() {
  const long long microseconds = g_seedClock != nullptr ? g_seedClock() : os::GetPerformanceTimeMicroseconds();
  // The unsigned type makes the right shift below fill with zeros even if the clock returned a
  // negative value.
  const auto bits = static_cast<std::uint64_t>(microseconds);
  // Folding in the high half lets both halves influence the seed. For example, 8589934597
  // microseconds is 2 in the high half and 5 in the low half, which gives 7.
  return static_cast<KIV::int32>(static_cast<KIV::uint32>(bits) ^ static_cast<KIV::uint32>(bits >> 32));
}

// The state is passed by reference and moves on with the draw, so whoever owns the state owns the
// sequence. Reusing a copy would repeat the same draw.
float NextHighlightDraw(KIV::int32& state) { return Ran0Random::NextFloatBelowOne(state); }

// ---- HighlightEventDetector ----

const CObjectId& HighlightEventDetector::Configuration::StaticClassID() {
  // A function-local static is needed here: the table at the end of the file calls this during
  // static initialisation, when a namespace-scope id might not be constructed yet.
  static const CObjectId s_id("HighlightEventDetector::Configuration");
  return s_id;
}

const CObjectId& HighlightEventDetector::StaticClassID() {
  static const CObjectId s_id("HighlightEventDetector");
  return s_id;
}

// The pointers are borrowed and must stay valid for as long as the detector is updated. The
// methods below check the ones they use for null.
void HighlightEventDetector::Init(HighlightsDetector* owner, CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle,
                                  GameObjectComponent* ai, const void*) {
  m_pOwner = owner;
  m_pPlayComponent = component;
  m_pVehicle = vehicle;
  m_pAIComponent = ai;
}

// Lower is better. A missing play component gives 0, which RaceEndEventDetector accepts as the
// leading position.
int HighlightEventDetector::Position() const { return m_pPlayComponent != nullptr ? m_pPlayComponent->GetPosition() : 0; }

KIV::int32 HighlightEventDetector::ComputeScore() const {
  if (m_pConfiguration == nullptr) return 0;
  const Configuration& c = *m_pConfiguration;
  // The score counts the highest lap plus one, so -1 stands for no laps and cancels the lap bonus
  // when there is no play component.
  const int lap = m_pPlayComponent != nullptr ? m_pPlayComponent->GetHighestLap() : -1;
  // This is the vehicle's own human flag, a separate test from IsLocalHumanParticipant, which asks
  // the vehicle's configuration.
  const bool human = m_pVehicle != nullptr && (m_pVehicle->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
  return HighlightRecordScore(c, lap, Position(), human);
}

// Needs the owner from Init and the configuration from the constructor. Without either the moment
// is dropped silently, although the calling detector has already changed its state.
void HighlightEventDetector::Report(KIV::int32 score) const {
  if (m_pOwner != nullptr && m_pConfiguration != nullptr) m_pOwner->AddHighlight(*m_pConfiguration, score);
}

// ---- the four detectors ----

const CObjectId& FallEventDetector::Configuration::StaticClassID() {
  static const CObjectId s_id("FallEventDetector::Configuration");
  return s_id;
}
const CObjectId& FallEventDetector::StaticClassID() {
  static const CObjectId s_id("FallEventDetector");
  return s_id;
}

// IsFallen is a latch, so one fall gives one report however long the rider stays down. If the
// rider is down from poll 10 to poll 50, the report comes at 10, the latch opens at 51, and a fall
// at 52 is reported again.
void FallEventDetector::Update(float, CZL_BaseVehicle* const*, int) {
  const bool hasRider = m_pVehicle != nullptr && m_pVehicle->Rider != nullptr;
  const bool fallen = hasRider && m_pVehicle->Rider->IsFallen();
  if (IsFallen) {
    // The latch opens only when a rider is present and up. A rider that is missing for a while
    // does not count as recovered, so its return in a fallen state gives no second report.
    if (hasRider && !fallen) IsFallen = false;
    return;
  }
  if (fallen) {
    IsFallen = true;
    Report(ComputeScore());
  }
}

const CObjectId& OvertakeEventDetector::Configuration::StaticClassID() {
  static const CObjectId s_id("OvertakeEventDetector::Configuration");
  return s_id;
}
const CObjectId& OvertakeEventDetector::StaticClassID() {
  static const CObjectId s_id("OvertakeEventDetector");
  return s_id;
}

// With positions counted from 0, a LastPosition of 0 cannot be improved on, so the first Update
// after a reset only records the current position and does not see an overtake.
void OvertakeEventDetector::Reset() {
  IsOvertaking = false;
  LastPosition = 0;
  StartOvertakeTime = 0.0f;
}

// A two-state machine around LastPosition, the place the vehicle held before the gain. A gain
// starts a timer and leaves LastPosition alone; the overtake counts only if the vehicle is still
// ahead of that place once the delay has passed. With LastPosition 5, position 4 reached at 20 s
// and a TimeOffset of 3, the report comes at the first poll after 23 s, unless the position
// returns to 5 or worse before then.
void OvertakeEventDetector::Update(float, CZL_BaseVehicle* const*, int) {
  const int p = Position();
  const CAbsRace* race = GetCurrentRace();
  const float now = race != nullptr ? race->RaceTime : 0.0f;
  if (!IsOvertaking) {
    // LastPosition keeps the old place while the gain is pending, because both the loss test and
    // the multiple overtake test below compare against it.
    if (p < LastPosition) {
      StartOvertakeTime = now;
      IsOvertaking = true;
    } else if (p > LastPosition) {
      // A lost place takes effect at once, so winning it back later counts as a new overtake.
      LastPosition = p;
    }
    return;
  }
  if (p >= LastPosition) {  // the gain was lost
    LastPosition = p;
    IsOvertaking = false;
    return;
  }
  // The configuration's TimeOffset does double duty: it is the holding time here, and BuildEvent
  // adds it to the event's race time.
  const float delay = m_pOvertakeConfiguration != nullptr ? m_pOvertakeConfiguration->TimeOffset : 0.0f;
  if (now <= StartOvertakeTime + delay) return;
  // Default values let a detector without a configuration finish its cycle; Report then drops the
  // result.
  const Configuration defaults;
  const Configuration& c = m_pOvertakeConfiguration != nullptr ? *m_pOvertakeConfiguration : defaults;
  // Gains confirmed up to NoDetectTime are absorbed without a report, but the state below still
  // moves on. With the default of 10, an overtake confirmed at 8 s only updates LastPosition and
  // is not reported later.
  if (now > c.NoDetectTime) {
    const KIV::int32 score = ComputeScore();
    // The extra score needs at least three places gained. From LastPosition 5, position 2 is below
    // 3 and earns it, while position 3 does not. The position is the one at confirmation, so
    // places gained during the delay count too.
    Report(p < LastPosition - 2 ? score + c.MultiOvertakeScore : score);
  }
  // The confirmed place becomes the new base, so the same gain cannot fire twice.
  LastPosition = p;
  IsOvertaking = false;
}

const CObjectId& RaceStartEventDetector::Configuration::StaticClassID() {
  static const CObjectId s_id("RaceStartEventDetector::Configuration");
  return s_id;
}
const CObjectId& RaceStartEventDetector::StaticClassID() {
  static const CObjectId s_id("RaceStartEventDetector");
  return s_id;
}

// Fires once per Reset, and only for a local human's vehicle. The latch closes only after the race
// is seen as started, so earlier polls simply try again.
void RaceStartEventDetector::Update(float, CZL_BaseVehicle* const*, int) {
  if (IsRaceStarted || !IsLocalHumanParticipant(m_pVehicle)) return;
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr || !race->RaceStarted) return;
  IsRaceStarted = true;
  Report(ComputeScore());
}

const CObjectId& RaceEndEventDetector::Configuration::StaticClassID() {
  static const CObjectId s_id("RaceEndEventDetector::Configuration");
  return s_id;
}
const CObjectId& RaceEndEventDetector::StaticClassID() {
  static const CObjectId s_id("RaceEndEventDetector");
  return s_id;
}

// Fires once per Reset, when the vehicle carries the finished flag.
void RaceEndEventDetector::Update(float, CZL_BaseVehicle* const*, int) {
  if (IsRaceEnded || m_pVehicle == nullptr || (m_pVehicle->m_uiFlags & CZL_PlayComponent::kFlagFinished) == 0) return;
  // A local human's finish counts in any position, other vehicles only in position 0. A rejected
  // vehicle is not latched, so it is tested again on the next poll.
  if (!IsLocalHumanParticipant(m_pVehicle) && Position() != 0) return;
  IsRaceEnded = true;
  Report(ComputeScore());
}

// ---- HighlightConfiguration ----

HighlightConfiguration::~HighlightConfiguration() {
  // The set owns its records. Detectors keep plain pointers to them, so they must be gone, or no
  // longer used, by this point.
  for (HighlightEventDetector::Configuration* c : DetectorsConfig) MemDelete(c);
  DetectorsConfig.Free();
}

// ---- HighlightsDetector ----

const CObjectId& HighlightsDetector::Params::StaticClassID() {
  static const CObjectId s_id("HighlightsDetector::Params");
  return s_id;
}

const CObjectId& HighlightsDetector::StaticClassID() {
  static const CObjectId s_id("HighlightsDetector");
  return s_id;
}

// Each element has its own random state, so its camera draws do not disturb those of other
// vehicles.
HighlightsDetector::HighlightsDetector() : m_iRandom(NewHighlightSeed()) {}

HighlightsDetector::~HighlightsDetector() {
  // Detectors go before ConfigurationSet because each one points to a record that the set deletes.
  for (HighlightEventDetector* d : Detectors) MemDelete(d);
  Detectors.Free();
  MemDelete(ConfigurationSet);
  ConfigurationSet = nullptr;
}

// The returned pointers are not needed; the calls are made for the describing they do. A new
// configuration class needs its line here and in the table at the end of the file.
void HighlightsDetector::DescribeConfigurationClasses() {
  HighlightConfiguration::GetMetadata();
  FallEventDetector::Configuration::GetMetadata();
  OvertakeEventDetector::Configuration::GetMetadata();
  RaceStartEventDetector::Configuration::GetMetadata();
  RaceEndEventDetector::Configuration::GetMetadata();
}

// The caller owns the returned set. A null or empty name means no detectors are wanted and returns
// null without a log entry; only a failed read is logged.
HighlightConfiguration* HighlightsDetector::LoadConfiguration(const char* fileName) {
  if (fileName == nullptr || fileName[0] == 0) return nullptr;
  // Must come before the read, since the file may name any of these classes.
  DescribeConfigurationClasses();
  // The cast relies on the metadata passed to ReadFile being that of HighlightConfiguration.
  auto* set = static_cast<HighlightConfiguration*>(
      VehicleSetupFiles::ReadFile(fileName, nullptr, HighlightConfiguration::GetMetadata()));
  if (set == nullptr) HighlightsLog().Error("the highlight detectors \"%s\" cannot be read", fileName);
  return set;
}

void HighlightsDetector::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                              const PlayElement::Settings* settings, const PlayElement::Params* params) {
  // The base goes first: ParamsAs below takes no params argument and works from what the element
  // already holds.
  PlayElement::Init(component, vehicle, ai, settings, params);
  if (ConfigurationSet != nullptr) return;  // the detectors are made once
  ConfigurationSet = LoadConfiguration(ParamsAs<Params>().ConfigFileName.c_str());
  // A failed load leaves the set null, so the element runs without detectors and a later Init
  // tries again.
  if (ConfigurationSet == nullptr) return;
  Detectors.Reserve(ConfigurationSet->DetectorsConfig.Count());
  for (const HighlightEventDetector::Configuration* c : ConfigurationSet->DetectorsConfig) {
    // Null records and records that make no detector are skipped, so Detectors keeps the file
    // order but may be shorter than DetectorsConfig. Use GetConfiguration, not the index, to get
    // from a detector to its record.
    HighlightEventDetector* detector = c != nullptr ? c->CreateDetector() : nullptr;
    if (detector == nullptr) continue;  // the base record makes none
    detector->Init(this, component, vehicle, ai);
    Detectors.PushBack(detector);
  }
}

// Opens the latches for another run. The configuration, the active flags and the random state are
// kept, so camera draws continue their sequence.
void HighlightsDetector::Reset() {
  for (HighlightEventDetector* d : Detectors) d->Reset();
}

void HighlightsDetector::Update(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  const CZL_PlayManager* play = CZL_PlayManager::GetCurrent();
  // Without a play manager polling still goes on; AddHighlight then has nowhere to store the
  // events.
  if (play != nullptr && play->GetPlayHighlights()) return;
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr || race->Replay) return;
  const int state = race->GetOldRaceState();
  // The finished state is let through as well, so that finished flags seen in that state still
  // reach RaceEndEventDetector.
  if (state != ERaceState_RaceStarted && state != ERaceState_RaceFinished) return;
  for (HighlightEventDetector* d : Detectors) {
    // A detector that is switched off keeps its state frozen and resumes from it when switched on
    // again.
    if (d->IsActive()) d->Update(dt, vehicles, count);
  }
}

HighlightEvent HighlightsDetector::BuildEvent(const HighlightEventDetector::Configuration& c, KIV::int32 score) {
  HighlightEvent event;
  // Comes before the time calculation, which reads event.Duration.
  FillHighlightFromRecord(event, c, score, m_iRandom);
  event.VehicleIndex_Target = m_pVehicle != nullptr ? m_pVehicle->Index : VehicleIndex();
  const CAbsRace* race = GetCurrentRace();
  event.DetectionTime = race != nullptr ? race->RaceTime : 0.0f;
  if (m_pPlayComponent != nullptr) {
    // Half the duration is taken off and the configuration's offset added. At race time 50 with a
    // duration of 6 and an offset of 2 this gives 50 - 3 + 2 = 49. Together with DistanceFromEnd
    // it is what HighlightsManager compares to find overlapping events.
    event.EventRaceTime = m_pPlayComponent->RaceTime - event.Duration * 0.5f + c.TimeOffset;
    event.DistanceFromEnd = m_pPlayComponent->RealDistanceFromFinishLine;
  }
  return event;
}

// The event is built before the manager is looked up, so the camera draw advances the random state
// even when nothing is stored. The manager may also reject the event, which is not reported back
// to the detector.
void HighlightsDetector::AddHighlight(const HighlightEventDetector::Configuration& c, KIV::int32 score) {
  const HighlightEvent event = BuildEvent(c, score);
  if (CZL_PlayManager* play = CZL_PlayManager::GetCurrent()) play->GetHighlights().AddEvent(event);
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* HighlightEventDetector::Configuration::HighlightCameraParams::GetMetadata() {
  using C = HighlightEventDetector::Configuration::HighlightCameraParams;
  // In each description in this file the number after the class equals the count of properties
  // added, so adding a property means changing both.
  return DescribeClass<C, 2>({"HighlightCameraParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CameraName", offsetof(C, CameraName), sizeof(CObjectId));
    p.Add<GReal>("ChancePercentage", offsetof(C, ChancePercentage), sizeof(GReal));
  });
}

KIV::Metadata::Class* HighlightEventDetector::Configuration::GetMetadata() {
  using C = HighlightEventDetector::Configuration;
  return DescribeClass<C, 10, kNotCreatable>(
      {"HighlightEventDetector::Configuration", nullptr, StaticClassID().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
        // GetClassID is virtual, so reading this property through a base pointer gives the id of
        // the actual record class.
        p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
        p.Add<CObjectId>("EventTypeID", offsetof(C, EventTypeID), sizeof(CObjectId));
        p.Add<GReal>("HighlightDuration", offsetof(C, HighlightDuration), sizeof(GReal));
        p.Add<GReal>("TimeOffset", offsetof(C, TimeOffset), sizeof(GReal));
        p.Add<GInt>("EventBaseScore", offsetof(C, EventBaseScore), sizeof(GInt));
        p.Add<GInt>("LapBonus", offsetof(C, LapBonus), sizeof(GInt));
        p.Add<GInt>("HumanBonus", offsetof(C, HumanBonus), sizeof(GInt));
        p.Add<GInt[4]>("PositionBonus", offsetof(C, PositionBonus), sizeof(C::PositionBonus));
        p.Add<GBool>("HumanOnly", offsetof(C, HumanOnly), sizeof(GBool));
        p.AddArray<C::HighlightCameraParams>("Cameras", offsetof(C, Cameras), sizeof(C::Cameras));
      });
}

KIV::Metadata::Class* FallEventDetector::Configuration::GetMetadata() {
  using C = FallEventDetector::Configuration;
  // Asking for the parent's metadata in the arguments means the parent is described before the
  // child. The other derived classes below do the same.
  return DescribeClass<C, 1>({"FallEventDetector::Configuration", HighlightEventDetector::Configuration::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(C, Dummy), sizeof(GReal)); });
}

KIV::Metadata::Class* OvertakeEventDetector::Configuration::GetMetadata() {
  using C = OvertakeEventDetector::Configuration;
  return DescribeClass<C, 2>({"OvertakeEventDetector::Configuration", HighlightEventDetector::Configuration::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("MultiOvertakeScore", offsetof(C, MultiOvertakeScore), sizeof(GInt));
                               p.Add<GReal>("NoDetectTime", offsetof(C, NoDetectTime), sizeof(GReal));
                             });
}

KIV::Metadata::Class* RaceStartEventDetector::Configuration::GetMetadata() {
  using C = RaceStartEventDetector::Configuration;
  return DescribeClass<C, 1>({"RaceStartEventDetector::Configuration", HighlightEventDetector::Configuration::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(C, Dummy), sizeof(GReal)); });
}

KIV::Metadata::Class* RaceEndEventDetector::Configuration::GetMetadata() {
  using C = RaceEndEventDetector::Configuration;
  return DescribeClass<C, 1>({"RaceEndEventDetector::Configuration", HighlightEventDetector::Configuration::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(C, Dummy), sizeof(GReal)); });
}

KIV::Metadata::Class* HighlightEventDetector::GetMetadata() {
  using D = HighlightEventDetector;
  return DescribeClass<D, 2, kNotCreatable>({"HighlightEventDetector", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, D>("ClassID", &D::GetClassID);
                                              // Not flagged as owned, unlike DetectorsConfig
                                              // further down: the record belongs to the
                                              // configuration set.
                                              p.Add<D::Configuration*>("Configuration", offsetof(D, m_pConfiguration),
                                                                       sizeof(void*));
                                            });
}

KIV::Metadata::Class* FallEventDetector::GetMetadata() {
  using D = FallEventDetector;
  return DescribeClass<D, 1, kNotCreatable>(
      {"FallEventDetector", HighlightEventDetector::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("IsFallen", offsetof(D, IsFallen), sizeof(GBool)); });
}

KIV::Metadata::Class* OvertakeEventDetector::GetMetadata() {
  using D = OvertakeEventDetector;
  // These three fields are the whole changing state of the overtake machine, the same ones that
  // Reset clears.
  return DescribeClass<D, 3, kNotCreatable>(
      {"OvertakeEventDetector", HighlightEventDetector::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GBool>("IsOvertaking", offsetof(D, IsOvertaking), sizeof(GBool));
        p.Add<GInt>("LastPosition", offsetof(D, LastPosition), sizeof(GInt));
        p.Add<GReal>("StartOvertakeTime", offsetof(D, StartOvertakeTime), sizeof(GReal));
      });
}

KIV::Metadata::Class* RaceStartEventDetector::GetMetadata() {
  using D = RaceStartEventDetector;
  return DescribeClass<D, 1, kNotCreatable>(
      {"RaceStartEventDetector", HighlightEventDetector::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("IsRaceStarted", offsetof(D, IsRaceStarted), sizeof(GBool)); });
}

KIV::Metadata::Class* RaceEndEventDetector::GetMetadata() {
  using D = RaceEndEventDetector;
  return DescribeClass<D, 1, kNotCreatable>(
      {"RaceEndEventDetector", HighlightEventDetector::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("IsRaceEnded", offsetof(D, IsRaceEnded), sizeof(GBool)); });
}

KIV::Metadata::Class* HighlightConfiguration::GetMetadata() {
  using S = HighlightConfiguration;
  return DescribeClass<S, 1>({"HighlightConfiguration"}, [](ClassProperties& p) {
    // The owned flag matches the destructor, which deletes each record in the array.
    p.AddArray<HighlightEventDetector::Configuration*>("DetectorsConfig", offsetof(S, DetectorsConfig),
                                                       sizeof(S::DetectorsConfig))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* HighlightsDetector::Params::GetMetadata() {
  using P = HighlightsDetector::Params;
  // The described name has no scope marks and so differs from the class id text,
  // "HighlightsDetector::Params". Code that looks the class up must use the matching form.
  return DescribeClass<P, 1>({"HighlightsDetectorParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GString>("ConfigFileName", offsetof(P, ConfigFileName), sizeof(GString));
                             });
}

KIV::Metadata::Class* HighlightsDetector::GetMetadata() {
  using E = HighlightsDetector;
  return DescribeClass<E, 2>({"HighlightsDetector", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<HighlightConfiguration*>("ConfigurationSet", offsetof(E, ConfigurationSet), sizeof(void*));
                               p.AddArray<HighlightEventDetector*>("Detectors", offsetof(E, Detectors), sizeof(E::Detectors));
                             });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedHighlightsDetectorClasses[];
// The initialisers call GetMetadata during start-up, which is the purpose of the table. The extern
// declaration above gives the const array external linkage; without it the array would be private
// to this file.
const KIV::Metadata::Class* const g_forcedHighlightsDetectorClasses[] = {
    HighlightEventDetector::Configuration::HighlightCameraParams::GetMetadata(),
    HighlightEventDetector::Configuration::GetMetadata(),
    FallEventDetector::Configuration::GetMetadata(),
    OvertakeEventDetector::Configuration::GetMetadata(),
    RaceStartEventDetector::Configuration::GetMetadata(),
    RaceEndEventDetector::Configuration::GetMetadata(),
    HighlightEventDetector::GetMetadata(),
    FallEventDetector::GetMetadata(),
    OvertakeEventDetector::GetMetadata(),
    RaceStartEventDetector::GetMetadata(),
    RaceEndEventDetector::GetMetadata(),
    HighlightConfiguration::GetMetadata(),
    HighlightsDetector::Params::GetMetadata(),
    HighlightsDetector::GetMetadata()};

#pragma GCC diagnostic pop
