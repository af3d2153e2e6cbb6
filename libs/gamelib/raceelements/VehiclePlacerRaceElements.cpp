/*
 * Puts vehicles at computed spots on a track spline, or switches them on and off, when a race
 * element is entered, left or hears a race event. A distance or an even share of the spline picks
 * a sample; its point and direction place the physics, and the AI and play followers are then
 * brought to the same position. The placing element also drives the race's pause, restart and
 * start, and two flags carry its pause state from activation to the next update and to the exit.
 * The configurations are built by class id and described field by field at the end.
 */
#include "gamelib/raceelements/VehiclePlacerRaceElements.h"

#include "genericlib/queries/QueryResultAccess.h"

#include <cstddef>

#include "ai/AIComponent.h"
#include "genericlib/math/CameraMath.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

const KIV::LogContext& PlacerLog() {
  static const KIV::LogContext log("/GAME/vehiclePlacer");
  return log;
}

const KIV::GVector3 kUp{0.0f, 1.0f, 0.0f};

// Null for a null vehicle and also for a play component of another class, so callers need just one
// check.
CZL_PlayComponent* PlayOf(CZL_BaseVehicle* vehicle) {
  return vehicle != nullptr ? dynamic_cast<CZL_PlayComponent*>(vehicle->GetPlayComponent()) : nullptr;
}

// The class id is checked before the static_cast, which itself checks nothing; a component of
// another kind gives null.
CZL_AIComponent* AIOf(CZL_BaseVehicle* vehicle) {
  GameObjectComponent* component = vehicle != nullptr ? vehicle->GetAIComponent() : nullptr;
  return component != nullptr && component->IsOfKind(CZL_AIComponent::GetStaticClassID())
             ? static_cast<CZL_AIComponent*>(component)
             : nullptr;
}

// ResetFollowersAt hands back two vectors that placement has no use for, so they are dropped here.
void ResetAIFollowers(CZL_AIComponent& ai, const KIV::GVector3& position) {
  KIV::GVector3 main;
  KIV::GVector3 change;
  ai.ResetFollowersAt(position, main, change);
}

KIV::GVector3 Add(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The frame of a spline sample: at its point, looking along the track (the side turned a quarter).
void SampleFrame(KIV::GMatrix& frame, const CZL_SplineInfo& sample) {
  // A quarter turn about the vertical: a Side of (1, 0, 0) gives ahead (0, 0, 1). The height part
  // is carried over unturned.
  const KIV::GVector3 ahead{-sample.Side.z, sample.Side.y, sample.Side.x};
  LookAtFrame::Set(frame, sample.Point, Add(sample.Point, ahead), kUp);
}

// Stands the vehicle on the sample's ground facing direction, one unit above position.
void StandAt(CZL_PhysicsComponent& physics, const KIV::GVector3& position, const KIV::GVector3& direction) {
  physics.PlaceAt(position, direction, -1);
  physics.Translate(position, direction, kUp);
}

CZL_BaseVehicle* FirstLocalHumanVehicle(const CAbsRace* race) {
  if (race == nullptr) return nullptr;
  const CAbsVehicleData* data = race->GetLocalPlayerData(0);
  return data != nullptr ? data->Vehicle : nullptr;
}

}  // namespace

namespace VehiclePlacer {
// The argument is unnamed because only its type matters: it picks this overload for the enum. The
// names are the texts for the four values, so a new enumerator needs an item here and a higher
// count.
const KIV::Metadata::Enum* GetEnumMetadata(DistanceReference) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"FromSplineStart", 0}, {"FromSplineEnd", 1}, {"FromStartLine", 2}, {"FromEndLine", 3}};
  static const KIV::Metadata::Enum s_enum("VehiclePlacer::DistanceReference", kItems, 4);
  return &s_enum;
}
}  // namespace VehiclePlacer

// ---- configurations

#define ZEPH_PLACER_CONFIG_IDS(Element, idText)                                               \
  const KIV::uint64& Element::Config::StaticClassID() {                                       \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(idText);                           \
    return s_id;                                                                              \
  }                                                                                           \
  const KIV::uint64& Element::Config::GetClassID() const { return StaticClassID(); }          \
  RaceElement* Element::Config::CreateElement() const { return MemNew<Element>(); }

// Each use gives a Config its class id, worked out from the text once on the first call, and a
// CreateElement that makes the matching element. Changing a text changes the id.
ZEPH_PLACER_CONFIG_IDS(VehiclePlacerRaceElement, "VehiclePlacerRaceElementConfig")
ZEPH_PLACER_CONFIG_IDS(QualificationVehiclePlacerRaceElement, "QualificationVehiclePlacerRaceElementConfig")
ZEPH_PLACER_CONFIG_IDS(ShowAndActivateVehiclesElement, "ShowAndActivateVehiclesElementConfig")

