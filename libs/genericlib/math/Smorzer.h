#pragma once
// Damped values the bike control laws lean on: a damped spring whose acceleration is read from the
// closed form of its regime, and a bounded-acceleration mover that reaches a target at rest in the
// least time.

// Damped spring x'' + d x' + k x = 0. The caller fills x, v, k and d, then Derive() fills the
// regime's constants from k and d.
struct Smorzer {
  float x = 0.0f;       // displacement
  float v = 0.0f;       // velocity
  float k = 0.0f;       // stiffness
  float d = 0.0f;       // damping
  float sigma = 0.0f;   // -d/2
  float omegaD = 0.0f;  // > 0 under-damped frequency, 0 critical, < 0 over-damped (k - d^2/4)
  float p = 0.0f;       // under-damped: pole magnitude; over-damped: first real root
  float q = 0.0f;       // under-damped: pole angle; over-damped: second real root

  // The regime constants from k and d; nothing changes with k = 0.
  void Derive();
  // Shifts x by -target and returns the spring-damper acceleration at (x, v); 0 with k = 0, the
  // state then left as it is.
  float Step(float target);
};

// Time-optimal approach of a target with one switch between +A and -A, ending at rest.
struct ConstantAccelerationMover {
  float x = 0.0f;  // position
  float v = 0.0f;  // velocity
  float A = 0.0f;  // maximum acceleration
  float a = 0.0f;  // mean acceleration of the last step

  // Time of the fastest profile to target, negated when it starts with -A; 0 when there is nothing
  // to do or no profile. switchTime receives the time at which the acceleration flips.
  float TimeToReach(float target, float& switchTime) const;
  // Advances the state by dt along that profile and returns the new position.
  float MoveTowards(float target, float dt);
};
