/*
 * Adds two speed-dependent forces to a vehicle's body: one along a body axis from a lift
 * coefficient, and a drag against the velocity that varies with the rider's posture. Each
 * Properties object creates its element and attaches it to the vehicle. Update then adds to the
 * body's m_force, scaled by the vehicle's m_fSlipstream. The drag element also needs Reset after
 * Attach, because that is where it looks up the rider whose posture it reads. The GetMetadata
 * functions describe the same fields for reflection.
 */
#include "physics/aids/AerodynamicEffect.h"

#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(AerodynamicEffect, "AerodynamicEffect")
PHYSICS_STATIC_CLASS_ID(AerodynamicEffect::Properties, "AerodynamicEffect::Properties")
PHYSICS_STATIC_CLASS_ID(DriverAerodynamicEffect, "DriverAerodynamicEffect")
PHYSICS_STATIC_CLASS_ID(DriverAerodynamicEffect::Properties, "DriverAerodynamicEffect::Properties")

VehicleElement* AerodynamicEffect::Properties::CreateElement(Vehicle* vehicle) {
  AerodynamicEffect* element = MemNew<AerodynamicEffect>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

// The copy is made as this exact Properties type, so a caller holding only the base pointer still
// gets the derived fields.
VehicleElement::Properties* AerodynamicEffect::Properties::Clone() const { return MemNew<Properties>(*this); }

void AerodynamicEffect::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // Copies the values, so later edits to the passed object do not reach this element. If the
  // object is null or of another type, m_ownProperties keeps the values it had.
  if (const auto* p = dynamic_cast<const Properties*>(properties)) m_ownProperties = *p;
  VehicleElement::Attach(vehicle, &m_ownProperties);
}

void AerodynamicEffect::Update() {
  if (m_vehicle == nullptr) return;
  CIReference& body = m_vehicle->m_reference;
  const float v = m_vehicle->m_fSpeed;
  // The force grows with the square of speed: doubling v from 10 to 20 makes it four times as
  // large. A positive Lift pushes against the direction of axis 1, a negative one along it.
  body.m_force = body.m_force + body.GetAxis(1) * (-m_ownProperties.Lift * v * v * m_vehicle->m_fSlipstream);
}

VehicleElement* DriverAerodynamicEffect::Properties::CreateElement(Vehicle* vehicle) {
  DriverAerodynamicEffect* element = MemNew<DriverAerodynamicEffect>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* DriverAerodynamicEffect::Properties::Clone() const { return MemNew<Properties>(*this); }

void DriverAerodynamicEffect::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // Unlike AerodynamicEffect, this keeps a pointer to the caller's object, which must outlive its
  // use here. A null or differently typed object leaves the pointer null, and Update then adds
  // nothing.
  m_driverProperties = dynamic_cast<Properties*>(properties);
  // A rider found earlier may belong to another vehicle, so drag stays off until Reset finds the
  // current one.
  m_rider = nullptr;
}

void DriverAerodynamicEffect::Reset() {
  m_rider = m_vehicle != nullptr ? dynamic_cast<Rider*>(m_vehicle->FindElementById(CObjectId("Rider"))) : nullptr;
}

// Blends from neutral towards up or down by the rider's position, then towards the tucked-in
// value. With neutral 1.0, up 1.4, tucked-in 0.6, position 0.5 and tuck 0.5, k is first 1.2, then
// 0.9. Inputs are not clamped, so values outside -1 to 1 or 0 to 1 extrapolate.
float DriverAerodynamicEffect::DragFactor(const Properties& p, float riderPosition, float tuckedIn) {
  float k = riderPosition > 0.0f ? p.fAirDragNeutral + (p.fAirDragUp - p.fAirDragNeutral) * riderPosition
                                 : p.fAirDragNeutral + (p.fAirDragDown - p.fAirDragNeutral) * (-riderPosition);
  k = k + (p.fAirDragTuckedIn - k) * tuckedIn;
  return k;
}

void DriverAerodynamicEffect::Update() {
  if (m_vehicle == nullptr || m_rider == nullptr || m_driverProperties == nullptr) return;
  const Properties& p = *m_driverProperties;
  CIReference& body = m_vehicle->m_reference;
  const float k = DragFactor(p, m_rider->m_riderPosition, m_rider->m_tuckedIn);
  // The velocity vector supplies the direction and one factor of speed, m_fSpeed the other.
  body.m_force = body.m_force + body.m_linearVelocity * (-k * p.fAirDrag * m_vehicle->m_fSpeed * m_vehicle->m_fSlipstream);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* AerodynamicEffect::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 3>({"Physics::AerodynamicEffect::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GVector3>("ApplicationPoint", PHYSICS_MEMBER(P, ApplicationPoint));
                               c.Add<GReal>("Efficiency", PHYSICS_MEMBER(P, Efficiency));
                               c.Add<GReal>("Lift", PHYSICS_MEMBER(P, Lift));
                             });
}

KIV::Metadata::Class* AerodynamicEffect::GetMetadata() {
  using E = AerodynamicEffect;
  // Described as an embedded object because the element holds its own copy; the driver element
  // below registers a pointer instead.
  return DescribeClass<E, 1>(
      {"Physics::AerodynamicEffect", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Properties>("Properties1", PHYSICS_MEMBER(E, m_ownProperties)); });
}

KIV::Metadata::Class* DriverAerodynamicEffect::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 5>({"Physics::DriverAerodynamicEffect::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GReal>("fAirDragUp", PHYSICS_MEMBER(P, fAirDragUp));
                               c.Add<GReal>("fAirDragNeutral", PHYSICS_MEMBER(P, fAirDragNeutral));
                               c.Add<GReal>("fAirDragDown", PHYSICS_MEMBER(P, fAirDragDown));
                               c.Add<GReal>("fAirDragTuckedIn", PHYSICS_MEMBER(P, fAirDragTuckedIn));
                               c.Add<GReal>("fAirDrag", PHYSICS_MEMBER(P, fAirDrag));
                             });
}

KIV::Metadata::Class* DriverAerodynamicEffect::GetMetadata() {
  using E = DriverAerodynamicEffect;
  return DescribeClass<E, 1>(
      {"Physics::DriverAerodynamicEffect", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Properties*>("Properties1", PHYSICS_MEMBER(E, m_driverProperties)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
