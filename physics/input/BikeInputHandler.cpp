/*
 * Turns the rider's demands and the bike's motion into controls, and keeps the state that joins
 * one step to the next. MeasureVehicle saves the raw demands and derives lean and slide angle;
 * ShapeRiderDemand then blends the position demand with m_riderElevation, which ApplyToVehicle
 * stored earlier and also hands to the rider. HandleReverse has the last word on pushing back, and
 * ApplyToVehicle clears the body demands while it lasts. Reset must run before use, because it
 * finds the rider and takes the lean limit from the record. The network methods carry this state
 * in a fixed field order that writers and readers share.
 */
#include "physics/input/BikeInputHandler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(BikeInputHandler, "BikeInputHandler")
PHYSICS_STATIC_CLASS_ID(BikeInputHandler::Properties, "BikeInputHandler::Properties")
PHYSICS_STATIC_CLASS_ID(BikeInputHandler::BikeDriverActions, "BikeDriverActions")

namespace {

constexpr float kPi = 3.14159265f;

// Stores the number only when the stream has not failed, so a record that ends early leaves the
// field at its earlier value.
void ReadBikeReal(NET::BitStream& stream, float& value) {
  const float read = stream.ReadFloat();
  if (!stream.HasFailed()) value = read;
}

}  // namespace

// Sets defaults for inherited settings only; the class's own fields take theirs from the
// initialisers in its declaration.
BikeInputHandler::Properties::Properties() {
  AutomaticTransmission = true;
  JoinedBrakes = false;
  JoinedBrakesFrontModifier = 1.0f;
  JoinedBrakesRearModifier = 0.0f;
  HighClutchReductionRate = 1.0f;
  LowClutchReductionRate = 50.0f;
  ErrorAmplification = 1.0f;
  ClutchChangeSpeed = 3.0f;
  ChangeDownSpeedThreshold = 15.0f;
  ChangeUpSpeedFactor = 0.9f;
  StartRpmClamp = 0.2f;
  ChangeDownThrottle = 0.5f;
}

// The cast is unchecked: callers need a record that is present and of this class. Reset uses a
// checked cast instead and can do without one.
BikeInputHandler::Properties& BikeInputHandler::BikeProperties() const {
  return *static_cast<Properties*>(m_handlerProperties);
}

// The base reads first because the push test looks at the throttle and both brakes. An input of
// 127 becomes 1.0 and 0 stays 0. The push flag set here is provisional: HandleReverse works it out
// again.
void BikeInputHandler::BikeDriverActions::ReadInput(const Vehicle::Input& input) {
  DriverActions::ReadInput(input);
  Driver = static_cast<float>(input.cDriver / 127.0);
  Weight = static_cast<float>(input.cWeight / 127.0);
  PushBikeBack = input.bReverse != 0 && Throttle == 0.0f && MainBrake == 0.0f && SecondaryBrake == 0.0f;
}

InputHandler::DriverActions* BikeInputHandler::CreateDriverActions() { return MemNew<BikeDriverActions>(); }

void BikeInputHandler::Reset() {
  InputHandler::Reset();
  m_riderLean = m_currentLean = m_currentLeanSpeed = m_terrainLean = m_riderElevation = 0.0f;
  m_steerRadius = m_speedDirectionAngle = 0.0f;
  m_originalSteer = m_originalDriver = m_originalWeight = 0.0f;
  m_sequential = false;
  // Without a record of this class both limits become 0, and GetLeanRatio then returns 0.
  const Properties* p = KIV::CachedDynamicCast<Properties>(m_handlerProperties);
  m_baseLeanLimit = m_leanLimit = p != nullptr ? p->LeanLimit : 0.0f;
  m_speedDirectionCosine = 1.0f;
  m_isAirborne = false;
  m_generateForceEnabled = true;
  m_rider = m_vehicle != nullptr ? m_vehicle->FindElementById(CObjectId("Rider")) : nullptr;
  // m_rider may be an element of another class; m_bikeRider is then null, while m_rider still
  // counts as present in Update.
  m_bikeRider = dynamic_cast<Rider*>(m_rider);
}

