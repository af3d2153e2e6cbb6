/*
 * Each Update eases m_desiredLean towards the steering input and then turns it into a roll and a
 * yaw torque on the body. UpdateSteering is a separate call that derives the steering angle from
 * the same smoothed value. Since that value carries over between steps, Reset clears it and both
 * net formats send it. The tuning comes from the typed record kept by Attach; without it neither
 * Update nor UpdateSteering does anything.
 */
#include "physics/input/OldPhysicsBikeInputHandler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(OldPhysicsBikeInputHandler, "OldPhysicsBikeInputHandler")
PHYSICS_STATIC_CLASS_ID(OldPhysicsBikeInputHandler::Properties, "OldPhysicsBikeInputHandler::Properties")

VehicleElement* OldPhysicsBikeInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  return NewBikeInputHandler<OldPhysicsBikeInputHandler>(vehicle, this);
}

VehicleElement::Properties* OldPhysicsBikeInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

// Keeps the pointer, not a copy, so the record must outlive the handler. The base call comes first
// so that the clearing at the end has the last word on m_handlerProperties.
void OldPhysicsBikeInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  BikeInputHandler::Attach(vehicle, properties);
  m_oldProperties = dynamic_cast<Properties*>(properties);
  // Another record class drives no handler of this kind.
  if (m_oldProperties == nullptr) m_handlerProperties = nullptr;
}

void OldPhysicsBikeInputHandler::Reset() {
  BikeInputHandler::Reset();
  m_desiredLean = 0.0f;
}

void OldPhysicsBikeInputHandler::Update() {
  if (m_vehicle == nullptr || m_oldProperties == nullptr || m_actions == nullptr || m_situation == nullptr) return;
  // A bike without a rider still leans; a fallen rider stops this and m_desiredLean keeps its last
  // value. The lean is updated before the torques because they read it in the same step.
  if (m_rider == nullptr || !IsRiderFallen()) {
    UpdateDesiredLean();
    ApplyLeanTorques();
  }
  if (m_generateForceEnabled && m_rider != nullptr && !IsRiderFallen()) GenerateRiderForce();
}

void OldPhysicsBikeInputHandler::UpdateDesiredLean() {
  const Properties& R = *m_oldProperties;
  const Vehicle& v = *m_vehicle;
  const CIReference& body = v.m_reference;
  // Signed forward speed. The range x built from it is 0 between -0.2 and 1, half of LeanLimit at
  // 2.5, all of it from 4 up, and 0.4 of it from -1 down.
  const float f = Dot(body.m_linearVelocity, body.GetAxis(2));
  // The second term leans the bike when it rolls backwards.
  const float x = R.LeanLimit * (std::clamp((f - 1.0f) / 3.0f, 0.0f, 1.0f) + 0.4f * std::clamp((f + 0.2f) / -0.8f, 0.0f, 1.0f));
  float s = std::clamp(static_cast<float>(v.m_sInput.cSteer) / 100.0f, -1.0f, 1.0f);
  // The sign is put back after the power, since pow of a negative base with a fractional exponent
  // is NaN. An exponent of 2 turns -0.5 into -0.25.
  if (R.SteerLinearity != 1.0f) s = (s < 0.0f ? -1.0f : 1.0f) * std::pow(std::fabs(s), R.SteerLinearity);
  const float e = s * x;
  const float d = m_desiredLean;
  // True only when the lean is on the demanded side and still short of it. Upright, returning and
  // changing sides all count as not growing and use LeanSmorzBack.
  const bool growing = (d > 0.0f && d < e) || (d < 0.0f && d > e);
  // The share of the old lean kept per call: 0.983 closes 1.7 % of the gap. No time step enters,
  // so the tuning depends on the call rate.
  float g = 0.0f;
  if (growing) {
    g = R.LeanSmorzOut;
    if (v.m_fFrontBrake >= 0.2f) g = g + (1.0f - g) * R.LeanBrakeSmorzOutCoeff;
  } else {
    g = R.LeanSmorzBack;
  }
  if ((v.m_uiFlags & 1u) != 0) {
    if (R.LeanSmorzHard < 1.0f) {
      // A lean limit of 0 leaves no lean to measure against.
      const float o = R.LeanLimit != 0.0f ? std::clamp(std::fabs(d) / R.LeanLimit, 0.0f, 1.0f) : 0.0f;
      // With a threshold between 0 and 1, t rises from 0 when upright to 1 at LeanThreshold and
      // falls to 0 at full lean. It scales the approach rate 1 - g between LeanSmorzHard and 1:
      // LeanSmorzHard 0.2 and t 0.5 give 0.6, taking g from 0.983 to about 0.9898.
      float t = 0.0f;
      if (R.LeanThreshold > o) {
        t = o / R.LeanThreshold;
      } else if (R.LeanThreshold != 1.0f) {
        t = (1.0f - o) / (1.0f - R.LeanThreshold);
      }
      g = 1.0f - ((1.0f - R.LeanSmorzHard) * t + R.LeanSmorzHard) * (1.0f - g);
    }
    const float speed = v.m_fSpeed;
    // A g of 1 freezes the lean.
    if (speed > R.HardLeanSpeed2) {
      g = 1.0f;
    } else if (speed > R.HardLeanSpeed1 && R.HardLeanSpeed2 > R.HardLeanSpeed1) {
      g = g + (1.0f - g) * (speed - R.HardLeanSpeed1) / (R.HardLeanSpeed2 - R.HardLeanSpeed1);
    }
    // Comes after the freeze, so a multiplier below 1 still brings back a lean that exceeds the
    // range for this speed.
    if (!growing && std::fabs(d) > x) g *= R.FrontBrakeBackSmorzerMult;
  }
  m_desiredLean = (1.0f - g) * e + g * d;
  // Follows the demand e, not m_desiredLean, so the braking and speed effects above do not reach
  // the rider's lean.
  m_riderLean += (1.0f - R.LeanAnimSmorzer) * (e - m_riderLean);
}

