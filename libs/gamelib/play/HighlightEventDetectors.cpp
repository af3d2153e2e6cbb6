/*
 * Turns race events into scored highlight events. A Params record creates its detector, which
 * keeps a pointer to the record; the detector is given its owner and race, and Subscribe attaches
 * it to the event path named in the record. A raised event is reduced to a vehicle index and
 * passed to Handle, which scores it, fills a HighlightEvent and reports it to the owner. The race
 * and vehicle detectors differ in how they find that index and which events they ignore. The
 * reflection code at the end describes the records and detectors by field offset.
 */
#include "gamelib/play/HighlightEventDetectors.h"

#include <algorithm>
#include <cstddef>

#include "gamelib/play/HighlightRecord.h"
#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// ---- HighlightBaseEventDetector ----

const CObjectId& HighlightBaseEventDetector::Params::StaticClassID() {
  // A local static is built on the first call, so the identifier is ready even when the start-up
  // objects at the end ask for it before the program's entry.
  static const CObjectId s_id("HighlightBaseEventDetector::Params");
  return s_id;
}

const CObjectId& HighlightBaseEventDetector::StaticClassID() {
  static const CObjectId s_id("HighlightBaseEventDetector");
  return s_id;
}

// The record is kept by pointer and not copied, so it must outlive the detector. The seed starts
// this detector's own sequence of camera draws.
HighlightBaseEventDetector::HighlightBaseEventDetector(const Params* params)
    : m_pParams(params), m_iRandom(NewHighlightSeed()) {}

CZL_BaseVehicle* HighlightBaseEventDetector::GetVehicle(int vehicleIndex) const {
  const CAbsVehicleData* data = m_pRace != nullptr ? m_pRace->GetVehicleData(vehicleIndex) : nullptr;
  return data != nullptr ? data->Vehicle : nullptr;
}

// A result that is not null also proves that the race and the vehicle exist. Handle relies on this
// before it scores and fills.
const CAbsVehicleResults* HighlightBaseEventDetector::ResultsOf(int vehicleIndex) const {
  const CAbsVehicleData* data = m_pRace != nullptr ? m_pRace->GetVehicleData(vehicleIndex) : nullptr;
  return data != nullptr && data->Vehicle != nullptr ? data->Results : nullptr;
}

