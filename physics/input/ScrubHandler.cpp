/*
 * Steers a bike's attitude in the air by torques about its up and side axes. Update reads the
 * rider's original inputs and the scrub flags from the bike handler, picks a demand, a limit and a
 * controller record for each axis, and passes them through ControlYaw and ControlPitch to
 * RunAngleController. That function compares heading with travel and returns a torque, which
 * Update adds to the body. Reset has to run before Update has any effect, since it looks up the
 * bike handler. The two controller states only record the last step for display and feed nothing
 * back.
 */
#include "physics/input/ScrubHandler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/input/ZEBikeBaseInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"
#include "genericlib/math/Smorzer.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(ScrubHandler, "ScrubHandler")
PHYSICS_STATIC_CLASS_ID(ScrubHandler::Properties, "ScrubHandler::Properties")

namespace {

// clamp01((x - lo) / (hi - lo)); equal bounds give a step at lo.
float ScrubBlend(float x, float lo, float hi) {
  // Bounds in reverse order also work and give a falling ramp: lo 0.6, hi 0.2 and x 0.4 give 0.5.
  const float span = hi - lo;
  if (span == 0.0f) return x > lo ? 1.0f : 0.0f;
  return std::clamp((x - lo) / span, 0.0f, 1.0f);
}

// t is not clamped here; the callers pass a ScrubBlend result, which lies in 0 to 1.
float ScrubLerp(float a, float b, float t) { return a + (b - a) * t; }

// a when it is larger in magnitude, else b.
float ScrubAbsMax(float a, float b) { return std::fabs(a) > std::fabs(b) ? a : b; }

}  // namespace

// Works in four stages: measure angle and rate about the axis, choose an intermediate target, turn
// that into an angular acceleration, and scale it to a torque. The vehicle is const, so applying
// the torque is left to the caller.
float RunAngleController(const Vehicle& vehicle, int axis, float input, float limit, float storedLimit,
                         const AngleControllerProperties& P, AngleControllerState& state) {
  const CIReference& body = vehicle.m_reference;
  const KIV::GVector3& A = body.GetAxis(axis);
  const KIV::GVector3& v = vehicle.m_velocityDirection;
  // Removes the part of the travel direction along the axis, leaving its projection on the plane
  // in which the angle is measured.
  const KIV::GVector3 h = v - A * Dot(v, A);
  const float h2 = LengthSquared(h);
  // Too little is left to define an angle, and the division by the square root below would blow
  // up. A zero travel direction ends here too.
  if (h2 < 0.001f) return 0.0f;
  // The signed angle from travel to heading about A. An arcsine cannot tell 120 degrees from 60,
  // so beyond 90 degrees the reading falls again.
  const float theta = LimitedAsin(Dot(Cross(h * (1.0f / std::sqrt(h2)), body.GetAxis(2)), A));
  const float omega = Dot(body.GetAxis(axis), body.m_angularVelocity);
  // The demand is negated, so a positive input asks for a negative angle about the axis. An input
  // of 0 asks for the heading to line up with travel.
  const float i = -input * limit;
  float target = i;
  if (P.DesiredSmorzer == 0.0f) {
    // Shortens the square root of the error by SmorzerTime and squares it again. From theta 0 to i
    // 0.25 the root goes from 0.5 to 0.485, so the target is 0.25 - 0.235 = about 0.015. Once the
    // root is no larger than SmorzerTime the target is i itself.
    const float k = std::sqrt(std::fabs(theta - i)) - P.SmorzerTime;
    if (k > 0.0f) target = theta > i ? i + k * k : i - k * k;
  } else {
    target = (i - theta) * (1.0f - P.DesiredSmorzer);
  }
  float alpha = 0.0f;
  if (P.Acceleration == 0.0f) {
    // Built anew on each call from the measured angle and rate, so it has no memory between steps.
    // Derive follows the gains and precedes Step.
    Smorzer spring;
    spring.x = theta;
    spring.v = omega;
    spring.k = P.K;
    spring.d = P.Damp;
    spring.Derive();
    alpha = spring.Step(target);
  } else {
    ConstantAccelerationMover mover;
    mover.x = theta;
    mover.v = omega;
    mover.A = P.Acceleration;
    mover.MoveTowards(target, P.AcceleratiomTime);
    alpha = mover.a;
  }
  float bounded = alpha;
  // A bound of 0 or below leaves the acceleration unlimited.
  if (P.MaxAcceleration > 0.0f) bounded = std::clamp(alpha, -P.MaxAcceleration, P.MaxAcceleration);
  // The same fInertiaY serves whichever axis was passed. A vehicle without properties gets 0 and
  // so no torque.
  const float inertiaY = vehicle.GetProperties() != nullptr ? vehicle.GetProperties()->fInertiaY : 0.0f;
  const float tau = body.m_mass * bounded * inertiaY;
  state.angle = theta;
  state.rate = omega;
  state.limit = storedLimit;
  state.input = i;
  state.target = target;
  // Kept before the clamp, so comparing it with clampedAcceleration shows when the bound is at
  // work. The torque in the state likewise leaves out TorqueMultiplier.
  state.acceleration = alpha;
  state.clampedAcceleration = bounded;
  state.torque = tau;
  return P.TorqueMultiplier * tau;
}