#undef ZEPH_PLACER_CONFIG_IDS

// ---- vehicle placer

CAbsRace* VehiclePlacerRaceElement::Race() const { return m_pRace != nullptr ? m_pRace : GetCurrentRace(); }

// The list is emptied first, so a query that fails to parse leaves no vehicles from an earlier
// call. The parse here serves to tell a malformed query from one that finds nothing; the
// collecting call takes the text again.
void VehiclePlacerRaceElement::QueryVehicles(const char* text, KIV::CGrowableArray<CZL_BaseVehicle*>& out) {
  out.Clear();
  KIV::MetadataQuery query;
  if (!query.Init(text, nullptr)) {
    PlacerLog().Warning("%s: the query \"%s\" does not parse", __func__, text);
    return;
  }
  // Only what the query says is a vehicle is one: anything else would be taken for one.
  if (CollectMetadataQueryResults(text, out, CZL_BaseVehicle::GetMetadata()) == 0) {
    PlacerLog().Warning("%s: \"%s\" finds no vehicles", __func__, text);
  }
}

// Turns the distance into a spline sample, builds position and facing from it, then moves physics
// and followers there. Nothing is changed until the vehicle, its components, the spline and the
// sample are all known to exist, so a false result leaves the vehicle where it was.
bool VehiclePlacerRaceElement::PlaceVehicle(CZL_BaseVehicle* vehicle, float distance, int reference,
                                            const KIV::GVector3& offset, float angle) {
  CZL_PlayComponent* play = PlayOf(vehicle);
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetFollower().GetSpline() : nullptr;
  if (spline == nullptr || physics == nullptr) return false;
  const float length = spline->Length;
  float x = length - distance;
  switch (reference) {
    case VehiclePlacer::FromSplineEnd:
      x = distance;
      break;
    case VehiclePlacer::FromStartLine:
      x = play->StartPosDistanceFromEnd - distance;
      break;
    case VehiclePlacer::FromEndLine:
      x = play->FinishLineDistanceFromEnd + distance;
      break;
    default:
      break;
  }
  const CZL_SplineInfo* sample = spline->GetSample(spline->GetSampleIndexAtDistance(x));
  if (sample == nullptr) return false;
  play->InitLaps();
  // The highest lap is read after InitLaps, so SetLaps passes on the value InitLaps leaves.
  play->SetLaps(999, play->GetHighestLap());
  KIV::GVector3 forward;
  // The facing comes from this sample and the next one; the wrapped lookup gives the last sample a
  // successor too.
  spline->GetSampleWrapped(sample, 1)->Point.Subtract(sample->Point, forward);
  // Two samples at the same point give a zero vector, which cannot be normalized and stays zero.
  if (forward.Length() > 0.0f) forward.Normalize();
  KIV::GMatrix frame;
  SampleFrame(frame, *sample);
  KIV::GVector3 position;
  // The offset is read in the sample's frame, so it follows the track's bends: x = 2 shifts the
  // vehicle two units across the track wherever the sample lies.
  KIV::GMatrix::TransformCoord(position, offset, frame);
  KIV::GMatrix turn;
  // The angle is in radians here and turns the facing alone; the position above does not depend on
  // it.
  KIV::GMatrix::FromUnitAxisAngle(kUp, turn, angle);
  KIV::GVector3 direction;
  forward.Rotated(turn, direction);
  if (CZL_AIComponent* ai = AIOf(vehicle)) ResetAIFollowers(*ai, position);
  StandAt(*physics, position, direction);
  play->UpdateFollowerTo(position);
  CAbsRace* race = Race();
  // When several vehicles are placed in one activation, the first resumes a paused race. Later
  // ones that find it running skip this block and leave the flag set.
  if (race != nullptr && race->IsPaused()) {
    // The race runs one update with the vehicle placed; the next Update pauses it again.
    race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
    m_bPendingRepause = true;
  }
  return true;
}