// With iLap 1, iPos 5, LapBonus 10, PositionBonus {40, 30, 20, 10}, PodiumBonus {100, 50, 25, 0},
// EventBaseScore 200 and HumanBonus 500, a human scores 2 x 10 + 30 + 200 + 500 + 0 = 750. The
// position group is 5 / 4 = 1, while the podium index stops at 3, so the last podium entry serves
// iPos 3 and everything behind it.
KIV::int32 HighlightBaseEventDetector::ComputeScore(int vehicleIndex) const {
  const CZL_BaseVehicle* vehicle = GetVehicle(vehicleIndex);
  const CAbsVehicleResults* results = ResultsOf(vehicleIndex);
  if (vehicle == nullptr || results == nullptr || m_pParams == nullptr) return 0;
  const Params& c = *m_pParams;
  // Positions below the leader's (never set by the standings) count as the leader's.
  const int pos = std::max(results->iPos, 0);
  const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  // A vehicle without a physics component counts as not human and gets no HumanBonus.
  const bool human = physics != nullptr && (physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
  return HighlightRecordScore(c, results->iLap, pos, human) + c.PodiumBonus[std::min(pos, 3)];
}

void HighlightBaseEventDetector::FillEvent(HighlightEvent& event, int vehicleIndex, KIV::int32 score) {
  const CZL_BaseVehicle* vehicle = GetVehicle(vehicleIndex);
  // A vehicle is found only through the race, so past this check m_pRace can be used without a
  // test of its own.
  if (vehicle == nullptr || m_pParams == nullptr) return;
  const Params& c = *m_pParams;
  // Must come before the race time below, which uses the Duration set here. Each call also
  // advances m_iRandom through the camera draw.
  FillHighlightFromRecord(event, c, score, m_iRandom);
  event.VehicleIndex_Target = vehicleIndex;
  event.DetectionTime = m_pRace->RaceTime;
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
  // Without a play component, EventRaceTime and DistanceFromEnd keep the values the caller's event
  // already had.
  if (play != nullptr) {
    // Moves the time back by half the clip and never below the race start. With a Duration of 6
    // and a TimeOffset of 0, race time 20 gives 17, while race time 2 gives -1, raised to 0.
    event.EventRaceTime = std::max(play->RaceTime - event.Duration * 0.5f + c.TimeOffset, 0.0f);
    event.DistanceFromEnd = play->RealDistanceFromFinishLine;
  }
  event.FadeTime = c.FadeTime;
}

void HighlightBaseEventDetector::Report(const HighlightEvent& event) const {
  if (m_pParams == nullptr || m_pOwner == nullptr) return;
  // The comparison is strict: with an InactivityTime of 5, a detection at exactly 5 is dropped.
  // The default of -1 lets a detection at race time 0 through.
  if (event.DetectionTime > m_pParams->InactivityTime) m_pOwner->AddHighlight(event);
}

// The common end of both event paths. ComputeScore is virtual, so a derived detector can change
// the score and keep the filling and reporting.
void HighlightBaseEventDetector::Handle(int vehicleIndex) {
  // Without the race (before the element's Setup) or a results record there is nothing to score.
  if (ResultsOf(vehicleIndex) == nullptr) return;
  HighlightEvent event;
  FillEvent(event, vehicleIndex, ComputeScore(vehicleIndex));
  Report(event);
}

// ---- HighlightRaceEventDetector ----

const CObjectId& HighlightRaceEventDetector::Params::StaticClassID() {
  static const CObjectId s_id("HighlightRaceEventDetector::Params");
  return s_id;
}

HighlightBaseEventDetector* HighlightRaceEventDetector::Params::CreateDetector() const {
  // The new detector points back to this record for its configuration.
  return MemNew<HighlightRaceEventDetector>(this);
}

const CObjectId& HighlightRaceEventDetector::StaticClassID() {
  static const CObjectId s_id("HighlightRaceEventDetector");
  return s_id;
}

HighlightRaceEventDetector::HighlightRaceEventDetector(const Params* params) : HighlightBaseEventDetector(params) {
  // Bind only ties the handler to this object and method; the event path is chosen later, in
  // Subscribe.
  m_Handler.Bind(this, &HighlightRaceEventDetector::OnEvent);
}

// Leaving here, while the object is still whole, keeps a later event from calling a destroyed
// detector.
HighlightRaceEventDetector::~HighlightRaceEventDetector() { m_Handler.Leave(); }

void HighlightRaceEventDetector::Subscribe() {
  // Without a record there is no event name, so the detector stays unsubscribed.
  if (m_pParams != nullptr) m_Handler.Subscribe(m_pParams->EventName.c_str(), CAbsRace::RaceEventParams::GetMetadata());
}

// A race-wide event names no vehicle, so its parameters are not read and the index of the first
// local player is looked up instead.
void HighlightRaceEventDetector::OnEvent(CAbsRace::RaceEventParams&) {
  if (m_pRace == nullptr) return;
  const CAbsVehicleData* human = m_pRace->GetLocalPlayerData(0);
  // Index 0 also stands when there is no local player with a vehicle or no entry matches. Handle
  // then still ignores it if that entry has no results.
  int index = 0;
  if (human != nullptr && human->Vehicle != nullptr) {
    for (int i = 0; i < CAbsRace::kMaxVehicles; ++i) {
      // Entries are compared by address, because the player's data is the same object as its entry
      // in the race.
      if (m_pRace->GetVehicleData(i) == human) {
        index = i;
        break;
      }
    }
  }
  Handle(index);
}

// ---- HighlightVehicleEventDetector ----

const CObjectId& HighlightVehicleEventDetector::Params::StaticClassID() {
  static const CObjectId s_id("HighlightVehicleEventDetector::Params");
  return s_id;
}

HighlightBaseEventDetector* HighlightVehicleEventDetector::Params::CreateDetector() const {
  return MemNew<HighlightVehicleEventDetector>(this);
}

const CObjectId& HighlightVehicleEventDetector::StaticClassID() {
  static const CObjectId s_id("HighlightVehicleEventDetector");
  return s_id;
}

// The same record is kept a second time under its own type, so that EnableAfterFinishLine can be
// read without a cast.
HighlightVehicleEventDetector::HighlightVehicleEventDetector(const Params* params)
    : HighlightBaseEventDetector(params), m_pVehicleParams(params) {
  m_Handler.Bind(this, &HighlightVehicleEventDetector::OnAnyEvent);
}

HighlightVehicleEventDetector::~HighlightVehicleEventDetector() { m_Handler.Leave(); }

void HighlightVehicleEventDetector::Subscribe() {
  if (m_pParams != nullptr) m_Handler.Subscribe(m_pParams->EventName.c_str(), CAbsRace::VehicleEventParams::GetMetadata());
}

// The check has to come before the cast: params is an untyped pointer, and only paramClass tells
// what it points to. Classes derived from VehicleEventParams are accepted too.
void HighlightVehicleEventDetector::OnAnyEvent(EventRegistry::EventNode*, const KIV::Metadata::Class* paramClass,
                                               void* params) {
  if (params == nullptr || paramClass == nullptr || !paramClass->IsA(CAbsRace::VehicleEventParams::GetMetadata())) return;
  OnEvent(*static_cast<CAbsRace::VehicleEventParams*>(params));
}

// Filters out events of vehicles that have already finished, unless the record allows them.
void HighlightVehicleEventDetector::OnEvent(CAbsRace::VehicleEventParams& params) {
  const int v = params.m_iVehicleIndex;
  const CAbsVehicleResults* results = ResultsOf(v);
  if (results == nullptr) return;
  // Both flags are needed: a vehicle with bFinish set but not m_bFinishedOnTrack is still handled.
  const bool afterFinish = results->bFinish && results->m_bFinishedOnTrack;
  if (afterFinish && (m_pVehicleParams == nullptr || !m_pVehicleParams->EnableAfterFinishLine)) return;
  Handle(v);
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* HighlightBaseEventDetector::Params::HighlightCameraParams::GetMetadata() {
  using C = HighlightBaseEventDetector::Params::HighlightCameraParams;
  return DescribeClass<C, 2>({"HighlightBaseEventDetector::Params::HighlightCameraParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CameraName", offsetof(C, CameraName), sizeof(CObjectId));
    p.Add<GReal>("ChancePercentage", offsetof(C, ChancePercentage), sizeof(GReal));
  });
}

// The base record is marked as not creatable, matching its CreateDetector, which returns null.
// Fields added here must also raise the count of 14, which includes the ClassID getter.
KIV::Metadata::Class* HighlightBaseEventDetector::Params::GetMetadata() {
  using C = HighlightBaseEventDetector::Params;
  return DescribeClass<C, 14, kNotCreatable>(
      {"HighlightBaseEventDetector::Params", nullptr, StaticClassID().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
        // GetClassID is virtual, so the value read is that of the object's real class, even
        // through the base description.
        p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
        p.Add<GString>("EventName", offsetof(C, EventName), sizeof(GString));
        p.Add<CObjectId>("EventTypeID", offsetof(C, EventTypeID), sizeof(CObjectId));
        p.Add<GReal>("HighlightDuration", offsetof(C, HighlightDuration), sizeof(GReal));
        p.Add<GReal>("TimeOffset", offsetof(C, TimeOffset), sizeof(GReal));
        p.Add<GInt>("EventBaseScore", offsetof(C, EventBaseScore), sizeof(GInt));
        p.Add<GInt>("LapBonus", offsetof(C, LapBonus), sizeof(GInt));
        p.Add<GInt>("HumanBonus", offsetof(C, HumanBonus), sizeof(GInt));
        // The size covers the whole array of four, which matches the highest index of 3 used in
        // scoring.
        p.Add<GInt[4]>("PodiumBonus", offsetof(C, PodiumBonus), sizeof(C::PodiumBonus));
        p.Add<GInt[4]>("PositionBonus", offsetof(C, PositionBonus), sizeof(C::PositionBonus));
        p.Add<GBool>("HumanOnly", offsetof(C, HumanOnly), sizeof(GBool));
        p.AddArray<C::HighlightCameraParams>("Cameras", offsetof(C, Cameras), sizeof(C::Cameras));
        p.Add<GReal>("FadeTime", offsetof(C, FadeTime), sizeof(GReal));
        p.Add<GReal>("InactivityTime", offsetof(C, InactivityTime), sizeof(GReal));
      });
}

// Passing the base description as parent means that only the field added by this class is listed
// here.
KIV::Metadata::Class* HighlightRaceEventDetector::Params::GetMetadata() {
  using C = HighlightRaceEventDetector::Params;
  return DescribeClass<C, 1>({"HighlightRaceEventDetector::Params", HighlightBaseEventDetector::Params::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(C, Dummy), sizeof(GReal)); });
}

