#pragma once
// The lean controller step the handlebar handlers share: the roll acceleration that takes the bike's
// lean (with its roll rate) to a target, the roll torque that gives it, and the side force at the
// front contact that levers that torque about the centre of mass.
namespace Physics {

class Vehicle;

struct LeanStepTuning {
  float leanAcceleration = 0.0f;  // bounded-acceleration mover when not 0, else the damped spring
  float moveTime = 0.0f;          // the mover's step time
  float leanK = 0.0f;             // spring stiffness; 0 gives no acceleration
  float leanDamp = 0.0f;
  float maxAcceleration = 0.0f;   // bound of the result; 0 leaves it free
};

struct LeanStepResult {
  float acceleration = 0.0f;
  float torqueOnZ = 0.0f;  // mass x "fInertiaZ" x acceleration
  float sideForce = 0.0f;  // 0 without height over the front contact
};

// The tuning of a record with the lean controller's keys ("LeanAcceleration", "LeanAccelerationTime",
// "LeanAccelerationSpeedTime", "LeanK", "LeanDamp", "LeanMaxAcceleration") at a speed.
template <class Record>
LeanStepTuning LeanTuningOf(const Record& r, float speed) {
  LeanStepTuning t;
  t.leanAcceleration = r.LeanAcceleration;
  t.moveTime = r.LeanAccelerationTime + speed * r.LeanAccelerationSpeedTime;
  t.leanK = r.LeanK;
  t.leanDamp = r.LeanDamp;
  t.maxAcceleration = r.LeanMaxAcceleration;
  return t;
}

LeanStepResult ComputeLeanStep(const Vehicle& vehicle, float lean, float leanSpeed, float target,
                               const LeanStepTuning& tuning);

}  // namespace Physics