float BikeInputHandler::GetLeanRatio() const {
  // Written as a negation so that a NaN limit also gives 0. With a limit of 0.89, a lean of 0.445
  // gives 0.5 and a lean of -1.2 is clamped to give -1.
  if (!(m_baseLeanLimit > 0.0f)) return 0.0f;
  return std::clamp(m_currentLean, -m_baseLeanLimit, m_baseLeanLimit) / m_baseLeanLimit;
}

// A vehicle without a bike rider counts as not fallen, so its controls keep working.
bool BikeInputHandler::IsRiderFallen() const {
  const Rider* rider = GetRider();
  return rider != nullptr && rider->IsFallen();
}

void BikeInputHandler::Update() {
  if (m_generateForceEnabled && m_rider != nullptr && !IsRiderFallen()) GenerateRiderForce();
}

void BikeInputHandler::ProcessInput(const Vehicle::Input& input, float stepTime) {
  // The frozen path needs the vehicle, the actions and the record; if one is missing, the base
  // method takes the step even with a fallen rider.
  if (!IsRiderFallen() || m_vehicle == nullptr || m_actions == nullptr || m_handlerProperties == nullptr) {
    InputHandler::ProcessInput(input, stepTime);
    return;
  }
  DriverActions& a = *m_actions;
  a.Clutch = 1.0f;
  a.MainBrake = a.SecondaryBrake = 0.05f;
  a.InReverse = false;
  // Asking for the current gear, with m_canChange off, leaves no gear change pending. Driver and
  // Weight are not touched here, so ApplyToVehicle passes on their last values.
  a.DesiredGear = GetEngine().GetGear();
  a.Steer = 0.0f;
  a.Throttle = 0.0f;
  m_canChange = false;
  ApplyToVehicle();
}

void BikeInputHandler::MeasureVehicle() {
  const CIReference& body = m_vehicle->m_reference;
  BikeDriverActions& a = BikeActions();
  KIV::GVector3 f = body.GetAxis(2);
  KIV::GVector3 v = body.m_linearVelocity;
  f.y = 0.0f;
  v.y = 0.0f;
  // Squared lengths: the horizontal speed must exceed about 0.32, and the forward axis must not be
  // nearly vertical. Below that a direction means little, so the bike counts as travelling
  // straight ahead.
  if (LengthSquared(f) > 0.1f && LengthSquared(v) > 0.1f) {
    f.Normalize();
    v.Normalize();
    m_speedDirectionCosine = Dot(f, v);
    // Rounding can take the product of two unit vectors just past 1 or -1, where acos gives NaN,
    // so both ends are set directly. Sliding exactly sideways gives a cosine of 0 and an angle of
    // pi / 2.
    if (m_speedDirectionCosine < -0.9999f) {
      m_speedDirectionAngle = kPi;
    } else if (m_speedDirectionCosine > 0.9999f) {
      m_speedDirectionAngle = 0.0f;
    } else {
      m_speedDirectionAngle = std::acos(m_speedDirectionCosine);
    }
  } else {
    m_speedDirectionCosine = 1.0f;
    m_speedDirectionAngle = 0.0f;
  }
  const float zy = body.GetAxis(2).y;
  // Dividing by the cosine of the pitch takes the pitch out of the lean: a side axis y of 0.4 with
  // a forward axis y of 0.6 gives 0.4 / 0.8 = 0.5, a lean of about 0.524. The cap of 0.8 keeps the
  // divisor at 0.447 or more when the bike stands on end.
  const float s = std::min(zy * zy, 0.8f);
  m_currentLean = physics_math::LimitedAsin(body.GetAxis(0).y / std::sqrt(1.0f - s));
  m_currentLeanSpeed = Dot(body.m_angularVelocity, body.GetAxis(2));
  // Saved before the slide reduction below and ShapeRiderDemand change them; GetSideForce works
  // from this unreduced steer.
  m_originalSteer = a.Steer;
  m_originalDriver = a.Driver;
  m_originalWeight = a.Weight;
  const Wheel* front = m_vehicle->GetWheel(0);
  const Wheel* rear = m_vehicle->GetWheel(1);
  if ((front != nullptr && front->m_bOnGround) || (rear != nullptr && rear->m_bOnGround)) {
    const float limit = BikeProperties().LeanLimit;
    // The reduction grows with the square of the slide angle. With a limit of 0.89 and a factor of
    // 0.3, an angle of 0.445 gives q = 0.5 and keeps 0.925 of the steer; from 0.89 on, 0.7 is
    // kept. A limit of 0 applies the full reduction. One wheel on the ground is enough, and in the
    // air the steer stays whole.
    const float q = limit > 0.0f ? std::clamp(m_speedDirectionAngle / limit, 0.0f, 1.0f) : 1.0f;
    a.Steer *= 1.0f - BikeProperties().SkidLeanFactor * q * q;
    m_isAirborne = false;
  } else {
    m_isAirborne = true;
  }
  const float g = m_vehicle->GetGravity();
  const float t = RiderLeanTangent(m_riderLean);
  // The radius of a balanced turn, v * v / (g * tan(lean)): at 10 m/s with t * g = 4.905 it is
  // about 20.4 m. It carries the sign of t * g, and 0 stands for no turn, which also avoids the
  // division by zero.
  m_steerRadius = std::fabs(m_riderLean) > 0.001f && t * g != 0.0f ? m_vehicle->m_fSpeed * m_vehicle->m_fSpeed / (t * g)
                                                                    : 0.0f;
}

