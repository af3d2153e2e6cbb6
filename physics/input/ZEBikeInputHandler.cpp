/*
 * Puts this handler's own rules around the input steps of the base bike handler, passing results
 * on through the vehicle's shared driver actions. The rider demand and brake steps change the
 * actions before the base step runs, so the base works on the changed values; the throttle and
 * steering steps run the base first and then scale or smooth its result. Rider forces are added to
 * the body's force and torque sums. The handlebar smoother's position and rate carry over from
 * step to step, so both follow the base's fields in each net record.
 */
#include "physics/input/ZEBikeInputHandler.h"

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
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(ZEBikeInputHandler, "ZEBikeInputHandler")
PHYSICS_STATIC_CLASS_ID(ZEBikeInputHandler::Properties, "ZEBikeInputHandler::Properties")

namespace {

// Clamped linear position of x between lo and hi. Bounds in descending order work too: x = 4 from
// 5 to 1 gives -1 / -4 = 0.25.
float ZEHandlerBlend(float x, float lo, float hi) {
  const float span = hi - lo;
  // Equal bounds would divide by zero, so they act as a switch; x exactly on the bound gives 0.
  if (span == 0.0f) return x > lo ? 1.0f : 0.0f;
  const float t = (x - lo) / span;
  return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// Sends the float's 32 bits unchanged, so nothing is rounded here.
void WriteZEHandlerReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }

}  // namespace

VehicleElement* ZEBikeInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  return NewBikeInputHandler<ZEBikeInputHandler>(vehicle, this);
}

// Copies as the derived type, so the keys added by this class survive a clone made through a base
// pointer.
VehicleElement::Properties* ZEBikeInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

// Allocates a default record at once, because OwnProperties() dereferences the pointer without a
// test and may be called before Attach.
ZEBikeInputHandler::ZEBikeInputHandler() : m_ownProperties(MemNew<Properties>()) {
  m_handlebarSmoother.A = 1.0f;
}

ZEBikeInputHandler::~ZEBikeInputHandler() { MemDelete(m_ownProperties); }

void ZEBikeInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // A record of another type leaves the present values in place. A matching one is copied by
  // value, so later edits to it do not reach this handler's own keys.
  if (const auto* record = dynamic_cast<const Properties*>(properties); record != nullptr && m_ownProperties != nullptr) {
    *m_ownProperties = *record;
  }
  ZEBikeBaseInputHandler::Attach(vehicle, properties);
}

void ZEBikeInputHandler::Reset() {
  ZEBikeBaseInputHandler::Reset();
  m_handlebarSmoother.A = OwnProperties().HandlebarAcceleration;
  m_handlebarSmoother.x = m_handlebarSmoother.v = 0.0f;
  // Zero means the whole demand on MainBrake; UpdateBrakes replaces it with the share of the step,
  // or with -1.
  m_currentBrakeBalance = 0.0f;
}

void ZEBikeInputHandler::ShapeRiderDemand() {
  const Properties& p = OwnProperties();
  const CIReference& body = m_vehicle->m_reference;
  // The second axis must point upwards, so a bike lying upside down does not count as climbing.
  if (m_situation->IsAccelerating && m_vehicle->m_fSpeed < p.UphillSpeedThreshold && body.GetAxis(1).y > 0.0f) {
    // Climbing steeply the rider moves forward over the bars.
    if (LimitedAsin(body.GetAxis(2).y) > p.UphillPitchThreshold) BikeActions().Driver = p.UphillDriverPosition;
  }
  ZEBikeBaseInputHandler::ShapeRiderDemand();
}

void ZEBikeInputHandler::UpdateThrottle() {
  ZEBikeBaseInputHandler::UpdateThrottle();
  const Properties& p = OwnProperties();
  DriverActions& a = *m_actions;
  const float s = m_vehicle->m_fSpeed;
  // A speed threshold of zero or less switches this reduction off.
  if (!m_situation->IsBraking && p.ThrottleReductionSpeedThreshold > 0.0f && s > p.ThrottleReductionSpeedThreshold) {
    const float t = ZEHandlerBlend(m_currentLean, p.ThrottleReductionLeanMinThreshold, p.ThrottleReductionLeanMaxThreshold);
    // Min and Max name the ends of the lean range, not the size of the factor. With 1.0 and 0.4, t
    // = 0.5 multiplies the throttle by 0.7.
    a.Throttle *= p.ThrottleReductionMinModifier + (p.ThrottleReductionMaxModifier - p.ThrottleReductionMinModifier) * t;
  }
  const Wheel* rear = m_vehicle->GetWheel(1);
  // Tests the rear wheel alone, so a stoppie counts as well as a jump. The default factor of 0
  // removes all throttle; the factors in this method multiply together.
  if (rear != nullptr && !rear->m_bOnGround) a.Throttle *= p.AirborneThrottleFactor;
  const Rider* rider = GetRider();
  if (rider != nullptr && rider->m_leanReductionKind == Rider::kLeanReductionLanding) a.Throttle *= p.LandingThrottleFactor;
}

