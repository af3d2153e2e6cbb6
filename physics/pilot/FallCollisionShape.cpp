/*
 * Swaps the collision shape of a vehicle's physics object while its rider is fallen, and swaps it
 * back afterwards. Reset finds the rider, PreUpdate builds the replacement shape once, and Update
 * compares the rider's state with the shape in use and applies the other one when they disagree.
 * The shape comes from a full object record or, without one, from a hull named by id. When no
 * shape can be built the element disables itself.
 */
#include "physics/pilot/FallCollisionShape.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/ObjectProperties.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(FallCollisionShape, "FallCollisionShape")
PHYSICS_STATIC_CLASS_ID(FallCollisionShape::Properties, "FallCollisionShape::Properties")

ObjectProperties* CloneObjectProperties(const ObjectProperties* source) {
  if (source == nullptr) return nullptr;
  // The copy is made field by field, so a field added to ObjectProperties has to be added here
  // too.
  auto* copy = MemNew<ObjectProperties>();
  if (copy == nullptr) return nullptr;
  // Value by value: the new record owns the shape description cloned below and builds its own shape.
  copy->id = source->id;
  copy->type = source->type;
  copy->collisionShapeType = source->collisionShapeType;
  copy->collisionGroupType = source->collisionGroupType;
  copy->collisionBehaviourType = source->collisionBehaviourType;
  copy->materialId = source->materialId;
  copy->mass = source->mass;
  copy->inertia = source->inertia;
  copy->friction = source->friction;
  copy->restitution = source->restitution;
  copy->linearDamping = source->linearDamping;
  copy->angularDamping = source->angularDamping;
  copy->graphicOriginOffset = source->graphicOriginOffset;
  copy->material = source->material;
  if (source->collisionShapeProperties != nullptr) {
    copy->collisionShapeProperties = source->collisionShapeProperties->Clone();
  }
  return copy;
}

namespace {

// The lower height limit handed to the world's shape builder.
float FallShapeLowerLimit(const Vehicle& vehicle) {
  // Shifts the catalogue's limit down by fCGHeight, with 0 standing in for a missing source: 0.1
  // with a height of 0.5 gives -0.4.
  const VehicleProperties* entry = vehicle.GetCatalogEntry();
  const Vehicle::Properties* tuning = vehicle.GetProperties();
  return (entry != nullptr ? entry->heightLowerLimit : 0.0f) - (tuning != nullptr ? tuning->fCGHeight : 0.0f);
}

}  // namespace

// The object record is cloned because the destructor deletes it; sharing the pointer would free it
// twice. Clone relies on this constructor.
FallCollisionShape::Properties::Properties(const Properties& other)
    : VehicleElement::Properties(other),
      PhysicsProperties(CloneObjectProperties(other.PhysicsProperties)),
      CollisionShapeReplacementId(other.CollisionShapeReplacementId) {}

FallCollisionShape::Properties::~Properties() {
  if (PhysicsProperties != nullptr) MemDelete(PhysicsProperties);
}

VehicleElement* FallCollisionShape::Properties::CreateElement(Vehicle* vehicle) {
  FallCollisionShape* element = MemNew<FallCollisionShape>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* FallCollisionShape::Properties::Clone() const { return MemNew<Properties>(*this); }

FallCollisionShape::~FallCollisionShape() {
  // Only the replacement is owned here; m_normalShape is borrowed from the catalogue entry and is
  // left alone.
  if (m_replacementShape != nullptr) MemDelete(m_replacementShape);
}

void FallCollisionShape::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // Points at the caller's record without copying it, so the record must outlive its use here. A
  // record of another type gives null, which later disables the element.
  m_shapeProperties = dynamic_cast<Properties*>(properties);
  // Forgets the former vehicle's rider so that the next Reset looks it up again.
  m_rider = nullptr;
}

void FallCollisionShape::Reset() {
  // A rider once found is kept; a failed lookup is tried again at the next reset.
  if (m_rider == nullptr && m_vehicle != nullptr) m_rider = m_vehicle->FindElementById(CObjectId("Rider"));
}

