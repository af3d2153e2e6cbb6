// The damped spring and the bounded-acceleration mover of the bike control laws.
#include <gtest/gtest.h>

#include "genericlib/math/Smorzer.h"

namespace smorzer_tests {

// Derive runs after the four inputs are set, because the tests read omegaD from the returned
// spring before any Step. A field changed after this call would need Derive again for omegaD to
// match it.
Smorzer Spring(float k, float d, float x, float v) {
  Smorzer s;
  s.k = k;
  s.d = d;
  s.x = x;
  s.v = v;
  s.Derive();
  return s;
}

TEST(Smorzer, CriticallyDampedStepReturnsTheSpringDamperAcceleration) {
  Smorzer s = Spring(4.0f, 4.0f, 1.0f, 0.0f);
  EXPECT_EQ(s.omegaD, 0.0f);
  EXPECT_FLOAT_EQ(s.Step(0.0f), -4.0f);
}

// The sign of omegaD tells the regimes apart, yet Step must give the same acceleration in each. In
// the first row the displacement is 1.5 - 0.5 = 1, so the result is -1 * 0.3 - 9 * 1 = -9.3.
TEST(Smorzer, EveryRegimeGivesMinusDampingTimesVelocityMinusStiffnessTimesDisplacement) {
  struct Case {
    const char* regime;
    float k, d, x, v, target;
    int omegaSign;
  };
  const Case cases[] = {
      {"under-damped", 9.0f, 1.0f, 1.5f, 0.3f, 0.5f, 1},
      {"under-damped, moving away", 40.0f, 2.0f, -0.2f, -2.0f, 0.1f, 1},
      {"critically damped", 1.0f, 2.0f, 2.0f, -1.0f, 1.0f, 0},
      {"over-damped", 1.0f, 5.0f, 0.7f, 0.4f, -0.3f, -1},
      {"over-damped, at the target", 2.0f, 6.0f, 1.0f, 1.0f, 1.0f, -1},
  };
  for (const Case& c : cases) {
    Smorzer s = Spring(c.k, c.d, c.x, c.v);
    EXPECT_EQ((s.omegaD > 0.0f) - (s.omegaD < 0.0f), c.omegaSign) << c.regime;
    // Step leaves x relative to the target, so the displacement is worked out before the call and
    // x is compared with it afterwards.
    const float shifted = c.x - c.target;
    const float result = s.Step(c.target);
    EXPECT_FLOAT_EQ(s.x, shifted) << c.regime;
    EXPECT_NEAR(result, -c.d * c.v - c.k * shifted, 1e-4f) << c.regime;
  }
}

// Zero stiffness makes Step return before it shifts x: with a target of 0.5, x is still 1.25 and
// not 0.75.
TEST(Smorzer, WithoutStiffnessTheStepIsZeroAndTheStateStays) {
  Smorzer s = Spring(0.0f, 3.0f, 1.25f, 2.0f);
  EXPECT_EQ(s.Step(0.5f), 0.0f);
  EXPECT_EQ(s.x, 1.25f);
  EXPECT_EQ(s.v, 2.0f);
}

ConstantAccelerationMover Mover(float x, float v, float maxAcceleration) {
  ConstantAccelerationMover m;
  m.x = x;
  m.v = v;
  m.A = maxAcceleration;
  return m;
}

// Going 1 unit from rest at acceleration 1 takes 1 s of speeding up and 1 s of braking, so the
// time is 2 and the switch comes at 1. The sign of the time carries the direction of the first
// phase, while s stays positive.
TEST(ConstantAccelerationMover, TimeToReachIsSignedByTheFirstPhase) {
  float s = -1.0f;
  EXPECT_FLOAT_EQ(Mover(0.0f, 0.0f, 1.0f).TimeToReach(1.0f, s), 2.0f);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(Mover(0.0f, 0.0f, 1.0f).TimeToReach(-1.0f, s), -2.0f);
  EXPECT_FLOAT_EQ(s, 1.0f);
  // Rushing past the target: brake first (-A), overshoot and come back.
  const float t = Mover(0.0f, 2.0f, 1.0f).TimeToReach(0.0f, s);
  EXPECT_LT(t, 0.0f);
  // Braking from 2 takes 2 s and ends 2 units past the target. The same acceleration then runs for
  // another sqrt(2) s towards it, so the switch is near 3.41 s and the whole move near 4.83 s.
  EXPECT_GT(s, 2.0f);
  EXPECT_LE(s, -t);
  // At rest on the target there is nothing to do.
  EXPECT_EQ(Mover(3.0f, 0.0f, 1.0f).TimeToReach(3.0f, s), 0.0f);
  EXPECT_EQ(s, 0.0f);
}

TEST(ConstantAccelerationMover, StepsBeforeAcrossAndBeyondTheSwitch) {
  ConstantAccelerationMover before = Mover(0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(before.MoveTowards(1.0f, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(before.v, 0.5f);
  EXPECT_FLOAT_EQ(before.a, 1.0f);

  // The switch falls at 1 s, at position 0.5 and speed 1. The remaining 0.5 s of braking adds 0.5
  // - 0.125, which gives 0.875.
  ConstantAccelerationMover across = Mover(0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(across.MoveTowards(1.0f, 1.5f), 0.875f);
  EXPECT_FLOAT_EQ(across.v, 0.5f);
  EXPECT_NEAR(across.a, 0.5f / 1.5f, 1e-6f);  // the mean over the step: velocity change / dt

  // A step longer than the whole move must land exactly on the target with zero speed, hence the
  // exact comparisons.
  ConstantAccelerationMover beyond = Mover(-2.0f, 0.7f, 3.0f);
  EXPECT_EQ(beyond.MoveTowards(4.0f, 100.0f), 4.0f);
  EXPECT_EQ(beyond.x, 4.0f);
  EXPECT_EQ(beyond.v, 0.0f);
}

TEST(ConstantAccelerationMover, ManySmallStepsArriveAtRest) {
  ConstantAccelerationMover m = Mover(0.3f, 0.0f, 40.0f);
  int steps = 0;
  // The exact test against zero ends the loop only if the last step snaps to the target. The limit
  // of 1000 keeps a mover that never settles from hanging the test.
  while ((m.x != 0.0f || m.v != 0.0f) && steps < 1000) {
    m.MoveTowards(0.0f, 0.001f);
    ++steps;
  }
  EXPECT_EQ(m.x, 0.0f);
  EXPECT_EQ(m.v, 0.0f);
  // 2 * sqrt(0.3 / 40) s is about 0.173 s.
  EXPECT_NEAR(steps, 173, 3);
}

// With a zero or negative limit the mover doesn't even coast: x stays 1 although v is 0.5, and v
// is kept.
TEST(ConstantAccelerationMover, NoAccelerationLeavesTheMoverWhereItIs) {
  for (const float maxAcceleration : {0.0f, -2.0f}) {
    ConstantAccelerationMover m = Mover(1.0f, 0.5f, maxAcceleration);
    float s = -1.0f;
    EXPECT_EQ(m.TimeToReach(5.0f, s), 0.0f) << maxAcceleration;
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(m.MoveTowards(5.0f, 0.1f), 1.0f) << maxAcceleration;
    EXPECT_EQ(m.a, 0.0f);
    EXPECT_EQ(m.v, 0.5f);
  }
  // A step of zero length must not divide the velocity change by dt, so the reported acceleration
  // is 0.
  ConstantAccelerationMover still = Mover(1.0f, 0.5f, 2.0f);
  EXPECT_EQ(still.MoveTowards(5.0f, 0.0f), 1.0f);
  EXPECT_EQ(still.a, 0.0f);
}

}  // namespace smorzer_tests
