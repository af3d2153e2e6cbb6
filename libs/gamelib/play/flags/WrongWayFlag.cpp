/*
 * Times how long the vehicle has faced against the track, raises the flag from that time and puts
 * the rider back on the track. Update runs the base cycle first, then refreshes the timer, and
 * then tries two ways back: an immediate respawn where the AI component permits it, or one after a
 * set distance from where the flag went up. CurrentWrongWayTime links the parts: -1 means not
 * riding the wrong way, and values from 0 up are time gathered so far. Lower and both respawn
 * paths restart it at 0.
 */
#include "gamelib/play/flags/WrongWayFlag.h"

#include <bit>
#include <cstddef>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/race/VehicleEvents.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// Facing further from the track direction than this (the cosine) is riding the wrong way.
constexpr float kWrongWayCosine = -0.5f;
constexpr int kSpotRespawnSamplesAhead = 3;
}  // namespace

const CObjectId& WrongWayFlag::Params::StaticClassID() {
  static const CObjectId s_id("WrongWayFlagParams");
  return s_id;
}

const CObjectId& WrongWayFlag::StaticClassID() {
  static const CObjectId s_id("WrongWayFlag");
  return s_id;
}

WrongWayFlag::WrongWayFlag()
    : VehicleFlag("Race/Vehicle/Flags/WrongWayFlagRaised", "Race/Vehicle/Flags/WrongWayFlagLowered") {}

// Releases just the handle this class adds; the base destructor runs afterwards and deals with the
// raised and lowered ones.
WrongWayFlag::~WrongWayFlag() { DeclareVehicleEvent(m_pRespawnedEvent, nullptr); }

const WrongWayFlag::Params& WrongWayFlag::Config() const { return ParamsAs<Params>(); }

void WrongWayFlag::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                        const PlayElement::Settings* settings, const PlayElement::Params* params) {
  VehicleFlag::Init(component, vehicle, ai, settings, params);
  DeclareVehicleEvent(m_pRespawnedEvent, "Race/Vehicle/Flags/WrongWayRespawned");
}

// The idle value of -1 fails against any limit of 0 or more, so turning the right way round lowers
// the flag on the next update without a delay.
bool WrongWayFlag::ShouldBeRaised(float, CZL_BaseVehicle* const*, int) {
  return CurrentWrongWayTime >= Config().MinTimeBeforeRaise;
}

void WrongWayFlag::Raise() {
  VehicleFlag::Raise();
  // Marks where the wrong-way ride began: ApplyDistanceRule measures from this point and looks up
  // the respawn sample nearest to it.
  if (m_pVehicle != nullptr) WrongWayStartPoint = m_pVehicle->m_reference.m_position;
}

// Zeroing the time makes the rider face the wrong way for the full MinTimeBeforeRaise again before
// the flag returns.
void WrongWayFlag::Lower() {
  VehicleFlag::Lower();
  CountedWrongWayDistance = 0.0f;
  CurrentWrongWayTime = 0.0f;
}

void WrongWayFlag::Reset() {
  VehicleFlag::Reset();
  WrongWayStartPoint.SetZero();
  CurrentWrongWayTime = -1.0f;
  CountedWrongWayDistance = 0.0f;
}

bool WrongWayFlag::IsFacingWrongWay() const {
  if (m_pVehicle == nullptr || m_pPlayComponent == nullptr) return false;
  const KIV::GVector3& forward = m_pVehicle->m_reference.GetAxis(2);
  // For unit vectors the limit of -0.5 is an angle of 120 degrees: riding across the track gives 0
  // and does not count, straight back gives -1 and does. A fallen rider is left out, since a bike
  // on the ground may point anywhere.
  const float cosine = forward.Dot(m_pPlayComponent->GetFollower().GetDirection());
  return cosine < kWrongWayCosine && !m_pVehicle->IsRiderFallen();
}

// Uses m_pVehicle without a test, so the caller must have checked it, as Update does. The flag
// need not be up yet; if it is down, the respawn event goes out without a lowered event.
void WrongWayFlag::RespawnOnTheSpot() {
  m_pVehicle->RespawnVehicleOnSpline(false, kSpotRespawnSamplesAhead, nullptr, nullptr);
  FlagAI::SetInPitLane(m_pAIComponent, false);
  FireVehicleEvent(m_pRespawnedEvent);
  CountedWrongWayDistance = 0.0f;
  CurrentWrongWayTime = 0.0f;
  if (Raised) Lower();
}

