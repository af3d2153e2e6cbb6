// Real roots of monic cubics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kiv/core/CubicRoots.h"

namespace cubicroots_tests {

// The monic cubic with the given roots: (x - r0)(x - r1)(x - r2).
void Coefficients(double r0, double r1, double r2, float* a, float* b, float* c) {
  *a = static_cast<float>(-(r0 + r1 + r2));
  *b = static_cast<float>(r0 * r1 + r0 * r2 + r1 * r2);
  *c = static_cast<float>(-r0 * r1 * r2);
}

TEST(FindCubicRoots, RootsComeOutAscendingWithTheirCount) {
  const struct {
    double r[3];
    std::vector<float> expected;
  } cases[] = {
      {{3.0, -1.0, 0.5}, {-1.0f, 0.5f, 3.0f}},  // three simple roots, given unordered
      {{2.0, 2.0, -1.0}, {-1.0f, 2.0f}},        // a double root is reported once
      {{0.25, 0.25, 0.25}, {0.25f}},            // a triple root
      {{0.0, 0.0, 5.0}, {0.0f, 5.0f}},
  };
  for (const auto& t : cases) {
    float a, b, c, roots[3] = {};
    Coefficients(t.r[0], t.r[1], t.r[2], &a, &b, &c);
    const int n = KIV::FindCubicRoots(a, b, c, roots);
    ASSERT_EQ(n, static_cast<int>(t.expected.size())) << t.r[0] << " " << t.r[1] << " " << t.r[2];
    for (int i = 0; i < n; ++i) EXPECT_NEAR(roots[i], t.expected[i], 2e-3f) << i;
  }
}

TEST(FindCubicRoots, OneRealRootWithAComplexPairAndBadCoefficients) {
  float roots[3] = {};
  // (x - 2)(x^2 + 1) = x^3 - 2x^2 + x - 2
  ASSERT_EQ(KIV::FindCubicRoots(-2.0f, 1.0f, -2.0f, roots), 1);
  EXPECT_NEAR(roots[0], 2.0f, 1e-6f);
  // x^3 = 8
  ASSERT_EQ(KIV::FindCubicRoots(0.0f, 0.0f, -8.0f, roots), 1);
  EXPECT_NEAR(roots[0], 2.0f, 1e-6f);
  EXPECT_EQ(KIV::FindCubicRoots(NAN, 0.0f, 1.0f, roots), 0);
  EXPECT_EQ(KIV::FindCubicRoots(0.0f, INFINITY, 1.0f, roots), 0);
}

}  // namespace cubicroots_tests