// The order matters: burnout or the circle limit first, then the tuck, which replaces either
// result, and last the smoothing, which applies to them all.
void BikeInputHandler::ShapeRiderDemand() {
  BikeDriverActions& a = BikeActions();
  const Properties& p = BikeProperties();
  if (m_situation->IsDoingBurnout) {
    a.Driver = 0.0f;
  } else if (p.EnableDriverModulation && a.Steer * a.Steer + a.Driver * a.Driver > 1.0f) {
    // Steering and position share the unit circle.
    const float steer2 = a.Steer * a.Steer;
    // The position gives way and the steer is kept: with Steer 0.6 and Driver 0.9 the sum is 1.17,
    // so Driver becomes sqrt(1 - 0.36) = 0.8 with its own sign.
    a.Driver = steer2 >= 1.0f ? 0.0f : (a.Driver > 0.0f ? 1.0f : (a.Driver < 0.0f ? -1.0f : 0.0f)) * std::sqrt(1.0f - steer2);
  }
  if (a.tuck != 0) a.Driver = p.TuckedPosition;
  // DriverSmorzer is the share kept of the previous position. At 0.6, a demand of 1 from rest
  // gives 0.4, then 0.64. The share is per call and not scaled by the step time.
  a.Driver = a.Driver + (m_riderElevation - a.Driver) * p.DriverSmorzer;
  // The blend only approaches zero, so small remainders are cut off.
  if (std::fabs(a.Driver) < 0.001f) a.Driver = 0.0f;
}

void BikeInputHandler::HandleReverse(float dt) {
  BikeDriverActions& a = BikeActions();
  const DrivingSituation& s = *m_situation;
  const Properties& p = BikeProperties();
  const int gear = GetEngine().GetGear();
  a.InReverse = false;
  a.PushBikeBack = false;
  // Letting go of the brake clears the wait. Braking in a forward gear sets it anew at each step,
  // so it runs down only once the gear is out and the brake still held.
  if (!s.IsBraking) {
    m_pushBackDelay = 0.0f;
  } else if (gear > 0) {
    // Right after leaving a gear the push waits.
    m_pushBackDelay = 0.5f;
  } else if (m_pushBackDelay > 0.0f) {
    m_pushBackDelay -= dt;
  }
  a.PushBikeBack = gear == 0 && !s.IsAccelerating && s.IsBraking && m_pushBackDelay <= 0.0f && !s.IsUsingSecondaryBrake;
  if (a.PushBikeBack) {
    // A push may start only at low speed, but goes on while the bike already rolls backwards.
    if (!s.IsAtLowSpeed && !s.IsGoingBackwards) {
      a.PushBikeBack = false;
    } else if (m_vehicle->m_fSpeed < p.MaxPushBackSpeed) {
      // The main brake is released so that it does not hold the bike against the push. From
      // MaxPushBackSpeed on, no force is added and the brake demand stays, though the push flag
      // remains set.
      a.MainBrake = 0.0f;
      CIReference& body = m_vehicle->m_reference;
      body.m_force = body.m_force + body.GetAxis(2) * -p.MaxPushBackForce;
    }
  } else if (s.IsGoingBackwards) {
    // Rolling backwards without a push is stopped with the full main brake.
    a.MainBrake = 1.0f;
  }
  m_vehicle->m_isBeingPushedBack = a.PushBikeBack;
}

