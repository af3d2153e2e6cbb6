#pragma once
// Hinges and springs between two physics objects, over the library's hinge and 6-degree-of-freedom
// spring constraints.
#include "physics/world/World.h"

namespace Physics {

class BulletObject;
class HingeConstraintProperties;
class SpringConstraintProperties;

class HingeConstraint : public Constraint {
 public:
  HingeConstraint(BulletObject& a, BulletObject& b, const HingeConstraintProperties& properties);
  ~HingeConstraint() override;
  float GetAngle() const override;
  int GetLimitSide() const override;
  float GetMotorTargetVelocity() const override;
  float GetMaxMotorImpulse() const override;
  void SetMotorTargetVelocity(float velocity) override;
  void SetMaxMotorImpulse(float impulse) override;
};

class SpringConstraint : public Constraint {
 public:
  SpringConstraint(BulletObject& a, BulletObject& b, const SpringConstraintProperties& properties);
  ~SpringConstraint() override;
  void SetMotorTargetVelocity(float) override {}
  void SetMaxMotorImpulse(float) override {}
};

// An angle wrapped into [-pi, pi] (the remainder keeps the sign of the angle).
float WrapAngle(float radians);

}  // namespace Physics
