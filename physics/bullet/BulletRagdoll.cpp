/*
 * Turns ragdoll configurations read from XML into rigid bodies and joints and runs them in a
 * dynamics world. The metadata functions describe the record fields to the reader, RagdollBuild
 * makes the library objects while leaving out records whose numbers would upset the solver, and
 * BulletRagdoll places them and puts them in and out of the world. A ragdoll is loaded first, then
 * its joints are collected and its bodies placed, and only then do they enter the world; joints
 * leave before bodies. The build owns bodies, shapes and joints, the ragdoll owns the contact
 * records, and the parsed configuration is shared by file name.
 */
#include "physics/bullet/BulletRagdoll.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"

namespace {

// The context is a function-local static, so it is made at the first log call and does not depend
// on the order in which statics of other source files are initialised.
const KIV::LogContext& RagdollLog() {
  static const KIV::LogContext log("/Libs/Physics");
  return log;
}

// Radians per degree: 90 degrees become 1.5708. NoteConeSpans divides by it to turn stored radians
// back into degrees.
constexpr float kDegrees = 0.0174532924f;
// The heaviest body a ragdoll takes (kg): a rider's limb is some kilograms.
constexpr float kHeaviestBody = 1.0e7f;

// A joint's place in one body's own space, measured from the body's centre. The angles come in
// degrees, and the ZYX form turns about X first, then Y, then Z, so swapping the calls or the
// angles gives another frame.
btTransform JointFrame(const KIV::GVector3& position, const KIV::GVector3& euler) {
  btTransform frame;
  frame.getBasis().setEulerZYX(euler.x * kDegrees, euler.y * kDegrees, euler.z * kDegrees);
  frame.setOrigin(Physics::ToBt(position));
  return frame;
}

}  // namespace

// ---- records ----

#define RAGDOLL_CLASS_ID(Record, Text)                     \
  const CObjectId& Record::GetClassID() const {            \
    static const CObjectId s_id(Text);                     \
    return s_id;                                           \
  }
// The same texts make the ids of the classes in the GetMetadata functions below. The spelling
// "Capusle" is part of the id: correcting it in one place alone would give a record a different id
// from its class.
RAGDOLL_CLASS_ID(ShapeData, "ShapeData")
RAGDOLL_CLASS_ID(CapusleXShapeData, "CapusleXShapeData")
RAGDOLL_CLASS_ID(JointData, "JointData")
RAGDOLL_CLASS_ID(HingeJointData, "HingeJointData")
RAGDOLL_CLASS_ID(ConeJointData, "ConeJointData")
#undef RAGDOLL_CLASS_ID

btCollisionShape* CapusleXShapeData::CreateShape() const {
  // A capsule without size breaks the solver: such a body is left out.
  if (!(Radius > 0.0f) || !(Height > 0.0f)) return nullptr;
  // The library's height runs between the centres of the two end balls, so radius 0.1 and height
  // 0.3 make a capsule 0.5 long along X. Both values are above zero here; NaN fails the comparison
  // above as well. The caller owns the shape.
  return new btCapsuleShapeX(Radius, Height);
}

// The record owns the ShapeData that the reader put there through its owned property. The
// collision shape made from it is a separate object, which RagdollBuild deletes.
RigidBodyData::~RigidBodyData() { MemDelete(Shape); }

// A plain joint record has no kind to build. The null tells RagdollBuild::Build to pass over it
// without a warning.
btTypedConstraint* JointData::CreateJoint(btRigidBody&, btRigidBody&) const { return nullptr; }

// PositionA and BasisA are in the space of body a, PositionB and BasisB in that of b. The last
// constructor argument makes frame A the reference, which decides the sign of the measured angle
// and so which way the limits and the motor act. The caller owns the joint.
btTypedConstraint* HingeJointData::CreateJoint(btRigidBody& a, btRigidBody& b) const {
  auto* hinge = new btHingeConstraint(a, b, JointFrame(PositionA, BasisA), JointFrame(PositionB, BasisB), true);
  // The limits are radians here, unlike the frames' angles, which JointFrame converts. The library
  // leaves the hinge unlimited when the lower limit is above the upper one.
  hinge->setLimit(LowerLimit, UpperLimit, Softness, BiasFactor, RelaxationFactor);
  hinge->enableAngularMotor(EnableAngularMotor, MotorTargetVelocity, MaxMotorImpulse);
  // Zero or less keeps the iteration count of the world's solver.
  if (NumIterations > 0) hinge->setOverrideNumSolverIterations(NumIterations);
  return hinge;
}

// Makes the cone joint from the record, adjusting only local copies of the spans: the record is
// const and may be shared by every ragdoll built from the same file. Negative spans do not come
// this far, because Build refuses them first.
btTypedConstraint* ConeJointData::CreateJoint(btRigidBody& a, btRigidBody& b) const {
  auto* cone = new btConeTwistConstraint(a, b, JointFrame(PositionA, BasisA), JointFrame(PositionB, BasisB));
  // A cone that swings at all (a span at the solver's fixed threshold or wider) is an ellipse the
  // solver divides by the square of each span: a span of 0 beside a wider one made the joint, and the
  // bodies it holds, NaN. The thinnest span it is given is near enough to none.
  constexpr float kFixedThreshold = 0.05f;  // the solver's: both spans below it hold the joint fixed
  // Must stay below the threshold above, and the 0.01 rad in the warning of NoteConeSpans has to
  // follow it.
  constexpr float kThinnestSpan = 0.01f;
  float swing1 = SwingSpan1;
  float swing2 = SwingSpan2;
  // Spans 0 and 0.6 become 0.01 and 0.6. Spans 0.02 and 0.04 are both under the threshold and stay
  // as they are, so that the solver still holds the joint fixed; raising them here is not needed,
  // as no division by a span takes place.
  if (swing1 >= kFixedThreshold || swing2 >= kFixedThreshold) {
    swing1 = std::max(swing1, kThinnestSpan);
    swing2 = std::max(swing2, kThinnestSpan);
  }
  cone->setLimit(swing1, swing2, TwistSpan, Softness, BiasFactor, RelaxationFactor);
  cone->setDamping(Damping);
  cone->enableMotor(MotorEnabled);
  cone->setMaxMotorImpulse(MaxMotorImpulse);
  // As with the hinge, a count of zero or less leaves the world's own setting in force.
  if (NumIterations > 0) cone->setOverrideNumSolverIterations(NumIterations);
  return cone;
}

