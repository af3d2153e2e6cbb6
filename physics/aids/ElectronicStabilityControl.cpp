/*
 * Corrects a car's drift before each step. PreUpdate first passes a row of gates (rear brake,
 * speed, gear, ground contact, wheel slip) and then measures the drift angle. Past the start angle
 * it cuts the throttle and folds angle, speed and recovery time into one strength, which
 * ApplyCorrection turns into a wheel brake and torques on the body. The recovery timer and the
 * last angle carry over from step to step, and these two are what the net messages hold. Attach
 * has to supply the vehicle first, as PreUpdate does nothing without one.
 */
#include "physics/aids/ElectronicStabilityControl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(ElectronicStabilityControl, "ElectronicStabilityControl")
PHYSICS_STATIC_CLASS_ID(ElectronicStabilityControl::Properties, "ElectronicStabilityControl::Properties")

namespace {
// The drift angle is the arcsine of a length, so it lies between 0 and pi / 2; this bounds its
// compact form.
constexpr float kEscHalfPi = 1.5707964f;

// (x - lo) / (hi - lo) within 0..1; equal bounds give a step at them.
float EscBlend(float x, float lo, float hi) {
  // The negated test sends inverted bounds and NaN here too, so the division below has a positive
  // divisor.
  if (!(hi > lo)) return x >= hi ? 1.0f : 0.0f;
  return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}
}  // namespace

VehicleElement* ElectronicStabilityControl::Properties::CreateElement(Vehicle* vehicle) {
  ElectronicStabilityControl* element = MemNew<ElectronicStabilityControl>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* ElectronicStabilityControl::Properties::Clone() const { return MemNew<Properties>(*this); }

void ElectronicStabilityControl::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // The element works on its own values; a null record or one of another class does not change
  // them.
  if (const auto* p = dynamic_cast<const Properties*>(properties)) m_ownProperties = *p;
  VehicleElement::Attach(vehicle, &m_ownProperties);
  m_boundClassId = properties != nullptr ? properties->GetClassID() : CObjectId();
}

void ElectronicStabilityControl::PreUpdate() {
  m_isIntervening = false;
  if (m_vehicle == nullptr) return;
  Vehicle& v = *m_vehicle;
  const Properties& p = m_ownProperties;
  // A switched-off aid still runs when one of its off intensities is positive, and the throttle
  // cut then applies as well.
  const bool enabled =
      m_isActive || p.ArcadeOffIntensity > 0.0f || p.RealisticOffIntensity > 0.0f || p.UltraArcadeOffIntensity > 0.0f;
  float s = 1.0f;
  if (v.m_fRearBrake > 0.1f) {
    // The timer is refilled on every step with the brake held, so the recovery counts from the
    // release.
    m_handbrakeTimer = p.HandbrakeTimer;
    return;
  }
  // With a HandbrakeTimer of 3 s, s is 0 on the first step after the release and 1 - 2 / 3 = 0.33
  // once 1 s has passed. Testing the property as well prevents a division by 0.
  if (m_handbrakeTimer > 0.0f && p.HandbrakeTimer > 0.0f) {
    // From the suspended state back to full correction over the timer's span.
    s = std::clamp(1.0f - m_handbrakeTimer / p.HandbrakeTimer, 0.0f, 1.0f);
    m_handbrakeTimer = std::max(m_handbrakeTimer - m_frameTime, 0.0f);
  }
  // The negated comparison also stops on a NaN speed. The timer was counted down before this exit,
  // so the recovery goes on while the car is slow, in reverse or in the air.
  if (!enabled || !(v.m_fSpeed >= p.MinSpeed) || v.GetEngine().GetGear() < 0 || v.CountWheelsOnGround() == 0) return;
  bool slipping = false;
  // One slipping wheel is enough, and the loop ends at the first.
  for (KIV::uint32 i = 0; i < v.GetNumWheels() && !slipping; ++i) slipping = v.GetWheel(i)->m_fSlip > 0.01f;
  if (!slipping) return;
  // For unit vectors the length of the cross product is the sine of the angle between them, and
  // its direction tells the side. A drift of 6 degrees gives a length of 0.105.
  const KIV::GVector3 drift = Cross(v.m_reference.GetAxis(2), v.m_velocityDirection);
  const float alpha = LimitedAsin(std::sqrt(LengthSquared(drift)));
  if (alpha > p.StartAngle) {
    // Corrections made through the off intensities do not raise the flag.
    m_isIntervening = m_isActive;
    // The drift is past the start angle: a span of 0 corrects fully at once.
    const float l = p.MaxAngle > 0.0f ? std::clamp((alpha - p.StartAngle) / p.MaxAngle, 0.0f, 1.0f) : 1.0f;
    // The cut follows the angle alone, without the speed blend or the recovery factor. At the
    // default angles a drift of 6 degrees gives l = (6 - 1) / 10 = 0.5, which halves the throttle.
    v.m_fThrottle = v.m_fThrottle - v.m_fThrottle * l * p.ThrottleReductionPercentage;
    const float curve = l > 0.0f ? std::pow(l, p.Linearity) : 0.0f;
    // With l = 0.5 and the default Linearity the curve gives 0.5^1.2 = 0.44; at 36.1 m/s, midway
    // between the default speeds, the blend is 0.5, so d is 0.22 once the recovery is over.
    float d = curve * EscBlend(v.m_fSpeed, p.MinSpeed, p.MaxSpeed) * s;
    // A shrinking drift means the car is already straightening, so the correction is scaled, by
    // default halved.
    if (alpha < m_previousAngle) d *= p.BackToCenterMultiplier;
    ApplyCorrection(d, drift);
  }
  // Also stored below the start angle, so the next step compares with the latest measured drift.
  m_previousAngle = alpha;
}

