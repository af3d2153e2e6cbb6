/*
 * Turns the driver's throttle, brake, steer and body position into rear grip, lean limits, brake
 * demands and forces on the body. MeasureVehicle comes first in the data flow: it stores the lean,
 * the limits and the untouched steer, which the airborne part of GenerateRiderForce reads.
 * UpdateBrakes rewrites the two brake demands before it hands over to the bike handler. The timers
 * carry the throttle follower and the brake build-up from one update to the next, and Reset clears
 * them. Without a record of this class the measuring and the rider force do nothing, and braking
 * is the bike handler's alone.
 */
#include "vehicle/input/BraskBikeInputHandler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/Rider.h"
#include "physics/pilot/ZERider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/input/HandlerSupport.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(BraskBikeInputHandler, "BraskBikeInputHandler")
PHYSICS_STATIC_CLASS_ID(BraskBikeInputHandler::Properties, "BraskBikeInputHandler::Properties")

namespace {

constexpr float kHalfPi = 1.5707964f;

// Brake ramp: the value follows timer / full time (capped by the demand when asked); the timer
// grows while the demand is on and falls while it is off, within [0, full time].
void RampBrake(float& value, float& timer, float fullTime, bool cap, float dt) {
  // No build-up time: the demand passes unchanged and the division below is avoided.
  if (fullTime <= 0.0f) return;
  // Kept because value is overwritten before the timer's direction is chosen.
  const float demand = value;
  const float r = timer / fullTime;
  // Uses the timer from before this step, so the first step from rest gives 0. With a full time of
  // 0.5, a timer of 0.1 and a demand of 0.8 the result is 0.2. Capped, a released brake drops to 0
  // at once; uncapped, it fades with the timer.
  value = cap ? std::min(r, value) : r;
  timer += demand > 0.0f ? dt : -dt;
  timer = std::clamp(timer, 0.0f, fullTime);
}

}  // namespace

// The bounds may be given in falling order: x = 150, a = 200, b = 100 gives -50 / -100 = 0.5, and
// smaller x gives more.
float BraskRamp(float x, float a, float b) {
  const float span = b - a;
  if (span == 0.0f) return x >= a ? 1.0f : 0.0f;
  return Clamp01((x - a) / span);
}

// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN. The
// cost is that angles under about 0.014 rad read as zero.
float BraskLimitedAcos(float x) {
  if (x < -0.9999f) return 3.1415927f;
  if (x > 0.9999f) return 0.0f;
  return std::acos(x);
}

VehicleElement::Properties* BraskBikeInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

void BraskBikeInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  BikeInputHandler::Attach(vehicle, properties);
  // Null when the record is null or of another class; the methods below test this pointer before
  // they use it.
  m_braskProperties = dynamic_cast<Properties*>(properties);
}

void BraskBikeInputHandler::Reset() {
  BikeInputHandler::Reset();
  m_rightLeanLimit = m_leftLeanLimit = m_throttleTimer = 0.0f;
  m_mainBrakeReactionTime = m_secondaryBrakeReactionTime = 0.0f;
}

void BraskBikeInputHandler::ReadNetState(NET::BitStream& stream) {
  // The calls in the lambdas name the base class, which turns virtual dispatch off. A plain
  // ReadNetState there would come back to this override and recurse without end.
  ReadWholeNetState(
      stream, [this](NET::BitStream& out) { BikeInputHandler::WriteNetState(out); },
      [this](NET::BitStream& in) { BikeInputHandler::ReadNetState(in); });
}

void BraskBikeInputHandler::ReadCompactNetState(NET::BitStream& stream) {
  ReadWholeNetState(
      stream, [this](NET::BitStream& out) { BikeInputHandler::WriteCompactNetState(out); },
      [this](NET::BitStream& in) { BikeInputHandler::ReadCompactNetState(in); });
}

