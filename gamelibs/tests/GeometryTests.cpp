// The geometry and angle helpers: arc cosine, point distances, camera pose blend and circle placement.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/math/CameraMath.h"
#include "gamelibs/util/Geometry.h"
#include "kiv/render/OOBoundingBox.h"

namespace {

using KIV::GVector3;

// Compares the math helpers with values worked out by hand, on inputs small enough to follow on
// paper. Most helpers return a squared distance or write a point, weights or a pose through an out
// parameter, while the circle placement changes a frame in place. Vectors are compared one
// component at a time within an absolute tolerance, which the circle tests widen to 1e-4. No state
// passes from one test to the next.
void ExpectVec(const GVector3& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

TEST(FastAcosTest, PolynomialNearZeroAndExactEnds) {
  EXPECT_EQ(FastAcos(0.0f), 1.5707964f);
  // The true arc cosine of 0.5 is 1.0471976; the polynomial lies about 0.0004 above it, and that
  // approximate value is what is pinned here.
  EXPECT_FLOAT_EQ(FastAcos(0.5f), 1.0476193f);
  EXPECT_EQ(FastAcos(0.9f), std::acos(0.9f));
  EXPECT_FLOAT_EQ(FastAcos(0.9f), 0.4510269f);
  // The library would give about 0.01 for this input. The exact 0 expected here shows that values
  // this close to an end snap to it.
  EXPECT_EQ(FastAcos(0.99995f), 0.0f);
  EXPECT_EQ(FastAcos(-0.99995f), 3.1415927f);
  // The boundary itself takes the library value.
  EXPECT_EQ(FastAcos(0.6f), std::acos(0.6f));
}

TEST(SqDistancePointTriangleTest, EachVoronoiRegion) {
  const GVector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
  struct Case {
    GVector3 p;
    float sq;
    float w[3];
  };
  // The weights belong to A, B and C, and rebuild the closest point. For (1, 1, 0) that point is
  // (0.5, 0.5, 0), half B and half C, at a squared distance of 0.25 + 0.25 = 0.5.
  const Case cases[] = {
      {{0.25f, 0.25f, 1}, 1, {0.5f, 0.25f, 0.25f}},  // interior
      {{0.5f, -1, 0}, 1, {0.5f, 0.5f, 0}},           // edge AB
      {{2, -1, 0}, 2, {0, 1, 0}},                    // vertex B
      {{-1, -1, 0}, 2, {1, 0, 0}},                   // vertex A
      {{-1, 3, 0}, 5, {0, 0, 1}},                    // vertex C
      {{-1, 0.5f, 0}, 1, {0.5f, 0, 0.5f}},           // edge AC
      {{1, 1, 0}, 0.5f, {0, 0.5f, 0.5f}},            // edge BC
  };
  for (const Case& k : cases) {
    // No valid weight is negative, so one that the call leaves unwritten shows up as -1.
    float w[3] = {-1, -1, -1};
    EXPECT_NEAR(SqDistancePointTriangle(a, b, c, k.p, w), k.sq, 1e-5f) << k.p.x << "," << k.p.y;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], k.w[i], 1e-5f) << k.p.x << "," << k.p.y << " #" << i;
  }
}

TEST(SqDistancePointTriangleTest, ZeroAreaTriangleAnswersNearestEdge) {
  // All three vertices on the x axis; a point above the middle would reach the interior case.
  const GVector3 a{0, 0, 0}, b{2, 0, 0}, c{1, 0, 0};
  float w[3];
  const float sq = SqDistancePointTriangle(a, b, c, GVector3{0.5f, 1, 0}, w);
  // Dividing by the zero area would give NaN or infinity, which this catches first.
  EXPECT_TRUE(std::isfinite(sq));
  EXPECT_NEAR(sq, 1.0f, 1e-5f);
  // The weights are not unique here: x = 0.5 is a quarter of B or half of C. Only their sum and
  // the point they rebuild can be checked.
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f);
  // The weights rebuild the closest point (0.5, 0, 0).
  EXPECT_NEAR(w[0] * a.x + w[1] * b.x + w[2] * c.x, 0.5f, 1e-5f);

  const GVector3 p{3, 4, 0};
  const float point = SqDistancePointTriangle(p, p, p, GVector3{3, 4, 2}, w);
  EXPECT_NEAR(point, 4.0f, 1e-6f);
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f);
}