void ElectronicStabilityControl::ApplyCorrection(float d, const KIV::GVector3& drift) {
  Vehicle& v = *m_vehicle;
  // The corrections address the four wheels of a car.
  if (v.GetNumWheels() < 4 || v.GetNumSuspensions() < 4) return;
  const Properties& p = m_ownProperties;
  CIReference& body = v.m_reference;
  const KIV::GVector3 up = body.GetAxis(1);
  // The drift vector points along the up axis or against it, depending on the side the motion
  // deviates to.
  const bool side = Dot(drift, up) > 0.0f;
  const Wheel* steering = v.GetSteeringWheel(0);
  // Without a steering wheel the angle counts as straight, which is not counter-steering, so a
  // front wheel is chosen below.
  const float sigma = steering != nullptr ? steering->m_sData.fSteer : 0.0f;
  const bool counterSteering = side ? sigma < 0.0f : sigma > 0.0f;
  const float r = m_isActive ? p.RealisticIntensity : p.RealisticOffIntensity;
  const float a = m_isActive ? p.ArcadeIntensity : p.ArcadeOffIntensity;
  if (r > 0.0f || a > 0.0f) {
    // The drift's side picks the left pair (0, 1) or the right pair (2, 3); counter-steering moves
    // the brake from the front wheel to the rear one.
    const int i = counterSteering ? (side ? 1 : 3) : (side ? 0 : 2);
    Brake& brake = v.GetWheel(static_cast<KIV::uint32>(i))->m_brake;
    // A brake that is already applied harder keeps its intensity.
    if (r * d > brake.m_brakeIntensity) brake.Apply(r * d, 0.0f);
    if (a > 0.0f) {
      const float force = brake.m_properties != nullptr ? brake.m_properties->brakeForce : 0.0f;
      // Lever arm times brake force gives the yaw torque, and the sign comes from the sideways
      // offset of the chosen wheel. A brake without a record adds none.
      body.m_torque = body.m_torque + up * (v.GetSuspension(i)->m_spokeToCMOffset.x * force * d * a);
    }
  }
  const float u = m_isActive ? p.UltraArcadeIntensity : p.UltraArcadeOffIntensity;
  if (u > 0.0f) {
    const KIV::GVector3& n = v.GetWheel(1)->m_sContact.m_normal;
    // The drift vector is forward × motion, so a positive turn about it carries the forward axis
    // towards the motion; the sign keeps the torque in that sense.
    body.m_torque = body.m_torque + n * (u * d * (side ? 1.0f : -1.0f));
  }
}

