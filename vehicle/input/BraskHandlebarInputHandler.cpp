/*
 * Steers by lean: the driver's steer becomes a wanted lean, the lean a side force and a bar angle,
 * and the force a torque that helps the bike over. UpdateSteering needs the original steer, lean
 * and limits that the base's MeasureVehicle stores. It blends two bar angles, one from the lean
 * controller and one from the steady turn, and leaves the side force in a member. Update then
 * applies that force to the body, scaled by the help factor. A running collision time shifts both
 * the wanted lean and the help factor. A positive bar angle turns left.
 */
#include "vehicle/input/BraskHandlebarInputHandler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/input/LeanStep.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/input/HandlerSupport.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(BraskHandlebarInputHandler, "BraskHandlebarInputHandler")
PHYSICS_STATIC_CLASS_ID(BraskHandlebarInputHandler::Properties, "BraskHandlebarInputHandler::Properties")

namespace {

constexpr float kOneDegree = 0.017453292f;

// v turned about the unit axis n by angle (right-handed).
KIV::GVector3 TurnAbout(const KIV::GVector3& v, const KIV::GVector3& n, float angle) {
  // Rodrigues' rotation formula; n must have unit length, or the result is scaled as well as
  // turned.
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return v * c + Cross(n, v) * s + n * (Dot(n, v) * (1.0f - c));
}

}  // namespace

VehicleElement* BraskHandlebarInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  auto* handler = MemNew<BraskHandlebarInputHandler>();
  if (handler != nullptr) {
    // The handler keeps a pointer to this record, not a copy, so the record must outlive it. A
    // failed allocation is returned as null.
    handler->Attach(vehicle, this);
    handler->Reset();
  }
  return handler;
}

VehicleElement::Properties* BraskHandlebarInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

BraskHandlebarInputHandler::BraskHandlebarInputHandler() : m_collisionSubscription(this) {}

// Ends the subscription while the handler is still whole, so that no collision reaches one that is
// being destroyed.
BraskHandlebarInputHandler::~BraskHandlebarInputHandler() { m_collisionSubscription.UnsubscribeAll(); }

void BraskHandlebarInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  BraskBikeInputHandler::Attach(vehicle, properties);
  m_handlebarProperties = dynamic_cast<Properties*>(properties);
  if (m_handlebarProperties != nullptr) {
    const float start = m_handlebarProperties->SteadySteerCounterSteerStart;
    float full = m_handlebarProperties->SteadySteerCounterSteerFull;
    // Keeps the divisor below positive when the two angles are equal or in reverse order.
    if (start >= full) full = start + kOneDegree;
    // A and B map the yaw angle to the argument of tanh in SteadySteer: -3 at the start angle, +3
    // at the full one. With 0.1 and 0.3, A is 30 and B is -6, so 0.2 gives 0, the middle of the
    // curve.
    m_counterSteerParamA = 6.0f / (full - start);
    m_counterSteerParamB = -3.0f * (full + start) / (full - start);
  }
  // Drops the former vehicle first; a handler attached again would otherwise go on hearing its
  // collisions.
  m_collisionSubscription.UnsubscribeAll();
  if (vehicle != nullptr) vehicle->SubscribeCollisionsObserver(m_collisionSubscription);
}

void BraskHandlebarInputHandler::Reset() {
  BraskBikeInputHandler::Reset();
  m_desiredSlipAngle = m_desiredSideForce = m_desiredTorqueOnZ = 0.0f;
  m_collisionHelpFactorRemainingTime = m_collisionPenaltyLean = 0.0f;
}

// The part of the collision time still to run; 0 when no time is set. The record must not be null,
// which both callers check.
float BraskHandlebarInputHandler::CollisionShare() const {
  const float time = m_handlebarProperties->CollisionHelpFactorTime;
  return time > 0.0f ? m_collisionHelpFactorRemainingTime / time : 0.0f;
}

