/*
 * Builds rotation matrices from an axis and an angle, repairs and inverts them, and converts them
 * to quaternions. Everything follows the row-vector convention, with the translation in row 3, so
 * the signs of the sine terms here and of the differences in ToQuaternion belong together and must
 * change together. The axis rotations all end in FromUnitAxisAngle, and Orthonormalize is one case
 * of OrthonormalizeKeepingRow.
 */
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GMatrixRigid.h"

#include <cmath>

#include "genericlib/math/MathHelpers.h"

namespace KIV {

// Constant-initialised, so other globals may copy it during static construction.
constinit const GMatrix GMatrix::IDENTITY = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                             {0.0f, 1.0f, 0.0f, 0.0f},
                                             {0.0f, 0.0f, 1.0f, 0.0f},
                                             {0.0f, 0.0f, 0.0f, 1.0f}}};

GMatrix& GMatrix::Copy(const GMatrix& source) {
  *this = source;
  return *this;
}

// The axis must already be of unit length. A quarter turn about z makes row 0 equal to (0, 1, 0),
// so a row vector along x turns to y.
GMatrix& GMatrix::FromUnitAxisAngle(const GVector3& axis, GMatrix& out, float angle) {
  const float c = CosReal(angle);
  const float s = SinReal(angle);
  const float t = 1.0f - c;
  const float x = axis.x;
  const float y = axis.y;
  const float z = axis.z;
  out.m[0][0] = t * x * x + c;
  out.m[0][1] = t * x * y + s * z;
  out.m[0][2] = t * x * z - s * y;
  out.m[0][3] = 0.0f;
  out.m[1][0] = t * x * y - s * z;
  out.m[1][1] = t * y * y + c;
  out.m[1][2] = t * y * z + s * x;
  out.m[1][3] = 0.0f;
  out.m[2][0] = t * x * z + s * y;
  out.m[2][1] = t * y * z - s * x;
  out.m[2][2] = t * z * z + c;
  out.m[2][3] = 0.0f;
  out.m[3][0] = 0.0f;
  out.m[3][1] = 0.0f;
  out.m[3][2] = 0.0f;
  out.m[3][3] = 1.0f;
  return out;
}

GMatrix& GMatrix::FromAxisAngle(GMatrix& out, const GVector3& axis, float angle) {
  const float lengthSquared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
  const float length = std::sqrt(lengthSquared);
  GVector3 unit;
  // Dividing finite components by an infinite length would give a zero axis, so the overflow is
  // marked with NaN instead.
  if (std::isinf(lengthSquared)) {
    unit.SetComponents(NAN, NAN, NAN);
  } else if (length == 0.0f) {
    // With a zero axis the upper 3x3 part becomes the cosine of the angle times the identity.
    unit.SetZero();
  } else {
    unit.SetComponents(axis.x / length, axis.y / length, axis.z / length);
  }
  return FromUnitAxisAngle(unit, out, angle);
}

GMatrix& GMatrix::SetRotationX(float angle) { return FromUnitAxisAngle(GVector3{1.0f, 0.0f, 0.0f}, *this, angle); }

GMatrix& GMatrix::SetRotationY(float angle) { return FromUnitAxisAngle(GVector3{0.0f, 1.0f, 0.0f}, *this, angle); }

GMatrix& GMatrix::Orthonormalize() { return OrthonormalizeKeepingRow(2); }

// Row k keeps its direction, row p is rebuilt perpendicular to rows k and n, and row n follows
// from those two. The cyclic order n, p after k keeps the handedness the same for each k. Row k
// must not be zero or parallel to row n.
GMatrix& GMatrix::OrthonormalizeKeepingRow(int k) {
  const int n = (k + 1) % 3;
  const int p = (k + 2) % 3;
  GVector3 kept{m[k][0], m[k][1], m[k][2]};
  kept.Normalize();
  GVector3 across;
  kept.Cross(across, GVector3{m[n][0], m[n][1], m[n][2]});
  across.Normalize();
  GVector3 between;
  across.Cross(between, kept);
  const GVector3* rows[3];
  rows[k] = &kept;
  rows[n] = &between;
  rows[p] = &across;
  for (int i = 0; i < 3; ++i) {
    m[i][0] = rows[i]->x;
    m[i][1] = rows[i]->y;
    m[i][2] = rows[i]->z;
  }
  return *this;
}