void ElectronicStabilityControl::SetActive(bool active) {
  ElectronicControlUnit::SetActive(active);
  if (active) return;
  m_isIntervening = false;
  // Switching off forgets the last angle and ends a running recovery.
  m_previousAngle = 0.0f;
  m_handbrakeTimer = 0.0f;
}

void ElectronicStabilityControl::WriteNetState(NET::BitStream& stream) {
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_handbrakeTimer));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_previousAngle));
}

void ElectronicStabilityControl::ReadNetState(NET::BitStream& stream) {
  const float timer = stream.ReadFloat();
  const float angle = stream.ReadFloat();
  // Both values are taken or neither.
  if (stream.HasFailed()) return;
  m_handbrakeTimer = timer;
  m_previousAngle = angle;
}

void ElectronicStabilityControl::WriteCompactNetState(NET::BitStream& stream) {
  // The range ends at 10 s, in steps of about 0.00015 s, so a HandbrakeTimer above 10 does not fit
  // it.
  stream.WriteQuantizedFloat(m_handbrakeTimer, 0.0f, 10.0f, 16);
  stream.WriteQuantizedFloat(m_previousAngle, -kEscHalfPi, kEscHalfPi, 16);
}

void ElectronicStabilityControl::ReadCompactNetState(NET::BitStream& stream) {
  const float timer = stream.ReadQuantizedFloat(0.0f, 10.0f, 16);
  const float angle = stream.ReadQuantizedFloat(-kEscHalfPi, kEscHalfPi, 16);
  if (stream.HasFailed()) return;
  m_handbrakeTimer = timer;
  m_previousAngle = angle;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ElectronicStabilityControl::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 14>(
      {"Physics::ElectronicStabilityControl::Properties", VehicleElement::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        // The two angles have their own property maker; the fields hold radians, the default
        // 0.01745 being 1 degree.
        MakeAngleProperty(c.Next(), "StartAngle", PHYSICS_MEMBER(P, StartAngle));
        MakeAngleProperty(c.Next(), "MaxAngle", PHYSICS_MEMBER(P, MaxAngle));
        c.Add<GReal>("Linearity", PHYSICS_MEMBER(P, Linearity));
        c.Add<GReal>("BackToCenterMultiplier", PHYSICS_MEMBER(P, BackToCenterMultiplier));
        c.Add<GReal>("ArcadeIntensity", PHYSICS_MEMBER(P, ArcadeIntensity));
        c.Add<GReal>("RealisticIntensity", PHYSICS_MEMBER(P, RealisticIntensity));
        c.Add<GReal>("ArcadeOffIntensity", PHYSICS_MEMBER(P, ArcadeOffIntensity));
        c.Add<GReal>("RealisticOffIntensity", PHYSICS_MEMBER(P, RealisticOffIntensity));
        c.Add<GReal>("MinSpeed", PHYSICS_MEMBER(P, MinSpeed));
        c.Add<GReal>("MaxSpeed", PHYSICS_MEMBER(P, MaxSpeed));
        c.Add<GReal>("HandbrakeTimer", PHYSICS_MEMBER(P, HandbrakeTimer));
        c.Add<GReal>("UltraArcadeIntensity", PHYSICS_MEMBER(P, UltraArcadeIntensity));
        c.Add<GReal>("UltraArcadeOffIntensity", PHYSICS_MEMBER(P, UltraArcadeOffIntensity));
        c.Add<GReal>("ThrottleReductionPercentage", PHYSICS_MEMBER(P, ThrottleReductionPercentage));
      });
}

KIV::Metadata::Class* ElectronicStabilityControl::GetMetadata() {
  using E = ElectronicStabilityControl;
  return DescribeClass<E, 4>(
      {"Physics::ElectronicStabilityControl", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GBool>("m_isActive", PHYSICS_MEMBER(E, m_isActive));
        c.Add<GBool>("m_isIntervening", PHYSICS_MEMBER(E, m_isIntervening));
        c.Add<Properties>("Properties1", PHYSICS_MEMBER(E, m_ownProperties));
        // This is the amount the recovery timer loses per step.
        c.Add<GReal>("m_frameTime", PHYSICS_MEMBER(E, m_frameTime));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