float BraskHandlebarInputHandler::YawAngle() const {
  const Vehicle& v = *m_vehicle;
  const KIV::GVector3 travel = NormalisedOrZero(v.m_reference.m_linearVelocity);
  // Positive when the nose points to the right of the travel. At a standstill the travel is the
  // zero vector and the angle is 0. As the angle comes from a sine, a turn beyond 90 degrees reads
  // as a smaller one.
  return LimitedAsin(Cross(travel, v.m_reference.GetAxis(2)).y);
}

void BraskHandlebarInputHandler::UpdateSteering() {
  if (!m_generateForceEnabled || m_handlebarProperties == nullptr || m_vehicle == nullptr) return;
  // Cleared before the fallen-rider exit, so that no force from an earlier update remains.
  m_desiredSideForce = 0.0f;
  DriverActions& A = *m_actions;
  if (IsRiderFallen()) {
    A.Steer = 0.0f;
    return;
  }
  const Properties& H = *m_handlebarProperties;
  const BikeInputHandler::Properties& B = BikeProperties();
  const Vehicle& v = *m_vehicle;
  const CIReference& body = v.m_reference;
  const float speed = v.m_fSpeed;

  // Moves the demand toward the penalty lean while the collision time runs: steer 0.6, penalty
  // -0.2 and share 0.5 give 0.2.
  const float e = m_originalSteer + (m_collisionPenaltyLean - m_originalSteer) * CollisionShare();
  // h scales the demand into a wanted lean, while g is the limit that the lean is later divided
  // by. They differ only at low speed or when the bike is pushed back.
  float g = B.LeanLimit;
  float h = 0.0f;
  if (v.m_isBeingPushedBack) {
    h = B.StoppedLeanLimit;
  } else if (speed < B.StoppedSpeedThreshold) {
    // Grows from the stopped limit to the full one: limits 0.2 and 0.8 at half the threshold speed
    // give 0.5.
    h = B.StoppedLeanLimit + (speed / B.StoppedSpeedThreshold) * (B.LeanLimit - B.StoppedLeanLimit);
  } else {
    g = h = e > 0.0f ? m_rightLeanLimit : m_leftLeanLimit;
  }
  // Moves the lean toward its target by a fixed part of the gap on each update: a smoothing of 0.9
  // closes a tenth, 1 freezes it. The part does not depend on the step time. Pitching the nose up
  // or down shrinks the target.
  m_riderLean += ((1.0f - std::fabs(body.GetAxis(2).y) * H.WheelieSteerReduction) * h * e - m_riderLean) *
                 (1.0f - H.DesiredLeanSmorz);
  // Must run even where its angle goes unused below, since it also sets the side force and torque.
  const float leanSteer = LeanSteer(m_riderLean, g) * H.SteerFactor;

  const Wheel* front = v.GetWheel(0);
  float steer = 0.0f;
  if (speed > 1.0f && front != nullptr && !front->m_bOnGround) {
    // With the front wheel in the air the bars turn toward the direction of travel.
    steer = YawAngle();
  } else {
    // The absolute value keeps the lower clamp bound below the upper one. Only the lean
    // controller's angle is bounded here.
    const float bound = std::fabs(v.m_fMaxSteer);
    // The lean controller's weight: 0 leaves the steady turn alone, 1 the controller alone.
    const float w = H.SteadySteerLowSpeedFactor +
                    (H.SteadySteerHighSpeedFactor - H.SteadySteerLowSpeedFactor) *
                        BraskRamp(speed, H.SteadySteerLowSpeedThreshold, H.SteadySteerHighSpeedThreshold);
    steer = (1.0f - w) * SteadySteer(g) + w * std::clamp(leanSteer, -bound, bound);
  }

  // Standstill: the bars follow the bike's lean.
  const float u = std::max(Dot(body.m_linearVelocity, body.GetAxis(2)), 0.0f);
  if (u < 1.5f) {
    // Full lean-following up to a forward speed of 0.5, none from 1.5, half at 1. Rolling backward
    // counts as 0.
    const float a = std::clamp(u - 0.5f, 0.0f, 1.0f);
    const float base = std::fabs(m_baseLeanLimit);
    const float l = std::clamp(m_currentLean, -base, base);
    const float share = m_baseLeanLimit != 0.0f && B.StoppedLeanLimit != 0.0f
                            ? std::clamp((l / m_baseLeanLimit) / B.StoppedLeanLimit, -1.0f, 1.0f)
                            : 0.0f;
    const float m = v.m_fMaxSteer * share;
    steer = m + (steer - m) * a;
  }
  // Replaces the steer that MeasureVehicle had reduced; that reduction does not reach the bars
  // through this path.
  A.Steer = steer;
}