VehicleElement* ScrubHandler::Properties::CreateElement(Vehicle* vehicle) {
  ScrubHandler* handler = MemNew<ScrubHandler>();
  // The handler keeps a pointer to this record, so the record must outlive it.
  if (handler != nullptr) handler->Attach(vehicle, this);
  return handler;
}

VehicleElement::Properties* ScrubHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

void ScrubHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  m_scrubProperties = dynamic_cast<Properties*>(properties);
}

void ScrubHandler::Reset() {
  // The pointer found here is used until the next Reset, so replacing the "InputHandler" element
  // calls for another one.
  m_inputHandler = m_vehicle != nullptr ? m_vehicle->FindElementById(CObjectId("InputHandler")) : nullptr;
  m_yaw = AngleControllerState{};
  m_pitch = AngleControllerState{};
}

ZEBikeBaseInputHandler* ScrubHandler::GetBikeHandler() const {
  return dynamic_cast<ZEBikeBaseInputHandler*>(m_inputHandler);
}

float ScrubHandler::ControlYaw(float input, float limit, const SmorzerProperties& record) {
  // Uses m_vehicle unchecked; Update tests it before calling.
  return RunAngleController(*m_vehicle, 1, input, limit, limit, record, m_yaw);
}

float ScrubHandler::ControlPitch(float input, float limit, const SmorzerProperties& record) {
  return RunAngleController(*m_vehicle, 0, input, limit, limit, record, m_pitch);
}

