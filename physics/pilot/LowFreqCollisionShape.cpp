/*
 * Gives a vehicle one extra physics object, built a single time and then moved in and out of a
 * world as its state demands. Attach stores the record and looks up the rider, the first PreUpdate
 * builds shape and object through CreateObject, and each Update compares m_inWorld with what the
 * rider's state asks for. TargetWorld picks the world for building, adding and removing, so these
 * steps agree while the vehicle keeps its worlds. The destructor undoes the steps in reverse
 * order.
 */
#include "physics/pilot/LowFreqCollisionShape.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/ObjectProperties.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/FallCollisionShape.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(LowFreqCollisionShape, "LowFreqCollisionShape")
PHYSICS_STATIC_CLASS_ID(LowFreqCollisionShape::Properties, "LowFreqCollisionShape::Properties")

LowFreqCollisionShape::Properties::Properties(const Properties& other)
    : VehicleElement::Properties(other),
      PhysicsProperties(CloneObjectProperties(other.PhysicsProperties)),
      CollideWith(other.CollideWith) {}

LowFreqCollisionShape::Properties::~Properties() {
  // The copy constructor clones the description, so each record deletes its own.
  if (PhysicsProperties != nullptr) MemDelete(PhysicsProperties);
}

VehicleElement* LowFreqCollisionShape::Properties::CreateElement(Vehicle* vehicle) {
  LowFreqCollisionShape* element = MemNew<LowFreqCollisionShape>();
  // The element keeps a pointer to this record, not a copy, so the record has to outlive the
  // element's use of it.
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* LowFreqCollisionShape::Properties::Clone() const { return MemNew<Properties>(*this); }

LowFreqCollisionShape::~LowFreqCollisionShape() {
  // The object leaves the world before it is deleted, and the shape goes last because the object
  // was created from a description that points to it.
  if (m_physicsObject != nullptr) {
    if (m_inWorld) {
      if (World* world = TargetWorld()) world->RemoveObject(*m_physicsObject);
    }
    MemDelete(m_physicsObject);
  }
  if (m_collisionShape != nullptr) MemDelete(m_collisionShape);
}

World* LowFreqCollisionShape::TargetWorld() const {
  if (m_vehicle == nullptr) return nullptr;
  return m_vehicle->m_lowFreqWorld != nullptr ? m_vehicle->m_lowFreqWorld : m_vehicle->GetWorld();
}

void LowFreqCollisionShape::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // A record of another type gives null here, which leaves group and mask at 0 and makes
  // CreateObject return without building.
  m_shapeProperties = dynamic_cast<Properties*>(properties);
  if (vehicle != nullptr && vehicle->GetWorld() != nullptr) vehicle->GetWorld()->SetRagdollWideCollision(false);
  m_rider = vehicle != nullptr ? vehicle->FindElementById(CObjectId("Rider")) : nullptr;
  m_collisionGroup = m_collisionMask = m_shapeProperties != nullptr ? m_shapeProperties->CollideWith : 0;
}

void LowFreqCollisionShape::PreUpdate() {
  if (m_physicsObject == nullptr && !m_buildTried) CreateObject();
}

void LowFreqCollisionShape::CreateObject() {
  // Set before the early returns below, so a failed build is not tried again on every step.
  m_buildTried = true;
  // A rider element listed after this one did not exist yet when this element was attached.
  if (m_rider == nullptr) m_rider = m_vehicle != nullptr ? m_vehicle->FindElementById(CObjectId("Rider")) : nullptr;
  World* world = TargetWorld();
  const VehicleProperties* entry = m_vehicle != nullptr ? m_vehicle->GetCatalogEntry() : nullptr;
  if (world == nullptr || entry == nullptr || m_shapeProperties == nullptr ||
      m_shapeProperties->PhysicsProperties == nullptr) {
    return;
  }
  const ObjectProperties& record = *m_shapeProperties->PhysicsProperties;
  // The record's own shape description wins; without one the shape of the vehicle's catalog entry
  // is used.
  const CollisionShapeProperties* shape = record.collisionShapeProperties != nullptr
                                              ? record.collisionShapeProperties
                                              : entry->physics.collisionShapeProperties;
  if (shape == nullptr) return;
  const Vehicle::Properties* tuning = m_vehicle->GetProperties();
  // The limit is shifted down by the tuned height: a limit of 0.1 with fCGHeight 0.5 gives -0.4.
  // Without tuning it is taken as it stands.
  const float lowerLimit = entry->heightLowerLimit - (tuning != nullptr ? tuning->fCGHeight : 0.0f);
  m_collisionShape = world->CreateCollisionShape(*shape, lowerLimit);
  if (m_collisionShape == nullptr) return;
  // The built shape goes into a local copy, so the shared record never points to a shape that this
  // element deletes.
  ObjectProperties description(record);
  description.shape = m_collisionShape;
  const bool lowFrequency = world == m_vehicle->m_lowFreqWorld;
  // The body's reference is handed over just for the low-frequency world; in the vehicle's own
  // world the argument is null.
  m_physicsObject = world->CreateObject(description, lowFrequency ? &m_vehicle->m_reference : nullptr);
  if (m_physicsObject != nullptr) m_physicsObject->SetUserValue(static_cast<uint32_t>(m_collisionGroup));
}

void LowFreqCollisionShape::Update() {
  World* world = TargetWorld();
  if (m_physicsObject == nullptr || world == nullptr) return;
  if (const auto* rider = dynamic_cast<const Rider*>(m_rider)) {
    // Equal flags mean nothing has to change: in the world and fallen, or out of it and riding.
    // The code below therefore runs once per change.
    if (m_inWorld == rider->IsFallen()) return;
    if (m_inWorld) {
      world->RemoveObject(*m_physicsObject);
      m_inWorld = false;
      return;
    }
    // Group and mask are worked out afresh at each fall and replace the CollideWith values that
    // Attach stored.
    uint16_t group = 0, mask = 0;
    world->ComputeCollisionFilter(*m_physicsObject, group, mask);
    m_collisionGroup = group;
    m_collisionMask = mask;
    world->AddObjectWithFilter(*m_physicsObject, group, mask, false);
    m_inWorld = true;
    return;
  }
  // Without a Rider the object is added once and stays. With no low-frequency world it is built
  // but never added here.
  if (!m_inWorld && m_vehicle->m_lowFreqWorld != nullptr) {
    m_vehicle->m_lowFreqWorld->AddObjectWithFilter(*m_physicsObject, static_cast<uint16_t>(m_collisionGroup),
                                                   static_cast<uint16_t>(m_collisionMask), false);
    m_inWorld = true;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* LowFreqCollisionShape::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 2>({"Physics::LowFreqCollisionShape::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<ObjectProperties*>("PhysicsProperties", PHYSICS_MEMBER(P, PhysicsProperties));
                               c.Add<GInt>("CollideWith", PHYSICS_MEMBER(P, CollideWith));
                             });
}

KIV::Metadata::Class* LowFreqCollisionShape::GetMetadata() {
  using E = LowFreqCollisionShape;
  return DescribeClass<E, 1>(
      {"Physics::LowFreqCollisionShape", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Properties*>("Properties1", PHYSICS_MEMBER(E, m_shapeProperties)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
