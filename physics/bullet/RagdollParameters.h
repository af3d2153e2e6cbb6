#pragma once
// The parameter-only description of a ragdoll, registered with the metadata system beside the
// configuration records; it applies parameters to bodies and builds joints between given bodies.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class btRigidBody;
class btTypedConstraint;

namespace KIV::Metadata {
class Class;
}

namespace Physics {

class RigidBodyParameters {
 public:
  static KIV::Metadata::Class* GetMetadata();
  // Damping, mass and inertia, friction, restitution, deactivation time and sleeping thresholds.
  void ApplyTo(btRigidBody& body) const;

  CObjectId BodyName;
  float AngularDamping = 0.0f;
  float LinearDamping = 0.0f;
  float Mass = 0.0f;
  KIV::GVector3 Inertia;
  float Friction = 0.0f;
  float Restitution = 0.0f;
  float LinearSleepingThreshold = 0.0f;
  float AngularSleepingThreshold = 0.0f;
  float DeactivationTime = 0.0f;
};

class JointParameters {
 public:
  virtual const CObjectId& GetClassID() const;
  virtual ~JointParameters() = default;
  // A new joint between two bodies (null for the base record).
  virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody& b) const;
  static KIV::Metadata::Class* GetMetadata();

  CObjectId BodyNameA;
  CObjectId BodyNameB;
  KIV::GVector3 PositionA;
  KIV::GVector3 AxisA;
  float AngleA = 0.0f;
  KIV::GVector3 PositionB;
  KIV::GVector3 AxisB;
  float AngleB = 0.0f;
};

class HingeJointParameters : public JointParameters {
 public:
  const CObjectId& GetClassID() const override;
  btTypedConstraint* Build(btRigidBody& a, btRigidBody& b) const override;
  static KIV::Metadata::Class* GetMetadata();

  float LowerLimit = 0.0f;
  float UpperLimit = 0.0f;
  bool EnableAngularMotor = false;
  float MotorTargetSpeed = 0.0f;
  float MaxMotorImpulse = 0.0f;
};

class ConeJointParameters : public JointParameters {
 public:
  const CObjectId& GetClassID() const override;
  btTypedConstraint* Build(btRigidBody& a, btRigidBody& b) const override;
  static KIV::Metadata::Class* GetMetadata();

  float SwingSpan1 = 0.0f;
  float SwingSpan2 = 0.0f;
  float TwistSpan = 0.0f;
  float Damping = 0.01f;
  bool MotorEnabled = false;
  float MaxMotorImpulse = -1.0f;
};

class RagdollConfigurator {
 public:
  RagdollConfigurator() = default;
  RagdollConfigurator(const RagdollConfigurator&) = delete;
  RagdollConfigurator& operator=(const RagdollConfigurator&) = delete;
  ~RagdollConfigurator();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<JointParameters*> RagdollJoints;       // owned
  KIV::CGrowableArray<RigidBodyParameters*> RagdollObjects;  // owned
};

}  // namespace Physics
