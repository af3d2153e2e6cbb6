/*
 * Inverts 4x4 matrices and computes their determinants through one shared cofactor routine. That
 * routine splits the matrix into its upper and lower row pairs, so that twelve 2x2 determinants
 * serve all sixteen cofactors and the determinant. The inverse is then the transposed cofactors
 * divided by the determinant.
 */
#include "genericlib/math/MatrixInverse.h"

namespace {

// The cofactor matrix of m (cofactor of element (i, j) at (i, j)) and the determinant, by the
// 2x2 sub-determinants of the upper and lower row pairs.
float Cofactors(const KIV::GMatrix& m, float c[4][4]) {
  const float(*a)[4] = m.m;
  // s0 to s5 belong to rows 0 and 1 and the column pairs 01, 02, 03, 12, 13, 23; c0 to c5 are the
  // same pairs for rows 2 and 3. Thus s(k) and c(5 - k) cover complementary columns.
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

  // Cofactors of rows 0 and 1 combine the other upper row with the lower pair's determinants; from
  // c[2][0] on the roles swap. The sign is negative where row + column is odd.
  c[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
  c[0][1] = -(a[1][0] * c5 - a[1][2] * c2 + a[1][3] * c1);
  c[0][2] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
  c[0][3] = -(a[1][0] * c3 - a[1][1] * c1 + a[1][2] * c0);
  c[1][0] = -(a[0][1] * c5 - a[0][2] * c4 + a[0][3] * c3);
  c[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
  c[1][2] = -(a[0][0] * c4 - a[0][1] * c2 + a[0][3] * c0);
  c[1][3] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
  c[2][0] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
  c[2][1] = -(a[3][0] * s5 - a[3][2] * s2 + a[3][3] * s1);
  c[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
  c[2][3] = -(a[3][0] * s3 - a[3][1] * s1 + a[3][2] * s0);
  c[3][0] = -(a[2][1] * s5 - a[2][2] * s4 + a[2][3] * s3);
  c[3][1] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
  c[3][2] = -(a[2][0] * s4 - a[2][1] * s2 + a[2][3] * s0);
  c[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;
  // For the diagonal matrix (2, 3, 4, 5) only s0 * c5 = 6 * 20 = 120 remains; c[0][0] is 3 * 20 =
  // 60, and 60 / 120 gives the inverse element 0.5.
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

}  // namespace

KIV::GMatrix& MatrixInverse(KIV::GMatrix& inverse, KIV::GVector4& determinant, const KIV::GMatrix& m) {
  float c[4][4];
  const float det = Cofactors(m, c);
  determinant.Set(det, det, det, det);
  const float inv = 1.0f / det;
  // The adjugate is the transposed cofactor matrix.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) inverse.m[i][j] = c[j][i] * inv;
  }
  return inverse;
}

// Runs the full cofactor computation and keeps just the determinant.
KIV::GVector4 MatrixDeterminant(const KIV::GMatrix& m) {
  float c[4][4];
  const float det = Cofactors(m, c);
  KIV::GVector4 result;
  result.Set(det, det, det, det);
  return result;
}

KIV::GMatrix& MatrixInverseTo(const KIV::GMatrix& source, KIV::GMatrix& destination) {
  const KIV::GMatrix copy = source;
  // Receives the determinant and is dropped, so a caller that must detect a singular matrix needs
  // MatrixInverse or MatrixDeterminant.
  KIV::GVector4 determinant;
  MatrixInverse(destination, determinant, copy);
  return destination;
}
