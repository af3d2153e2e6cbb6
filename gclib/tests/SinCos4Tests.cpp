// Four-lane sine and cosine.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/math/SinCos4.h"

namespace sincos4_tests {

TEST(SinCos4, ReductionRoundsHalfTurnsToEven) {
  const float pi = 3.14159265f;
  KIV::GVector4 s, c;
  // The w lane, minus half pi, is -0.25 of a turn and rounds to 0 turns, so it stays put and gives
  // sine -1 and cosine 0.
  SinCos4(KIV::GVector4{0.0f, pi, 3.0f * pi, -0.5f * pi}, s, c);
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(c.x, 1.0f);
  // pi stays pi (half a turn rounds to 0 turns), 3 pi becomes -pi (1.5 turns round to 2).
  EXPECT_NEAR(c.y, -1.0f, 1e-6f);
  EXPECT_NEAR(s.y, 0.0f, 1e-6f);
  EXPECT_NEAR(c.z, -1.0f, 1e-5f);
  EXPECT_NEAR(s.z, 0.0f, 1e-5f);
  EXPECT_NEAR(s.w, -1.0f, 1e-6f);
  EXPECT_NEAR(c.w, 0.0f, 1e-6f);
}

TEST(SinCos4, MatchesTheRuntimeAndRepeatsAfterAWholeTurn) {
  // 100 is about 15.92 turns, so taking off 16 leaves roughly -0.53.
  const float angles[] = {0.3f, -1.2f, 2.9f, 5.5f, -7.0f, 100.0f};
  for (float a : angles) {
    KIV::GVector4 s, c, s2, c2;
    SinCos4(KIV::GVector4{a, a, a, a}, s, c);
    // Just the x lane moves on by a turn. Near 106 neighbouring floats lie about 8e-6 apart, which
    // the 2e-5 tolerance has room for.
    SinCos4(KIV::GVector4{a + 6.2831855f, a, a, a}, s2, c2);
    EXPECT_NEAR(s.x, std::sin(double(a)), 2e-5) << a;
    EXPECT_NEAR(c.x, std::cos(double(a)), 2e-5) << a;
    EXPECT_NEAR(s2.x, s.x, 2e-5f) << a;
    EXPECT_NEAR(c2.x, c.x, 2e-5f) << a;
    EXPECT_EQ(s.y, s.x) << "lanes are independent and identical";
  }
}

}  // namespace sincos4_tests