void BraskBikeInputHandler::MeasureVehicle() {
  if (m_braskProperties == nullptr || m_vehicle == nullptr) return;
  const Properties& P = *m_braskProperties;
  Vehicle& v = *m_vehicle;
  DriverActions& A = *m_actions;
  Wheel* front = v.GetWheel(0);
  Wheel* rear = v.GetWheel(1);

  // Grip loss: a throttle opened faster than the follower costs rear grip at low speed; the
  // follower stalls while the rear wheel slips beyond the limit.
  if (rear != nullptr && P.LoseGripSlipRatioLimit > rear->m_fSlipRatio) m_throttleTimer += StepTimeOf(m_vehicle);
  // The follower falls with the throttle at once but rises only by the step time, so closing the
  // throttle costs no grip and excess is not negative.
  m_throttleTimer = std::min(m_throttleTimer, A.Throttle);
  const float excess = A.Throttle - m_throttleTimer;
  // The bounds are passed in reverse: 1 at or below the minimum speed, 0 at or above the maximum.
  const float lowSpeed = BraskRamp(v.m_fSpeed, P.LoseGripMaxSpeed, P.LoseGripMinSpeed);
  // Set anew on each update, so grip returns to 1 once the follower catches up. A factor of 0.4 at
  // low-speed share 0.5 and excess 0.5 gives 0.9.
  if (rear != nullptr) rear->m_fTireGripBoost = 1.0f - P.LoseGripFactor * lowSpeed * std::min(excess, 1.0f);

  const float leanLimit = BikeProperties().LeanLimit;
  // The fixed limit stands on both sides when the dynamic one is off or the bike is airborne.
  m_rightLeanLimit = m_leftLeanLimit = leanLimit;
  m_terrainLean = 0.0f;
  if (P.UseDynamicLeanLimit && !m_isAirborne) {
    KIV::GVector3 n{};
    KIV::GVector3 d{};
    if (front != nullptr && front->m_bOnGround) {
      n = front->m_sContact.m_normal;
      d = front->m_sContact.m_side;
    }
    // With both wheels down, the two contacts are averaged as directions. With neither, n and d
    // stay zero and the bank comes out as 0.
    if (rear != nullptr && rear->m_bOnGround) {
      n = NormalisedOrZero(n + rear->m_sContact.m_normal);
      d = NormalisedOrZero(d + rear->m_sContact.m_side);
    }
    const KIV::GVector3 h = Cross(d, n);
    // h runs along the track, so the root takes the climb out of the sideways tilt. The cap of 0.8
    // keeps the divisor at or above about 0.45 on near-vertical ground.
    const float bank = LimitedAsin(d.y / std::sqrt(1.0f - std::min(std::max(h.y * h.y, 0.0f), 0.8f)));
    m_terrainLean = bank;
    // The bank moves the limits by equal and opposite amounts: limit 0.8 and bank 0.1 give 0.9
    // right and 0.7 left, before the bounds below.
    m_rightLeanLimit = leanLimit + bank;
    m_leftLeanLimit = leanLimit - bank;
    for (float* limit : {&m_leftLeanLimit, &m_rightLeanLimit}) {
      if (*limit > P.DynamicMaxLeanLimit) {
        *limit = P.DynamicMaxLeanLimit;
      } else if (*limit < P.DynamicMinLeanLimit) {
        *limit = P.DynamicMinLeanLimit;
      }
    }
  }

  const CIReference& body = v.m_reference;
  const KIV::GVector3& right = body.GetAxis(0);
  const KIV::GVector3& forward = body.GetAxis(2);
  // The same form as the terrain's bank, here with the body's own axes, so pitch does not count as
  // lean.
  m_currentLean = LimitedAsin(right.y / std::sqrt(1.0f - std::min(std::max(forward.y * forward.y, 0.0f), 0.8f)));
  m_currentLeanSpeed = Dot(body.m_angularVelocity, forward);
  // Must be saved before the reduction below; the rider force in the air and the handlebar
  // steering need the full demand.
  m_originalSteer = A.Steer;
  const float slide = BraskLimitedAcos(Dot(forward, v.m_travelDirection));
  // The angle between heading and travel, measured against the lean limit, takes away up to 30% of
  // the steer: a slide of 0.2 at limit 0.8 gives 0.25 and leaves 92.5%.
  const float share = leanLimit != 0.0f ? Clamp01(slide / leanLimit) : (slide > 0.0f ? 1.0f : 0.0f);
  A.Steer *= 1.0f - 0.3f * share;
}