void OldPhysicsBikeInputHandler::ApplyLeanTorques() {
  const Properties& R = *m_oldProperties;
  Vehicle& v = *m_vehicle;
  CIReference& body = v.m_reference;
  const KIV::GVector3& Z = body.GetAxis(2);
  const float mass = body.m_mass;
  const KIV::GVector3& inverse = body.m_inverseInertia;
  // The roll part of the angular momentum: the body-frame inertia about the forward axis.
  const float a = inverse.z != 0.0f ? Dot(Z, body.m_angularVelocity) * mass / inverse.z : 0.0f;
  // Scaling by the inertia makes both gains angular accelerations. With 2000 and 120, a lean error
  // of 0.01 and a roll rate of 0.1 give 20 - 12 = 8 times the inertia.
  const float roll = inverse.z != 0.0f ? R.OldLeanParameter * mass / inverse.z : 0.0f;
  const float T = roll * (m_desiredLean - m_currentLean) - R.OldLeanDampParameter * a;
  body.m_torque = body.m_torque + Z * T;
  const Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  const bool grounded = front != nullptr && rear != nullptr && front->m_bOnGround && rear->m_bOnGround;
  if (grounded && !m_situation->IsGoingBackwards && inverse.y != 0.0f) {
    // The turning torque grows with speed up to 30 and then stays level; at 15 it is half.
    const float k = std::min(v.m_fSpeed / 30.0f, 1.0f);
    const float Y = -R.OldSteerParameter * (1.0f + R.BrakeLeaveTrajectory * v.m_fFrontBrake) * k * mass / inverse.y *
                    m_desiredLean;
    // Added to the y component itself, not along the body's up axis, so leaning does not tilt the
    // turn.
    body.m_torque.y += Y;
  }
}

void OldPhysicsBikeInputHandler::UpdateSteering() {
  if (m_oldProperties == nullptr) return;
  const Properties& R = *m_oldProperties;
  const Vehicle& v = *m_vehicle;
  const bool backwards = m_situation->IsGoingBackwards;
  const float m = backwards ? v.m_fBackMaxSteer : v.m_fMaxSteer;
  const float share = R.LeanLimit != 0.0f ? m_desiredLean / R.LeanLimit : 0.0f;
  const float e = m * share;
  if (v.m_isBeingPushedBack || backwards) {
    const Wheel* steered = v.GetSteeringWheel(0);
    const float w = steered != nullptr ? steered->m_sData.fSteer : 0.0f;
    // Starts from the wheel's present angle. A larger SteerSmorzer is quicker here (0.9 covers 90
    // % of the gap), the reverse of the lean factors.
    m_actions->Steer = w + (e - w) * R.SteerSmorzer;
    return;
  }
  const float speed = v.m_fSpeed;
  float l = 0.0f;
  float f = 0.0f;
  // With the defaults the gain f is 0.8 * 6 = 4.8 up to 3.6 m/s, 2.8 at 19.8 and 0.8 from 36 up.
  if (speed <= R.SteerLowSpeedThreshold) {
    f = R.SteerFactor * (1.0f + R.LowSpeedSteerCoeff);
  } else {
    const float span = R.SteerHighSpeedThreshold - R.SteerLowSpeedThreshold;
    l = speed > R.SteerHighSpeedThreshold || !(span > 0.0f) ? 1.0f : (speed - R.SteerLowSpeedThreshold) / span;
    f = R.SteerFactor * (1.0f + (1.0f - l) * R.LowSpeedSteerCoeff);
  }
  // At low speed the angle is proportional to e; as l nears 1 the factor becomes |share|, so small
  // leans steer less. A share of 0.5 with l 0.5 gives 0.75.
  const float d = ((std::fabs(share) - 1.0f) * l + 1.0f) * f * e;
  // Fades the angle to 0 at a standstill and leaves out the counter-steer term.
  if (speed < 1.0f) {
    m_actions->Steer = d * speed;
  } else {
    // The signed angle from the direction of travel to the heading. The clamp keeps rounding from
    // taking asin out of its domain.
    const float beta = std::asin(std::clamp(Cross(v.m_travelDirection, v.m_reference.GetAxis(2)).y, -1.0f, 1.0f));
    m_actions->Steer = d + R.CountersteerFactor * beta;
  }
}