KIV::Metadata::Class* HighlightVehicleEventDetector::Params::GetMetadata() {
  using C = HighlightVehicleEventDetector::Params;
  return DescribeClass<C, 1>({"HighlightVehicleEventDetector::Params", HighlightBaseEventDetector::Params::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GBool>("EnableAfterFinishLine", offsetof(C, EnableAfterFinishLine), sizeof(GBool));
                             });
}

KIV::Metadata::Class* HighlightBaseEventDetector::GetMetadata() {
  using D = HighlightBaseEventDetector;
  // The detectors are not creatable through reflection: their constructors need a record, which
  // CreateDetector supplies.
  return DescribeClass<D, 2, kNotCreatable>({"HighlightBaseEventDetector", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, D>("ClassID", &D::GetClassID);
                                              // Describes the pointer to the record, hence the
                                              // size of a pointer and not of Params.
                                              p.Add<D::Params*>("Configuration", offsetof(D, m_pParams), sizeof(void*));
                                            });
}

KIV::Metadata::Class* HighlightRaceEventDetector::GetMetadata() {
  using D = HighlightRaceEventDetector;
  return DescribeClass<D, 1, kNotCreatable>(
      {"HighlightRaceEventDetector", HighlightBaseEventDetector::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(D, Dummy), sizeof(GReal)); });
}

KIV::Metadata::Class* HighlightVehicleEventDetector::GetMetadata() {
  using D = HighlightVehicleEventDetector;
  return DescribeClass<D, 1, kNotCreatable>(
      {"HighlightVehicleEventDetector", HighlightBaseEventDetector::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(D, Dummy), sizeof(GReal)); });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedHighlightEventDetectorsClasses[];
// Each initializer calls GetMetadata before the program's entry. The order of the entries does not
// decide which base is described first, since a derived class asks for its parent's description
// itself.
const KIV::Metadata::Class* const g_forcedHighlightEventDetectorsClasses[] = {
    HighlightBaseEventDetector::Params::HighlightCameraParams::GetMetadata(),
    HighlightBaseEventDetector::Params::GetMetadata(),
    HighlightRaceEventDetector::Params::GetMetadata(),
    HighlightVehicleEventDetector::Params::GetMetadata(),
    HighlightBaseEventDetector::GetMetadata(),
    HighlightRaceEventDetector::GetMetadata(),
    HighlightVehicleEventDetector::GetMetadata()};

#pragma GCC diagnostic pop
