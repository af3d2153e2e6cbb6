/*
 * Describes the constraint records to the reflection system as a small tree: the joint and the
 * spring hang under the root, and the hinge under the joint. Each derived GetMetadata asks for its
 * parent's while its own static class is initialised, so asking for the hinge first sets up the
 * joint and, through it, the root. No record's values are touched here; the code registers which
 * members exist and under what names.
 */
#include "physics/data/ConstraintProperties.h"

#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

// The three derived classes hand their identifier to their metadata as a number, so changing one
// of these strings changes the key that stands for the class.
PHYSICS_STATIC_CLASS_ID(ConstraintProperties, "Constraint")
PHYSICS_STATIC_CLASS_ID(JointConstraintProperties, "Joint")
PHYSICS_STATIC_CLASS_ID(HingeConstraintProperties, "Hinge")
PHYSICS_STATIC_CLASS_ID(SpringConstraintProperties, "Spring")

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ConstraintProperties::GetMetadata() {
  // Constant-initialised, so it is ready before any call; the guard made from it lives until the
  // return and so spans the setup of the statics below.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ConstraintProperties> s_instancer;
  static KIV::Metadata::ActionContainer<ConstraintProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ConstraintProperties), nullptr, 0, "Physics::ConstraintProperties", nullptr,
                                      0, "type", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    MakeClassIdProperty<ConstraintProperties>(s_properties[0], "type");
    MakeProperty<CObjectId>(s_properties[1], "id", PHYSICS_MEMBER(ConstraintProperties, id), false);
    MakeProperty<CObjectId>(s_properties[2], "baseObjId", PHYSICS_MEMBER(ConstraintProperties, baseObjId), false);
    // The count must equal the array's length and the number of slots filled above.
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* JointConstraintProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<JointConstraintProperties> s_instancer;
  static KIV::Metadata::ActionContainer<JointConstraintProperties> s_actions;
  // A static's arguments are evaluated once, so the parent is asked for on the first call alone.
  // Each class has its own s_built, so the nested parent build runs under a different one.
  static KIV::Metadata::Class s_class(sizeof(JointConstraintProperties), nullptr, 0,
                                      "Physics::JointConstraintProperties", ConstraintProperties::GetMetadata(),
                                      GetStaticClassID().ToUInt64(), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  if (build.First()) {
    using C = JointConstraintProperties;
    // The string is the property's name in reflection and PHYSICS_MEMBER picks the field, so
    // renaming the field does not rename the property unless the string is changed too.
    MakeProperty<GVector3>(s_properties[0], "pivotInA", PHYSICS_MEMBER(C, pivotInA), false);
    MakeProperty<GVector3>(s_properties[1], "axisInA", PHYSICS_MEMBER(C, axisInA), false);
    MakeProperty<GVector3>(s_properties[2], "pivotInB", PHYSICS_MEMBER(C, pivotInB), false);
    MakeProperty<GVector3>(s_properties[3], "axisInB", PHYSICS_MEMBER(C, axisInB), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* HingeConstraintProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<HingeConstraintProperties> s_instancer;
  static KIV::Metadata::ActionContainer<HingeConstraintProperties> s_actions;
  // Only the hinge's own three properties are listed below; the parent link leads to the joint's
  // four and the root's three, ten in all.
  static KIV::Metadata::Class s_class(sizeof(HingeConstraintProperties), nullptr, 0,
                                      "Physics::HingeConstraintProperties", JointConstraintProperties::GetMetadata(),
                                      GetStaticClassID().ToUInt64(), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    using C = HingeConstraintProperties;
    MakeProperty<GReal>(s_properties[0], "minLimit", PHYSICS_MEMBER(C, minLimit), false);
    MakeProperty<GReal>(s_properties[1], "maxLimit", PHYSICS_MEMBER(C, maxLimit), false);
    MakeProperty<GReal>(s_properties[2], "maxMotorImpulse", PHYSICS_MEMBER(C, maxMotorImpulse), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* SpringConstraintProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<SpringConstraintProperties> s_instancer;
  static KIV::Metadata::ActionContainer<SpringConstraintProperties> s_actions;
  // The parent is the root, not the joint, so a spring has no pivots or axes: it adds four
  // properties to the root's three.
  static KIV::Metadata::Class s_class(sizeof(SpringConstraintProperties), nullptr, 0,
                                      "Physics::SpringConstraintProperties", ConstraintProperties::GetMetadata(),
                                      GetStaticClassID().ToUInt64(), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  if (build.First()) {
    using C = SpringConstraintProperties;
    MakeProperty<GVector3>(s_properties[0], "stiffness", PHYSICS_MEMBER(C, stiffness), false);
    MakeProperty<GVector3>(s_properties[1], "angularStiffness", PHYSICS_MEMBER(C, angularStiffness), false);
    MakeProperty<GVector3>(s_properties[2], "damp", PHYSICS_MEMBER(C, damp), false);
    MakeProperty<GVector3>(s_properties[3], "angularDamp", PHYSICS_MEMBER(C, angularDamp), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
