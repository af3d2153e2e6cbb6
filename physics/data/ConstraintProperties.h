#pragma once
// Constraint descriptions: how a body is joined to another ("type": "Joint", "Hinge", "Spring").
// Plain reflected records that the physics world turns into constraints.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

class ConstraintProperties {
 public:
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~ConstraintProperties() = default;
  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId id;         // the constraint's name
  CObjectId baseObjId;  // the object the constrained object is attached to
};

class JointConstraintProperties : public ConstraintProperties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Pivots and axes in the frames of the two bodies.
  KIV::GVector3 pivotInA;
  KIV::GVector3 axisInA;
  KIV::GVector3 pivotInB;
  KIV::GVector3 axisInB;
};

class HingeConstraintProperties : public JointConstraintProperties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float minLimit = 0.0f;
  float maxLimit = 0.0f;
  float maxMotorImpulse = 0.0f;
};

// Six degrees of freedom with limits, stiffness and damping. Its reflected base is the constraint
// root: data fills the root's keys and the four below, never the joint's pivots or the limits.
class SpringConstraintProperties : public JointConstraintProperties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 linearLowerLimit;
  KIV::GVector3 angularLowerLimit;
  KIV::GVector3 linearUpperLimit;
  KIV::GVector3 angularUpperLimit;
  KIV::GVector3 stiffness;
  KIV::GVector3 angularStiffness;
  KIV::GVector3 damp;
  KIV::GVector3 angularDamp;
};

}  // namespace Physics