// Vehicles are handled first, then the restart and start, and the pause switches last, so the
// pause asked for is applied after those calls.
void VehiclePlacerRaceElement::Activate(void* context) {
  RaceElement::Activate(context);
  const Config* config = PlacerConfig();
  CAbsRace* race = Race();
  if (config == nullptr) return;
  const float angle = config->PlaceAngle * kDegreesToRadians;
  if (!config->TargetVehicle.IsEmpty()) {
    KIV::CGrowableArray<CZL_BaseVehicle*> vehicles;
    QueryVehicles(config->TargetVehicle.c_str(), vehicles);
    float distance = config->PlaceDist;
    for (CZL_BaseVehicle* vehicle : vehicles) {
      // Disabling wins when both enter switches are set, and either switch replaces the placement
      // altogether.
      if (config->DisableVehicleOnEnter) {
        vehicle->SetActive(false);
      } else if (config->EnableVehicleOnEnter) {
        vehicle->SetActive(true);
      } else {
        PlaceVehicle(vehicle, distance, config->PlaceReference, config->PlaceOffset, angle);
        // The step is added even when a placement failed, so a skipped vehicle leaves a gap. With
        // distance 10 and step 10 the vehicles go to 10, 20 and 30, and the third keeps 30 if the
        // second cannot be placed.
        distance += config->PlaceStep;
      }
    }
  } else {
    // The enter switches apply to queried vehicles, not to this one. There may be no local human;
    // PlaceVehicle turns a null vehicle down.
    PlaceVehicle(FirstLocalHumanVehicle(race), config->PlaceDist, config->PlaceReference, config->PlaceOffset, angle);
  }
  if (race == nullptr) return;
  if (config->RestartRace) race->Restart(false);
  if (config->SetResetRace) race->StartRace();
  bool pause = false;
  // Pausing wins over resuming when both are set. With neither, the method ends here and the saved
  // state is not touched.
  if (config->SetRaceInPause) {
    pause = true;
  } else if (!config->SetRaceNotInPause) {
    return;
  }
  // Must be read before SetPause overwrites it. Deactivate uses it under the same two switches.
  m_bSavedPause = race->IsPaused();
  race->SetPause(pause, pause ? CAbsRace::ePAUSETYPE_INRACE : CAbsRace::ePAUSETYPE_NOPAUSE);
}

int VehiclePlacerRaceElement::Update(const StepInfo*) {
  if (!m_bPendingRepause) return 0;
  // Cleared before pausing, so one placement leads to one repause and later updates do nothing.
  m_bPendingRepause = false;
  if (CAbsRace* race = Race()) race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  return 0;
}

int VehiclePlacerRaceElement::Deactivate(void* context) {
  const Config* config = PlacerConfig();
  CAbsRace* race = Race();
  if (config != nullptr) {
    if (!config->TargetVehicle.IsEmpty() && (config->DisableVehicleOnExit || config->EnableVehicleOnExit)) {
      KIV::CGrowableArray<CZL_BaseVehicle*> vehicles;
      // The query runs again, so the switch reaches the vehicles that match at exit, which need
      // not be those found on entering.
      QueryVehicles(config->TargetVehicle.c_str(), vehicles);
      // Disabling wins here too: with both exit switches set the vehicles go inactive, and with
      // only the enable switch they go active.
      for (CZL_BaseVehicle* vehicle : vehicles) vehicle->SetActive(!config->DisableVehicleOnExit);
    }
    if (race != nullptr) {
      if (config->SetResetRace) race->StartRace();
      if (config->RestartRace) race->Restart(false);
      if (config->SetRaceInPause || config->SetRaceNotInPause) {
        // A change first, so that the second call always tells its pause or resume.
        const bool saved = m_bSavedPause;
        // With a saved pause the calls are resume, then pause; with a race that was running they
        // are pause, then resume.
        race->SetPause(!saved, saved ? CAbsRace::ePAUSETYPE_NOPAUSE : CAbsRace::ePAUSETYPE_INRACE);
        race->SetPause(saved, saved ? CAbsRace::ePAUSETYPE_INRACE : CAbsRace::ePAUSETYPE_NOPAUSE);
      }
    }
  }
  return RaceElement::Deactivate(context);
}

// ---- qualification placer

void QualificationVehiclePlacerRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  m_pPlacerRace = race;
  // OnRaceStart works from this stored manager and does not ask the race again, so Init has to run
  // with a race first. Without one the pointer is null and race starts place nothing.
  m_pVehicleManager = race != nullptr ? race->GetVehicleManager() : nullptr;
}

void QualificationVehiclePlacerRaceElement::Activate(void* context) {
  RaceElement::Activate(context);
  // Both handlers are bound before they subscribe, so an event finds its method in place. Start
  // and restart run the same placement.
  m_StartHandler.Bind(this, &QualificationVehiclePlacerRaceElement::OnRaceStart);
  m_RestartHandler.Bind(this, &QualificationVehiclePlacerRaceElement::OnRaceStart);
  m_StartHandler.Subscribe("Race/LifeTime/Start");
  m_RestartHandler.Subscribe("Race/LifeTime/Restart");
}

