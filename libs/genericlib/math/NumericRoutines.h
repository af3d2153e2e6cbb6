#pragma once
// Small numeric routines shared by the vehicle and physics code: a quaternion product in place, a
// rotation about Z, clamps and comparisons, the exact step of a damped spring and the minimal
// standard random generator on a scrambled state. No allocation, no state.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"

// a = a . b (Hamilton product).
KIV::GQuaternion& QuaternionMultiplyInPlace(KIV::GQuaternion& a, const KIV::GQuaternion& b);
// The rotation about (0, 0, 1) by angle radians, translation zero.
KIV::GMatrix& MatrixRotationZ(KIV::GMatrix& m, float angle);
// x limited to [-1, 1].
float ClampUnit(float x);
// |a - b| <= 0.001.
bool NearlyEqual(float a, float b);

// The minimal standard generator with its state stored XOR 123459876: a float in [0, 1] (the largest
// values may round to exactly 1). A generator value of 0 leaves the state 123459875.
float Ran0(int* state);

// A damped spring moved along the exact solution of x'' + b x' + k x = 0 around its target.
struct DampedSpring {
  float position = 0.0f;
  float velocity = 0.0f;
  float acceleration = 0.0f;
  float k = 0.0f;
  float b = 0.0f;
  float s = 0.0f;      // -b / 2
  float q = 0.0f;      // k - b^2 / 4, then its root (the damped angular frequency) when positive
  float first = 0.0f;  // under-damped: the magnitude; over-damped: the first root
  float second = 0.0f; // under-damped: the phase; over-damped: the second root

  void Setup(float stiffness, float damping);
  // Advances by dt towards target and returns the new position. With k = 0 it snaps to the target.
  float Step(float target, float dt);
};
