/*
 * Supplies the base state of a carried body and describes it to the reflection system. The pose,
 * position and speed are copies of the vehicle body's values, so Reset needs the vehicle's
 * reference to be set already.
 */
#include "physics/pilot/Pilot.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(Pilot, "Pilot")
PHYSICS_STATIC_CLASS_ID(Pilot::Properties, "Pilot::Properties")

Pilot::Pilot() : m_transformation(KIV::GMatrix::IDENTITY) {}

// Without a vehicle the old values stay. The position is copied apart from the pose, because the
// body keeps the two as separate members.
void Pilot::Reset() {
  if (m_vehicle == nullptr) return;
  const CIReference& body = m_vehicle->m_reference;
  m_transformation = body.m_pose;
  m_position = body.m_position;
  m_speed = body.m_linearVelocity;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Pilot::Properties::GetMetadata() {
  using P = Properties;
  // Marked not creatable, as Pilot is here; the 2 matches the two members added below.
  return DescribeClass<P, 2, kNotCreatable>(
      {"Physics::Pilot::Properties", VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Mass", PHYSICS_MEMBER(P, Mass));
        c.Add<GVector3>("PhysicsOffset", PHYSICS_MEMBER(P, PhysicsOffset));
      });
}

KIV::Metadata::Class* Pilot::GetMetadata() {
  using E = Pilot;
  // The 5 has to follow the number of Add calls when a member is added or removed.
  return DescribeClass<E, 5, kNotCreatable>(
      {"Physics::Pilot", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.Add<GMatrix>("Transformation", PHYSICS_MEMBER(E, m_transformation));
        c.Add<GVector3>("LocalPosition", PHYSICS_MEMBER(E, m_localPosition));
        c.Add<GReal>("LocalHeight", PHYSICS_MEMBER(E, m_localHeight));
        c.Add<GVector3>("Position", PHYSICS_MEMBER(E, m_position));
        c.Add<GVector3>("Speed", PHYSICS_MEMBER(E, m_speed));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
