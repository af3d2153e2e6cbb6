/*
 * Turns ragdoll records into Bullet state and describes those records to the metadata system. A
 * body record is applied to an existing btRigidBody, while a joint record's virtual Build makes a
 * hinge or cone-twist constraint between two bodies passed in. Joint records refer to their bodies
 * by name, and matching names to bodies is left to the caller. Each GetMetadata fills a static
 * property table under a one-time build guard and returns the same class object on every call.
 * RagdollConfigurator owns both kinds of record and deletes them when it is destroyed.
 */
#include "physics/bullet/RagdollParameters.h"

#include <btBulletDynamicsCommon.h>

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

namespace {

// A frame turned by the angle about the normalised axis (no turn for a zero axis), at the position.
btTransform ParameterFrame(const KIV::GVector3& position, const KIV::GVector3& axis, float angle) {
  btTransform frame;
  frame.setIdentity();
  btVector3 a(axis.x, axis.y, axis.z);
  // A zero axis has no direction, and normalising it would divide by zero and put NaN into the
  // frame, so the identity turn stays. The angle is in radians: axis (0, 2, 0) with 1.5708 is
  // scaled to (0, 1, 0) and turns the frame's z axis onto the body's x axis.
  if (a.length2() > 0.0f) frame.setRotation(btQuaternion(a.normalized(), angle));
  frame.setOrigin(btVector3(position.x, position.y, position.z));
  return frame;
}

}  // namespace

void RigidBodyParameters::ApplyTo(btRigidBody& body) const {
  // Bullet takes the linear damping first, the reverse of the order in which the record declares
  // the two, and clamps both to 0..1.
  body.setDamping(LinearDamping, AngularDamping);
  // Bullet stores inverses. A mass of 0, the record's default, makes the body static, and an
  // inertia component of 0 stops torques from turning the body about that local axis.
  body.setMassProps(Mass, btVector3(Inertia.x, Inertia.y, Inertia.z));
  // setMassProps changes only the local inverse inertia. The world-space tensor used by the solver
  // is derived from it and the body's current rotation, so this call has to follow it.
  body.updateInertiaTensor();
  body.setFriction(Friction);
  body.setRestitution(Restitution);
  // This sets the body's running count of quiet time, which Bullet adds to while the body moves
  // below both sleeping thresholds and resets when it moves faster.
  body.setDeactivationTime(DeactivationTime);
  body.setSleepingThresholds(LinearSleepingThreshold, AngularSleepingThreshold);
}

// The id is made on the first call and lives until the program ends, so the reference may be kept.
// Its string must stay equal to the one hashed in this class's GetMetadata; the same holds for the
// two derived classes.
const CObjectId& JointParameters::GetClassID() const {
  static const CObjectId s_id("JointParameters");
  return s_id;
}
const CObjectId& HingeJointParameters::GetClassID() const {
  static const CObjectId s_id("HingeJointParameters");
  return s_id;
}
const CObjectId& ConeJointParameters::GetClassID() const {
  static const CObjectId s_id("ConeJointParameters");
  return s_id;
}

btTypedConstraint* JointParameters::Build(btRigidBody&, btRigidBody&) const { return nullptr; }

// The bodies turn about the z axis of the two frames, which are given in each body's own space.
// The constraint keeps references to both bodies, so it must be destroyed before them; it keeps
// nothing of this record. The caller owns the result.
btTypedConstraint* HingeJointParameters::Build(btRigidBody& a, btRigidBody& b) const {
  auto* hinge = new btHingeConstraint(a, b, ParameterFrame(PositionA, AxisA, AngleA),
                                      ParameterFrame(PositionB, AxisB, AngleB), true);
  // Limits are in radians. Lower -0.5 and upper 1.0 give a range centred on 0.25 with 0.75 to
  // either side; equal limits, as in a default record, lock the hinge, and a lower limit above the
  // upper one leaves it free.
  hinge->setLimit(LowerLimit, UpperLimit, 0.9f, 0.3f, 1.0f);
  hinge->enableAngularMotor(EnableAngularMotor, MotorTargetSpeed, MaxMotorImpulse);
  return hinge;
}

