/*
 * Transfers load between two suspensions in proportion to the difference of their compressions. A
 * properties record creates the element and attaches it to a vehicle; the element copies the
 * record, and Update works from that copy alone. The metadata functions at the end describe both
 * classes and their members by name.
 */
#include "physics/wheels/AntiRollBar.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(AntiRollBar, "AntiRollBar")
PHYSICS_STATIC_CLASS_ID(AntiRollBar::Properties, "AntiRollBar::Properties")

VehicleElement* AntiRollBar::Properties::CreateElement(Vehicle* vehicle) {
  AntiRollBar* element = MemNew<AntiRollBar>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* AntiRollBar::Properties::Clone() const { return MemNew<Properties>(*this); }

// The base class is given the element's own copy, so later changes to the passed record have no
// effect here. A null record or one of another type leaves the copy as it was.
void AntiRollBar::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  if (const auto* p = dynamic_cast<const Properties*>(properties)) {
    m_ownProperties.enabled = p->enabled;
    m_ownProperties.id = p->id;
    m_ownProperties.Stiffness = p->Stiffness;
    m_ownProperties.Wheels = p->Wheels;
  }
  VehicleElement::Attach(vehicle, &m_ownProperties);
  m_boundClassId = properties != nullptr ? properties->GetClassID() : CObjectId();
}

void AntiRollBar::Update() {
  const Properties& p = m_ownProperties;
  if (m_vehicle == nullptr || p.Wheels.Count() < 2) return;
  Suspension* a = m_vehicle->GetSuspension(p.Wheels[0]);
  Suspension* b = m_vehicle->GetSuspension(p.Wheels[1]);
  if (a == nullptr || b == nullptr || a == b) return;
  // Compressions of 0.3 and 0.1 with a stiffness of 1000 give x = 200: the first load rises by 200
  // and the second falls by 200, leaving their sum unchanged.
  const float x = (a->m_backupable.m_compression - b->m_backupable.m_compression) * p.Stiffness;
  a->m_load += x;
  b->m_load -= x;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* AntiRollBar::Properties::GetMetadata() {
  using P = Properties;
  // The 2 matches the number of members added below.
  return DescribeClass<P, 2>(
      {"Physics::AntiRollBar::Properties", VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Stiffness", PHYSICS_MEMBER(P, Stiffness));
        c.AddArray<GInt, KIV::int32>("Wheels", PHYSICS_MEMBER(P, Wheels));
      });
}

KIV::Metadata::Class* AntiRollBar::GetMetadata() {
  using E = AntiRollBar;
  return DescribeClass<E, 1>(
      {"Physics::AntiRollBar", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Properties>("Properties1", PHYSICS_MEMBER(E, m_ownProperties)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