float BraskHandlebarInputHandler::LeanSteer(float target, float limit) {
  const Properties& H = *m_handlebarProperties;
  const Vehicle& v = *m_vehicle;
  LeanStepTuning tuning;
  tuning.leanK = H.LeanK;
  tuning.leanDamp = H.LeanDamp;
  tuning.maxAcceleration = H.LeanMaxAcceleration;
  const LeanStepResult lean = ComputeLeanStep(v, m_currentLean, m_currentLeanSpeed, target, tuning);
  m_desiredTorqueOnZ = lean.torqueOnZ;
  m_desiredSideForce = lean.sideForce;
  const Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  // Without a usable front contact the bar angle is just the lean's share of its limit.
  if (front == nullptr || !front->m_bOnGround || v.m_isBeingPushedBack) {
    if (rear == nullptr || !rear->m_bOnGround) {
      // With both wheels up only a fifth of the force is kept, and none when the bike moves
      // backward.
      const float forward = Dot(v.m_reference.m_linearVelocity, v.m_reference.GetAxis(2));
      m_desiredSideForce = forward < 0.0f ? 0.0f : m_desiredSideForce * 0.2f;
    }
    return limit != 0.0f ? target / limit : 0.0f;
  }
  return FrontSteer(v.m_reference.GetAxis(0) * m_desiredSideForce);
}

float BraskHandlebarInputHandler::FrontSteer(const KIV::GVector3& F) {
  const Vehicle& v = *m_vehicle;
  const Wheel* front = v.GetWheel(0);
  if (front == nullptr) return 0.0f;
  const ContactPatch& contact = front->m_sContact;
  const CIReference& body = v.m_reference;
  KIV::GVector3 d = contact.m_groundPlaneVelocity;
  // Too slow for a usable direction. The side force from LeanSteer is left as it is, so Update can
  // still apply it.
  if (LengthSquared(d) < 1.0f) return 0.0f;
  d = NormalisedOrZero(d);
  // When the bike rolls backward, the direction is flipped to point ahead, so that left and right
  // keep their sense.
  if (Dot(d, body.GetAxis(2)) < 0.0f) d = -d;
  const KIV::GVector3& n = contact.m_normal;
  // The bike's right in the contact plane: the sense in which the lean controller counts its force.
  const KIV::GVector3 lateral = Cross(n, d);
  if (LengthSquared(F) > 0.001f) {
    const Suspension* fork = v.GetSuspension(0);
    // The largest side force the tyre is taken to give. Without a front suspension it is 0, and so
    // are the force and the slip angle.
    const float w = std::fabs((fork != nullptr ? fork->m_restLoad : 0.0f) * front->GetSideCorneringStiffness());
    const float along = Dot(F, lateral);
    // The force in the contact plane whose part along F equals F itself. F of length 100 at 60
    // degrees to the plane's lateral gives 10000 / 50 = 200, before the clamp.
    const float side = along != 0.0f ? LengthSquared(F) / along : 0.0f;
    m_desiredSideForce = std::clamp(side, -w, w);
    // A wanted force of half the maximum gives asin(0.5), about 0.52 rad.
    m_desiredSlipAngle = w > 0.0f ? LimitedAsin(m_desiredSideForce / w) : 0.0f;
  } else {
    m_desiredSideForce = m_desiredSlipAngle = 0.0f;
  }
  const KIV::GVector3 turned = TurnAbout(d, n, m_desiredSlipAngle);
  // The heading is turned to the right for a positive force; the minus sign makes that a negative
  // bar angle.
  return -std::atan2(Dot(turned, body.GetAxis(0)), Dot(turned, body.GetAxis(2)));
}