void ZEBikeInputHandler::UpdateBrakes(float stepTime) {
  const Properties& p = OwnProperties();
  BikeDriverActions& a = BikeActions();
  float b = -1.0f;
  if (p.EnableBrakeBalance) {
    // The stronger of the two demands is the total to share out, so the split neither adds to it
    // nor loses any.
    const float c = std::max(a.MainBrake, a.SecondaryBrake);
    // With the default positions -1.1 and -0.8, a Driver of -0.95 gives 0.5, and a demand of 0.8
    // becomes 0.4 on each brake. A Driver of 0 gives 1, all of it on SecondaryBrake.
    b = ZEHandlerBlend(a.Driver, p.FrontBrakeRiderPos, p.RearBrakeRiderPos);
    if (m_situation->IsAtLowSpeed && m_situation->IsAccelerating) b = 0.0f;
    a.MainBrake = (1.0f - b) * c;
    a.SecondaryBrake = b * c;
  }
  m_currentBrakeBalance = b;
  ZEBikeBaseInputHandler::UpdateBrakes(stepTime);
}

void ZEBikeInputHandler::UpdateSteering() {
  ZEBikeBaseInputHandler::UpdateSteering();
  const Properties& p = OwnProperties();
  // Without a positive acceleration the base's steering angle stands and the smoother is left as
  // it was.
  if (!(p.HandlebarAcceleration > 0.0f)) return;
  const float dt = m_vehicle->GetStepTime();
  m_handlebarSmoother.A = p.HandlebarAcceleration;
  // The base has just written the wanted angle into Steer; the smoother takes it as its target and
  // its own position goes out instead.
  m_actions->Steer = m_handlebarSmoother.MoveTowards(m_actions->Steer, dt * p.HandlebarSpeed);
}

void ZEBikeInputHandler::GenerateRiderForce() {
  const Properties& p = OwnProperties();
  const BikeDriverActions& A = BikeActions();
  CIReference& body = m_vehicle->m_reference;
  // Fades the rider's forces in with speed: with the default bounds 0 and 5, a speed of 2 gives
  // 0.4.
  const float t = ZEHandlerBlend(m_vehicle->m_fSpeed, p.RiderForceMinSpeed, p.RiderForceMaxSpeed);
  float e = 0.0f, kF = 0.0f, kS = 0.0f;
  if (m_isAirborne) {
    e = p.RiderForceAirborne * t;
    kF = p.RiderFrontForceAirborneFactor;
    kS = p.RiderSideForceAirborneFactor;
    // The scrub factor replaces the general one only when it is positive; a tuning that leaves it
    // at zero keeps the normal push during a scrub.
    const float g = p.RiderScrubForceFactor > 0.0f && m_isDoingScrub ? p.RiderScrubForceFactor : p.RiderForceFactor;
    const KIV::GVector3 push = GetSideForce(e) * g;
    body.m_force = body.m_force + push;
    m_riderForce = push;
  } else {
    e = p.RiderForce * t;
    kF = p.RiderFrontForceFactor;
    kS = p.RiderSideForceFactor;
    // Cleared on the ground so that the push of the last airborne step does not linger in the
    // field.
    m_riderForce = KIV::GVector3{};
  }
  const KIV::GVector3& X = body.GetAxis(0);
  const KIV::GVector3& Y = body.GetAxis(1);
  const KIV::GVector3& Z = body.GetAxis(2);
  const KIV::GVector3& P = p.RiderForceApplicationPoint;
  m_riderFrontApplicationPoint = Y * P.y;
  // The arm along Y crossed with a force along Z turns the bike about X. With P.y = 0.2, Driver =
  // -1 and kF * e = 100, the torque is 20. The force itself is not added to the body, only its
  // torque, and P.x is not used.
  m_riderFrontTorque = Cross(m_riderFrontApplicationPoint, Z * (-A.Driver * kF * e));
  m_riderSideApplicationPoint = Z * P.z;
  m_riderSideTorque = Cross(m_riderSideApplicationPoint, X * (-A.Weight * kS * e));
  body.m_torque = body.m_torque + m_riderFrontTorque + m_riderSideTorque;
}

void ZEBikeInputHandler::WriteNetState(NET::BitStream& stream) {
  {
    // Where the stream has room for a gathered run, which the whole record fits in, the bases' fields
    // and the handlebar's go into one run.
    NET::BitRun run(stream);
    if (run.IsGathering()) {
      ZEBikeBaseInputHandler::WriteNetFields(run);
      // Position before rate, the order ReadNetState takes them in; the separate writes below must
      // keep the same order.
      run.Reals({m_handlebarSmoother.x, m_handlebarSmoother.v});
      return;
    }
  }
  // Else each class's writes in turn, which fail where the record runs out of room.
  ZEBikeBaseInputHandler::WriteNetState(stream);
  WriteZEHandlerReal(stream, m_handlebarSmoother.x);
  WriteZEHandlerReal(stream, m_handlebarSmoother.v);
}

void ZEBikeInputHandler::ReadNetState(NET::BitStream& stream) {
  ZEBikeBaseInputHandler::ReadNetState(stream);
  const float x = stream.ReadFloat();
  const float v = stream.ReadFloat();
  // Both values are read into locals and stored together, so a record that ends early leaves the
  // smoother's old pair intact.
  if (stream.HasFailed()) return;
  m_handlebarSmoother.x = x;
  m_handlebarSmoother.v = v;
}