TEST(SqDistancePointSegmentTest, ThreeAndTwoDimensions) {
  const GVector3 a{0, 0, 0}, b{2, 0, 0};
  EXPECT_FLOAT_EQ(SqDistancePointSegment(a, b, GVector3{1, 1, 0}), 1.0f);
  EXPECT_FLOAT_EQ(SqDistancePointSegment(a, b, GVector3{-1, 0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(SqDistancePointSegment(a, b, GVector3{3, 0, 1}), 2.0f);
  // Both ends coincide, so there is no direction to project on and the distance to the point
  // itself remains: 9 + 16 = 25.
  EXPECT_FLOAT_EQ(SqDistancePointSegment(a, a, GVector3{3, 0, 4}), 25.0f);

  const KIV::GVector2 a2{0, 0}, b2{2, 0};
  EXPECT_FLOAT_EQ(SqDistancePointSegment2D(a2, b2, KIV::GVector2{1, 1}), 1.0f);
  EXPECT_FLOAT_EQ(SqDistancePointSegment2D(a2, b2, KIV::GVector2{-1, 0}), 1.0f);
  EXPECT_FLOAT_EQ(SqDistancePointSegment2D(a2, b2, KIV::GVector2{3, 1}), 2.0f);
}

TEST(ClosestPointOnBoxTest, ClampsAlongEachAxis) {
  // The last three numbers are half sizes: x = 5 is clamped to 1, not to 0.5.
  const KIV::COOBoundingBox box(GVector3{0, 0, 0}, GVector3{1, 0, 0}, GVector3{0, 1, 0}, GVector3{0, 0, 1}, 1,
                                2, 3);
  GVector3 q;
  ClosestPointOnBox(GVector3{5, 0, 0}, box, q);
  ExpectVec(q, 1, 0, 0);
  EXPECT_FLOAT_EQ(SqDistancePointBox(GVector3{5, 0, 0}, box), 16.0f);
  ClosestPointOnBox(GVector3{0.5f, -5, 10}, box, q);
  ExpectVec(q, 0.5f, -2, 3);
  // Only the clamped axes count: y goes from -5 to -2 and z from 10 to 3, so 9 + 49 = 58.
  EXPECT_FLOAT_EQ(SqDistancePointBox(GVector3{0.5f, -5, 10}, box), 58.0f);
  EXPECT_EQ(SqDistancePointBox(GVector3{0.5f, 1, -2}, box), 0.0f);

  // A turned box: x axis along world (0, 1, 0), centre off the origin.
  const KIV::COOBoundingBox turned(GVector3{10, 0, 0}, GVector3{0, 1, 0}, GVector3{-1, 0, 0}, GVector3{0, 0, 1},
                                   1, 2, 3);
  // The offset (0, 5, 0) runs along the box's own x axis, whose half size is 1, giving y = 1.
  // Clamping along world axes would give y = 2.
  ClosestPointOnBox(GVector3{10, 5, 0}, turned, q);
  ExpectVec(q, 10, 1, 0);
}

TEST(BlendCameraPoseTest, EndsAndMidpoint) {
  const CameraPose a{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const CameraPose b{{4, 2, 0}, {0, 0, 1}, {0, 1, 0}};
  CameraPose out;
  BlendCameraPose(0.0f, a, b, out);
  ExpectVec(out.position, 0, 0, 0);
  ExpectVec(out.direction, 1, 0, 0);
  BlendCameraPose(1.0f, a, b, out);
  ExpectVec(out.position, 4, 2, 0);
  ExpectVec(out.direction, 0, 0, 1);
  ExpectVec(out.up, 0, 1, 0);
  BlendCameraPose(0.5f, a, b, out);
  ExpectVec(out.position, 2, 1, 0);
  // The direction turns: still of unit length halfway.
  EXPECT_NEAR(out.direction.Length(), 1.0f, 1e-5f);
  // A straight mix of the two directions would be (0.5, 0, 0.5), only about 0.707 long.
  ExpectVec(out.direction, std::sqrt(0.5f), 0, std::sqrt(0.5f));
}

// With the eye at the origin the target equals the direction. The direction must not run along y,
// the up vector, or the sideways axis would be undefined.
KIV::GMatrix FrameAtOrigin(const GVector3& forward) {
  KIV::GMatrix frame;
  const GVector3 eye{0, 0, 0};
  const GVector3 target = forward;
  LookAtFrame::Set(frame, eye, target, GVector3{0, 1, 0});
  return frame;
}

TEST(PlaceOnAxisCircleTest, DirectAndOppositeSide) {
  struct Case {
    GVector3 forward;
    float b;
    int side;
    GVector3 eye;
    GVector3 target;
  };
  // The target lies b along the frame's forward axis and the eye at distance 5 from it, at the old
  // eye's height. In the last case the target is (0, 3, 4), so sqrt(25 - 9) = 4 remains sideways
  // and the eye lands on (4, 0, 4). Side 2 takes the opposite direction.
  const Case cases[] = {
      {{0, 0, 1}, 3, 0, {5, 0, 3}, {0, 0, 3}},
      {{0, 0, 1}, 3, 2, {-5, 0, 3}, {0, 0, 3}},
      {{0, 0.6f, 0.8f}, 5, 1, {4, 0, 4}, {0, 3, 4}},
  };
  for (const Case& c : cases) {
    KIV::GMatrix frame = FrameAtOrigin(c.forward);
    PlaceOnAxisCircle(frame, 1, 0, 5, c.b, c.side);
    ExpectVec(GVector3{frame.m[3][0], frame.m[3][1], frame.m[3][2]}, c.eye.x, c.eye.y, c.eye.z, 1e-4f);
    // Looking at the target.
    GVector3 to{c.target.x - c.eye.x, c.target.y - c.eye.y, c.target.z - c.eye.z};
    to.Normalize();
    ExpectVec(GVector3{frame.m[2][0], frame.m[2][1], frame.m[2][2]}, to.x, to.y, to.z, 1e-4f);
  }
}

TEST(PlaceOnAxisCircleTest, UnreachableOrTinyInputsLeaveTheFrame) {
  const KIV::GMatrix start = FrameAtOrigin(GVector3{0, 0.6f, 0.8f});
  struct Case {
    float hx, hz, a, b;
  };
  const Case cases[] = {
      {1, 0, 0.001f, 3},   // camera distance too small
      {0.01f, 0.01f, 5, 3},  // no horizontal direction
      {1, 0, 2, 5},        // target 3 above, circle of radius 2: out of reach
  };
  // Compared without tolerance, since a refused call must leave each element as it was, not merely
  // close.
  for (const Case& c : cases) {
    KIV::GMatrix frame = start;
    PlaceOnAxisCircle(frame, c.hx, c.hz, c.a, c.b, 0);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(frame.m[r][k], start.m[r][k]) << c.a << " " << c.b;
  }
}

}  // namespace
