/*
 * Computes a roll acceleration towards the lean target with one of two controllers, then derives
 * the torque and the side force from it. The controller is rebuilt from the arguments on each
 * call, so no state is kept here between steps.
 */
#include "physics/input/LeanStep.h"

#include <algorithm>

#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Wheel.h"
#include "genericlib/math/Smorzer.h"

namespace Physics {

using namespace physics_math;

LeanStepResult ComputeLeanStep(const Vehicle& v, float lean, float leanSpeed, float target, const LeanStepTuning& t) {
  LeanStepResult r;
  if (t.leanAcceleration == 0.0f) {
    Smorzer spring;
    spring.x = lean;
    spring.v = leanSpeed;
    spring.k = t.leanK;
    spring.d = t.leanDamp;
    spring.Derive();
    r.acceleration = spring.Step(target);
  } else {
    ConstantAccelerationMover mover;
    mover.x = lean;
    mover.v = leanSpeed;
    mover.A = t.leanAcceleration;
    mover.MoveTowards(target, t.moveTime);
    r.acceleration = mover.a;
  }
  // Bounded before the torque and side force are derived, so both follow the limit: with a bound
  // of 20, -35 becomes -20.
  if (t.maxAcceleration > 0.0f) r.acceleration = std::clamp(r.acceleration, -t.maxAcceleration, t.maxAcceleration);
  const float inertiaZ = v.GetProperties() != nullptr ? v.GetProperties()->fInertiaZ : 0.0f;
  const CIReference& body = v.m_reference;
  r.torqueOnZ = body.m_mass * r.acceleration * inertiaZ;
  const Wheel* front = v.GetWheel(0);
  // Without a front wheel the height is 0, so the side force stays 0 while the torque is still
  // returned.
  const float h = front != nullptr ? Dot(body.GetAxis(1), body.m_position - front->m_vPos) : 0.0f;
  // A bike on its side or upside down has no height over its front contact to lever a side force.
  r.sideForce = h >= 0.01f ? r.torqueOnZ / h : 0.0f;
  return r;
}

}  // namespace Physics
