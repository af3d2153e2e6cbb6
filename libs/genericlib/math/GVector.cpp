/*
 * Plain float arithmetic for the vector records. Vector operations with an out parameter store
 * there and return it, while the others change the vector itself and return it, so calls can be
 * chained. Operations that mix components finish all three results before storing the first.
 */
#include "genericlib/math/GVector.h"

#include <cmath>

#include "genericlib/math/GMatrix.h"

namespace KIV {

float GVector2::Length() const { return std::sqrt(x * x + y * y); }

float GVector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

float GVector3::LengthSquared() const { return x * x + y * y + z * z; }

GVector3& GVector3::Cross(GVector3& out, const GVector3& v) const {
  // Computed before storing so that out may alias either operand.
  const float cx = y * v.z - z * v.y;
  const float cy = z * v.x - x * v.z;
  const float cz = x * v.y - y * v.x;
  out.x = cx;
  out.y = cy;
  out.z = cz;
  return out;
}

// Each output component needs only the same component of the inputs, so storing one at a time
// still works when out is this or v.
GVector3& GVector3::Add(GVector3& out, const GVector3& v) const {
  out.x = x + v.x;
  out.y = y + v.y;
  out.z = z + v.z;
  return out;
}

GVector3& GVector3::Scale(GVector3& out, float s) const {
  out.x = x * s;
  out.y = y * s;
  out.z = z * s;
  return out;
}

GVector3& GVector3::Negate(GVector3& out) const {
  out.x = -x;
  out.y = -y;
  out.z = -z;
  return out;
}

GVector3& GVector3::operator+=(const GVector3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

GVector3& GVector3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

GVector3& GVector3::Normalize() {
  // (3, 0, 4) gives inv = 0.2 and becomes about (0.6, 0, 0.8).
  const float inv = 1.0f / std::sqrt(x * x + y * y + z * z);
  x *= inv;
  y *= inv;
  z *= inv;
  return *this;
}

GVector3& GVector3::SetComponents(float nx, float ny, float nz) {
  x = nx;
  y = ny;
  z = nz;
  return *this;
}

GVector3& GVector3::SetZero() { return SetComponents(0.0f, 0.0f, 0.0f); }

GVector3& GVector3::Copy(const GVector3& source) {
  *this = source;
  return *this;
}

GVector3& GVector3::RotateBy(const GMatrix& m) {
  // Each sum runs down one matrix column. Row 3 is not read, so (1, 0, 0) becomes the first three
  // elements of row 0.
  const float rx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0];
  const float ry = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1];
  const float rz = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2];
  return SetComponents(rx, ry, rz);
}

GVector3& GVector3::Rotated(const GMatrix& m, GVector3& out) const {
  // RotateBy overwrites its own vector, so the copy takes the change.
  GVector3 copy = *this;
  return out.Copy(copy.RotateBy(m));
}

GVector3& GVector3::Subtract(const GVector3& other, GVector3& out) const {
  return out.SetComponents(x - other.x, y - other.y, z - other.z);
}

GVector4& GVector4::Set(float a, float b, float c, float d) {
  x = a;
  y = b;
  z = c;
  w = d;
  return *this;
}

}  // namespace KIV
