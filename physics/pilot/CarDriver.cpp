/*
 * Moves the driver as a point mass tied by a spring and a damper to an anchor fixed on the
 * vehicle's body. Reset puts the mass on the anchor at the anchor's speed; each Update then
 * measures how far it lags, pulls it back and builds the world transform. The local transform and
 * the shake factor are read from that state, so they describe the last update.
 */
#include "physics/pilot/CarDriver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(CarDriver, "CarDriver")
PHYSICS_STATIC_CLASS_ID(CarDriver::Properties, "CarDriver::Properties")

VehicleElement* CarDriver::Properties::CreateElement(Vehicle* vehicle) {
  auto* driver = MemNew<CarDriver>();
  if (driver != nullptr) driver->Attach(vehicle, this);
  return driver;
}

VehicleElement::Properties* CarDriver::Properties::Clone() const { return MemNew<Properties>(*this); }

float CarDriver::StepTime() const {
  // Falls back to the default step while no vehicle is attached.
  return m_vehicle != nullptr ? m_vehicle->GetStepTime() : Vehicle::kDefaultStepTime;
}

// Needs a vehicle; both callers test for one first. The velocity includes the body's spin about
// its position, so an offset anchor moves even when the body turns on the spot.
void CarDriver::ComputeAnchor(KIV::GVector3& anchor, KIV::GVector3& velocity) const {
  const CIReference& body = m_vehicle->m_reference;
  const auto* record = dynamic_cast<const Pilot::Properties*>(m_properties);
  const KIV::GVector3 offset = record != nullptr ? record->PhysicsOffset : KIV::GVector3{};
  KIV::GMatrix::TransformCoord(anchor, offset, body.m_pose);
  velocity = body.m_linearVelocity + Cross(body.m_angularVelocity, anchor - body.m_position);
}

void CarDriver::Reset() {
  m_transformation = KIV::GMatrix::IDENTITY;
  m_localDisplacement.SetZero();
  m_localSpeed.SetZero();
  if (m_vehicle == nullptr) return;
  ComputeAnchor(m_position, m_speed);
  m_transformation = m_vehicle->m_reference.m_pose;
  m_transformation.m[3][0] = m_position.x;
  m_transformation.m[3][1] = m_position.y;
  m_transformation.m[3][2] = m_position.z;
}

void CarDriver::Update() {
  if (m_vehicle == nullptr) return;
  const auto* record = dynamic_cast<const Properties*>(m_properties);
  if (record == nullptr) return;
  KIV::GVector3 anchor, velocity;
  ComputeAnchor(anchor, velocity);
  const float dt = StepTime();
  // Both lags are taken before the mass moves and are in world axes, despite their names.
  m_localDisplacement = anchor - m_position;
  m_localSpeed = velocity - m_speed;
  // A massless driver would have no motion of its own: it stays on the anchor.
  if (record->Mass > 0.0f) {
    // Speed is updated before position, which keeps a stiff spring steadier than the reverse
    // order. A lag of 0.1 with stiffness 1000, mass 50 and a step of 0.01 adds 0.02 to the speed.
    m_speed = m_speed + (m_localSpeed * record->Damp + m_localDisplacement * record->Stiffness) * (dt / record->Mass);
    m_position = m_position + m_speed * dt;
  } else {
    m_speed = velocity;
    m_position = anchor;
  }
  // Orientation comes straight from the body; only the position lags.
  m_transformation = m_vehicle->m_reference.m_pose;
  m_transformation.m[3][0] = m_position.x;
  m_transformation.m[3][1] = m_position.y;
  m_transformation.m[3][2] = m_position.z;
}

void CarDriver::GetLocalTransform(KIV::GMatrix& out) const {
  out = KIV::GMatrix::IDENTITY;
  if (m_vehicle == nullptr) return;
  const CIReference& body = m_vehicle->m_reference;
  // Measured from the body's position, not from the anchor, so it includes the offset.
  const KIV::GVector3 local = body.WorldToLocalDirection(m_position - body.m_position);
  out.m[3][0] = local.x;
  out.m[3][1] = local.y;
  out.m[3][2] = local.z;
}

float CarDriver::GetShakeFactor() const {
  // A speed lag of 0.5 or less gives 0, 2.75 gives 0.5, and 5 or more gives 1.
  return std::clamp((std::sqrt(LengthSquared(m_localSpeed)) - 0.5f) / 4.5f, 0.0f, 1.0f);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CarDriver::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 2>(
      {"Physics::CarDriver::Properties", Pilot::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Stiffness", PHYSICS_MEMBER(P, Stiffness));
        c.Add<GReal>("Damp", PHYSICS_MEMBER(P, Damp));
      });
}

KIV::Metadata::Class* CarDriver::GetMetadata() {
  using E = CarDriver;
  return DescribeClass<E, 2, kNotCreatable>(
      {"Physics::CarDriver", Pilot::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        // Published as a position, but it holds the lag behind the anchor.
        c.Add<GVector3>("LocalPosition", PHYSICS_MEMBER(E, m_localDisplacement));
        c.Add<GVector3>("LocalSpeed", PHYSICS_MEMBER(E, m_localSpeed));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
