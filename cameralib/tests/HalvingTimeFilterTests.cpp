// Halving-time filters: frame-rate independent first-order lag that runs backwards.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "cameralib/HalvingTimeFilter.h"

namespace halvingtime_tests {

using KIV::GVector3;

TEST(HalvingTimeFilter, DefaultsAndAConstantInputAfterAReset) {
  HalvingTimeVectorFilter f;
  EXPECT_FLOAT_EQ(f.m_fHalvingTime, 0.1f);
  EXPECT_FLOAT_EQ(f.m_fStep, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(f.m_fMaxStep, 2.0f);
  EXPECT_FLOAT_EQ(f.m_fFactor, 1.0f - std::pow(0.5f, (1.0f / 60.0f) / 0.1f));
  EXPECT_FALSE(f.m_bReinit);

  const GVector3 u{1.0f, -2.0f, 3.0f};
  f.Reset(0.1f, u);
  for (int i = 0; i < 50; ++i) {
    f.Update(0.013f * static_cast<float>(i % 3 + 1), u);
    const GVector3 v = f.GetValue();
    ASSERT_EQ(v.x, u.x);
    ASSERT_EQ(v.y, u.y);
    ASSERT_EQ(v.z, u.z);
  }
}

TEST(HalvingTimeFilter, AStepInputHalvesItsGapEverySixInternalSteps) {
  // h = six internal steps (the ratio of h = 0.1 s to steps of 1/60 s), in steps that floats hold
  // exactly.
  HalvingTimeFilter f;
  f.SetHalvingTimes(6.0f / 64.0f, 1.0f / 64.0f, 2.0f);
  f.RequestReinit();
  f.Update(0.0f, 0.0f);
  f.Update(0.5f / 64.0f, 1.0f);  // no whole step yet; the input is now 1
  EXPECT_EQ(f.m_Current, 0.0f);
  float gap = 1.0f;
  for (int i = 0; i < 4; ++i) {
    f.Update(6.0f / 64.0f, 1.0f);
    gap *= 0.5f;
    EXPECT_NEAR(1.0f - f.m_Current, gap, 1e-6f) << "frame " << i;
    EXPECT_EQ(f.m_fLeftover, 0.5f / 64.0f);
  }
  // The output lies between the last two internal states by the leftover time.
  EXPECT_FLOAT_EQ(f.GetValue(), f.m_Previous + (f.m_Current - f.m_Previous) * 0.5f);
}

TEST(HalvingTimeFilter, AFrameLongerThanTheLargestStepIsCut) {
  HalvingTimeFilter a, b;
  a.Reset(0.5f, 0.0f);
  b.Reset(0.5f, 0.0f);
  a.Update(5.0f, 10.0f);
  b.Update(2.0f, 10.0f);
  EXPECT_EQ(a.m_Current, b.m_Current);
  EXPECT_EQ(a.m_fLeftover, b.m_fLeftover);
  EXPECT_LT(a.m_Current, 10.0f) << "two seconds at h = 0.5 do not close the gap";
}

TEST(HalvingTimeFilter, ANegatedFrameUndoesTheLastOne) {
  // Dyadic steps keep the leftover exact.
  HalvingTimeFilter f;
  f.SetHalvingTimes(0.25f, 1.0f / 64.0f, 2.0f);
  f.RequestReinit();
  f.Update(0.0f, 0.0f);
  const float input = 4.0f;
  f.Update(5.5f / 64.0f, input);  // leaves half a step over
  f.Update(3.0f / 64.0f, input);
  const float previous = f.m_Previous, current = f.m_Current, leftover = f.m_fLeftover;
  f.Update(7.0f / 64.0f, input);
  f.Update(-7.0f / 64.0f, input);
  EXPECT_EQ(f.m_fLeftover, leftover);
  EXPECT_NEAR(f.m_Previous, previous, 1e-5f);
  EXPECT_NEAR(f.m_Current, current, 1e-5f);
}

TEST(HalvingTimeFilter, WithoutSmoothingOrWithoutAnInternalStep) {
  // Halving time 0: no smoothing. A step has no inverse, yet a backward run retraces its states.
  HalvingTimeFilter f;
  f.SetHalvingTimes(0.0f, 1.0f / 60.0f, 2.0f);
  EXPECT_EQ(f.m_fFactor, 1.0f);
  f.Reset(0.0f, 2.0f);
  f.Update(0.1f, 5.0f);
  const float afterFirst = f.GetValue();
  f.Update(0.1f, 5.0f);
  EXPECT_EQ(f.m_Current, 5.0f);
  f.Update(-0.1f, 3.0f);
  EXPECT_TRUE(std::isfinite(f.m_Previous));
  EXPECT_NEAR(f.GetValue(), afterFirst, 1e-5f);
  // Without history left, a backward step takes its input, as a forward one would.
  HalvingTimeFilter fresh;
  fresh.SetHalvingTimes(0.0f, 1.0f / 60.0f, 2.0f);
  fresh.Reset(0.0f, 2.0f);
  fresh.Update(-0.1f, 3.0f);
  EXPECT_NEAR(fresh.m_Previous, 3.0f, 0.2f);

  // An internal step of 0 or less (data) would step without end: one step per update instead.
  for (float step : {0.0f, -0.02f}) {
    HalvingTimeFilter g;
    g.SetHalvingTimes(0.1f, step, 2.0f);
    g.RequestReinit();
    g.Update(0.0f, 0.0f);
    g.Update(0.016f, 1.0f);
    EXPECT_FLOAT_EQ(g.m_Current, g.m_fFactor) << "one step of factor k towards 1";
    EXPECT_EQ(g.GetValue(), g.m_Current);
    g.Update(-0.016f, 1.0f);
    EXPECT_NEAR(g.m_Current, 0.0f, 1e-6f) << "and one step back";
    EXPECT_EQ(g.m_fLeftover, 0.0f);
  }
}

// A target that swings and jumps, so the filter is always in a transient.
float SwingingInput(int frame) {
  return 3.0f * std::sin(0.05f * static_cast<float>(frame)) + ((frame / 90) % 2 == 0 ? 0.0f : 2.5f);
}
float FrameStep(int frame) { return (1.0f + 0.3f * static_cast<float>(frame % 5)) / 60.0f; }

TEST(HalvingTimeFilter, ABackwardRunRetracesTheForwardValues) {
  struct Case {
    float halvingTime;
    float seconds;
  };
  // Short and long halving times, a few seconds and most of a minute: replays rewind that far.
  for (const Case c : {Case{0.02f, 4.0f}, Case{0.1f, 4.0f}, Case{0.1f, 50.0f}, Case{0.5f, 20.0f}, Case{3.0f, 50.0f}}) {
    HalvingTimeFilter f;
    f.SetHalvingTimes(c.halvingTime, 1.0f / 60.0f, 2.0f);
    f.Reset(c.halvingTime, SwingingInput(0));
    std::vector<float> forward{f.GetValue()};
    float elapsed = 0.0f;
    int frames = 0;
    while (elapsed < c.seconds) {
      ++frames;
      f.Update(FrameStep(frames), SwingingInput(frames));
      elapsed += FrameStep(frames);
      forward.push_back(f.GetValue());
    }
    float worst = 0.0f;
    for (int i = frames; i >= 1; --i) {
      f.Update(-FrameStep(i), SwingingInput(i - 1));
      worst = std::fmax(worst, std::fabs(f.GetValue() - forward[static_cast<size_t>(i - 1)]));
    }
    EXPECT_LT(worst, 1e-3f) << "h " << c.halvingTime << " over " << c.seconds << " s";
  }
}

TEST(HalvingTimeFilter, BeyondItsHistoryABackwardRunFollowsTheInput) {
  HalvingTimeVectorFilter f;
  f.Reset(0.1f, GVector3{});
  const int frames = static_cast<int>(HalvingTimeVectorFilter::kHistorySteps) + 600;
  for (int i = 1; i <= frames; ++i) f.Update(1.0f / 60.0f, GVector3{SwingingInput(i), 1.0f, -1.0f});
  EXPECT_EQ(f.GetHistoryCount(), HalvingTimeVectorFilter::kHistorySteps);
  for (int i = frames; i >= 1; --i) {
    f.Update(-1.0f / 60.0f, GVector3{SwingingInput(i - 1), 1.0f, -1.0f});
    const GVector3 v = f.GetValue();
    ASSERT_LE(std::fabs(v.x), 5.6f) << "frame " << i;
    ASSERT_NEAR(v.y, 1.0f, 1e-3f) << "frame " << i;
    ASSERT_NEAR(v.z, -1.0f, 1e-3f) << "frame " << i;
  }
  EXPECT_EQ(f.GetHistoryCount(), 0u);
}

TEST(HalvingTimeDamper, RiseAndFallFactors) {
  HalvingTimeDamper d;
  d.m_fRisingHalvingTime = 0.5f;
  d.m_fFallingHalvingTime = 0.0f;
  d.SetTimeStep(0.5f);
  EXPECT_FLOAT_EQ(d.m_fRiseFactor, 0.5f);
  EXPECT_EQ(d.m_fFallFactor, 1.0f) << "no falling halving time: no smoothing";
  EXPECT_EQ(d.m_fTimeStep, 0.5f);
  EXPECT_FLOAT_EQ(d.Approach(0.0f, 2.0f), 1.0f);
  EXPECT_EQ(d.Approach(2.0f, 0.0f), 0.0f);
}

}  // namespace halvingtime_tests
