/*
 * Turns a bike's steering demand into a handlebar angle by way of a lean target, then helps the
 * front tyre deliver the side force that the angle was chosen for. UpdateSteering limits and
 * smooths the target, derives the angle and leaves the desired side force and its direction in
 * members. Update reads those members when it applies the help force, so the steering stage has to
 * come first in a step. Reset supplies the front load and dry grip that both halves measure
 * against, and Attach drops a tuning record of the wrong class, which is what allows the unchecked
 * cast in HandlebarProperties.
 */
#include "physics/input/HandlebarBikeInputHandler.h"
#include "physics/input/LeanStep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/data/TyresCatalog.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"
#include "genericlib/math/Smorzer.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(HandlebarBikeInputHandler, "HandlebarBikeInputHandler")
PHYSICS_STATIC_CLASS_ID(HandlebarBikeInputHandler::Properties, "HandlebarBikeInputHandler::Properties")

namespace {

// (x - lo) / (hi - lo) limited to 0..1; equal bounds make a step at lo.
float HandlebarBlend(float x, float lo, float hi) {
  const float span = hi - lo;
  // Equal bounds are handled apart because the division below would be by zero. With bounds 2 and
  // 5, an x of 3.5 gives 0.5.
  if (span == 0.0f) return x > lo ? 1.0f : 0.0f;
  return std::clamp((x - lo) / span, 0.0f, 1.0f);
}

// The side grip peak of the dry entry of the tyre the front wheel runs, in the vehicle's tyre type;
// without one the catalog's first tyre. 1 when nothing is found.
float DryFrontGripOf(const Vehicle& vehicle) {
  TyresCatalog* catalog = vehicle.GetTyreType();
  if (catalog == nullptr) return 1.0f;
  const Wheel* front = vehicle.GetWheel(0);
  TyreProperties* tyre = nullptr;
  if (front != nullptr && front->GetTyreProperties() != nullptr) tyre = catalog->FindTyre(front->GetTyreProperties()->GetName());
  if (tyre == nullptr) tyre = catalog->GetFirstTyre();
  if (tyre == nullptr) return 1.0f;
  const TyreProperties::TerrainSpecificProperties* dry = tyre->FindDefaultProperties(TyreConditionIds::kDry);
  return dry != nullptr ? dry->m_grip.sideGrip.peakValue : 1.0f;
}

}  // namespace

VehicleElement* HandlebarBikeInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  return NewBikeInputHandler<HandlebarBikeInputHandler>(vehicle, this);
}

VehicleElement::Properties* HandlebarBikeInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

HandlebarBikeInputHandler::Properties& HandlebarBikeInputHandler::HandlebarProperties() const {
  // The cast checks neither type nor null. Attach takes care of the type; a caller has to rule out
  // null first, as UpdateSteering does.
  return *static_cast<Properties*>(m_handlerProperties);
}

void HandlebarBikeInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  BikeInputHandler::Attach(vehicle, properties);
  // ProcessInput stops at a null tuning, so a record of another class leaves the handler idle
  // instead of being read as the wrong type.
  if (dynamic_cast<Properties*>(properties) == nullptr) m_handlerProperties = nullptr;
}

float HandlebarBikeInputHandler::SoftDeadZone(float a, float b, float x) {
  const float e = a - b;
  // Works on the square root of the gap, so a value slows down as it nears b and still arrives in
  // finite time. With a = 1, b = 0 and x = 0.5 the root 1 shrinks to 0.5 and the result is 0.25;
  // with a = 0.09 the root 0.3 is below x and the result is b. x must not be negative, or the gap
  // would widen.
  const float q = std::sqrt(std::fabs(e)) - x;
  // Written as a negated comparison so that a NaN gap also ends at b.
  if (!(q > 0.0f)) return b;
  return e > 0.0f ? b + q * q : b - q * q;
}