// Twist is measured about the x axis of the frames, not z as for the hinge, so frames can't be
// carried over from one joint kind to the other. Ownership and lifetime are as for the hinge.
btTypedConstraint* ConeJointParameters::Build(btRigidBody& a, btRigidBody& b) const {
  auto* cone = new btConeTwistConstraint(a, b, ParameterFrame(PositionA, AxisA, AngleA),
                                         ParameterFrame(PositionB, AxisB, AngleB));
  // Spans reach to either side of the rest pose: a TwistSpan of 0.5 allows twist from -0.5 to 0.5
  // radians.
  cone->setLimit(SwingSpan1, SwingSpan2, TwistSpan, 1.0f, 0.3f, 1.0f);
  cone->setDamping(Damping);
  cone->enableMotor(MotorEnabled);
  // A negative value, such as the default -1, leaves the motor impulse uncapped, whereas 0 would
  // leave the motor without any strength.
  cone->setMaxMotorImpulse(MaxMotorImpulse);
  return cone;
}

RagdollConfigurator::~RagdollConfigurator() {
  // Hinge and cone records are deleted through the base pointer, which relies on JointParameters
  // having a virtual destructor. Both loops must run before Free, which gives up the arrays
  // holding the pointers.
  for (JointParameters* joint : RagdollJoints) MemDelete(joint);
  for (RigidBodyParameters* body : RagdollObjects) MemDelete(body);
  RagdollJoints.Free();
  RagdollObjects.Free();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RigidBodyParameters::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<RigidBodyParameters> s_instancer;
  static KIV::Metadata::ActionContainer<RigidBodyParameters> s_actions;
  static KIV::Metadata::Class s_class(sizeof(RigidBodyParameters), nullptr, 0, "RigidBodyParameters", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[10];
  // The table is filled on the first build only. A new property needs the array size, its index
  // and the count given to SetProperties changed together.
  if (build.First()) {
    using C = RigidBodyParameters;
    MakeProperty<CObjectId>(s_properties[0], "BodyName", PHYSICS_MEMBER(C, BodyName), false);
    MakeProperty<GReal>(s_properties[1], "AngularDamping", PHYSICS_MEMBER(C, AngularDamping), false);
    MakeProperty<GReal>(s_properties[2], "LinearDamping", PHYSICS_MEMBER(C, LinearDamping), false);
    MakeProperty<GReal>(s_properties[3], "Mass", PHYSICS_MEMBER(C, Mass), false);
    MakeProperty<GVector3>(s_properties[4], "Inertia", PHYSICS_MEMBER(C, Inertia), false);
    MakeProperty<GReal>(s_properties[5], "Friction", PHYSICS_MEMBER(C, Friction), false);
    MakeProperty<GReal>(s_properties[6], "Restitution", PHYSICS_MEMBER(C, Restitution), false);
    MakeProperty<GReal>(s_properties[7], "LinearSleepingThreshold", PHYSICS_MEMBER(C, LinearSleepingThreshold), false);
    MakeProperty<GReal>(s_properties[8], "AngularSleepingThreshold", PHYSICS_MEMBER(C, AngularSleepingThreshold),
                        false);
    MakeProperty<GReal>(s_properties[9], "DeactivationTime", PHYSICS_MEMBER(C, DeactivationTime), false);
    s_class.SetProperties(s_properties, 10);
  }
  return &s_class;
}

KIV::Metadata::Class* JointParameters::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<JointParameters> s_instancer;
  static KIV::Metadata::ActionContainer<JointParameters> s_actions;
  // Unlike the body record, this class carries an id and names "ClassID" as the property holding
  // it, because a joint array mixes record types that must be told apart.
  static KIV::Metadata::Class s_class(sizeof(JointParameters), nullptr, 0, "JointParameters", nullptr,
                                      CObjectId("JointParameters").ToUInt64(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[9];
  if (build.First()) {
    using C = JointParameters;
    MakeClassIdProperty<JointParameters>(s_properties[0], "ClassID");
    MakeProperty<CObjectId>(s_properties[1], "BodyNameA", PHYSICS_MEMBER(C, BodyNameA), false);
    MakeProperty<CObjectId>(s_properties[2], "BodyNameB", PHYSICS_MEMBER(C, BodyNameB), false);
    MakeProperty<GVector3>(s_properties[3], "PositionA", PHYSICS_MEMBER(C, PositionA), false);
    MakeProperty<GVector3>(s_properties[4], "AxisA", PHYSICS_MEMBER(C, AxisA), false);
    // Build passes the angle members to Bullet unconverted, so they must hold radians.
    MakeAngleProperty(s_properties[5], "AngleA", PHYSICS_MEMBER(C, AngleA));
    MakeProperty<GVector3>(s_properties[6], "PositionB", PHYSICS_MEMBER(C, PositionB), false);
    MakeProperty<GVector3>(s_properties[7], "AxisB", PHYSICS_MEMBER(C, AxisB), false);
    MakeAngleProperty(s_properties[8], "AngleB", PHYSICS_MEMBER(C, AngleB));
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

KIV::Metadata::Class* HingeJointParameters::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<HingeJointParameters> s_instancer;
  static KIV::Metadata::ActionContainer<HingeJointParameters> s_actions;
  // Taking the base's metadata as parent builds it first if need be. Only the hinge's own members
  // are listed below; names, positions, axes and angles belong to the parent's table.
  static KIV::Metadata::Class s_class(sizeof(HingeJointParameters), nullptr, 0, "HingeJointParameters",
                                      JointParameters::GetMetadata(), CObjectId("HingeJointParameters").ToUInt64(),
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  if (build.First()) {
    using C = HingeJointParameters;
    MakeAngleProperty(s_properties[0], "LowerLimit", PHYSICS_MEMBER(C, LowerLimit));
    MakeAngleProperty(s_properties[1], "UpperLimit", PHYSICS_MEMBER(C, UpperLimit));
    MakeProperty<GBool>(s_properties[2], "EnableAngularMotor", PHYSICS_MEMBER(C, EnableAngularMotor), false);
    MakeProperty<GReal>(s_properties[3], "MotorTargetSpeed", PHYSICS_MEMBER(C, MotorTargetSpeed), false);
    MakeProperty<GReal>(s_properties[4], "MaxMotorImpulse", PHYSICS_MEMBER(C, MaxMotorImpulse), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* ConeJointParameters::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ConeJointParameters> s_instancer;
  static KIV::Metadata::ActionContainer<ConeJointParameters> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ConeJointParameters), nullptr, 0, "ConeJointParameters",
                                      JointParameters::GetMetadata(), CObjectId("ConeJointParameters").ToUInt64(),
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    using C = ConeJointParameters;
    MakeAngleProperty(s_properties[0], "SwingSpan1", PHYSICS_MEMBER(C, SwingSpan1));
    MakeAngleProperty(s_properties[1], "SwingSpan2", PHYSICS_MEMBER(C, SwingSpan2));
    MakeAngleProperty(s_properties[2], "TwistSpan", PHYSICS_MEMBER(C, TwistSpan));
    MakeProperty<GReal>(s_properties[3], "Damping", PHYSICS_MEMBER(C, Damping), false);
    MakeProperty<GBool>(s_properties[4], "MotorEnabled", PHYSICS_MEMBER(C, MotorEnabled), false);
    MakeProperty<GReal>(s_properties[5], "MaxMotorImpulse", PHYSICS_MEMBER(C, MaxMotorImpulse), false);
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}

KIV::Metadata::Class* RagdollConfigurator::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<RagdollConfigurator> s_instancer;
  static KIV::Metadata::ActionContainer<RagdollConfigurator> s_actions;
  static KIV::Metadata::Class s_class(sizeof(RagdollConfigurator), nullptr, 0, "RagdollConfigurator", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    // The array's element type is the base pointer, so hinge and cone records can share it. The
    // elements must be allocated in a way that MemDelete can release, since the destructor frees
    // them.
    MakeOwnedArrayProperty<JointParameters*>(s_properties[0], "RagdollJoints",
                                             PHYSICS_MEMBER(RagdollConfigurator, RagdollJoints));
    MakeOwnedArrayProperty<RigidBodyParameters*>(s_properties[1], "RagdollObjects",
                                                 PHYSICS_MEMBER(RagdollConfigurator, RagdollObjects));
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