// ---- State

void OldPhysicsBikeInputHandler::WriteNetState(NET::BitStream& stream) {
  // The base state goes first here and in the reader; the two orders must match.
  BikeInputHandler::WriteNetState(stream);
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_desiredLean));
}

void OldPhysicsBikeInputHandler::ReadNetState(NET::BitStream& stream) {
  BikeInputHandler::ReadNetState(stream);
  const float lean = stream.ReadFloat();
  // A NaN let in here would survive the smoothing and reach the torques, so the old lean is kept.
  if (!stream.HasFailed() && std::isfinite(lean)) m_desiredLean = lean;
}

void OldPhysicsBikeInputHandler::WriteCompactNetState(NET::BitStream& stream) {
  BikeInputHandler::WriteCompactNetState(stream);
  stream.WriteQuantizedFloat(m_desiredLean, -1.0f, 1.0f, 7);
}

void OldPhysicsBikeInputHandler::ReadCompactNetState(NET::BitStream& stream) {
  BikeInputHandler::ReadCompactNetState(stream);
  const KIV::uint16 n = stream.ReadUInt16Bits(7);
  if (stream.HasFailed()) return;
  // Code 0 is -1 and 127 is 1, in steps of about 0.016. Upright falls between 63 and 64, about
  // -0.008 and 0.008. Width and range must match the writer.
  m_desiredLean = static_cast<float>(n) * 2.0f / 127.0f - 1.0f;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* OldPhysicsBikeInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // 20 is the number of properties added below, so the two change together. LeanLimit is not among
  // them because it is inherited.
  return DescribeClass<P, 20>(
      {"Physics::OldPhysicsBikeInputHandler::Properties", BikeInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("OldLeanParameter", PHYSICS_MEMBER(P, OldLeanParameter));
        c.Add<GReal>("OldLeanDampParameter", PHYSICS_MEMBER(P, OldLeanDampParameter));
        c.Add<GReal>("OldSteerParameter", PHYSICS_MEMBER(P, OldSteerParameter));
        c.Add<GReal>("BrakeLeaveTrajectory", PHYSICS_MEMBER(P, BrakeLeaveTrajectory));
        c.Add<GReal>("CountersteerFactor", PHYSICS_MEMBER(P, CountersteerFactor));
        c.Add<GReal>("FrontBrakeBackSmorzerMult", PHYSICS_MEMBER(P, FrontBrakeBackSmorzerMult));
        c.Add<GReal>("LeanSmorzOut", PHYSICS_MEMBER(P, LeanSmorzOut));
        c.Add<GReal>("LeanBrakeSmorzOutCoeff", PHYSICS_MEMBER(P, LeanBrakeSmorzOutCoeff));
        c.Add<GReal>("LeanSmorzBack", PHYSICS_MEMBER(P, LeanSmorzBack));
        c.Add<GReal>("LeanSmorzHard", PHYSICS_MEMBER(P, LeanSmorzHard));
        c.Add<GReal>("LeanThreshold", PHYSICS_MEMBER(P, LeanThreshold));
        MakeSpeedProperty(c.Next(), "HardLeanSpeed1", PHYSICS_MEMBER(P, HardLeanSpeed1));
        MakeSpeedProperty(c.Next(), "HardLeanSpeed2", PHYSICS_MEMBER(P, HardLeanSpeed2));
        c.Add<GReal>("SteerFactor", PHYSICS_MEMBER(P, SteerFactor));
        c.Add<GReal>("SteerLinearity", PHYSICS_MEMBER(P, SteerLinearity));
        c.Add<GReal>("SteerSmorzer", PHYSICS_MEMBER(P, SteerSmorzer));
        c.Add<GReal>("LowSpeedSteerCoeff", PHYSICS_MEMBER(P, LowSpeedSteerCoeff));
        MakeSpeedProperty(c.Next(), "SteerLowSpeedThreshold", PHYSICS_MEMBER(P, SteerLowSpeedThreshold));
        MakeSpeedProperty(c.Next(), "SteerHighSpeedThreshold", PHYSICS_MEMBER(P, SteerHighSpeedThreshold));
        c.Add<GReal>("LeanAnimSmorzer", PHYSICS_MEMBER(P, LeanAnimSmorzer));
      });
}

KIV::Metadata::Class* OldPhysicsBikeInputHandler::GetMetadata() {
  using H = OldPhysicsBikeInputHandler;
  return DescribeClass<H, 1, kNotCreatable>(
      {"Physics::OldPhysicsBikeInputHandler", BikeInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<GReal>("DesiredLean", PHYSICS_MEMBER(H, m_desiredLean)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