void HandlebarBikeInputHandler::Reset() {
  BikeInputHandler::Reset();
  if (m_vehicle != nullptr) {
    const Suspension* fork = m_vehicle->GetSuspension(0);
    // This load stays fixed until the next reset. ComputeSlipSteer uses it in place of the live
    // wheel load, while ApplyHelpForce takes the larger of the two.
    m_frontLoad = m_vehicle->GetGravity() * 37.5f + (fork != nullptr ? fork->m_restLoad : 0.0f);
    m_dryFrontGrip = DryFrontGripOf(*m_vehicle);
  }
  m_instability = m_desiredSlipAngle = m_desiredSideForce = m_actualSideForce = m_desiredTorqueOnZ = 0.0f;
  m_helpForceTorqueBalance = 0.0f;
  m_helpFactor = 0.3f;
  m_helpLimit = 1.0f;
}

KIV::GVector3 HandlebarBikeInputHandler::FlatRearSide() const {
  const Wheel* rear = m_vehicle->GetWheel(1);
  // Without a rear wheel the body's own side axis is used, and it is not flattened.
  if (rear == nullptr) return m_vehicle->m_reference.GetAxis(0);
  // The patch's own side (direction x normal) points to the bike's left; the help works along the
  // right, the sense in which the lean controller's side force is counted.
  KIV::GVector3 side = -rear->m_sContact.m_side;
  side.y = 0.0f;
  return NormalisedOrZero(side);
}

float HandlebarBikeInputHandler::ComputeLeanLimit() {
  const Properties& R = HandlebarProperties();
  const Vehicle& v = *m_vehicle;
  const DriverActions& A = *m_actions;
  const Rider* rider = GetRider();
  const float s = v.m_fSpeed;
  // These two cases return at once, so neither the grip cap nor the rider's lean reduction below
  // applies to them.
  if (v.m_isBeingPushedBack) return R.StoppedLeanLimit;
  if (m_situation->IsDoingBurnout) return R.BurnoutLeanLimit;
  const float extra = A.MainBrake * R.BrakeLeanDeltaAngle + A.Throttle * R.ThrottleLeanDeltaAngle;
  float L = 0.0f;
  // Below the threshold the limit grows in a straight line from the stopped limit at rest to
  // LeanLimit at the threshold, and the throttle and brake angles are left out. A threshold of 0
  // does not reach the division, as no speed from 0 up is below it.
  if (s < R.StoppedSpeedThreshold) {
    L = R.StoppedLeanLimit + (R.LeanLimit - R.StoppedLeanLimit) * (s / R.StoppedSpeedThreshold);
  } else if (R.TuckedLeanLimit == 0.0f) {
    L = R.LeanLimit + extra;
  } else {
    const Wheel* front = v.GetWheel(0);
    if (front != nullptr && front->m_bOnGround) {
      const float tucked = rider != nullptr ? rider->m_tuckedIn : 0.0f;
      L = R.LeanLimit + (R.TuckedLeanLimit - R.LeanLimit) * tucked + extra;
    } else {
      L = R.TuckedLeanLimit;
    }
  }
  const Wheel* front = v.GetWheel(0);
  if (front != nullptr && m_dryFrontGrip > 0.0f) {
    // Less grip than on the dry ground: less lean.
    const float cap = front->GetCurrentTerrainTyreProperties().m_grip.sideGrip.peakValue * R.LeanLimit / m_dryFrontGrip;
    L = std::min(L, cap);
  }
  return L * (rider != nullptr ? rider->m_leanReduction : 1.0f);
}