void BraskBikeInputHandler::UpdateBrakes(float stepTime) {
  if (m_braskProperties == nullptr || m_vehicle == nullptr) {
    BikeInputHandler::UpdateBrakes(stepTime);
    return;
  }
  const Properties& P = *m_braskProperties;
  BikeDriverActions& A = BikeActions();
  if ((m_vehicle->m_uiFlags & 0x2u) != 0) {
    // Riders of the program and remote riders: the main brake only builds up.
    if (A.MainBrake > 0.0f) {
      // The value comes from the timer before it advances, so the first step of braking gives 0.
      // Letting go clears the timer at once instead of running it down.
      if (P.FullMainBrakeTime > 0.0f) {
        A.MainBrake = std::min(m_mainBrakeReactionTime / P.FullMainBrakeTime, A.MainBrake);
        m_mainBrakeReactionTime = std::min(m_mainBrakeReactionTime + stepTime, P.FullMainBrakeTime);
      }
    } else {
      m_mainBrakeReactionTime = 0.0f;
    }
  } else {
    // The main brake is capped by the demand. The secondary is not: held long enough, even a
    // demand of 0.3 builds up to 1, and it fades after release.
    RampBrake(A.MainBrake, m_mainBrakeReactionTime, P.FullMainBrakeTime, true, stepTime);
    RampBrake(A.SecondaryBrake, m_secondaryBrakeReactionTime, P.FullSecondaryBrakeTime, false, stepTime);
  }
  // The stronger demand becomes the total and is shared out anew, so which brake was asked for no
  // longer matters. With positions -1 and 1 and the rider at 0, a total of 0.8 gives 0.4 to each.
  const float total = std::max(A.MainBrake, A.SecondaryBrake);
  float k = BraskRamp(A.Driver, P.FrontBrakeRiderPos, P.RearBrakeRiderPos);
  // Pulling away at low speed puts the whole total on the main brake.
  if (m_situation->IsAtLowSpeed && m_situation->IsAccelerating) k = 0.0f;
  A.MainBrake = (1.0f - k) * total;
  A.SecondaryBrake = k * total;
  // Called last, so that the bike handler's stage works on the split demands.
  BikeInputHandler::UpdateBrakes(stepTime);
}