float BraskHandlebarInputHandler::SteadySteer(float limit) const {
  const Properties& H = *m_handlebarProperties;
  const Vehicle& v = *m_vehicle;
  const float speed = v.m_fSpeed;
  float q = 0.0f;
  if (speed < 1.0f) {
    // The turn formula below would give an extreme angle near standstill, so the lean's share of
    // the limit scales the maximum steer instead.
    q = limit != 0.0f ? m_riderLean / limit * v.m_fMaxSteer : 0.0f;
  } else {
    if (std::fabs(m_riderLean) > 0.001f) {
      // Radius of a balanced turn: at speed 10, tan(lean) 0.5 and gravity 10 it is 20, and a
      // wheelbase of 1.4 then needs about 0.07 rad. The test above keeps a near-zero tangent out
      // of the divisor.
      const float radius = speed * speed / (std::tan(m_riderLean) * v.GetGravity());
      if (std::fabs(radius) > 0.001f) {
        q = std::atan(v.m_wheelbase / radius);
        const Wheel* front = v.GetWheel(0);
        const float upY = v.m_reference.GetAxis(1).y;
        if (front != nullptr && front->m_bOnGround && upY != 0.0f) q /= upY;
      }
    }
    if (speed > H.SteadySteerCounterSteerSpeed) {
      const float yaw = YawAngle();
      const float t = std::tanh(std::clamp(std::fabs(yaw) * m_counterSteerParamA + m_counterSteerParamB, -10.0f, 10.0f));
      // tanh + 1 runs from 0 to 2, so with the half the share of the yaw angle grows smoothly from
      // 0 to the counter-steer factor.
      q += (t + 1.0f) * (H.SteadySteerCounterSteerFactor * 0.5f) * yaw;
    }
  }
  return H.SteadySteerSteerFactor * q;
}

