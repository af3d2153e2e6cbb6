#pragma once
// Value arithmetic on the engine's vectors for the vehicle model's formulas, so that they read as
// written: a + b, a - b, a * s, Cross(a, b), Dot(a, b). Float arithmetic, nothing checked.
#include <cmath>

#include "genericlib/math/GMatrix.h"

namespace physics_math {

using KIV::GVector3;

inline GVector3 operator+(const GVector3& a, const GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline GVector3 operator-(const GVector3& a, const GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline GVector3 operator-(const GVector3& a) { return {-a.x, -a.y, -a.z}; }
inline GVector3 operator*(const GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline GVector3 operator*(float s, const GVector3& a) { return a * s; }
inline float Dot(const GVector3& a, const GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline GVector3 Cross(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(const GVector3& a) { return Dot(a, a); }
// a of length 1; the zero vector stays zero.
inline GVector3 NormalisedOrZero(const GVector3& a) {
  const float length = std::sqrt(LengthSquared(a));
  return length > 0.0f ? a * (1.0f / length) : GVector3{};
}
// Row r of the matrix (0-2 the rotation's axes, 3 the translation), read and written as the matrix's
// own floats: a vector lvalue laid over the rows would let the compiler move a row's read before a
// store of the whole matrix. The const copy makes an assignment to Row() fail to compile.
inline const GVector3 Row(const KIV::GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
inline void SetRow(KIV::GMatrix& m, int r, const GVector3& v) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
}

// A vector given in the frame whose axes are the matrix's rows, in the matrix's own space (a body
// vector in the world for a pose).
inline GVector3 FromRows(const KIV::GMatrix& m, const GVector3& v) {
  return Row(m, 0) * v.x + Row(m, 1) * v.y + Row(m, 2) * v.z;
}
// asin with the argument's last ten-thousandth taken as the limit.
inline float LimitedAsin(float x) {
  if (x > 0.9999f) return 1.5707964f;
  if (x < -0.9999f) return -1.5707964f;
  return std::asin(x);
}

}  // namespace physics_math
