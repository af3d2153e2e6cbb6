#pragma once
// 4x4 float matrix, row-major. Vectors are rows multiplied on the left (p' = p x M): rows 0 to 2 are
// the images of the x, y and z axes, row 3 the translation.
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/RowProduct.h"

namespace KIV {

struct alignas(16) GMatrix {
  float m[4][4] = {};

  static const GMatrix IDENTITY;

  float* ElementAt(int row, int column) { return &m[row][column]; }
  const float* ElementAt(int row, int column) const { return &m[row][column]; }
  // Element row x 4 + column of the sixteen floats (row-major); 0 outside them.
  float GetElement(int row, int column) const {
    const int index = row * 4 + column;
    return index >= 0 && index < 16 ? m[index / 4][index % 4] : 0.0f;
  }

  GMatrix& Copy(const GMatrix& source);

  // out = this x B; out may be this or B. Row i of the product is the sum over k of this[i][k] times
  // row k of b, added in order of k. Inline: the kit and the behaviours call it millions of times a
  // race, and a caller's temporary then needs no initialising stores.
  GMatrix& Multiply(GMatrix& out, const GMatrix& b) const {
    RowProduct4x4(&m[0][0], &b.m[0][0], &out.m[0][0]);
    return out;
  }
  // this = this x B.
  GMatrix& MultiplyInPlace(const GMatrix& b) { return Multiply(*this, b); }

  // Rotation by angle (radians) about a unit axis, translation row (0, 0, 0, 1). Sine and cosine come
  // from the runtime in double precision, rounded to float.
  static GMatrix& FromUnitAxisAngle(const GVector3& axis, GMatrix& out, float angle);
  // The same for any axis: it is normalised first. A zero axis yields cos(angle) times the identity in
  // the upper 3x3 block; an axis of infinite squared length yields NaNs.
  static GMatrix& FromAxisAngle(GMatrix& out, const GVector3& axis, float angle);
  // This matrix becomes the rotation about the x (or y) axis.
  GMatrix& SetRotationX(float angle);
  GMatrix& SetRotationY(float angle);

  // Re-orthonormalises a frame keeping its forward row: forward = normalised row 2, up = normalised
  // (forward x row 0), right = up x forward. The translation row is untouched.
  GMatrix& Orthonormalize();
  // The same keeping row k (0 to 2): with n = the row after k and p = the one after n (cyclically),
  // row k is normalised, row p = normalised (row k x row n), row n = row p x row k.
  GMatrix& OrthonormalizeKeepingRow(int k);

  // The quaternion of the rotation part (rows 0 to 2 orthonormal).
  GQuaternion ToQuaternion() const;

  // (v, 1) x M, then x, y and z divided by the resulting w.
  static GVector3& TransformCoord(GVector3& out, const GVector3& v, const GMatrix& matrix);
};

static_assert(sizeof(GMatrix) == 64 && alignof(GMatrix) == 16);

// The rotation matrix of the quaternion (x, y, z, w), as GQuaternion::ToMatrix gives it: inline for the
// kit, which turns every node's quaternion into a matrix each frame.
inline GMatrix& QuaternionToMatrix(float x, float y, float z, float w, GMatrix& out) {
  out.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
  out.m[0][1] = 2.0f * x * y + 2.0f * z * w;
  out.m[0][2] = 2.0f * x * z - 2.0f * y * w;
  out.m[0][3] = 0.0f;
  out.m[1][0] = 2.0f * x * y - 2.0f * z * w;
  out.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
  out.m[1][2] = 2.0f * y * z + 2.0f * x * w;
  out.m[1][3] = 0.0f;
  out.m[2][0] = 2.0f * x * z + 2.0f * y * w;
  out.m[2][1] = 2.0f * y * z - 2.0f * x * w;
  out.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
  out.m[2][3] = 0.0f;
  out.m[3][0] = 0.0f;
  out.m[3][1] = 0.0f;
  out.m[3][2] = 0.0f;
  out.m[3][3] = 1.0f;
  return out;
}

}  // namespace KIV