void WrongWayFlag::ApplyDistanceRule() {
  KIV::GVector3 travelled;
  m_pVehicle->m_reference.m_position.Subtract(WrongWayStartPoint, travelled);
  // This is the straight line from the start point, not the length of the path ridden: moving 30
  // along x and 40 along z counts as 50. It is stored even when Respawn is off.
  CountedWrongWayDistance = travelled.Length();
  const Params& config = Config();
  if (!config.Respawn || CountedWrongWayDistance < config.MaxWrongWayDistanceBeforeRespawn) return;
  if (IsHumanDriven()) {
    const CZL_SampledSpline* spline = m_pPlayComponent->GetFollower().GetSpline();
    // The sample is looked up near the place where the flag went up, so the rider does not keep
    // the ground covered the wrong way. Without a spline the request carries a null sample.
    const CZL_SplineInfo* sample = spline != nullptr ? spline->FindNearestSample(WrongWayStartPoint) : nullptr;
    FlagAI::RequestRespawn(m_pAIComponent, m_pVehicle, sample, 0);
  }
  FireVehicleEvent(m_pRespawnedEvent);
  Lower();
}

// The base call comes first and so judges the time gathered up to the previous update. With
// MinTimeBeforeRaise 2 and dt 0.5, four updates bring the time to 2 and the fifth raises the flag.
void WrongWayFlag::Update(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  VehicleFlag::Update(dt, vehicles, count);
  if (m_pVehicle == nullptr || m_pPlayComponent == nullptr) return;
  const bool wrong = IsFacingWrongWay();
  if (wrong && !FlagAI::IsInPitLane(m_pAIComponent)) {
    // Lifts the idle -1 to 0 before adding; otherwise the first time unit would be spent climbing
    // back to zero.
    if (CurrentWrongWayTime < 0.0f) CurrentWrongWayTime = 0.0f;
    CurrentWrongWayTime += dt;
  } else {
    // The pit lane ends up here too, so facing backwards there neither raises the flag nor keeps
    // it up.
    CurrentWrongWayTime = -1.0f;
  }
  const Params& config = Config();
  // This path waits for neither MinTimeBeforeRaise nor a raised flag: facing the wrong way is
  // enough once the AI component agrees.
  if (wrong && config.Respawn && IsLocalHuman() && !FlagAI::IsInPits(m_pAIComponent) &&
      FlagAI::MayRespawn(m_pAIComponent) && FlagAI::MayRespawnHere(m_pAIComponent, true, true)) {
    RespawnOnTheSpot();
  }
  // After a respawn on the spot Raised is already false, so one update cannot respawn the rider
  // twice.
  if (Raised && wrong) ApplyDistanceRule();
}

void WrongWayFlag::WriteFields(NET::BitRun& run) const {
  VehicleFlag::WriteFields(run);
  // The order of these five values is a contract with ReadState, which picks them out by position.
  run.Reals({CurrentWrongWayTime, WrongWayStartPoint.x, WrongWayStartPoint.y, WrongWayStartPoint.z,
             CountedWrongWayDistance});
}

void WrongWayFlag::ReadState(NET::BitStream& stream) {
  const bool raised = stream.ReadBit();
  float values[5];
  for (float& value : values) value = stream.ReadFloat();
  if (stream.HasFailed()) return;
  // Must come before the assignments below: Raise overwrites the start point and Lower zeroes the
  // time and distance, which would wipe out the values just read.
  ApplyReadRaised(raised);
  CurrentWrongWayTime = values[0];
  WrongWayStartPoint.SetComponents(values[1], values[2], values[3]);
  CountedWrongWayDistance = values[4];
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* WrongWayFlag::Params::GetMetadata() {
  using P = WrongWayFlag::Params;
  // The 4 has to match the number of Add calls below.
  return DescribeClass<P, 4>(
      {"WrongWayFlagParams", VehicleFlag::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("MinTimeBeforeRaise", offsetof(P, MinTimeBeforeRaise), sizeof(GReal));
        p.Add<GReal>("MaxWrongWayDistanceBeforeRespawn", offsetof(P, MaxWrongWayDistanceBeforeRespawn), sizeof(GReal));
        p.Add<GReal>("MaxWrongWayPitLaneDistanceBeforeRespawn", offsetof(P, MaxWrongWayPitLaneDistanceBeforeRespawn),
                     sizeof(GReal));
        p.Add<GBool>("Respawn", offsetof(P, Respawn), sizeof(GBool));
      });
}

KIV::Metadata::Class* WrongWayFlag::GetMetadata() {
  using E = WrongWayFlag;
  return DescribeClass<E, 3>({"WrongWayFlag", VehicleFlag::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("CurrentWrongWayTime", offsetof(E, CurrentWrongWayTime), sizeof(GReal));
                               p.Add<GVector3>("WrongWayStartPoint", offsetof(E, WrongWayStartPoint),
                                               sizeof(KIV::GVector3));
                               p.Add<GReal>("CountedWrongWayDistance", offsetof(E, CountedWrongWayDistance),
                                            sizeof(GReal));
                             });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedWrongWayFlagClasses[];
const KIV::Metadata::Class* const g_forcedWrongWayFlagClasses[] = {
    WrongWayFlag::Params::GetMetadata(),
    WrongWayFlag::GetMetadata()};

#pragma GCC diagnostic pop
