#pragma once
// Rotation quaternion (x, y, z, w), w the scalar part.

namespace KIV {

struct GMatrix;

struct alignas(16) GQuaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // The rotation matrix of a unit quaternion (row-vector convention), translation row (0, 0, 0, 1).
  GMatrix& ToMatrix(GMatrix& out) const;

  // Spherical interpolation along the shorter arc; a linear blend once the two are nearly equal
  // (cosine 0.99999 and above). The result is not renormalised. Uses the four-lane approximations
  // of MathHelpers.h, not the runtime's trigonometry.
  static GQuaternion Slerp(const GQuaternion& q0, const GQuaternion& q1, float t);
};

static_assert(sizeof(GQuaternion) == 16 && alignof(GQuaternion) == 16);

}  // namespace KIV