void BraskHandlebarInputHandler::Update() {
  if (!m_generateForceEnabled || IsRiderFallen() || m_handlerProperties == nullptr || m_vehicle == nullptr) return;
  float help = 0.0f;
  if (m_handlebarProperties != nullptr) {
    const Properties& H = *m_handlebarProperties;
    // The share is read before the time is reduced, so this update still uses the old value.
    help = H.HelpFactor + (H.CollisionHelpFactor - H.HelpFactor) * CollisionShare();
    m_collisionHelpFactorRemainingTime = std::max(m_collisionHelpFactorRemainingTime - StepTimeOf(m_vehicle), 0.0f);
  }
  BraskBikeInputHandler::Update();
  // Tested after the base's update, so that a force set during that call counts.
  if (m_desiredSideForce == 0.0f) return;
  Vehicle& v = *m_vehicle;
  const Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  if (front == nullptr || rear == nullptr) return;
  CIReference& body = v.m_reference;
  // The patch's side (direction x normal) points to the bike's left; the force is counted to the right.
  const KIV::GVector3 F = -rear->m_sContact.m_side * (m_desiredSideForce * help);
  const KIV::GVector3& forward = body.GetAxis(2);
  KIV::GVector3 lever = front->m_vPos - body.m_position;
  // Without its forward part the lever makes the force roll the bike rather than yaw it.
  lever = lever - forward * Dot(lever, forward);
  body.m_torque = body.m_torque + Cross(lever, F);
  // At low speed the body is pushed the other way: by half of F at speed 1.5, by all of it at 0,
  // not at all from 3 up.
  if (v.m_fSpeed < 3.0f) body.m_force = body.m_force + F * (-(3.0f - v.m_fSpeed) / 3.0f);
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BraskHandlebarInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // Must equal the number of properties added below.
  return DescribeClass<P, 22>(
      {"Physics::BraskHandlebarInputHandler::Properties", BraskBikeInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("SteerFactor", PHYSICS_MEMBER(P, SteerFactor));
        c.Add<GReal>("HelpFactor", PHYSICS_MEMBER(P, HelpFactor));
        c.Add<GReal>("CollisionHelpFactor", PHYSICS_MEMBER(P, CollisionHelpFactor));
        c.Add<GReal>("CollisionHelpFactorTime", PHYSICS_MEMBER(P, CollisionHelpFactorTime));
        c.Add<GReal>("CollisionHelpFactorImpulseObject", PHYSICS_MEMBER(P, CollisionHelpFactorImpulseObject));
        c.Add<GReal>("CollisionHelpFactorImpulseBike", PHYSICS_MEMBER(P, CollisionHelpFactorImpulseBike));
        c.Add<GReal>("CollisionLeanPenaltyThreshold", PHYSICS_MEMBER(P, CollisionLeanPenaltyThreshold));
        MakeSpeedProperty(c.Next(), "SteadySteerLowSpeedThreshold", PHYSICS_MEMBER(P, SteadySteerLowSpeedThreshold));
        MakeSpeedProperty(c.Next(), "SteadySteerHighSpeedThreshold", PHYSICS_MEMBER(P, SteadySteerHighSpeedThreshold));
        c.Add<GReal>("SteadySteerLowSpeedFactor", PHYSICS_MEMBER(P, SteadySteerLowSpeedFactor));
        c.Add<GReal>("SteadySteerHighSpeedFactor", PHYSICS_MEMBER(P, SteadySteerHighSpeedFactor));
        c.Add<GReal>("SteadySteerSteerFactor", PHYSICS_MEMBER(P, SteadySteerSteerFactor));
        c.Add<GReal>("SteadySteerCounterSteerFactor", PHYSICS_MEMBER(P, SteadySteerCounterSteerFactor));
        c.Add<GReal>("SteadySteerCounterSteerSpeed", PHYSICS_MEMBER(P, SteadySteerCounterSteerSpeed));
        MakeAngleProperty(c.Next(), "SteadySteerCounterSteerStart", PHYSICS_MEMBER(P, SteadySteerCounterSteerStart));
        MakeAngleProperty(c.Next(), "SteadySteerCounterSteerFull", PHYSICS_MEMBER(P, SteadySteerCounterSteerFull));
        c.Add<GReal>("WheelieSteerReduction", PHYSICS_MEMBER(P, WheelieSteerReduction));
        c.Add<GReal>("LeanMaxAcceleration", PHYSICS_MEMBER(P, LeanMaxAcceleration));
        c.Add<GReal>("LeanMaxSpeed", PHYSICS_MEMBER(P, LeanMaxSpeed));
        c.Add<GReal>("LeanK", PHYSICS_MEMBER(P, LeanK));
        c.Add<GReal>("LeanDamp", PHYSICS_MEMBER(P, LeanDamp));
        c.Add<GReal>("DesiredLeanSmorz", PHYSICS_MEMBER(P, DesiredLeanSmorz));
      });
}

KIV::Metadata::Class* BraskHandlebarInputHandler::GetMetadata() {
  using H = BraskHandlebarInputHandler;
  return DescribeClass<H, 7, kNotCreatable>(
      {"Physics::BraskHandlebarInputHandler", BraskBikeInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("DesiredSideForce", PHYSICS_MEMBER(H, m_desiredSideForce));
        c.Add<GReal>("DesiredSlipAngle", PHYSICS_MEMBER(H, m_desiredSlipAngle));
        c.Add<GReal>("DesiredTorqueOnZ", PHYSICS_MEMBER(H, m_desiredTorqueOnZ));
        // Derived in Attach from the record's start and full angles; editing those later does not
        // change A and B until the next Attach.
        c.Add<GReal>("SteadySteerCounterSteerParamA", PHYSICS_MEMBER(H, m_counterSteerParamA));
        c.Add<GReal>("SteadySteerCounterSteerParamB", PHYSICS_MEMBER(H, m_counterSteerParamB));
        c.Add<GReal>("CollisionHelpFactorRemainingTime", PHYSICS_MEMBER(H, m_collisionHelpFactorRemainingTime));
        c.Add<GReal>("CollisionPenaltyLean", PHYSICS_MEMBER(H, m_collisionPenaltyLean));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics

// Start-up objects: the handler and its properties are known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedBraskHandlebarInputHandlerClasses[];
const KIV::Metadata::Class* const g_forcedBraskHandlebarInputHandlerClasses[] = {
    Physics::BraskHandlebarInputHandler::Properties::GetMetadata(),
    Physics::BraskHandlebarInputHandler::GetMetadata(),
};
