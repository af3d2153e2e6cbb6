/*
 * Copies, moves and destroys the records of detachable parts, and builds the reflection
 * descriptions through which their fields are found by name. Ownership of the constraint record
 * rests on one flag, which a copy clears and a move passes on, so that one record at most frees
 * it. The nested physics record follows the same scheme with a flag of its own.
 */
#include "physics/data/DetachablePartProperties.h"

#include <utility>

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

// The flag is cleared explicitly because its default is true: otherwise the copy and the original
// would both free the same constraint. The physics member's own copy constructor gives up
// ownership in the same way.
DetachablePartProperties::DetachablePartProperties(const DetachablePartProperties& other)
    : id(other.id),
      detectCollision(other.detectCollision),
      breakable(other.breakable),
      detachable(other.detachable),
      physics(other.physics),
      constraint(other.constraint),
      dragProperties(other.dragProperties),
      m_ownsConstraint(false) {}

// The std::move on the physics record matters: a plain copy would leave its shapes with the
// source, and they would be deleted when the source dies.
DetachablePartProperties::DetachablePartProperties(DetachablePartProperties&& other) noexcept
    : id(other.id),
      detectCollision(other.detectCollision),
      breakable(other.breakable),
      detachable(other.detachable),
      physics(std::move(other.physics)),
      constraint(other.constraint),
      dragProperties(other.dragProperties),
      m_ownsConstraint(other.m_ownsConstraint) {
  // The source still holds the constraint pointer, so this flag alone keeps its destructor from
  // freeing the record now owned here.
  other.m_ownsConstraint = false;
}

DetachablePartProperties::~DetachablePartProperties() {
  // The pointer has the base type; the virtual destructor of ConstraintProperties lets a hinge or
  // spring record be destroyed whole. The physics member releases its shapes afterwards, in its
  // own destructor.
  if (m_ownsConstraint) MemDelete(constraint);
  constraint = nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DragProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<DragProperties> s_instancer;
  static KIV::Metadata::ActionContainer<DragProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(DragProperties), nullptr, 0, "Physics::DragProperties", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  // The properties are filled on the first build only; later calls return the same static
  // description.
  if (build.First()) {
    using C = DragProperties;
    MakeProperty<GReal>(s_properties[0], "dragCoefficient", PHYSICS_MEMBER(C, dragCoefficient), false);
    MakeProperty<GReal>(s_properties[1], "minSpeedKmH", PHYSICS_MEMBER(C, minSpeedKmH), false);
    MakeProperty<GReal>(s_properties[2], "fictitiousWeight", PHYSICS_MEMBER(C, fictitiousWeight), false);
    MakeProperty<GVector3>(s_properties[3], "fictitiousAxis", PHYSICS_MEMBER(C, fictitiousAxis), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* DetachablePartProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<DetachablePartProperties> s_instancer;
  static KIV::Metadata::ActionContainer<DetachablePartProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(DetachablePartProperties), nullptr, 0, "Physics::DetachablePartProperties",
                                      nullptr, 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[7];
  if (build.First()) {
    using C = DetachablePartProperties;
    MakeProperty<CObjectId>(s_properties[0], "id", PHYSICS_MEMBER(C, id), false);
    MakeProperty<GBool>(s_properties[1], "detectCollision", PHYSICS_MEMBER(C, detectCollision), false);
    MakeProperty<GBool>(s_properties[2], "breakable", PHYSICS_MEMBER(C, breakable), false);
    MakeProperty<GBool>(s_properties[3], "detachable", PHYSICS_MEMBER(C, detachable), false);
    MakeProperty<ObjectProperties>(s_properties[4], "physics", PHYSICS_MEMBER(C, physics), false);
    // The constraint is held by pointer and registered as an owned property, unlike the nested
    // physics and drag records, which lie inside the object.
    MakeOwnedProperty<ConstraintProperties*>(s_properties[5], "constraint", PHYSICS_MEMBER(C, constraint));
    MakeProperty<DragProperties>(s_properties[6], "dragProperties", PHYSICS_MEMBER(C, dragProperties), false);
    s_class.SetProperties(s_properties, 7);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
