// Second-order (spring-damper) filters.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "cameralib/SecondOrderFilter.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"

namespace secondorder_tests {

using KIV::GVector2;
using KIV::GVector3;

filters::SecondOrderFilterConfig Config(float f, float c, float v) {
  filters::SecondOrderFilterConfig config;
  config.m_fNaturalFrequency = f;
  config.m_fCorrectionFactor = c;
  config.m_fViscousFrictionFactor = v;
  return config;
}

TEST(SecondOrderFilter, ParamsAndResetOnAMovingTarget) {
  SecondOrderVectorFilter f;
  EXPECT_EQ(f.m_fOmega, 0.0f) << "a new filter is all zero";
  f.SetParams(Config(2.0f, 0.6f, 0.5f));
  EXPECT_FLOAT_EQ(f.m_fOmega, 2.0f * 3.1415927f);
  EXPECT_FLOAT_EQ(f.m_fStep, 0.0175f);
  EXPECT_EQ(f.m_fViscousFriction, 0.5f);
  EXPECT_EQ(f.m_fCorrection, 0.6f);

  const GVector3 p{1.0f, 2.0f, 3.0f}, v{4.0f, 0.0f, -2.0f};
  f.Reset(p, v);
  const float k = -4.0f * f.m_fOmega * 0.5f;
  EXPECT_FLOAT_EQ(f.m_Acceleration.x, k * 4.0f);
  EXPECT_FLOAT_EQ(f.m_Acceleration.z, k * -2.0f);
  EXPECT_EQ(f.m_StepAccelerations[1].x, f.m_Acceleration.x);
  EXPECT_EQ(f.m_StepPositions[0].y, 2.0f);
  EXPECT_EQ(f.m_TargetVelocity.x, 4.0f);
  // The law on the state itself gives the same acceleration: no jerk on the first step.
  f.Integrate(f.m_fStep, p, v);
  const float x = 1.0f + 4.0f * f.m_fStep + k * 4.0f * f.m_fStep * f.m_fStep * 0.5f;
  EXPECT_FLOAT_EQ(f.m_Position.x, x);
}

TEST(SecondOrderFilter, ConvergesOnAStillTargetAndAZeroStepChangesNothing) {
  SmorzerState s;
  s.SetParams(Config(1.0f, 0.6f, 0.8f));
  s.Reset(0.0f, 0.0f);
  for (int i = 0; i < 600; ++i) s.Update(1.0f / 60.0f, 5.0f, 0.0f);
  EXPECT_NEAR(s.m_Position, 5.0f, 1e-3f);
  EXPECT_NEAR(s.m_Velocity, 0.0f, 1e-3f);

  const SmorzerState before = s;
  EXPECT_EQ(s.Update(0.0f, 9.0f, 1.0f), before.m_Position);
  EXPECT_EQ(s.m_fLeftover, before.m_fLeftover);
  EXPECT_EQ(s.m_Target, before.m_Target) << "not even the target is taken";
  EXPECT_EQ(s.m_StepPositions[0], before.m_StepPositions[0]);

  // Only a change of direction swaps the stored steps, even for a tiny step.
  s.Update(-1e-12f, 5.0f, 0.0f);
  EXPECT_TRUE(s.m_bBackward);
  EXPECT_EQ(s.m_StepPositions[0], before.m_StepPositions[1]);
  EXPECT_FLOAT_EQ(s.m_fLeftover, s.m_fStep - before.m_fLeftover);

  s.Reset();
  EXPECT_EQ(s.m_fOmega, 0.0f);
  EXPECT_EQ(s.m_fStep, 0.0f);
  EXPECT_EQ(s.m_Position, 0.0f);
}

// A frequency of 0 or less has no step; one so high that a frame holds millions of steps (1e30 once
// hung the camera) settles within the frame: both pass the target, forwards and backwards.
TEST(SecondOrderFilter, ANonPositiveOrHugeNaturalFrequencyPassesTheTargetThrough) {
  for (float frequency : {0.0f, -2.0f, 1e6f, 1e30f}) {
    SecondOrderVectorFilter f;
    f.SetParams(Config(frequency, 0.6f, 0.0f));
    f.Reset(GVector3{}, GVector3{});
    const GVector3 out = f.Update(1.0f / 60.0f, GVector3{3.0f, 4.0f, 5.0f}, GVector3{1.0f, 0.0f, 0.0f});
    EXPECT_EQ(out.x, 3.0f) << frequency;
    EXPECT_EQ(f.m_Velocity.x, 1.0f);
    f.Update(-1.0f / 60.0f, GVector3{-1.0f, 0.0f, 0.0f}, GVector3{});
    EXPECT_EQ(f.m_Position.x, -1.0f);
  }
}

TEST(SecondOrderFilter, TheTwoDimensionalTwinShiftsItsStoredSteps) {
  SecondOrderVector2Filter f;
  f.SetParams(Config(1.0f, 0.6f, 0.2f));
  f.Reset(GVector2{1.0f, 1.0f}, GVector2{});
  f.Update(0.05f, GVector2{2.0f, 0.0f}, GVector2{});
  const SecondOrderVector2Filter before = f;
  f.Shift(GVector2{f.m_Position.x + 10.0f, f.m_Position.y});
  EXPECT_FLOAT_EQ(f.m_StepPositions[0].x, before.m_StepPositions[0].x + 10.0f);
  EXPECT_FLOAT_EQ(f.m_StepPositions[1].x, before.m_StepPositions[1].x + 10.0f);
  EXPECT_EQ(f.m_StepPositions[1].y, before.m_StepPositions[1].y);
  EXPECT_EQ(f.m_Velocity.x, before.m_Velocity.x);
}


// A negative friction or correction factor fed the spring and a damping above the steps' bound made
// them overshoot: either ran the camera's view off to infinity within seconds. Such records damp at
// most 4 in their own proportion, and the filter settles on its target.
TEST(SecondOrderFilter, NegativeOrExcessiveDampingIsBoundedAndTheFilterSettles) {
  const float inf = INFINITY;
  const struct Case {
    float correction, friction;
    float keptCorrection, keptFriction;
  } cases[] = {
      {0.6f, 0.5f, 0.6f, 0.5f},          // ordinary factors are kept
      {0.6f, -30.0f, 0.6f, 0.0f},        // negative friction
      {-15.0f, 0.0f, 0.0f, 0.0f},        // negative correction
      {33.0f, 11.0f, 3.0f, 1.0f},        // too much: scaled down to 4, 3 to 1
      {0.0f, inf, 0.0f, 4.0f},           // unbounded friction
      {NAN, 1.0f, 0.0f, 1.0f},           // a missing number damps nothing
  };
  for (const Case& c : cases) {
    SmorzerState s;
    s.SetParams(Config(2.0f, c.correction, c.friction));
    EXPECT_FLOAT_EQ(s.m_fCorrection, c.keptCorrection) << c.correction << " " << c.friction;
    EXPECT_FLOAT_EQ(s.m_fViscousFriction, c.keptFriction) << c.correction << " " << c.friction;
    s.Reset(0.0f, 0.0f);
    for (int i = 0; i < 1200; ++i) s.Update(1.0f / 60.0f, 5.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(s.m_Position)) << c.correction << " " << c.friction;
    if (c.keptCorrection + c.keptFriction > 0.0f) {
      EXPECT_NEAR(s.m_Position, 5.0f, 0.01f) << c.correction << " " << c.friction;
    }
  }

  // Backwards the damping feeds the motion: a stiff, strongly damped filter rewound over a jumping
  // target multiplies its mismatch about a million times a frame. It stays near its target.
  SecondOrderVectorFilter f;
  f.SetParams(Config(47.0f, 0.0f, 4.0f));
  f.Reset(GVector3{}, GVector3{});
  for (int i = 0; i < 30; ++i) {
    const GVector3 target{static_cast<float>((i * 7) % 5), 1.0f, static_cast<float>(i % 3)};
    const GVector3 out = f.Track(i % 4 == 3 ? 1.0f / 60.0f : -1.0f / 60.0f, target);
    ASSERT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z)) << i;
    EXPECT_LT(std::fabs(out.x - target.x), 1e4f) << i;
  }
}
}  // namespace secondorder_tests