void ScrubHandler::Update() {
  ZEBikeBaseInputHandler* H = GetBikeHandler();
  if (H == nullptr || m_vehicle == nullptr || m_scrubProperties == nullptr) return;
  const Rider* rider = H->GetRider();
  if (rider == nullptr) return;
  // On the ground or after a fall no torque is added, and the cleared states keep old readings off
  // the display.
  if (!H->m_isAirborne || rider->IsFallen()) {
    m_yaw = AngleControllerState{};
    m_pitch = AngleControllerState{};
    return;
  }
  const Properties& P = *m_scrubProperties;
  const float w = H->m_originalWeight;
  const float d = H->m_originalDriver;
  const float st = H->m_originalSteer;
  float yawDemand = 0.0f;
  float pitchDemand = 0.0f;
  float yawLimit = 0.0f;
  float pitchLimit = 0.0f;
  const SmorzerProperties* yawRecord = nullptr;
  const SmorzerProperties* pitchRecord = nullptr;
  if (H->m_isDoingScrub) {
    // While preparing, the weight shift drives both axes; its magnitude is used for pitch, so a
    // scrub to either side pitches the same way. Afterwards the yaw demand of 0 turns the heading
    // back to travel, and the closing weight drives pitch with the opposite sign.
    yawDemand = H->m_isPreparingScrub ? w : 0.0f;
    pitchDemand = H->m_isPreparingScrub ? std::fabs(w) : -P.ScrubClosingWeight;
    const float l = std::fabs(H->m_riderLean);
    // The allowed yaw follows the rider's lean. Limits of 0.5 and 1.0 over leans of 0.2 to 0.6
    // give 0.75 at a lean of 0.4.
    yawLimit = ScrubLerp(P.ScrubYawMinLimit, P.ScrubYawMaxLimit, ScrubBlend(l, P.ScrubYawMinLean, P.ScrubYawMaxLean));
    pitchLimit =
        ScrubLerp(P.ScrubPitchMinLimit, P.ScrubPitchMaxLimit, ScrubBlend(l, P.ScrubPitchMinLean, P.ScrubPitchMaxLean));
    yawRecord = &P.ScrubYawSmorzer;
    pitchRecord = &P.ScrubPitchSmorzer;
  } else {
    // The minimum is a gate, not an offset: with 0.5, a weight of 0.49 counts as 0 and 0.5 counts
    // in full. The stronger of weight and scaled steering wins; they are not summed.
    yawDemand = ScrubAbsMax(std::fabs(w) >= P.WhipMinWeight ? w : 0.0f, P.WhipSteerFactor * st);
    // The strongest of the three demands wins, the brake pulling against the throttle. With both
    // factors 1, no driver demand, throttle 0.8 and brake 0.3 the result is 0.8; at equal strength
    // the brake wins, because ScrubAbsMax returns its second argument on a tie.
    pitchDemand = ScrubAbsMax(std::fabs(d) >= P.WhipMinDriver ? d : 0.0f,
                              ScrubAbsMax(m_vehicle->m_fThrottle * P.WhipThrottleFactor,
                                          -(m_vehicle->m_fRearBrake * P.WhipBrakeFactor)));
    yawLimit = P.WhipYawLimit;
    pitchLimit = P.WhipPitchLimit;
    yawRecord = &P.WhipYawSmorzer;
    pitchRecord = &P.WhipPitchSmorzer;
  }
  // Both controllers run even when the demand is 0, so an idle rider's bike is still drawn towards
  // its direction of travel.
  const float ty = ControlYaw(yawDemand, yawLimit, *yawRecord);
  const float tx = ControlPitch(pitchDemand, pitchLimit, *pitchRecord);
  CIReference& body = m_vehicle->m_reference;
  body.m_torque = body.m_torque + body.GetAxis(1) * ty + body.GetAxis(0) * tx;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

void AddAngleControllerProperties(ClassProperties& c) {
  using A = AngleControllerProperties;
  // These eight entries are the 8 that both SmorzerProperties classes give to DescribeClass; a new
  // one changes both counts.
  c.Add<GReal>("Acceleration", PHYSICS_MEMBER(A, Acceleration));
  c.Add<GReal>("MaxAcceleration", PHYSICS_MEMBER(A, MaxAcceleration));
  c.Add<GReal>("AcceleratiomTime", PHYSICS_MEMBER(A, AcceleratiomTime));
  c.Add<GReal>("K", PHYSICS_MEMBER(A, K));
  c.Add<GReal>("Damp", PHYSICS_MEMBER(A, Damp));
  c.Add<GReal>("DesiredSmorzer", PHYSICS_MEMBER(A, DesiredSmorzer));
  c.Add<GReal>("SmorzerTime", PHYSICS_MEMBER(A, SmorzerTime));
  c.Add<GReal>("TorqueMultiplier", PHYSICS_MEMBER(A, TorqueMultiplier));
}

KIV::Metadata::Class* ScrubHandler::SmorzerProperties::GetMetadata() {
  using S = SmorzerProperties;
  // No parent class and an identifier of 0: this record is held by value inside Properties.
  return DescribeClass<S, 8, kNotCreatable>({"Physics::ScrubHandler::SmorzerProperties", nullptr, 0},
                                            [](ClassProperties& c) {
                                              AddAngleControllerProperties(c);
                                            });
}

KIV::Metadata::Class* ScrubHandler::Properties::GetMetadata() {
  using P = Properties;
  // 20 counts the entries below, each nested controller record as one.
  return DescribeClass<P, 20>(
      {"Physics::ScrubHandler::Properties", VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        MakeAngleProperty(c.Next(), "ScrubYawMinLean", PHYSICS_MEMBER(P, ScrubYawMinLean));
        MakeAngleProperty(c.Next(), "ScrubYawMaxLean", PHYSICS_MEMBER(P, ScrubYawMaxLean));
        MakeAngleProperty(c.Next(), "ScrubYawMinLimit", PHYSICS_MEMBER(P, ScrubYawMinLimit));
        MakeAngleProperty(c.Next(), "ScrubYawMaxLimit", PHYSICS_MEMBER(P, ScrubYawMaxLimit));
        MakeAngleProperty(c.Next(), "ScrubPitchMinLean", PHYSICS_MEMBER(P, ScrubPitchMinLean));
        MakeAngleProperty(c.Next(), "ScrubPitchMaxLean", PHYSICS_MEMBER(P, ScrubPitchMaxLean));
        MakeAngleProperty(c.Next(), "ScrubPitchMinLimit", PHYSICS_MEMBER(P, ScrubPitchMinLimit));
        MakeAngleProperty(c.Next(), "ScrubPitchMaxLimit", PHYSICS_MEMBER(P, ScrubPitchMaxLimit));
        c.Add<GReal>("ScrubClosingWeight", PHYSICS_MEMBER(P, ScrubClosingWeight));
        c.Add<SmorzerProperties>("ScrubYawSmorzer", PHYSICS_MEMBER(P, ScrubYawSmorzer));
        c.Add<SmorzerProperties>("ScrubPitchSmorzer", PHYSICS_MEMBER(P, ScrubPitchSmorzer));
        c.Add<GReal>("WhipMinWeight", PHYSICS_MEMBER(P, WhipMinWeight));
        MakeAngleProperty(c.Next(), "WhipYawLimit", PHYSICS_MEMBER(P, WhipYawLimit));
        c.Add<GReal>("WhipMinDriver", PHYSICS_MEMBER(P, WhipMinDriver));
        MakeAngleProperty(c.Next(), "WhipPitchLimit", PHYSICS_MEMBER(P, WhipPitchLimit));
        c.Add<GReal>("WhipThrottleFactor", PHYSICS_MEMBER(P, WhipThrottleFactor));
        c.Add<GReal>("WhipBrakeFactor", PHYSICS_MEMBER(P, WhipBrakeFactor));
        c.Add<GReal>("WhipSteerFactor", PHYSICS_MEMBER(P, WhipSteerFactor));
        c.Add<SmorzerProperties>("WhipYawSmorzer", PHYSICS_MEMBER(P, WhipYawSmorzer));
        c.Add<SmorzerProperties>("WhipPitchSmorzer", PHYSICS_MEMBER(P, WhipPitchSmorzer));
      });
}

KIV::Metadata::Class* ScrubHandler::GetMetadata() {
  using E = ScrubHandler;
  // Eight readings for each axis, taken straight from the members of m_yaw and m_pitch.
  return DescribeClass<E, 16, kNotCreatable>(
      {"Physics::ScrubHandler", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        MakeAngleProperty(c.Next(), "RiderYaw", PHYSICS_MEMBER(E, m_yaw.angle));
        c.Add<GReal>("RiderYawSpeed", PHYSICS_MEMBER(E, m_yaw.rate));
        MakeAngleProperty(c.Next(), "RiderYawLimit", PHYSICS_MEMBER(E, m_yaw.limit));
        MakeAngleProperty(c.Next(), "RiderInputYaw", PHYSICS_MEMBER(E, m_yaw.input));
        MakeAngleProperty(c.Next(), "RiderTargetYaw", PHYSICS_MEMBER(E, m_yaw.target));
        c.Add<GReal>("YawAcceleration", PHYSICS_MEMBER(E, m_yaw.acceleration));
        c.Add<GReal>("ClampedYawAcceleration", PHYSICS_MEMBER(E, m_yaw.clampedAcceleration));
        c.Add<GReal>("DesiredTorqueOnY", PHYSICS_MEMBER(E, m_yaw.torque));
        MakeAngleProperty(c.Next(), "RiderPitch", PHYSICS_MEMBER(E, m_pitch.angle));
        c.Add<GReal>("RiderPitchSpeed", PHYSICS_MEMBER(E, m_pitch.rate));
        MakeAngleProperty(c.Next(), "RiderPitchLimit", PHYSICS_MEMBER(E, m_pitch.limit));
        MakeAngleProperty(c.Next(), "RiderInputPitch", PHYSICS_MEMBER(E, m_pitch.input));
        MakeAngleProperty(c.Next(), "RiderTargetPitch", PHYSICS_MEMBER(E, m_pitch.target));
        c.Add<GReal>("PitchAcceleration", PHYSICS_MEMBER(E, m_pitch.acceleration));
        c.Add<GReal>("ClampedPitchAcceleration", PHYSICS_MEMBER(E, m_pitch.clampedAcceleration));
        c.Add<GReal>("DesiredTorqueOnX", PHYSICS_MEMBER(E, m_pitch.torque));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