void HandlebarBikeInputHandler::UpdateSteering() {
  if (!m_generateForceEnabled) return;
  // Cleared before the early exits below, because ApplyHelpForce takes 0 as no request. A fallen
  // rider therefore gets no help force from an earlier step.
  m_desiredSideForce = 0.0f;
  if (m_rider == nullptr || IsRiderFallen() || m_handlerProperties == nullptr) {
    m_actions->Steer = 0.0f;
    return;
  }
  const Properties& R = HandlebarProperties();
  const Vehicle& v = *m_vehicle;
  const DriverActions& A = *m_actions;
  const Rider* rider = GetRider();
  const float s = v.m_fSpeed;

  const float L = ComputeLeanLimit();
  m_leanLimit = L;

  // The y part of the forward axis is the sine of the pitch, 0 on level ground, so the demand
  // shrinks as the bike rears up. With a demand of 0.5, a limit of 0.8, a pitch part of 0.5 and a
  // reduction of 1, the target is 0.2.
  float d = (1.0f - std::fabs(v.m_reference.GetAxis(2).y) * R.WheelieSteerReduction) * A.Steer * L;
  // A non-zero value selects plain smoothing and bypasses the timing factors below. It closes a
  // fixed share of the gap in a step, whatever the step time: 0.9 leaves nine tenths of it.
  if (R.DesiredLeanSmorz != 0.0f) {
    m_riderLean += (d - m_riderLean) * (1.0f - R.DesiredLeanSmorz);
  } else {
    const float e = d - m_riderLean;
    const float p = HandlebarBlend(s, R.LeanProgressionMinSpeedThreshold, R.LeanProgressionMaxSpeedThreshold);
    // The rate starts as a base value plus a part that grows with the square of the gap, so large
    // changes of demand are followed faster. The factors after it scale the rate for posture,
    // lean, speed and brake.
    float r = (R.LeanProgressionTimeLowFactor + (R.LeanProgressionTimeHighFactor - R.LeanProgressionTimeLowFactor) * p) *
                  e * e +
              R.LeanBaseTimeFactor;
    r *= 1.0f + (rider != nullptr ? rider->m_riderPosition : 0.0f) * R.LeanRaisedTimeFactor;
    r *= std::cos(m_riderLean) * R.LeanLeanTimeFactor;
    r *= 1.0f - R.LeanSpeedTimeFactor * s;
    r *= 1.0f - A.MainBrake * R.BrakeTimeFactor;
    if (s < R.StoppedSpeedThreshold) {
      // At rest the rate is scaled by the low-speed factor, and the scale returns to 1 at the
      // threshold. The default factor of 1 changes nothing.
      r *= R.LeanLowSpeedTimeFactor + (1.0f - R.LeanLowSpeedTimeFactor) * s / R.StoppedSpeedThreshold;
    }
    r *= R.LeanMultiplierTimeFactor;
    // The rate has already been worked out from the unblended demand; here only the target moves.
    // With the default factors, a lean of 0.3 and a demand of -0.2 give a target of 0.25.
    const Wheel* rear = v.GetWheel(1);
    if (rear != nullptr && !rear->m_bOnGround) {
      // A stoppie: the demand mostly keeps the lean the bike has.
      d = (m_currentLean + (d - m_currentLean) * R.StoppieLeanBlendFactor) * R.StoppieLeanFactor;
    }
    // Traced with the default tuning, a level, upright bike at speed 20, no brake, rider position
    // 0 and a demand of 0.5 from lean 0: r = (0.4 * 0.25 + 0.88) * 0.9 * 8 = 7.06. A step of 0.01
    // shrinks the root of the gap from 0.707 to 0.637, which brings the lean to about 0.095.
    m_riderLean = SoftDeadZone(m_riderLean, d, v.GetStepTime() * r);
  }

  const Wheel* front = v.GetWheel(0);
  const float maxSteer = v.m_fMaxSteer;
  float angle = 0.0f;
  // The clamp matters because rounding can push the sine just past 1, where asin gives NaN.
  // ComputeSteerAngle is not called in this branch, so the desired side force stays 0 and no help
  // force follows.
  if (s > 1.0f && front != nullptr && !front->m_bOnGround) {
    // The front wheel in the air lines up with the travel.
    angle = std::asin(std::clamp(Cross(v.m_travelDirection, v.m_reference.GetAxis(2)).y, -1.0f, 1.0f));
  } else {
    // The absolute value keeps the lower bound below the upper one even when the steering limit is
    // negative, as std::clamp requires.
    const float bound = std::fabs(maxSteer);
    angle = std::clamp(ComputeSteerAngle(m_riderLean, L), -bound, bound);
  }

  // Walking pace: the bars follow the bike's lean.
  const float f = std::max(Dot(v.m_reference.m_linearVelocity, v.m_reference.GetAxis(2)), 0.0f);
  if (f < 1.5f) {
    // The weight runs from 0 at a forward speed of 0.5 to 1 at 1.5, so at 1.0 the two angles count
    // half each. Rolling backwards counts as 0 and leaves the bars to the lean alone.
    const float w = std::clamp((f - 0.5f) / (1.5f - 0.5f), 0.0f, 1.0f);
    const float l = GetLeanRatio();
    m_actions->Steer = maxSteer * l + (angle - maxSteer * l) * w;
  } else {
    m_actions->Steer = angle;
  }
}