// Deletes the records first and frees the arrays' storage afterwards, since the loops read the
// pointers from it. A RagdollBuild keeps a plain pointer to its configuration, so it has to go
// before this runs.
btRagdollConfig::~btRagdollConfig() {
  for (RigidBodyData* body : RigidBody) MemDelete(body);
  for (JointData* joint : Joint) MemDelete(joint);
  RigidBody.Free();
  Joint.Free();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The pattern shared by the GetMetadata functions here: the guard is declared first so that it is
// alive while the statics after it are made, the properties are filled only when build.First()
// says so, and each call returns the same class object. A base type with derived records passes
// "ClassID" and registers it as a property; the derived types pass null there and name their
// parent instead.
KIV::Metadata::Class* ShapeData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ShapeData> s_instancer;
  static KIV::Metadata::ActionContainer<ShapeData> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ShapeData), nullptr, 0, "ShapeData", nullptr,
                                      CObjectId("ShapeData").ToUInt64(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeClassIdProperty<ShapeData>(s_properties[0], "ClassID");
    MakeProperty<CObjectId>(s_properties[1], "ID", PHYSICS_MEMBER(ShapeData, ID), false);
    // The count has to match both the array's length and the entries filled above. A new field
    // needs all three changed, or the class would list a property that was never set up.
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// Asking for ShapeData's class in the initialiser builds the parent before this class refers to
// it. Only the fields this type adds are listed; ID comes from the parent.
KIV::Metadata::Class* CapusleXShapeData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<CapusleXShapeData> s_instancer;
  static KIV::Metadata::ActionContainer<CapusleXShapeData> s_actions;
  static KIV::Metadata::Class s_class(sizeof(CapusleXShapeData), nullptr, 0, "CapusleXShapeData",
                                      ShapeData::GetMetadata(), CObjectId("CapusleXShapeData").ToUInt64(), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    // The sizes are read as plain numbers. Whether they are usable is decided later, by
    // CheckRecordNumbers in Build and by CreateShape.
    MakeProperty<GReal>(s_properties[0], "Radius", PHYSICS_MEMBER(CapusleXShapeData, Radius), false);
    MakeProperty<GReal>(s_properties[1], "Height", PHYSICS_MEMBER(CapusleXShapeData, Height), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// This record has no derived types to tell apart, so it passes neither a class id nor the name of
// an id property.
KIV::Metadata::Class* RigidBodyData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<RigidBodyData> s_instancer;
  static KIV::Metadata::ActionContainer<RigidBodyData> s_actions;
  static KIV::Metadata::Class s_class(sizeof(RigidBodyData), nullptr, 0, "RigidBodyData", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[13];
  if (build.First()) {
    using C = RigidBodyData;
    // The name joints refer to in BodyNameA and BodyNameB, and the key of the build's body map.
    MakeProperty<CObjectId>(s_properties[0], "BodyName", PHYSICS_MEMBER(C, BodyName), false);
    MakeProperty<GVector3>(s_properties[1], "Position", PHYSICS_MEMBER(C, Position), false);
    MakeProperty<GVector3>(s_properties[2], "Basis", PHYSICS_MEMBER(C, Basis), false);
    MakeProperty<GReal>(s_properties[3], "Mass", PHYSICS_MEMBER(C, Mass), false);
    MakeProperty<GVector3>(s_properties[4], "Inertia", PHYSICS_MEMBER(C, Inertia), false);
    MakeProperty<GReal>(s_properties[5], "LinearDamping", PHYSICS_MEMBER(C, LinearDamping), false);
    MakeProperty<GReal>(s_properties[6], "AngularDamping", PHYSICS_MEMBER(C, AngularDamping), false);
    MakeProperty<GReal>(s_properties[7], "Friction", PHYSICS_MEMBER(C, Friction), false);
    MakeProperty<GReal>(s_properties[8], "Restitution", PHYSICS_MEMBER(C, Restitution), false);
    MakeProperty<GReal>(s_properties[9], "LinearSleepingThreshold", PHYSICS_MEMBER(C, LinearSleepingThreshold), false);
    MakeProperty<GReal>(s_properties[10], "AngularSleepingThreshold", PHYSICS_MEMBER(C, AngularSleepingThreshold),
                        false);
    MakeProperty<GReal>(s_properties[11], "DeactivationTime", PHYSICS_MEMBER(C, DeactivationTime), false);
    // Owned: the record's destructor deletes what the reader stores here. The field may stay null,
    // and Build then skips the body.
    MakeOwnedProperty<ShapeData*>(s_properties[12], "Shape", PHYSICS_MEMBER(C, Shape));
    s_class.SetProperties(s_properties, 13);
  }
  return &s_class;
}

// The parent of the hinge and cone records, with the fields both share. Build asks this class for
// the concrete type of a record, so that the derived fields are checked too.
KIV::Metadata::Class* JointData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<JointData> s_instancer;
  static KIV::Metadata::ActionContainer<JointData> s_actions;
  static KIV::Metadata::Class s_class(sizeof(JointData), nullptr, 0, "JointData", nullptr,
                                      CObjectId("JointData").ToUInt64(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[8];
  if (build.First()) {
    using C = JointData;
    MakeClassIdProperty<JointData>(s_properties[0], "ClassID");
    MakeProperty<CObjectId>(s_properties[1], "JointName", PHYSICS_MEMBER(C, JointName), false);
    // Both names have to match a body that was built; otherwise Build drops the joint.
    MakeProperty<CObjectId>(s_properties[2], "BodyNameA", PHYSICS_MEMBER(C, BodyNameA), false);
    MakeProperty<CObjectId>(s_properties[3], "BodyNameB", PHYSICS_MEMBER(C, BodyNameB), false);
    MakeProperty<GVector3>(s_properties[4], "PositionA", PHYSICS_MEMBER(C, PositionA), false);
    MakeProperty<GVector3>(s_properties[5], "PositionB", PHYSICS_MEMBER(C, PositionB), false);
    // Registered as plain numbers, so the two bases stay in degrees until JointFrame converts
    // them.
    MakeProperty<GVector3>(s_properties[6], "BasisA", PHYSICS_MEMBER(C, BasisA), false);
    MakeProperty<GVector3>(s_properties[7], "BasisB", PHYSICS_MEMBER(C, BasisB), false);
    s_class.SetProperties(s_properties, 8);
  }
  return &s_class;
}

KIV::Metadata::Class* HingeJointData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<HingeJointData> s_instancer;
  static KIV::Metadata::ActionContainer<HingeJointData> s_actions;
  static KIV::Metadata::Class s_class(sizeof(HingeJointData), nullptr, 0, "HingeJointData", JointData::GetMetadata(),
                                      CObjectId("HingeJointData").ToUInt64(), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[9];
  if (build.First()) {
    using C = HingeJointData;
    // Limits go through the angle property and reach CreateJoint in radians. Registering one with
    // MakeProperty would leave it in the file's degrees, about 57 times too large.
    MakeAngleProperty(s_properties[0], "LowerLimit", PHYSICS_MEMBER(C, LowerLimit));
    MakeAngleProperty(s_properties[1], "UpperLimit", PHYSICS_MEMBER(C, UpperLimit));
    MakeProperty<GReal>(s_properties[2], "Softness", PHYSICS_MEMBER(C, Softness), false);
    MakeProperty<GReal>(s_properties[3], "BiasFactor", PHYSICS_MEMBER(C, BiasFactor), false);
    MakeProperty<GReal>(s_properties[4], "RelaxationFactor", PHYSICS_MEMBER(C, RelaxationFactor), false);
    MakeProperty<GInt>(s_properties[5], "NumIterations", PHYSICS_MEMBER(C, NumIterations), false);
    MakeProperty<GBool>(s_properties[6], "EnableAngularMotor", PHYSICS_MEMBER(C, EnableAngularMotor), false);
    MakeProperty<GReal>(s_properties[7], "MotorTargetVelocity", PHYSICS_MEMBER(C, MotorTargetVelocity), false);
    MakeProperty<GReal>(s_properties[8], "MaxMotorImpulse", PHYSICS_MEMBER(C, MaxMotorImpulse), false);
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

KIV::Metadata::Class* ConeJointData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ConeJointData> s_instancer;
  static KIV::Metadata::ActionContainer<ConeJointData> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ConeJointData), nullptr, 0, "ConeJointData", JointData::GetMetadata(),
                                      CObjectId("ConeJointData").ToUInt64(), nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[10];
  if (build.First()) {
    using C = ConeJointData;
    // The spans are half-angles, degrees in the file and radians in the record. A span of 2
    // degrees is stored as 0.035, under the solver's threshold of 0.05, and one of 5 degrees as
    // 0.087, above it.
    MakeAngleProperty(s_properties[0], "SwingSpan1", PHYSICS_MEMBER(C, SwingSpan1));
    MakeAngleProperty(s_properties[1], "SwingSpan2", PHYSICS_MEMBER(C, SwingSpan2));
    MakeAngleProperty(s_properties[2], "TwistSpan", PHYSICS_MEMBER(C, TwistSpan));
    MakeProperty<GReal>(s_properties[3], "Damping", PHYSICS_MEMBER(C, Damping), false);
    MakeProperty<GReal>(s_properties[4], "Softness", PHYSICS_MEMBER(C, Softness), false);
    MakeProperty<GReal>(s_properties[5], "BiasFactor", PHYSICS_MEMBER(C, BiasFactor), false);
    MakeProperty<GReal>(s_properties[6], "RelaxationFactor", PHYSICS_MEMBER(C, RelaxationFactor), false);
    MakeProperty<GInt>(s_properties[7], "NumIterations", PHYSICS_MEMBER(C, NumIterations), false);
    MakeProperty<GBool>(s_properties[8], "MotorEnabled", PHYSICS_MEMBER(C, MotorEnabled), false);
    MakeProperty<GReal>(s_properties[9], "MaxMotorImpulse", PHYSICS_MEMBER(C, MaxMotorImpulse), false);
    s_class.SetProperties(s_properties, 10);
  }
  return &s_class;
}

// The root record that RagdollConfig hands to the reader. Both arrays own their elements, which
// the destructor deletes one by one.
KIV::Metadata::Class* btRagdollConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<btRagdollConfig> s_instancer;
  static KIV::Metadata::ActionContainer<btRagdollConfig> s_actions;
  static KIV::Metadata::Class s_class(sizeof(btRagdollConfig), nullptr, 0, "btRagdollConfig", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeOwnedArrayProperty<RigidBodyData*>(s_properties[0], "RigidBody", PHYSICS_MEMBER(btRagdollConfig, RigidBody));
    MakeOwnedArrayProperty<JointData*>(s_properties[1], "Joint", PHYSICS_MEMBER(btRagdollConfig, Joint));
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

namespace Physics {

// ---- built set ----

RagdollBuild::~RagdollBuild() {
  // Joints go first because each refers to its two bodies. Everything must already be out of the
  // dynamics world, which the ragdoll's destructor sees to before it deletes the build.
  for (btTypedConstraint* joint : joints) delete joint;
  for (btRigidBody* body : bodies) {
    // Each body got a shape of its own in Build, so none is deleted twice. The shape is fetched
    // through the body and therefore has to go before it.
    delete body->getCollisionShape();
    delete body;
  }
}

// Binary search by id, which relies on Build keeping the map sorted. Gives null for a name that is
// absent or whose body was left out.
btRigidBody* RagdollBuild::FindBody(const CObjectId& name) const {
  auto it = std::lower_bound(bodyMap.begin(), bodyMap.end(), name.ToUInt64(),
                             [](const auto& entry, uint64_t key) { return entry.first < key; });
  return it != bodyMap.end() && it->first == name.ToUInt64() ? it->second : nullptr;
}

// Works in two passes, since joints find their bodies by name and need the whole body map. A
// refused body therefore silently takes its joints with it, while the rest of the ragdoll is still
// built. Meant for a fresh build: nothing is cleared first. The configuration is kept by address
// and must outlive the build.
void RagdollBuild::Build(const btRagdollConfig& configuration) {
  config = &configuration;
  for (const RigidBodyData* data : configuration.RigidBody) {
    if (data == nullptr || data->Shape == nullptr) continue;
    // A negative or non-finite mass would put NaN into the whole world at its first step; so does one
    // whose inertia overflows the solver's inverse (1e30).
    if (!std::isfinite(data->Mass) || data->Mass < 0.0f || data->Mass > kHeaviestBody) {
      RagdollLog().Warning("ragdoll body %016llx has the mass %g; left out",
                           static_cast<unsigned long long>(data->BodyName.ToUInt64()), static_cast<double>(data->Mass));
      continue;
    }
    // A "nan" or "inf" among its damping, friction, sizes or placement does the same.
    std::string refused;
    if (!CheckRecordNumbers(data, RigidBodyData::GetMetadata(), refused)) {
      RagdollLog().Warning("ragdoll body %016llx: %s; left out",
                           static_cast<unsigned long long>(data->BodyName.ToUInt64()), refused.c_str());
      continue;
    }
    // Made only after the record has passed the checks, so the refusals above have nothing to
    // free.
    btCollisionShape* shape = data->Shape->CreateShape();
    if (shape == nullptr) {
      RagdollLog().Warning("ragdoll body %016llx has a shape without size; left out",
                           static_cast<unsigned long long>(data->BodyName.ToUInt64()));
      continue;
    }
    btVector3 inertia(0, 0, 0);
    // A mass of zero is allowed and makes a static body, for which the inertia stays zero.
    // Otherwise it follows from the shape and the mass, not from the record's Inertia.
    if (data->Mass != 0.0f) shape->calculateLocalInertia(data->Mass, inertia);
    // There is no motion state, so the pose lives in the body's world transform alone, which
    // SetBodyMatrix writes and GetBodyMatrix reads. The body starts at the identity transform
    // until it is placed.
    btRigidBody::btRigidBodyConstructionInfo info(data->Mass, nullptr, shape, inertia);
    info.m_friction = data->Friction;
    info.m_restitution = data->Restitution;
    auto* body = new btRigidBody(info);
    body->setDamping(data->LinearDamping, data->AngularDamping);
    body->setDeactivationTime(data->DeactivationTime);
    body->setSleepingThresholds(data->LinearSleepingThreshold, data->AngularSleepingThreshold);
    // A limb thrown at the thin planks beside the track is swept, not stepped through them.
    {
      btVector3 centre;
      btScalar radius = 0;
      shape->getBoundingSphere(centre, radius);
      // With a bounding radius of 0.3 both values are 0.15: a body moving more than 0.15 m in one
      // step is swept with a ball of that radius. For a step of 1/60 s that means faster than 9
      // m/s.
      body->setCcdMotionThreshold(radius * 0.5f);
      body->setCcdSweptSphereRadius(radius * 0.5f);
    }
    // The position in this list becomes the body index used by the ragdoll's calls. Refused
    // records leave no gap, so an index need not match the record's place in the file; FindBody
    // gives the right one.
    bodies.push_back(body);
    const uint64_t key = data->BodyName.ToUInt64();
    auto it = std::lower_bound(bodyMap.begin(), bodyMap.end(), key,
                               [](const auto& entry, uint64_t k) { return entry.first < k; });
    if (it != bodyMap.end() && it->first == key) {
      it->second = body;  // a later entry of the same name wins the map; both stay in the list
    } else {
      // Inserting at the lower bound keeps the map sorted, as the binary searches need.
      bodyMap.insert(it, {key, body});
    }
  }
  for (const JointData* data : configuration.Joint) {
    if (data == nullptr) continue;
    btRigidBody* a = FindBody(data->BodyNameA);
    btRigidBody* b = FindBody(data->BodyNameB);
    // The missing body was either refused with a warning above or never named in the file, so the
    // joint goes without one.
    if (a == nullptr || b == nullptr) continue;
    // A limit or a frame that is not finite makes the joint's solution, and the bodies it joins, NaN.
    std::string refused;
    // The concrete class is needed so that limits and spans of a hinge or cone are checked as
    // well. If it cannot be resolved, the fields of the base record are still checked.
    const KIV::Metadata::Class* cls = JointData::GetMetadata()->ResolveType(data, nullptr);
    if (!CheckRecordNumbers(data, cls != nullptr ? cls : JointData::GetMetadata(), refused)) {
      RagdollLog().Warning("ragdoll joint %016llx: %s; left out",
                           static_cast<unsigned long long>(data->JointName.ToUInt64()), refused.c_str());
      continue;
    }
    // A cone's spans are half-angles: a negative one is no cone (the limit is never met).
    if (const auto* cone = dynamic_cast<const ConeJointData*>(data);
        cone != nullptr && (cone->SwingSpan1 < 0.0f || cone->SwingSpan2 < 0.0f || cone->TwistSpan < 0.0f)) {
      const char* span = cone->SwingSpan1 < 0.0f ? "SwingSpan1" : cone->SwingSpan2 < 0.0f ? "SwingSpan2" : "TwistSpan";
      RagdollLog().Warning("ragdoll joint %016llx: \"%s\" is negative; left out",
                           static_cast<unsigned long long>(data->JointName.ToUInt64()), span);
      continue;
    }
    // Each name maps to one body and each body to one name, so this happens only when both ends
    // carry the same name.
    if (a == b) {
      RagdollLog().Warning("ragdoll joint %016llx joins a body to itself; left out",
                           static_cast<unsigned long long>(data->JointName.ToUInt64()));
      continue;
    }
    btTypedConstraint* joint = data->CreateJoint(*a, *b);
    if (joint == nullptr) continue;
    joints.push_back(joint);
    const uint64_t key = data->JointName.ToUInt64();
    auto it = std::lower_bound(jointMap.begin(), jointMap.end(), key,
                               [](const auto& entry, uint64_t k) { return entry.first < k; });
    if (it != jointMap.end() && it->first == key) {
      // As with bodies, the later joint wins the lookup, but both stay in the list and both get
      // added to the world and deleted.
      it->second = joint;
    } else {
      jointMap.insert(it, {key, joint});
    }
  }
}

// ---- ragdoll ----

BulletRagdoll::BulletRagdoll(BulletWorld& world, btDiscreteDynamicsWorld& dynamics, CollisionLib::Terrain* terrain)
    : m_world(world), m_dynamics(dynamics), m_terrain(terrain) {
  m_bones.Reserve(30);
  m_joints.Reserve(30);
  m_bodies.Reserve(30);
}

BulletRagdoll::~BulletRagdoll() {
  // The order matters from here on: joints leave the world before the bodies they hold, and the
  // records are freed while the bodies that point at them still exist. Both removals do nothing if
  // the parts were never added.
  RemoveJoints();
  RemoveBodies();
  for (btRigidBody* body : m_bodies) {
    if (auto* record = GetContactRecord(body)) {
      // Load allocated the record and its follower; the build knows nothing of them and would not
      // free them.
      delete record->follower;
      delete record;
    }
  }
  // Goes before the configuration, to which the build keeps a plain pointer. Releasing the
  // configuration drops only this ragdoll's share in it.
  delete m_build;
  m_config.reset();
  m_bones.Free();
  m_joints.Free();
  m_bodies.Free();
}

uint64_t BulletRagdoll::GetClassID() const { return KIV::Hash64("BulletRagdoll"); }

// Builds the bodies and joints once; a later call returns at once, even with another file name.
// Nothing enters the dynamics world here.
void BulletRagdoll::Load(const char* fileName) {
  if (m_build != nullptr) return;
  m_config = m_world.RagdollConfig(fileName);
  m_build = new RagdollBuild;
  m_build->Build(*m_config);
  // Only this kind of terrain is walked with followers. On any other the bodies get no contact
  // record, and GroundDepth then reports 0 for them.
  const bool adjacency = m_terrain != nullptr && m_terrain->GetKind() == CollisionLib::kAdjTerrainKind;
  for (btRigidBody* body : m_build->bodies) {
    if (adjacency) {
      auto* record = new ContactRecord;
      record->follower = m_terrain->CreateFollower();
      // GetContactRecord reads this pointer back. The triangle hint stays at -1 until
      // SetBodyMatrix locates the body on the terrain.
      body->setUserPointer(record);
    }
    m_bodies.PushBack(body);
  }
}

// Needs Load first, as without a build there is nothing to collect. It appends to the list without
// clearing it.
void BulletRagdoll::CollectJoints() {
  if (m_build == nullptr) return;
  for (btTypedConstraint* joint : m_build->joints) m_joints.PushBack(joint);
}

namespace {

// Where the drop of a body onto its place starts, above the ragdoll's top: nothing higher than the
// rider is climbed over.
constexpr btScalar kDropHeight = 0.3f;
// A body deeper than this inside a static body is left to the solver: the rider is not thrown up
// onto a post he fell against.
constexpr btScalar kMostStaticLift = 0.5f;

// What a body dropped onto its place meets first: the stand-ins of the static bodies only (the
// terrain is asked through the followers, other ragdolls move on their own).
struct StaticDrop : btCollisionWorld::ClosestConvexResultCallback {
  StaticDrop(const btVector3& from, const btVector3& to, int group, int mask)
      : btCollisionWorld::ClosestConvexResultCallback(from, to) {
    // The base class's needsCollision tests these two, so the sweep meets only what the ragdoll
    // would collide with once added.
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!btCollisionWorld::ClosestConvexResultCallback::needsCollision(proxy)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object->getUserIndex() == Physics::BulletWorld::kRagdollStandIn;
  }
};

}  // namespace

// How far the body reaches below the terrain, measured straight down and never negative. A level
// capsule of radius 0.1 with its centre at height 2.05 over ground at 2.0 has its lowest point at
// 1.95 and lies 0.05 deep. A body without a follower of this kind, or off the terrain, gives 0.
float BulletRagdoll::GroundDepth(const btRigidBody& body) const {
  const ContactRecord* record = GetContactRecord(&body);
  const auto* follower = record != nullptr ? dynamic_cast<const CZL_AdjMapFollower*>(record->follower) : nullptr;
  if (follower == nullptr || !follower->IsOnTerrain()) return 0.0f;
  const btTransform& t = body.getWorldTransform();
  const btVector3& centre = t.getOrigin();
  if (body.getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    // Each end's ball against the ground under it: a capsule lying along a slope is not in it.
    const auto* capsule = static_cast<const btCapsuleShape*>(body.getCollisionShape());
    // From the centre to the middle of one end ball, in world space. The half height leaves out
    // the radius, which is therefore subtracted separately below.
    const btVector3 axis = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    float depth = 0.0f;
    for (const btVector3& ball : {centre - axis, centre + axis}) {
      const float ground = follower->GetHeightAt(ball.x(), ball.z());
      const float lowest = static_cast<float>(ball.y() - capsule->getRadius());
      // An end with no finite ground or position adds nothing, so NaN does not enter the maximum.
      if (std::isfinite(ground) && std::isfinite(lowest)) depth = std::max(depth, ground - lowest);
    }
    return depth;
  }
  // For other shapes the lowest point of the bounding box is set against the ground under the
  // centre, which is coarser on a slope than the test by ends.
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(t, lo, hi);
  const float ground = follower->GetHeightAt(centre.x(), centre.z());
  if (!std::isfinite(ground) || !std::isfinite(lo.y())) return 0.0f;
  return std::max(0.0f, ground - static_cast<float>(lo.y()));
}

// The largest depth over the bodies, or 0 when none is in the ground. It depends on the current
// poses, so AddBodies asks before it lifts them.
float BulletRagdoll::GetDeepestGroundDepth() const {
  float deepest = 0.0f;
  for (const btRigidBody* body : m_bodies) deepest = std::max(deepest, GroundDepth(*body));
  return deepest;
}

// The height by which the whole ragdoll has to rise to come out of the terrain and the static
// bodies. It starts from the deepest ground depth and then adds what the drops onto statics call
// for. It moves nothing itself; the bodies' poses are read and the rise is applied only to copies.
float BulletRagdoll::ClearanceLift(int mask) {
  btScalar lift = 0.0f;
  btScalar top = -BT_LARGE_FLOAT;
  for (btRigidBody* body : m_bodies) {
    lift = std::max<btScalar>(lift, GroundDepth(*body));
    btVector3 lo, hi;
    body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
    top = std::max(top, hi.y());
  }
  // A limb in the ground (the uphill one of a rider fallen on a slope) rises out of it with the whole
  // pose, rather than being thrown out by the solver; a plank over it would push it down and hold
  // it, so a body inside or under a static (a plank the bike rode over) goes onto it. Each body is
  // dropped from above the ragdoll onto its place and the deepest one sets the rise; a second pass
  // catches a static met only once the first rise was made.
  for (int pass = 0; pass < 2 && m_world.GetRagdollStaticCount() > 0; ++pass) {
    btScalar more = 0.0f;
    for (btRigidBody* body : m_bodies) {
      // The library sweeps convex shapes only. A body skipped here still rises with the others.
      if (!body->getCollisionShape()->isConvex()) continue;
      btTransform to = body->getWorldTransform();
      to.getOrigin() += btVector3(0, lift, 0);
      // This puts the start of every drop at the same height, 0.3 above the raised top. With top
      // 1.8, lift 0.1 and a centre at 1.0, the place is 1.1, the drop is 1.1 and the start is 2.2.
      const btScalar drop = top + lift + kDropHeight - to.getOrigin().y();
      btTransform from = to;
      from.getOrigin() += btVector3(0, drop, 0);
      StaticDrop hit(from.getOrigin(), to.getOrigin(), BulletWorld::kGroupRagdoll, mask);
      m_dynamics.convexSweepTest(static_cast<const btConvexShape*>(body->getCollisionShape()), from, to, hit);
      // A drop that starts inside a static meets something taller than the rider: not climbed.
      if (!hit.hasHit() || !(hit.m_closestHitFraction > 0.0f)) continue;
      // The part of the drop left when the static was met. A drop of 1.1 stopped at fraction 0.8
      // was 0.22 short of its place, so the ragdoll has to rise by another 0.22.
      const btScalar need = drop * (1.0f - hit.m_closestHitFraction);
      // A body needing more than the limit is ignored here, yet the others can still set the rise.
      if (need <= kMostStaticLift) more = std::max(more, need);
    }
    // Less than a tenth of a millimetre counts as clear, so the second pass runs only after a real
    // rise.
    if (more < 1e-4f) break;
    lift += more;
  }
  // A pose that is not finite could give a rise that is not; 0 then leaves the bodies where they
  // are.
  return std::isfinite(lift) ? static_cast<float>(lift) : 0.0f;
}

namespace {

// What lies under a body: the stand-ins of the static bodies only (the terrain is asked through
// the body's follower).
struct StaticBelow : btCollisionWorld::ClosestRayResultCallback {
  StaticBelow(const btVector3& from, const btVector3& to) : btCollisionWorld::ClosestRayResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object->getUserIndex() == Physics::BulletWorld::kRagdollStandIn;
  }
};

}  // namespace

// The height of the body's centre above the highest surface found under it. With the centre at
// 1.2, ground at 0.5 and a plank at 0.9 the result is 0.3; a centre below the ground gives a
// negative height. Returns false when neither terrain nor a static was found.
bool BulletRagdoll::GetClearance(int index, float& height) const {
  const btRigidBody& body = *m_bodies[index];
  const btVector3& centre = body.getWorldTransform().getOrigin();
  bool found = false;
  // Lower than real surfaces, so the first one found replaces it.
  btScalar surface = -BT_LARGE_FLOAT;
  const ContactRecord* record = GetContactRecord(&body);
  const auto* follower = record != nullptr ? dynamic_cast<const CZL_AdjMapFollower*>(record->follower) : nullptr;
  if (follower != nullptr && follower->IsOnTerrain()) {
    const float ground = follower->GetHeightAt(centre.x(), centre.z());
    if (std::isfinite(ground)) {
      surface = ground;
      found = true;
    }
  }
  if (m_world.GetRagdollStaticCount() > 0) {
    // A static body the middle is over, from the middle down to 5 m under it.
    const btVector3 to = centre - btVector3(0, 5, 0);
    // The ray starts at the centre, so a static lying wholly above the centre is not counted as
    // under the body.
    StaticBelow hit(centre, to);
    m_dynamics.rayTest(centre, to, hit);
    if (hit.hasHit() && hit.m_hitPointWorld.y() > surface) {
      surface = hit.m_hitPointWorld.y();
      found = true;
    }
  }
  // Written even when nothing was found, and then it is a huge number, so callers have to look at
  // the result first.
  height = static_cast<float>(centre.y() - surface);
  return found && std::isfinite(height);
}

void BulletRagdoll::SetIndex(int index) {
  m_index = index;
  for (btRigidBody* body : m_bodies) body->setUserIndex2(index);
}

// Keeps each static once however often it is touched, so the list tells how many different ones
// were met. Pointers are only compared here, and AddBodies empties the list.
void BulletRagdoll::NoteStaticTouch(const btCollisionObject* object) {
  if (std::find(m_touchedStatics.begin(), m_touchedStatics.end(), object) == m_touchedStatics.end()) {
    m_touchedStatics.push_back(object);
  }
}

// Lifts the placed bodies clear of the ground and the statics, then adds them to the world. They
// must have their poses by now, since the lift is worked out from them. A second call before
// RemoveBodies does nothing.
void BulletRagdoll::AddBodies() {
  if (m_bodiesAdded) return;
  m_bodiesAdded = true;
  // 0xFDFF is every group bit except 0x0200, so that one group is met only when wide collision is
  // on.
  const int mask = m_world.IsRagdollWideCollision() ? 0xFFFF : 0xFDFF;
  // The pose handed over is the animated rider's: a limb may lie in the ground or in a plank, and
  // a body started there is held under it. The whole ragdoll rises, pose and speed kept.
  const float depth = GetDeepestGroundDepth();
  m_startLift = ClearanceLift(mask);
  if (m_startLift > 0.0f) {
    // All bodies rise by the same amount, which keeps the joints' anchors together. Since the move
    // is straight up, the terrain triangles found by SetBodyMatrix still lie under the bodies.
    for (btRigidBody* body : m_bodies) {
      btTransform t = body->getWorldTransform();
      t.getOrigin() += btVector3(0, m_startLift, 0);
      body->setWorldTransform(t);
      // The interpolation transform rises too, so that no motion is seen between the old height
      // and the new one.
      body->setInterpolationWorldTransform(t);
    }
  }
  m_touchedStatics.clear();
  RagdollLog().Info("ragdoll %d enters its world %.3f m above the pose handed over, whose deepest body was %.3f m in "
                    "the ground (the world holds %d static bod%s beside the terrain)",
                    m_index, m_startLift, depth, m_world.GetRagdollStaticCount(),
                    m_world.GetRagdollStaticCount() == 1 ? "y" : "ies");
  for (btRigidBody* body : m_bodies) {
    m_dynamics.addRigidBody(body, BulletWorld::kGroupRagdoll, mask);
    // Activating a body resets its deactivation time to zero, so the value is saved and put back:
    // the configured time then still counts towards falling asleep. The false leaves static bodies
    // as they are.
    const btScalar time = body->getDeactivationTime();
    body->activate(false);
    body->setDeactivationTime(time);
  }
}

// Takes the bodies out but keeps them with their poses, so they can be added again. The joints
// should have left first, since a joint still in the world would act on bodies that are not.
void BulletRagdoll::RemoveBodies() {
  if (!m_bodiesAdded) return;
  m_bodiesAdded = false;
  RagdollLog().Info("ragdoll %d leaves its world; it touched %d static bod%s beside the terrain", m_index,
                    GetTouchedStaticCount(), GetTouchedStaticCount() == 1 ? "y" : "ies");
  for (btRigidBody* body : m_bodies) m_dynamics.removeRigidBody(body);
}

void BulletRagdoll::AddJoints() {
  if (m_jointsAdded) return;
  m_jointsAdded = true;
  // The true turns off collisions between the two joined bodies, whose capsules may overlap at the
  // joint and would otherwise be pushed apart against it.
  for (btTypedConstraint* joint : m_joints) m_dynamics.addConstraint(joint, true);
}

void BulletRagdoll::RemoveJoints() {
  if (!m_jointsAdded) return;
  m_jointsAdded = false;
  // The joints stay in the list, so AddJoints can bring them back.
  for (btTypedConstraint* joint : m_joints) m_dynamics.removeConstraint(joint);
}

// Gives the index of the first bone with this exact name, or -1. Null names on either side match
// nothing.
int BulletRagdoll::FindBone(const char* name) const {
  for (int i = 0; i < m_bones.Count(); ++i) {
    const char* own = m_bones[i].name;
    if (own != nullptr && name != nullptr && std::strcmp(own, name) == 0) return i;
  }
  return -1;
}

// Looks the name up by id in the build, then turns the body into its index in the list, the number
// the other body calls take. Gives -1 before Load or for an unknown name; of bodies sharing a
// name, the later one is found.
int BulletRagdoll::FindBody(const char* name) const {
  if (m_build == nullptr) return -1;
  btRigidBody* body = m_build->FindBody(CObjectId(name != nullptr ? name : ""));
  return body != nullptr ? m_bodies.Find(body) : -1;
}

namespace {
// The capsule's half height plus its radius: its length from the centre to either end.
btScalar HalfLength(const btRigidBody& body) {
  // Unchecked cast: it holds only while bodies here are capsules, so another kind of shape has to
  // be handled here before its body's matrix is read or set. Radius 0.1 and height 0.3 give 0.15 +
  // 0.1 = 0.25.
  const auto* capsule = static_cast<const btCapsuleShape*>(body.getCollisionShape());
  return capsule->getHalfHeight() + capsule->getRadius();
}
}  // namespace

void BulletRagdoll::GetBodyMatrix(int index, KIV::GMatrix& out) const {
  const btRigidBody& body = *m_bodies[index];
  const btTransform& t = body.getWorldTransform();
  out = MatrixFromTransform(t);
  const btVector3 origin = t.getOrigin() - t.getBasis().getColumn(0) * HalfLength(body);
  out.m[3][0] = origin.x();
  out.m[3][1] = origin.y();
  out.m[3][2] = origin.z();
}

void BulletRagdoll::SetBodyMatrix(int index, const KIV::GMatrix& matrix) {
  btRigidBody& body = *m_bodies[index];
  btTransform t = TransformFromMatrix(matrix);
  // The engine's first row is the body's X axis. It is taken to have unit length; a scaled matrix
  // would shift the centre too far.
  const btVector3 xAxis(matrix.m[0][0], matrix.m[0][1], matrix.m[0][2]);
  t.setOrigin(t.getOrigin() + xAxis * HalfLength(body));
  body.setWorldTransform(t);
  if (ContactRecord* record = GetContactRecord(&body)) {
    auto* follower = dynamic_cast<CZL_AdjMapFollower*>(record->follower);
    auto* map = dynamic_cast<CZL_AdjMap*>(m_terrain);
    if (follower != nullptr && map != nullptr) {
      // Placing a body may carry it over many triangles at once, so the follower is located afresh
      // and the hint given the new triangle. Otherwise the terrain collision would go on from the
      // old place.
      follower->LocateAt(t.getOrigin().x(), t.getOrigin().z(), map);
      record->triangleHint = follower->GetTriangleIndex();
    }
  }
}

// Acts through the centre, so it causes no turning. The library gathers it for the next step and
// does not wake a sleeping body for it.
void BulletRagdoll::ApplyForce(int index, const KIV::GVector3& force) { m_bodies[index]->applyCentralForce(ToBt(force)); }

void BulletRagdoll::SetVelocity(int index, const KIV::GVector3& velocity) {
  // Replaces the linear velocity only; any spin stays.
  m_bodies[index]->setLinearVelocity(ToBt(velocity));
}

KIV::GVector3 BulletRagdoll::GetVelocity(int index) const {
  const btVector3& v = m_bodies[index]->getLinearVelocity();
  return KIV::GVector3{v.x(), v.y(), v.z()};
}

void BulletRagdoll::AddBone(const char* name, const KIV::GMatrix& matrix, const KIV::GVector3& offset) {
  // Bones are numbered in the order they are added, and that number is what FindBone returns and
  // SetBoneMatrix takes.
  m_bones.PushBack(Bone{name, matrix, offset});
}

void BulletRagdoll::SetBoneMatrix(int bone, const KIV::GMatrix& matrix) { m_bones[bone].matrix = matrix; }

// ---- the world's ragdoll operations ----

int BulletWorld::CreateRagdoll() {
  auto* ragdoll = new (std::nothrow) BulletRagdoll(*this, *RagdollWorld(), m_terrain);
  if (ragdoll == nullptr) return -1;
  // Loading comes first: collecting the joints needs the build, and setting the index needs the
  // bodies.
  ragdoll->Load();
  ragdoll->CollectJoints();
  m_ragdolls.PushBack(ragdoll);
  // The index is the place just filled. Ragdolls are only removed all together, so it stays valid
  // until DestroyRagdolls.
  ragdoll->SetIndex(m_ragdolls.Count() - 1);
  return m_ragdolls.Count() - 1;
}

namespace {

// What the ragdolls' build does with a cone joint's spans, said once per file with the file and the
// field: a negative span leaves the joint out, a swing span below the solver's threshold beside a
// wider one is taken as the thinnest span (see ConeJointData::CreateJoint).
void NoteConeSpans(const char* fileName, const btRagdollConfig& config) {
  // The same value as in ConeJointData::CreateJoint; if they differed, the warnings would not
  // match what is built.
  constexpr float kFixedThreshold = 0.05f;
  for (const JointData* data : config.Joint) {
    const auto* cone = dynamic_cast<const ConeJointData*>(data);
    if (cone == nullptr) continue;
    const unsigned long long joint = static_cast<unsigned long long>(cone->JointName.ToUInt64());
    const struct {
      const char* field;
      float value;
    } spans[] = {{"SwingSpan1", cone->SwingSpan1}, {"SwingSpan2", cone->SwingSpan2}, {"TwistSpan", cone->TwistSpan}};
    const char* negative = nullptr;
    for (const auto& span : spans) {
      if (span.value < 0.0f && negative == nullptr) negative = span.field;
    }
    if (negative != nullptr) {
      RagdollLog().Warning("%s: joint %016llx: \"%s\" is negative; the joint is left out", fileName, joint, negative);
      continue;
    }
    // Both swing spans under the threshold is a valid fixed joint and gets no warning.
    const bool swings = cone->SwingSpan1 >= kFixedThreshold || cone->SwingSpan2 >= kFixedThreshold;
    // Only the first two entries are swing spans; the twist span comes third and has no such
    // minimum.
    for (int i = 0; i < 2 && swings; ++i) {
      if (spans[i].value >= kFixedThreshold) continue;
      // Shown in degrees, as the file has it. Beside a span of 30 degrees, 1 degree is 0.0175 rad
      // and is kept, while 0 degrees becomes 0.01 rad.
      RagdollLog().Warning("%s: joint %016llx: \"%s\" is %g beside a wider swing span; taken as at least 0.01 rad",
                           fileName, joint, spans[i].field, static_cast<double>(spans[i].value / kDegrees));
    }
  }
}

}  // namespace

// Reads each named file once and gives out the same const configuration afterwards, so a file
// changed meanwhile is not read again while its entry remains. The warnings about cone spans
// appear only when the file is read.
std::shared_ptr<const btRagdollConfig> BulletWorld::RagdollConfig(const char* fileName) {
  auto read = [fileName] {
    auto config = std::make_shared<btRagdollConfig>();
    XmlMetadataReader reader;
    reader.ReadFile(fileName, config.get(), btRagdollConfig::GetMetadata());
    NoteConeSpans(fileName != nullptr ? fileName : "ragdoll configuration", *config);
    return config;
  };
  // Without a name there is no key to keep the result under, so it is read anew on each call and
  // not shared.
  if (fileName == nullptr) return read();
  // Held during the reading as well: threads asking for the same file at once get one parse
  // between them, at the cost of waiting for one another.
  const std::lock_guard<std::mutex> hold(m_ragdollConfigsLock);
  for (const auto& [name, config] : m_ragdollConfigs) {
    if (name == fileName) return config;
  }
  // The pointer is returned by value, so it stays good when the list grows later.
  return m_ragdollConfigs.emplace_back(fileName, read()).second;
}

// Each ragdoll takes its joints and bodies out of the dynamics world as it is deleted, so that
// world must still exist. Indices given out earlier are void afterwards.
void BulletWorld::DestroyRagdolls() {
  for (BulletRagdoll* ragdoll : m_ragdolls) delete ragdoll;
  m_ragdolls.Clear();
}

void BulletWorld::AddRagdollBone(int r, const char* name, const KIV::GMatrix& matrix, const KIV::GVector3& offset) {
  // Here and in the calls below, r is an index from CreateRagdoll and is used without a check, so
  // its failure value of -1 must not be passed on.
  m_ragdolls[r]->AddBone(name, matrix, offset);
}
int BulletWorld::FindRagdollBone(int r, const char* name) const { return m_ragdolls[r]->FindBone(name); }
int BulletWorld::FindRagdollBody(int r, const char* name) const { return m_ragdolls[r]->FindBody(name); }
void BulletWorld::GetRagdollBodyMatrix(int r, int body, KIV::GMatrix& out) const {
  m_ragdolls[r]->GetBodyMatrix(body, out);
}
void BulletWorld::SetRagdollBodyMatrix(int r, int body, const KIV::GMatrix& matrix) {
  m_ragdolls[r]->SetBodyMatrix(body, matrix);
}
// Place the bodies with SetRagdollBodyMatrix before this, because the lift out of ground and
// statics is measured from their poses at this moment.
void BulletWorld::AddRagdollBodies(int r) { m_ragdolls[r]->AddBodies(); }
void BulletWorld::AddRagdollJoints(int r) { m_ragdolls[r]->AddJoints(); }
// Call RemoveRagdollJoints before this one, in the order the ragdoll's destructor uses.
void BulletWorld::RemoveRagdollBodies(int r) { m_ragdolls[r]->RemoveBodies(); }
void BulletWorld::RemoveRagdollJoints(int r) { m_ragdolls[r]->RemoveJoints(); }
void BulletWorld::SetRagdollBoneMatrix(int r, int bone, const KIV::GMatrix& matrix) {
  m_ragdolls[r]->SetBoneMatrix(bone, matrix);
}
void BulletWorld::ApplyRagdollForce(int r, int body, const KIV::GVector3& force) {
  m_ragdolls[r]->ApplyForce(body, force);
}
void BulletWorld::SetRagdollVelocity(int r, int body, const KIV::GVector3& velocity) {
  m_ragdolls[r]->SetVelocity(body, velocity);
}
void BulletWorld::GetRagdollVelocity(int r, int body, KIV::GVector3& out) const {
  out = m_ragdolls[r]->GetVelocity(body);
}
bool BulletWorld::GetRagdollBodyClearance(int r, int body, float& height) const {
  return m_ragdolls[r]->GetClearance(body, height);
}
// CreateRagdoll has already loaded the ragdoll, so for one that has its build this returns without
// doing anything. The second argument is ignored.
void BulletWorld::LoadRagdoll(int r, int) { m_ragdolls[r]->Load(); }
void BulletWorld::CollectRagdollJoints(int r) { m_ragdolls[r]->CollectJoints(); }

}  // namespace Physics
