/*
 * Builds Bullet hinge and spring joints between two bodies from their properties and lets callers
 * read and drive the hinge. Each constructor leaves its joint in m_constraint, which the matching
 * destructor deletes. The hinge methods get the typed joint back through AsHinge on every call and
 * fall back to zero, or do nothing, when there is none.
 */
#include "physics/bullet/BulletConstraints.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "physics/bullet/BulletObject.h"
#include "physics/data/ConstraintProperties.h"

namespace Physics {

float WrapAngle(float a) {
  a = std::fmod(a, SIMD_2_PI);
  if (a < -SIMD_PI) a += SIMD_2_PI;
  if (a > SIMD_PI) a -= SIMD_2_PI;
  return a;
}

namespace {
// The type tag is checked before the cast, and null passes through as null, so callers need one
// test.
btHingeConstraint* AsHinge(btTypedConstraint* c) {
  return c != nullptr && c->getConstraintType() == HINGE_CONSTRAINT_TYPE ? static_cast<btHingeConstraint*>(c)
                                                                         : nullptr;
}
}  // namespace

HingeConstraint::HingeConstraint(BulletObject& a, BulletObject& b, const HingeConstraintProperties& p) {
  auto* hinge = new btHingeConstraint(*a.GetBody(), *b.GetBody(), ToBt(p.pivotInA), ToBt(p.pivotInB),
                                      ToBt(p.axisInA), ToBt(p.axisInB), true);
  // The last three numbers are the library's limit softness, bias and relaxation.
  hinge->setLimit(p.minLimit, p.maxLimit, 0.9f, 0.3f, 1.0f);
  // The motor starts with a target speed of zero, so until a speed is set it acts as a brake of at
  // most this impulse.
  if (p.maxMotorImpulse > 0.0f) hinge->enableAngularMotor(true, 0.0f, p.maxMotorImpulse);
  m_constraint = hinge;
}

HingeConstraint::~HingeConstraint() { delete m_constraint; }

float HingeConstraint::GetAngle() const {
  btHingeConstraint* hinge = AsHinge(m_constraint);
  return hinge != nullptr ? hinge->getHingeAngle() : 0.0f;
}

int HingeConstraint::GetLimitSide() const {
  btHingeConstraint* hinge = AsHinge(m_constraint);
  // A zero solve limit means the hinge is not at either stop.
  if (hinge == nullptr || hinge->getSolveLimit() == 0) return 0;
  return hinge->getLimitSign() > 0.0f ? 1 : -1;
}

float HingeConstraint::GetMotorTargetVelocity() const {
  btHingeConstraint* hinge = AsHinge(m_constraint);
  return hinge != nullptr ? hinge->getMotorTargetVelocity() : 0.0f;
}

float HingeConstraint::GetMaxMotorImpulse() const {
  btHingeConstraint* hinge = AsHinge(m_constraint);
  return hinge != nullptr ? hinge->getMaxMotorImpulse() : 0.0f;
}

void HingeConstraint::SetMotorTargetVelocity(float velocity) {
  if (btHingeConstraint* hinge = AsHinge(m_constraint)) {
    // The library call sets speed and impulse together, so the present impulse is passed back; it
    // also switches the motor on.
    hinge->enableAngularMotor(true, velocity, hinge->getMaxMotorImpulse());
  }
}

void HingeConstraint::SetMaxMotorImpulse(float impulse) {
  if (btHingeConstraint* hinge = AsHinge(m_constraint)) {
    hinge->enableAngularMotor(true, hinge->getMotorTargetVelocity(), impulse);
  }
}

SpringConstraint::SpringConstraint(BulletObject& a, BulletObject& b, const SpringConstraintProperties& p) {
  btTransform frameA, frameB;
  frameA.setIdentity();
  frameA.setOrigin(ToBt(p.pivotInA));
  frameB.setIdentity();
  frameB.setOrigin(ToBt(p.pivotInB));
  auto* spring = new btGeneric6DofSpringConstraint(*a.GetBody(), *b.GetBody(), frameA, frameB, true);
  spring->setLinearLowerLimit(ToBt(p.linearLowerLimit));
  spring->setLinearUpperLimit(ToBt(p.linearUpperLimit));
  // Angular limits are brought into [-pi, pi], the range in which the library measures joint
  // angles.
  auto wrapped = [](const KIV::GVector3& v) { return btVector3(WrapAngle(v.x), WrapAngle(v.y), WrapAngle(v.z)); };
  spring->setAngularLowerLimit(wrapped(p.angularLowerLimit));
  spring->setAngularUpperLimit(wrapped(p.angularUpperLimit));
  const float stiffness[6] = {p.stiffness.x, p.stiffness.y, p.stiffness.z,
                              p.angularStiffness.x, p.angularStiffness.y, p.angularStiffness.z};
  const float damping[6] = {p.damp.x, p.damp.y, p.damp.z, p.angularDamp.x, p.angularDamp.y, p.angularDamp.z};
  // Axes 0 to 2 are linear and 3 to 5 angular. Zero stiffness leaves an axis without a spring, and
  // its damping is then ignored.
  for (int axis = 0; axis < 6; ++axis) {
    if (stiffness[axis] != 0.0f) {
      spring->setStiffness(axis, stiffness[axis]);
      spring->setDamping(axis, damping[axis]);
      spring->enableSpring(axis, true);
    } else {
      spring->enableSpring(axis, false);
    }
  }
  // Takes the bodies' present relative pose as the rest pose of all six axes, so both must already
  // be placed.
  spring->setEquilibriumPoint();
  m_constraint = spring;
}

SpringConstraint::~SpringConstraint() { delete m_constraint; }

}  // namespace Physics