void QualificationVehiclePlacerRaceElement::OnRaceStart() {
  if (m_pVehicleManager == nullptr) return;
  const auto* play = dynamic_cast<const CZL_PlayManager*>(m_pVehicleManager->GetPlayManager());
  const CZL_SampledSpline* guidance = play != nullptr ? play->FindSpline(CObjectId("AIGuidanceSpline")) : nullptr;
  if (guidance == nullptr) {
    PlacerLog().Warning("%s: the track has no \"AIGuidanceSpline\"; nothing is placed", __func__);
    return;
  }
  static const CObjectId kIdealSpline("AIIdealSpline");
  const int count = m_pVehicleManager->GetVehicleCount();
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i);
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    // Four vehicles on a spline 1000 long go to 0, 250, 500 and 750. The fraction stays below 1,
    // so the last vehicle is not sent to the full length, and a count of zero never reaches this
    // division.
    const float fraction = static_cast<float>(i) / static_cast<float>(count);
    const CZL_SplineInfo* sample = guidance->GetSample(guidance->GetSampleIndexAtDistance(guidance->Length * fraction));
    // A skipped vehicle keeps its share of the spline, because the fraction depends on its index;
    // the others do not close up.
    if (physics == nullptr || sample == nullptr) continue;
    // The sample frame's position is the sample's point.
    const KIV::GVector3 position = sample->Point;
    StandAt(*physics, position, sample->Tangent);
    if (CZL_AIComponent* ai = AIOf(vehicle)) {
      // The ideal spline is selected and the followers are reset before the racing-line state is
      // requested, so the state is asked for with both already set.
      ai->SelectSpline(kIdealSpline, true);
      ResetAIFollowers(*ai, position);
      ai->RequestStateByName("FollowRacingLine");
    }
    // Runs for vehicles without an AI as well, so the play follower agrees with the new position.
    if (CZL_PlayComponent* component = PlayOf(vehicle)) component->UpdateFollowerTo(position);
  }
}

// ---- show and activate

void ShowAndActivateVehiclesElement::Activate(void* context) {
  RaceElement::Activate(context);
  // An element that was given no race works on the current one; with neither, nothing happens.
  CAbsRace* race = m_pRace != nullptr ? m_pRace : GetCurrentRace();
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (vehicles == nullptr) return;
  for (int i = 0; i < vehicles->GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
    // The manager's list may hold empty entries, so each is checked before use.
    if (vehicle == nullptr) continue;
    vehicle->SetVisible(true);
    vehicle->SetActive(true);
  }
}

// ---- reflection

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* VehiclePlacerRaceElement::Config::GetMetadata() {
  using C = VehiclePlacerRaceElement::Config;
  // The 14 equals the number of Add calls below and has to change with them. Fields are reached by
  // byte offset and size, so each entry must name the member's real type.
  return DescribeClass<C, 14>(
      {"VehiclePlacerRaceElement", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("TargetVehicle", offsetof(C, TargetVehicle), sizeof(GString));
        p.Add<GReal>("PlaceDist", offsetof(C, PlaceDist), sizeof(GReal));
        p.Add<GReal>("PlaceStep", offsetof(C, PlaceStep), sizeof(GReal));
        p.Add<GVector3>("PlaceOffset", offsetof(C, PlaceOffset), sizeof(KIV::GVector3));
        p.Add<GReal>("PlaceAngle", offsetof(C, PlaceAngle), sizeof(GReal));
        p.Add<VehiclePlacer::DistanceReference>("PlaceReference", offsetof(C, PlaceReference),
                                                sizeof(VehiclePlacer::DistanceReference));
        p.Add<GBool>("DisableVehicleOnEnter", offsetof(C, DisableVehicleOnEnter), sizeof(GBool));
        p.Add<GBool>("DisableVehicleOnExit", offsetof(C, DisableVehicleOnExit), sizeof(GBool));
        p.Add<GBool>("EnableVehicleOnEnter", offsetof(C, EnableVehicleOnEnter), sizeof(GBool));
        p.Add<GBool>("EnableVehicleOnExit", offsetof(C, EnableVehicleOnExit), sizeof(GBool));
        p.Add<GBool>("SetRaceNotInPause", offsetof(C, SetRaceNotInPause), sizeof(GBool));
        p.Add<GBool>("SetRaceInPause", offsetof(C, SetRaceInPause), sizeof(GBool));
        p.Add<GBool>("SetResetRace", offsetof(C, SetResetRace), sizeof(GBool));
        p.Add<GBool>("RestartRace", offsetof(C, RestartRace), sizeof(GBool));
      });
}

KIV::Metadata::Class* QualificationVehiclePlacerRaceElement::Config::GetMetadata() {
  using C = QualificationVehiclePlacerRaceElement::Config;
  return DescribeClass<C, 1>({"QualificationVehiclePlacerRaceElementConfig", RaceElement::Config::GetMetadata(),
                              StaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* ShowAndActivateVehiclesElement::Config::GetMetadata() {
  using C = ShowAndActivateVehiclesElement::Config;
  // One property is described, hence the count of 1.
  return DescribeClass<C, 1>(
      {"ShowAndActivateVehiclesElement", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("m_Unused", offsetof(C, m_Unused), sizeof(GBool)); });
}

#pragma GCC diagnostic pop
