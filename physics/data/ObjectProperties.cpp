/*
 * Manages who deletes the two heap objects of a physics object's description, the shape
 * description and the built shape, and lists its data fields for reflection. One flag covers both
 * pointers. Copies go through a shared routine that always ends as a non-owner, and the moves then
 * transfer the flag; both assignments first release what the target held.
 */
#include "physics/data/ObjectProperties.h"

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

// Pointers are copied as they are, so the result is valid only while the owner keeps its shapes.
// It releases nothing itself: a target that may own shapes must call Release first, since both the
// pointers and the flag are overwritten here.
void ObjectProperties::CopyFrom(const ObjectProperties& other) {
  id = other.id;
  type = other.type;
  collisionShapeType = other.collisionShapeType;
  collisionGroupType = other.collisionGroupType;
  collisionBehaviourType = other.collisionBehaviourType;
  materialId = other.materialId;
  mass = other.mass;
  inertia = other.inertia;
  friction = other.friction;
  restitution = other.restitution;
  linearDamping = other.linearDamping;
  angularDamping = other.angularDamping;
  collisionShapeProperties = other.collisionShapeProperties;
  graphicOriginOffset = other.graphicOriginOffset;
  material = other.material;
  shape = other.shape;
  m_owner = false;
}

ObjectProperties::ObjectProperties(ObjectProperties&& other) noexcept {
  CopyFrom(other);
  // This must follow CopyFrom, which clears the flag. The source keeps its pointers but no longer
  // deletes them.
  m_owner = other.m_owner;
  other.m_owner = false;
}

ObjectProperties& ObjectProperties::operator=(const ObjectProperties& other) {
  // Without this test a self-assignment would release the shapes and then copy back the null
  // pointers.
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

ObjectProperties& ObjectProperties::operator=(ObjectProperties&& other) noexcept {
  if (this != &other) {
    Release();
    CopyFrom(other);
    m_owner = other.m_owner;
    other.m_owner = false;
  }
  return *this;
}

// A non-owner only drops its pointer and leaves the object to its owner. The flag is unchanged, so
// an owner also owns a shape stored here later.
void ObjectProperties::ReleaseShape() {
  if (m_owner) MemDelete(shape);
  shape = nullptr;
}

void ObjectProperties::ReleaseShapeProperties() {
  if (m_owner) MemDelete(collisionShapeProperties);
  collisionShapeProperties = nullptr;
}

void ObjectProperties::Release() {
  ReleaseShape();
  ReleaseShapeProperties();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* ObjectProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ObjectProperties> s_instancer;
  static KIV::Metadata::ActionContainer<ObjectProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ObjectProperties), nullptr, 0, "Physics::ObjectProperties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[14];
  if (build.First()) {
    using C = ObjectProperties;
    // The pointer advances with each entry, so the number of calls, the array size and the count
    // given to SetProperties must all stay 14. The resolved material, the built shape and the
    // ownership flag are not registered.
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<CObjectId>(*p++, "id", PHYSICS_MEMBER(C, id), false);
    MakeProperty<CObjectId>(*p++, "type", PHYSICS_MEMBER(C, type), false);
    MakeProperty<GInt>(*p++, "collisionShapeType", PHYSICS_MEMBER(C, collisionShapeType), false);
    MakeProperty<GInt>(*p++, "collisionGroupType", PHYSICS_MEMBER(C, collisionGroupType), false);
    MakeProperty<GUInt64>(*p++, "collisionBehaviourType", PHYSICS_MEMBER(C, collisionBehaviourType), false);
    MakeProperty<CObjectId>(*p++, "materialId", PHYSICS_MEMBER(C, materialId), false);
    MakeProperty<GReal>(*p++, "mass", PHYSICS_MEMBER(C, mass), false);
    MakeProperty<GVector3>(*p++, "inertia", PHYSICS_MEMBER(C, inertia), false);
    MakeProperty<GReal>(*p++, "friction", PHYSICS_MEMBER(C, friction), false);
    MakeProperty<GReal>(*p++, "restitution", PHYSICS_MEMBER(C, restitution), false);
    MakeProperty<GReal>(*p++, "linearDamping", PHYSICS_MEMBER(C, linearDamping), false);
    MakeProperty<GReal>(*p++, "angularDamping", PHYSICS_MEMBER(C, angularDamping), false);
    MakeOwnedProperty<CollisionShapeProperties*>(*p++, "collisionShapeProperties",
                                                 PHYSICS_MEMBER(C, collisionShapeProperties));
    MakeProperty<GVector3>(*p++, "graphicOriginOffset", PHYSICS_MEMBER(C, graphicOriginOffset), false);
    s_class.SetProperties(s_properties, 14);
  }
  return &s_class;
}
#pragma GCC diagnostic pop

}  // namespace Physics