// Valid only for orthonormal rows 0 to 2, where the transpose is the inverse; the fourth column is
// left alone.
GMatrix& InvertRigid(GMatrix& matrix) {
  auto& m = matrix.m;
  for (int r = 0; r < 3; ++r) {
    for (int c = r + 1; c < 3; ++c) {
      const float t = m[r][c];
      m[r][c] = m[c][r];
      m[c][r] = t;
    }
  }
  // Saved because the loop below overwrites row 3 while still needing all three values. For a
  // quarter turn about z with translation (1, 0, 0) the new translation is (0, 1, 0).
  const float tx = m[3][0];
  const float ty = m[3][1];
  const float tz = m[3][2];
  // The translation times the transposed rotation, whose rows are now the rows of this matrix.
  for (int c = 0; c < 3; ++c) m[3][c] = -(tx * m[0][c] + ty * m[1][c] + tz * m[2][c]);
  return matrix;
}

GQuaternion GMatrix::ToQuaternion() const {
  const float m00 = m[0][0];
  const float m11 = m[1][1];
  const float m22 = m[2][2];
  // Four times the squares of the components, less one; the largest is the most precise to start from.
  const float vx = m00 - m11 - m22;
  const float vy = -m00 + m11 - m22;
  const float vz = -m00 - m11 + m22;
  const float vw = m00 + m11 + m22;

  enum { kPivotX, kPivotY, kPivotZ, kPivotW } pivot;
  float value;
  // For a rotation, a positive trace means w is above 0.5, large enough to divide by, even if
  // another component is larger. Otherwise the largest of x, y and z is at least about 0.5; a half
  // turn about x gives vx = 3 and x = 1.
  if (vw >= 1.1920929e-7f) {
    pivot = kPivotW;
    value = vw;
  } else if (vx >= vy && vx >= vz) {
    pivot = kPivotX;
    value = vx;
  } else if (vy >= vz) {
    pivot = kPivotY;
    value = vy;
  } else {
    pivot = kPivotZ;
    value = vz;
  }

  const float onePlus = 1.0f + value;
  const float root = std::sqrt(onePlus);
  float component = 0.5f * root;
  if (std::isnan(1.0f / root)) component = 0.5f * onePlus;
  // One over four times the pivot component. The sums and differences of mirrored elements below
  // are four times the pivot times another component, so this factor leaves that component.
  const float s = 0.5f / root;

  GQuaternion q;
  switch (pivot) {
    case kPivotW:
      q.w = component;
      q.x = (m[1][2] - m[2][1]) * s;
      q.y = (m[2][0] - m[0][2]) * s;
      q.z = (m[0][1] - m[1][0]) * s;
      break;
    case kPivotX:
      q.x = component;
      q.y = (m[0][1] + m[1][0]) * s;
      q.z = (m[2][0] + m[0][2]) * s;
      q.w = (m[1][2] - m[2][1]) * s;
      break;
    case kPivotY:
      q.y = component;
      q.x = (m[0][1] + m[1][0]) * s;
      q.z = (m[1][2] + m[2][1]) * s;
      q.w = (m[2][0] - m[0][2]) * s;
      break;
    case kPivotZ:
      q.z = component;
      q.x = (m[2][0] + m[0][2]) * s;
      q.y = (m[1][2] + m[2][1]) * s;
      q.w = (m[0][1] - m[1][0]) * s;
      break;
  }
  return q;
}

GVector3& GMatrix::TransformCoord(GVector3& out, const GVector3& v, const GMatrix& matrix) {
  const float(&a)[4][4] = matrix.m;
  // All sums are finished before out is written, so out may be v. With a fourth column of (0, 0,
  // 0, 1) w is 1 and the division changes nothing; w must not be zero.
  const float x = v.x * a[0][0] + v.y * a[1][0] + v.z * a[2][0] + a[3][0];
  const float y = v.x * a[0][1] + v.y * a[1][1] + v.z * a[2][1] + a[3][1];
  const float z = v.x * a[0][2] + v.y * a[1][2] + v.z * a[2][2] + a[3][2];
  const float w = v.x * a[0][3] + v.y * a[1][3] + v.z * a[2][3] + a[3][3];
  out.x = x / w;
  out.y = y / w;
  out.z = z / w;
  return out;
}

}  // namespace KIV