// The base runs first because the limiter looks at the brake values it leaves. With a speed
// threshold of 10, a brake threshold of 0.5 and a limiter of 0.3, a throttle of 0.9 at speed 12
// and brake 0.8 is cut to 0.3. A speed threshold of 0 turns the limiter off.
void BikeInputHandler::UpdateBrakes(float stepTime) {
  InputHandler::UpdateBrakes(stepTime);
  DriverActions& a = *m_actions;
  const Properties& p = BikeProperties();
  const float m = std::max(a.MainBrake, a.SecondaryBrake);
  if (p.ThrottleLimiterSpeedThreshold > 0.0f && m_vehicle->m_fSpeed > p.ThrottleLimiterSpeedThreshold &&
      m > p.BrakeThreshold) {
    a.Throttle = std::clamp(a.Throttle, 0.0f, p.ThrottleLimiter);
  }
}

float BikeInputHandler::ComputeLaunchClutch(float stepTime) {
  // Starting off with the bars turned far: the clutch follows the wheels instead.
  if (std::fabs(m_actions->Steer) > 0.8f) return ComputeDrivingClutch(stepTime);
  return InputHandler::ComputeLaunchClutch(stepTime);
}

void BikeInputHandler::ApplyToVehicle() {
  InputHandler::ApplyToVehicle();
  const BikeDriverActions& a = BikeActions();
  const bool pushing = a.PushBikeBack;
  const float d = pushing ? 0.0f : a.Driver;
  // Stored even without a bike rider, since the next smoothing and the network state both use it.
  // A push stores 0, so the position later builds up from the middle.
  m_riderElevation = d;
  if (Rider* rider = GetRider()) {
    rider->m_riderPosition = d;
    rider->m_riderWeight = pushing ? 0.0f : a.Weight;
    rider->m_tuckInDemand = !pushing && a.tuck != 0 ? 1.0f : 0.0f;
  }
}

KIV::GVector3 BikeInputHandler::GetSideForce(float x) const {
  const KIV::GVector3& d = m_vehicle->m_travelDirection;
  // A quarter turn of the travel direction in the horizontal plane: travel along (0, 0, 1) gives
  // (1, 0, 0). With an original steer of 0.5 and x = 200 the result is (-100, 0, 0).
  KIV::GVector3 side{d.z, 0.0f, -d.x};
  const float length = std::sqrt(LengthSquared(side));
  // Standing still or moving straight up or down leaves no sideways direction, and the zero vector
  // avoids dividing by zero.
  if (!(length > 0.0f)) return KIV::GVector3{};
  return side * (-m_originalSteer * x / length);
}

// ---- State

void BikeInputHandler::WriteNetState(NET::BitStream& stream) {
  InputHandler::WriteNetState(stream);
  // Nine reals, in the order in which ReadNetState takes them; the flush puts them in the stream
  // ahead of the flags.
  NET::FieldRun<9> run(stream);
  run.Reals({m_riderElevation, m_riderLean, m_currentLean, m_currentLeanSpeed, m_leanLimit, m_speedDirectionCosine,
             m_speedDirectionAngle, m_pushBackDelay, m_terrainLean});
  run.Flush();
  stream.WriteFlags((m_isAirborne ? 2u : 0u) | (m_generateForceEnabled ? 1u : 0u), 2);
}

