// General 4x4 inversion and determinant.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/math/MatrixInverse.h"

namespace matrixinverse_tests {

using KIV::GMatrix;

// A rotation with scale, shear and a translation: nothing about it is orthonormal.
GMatrix Sheared() {
  return GMatrix{{{2.0f, 0.5f, 0.0f, 0.0f}, {0.3f, 1.5f, -0.7f, 0.0f}, {0.0f, 0.4f, 3.0f, 0.0f}, {5.0f, -2.0f, 7.0f, 1.0f}}};
}

TEST(MatrixInverse, ProductWithTheSourceIsTheIdentityAndTheDeterminantFillsEveryLane) {
  const GMatrix m = Sheared();
  GMatrix inv;
  KIV::GVector4 det;
  MatrixInverse(inv, det, m);
  // det by hand: the upper 3x3 block, the translation row does not count.
  const float expected = 2.0f * (1.5f * 3.0f + 0.7f * 0.4f) - 0.5f * (0.3f * 3.0f) + 0.0f;
  EXPECT_NEAR(det.x, expected, 1e-5f);
  EXPECT_EQ(det.x, det.y);
  EXPECT_EQ(det.x, det.z);
  EXPECT_EQ(det.x, det.w);
  EXPECT_EQ(MatrixDeterminant(m).w, det.x);
  GMatrix product;
  m.Multiply(product, inv);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
  }
}

TEST(MatrixInverse, InverseToMayWriteOverItsSource) {
  GMatrix m = GMatrix::IDENTITY;
  MatrixInverseTo(m, m);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], GMatrix::IDENTITY.m[i][j]);
  }
  GMatrix a = Sheared();
  GMatrix separate;
  MatrixInverseTo(a, separate);
  MatrixInverseTo(a, a);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(a.m[i][j], separate.m[i][j]);
  }
}

TEST(MatrixInverse, SingularMatrixGivesNonFiniteValues) {
  GMatrix flat = GMatrix::IDENTITY;
  flat.m[1][1] = 0.0f;  // the y axis collapses
  GMatrix inv;
  KIV::GVector4 det;
  MatrixInverse(inv, det, flat);
  EXPECT_EQ(det.x, 0.0f);
  EXPECT_FALSE(std::isfinite(inv.m[0][0]) && std::isfinite(inv.m[1][1]));
}

}  // namespace matrixinverse_tests
