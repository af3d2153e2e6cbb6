/*
 * Works out small quaternion, matrix and scalar results, steps a random state held by the caller,
 * and advances a damped spring. Setup sorts the spring into a regime by the sign of q and Step
 * picks its formula by that sign, so Setup must run again whenever stiffness or damping changes.
 */
#include "genericlib/math/NumericRoutines.h"

#include <cmath>
#include <cstdint>

#include "genericlib/math/CameraMath.h"
#include "genericlib/math/Ran0Random.h"

KIV::GQuaternion& QuaternionMultiplyInPlace(KIV::GQuaternion& a, const KIV::GQuaternion& b) {
  return Quaternion::Multiply(a, a, b);
}

KIV::GMatrix& MatrixRotationZ(KIV::GMatrix& m, float angle) {
  KIV::GMatrix::FromUnitAxisAngle(KIV::GVector3{0.0f, 0.0f, 1.0f}, m, angle);
  m.m[3][0] = 0.0f;
  m.m[3][1] = 0.0f;
  m.m[3][2] = 0.0f;
  m.m[3][3] = 1.0f;
  return m;
}

// NaN fails both comparisons and comes back unchanged.
float ClampUnit(float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); }

bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 0.001f; }

float Ran0(int* state) {
  const int32_t v = Ran0Random::Step(static_cast<int32_t>(*state) ^ Ran0Random::kMask);
  const float result = static_cast<float>(v) * (1.0f / 2147483648.0f);
  *state = v == 0 ? Ran0Random::kMask - 1 : (v ^ Ran0Random::kMask);
  return result;
}

void DampedSpring::Setup(float stiffness, float damping) {
  k = stiffness;
  b = damping;
  if (k == 0.0f) return;
  s = -0.5f * b;
  q = k - 0.25f * b * b;
  if (q > 0.0f) {
    q = std::sqrt(q);
    first = std::sqrt(s * s + q * q);
    second = std::atan2(q, s);
  } else if (q < 0.0f) {
    // With k = 3 and b = 4, s is -2 and q is -1, so the roots are -1 and -3; q stays negative to
    // mark the regime.
    const float root = std::sqrt(-q);
    first = s + root;
    second = s - root;
  }
}

float DampedSpring::Step(float target, float dt) {
  if (k == 0.0f) {
    // Velocity and acceleration keep their old values here.
    position = target;
    return position;
  }
  const float x = position - target;
  const float v = velocity;
  float newX = 0.0f;
  float newV = 0.0f;
  const float decay = std::exp(s * dt);
  if (q > 0.0f) {
    const float c = (v - s * x) / q;
    const float amplitude = std::sqrt(x * x + c * c) * decay;
    const float phi = std::atan2(x, c) + q * dt;
    newX = amplitude * std::sin(phi);
    // Differentiating the decaying sine scales it by first and advances its phase by second.
    newV = amplitude * first * std::sin(phi + second);
  } else if (q == 0.0f) {
    const float c = v - s * x;
    newX = (x + c * dt) * decay;
    newV = (c + s * (x + c * dt)) * decay;
  } else {
    const float r1 = first;
    const float r2 = second;
    // Solves c1 + c2 = x and r1 c1 + r2 c2 = v, so the motion starts from the current state.
    const float c1 = (v - r2 * x) / (r1 - r2);
    const float c2 = (r1 * x - v) / (r1 - r2);
    const float e1 = std::exp(r1 * dt);
    const float e2 = std::exp(r2 * dt);
    newX = c1 * e1 + c2 * e2;
    newV = r1 * c1 * e1 + r2 * c2 * e2;
  }
  position = target + newX;
  velocity = newV;
  // A step of no length has no acceleration to report.
  acceleration = dt != 0.0f ? (newV - v) / dt : 0.0f;
  return position;
}