// Repeats the field list of WriteNetState for a run that the caller owns, so a field added to one
// belongs in the other and in ReadNetState too.
void BikeInputHandler::WriteNetFields(NET::BitRun& run) const {
  InputHandler::WriteNetFields(run);
  run.Reals({m_riderElevation, m_riderLean, m_currentLean, m_currentLeanSpeed, m_leanLimit, m_speedDirectionCosine,
             m_speedDirectionAngle, m_pushBackDelay, m_terrainLean});
  run.Flags((m_isAirborne ? 2u : 0u) | (m_generateForceEnabled ? 1u : 0u), 2);
}

void BikeInputHandler::ReadNetState(NET::BitStream& stream) {
  InputHandler::ReadNetState(stream);
  for (float* value : {&m_riderElevation, &m_riderLean, &m_currentLean, &m_currentLeanSpeed, &m_leanLimit,
                       &m_speedDirectionCosine, &m_speedDirectionAngle, &m_pushBackDelay, &m_terrainLean}) {
    ReadBikeReal(stream, *value);
  }
  // Both flags are read before the check and stored together or not at all, whereas the reals
  // above are stored one by one.
  const bool airborne = stream.ReadBit();
  const bool force = stream.ReadBit();
  if (!stream.HasFailed()) {
    m_isAirborne = airborne;
    m_generateForceEnabled = force;
  }
}

void BikeInputHandler::WriteCompactNetState(NET::BitStream& stream) {
  InputHandler::WriteCompactNetState(stream);
  // Only position and lean are sent here, in 16 bits each. The ranges must match the arithmetic in
  // ReadCompactNetState.
  stream.WriteQuantizedFloat(m_riderElevation, -1.0f, 1.0f, 16);
  stream.WriteQuantizedFloat(m_riderLean, -2.5f, 2.5f, 16);
}

void BikeInputHandler::ReadCompactNetState(NET::BitStream& stream) {
  InputHandler::ReadCompactNetState(stream);
  const KIV::uint16 elevation = stream.ReadUInt16Bits(16);
  const KIV::uint16 lean = stream.ReadUInt16Bits(16);
  if (stream.HasFailed()) return;
  // Codes 0 to 65535 map to -1..1 here and to -2.5..2.5 below. Zero falls between two codes: a
  // lean code of 32768 gives about 0.00004.
  m_riderElevation = static_cast<float>(elevation) * 2.0f / 65535.0f - 1.0f;
  m_riderLean = static_cast<float>(lean) * 5.0f / 65535.0f - 2.5f;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BikeInputHandler::BikeDriverActions::GetMetadata() {
  using A = BikeDriverActions;
  // The count in the template arguments equals the number of properties the function adds; the two
  // change together.
  return DescribeClass<A, 3, kNotCreatable>(
      {"Physics::BikeInputHandler::BikeDriverActions", DriverActions::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Driver", PHYSICS_MEMBER(A, Driver));
        c.Add<GReal>("Weight", PHYSICS_MEMBER(A, Weight));
        c.Add<GBool>("PushBikeBack", PHYSICS_MEMBER(A, PushBikeBack));
      });
}

KIV::Metadata::Class* BikeInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // Fifteen properties, matching the class's own fields; the settings given in the constructor are
  // inherited and not listed. Speed members hold metres per second, so 7 km/h is 1.9444444.
  return DescribeClass<P, 15, kNotCreatable>(
      {"Physics::BikeInputHandler::Properties", InputHandler::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        MakeAngleProperty(c.Next(), "LeanLimit", PHYSICS_MEMBER(P, LeanLimit));
        MakeAngleProperty(c.Next(), "TuckedLeanLimit", PHYSICS_MEMBER(P, TuckedLeanLimit));
        c.Add<GReal>("TuckedPosition", PHYSICS_MEMBER(P, TuckedPosition));
        MakeAngleProperty(c.Next(), "BurnoutLeanLimit", PHYSICS_MEMBER(P, BurnoutLeanLimit));
        MakeAngleProperty(c.Next(), "StoppedLeanLimit", PHYSICS_MEMBER(P, StoppedLeanLimit));
        MakeAngleProperty(c.Next(), "AirborneLeanLimit", PHYSICS_MEMBER(P, AirborneLeanLimit));
        MakeSpeedProperty(c.Next(), "StoppedSpeedThreshold", PHYSICS_MEMBER(P, StoppedSpeedThreshold));
        c.Add<GReal>("SkidLeanFactor", PHYSICS_MEMBER(P, SkidLeanFactor));
        c.Add<GReal>("MaxPushBackForce", PHYSICS_MEMBER(P, MaxPushBackForce));
        MakeSpeedProperty(c.Next(), "MaxPushBackSpeed", PHYSICS_MEMBER(P, MaxPushBackSpeed));
        c.Add<GReal>("DriverSmorzer", PHYSICS_MEMBER(P, DriverSmorzer));
        MakeSpeedProperty(c.Next(), "ThrottleLimiterSpeedThreshold", PHYSICS_MEMBER(P, ThrottleLimiterSpeedThreshold));
        c.Add<GReal>("BrakeThreshold", PHYSICS_MEMBER(P, BrakeThreshold));
        c.Add<GReal>("ThrottleLimiter", PHYSICS_MEMBER(P, ThrottleLimiter));
        c.Add<GBool>("EnableDriverModulation", PHYSICS_MEMBER(P, EnableDriverModulation));
      });
}