float HandlebarBikeInputHandler::ComputeSteerAngle(float target, float limit) {
  const Properties& R = HandlebarProperties();
  Vehicle& v = *m_vehicle;
  const LeanStepResult lean =
      ComputeLeanStep(v, m_currentLean, m_currentLeanSpeed, target, LeanTuningOf(R, v.m_fSpeed));
  m_desiredTorqueOnZ = lean.torqueOnZ;
  // Stored before ComputeSlipSteer is called, which replaces it with the force measured along the
  // ground. On the path below, this unprojected value stays for the help force.
  m_desiredSideForce = lean.sideForce;
  const Wheel* front = v.GetWheel(0);
  if (front != nullptr && front->m_bOnGround && !v.m_isBeingPushedBack) return ComputeSlipSteer(m_desiredSideForce);
  m_sideDirection = FlatRearSide();
  // Without a usable front contact the angle is the target's share of the limit: a target of 0.2
  // with a limit of 0.8 gives a quarter of the full steering angle.
  return limit != 0.0f ? v.m_fMaxSteer * target / limit : 0.0f;
}

float HandlebarBikeInputHandler::ComputeSlipSteer(float F) {
  Vehicle& v = *m_vehicle;
  const Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  if (front == nullptr || rear == nullptr) return 0.0f;
  const ContactPatch& fc = front->m_sContact;
  // The travel direction is found by dividing by this speed, so a nearly still contact gets
  // straight bars. The side direction is still set, because ApplyHelpForce needs one.
  if (fc.m_speed < 1.0f) {
    m_sideDirection = FlatRearSide();
    return 0.0f;
  }
  KIV::GVector3 u = fc.m_groundPlaneVelocity * (1.0f / fc.m_speed);
  // When rolling backwards the direction is turned round, so that u points the way the wheel does.
  if (Dot(u, front->m_vDir) < 0.0f) u = -u;
  // The bike's right in the contact plane, the sense of the lean controller's side force.
  m_sideDirection = v.m_fSpeed < 3.0f ? -rear->m_sContact.m_side : Cross(fc.m_normal, u);
  const CIReference& body = v.m_reference;
  const KIV::GVector3& X = body.GetAxis(0);
  const KIV::GVector3& Y = body.GetAxis(1);
  const KIV::GVector3& Z = body.GetAxis(2);
  const KIV::GVector3 x = NormalisedOrZero(X - fc.m_normal * Dot(X, fc.m_normal));
  // The force along the body's side becomes one along the ground.
  const float cosine = Dot(x, X);
  // With a cosine of 0.8, a force of 400 along the body's side needs 500 along the ground. A
  // cosine of 0 means the ground has no share in that side, and the force becomes 0.
  m_desiredSideForce = cosine != 0.0f ? F / cosine : 0.0f;
  const float k = front->GetSideCorneringStiffness();
  // Stiffness times load is the side force gained per unit of slip angle. A stiffness of 10, a
  // load of 1000 and a fully aligned side direction turn a force of 500 into a slip angle of 0.05.
  const float denominator = k * m_frontLoad * Dot(x, m_sideDirection);
  m_desiredSlipAngle = denominator != 0.0f ? m_desiredSideForce / denominator : 0.0f;
  // Adding the side direction times the angle turns the unit travel direction by about that angle,
  // which holds while the angle is small. The wheel has to point along the result to run at this
  // slip.
  const KIV::GVector3 o = m_sideDirection * m_desiredSlipAngle + u;
  const KIV::GVector3 local{Dot(X, o), Dot(Y, o), Dot(Z, o)};
  KIV::GVector3 q = local;
  // The heading is taken into the fork's neutral frame, so the angle read below is relative to the
  // fork's straight-ahead position, not the body's axes.
  if (const Suspension* fork = v.GetSuspension(0)) {
    const KIV::GVector3* rows = fork->m_neutralLocalRotation;
    q = KIV::GVector3{Dot(rows[0], local), Dot(rows[1], local), Dot(rows[2], local)};
  }
  return -std::atan2(q.x, q.z);
}