void FallCollisionShape::PreUpdate() {
  // Tried once while enabled: afterwards either the shape exists or m_enable is false, so a
  // failure does not repeat on every step.
  if (m_enable && m_replacementShape == nullptr) CreateReplacementShape();
}

void FallCollisionShape::CreateReplacementShape() {
  VehicleProperties* entry = m_vehicle != nullptr ? m_vehicle->GetCatalogEntry() : nullptr;
  World* world = m_vehicle != nullptr ? m_vehicle->GetWorld() : nullptr;
  if (entry == nullptr || world == nullptr || m_shapeProperties == nullptr) {
    m_enable = false;
    return;
  }
  // Remembered before any swap, so Update can put the original shape back.
  m_normalShape = entry->physics.shape;
  const float lowerLimit = FallShapeLowerLimit(*m_vehicle);
  // An object record takes precedence over the id, even when it holds no shape description; in
  // that case no shape is built.
  if (const ObjectProperties* physics = m_shapeProperties->PhysicsProperties) {
    if (physics->collisionShapeProperties != nullptr) {
      m_replacementShape = world->CreateCollisionShape(*physics->collisionShapeProperties, lowerLimit);
    }
  } else if (!m_shapeProperties->CollisionShapeReplacementId.IsEmpty()) {
    const Vehicle::Properties* tuning = m_vehicle->GetProperties();
    // The hull is built around the same fCGHeight that FallShapeLowerLimit subtracts, so shape and
    // limit share one origin in height.
    const KIV::GVector3 centre{0.0f, tuning != nullptr ? tuning->fCGHeight : 0.0f,
                               tuning != nullptr ? tuning->fCGPosition : 0.0f};
    ConvexHullCollisionShapeProperties* hull =
        m_vehicle->CreateHullShapeProperties(m_shapeProperties->CollisionShapeReplacementId, centre, *entry);
    if (hull != nullptr) {
      m_replacementShape = world->CreateCollisionShape(*hull, lowerLimit);
      // The hull description is temporary and belongs to this method; the built shape stays with
      // the element.
      MemDelete(hull);
    }
  }
  m_enable = m_replacementShape != nullptr;
}

void FallCollisionShape::Update() {
  if (!m_enable || m_vehicle == nullptr) return;
  const auto* rider = dynamic_cast<const Rider*>(m_rider);
  // Nothing to do while the shape in use matches the rider's state. Past this line they differ, so
  // an applied replacement means the rider is up again and the normal shape is due.
  if (rider == nullptr || m_replacementApplied == rider->IsFallen()) return;
  const VehicleProperties* entry = m_vehicle->GetCatalogEntry();
  if (entry == nullptr) return;
  // Works on a local copy so that the catalogue entry keeps its own shape.
  ObjectProperties copy(entry->physics);
  copy.shape = m_replacementApplied ? m_normalShape : m_replacementShape;
  if (Object* object = m_vehicle->GetPhysicsObject()) object->ApplyProperties(copy);
  m_replacementApplied = !m_replacementApplied;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* FallCollisionShape::Properties::GetMetadata() {
  using P = Properties;
  // Both sources of the replacement shape are exposed, so a record can be filled from data with
  // either one.
  return DescribeClass<P, 2>({"Physics::FallCollisionShape::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<ObjectProperties*>("PhysicsProperties", PHYSICS_MEMBER(P, PhysicsProperties));
                               c.Add<CObjectId>("CollisionShapeReplacementId",
                                                PHYSICS_MEMBER(P, CollisionShapeReplacementId));
                             });
}

KIV::Metadata::Class* FallCollisionShape::GetMetadata() {
  using E = FallCollisionShape;
  // The runtime description covers the record in use and the enable flag; the shapes and the rider
  // are left out because the element finds or builds them itself.
  return DescribeClass<E, 2>(
      {"Physics::FallCollisionShape", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<Properties*>("Properties1", PHYSICS_MEMBER(E, m_shapeProperties));
        c.Add<GBool>("Enable", PHYSICS_MEMBER(E, m_enable));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
