#pragma once
// CIReference: the rigid-body state of the vehicle model (the vehicle's body, the driver's torso and
// head): a CReference with force and torque accumulators, mass and inertia.
//
// inverseInertia holds the body-frame principal values per unit mass: the angular acceleration is
// inverseMass * (worldInverseInertia * torque), worldInverseInertia = R diag(inverseInertia) R^T with
// the body axes as the rows of R. Integration is semi-implicit Euler with a quaternion orientation.
#include "physics/vehicle/CReference.h"

class CIReference : public CReference {
 public:
  // At the identity at rest, mass 10, inverse mass 0.1, inverse inertia (1, 1, 1).
  CIReference();

  // The frame reset, force and torque cleared, the world inertia rebuilt; mass and inertia kept.
  void ResetToIdentity() override;
  // Also force, torque and the world inertia; mass, inverse mass and inverse inertia are kept.
  void Invalidate() override;

  // force += f; torque += (point - position) x f.
  void AddForceAtPoint(const KIV::GVector3& point, const KIV::GVector3& f);
  // linearVelocity += j * inverseMass.
  void ApplyImpulse(const KIV::GVector3& j);
  // The impulse j at the offset r from the centre of mass, then the pose and world inertia rebuilt.
  void ApplyImpulseAtOffset(const KIV::GVector3& j, const KIV::GVector3& r);
  // The impulse magnitude that stops the body point at offset r along the unit normal n.
  float ContactImpulse(const KIV::GVector3& r, const KIV::GVector3& n) const;
  // inverseInertia = (1 / i.x, 1 / i.y, 1 / i.z).
  void SetInertia(const KIV::GVector3& i);
  void SetAngularVelocity(const KIV::GVector3& w) { m_angularVelocity = w; }
  void SetLinearAcceleration(const KIV::GVector3& a) { m_linearAcceleration = a; }
  void SetAngularAcceleration(const KIV::GVector3& a) { m_angularAcceleration = a; }
  // worldInverseInertia from the pose's rotation; the pose's translation row = position. The force
  // and torque accumulators are kept.
  void UpdateInertiaTensor();
  // Pose rotation from the orientation, translation from the position, then UpdateInertiaTensor.
  void Refresh();
  // One step of dt: accelerations, velocities, position, orientation; the accumulators cleared.
  void Integrate(float dt);
  // pose = m x pose; position and orientation follow it.
  void Transform(const KIV::GMatrix& m);
  // Pose, position, velocities, orientation and accelerations of other.
  void CopyMotion(const CIReference& other);
  // CopyMotion plus force, torque, mass and inertia.
  void CopyState(const CIReference& other);

  // The world inverse inertia applied to v.
  KIV::GVector3 ApplyWorldInverseInertia(const KIV::GVector3& v) const;

  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 m_force;
  KIV::GVector3 m_torque;
  float m_mass = 10.0f;
  float m_inverseMass = 0.1f;
  KIV::GVector3 m_inverseInertia{1.0f, 1.0f, 1.0f};
  KIV::GMatrix m_worldInverseInertia;
};

namespace Physics {
// The physics world's name for the rigid-body state it moves.
using RigidBodyState = ::CIReference;
}  // namespace Physics