KIV::Metadata::Class* BikeInputHandler::GetMetadata() {
  using B = BikeInputHandler;
  // m_pushBackDelay travels in the full network state but is not among these properties.
  return DescribeClass<B, 23, kNotCreatable>(
      {"Physics::BikeInputHandler", InputHandler::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.Add<GBool>("IsAirborne", PHYSICS_MEMBER(B, m_isAirborne));
        c.Add<GReal>("RiderElevation", PHYSICS_MEMBER(B, m_riderElevation));
        MakeAngleProperty(c.Next(), "RiderLean", PHYSICS_MEMBER(B, m_riderLean));
        c.Add<GReal>("OriginalSteer", PHYSICS_MEMBER(B, m_originalSteer));
        c.Add<GReal>("OriginalDriver", PHYSICS_MEMBER(B, m_originalDriver));
        c.Add<GReal>("OriginalWeight", PHYSICS_MEMBER(B, m_originalWeight));
        MakeAngleProperty(c.Next(), "CurrentLean", PHYSICS_MEMBER(B, m_currentLean));
        c.Add<GReal>("CurrentLeanSpeed", PHYSICS_MEMBER(B, m_currentLeanSpeed));
        MakeAngleProperty(c.Next(), "BaseLeanLimit", PHYSICS_MEMBER(B, m_baseLeanLimit));
        MakeAngleProperty(c.Next(), "LeanLimit", PHYSICS_MEMBER(B, m_leanLimit));
        c.Add<GReal>("SpeedDirectionCosine", PHYSICS_MEMBER(B, m_speedDirectionCosine));
        MakeAngleProperty(c.Next(), "SpeedDirectionAngle", PHYSICS_MEMBER(B, m_speedDirectionAngle));
        c.Add<GReal>("SteerRadius", PHYSICS_MEMBER(B, m_steerRadius));
        c.Add<GBool>("GenerateForceEnabled", PHYSICS_MEMBER(B, m_generateForceEnabled));
        c.Add<GReal>("TerrainLean", PHYSICS_MEMBER(B, m_terrainLean));
        c.Add<GVector3>("DebugHelpTorque", PHYSICS_MEMBER(B, m_debugHelpTorque));
        c.Add<GVector3>("DebugHelpForceApplicationPoint", PHYSICS_MEMBER(B, m_debugHelpForceApplicationPoint));
        c.Add<GVector3>("DebugHelpForce", PHYSICS_MEMBER(B, m_debugHelpForce));
        c.Add<GVector3>("RiderForce", PHYSICS_MEMBER(B, m_riderForce));
        c.Add<GVector3>("RiderFrontTorque", PHYSICS_MEMBER(B, m_riderFrontTorque));
        c.Add<GVector3>("RiderSideTorque", PHYSICS_MEMBER(B, m_riderSideTorque));
        c.Add<GVector3>("RiderFrontApplicationPoint", PHYSICS_MEMBER(B, m_riderFrontApplicationPoint));
        c.Add<GVector3>("RiderSideApplicationPoint", PHYSICS_MEMBER(B, m_riderSideApplicationPoint));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
