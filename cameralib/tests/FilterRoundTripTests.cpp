// The smoothing filters run a scripted target forwards for 600 frames and back again with negated
// steps, as a rewound replay does.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/HalvingTimeFilter.h"
#include "cameralib/SecondOrderFilter.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"

namespace filterroundtrip_tests {

using KIV::GVector2;
using KIV::GVector3;

constexpr int kFrames = 600;

// The target rests for three seconds, then swings and climbs.
GVector3 Target(int frame) {
  if (frame < 180) return GVector3{1.0f, 2.0f, 3.0f};
  const float t = static_cast<float>(frame - 180) / 60.0f;
  return GVector3{1.0f + 3.0f * std::sin(t), 2.0f + 0.5f * t, 4.0f - std::cos(0.7f * t)};
}
GVector3 TargetVelocity(int frame) {
  if (frame < 180) return GVector3{};
  const float t = static_cast<float>(frame - 180) / 60.0f;
  return GVector3{3.0f * std::cos(t), 0.5f, 0.7f * std::sin(0.7f * t)};
}
// The input that frame `frame` started from: running back over it feeds this one.
int Before(int frame) { return frame > 0 ? frame - 1 : 0; }

void ExpectNear(const GVector3& a, const GVector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(FilterRoundTrip, SecondOrderFiltersReturnToTheirFirstState) {
  // Natural frequency 1, correction 0.6, no viscous friction: running back, the friction changes sign
  // and the correction alone damps, so the filters settle on the resting target again.
  const filters::SecondOrderFilterConfig config;
  const float dt = 1.0f / 60.0f;

  SecondOrderVectorFilter vector;
  SmorzerState scalar;
  SecondOrderVector2Filter plane;
  vector.SetParams(config);
  scalar.SetParams(config);
  plane.SetParams(config);
  const GVector3 start = Target(0);
  vector.Reset(start, GVector3{});
  scalar.Reset(start.x, 0.0f);
  plane.Reset(GVector2{start.x, start.z}, GVector2{});

  float farthest = 0.0f;
  for (int i = 0; i < kFrames; ++i) {
    const GVector3 x = vector.Update(dt, Target(i), TargetVelocity(i));
    scalar.Update(dt, Target(i).x, TargetVelocity(i).x);
    plane.Update(dt, GVector2{Target(i).x, Target(i).z}, GVector2{TargetVelocity(i).x, TargetVelocity(i).z});
    farthest = std::fmax(farthest, std::fabs(x.x - start.x));
  }
  EXPECT_GT(farthest, 1.0f) << "the filters followed the target away";
  for (int i = kFrames - 1; i >= 0; --i) {
    const int j = Before(i);
    vector.Update(-dt, Target(j), TargetVelocity(j));
    scalar.Update(-dt, Target(j).x, TargetVelocity(j).x);
    plane.Update(-dt, GVector2{Target(j).x, Target(j).z}, GVector2{TargetVelocity(j).x, TargetVelocity(j).z});
  }
  ExpectNear(vector.m_Position, start, 1e-4f);
  ExpectNear(vector.m_Velocity, GVector3{}, 1e-4f);
  EXPECT_NEAR(scalar.m_Position, start.x, 1e-4f);
  EXPECT_NEAR(plane.m_Position.x, start.x, 1e-4f);
  EXPECT_NEAR(plane.m_Position.y, start.z, 1e-4f);
}

TEST(FilterRoundTrip, HalvingTimeFiltersRunBackOverWholeSteps) {
  // The frames are whole internal steps with half a step left over, where every backward step meets
  // the input of its forward step.
  const float step = 1.0f / 64.0f;
  HalvingTimeVectorFilter vector;
  HalvingTimeFilter scalar;
  vector.SetHalvingTimes(2.0f, step, 2.0f);
  scalar.SetHalvingTimes(2.0f, step, 2.0f);
  vector.RequestReinit();
  scalar.RequestReinit();
  vector.Update(0.5f * step, Target(0));
  scalar.Update(0.5f * step, Target(0).y);
  const GVector3 first = vector.GetValue();
  const float firstScalar = scalar.GetValue();

  for (int i = 0; i < kFrames; ++i) {
    vector.Update(step, Target(i));
    scalar.Update(step, Target(i).y);
  }
  EXPECT_GT(std::fabs(vector.GetValue().x - first.x), 0.3f);
  for (int i = kFrames - 1; i >= 0; --i) {
    vector.Update(-step, Target(Before(i)));
    scalar.Update(-step, Target(Before(i)).y);
  }
  ExpectNear(vector.GetValue(), first, 1e-4f);
  EXPECT_NEAR(scalar.GetValue(), firstScalar, 1e-4f);
  EXPECT_EQ(vector.m_fLeftover, 0.5f * step);
}

}  // namespace filterroundtrip_tests