void HandlebarBikeInputHandler::Update() {
  if (!RiderForcesApply()) return;
  GenerateRiderForce();
  ApplyHelpForce();
}

void HandlebarBikeInputHandler::ApplyHelpForce() {
  Vehicle& v = *m_vehicle;
  Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  if (front == nullptr || rear == nullptr) return;
  const Properties& R = HandlebarProperties();
  const DriverActions& A = *m_actions;
  // Measured before the early return, so the reflected value stays current in steps without help.
  m_actualSideForce = Dot(front->m_vTraction, m_sideDirection);
  if (m_desiredSideForce == 0.0f) return;

  m_helpForceTorqueBalance = R.HelpForceTorqueBalance;
  // Throttle, brake and wheel slip each weaken the help. The slip term stops at 0, so heavy slip
  // switches the help off instead of reversing it.
  m_helpFactor = R.HelpFactor * (1.0f - A.Throttle * R.ThrottleHelpReduction) * (1.0f - A.MainBrake * R.BrakeHelpReduction) *
                 std::max(0.0f, 1.0f - front->m_fSlip * R.FrontHelpSlipFactor - rear->m_fSlip * R.RearHelpSlipFactor);
  const float speed = v.m_fSpeed;
  if (m_situation->IsDoingBurnout) {
    // The faster the body turns during a burnout, the larger the share given as torque. With the
    // default tuning a rate of 7.5 is half the threshold, and the balance becomes 0.3 + 0.5 * 0.5
    // = 0.55.
    const float q = R.BurnoutSpeedThreshold != 0.0f
                        ? std::clamp(std::sqrt(LengthSquared(v.m_reference.m_angularVelocity)) / R.BurnoutSpeedThreshold,
                                     0.0f, 1.0f)
                        : 1.0f;
    m_burnoutBalance = m_helpForceTorqueBalance =
        R.BurnoutMinHelpForceTorqueBalance + (R.BurnoutMaxHelpForceTorqueBalance - R.BurnoutMinHelpForceTorqueBalance) * q;
    m_helpFactor = 1.0f;
  } else if (speed < R.HelpReductionSpeedThreshold) {
    if (BikeActions().PushBikeBack) {
      m_helpForceTorqueBalance = m_helpFactor = 1.0f;
    } else {
      // Towards rest both values fade to 1, which is full help given purely as torque. At 2.5 with
      // a threshold of 5, a factor of 0.3 becomes 0.65 and a balance of 0 becomes 0.5.
      const float k = std::clamp(speed / R.HelpReductionSpeedThreshold, 0.0f, 1.0f);
      m_helpForceTorqueBalance = 1.0f + (m_helpForceTorqueBalance - 1.0f) * k;
      m_helpFactor = 1.0f + (m_helpFactor - 1.0f) * k;
    }
  }
  m_helpLimit = R.HelpLimit;
  // Comes after the cases above because it overrides their balance: with a wheel in the air the
  // help is torque alone.
  if (!front->m_bOnGround || !rear->m_bOnGround) {
    m_helpForceTorqueBalance = 1.0f;
    m_helpLimit = std::min(m_helpLimit, 1.0f);
  }
  const float peak = front->GetCurrentTerrainTyreProperties().m_grip.sideGrip.peakValue;
  const float E = std::fabs(peak * std::max(m_frontLoad, front->m_fLoad) * m_helpLimit);
  const float D = m_actualSideForce + (m_desiredSideForce - m_actualSideForce) * m_helpFactor;
  // F is just the part the tyre does not deliver yet. With an actual force of 200, a desired 600
  // and a factor of 0.3, D is 320; a bound E of 300 cuts it to 300 and F is 100. An actual force
  // beyond the bound gives an F that pulls it back.
  const float F = std::clamp(D, -E, E) - m_actualSideForce;

  CIReference& body = v.m_reference;
  const KIV::GVector3& Z = body.GetAxis(2);
  if (m_helpForceTorqueBalance != 0.0f) {
    KIV::GVector3 r = front->m_vPos - body.m_position;
    // The lever along the bike's length is removed, so a sideways force here rolls the bike and
    // hardly yaws it.
    r = r - Z * Dot(r, Z);
    const KIV::GVector3 torque = Cross(r, m_sideDirection * (m_helpForceTorqueBalance * F));
    body.m_torque = body.m_torque + torque;
    m_debugHelpTorque = torque;
  }
  // The remaining share acts as a real push at the front wheel. A balance of 0.55 with an F of 100
  // puts 55 into the torque and 45 here.
  const KIV::GVector3 force = m_sideDirection * ((1.0f - m_helpForceTorqueBalance) * F);
  body.AddForceAtPoint(front->m_vPos, force);
  m_debugHelpForce = force;
  m_debugHelpForceApplicationPoint = front->m_vPos;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* HandlebarBikeInputHandler::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 36>(
      {"Physics::HandlebarBikeInputHandler::Properties", BikeInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("HelpFactor", PHYSICS_MEMBER(P, HelpFactor));
        c.Add<GReal>("HelpLimit", PHYSICS_MEMBER(P, HelpLimit));
        c.Add<GReal>("HelpForceTorqueBalance", PHYSICS_MEMBER(P, HelpForceTorqueBalance));
        c.Add<GReal>("FrontHelpSlipFactor", PHYSICS_MEMBER(P, FrontHelpSlipFactor));
        c.Add<GReal>("RearHelpSlipFactor", PHYSICS_MEMBER(P, RearHelpSlipFactor));
        c.Add<GReal>("ThrottleHelpReduction", PHYSICS_MEMBER(P, ThrottleHelpReduction));
        c.Add<GReal>("BrakeHelpReduction", PHYSICS_MEMBER(P, BrakeHelpReduction));
        c.Add<GReal>("WheelieSteerReduction", PHYSICS_MEMBER(P, WheelieSteerReduction));
        c.Add<GReal>("LeanAcceleration", PHYSICS_MEMBER(P, LeanAcceleration));
        c.Add<GReal>("LeanAccelerationTime", PHYSICS_MEMBER(P, LeanAccelerationTime));
        c.Add<GReal>("LeanAccelerationSpeedTime", PHYSICS_MEMBER(P, LeanAccelerationSpeedTime));
        c.Add<GReal>("LeanMaxAcceleration", PHYSICS_MEMBER(P, LeanMaxAcceleration));
        c.Add<GReal>("LeanMaxSpeed", PHYSICS_MEMBER(P, LeanMaxSpeed));
        c.Add<GReal>("LeanK", PHYSICS_MEMBER(P, LeanK));
        c.Add<GReal>("LeanDamp", PHYSICS_MEMBER(P, LeanDamp));
        c.Add<GReal>("DesiredLeanSmorz", PHYSICS_MEMBER(P, DesiredLeanSmorz));
        c.Add<GReal>("LeanBaseTimeFactor", PHYSICS_MEMBER(P, LeanBaseTimeFactor));
        MakeSpeedProperty(c.Next(), "LeanProgressionMinSpeedThreshold", PHYSICS_MEMBER(P, LeanProgressionMinSpeedThreshold));
        MakeSpeedProperty(c.Next(), "LeanProgressionMaxSpeedThreshold", PHYSICS_MEMBER(P, LeanProgressionMaxSpeedThreshold));
        c.Add<GReal>("LeanProgressionTimeLowFactor", PHYSICS_MEMBER(P, LeanProgressionTimeLowFactor));
        c.Add<GReal>("LeanProgressionTimeHighFactor", PHYSICS_MEMBER(P, LeanProgressionTimeHighFactor));
        c.Add<GReal>("LeanRaisedTimeFactor", PHYSICS_MEMBER(P, LeanRaisedTimeFactor));
        c.Add<GReal>("LeanSpeedTimeFactor", PHYSICS_MEMBER(P, LeanSpeedTimeFactor));
        c.Add<GReal>("BrakeTimeFactor", PHYSICS_MEMBER(P, BrakeTimeFactor));
        c.Add<GReal>("LeanLeanTimeFactor", PHYSICS_MEMBER(P, LeanLeanTimeFactor));
        c.Add<GReal>("LeanLowSpeedTimeFactor", PHYSICS_MEMBER(P, LeanLowSpeedTimeFactor));
        c.Add<GReal>("LeanMultiplierTimeFactor", PHYSICS_MEMBER(P, LeanMultiplierTimeFactor));
        c.Add<GReal>("StoppieLeanFactor", PHYSICS_MEMBER(P, StoppieLeanFactor));
        c.Add<GReal>("StoppieLeanBlendFactor", PHYSICS_MEMBER(P, StoppieLeanBlendFactor));
        MakeAngleProperty(c.Next(), "ThrottleLeanDeltaAngle", PHYSICS_MEMBER(P, ThrottleLeanDeltaAngle));
        MakeAngleProperty(c.Next(), "BrakeLeanDeltaAngle", PHYSICS_MEMBER(P, BrakeLeanDeltaAngle));
        c.Add<GReal>("BurnoutSpeedThreshold", PHYSICS_MEMBER(P, BurnoutSpeedThreshold));
        c.Add<GReal>("BurnoutMinHelpForceTorqueBalance", PHYSICS_MEMBER(P, BurnoutMinHelpForceTorqueBalance));
        c.Add<GReal>("BurnoutMaxHelpForceTorqueBalance", PHYSICS_MEMBER(P, BurnoutMaxHelpForceTorqueBalance));
        c.Add<GReal>("HelpReductionSpeedThreshold", PHYSICS_MEMBER(P, HelpReductionSpeedThreshold));
        c.Add<GReal>("HelpReductionMinSpeedThreshold", PHYSICS_MEMBER(P, HelpReductionMinSpeedThreshold));
      });
}

