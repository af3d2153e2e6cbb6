/*
 * Splits a row-vector transform into scale, rotation and position and multiplies the parts back
 * together. DecomposeMatrix takes the sign of the scale from AxisDeterminant and divides it out of
 * the axes before it derives the quaternion; ComposeTransformMatrix applies the parts in the
 * matching row layout.
 */
#include "gclib/TransformMatrix.h"

#include <cmath>

float AxisDeterminant(const KIV::GMatrix& m) {
  const float (*a)[4] = m.m;
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

void DecomposeMatrix(const KIV::GMatrix& matrix, KIV::GVector3* scale, KIV::GQuaternion* rotation,
                     KIV::GVector3* position) {
  // A mirrored matrix gives negative scales; a flattened one (determinant within 1e-8 of 0) zero ones.
  const float determinant = AxisDeterminant(matrix);
  const float sign = determinant > 1e-8f ? 1.0f : (determinant < -1e-8f ? -1.0f : 0.0f);
  float s[3];
  for (int r = 0; r < 3; ++r) {
    const float* row = matrix.m[r];
    // All three scales share the sign. Axes (-2,0,0), (0,2,0), (0,0,2) have determinant -8 and
    // give scale (-2,-2,-2); dividing by it leaves (1,0,0), (0,-1,0), (0,0,-1), a proper rotation
    // that a quaternion can hold.
    s[r] = sign * std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
  }
  if (scale != nullptr) scale->SetComponents(s[0], s[1], s[2]);
  if (rotation != nullptr) {
    KIV::GMatrix axes = KIV::GMatrix::IDENTITY;
    for (int r = 0; r < 3; ++r) {
      // A degenerate axis keeps the identity's row rather than dividing by zero.
      if (s[r] == 0.0f) continue;
      for (int c = 0; c < 3; ++c) axes.m[r][c] = matrix.m[r][c] / s[r];
    }
    *rotation = axes.ToQuaternion();
  }
  if (position != nullptr) position->SetComponents(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]);
}

KIV::GMatrix ComposeTransformMatrix(const KIV::GVector3& scale, const KIV::GQuaternion& rotation,
                                    const KIV::GVector3& position) {
  KIV::GMatrix out;
  rotation.ToMatrix(out);
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int r = 0; r < 3; ++r) {
    // Scales whole rows, the inverse of the division in DecomposeMatrix; row 3 is left out so that
    // the position stays unscaled.
    for (int c = 0; c < 3; ++c) out.m[r][c] *= s[r];
  }
  out.m[3][0] = position.x;
  out.m[3][1] = position.y;
  out.m[3][2] = position.z;
  out.m[3][3] = 1.0f;
  return out;
}