void BraskBikeInputHandler::GenerateRiderForce() {
  if (m_braskProperties == nullptr || m_vehicle == nullptr) return;
  const Properties& P = *m_braskProperties;
  Vehicle& v = *m_vehicle;
  const BikeDriverActions& A = BikeActions();
  CIReference& body = v.m_reference;
  const KIV::GVector3& up = body.GetAxis(1);
  const KIV::GVector3& forward = body.GetAxis(2);
  const KIV::GVector3& travel = v.m_travelDirection;

  const float s = BraskRamp(v.m_fSpeed, P.RiderForceMinSpeed, P.RiderForceMaxSpeed);
  // An airborne force of 0 means that the ground value holds in the air too.
  const float magnitude = m_isAirborne && P.RiderForceAirborne != 0.0f ? P.RiderForceAirborne : P.RiderForce;
  const float f = magnitude * s;
  // A positive Driver value gives a force toward the rear; applied above the centre, it lifts the
  // nose.
  KIV::GVector3 pitch = forward * (-A.Driver * f);
  KIV::GVector3 side{};
  if (m_isAirborne) {
    // The horizontal direction to the right of travel, zero when the bike moves straight up or
    // down. The minus sign sends a positive steer to the left.
    side = NormalisedOrZero(KIV::GVector3{travel.z, 0.0f, -travel.x}) * (-m_originalSteer * f);
    body.m_force = body.m_force + side * P.RiderForceTorqueFactor;
  } else if (v.m_fSpeed < P.UphillSpeedThreshold && up.y > 0.0f) {
    const float slope = LimitedAsin(forward.y);
    float limit = kHalfPi;
    // Only a positive limit from a rider record of the right class replaces the quarter turn, so
    // the divisor below stays above zero.
    if (const Rider* rider = GetRider()) {
      const auto* riderProperties = dynamic_cast<const ZERider::Properties*>(rider->GetProperties());
      if (riderProperties != nullptr && riderProperties->FallPitchLimit > 0.0f) limit = riderProperties->FallPitchLimit;
    }
    const float k = Clamp01(slope / limit);
    // Blends from 1 on the flat to the multiplier at the limit: slope 0.4 of 0.8 with multiplier 2
    // gives 1.5. Downhill, k is 0 and the force is unchanged.
    pitch = pitch * (P.UphillForceMultiplier * k + (1.0f - k));
  }
  body.m_torque = body.m_torque + Cross(up * P.RiderForceApplicationPoint.y, pitch);
  // On the ground side is zero and this adds nothing.
  body.m_torque = body.m_torque + Cross(travel * P.RiderForceApplicationPoint.z, side);
  m_riderForce = pitch;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BraskBikeInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // The number is the count of properties added below; change both together.
  return DescribeClass<P, 19>(
      {"Physics::BraskBikeInputHandler::Properties", BikeInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("RiderForce", PHYSICS_MEMBER(P, RiderForce));
        c.Add<GReal>("RiderForceAirborne", PHYSICS_MEMBER(P, RiderForceAirborne));
        c.Add<GVector3>("RiderForceApplicationPoint", PHYSICS_MEMBER(P, RiderForceApplicationPoint));
        c.Add<GReal>("RiderForceTorqueFactor", PHYSICS_MEMBER(P, RiderForceTorqueFactor));
        MakeSpeedProperty(c.Next(), "RiderForceMinSpeed", PHYSICS_MEMBER(P, RiderForceMinSpeed));
        MakeSpeedProperty(c.Next(), "RiderForceMaxSpeed", PHYSICS_MEMBER(P, RiderForceMaxSpeed));
        c.Add<GReal>("UphillForceMultiplier", PHYSICS_MEMBER(P, UphillForceMultiplier));
        c.Add<GReal>("UphillSpeedThreshold", PHYSICS_MEMBER(P, UphillSpeedThreshold));
        c.Add<GReal>("LoseGripFactor", PHYSICS_MEMBER(P, LoseGripFactor));
        c.Add<GReal>("LoseGripSlipRatioLimit", PHYSICS_MEMBER(P, LoseGripSlipRatioLimit));
        MakeSpeedProperty(c.Next(), "LoseGripMinSpeed", PHYSICS_MEMBER(P, LoseGripMinSpeed));
        MakeSpeedProperty(c.Next(), "LoseGripMaxSpeed", PHYSICS_MEMBER(P, LoseGripMaxSpeed));
        c.Add<GBool>("UseDynamicLeanLimit", PHYSICS_MEMBER(P, UseDynamicLeanLimit));
        MakeAngleProperty(c.Next(), "DynamicMaxLeanLimit", PHYSICS_MEMBER(P, DynamicMaxLeanLimit));
        MakeAngleProperty(c.Next(), "DynamicMinLeanLimit", PHYSICS_MEMBER(P, DynamicMinLeanLimit));
        c.Add<GReal>("FrontBrakeRiderPos", PHYSICS_MEMBER(P, FrontBrakeRiderPos));
        c.Add<GReal>("RearBrakeRiderPos", PHYSICS_MEMBER(P, RearBrakeRiderPos));
        c.Add<GReal>("FullMainBrakeTime", PHYSICS_MEMBER(P, FullMainBrakeTime));
        c.Add<GReal>("FullSecondaryBrakeTime", PHYSICS_MEMBER(P, FullSecondaryBrakeTime));
      });
}

KIV::Metadata::Class* BraskBikeInputHandler::GetMetadata() {
  using H = BraskBikeInputHandler;
  return DescribeClass<H, 5, kNotCreatable>(
      {"Physics::BraskBikeInputHandler", BikeInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("RightLeanLimit", PHYSICS_MEMBER(H, m_rightLeanLimit));
        c.Add<GReal>("LeftLeanLimit", PHYSICS_MEMBER(H, m_leftLeanLimit));
        c.Add<GReal>("ThrottleTimer", PHYSICS_MEMBER(H, m_throttleTimer));
        c.Add<GReal>("MainBrakeReactionTime", PHYSICS_MEMBER(H, m_mainBrakeReactionTime));
        c.Add<GReal>("SecondaryBrakeReactionTime", PHYSICS_MEMBER(H, m_secondaryBrakeReactionTime));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics

// Start-up objects: the handler and its properties are known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedBraskBikeInputHandlerClasses[];
// The extern declaration above gives the array external linkage, which a const object at namespace
// scope would not have by itself.
const KIV::Metadata::Class* const g_forcedBraskBikeInputHandlerClasses[] = {
    Physics::BraskBikeInputHandler::Properties::GetMetadata(),
    Physics::BraskBikeInputHandler::GetMetadata(),
};