void ZEBikeInputHandler::WriteCompactNetState(NET::BitStream& stream) {
  ZEBikeBaseInputHandler::WriteCompactNetState(stream);
  // Even the compact record carries the smoother at full width.
  WriteZEHandlerReal(stream, m_handlebarSmoother.x);
  WriteZEHandlerReal(stream, m_handlebarSmoother.v);
}

void ZEBikeInputHandler::ReadCompactNetState(NET::BitStream& stream) {
  ZEBikeBaseInputHandler::ReadCompactNetState(stream);
  const float x = stream.ReadFloat();
  const float v = stream.ReadFloat();
  if (stream.HasFailed()) return;
  m_handlebarSmoother.x = x;
  m_handlebarSmoother.v = v;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZEBikeInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // The 26 is the number of properties described below, the angle and speed ones included; adding
  // or removing a key means changing it too.
  return DescribeClass<P, 26>(
      {"Physics::ZEBikeInputHandler::Properties", ZEBikeBaseInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("HandlebarAcceleration", PHYSICS_MEMBER(P, HandlebarAcceleration));
        c.Add<GReal>("HandlebarSpeed", PHYSICS_MEMBER(P, HandlebarSpeed));
        c.Add<GReal>("ThrottleReductionMinModifier", PHYSICS_MEMBER(P, ThrottleReductionMinModifier));
        c.Add<GReal>("ThrottleReductionMaxModifier", PHYSICS_MEMBER(P, ThrottleReductionMaxModifier));
        MakeAngleProperty(c.Next(), "ThrottleReductionLeanMinThreshold", PHYSICS_MEMBER(P, ThrottleReductionLeanMinThreshold));
        MakeAngleProperty(c.Next(), "ThrottleReductionLeanMaxThreshold", PHYSICS_MEMBER(P, ThrottleReductionLeanMaxThreshold));
        MakeSpeedProperty(c.Next(), "ThrottleReductionSpeedThreshold", PHYSICS_MEMBER(P, ThrottleReductionSpeedThreshold));
        c.Add<GReal>("AirborneThrottleFactor", PHYSICS_MEMBER(P, AirborneThrottleFactor));
        c.Add<GReal>("LandingThrottleFactor", PHYSICS_MEMBER(P, LandingThrottleFactor));
        c.Add<GReal>("RiderForce", PHYSICS_MEMBER(P, RiderForce));
        c.Add<GReal>("RiderForceAirborne", PHYSICS_MEMBER(P, RiderForceAirborne));
        c.Add<GReal>("RiderFrontForceFactor", PHYSICS_MEMBER(P, RiderFrontForceFactor));
        c.Add<GReal>("RiderFrontForceAirborneFactor", PHYSICS_MEMBER(P, RiderFrontForceAirborneFactor));
        c.Add<GReal>("RiderSideForceFactor", PHYSICS_MEMBER(P, RiderSideForceFactor));
        c.Add<GReal>("RiderSideForceAirborneFactor", PHYSICS_MEMBER(P, RiderSideForceAirborneFactor));
        c.Add<GReal>("RiderForceFactor", PHYSICS_MEMBER(P, RiderForceFactor));
        c.Add<GReal>("RiderScrubForceFactor", PHYSICS_MEMBER(P, RiderScrubForceFactor));
        MakeSpeedProperty(c.Next(), "RiderForceMinSpeed", PHYSICS_MEMBER(P, RiderForceMinSpeed));
        MakeSpeedProperty(c.Next(), "RiderForceMaxSpeed", PHYSICS_MEMBER(P, RiderForceMaxSpeed));
        MakeAngleProperty(c.Next(), "UphillPitchThreshold", PHYSICS_MEMBER(P, UphillPitchThreshold));
        MakeSpeedProperty(c.Next(), "UphillSpeedThreshold", PHYSICS_MEMBER(P, UphillSpeedThreshold));
        c.Add<GReal>("UphillDriverPosition", PHYSICS_MEMBER(P, UphillDriverPosition));
        c.Add<GVector3>("RiderForceApplicationPoint", PHYSICS_MEMBER(P, RiderForceApplicationPoint));
        c.Add<GBool>("EnableBrakeBalance", PHYSICS_MEMBER(P, EnableBrakeBalance));
        c.Add<GReal>("FrontBrakeRiderPos", PHYSICS_MEMBER(P, FrontBrakeRiderPos));
        c.Add<GReal>("RearBrakeRiderPos", PHYSICS_MEMBER(P, RearBrakeRiderPos));
      });
}

KIV::Metadata::Class* ZEBikeInputHandler::GetMetadata() {
  using H = ZEBikeInputHandler;
  // Only the live brake balance is described, hence the count of 1.
  return DescribeClass<H, 1, kNotCreatable>(
      {"Physics::ZEBikeInputHandler", ZEBikeBaseInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<GReal>("CurrentBrakeBalance", PHYSICS_MEMBER(H, m_currentBrakeBalance)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