KIV::Metadata::Class* HandlebarBikeInputHandler::GetMetadata() {
  using H = HandlebarBikeInputHandler;
  // The front load, the dry grip and the side direction are working values and are not among the
  // nine properties exposed.
  return DescribeClass<H, 9, kNotCreatable>(
      {"Physics::HandlebarBikeInputHandler", BikeInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Instability", PHYSICS_MEMBER(H, m_instability));
        c.Add<GReal>("HelpForceTorqueBalance", PHYSICS_MEMBER(H, m_helpForceTorqueBalance));
        c.Add<GReal>("HelpFactor", PHYSICS_MEMBER(H, m_helpFactor));
        c.Add<GReal>("HelpLimit", PHYSICS_MEMBER(H, m_helpLimit));
        c.Add<GReal>("BurnoutBalance", PHYSICS_MEMBER(H, m_burnoutBalance));
        c.Add<GReal>("DesiredSlipAngle", PHYSICS_MEMBER(H, m_desiredSlipAngle));
        c.Add<GReal>("DesiredSideForce", PHYSICS_MEMBER(H, m_desiredSideForce));
        c.Add<GReal>("ActualSideForce", PHYSICS_MEMBER(H, m_actualSideForce));
        c.Add<GReal>("DesiredTorqueOnZ", PHYSICS_MEMBER(H, m_desiredTorqueOnZ));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
