// The curve follower: the walk along the segments, the ends of open splines, the seam of closed
// ones, the jump to another leg of the spline, look-ahead and saved states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "physics/splines/CurveFollower.h"

namespace follower_tests {

using V3 = KIV::GVector3;

// A spline through the given points; EndDistance from the point-to-point lengths (a closed spline
// also counts the way from its last point back to its first).
void Build(CZL_SampledSpline& spline, const std::vector<V3>& points, bool closed) {
  spline.Allocate(int(points.size()));
  spline.Closed = closed;
  std::vector<float> along(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) {
    along[i] = along[i - 1] + V3{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y,
                                 points[i].z - points[i - 1].z}.Length();
  }
  float length = along.back();
  if (closed) {
    length += V3{points[0].x - points.back().x, 0.0f, points[0].z - points.back().z}.Length();
  }
  for (size_t i = 0; i < points.size(); ++i) {
    spline.Sample[i].Point = points[i];
    spline.Sample[i].EndDistance = length - along[i];
  }
  spline.ComputeFrames();
  spline.Setup("Line", length, closed);
}

std::vector<V3> Straight(int n, float spacing = 1.0f) {
  std::vector<V3> points;
  for (int i = 0; i < n; ++i) points.push_back({0.0f, 0.0f, i * spacing});
  return points;
}

TEST(CurveFollower, StopsAtTheEndOfAnOpenSpline) {
  CZL_SampledSpline spline;
  Build(spline, Straight(20), false);
  CZL_CurveFollower f;
  f.Attach(&spline, nullptr, {0.0f, 0.0f, 17.2f});
  EXPECT_EQ(spline.IndexOf(f.CurrentSample), 17);
  EXPECT_FALSE(f.Update({0.0f, 0.0f, 17.6f}));
  EXPECT_NEAR(f.Fraction, 0.6f, 1e-5f);
  EXPECT_NEAR(f.Distance, 17.6f, 1e-4f);
  EXPECT_TRUE(f.Update({0.0f, 0.0f, 40.0f}));
  EXPECT_EQ(f.CurrentSample, &spline.Sample[19]);
  EXPECT_EQ(f.DistanceToEnd, spline.Sample[19].EndDistance);
  const CZL_CurveFollower before = f;
  EXPECT_TRUE(f.Update({5.0f, 0.0f, 3.0f}));
  EXPECT_EQ(f.CurrentSample, before.CurrentSample);
  EXPECT_EQ(f.Distance, before.Distance);
  EXPECT_EQ(f.Position.z, before.Position.z);
}

TEST(CurveFollower, FirstSampleOfAnOpenSplineMovesOn) {
  CZL_SampledSpline spline;
  Build(spline, Straight(10, 2.0f), false);
  CZL_CurveFollower f;
  f.AttachAtSample(&spline, &spline.Sample[0], nullptr, {0.0f, 0.0f, 0.5f});
  EXPECT_FLOAT_EQ(f.Direction.z, 1.0f) << "normalised by the attachment";
  EXPECT_FALSE(f.Update({0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(f.CurrentSample, &spline.Sample[1]);
  EXPECT_FLOAT_EQ(f.Direction.z, 2.0f) << "the raw difference of the first two points";
  EXPECT_FLOAT_EQ(f.Position.z, 0.0f);
  EXPECT_FLOAT_EQ(f.DistanceToEnd, 18.0f);
}

TEST(CurveFollower, ClosedSeamRunsTheDistanceUpToTheLength) {
  // 1000 samples 1 m apart round a circle of circumference 1000.
  std::vector<V3> points;
  const double radius = 1000.0 / (2.0 * M_PI);
  for (int i = 0; i < 1000; ++i) {
    const double a = 2.0 * M_PI * i / 1000.0;
    points.push_back({float(radius * std::sin(a)), 0.0f, float(radius * std::cos(a))});
  }
  CZL_SampledSpline spline;
  Build(spline, points, true);
  for (int i = 0; i < 1000; ++i) spline.Sample[i].EndDistance = 1000.0f - float(i);  // last 1, first 1000
  spline.Length = 1000.0f;
  CZL_CurveFollower f;
  f.Attach(&spline, nullptr, points[998]);
  const V3 half{(points[999].x + points[0].x) * 0.5f, 0.0f, (points[999].z + points[0].z) * 0.5f};
  EXPECT_FALSE(f.Update(half));
  EXPECT_EQ(f.CurrentSample, &spline.Sample[999]);
  EXPECT_NEAR(f.Fraction, 0.5f, 1e-3f);
  EXPECT_NEAR(f.DistanceToEnd, 0.5f, 1e-3f);
  EXPECT_NEAR(f.Distance, 999.5f, 1e-3f);
  const V3 past{points[0].x * 0.7f + points[1].x * 0.3f, 0.0f, points[0].z * 0.7f + points[1].z * 0.3f};
  EXPECT_FALSE(f.Update(past));
  EXPECT_EQ(f.CurrentSample, &spline.Sample[0]);
  EXPECT_NEAR(f.Distance, 0.3f, 1e-2f);
}

TEST(CurveFollower, WalksFarAheadAndTakesTheOtherLegOfAHairpin) {
  CZL_SampledSpline straight;
  Build(straight, Straight(100), false);
  CZL_CurveFollower f;
  f.Attach(&straight, nullptr, {0.0f, 0.0f, 10.0f});
  EXPECT_FALSE(f.Update({0.3f, 0.0f, 35.5f}));
  EXPECT_EQ(f.CurrentSample, &straight.Sample[35]);
  EXPECT_NEAR(f.Fraction, 0.5f, 1e-5f);
  EXPECT_NEAR(f.Position.z, 35.5f, 1e-4f);
  EXPECT_FALSE(f.Update({0.0f, 0.0f, 12.25f}));
  EXPECT_EQ(f.CurrentSample, &straight.Sample[12]);

  // Up x = 0, round the bend, back down x = 3 in half-metre steps.
  std::vector<V3> hairpin = Straight(7);
  hairpin.push_back({1.0f, 0.0f, 7.5f});
  hairpin.push_back({2.0f, 0.0f, 7.5f});
  for (int k = 0; k <= 16; ++k) hairpin.push_back({3.0f, 0.0f, 7.0f - 0.5f * k});
  CZL_SampledSpline spline;
  Build(spline, hairpin, false);
  CZL_CurveFollower g;
  g.AttachAtSample(&spline, &spline.Sample[2], nullptr, {0.0f, 0.0f, 2.0f});
  // Between the planes of segment 2-3, but right beside the other leg.
  EXPECT_FALSE(g.Update({2.8f, 0.0f, 2.4f}));
  EXPECT_EQ(spline.IndexOf(g.CurrentSample), 18);
  EXPECT_NEAR(g.Position.x, 3.0f, 1e-5f);
  EXPECT_NEAR(g.Position.z, 2.4f, 1e-4f);
}

// A closed straight line of 64 samples, sample i at z = i, with blocks of four samples moved beside
// the segment from `at` to the next one: each block's second sample lies at (5, y, at + 0.5) and the
// block runs along z there. The follower stands on that segment, 5 m across from it.
struct JumpBlock {
  int second;  // the index of the block's second sample
  float y;
};

TEST(CurveFollower, JumpsToTheNearerOfTheCandidatesRoundTheSeam) {
  const struct {
    const char* what;
    int at;
    std::vector<JumpBlock> blocks;
    int expected;
  } cases[] = {
      {"nothing nearer", 20, {}, 20},
      {"30 back across the seam", 10, {{44, 0.0f}}, 44},
      {"15 back across the seam", 10, {{59, 0.0f}}, 59},
      {"7 back", 20, {{13, 0.0f}}, 13},
      {"7 ahead", 20, {{27, 0.0f}}, 27},
      {"15 ahead across the seam", 50, {{1, 0.0f}}, 1},
      {"30 ahead across the seam", 50, {{16, 0.0f}}, 16},
      // From the middle no candidate wraps.
      {"30 back from the middle", 32, {{2, 0.0f}}, 2},
      {"7 ahead from the middle", 33, {{40, 0.0f}}, 40},
      {"30 ahead from the middle", 33, {{63, 0.0f}}, 63},
      // A candidate farther off than the current sample is not taken.
      {"a farther one", 20, {{27, 6.0f}}, 20},
      // The next candidates are counted from the one taken: 15 back from 30 back.
      {"counted from the one taken", 50, {{20, 1.0f}, {5, 0.0f}}, 5},
  };
  for (const auto& c : cases) {
    std::vector<V3> points = Straight(64);
    for (const JumpBlock& block : c.blocks) {
      for (int k = -1; k <= 2; ++k) points[size_t((block.second + k + 64) % 64)] = {5.0f, block.y, c.at + 0.5f + k};
    }
    CZL_SampledSpline spline;
    Build(spline, points, true);
    CZL_CurveFollower f;
    f.AttachAtSample(&spline, &spline.Sample[c.at], nullptr, {0.0f, 0.0f, c.at + 0.5f});
    EXPECT_FALSE(f.Update({5.0f, 0.0f, c.at + 0.5f})) << c.what;
    EXPECT_EQ(spline.IndexOf(f.CurrentSample), c.expected) << c.what;
  }
}

// A follower staying on a segment keeps its segment's bisectors from frame to frame; a point of the
// segment or of its neighbours moved in place between two updates (as a preparation lifting the
// samples does) gives the frame of a follower that never measured the segment before.
TEST(CurveFollower, StayingOnASegmentFollowsItsPointsMovedInPlace) {
  std::vector<V3> arc;
  for (int i = 0; i < 40; ++i) {
    const float a = 0.05f * float(i);
    arc.push_back({30.0f * std::sin(a), 0.1f * float(i), 30.0f * std::cos(a)});
  }
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int moved : {-1, 0, 1, 2}) {
    SCOPED_TRACE(moved);
    CZL_SampledSpline spline;
    Build(spline, arc, false);
    const V3 point{0.5f * (arc[20].x + arc[21].x) + 0.3f, arc[20].y + 0.2f, 0.5f * (arc[20].z + arc[21].z)};
    CZL_CurveFollower f;
    f.AttachAtSample(&spline, &spline.Sample[20], nullptr, arc[20]);
    ASSERT_FALSE(f.Update(point));
    ASSERT_EQ(spline.IndexOf(f.CurrentSample), 20);
    spline.Sample[20 + moved].Point.y += 0.4f;
    spline.Sample[20 + moved].Point.x -= 0.1f;
    CZL_CurveFollower fresh;
    fresh.AttachAtSample(&spline, &spline.Sample[20], nullptr, arc[20]);
    ASSERT_FALSE(f.Update(point));
    ASSERT_FALSE(fresh.Update(point));
    ASSERT_EQ(f.CurrentSample, fresh.CurrentSample);
    for (const auto& [ours, theirs] : {std::pair{&f.Direction, &fresh.Direction}, std::pair{&f.Side, &fresh.Side},
                                       std::pair{&f.Position, &fresh.Position}}) {
      EXPECT_TRUE(same(ours->x, theirs->x) && same(ours->y, theirs->y) && same(ours->z, theirs->z));
    }
    EXPECT_TRUE(same(f.Fraction, fresh.Fraction));
    EXPECT_TRUE(same(f.DistanceToEnd, fresh.DistanceToEnd));
  }
}

TEST(CurveFollower, PrecomputeClampsTheProjection) {
  CZL_SampledSpline spline;
  Build(spline, Straight(10, 5.0f), false);
  CZL_CurveFollower f;
  f.AttachAtSample(&spline, &spline.Sample[5], nullptr, {0.0f, 0.0f, 28.0f});
  EXPECT_FLOAT_EQ(f.Position.z, 26.0f);
  EXPECT_FLOAT_EQ(f.DistanceToEnd, spline.Sample[5].EndDistance - 1.0f);
  EXPECT_FLOAT_EQ(f.Distance, spline.Length - f.DistanceToEnd);
  EXPECT_FLOAT_EQ(f.Tangent.z, 5.0f);
  EXPECT_FLOAT_EQ(f.Side.x, 1.0f);
  f.Precompute({0.0f, 0.0f, 20.0f}, false);
  EXPECT_FLOAT_EQ(f.Position.z, 25.0f) << "behind the sample clamps to 0";

  CZL_CurveFollower none;
  none.AttachAtSample(&spline, nullptr, nullptr, {1, 2, 3});
  EXPECT_FLOAT_EQ(none.Tangent.x, 2.0f);
  EXPECT_FLOAT_EQ(none.Side.z, 1.0f);
  EXPECT_TRUE(none.Update({0, 0, 1})) << "no current sample: nothing to follow";
}

TEST(CurveFollower, LooksAheadAcrossSamples) {
  CZL_SampledSpline spline;
  Build(spline, Straight(10, 2.0f), false);
  CZL_CurveFollower f;
  f.Attach(&spline, nullptr, {0.0f, 0.0f, 6.0f});
  ASSERT_EQ(f.CurrentSample, &spline.Sample[3]);
  f.Fraction = 0.25f;
  const CZL_SplineInfo* sample = nullptr;
  const CZL_SampledSpline* out = nullptr;
  V3 point;
  EXPECT_FALSE(f.GetAdjacentCrossSpline(2.5f, &sample, &out, &point));
  EXPECT_EQ(sample, &spline.Sample[5]);
  EXPECT_EQ(out, &spline);
  EXPECT_FLOAT_EQ(point.z, 11.5f);
  EXPECT_TRUE(f.GetAdjacentCrossSpline(20.0f, &sample, &out, &point));
  EXPECT_EQ(sample, &spline.Sample[9]);
  EXPECT_FLOAT_EQ(point.z, 18.0f);
  EXPECT_FALSE(f.GetAdjacentCrossSpline(5.75f, &sample, &out, nullptr));
  EXPECT_EQ(sample, &spline.Sample[9]) << "the last sample has no next one to interpolate to";
}

TEST(CurveFollower, SavedStateRestoresTheFollower) {
  CZL_SampledSpline spline;
  Build(spline, {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}}, false);
  CZL_SplineLinkTable links;
  CZL_CurveFollower f;
  f.Attach(&spline, &links, {0, 0, 0.5f});
  f.Update({0.1f, 0, 1.2f});
  f.Update({0.6f, 0, 1.8f});
  CZL_CurveFollowerState state;
  f.SaveState(state);
  CZL_CurveFollower g;
  g.LoadState(state, &spline, &links);
  EXPECT_EQ(g.CurrentSample, f.CurrentSample);
  EXPECT_EQ(g.SampleIndex, spline.IndexOf(f.CurrentSample));
  EXPECT_EQ(g.LinkTable, &links);
  EXPECT_FLOAT_EQ(g.Position.x, f.Position.x);
  EXPECT_FLOAT_EQ(g.Position.z, f.Position.z);
  EXPECT_FLOAT_EQ(g.Direction.x, f.Direction.x);
  EXPECT_FLOAT_EQ(g.Distance, f.Distance);
  EXPECT_FLOAT_EQ(g.DistanceToEnd, f.DistanceToEnd);
  EXPECT_FLOAT_EQ(g.Fraction, f.Fraction);
  EXPECT_NEAR(g.Side.x, f.Side.x, 1e-6f);
  EXPECT_NEAR(g.Side.z, f.Side.z, 1e-6f);

  state.SampleIndex = 99;
  CZL_CurveFollower outside;
  outside.LoadState(state, &spline, &links);
  EXPECT_EQ(outside.CurrentSample, nullptr);
  EXPECT_TRUE(outside.Update({0, 0, 1}));
  CZL_SampledSpline empty;
  CZL_CurveFollower onEmpty;
  onEmpty.Attach(&empty, nullptr, {0, 0, 0});
  EXPECT_EQ(onEmpty.CurrentSample, nullptr);
  EXPECT_TRUE(onEmpty.Update({0, 0, 1}));
}

}  // namespace follower_tests
