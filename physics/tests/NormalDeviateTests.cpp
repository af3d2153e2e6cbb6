// Normal deviates over the masked minimal standard generator.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/math/Ran0Random.h"
#include "physics/common/NormalDeviate.h"

namespace {

TEST(NormalDeviateTest, StandardNormalOverManyDraws) {
  int32_t state = 12345;
  double sum = 0.0;
  double squares = 0.0;
  int beyondTwo = 0;
  constexpr int kDraws = 40000;
  for (int i = 0; i < kDraws; ++i) {
    const double g = NormalDeviate(state);
    sum += g;
    squares += g * g;
    if (std::fabs(g) > 2.0) ++beyondTwo;
  }
  EXPECT_NEAR(sum / kDraws, 0.0, 0.03);
  EXPECT_NEAR(squares / kDraws, 1.0, 0.03);
  EXPECT_NEAR(static_cast<double>(beyondTwo) / kDraws, 0.0455, 0.006);
}

TEST(NormalDeviateTest, EachTryTakesTwoStepsOfTheCallersState) {
  int32_t a = 777;
  int32_t b = 777;
  EXPECT_EQ(NormalDeviate(a), NormalDeviate(b));
  EXPECT_EQ(a, b);
  // The state moved by an even number of generator steps from its start.
  int32_t probe = 777;
  bool found = false;
  for (int steps = 2; steps <= 40 && !found; steps += 2) {
    Ran0Random::NextInt(probe);
    Ran0Random::NextInt(probe);
    found = probe == a;
  }
  EXPECT_TRUE(found);
}

TEST(NormalDeviateTest, TheGeneratorsZeroDoesNotHang) {
  int32_t state = Ran0Random::kMask;  // the raw state 0
  const float g = NormalDeviate(state);
  EXPECT_TRUE(std::isfinite(g));
  EXPECT_NE(state, Ran0Random::kMask);
}

}  // namespace
