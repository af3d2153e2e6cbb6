// Vector, quaternion and frame arithmetic of the camera code.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "genericlib/math/CameraMath.h"

namespace cameramath_tests {

using KIV::GMatrix;
using KIV::GQuaternion;
using KIV::GVector2;
using KIV::GVector3;

constexpr float kPi = 3.14159265f;

void ExpectVector(const GVector3& v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectMatrix(const GMatrix& a, const GMatrix& b, float tolerance = 1e-6f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "element " << i << "," << j;
  }
}

GVector3 RowOf(const GMatrix& m, int i) { return GVector3{m.m[i][0], m.m[i][1], m.m[i][2]}; }

// p as a row vector times the rotation part.
GVector3 Rotate(const GVector3& p, const GMatrix& m) {
  GVector3 r = p;
  return r.RotateBy(m);
}

TEST(CameraMath, Vec2OperationsAndTheDoublePrecisionReciprocal) {
  const GVector2 a{3.0f, -4.0f};
  const GVector2 b{0.5f, 2.0f};
  GVector2 out;
  Vec2::Add(a, out, b);
  EXPECT_EQ(out.x, 3.5f);
  EXPECT_EQ(out.y, -2.0f);
  Vec2::Sub(a, out, b);
  EXPECT_EQ(out.x, 2.5f);
  EXPECT_EQ(out.y, -6.0f);
  Vec2::Mul(a, out, 2.0f);
  EXPECT_EQ(out.x, 6.0f);
  EXPECT_EQ(Vec2::Dot(a, b), 1.5f - 8.0f);
  GVector2 c{3.0f, 6.0f};
  Vec2::Scale(c, 0.5f);
  EXPECT_EQ(c.y, 3.0f);
  GVector2 d{1.0f, 10.0f};
  Vec2::Div(d, 3.0f);
  EXPECT_EQ(d.x, static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(d.y, 10.0f * static_cast<float>(1.0 / 3.0)) << "multiplied by the reciprocal, not divided";
}

TEST(CameraMath, AxisAngleQuaternionNormalisesTheAxis) {
  GQuaternion q;
  AxisAngleToQuaternion(q, GVector3{0.0f, 0.0f, 2.0f}, kPi);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_NEAR(q.z, 1.0f, 1e-6f);
  EXPECT_NEAR(q.w, std::cos(kPi / 2), 1e-6f);
  AxisAngleToQuaternion(q, GVector3{}, 1.0f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_NEAR(q.w, std::cos(0.5f), 1e-6f) << "a zero axis keeps the scalar part";
  AxisAngleToQuaternion(q, GVector3{1e30f, 0.0f, 0.0f}, 1.0f);
  EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y) && std::isnan(q.z)) << "the squared length overflows";
}

TEST(CameraMath, QuaternionProductAndRotationAgreeWithTheMatrix) {
  GQuaternion a, b, ab;
  AxisAngleToQuaternion(a, GVector3{0.0f, 1.0f, 0.0f}, 0.7f);
  AxisAngleToQuaternion(b, GVector3{1.0f, 0.0f, 0.0f}, -0.4f);
  Quaternion::Multiply(a, ab, b);
  // The Hamilton product written out for one component.
  EXPECT_FLOAT_EQ(ab.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  EXPECT_FLOAT_EQ(ab.x, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y);
  // q v q* for the unit x axis rotated a quarter turn about z gives the y axis.
  GQuaternion quarter;
  AxisAngleToQuaternion(quarter, GVector3{0.0f, 0.0f, 1.0f}, kPi / 2);
  GVector3 v{1.0f, 0.0f, 0.0f};
  RotateVectorByQuaternion(v, quarter);
  ExpectVector(v, 0.0f, 1.0f, 0.0f);
  // Aliasing: the product may be written over an operand.
  GQuaternion alias = a;
  Quaternion::Multiply(alias, alias, b);
  EXPECT_EQ(alias.x, ab.x);
  EXPECT_EQ(alias.w, ab.w);
}

TEST(CameraMath, EulerAnglesComposeRollThenPitchThenYaw) {
  GQuaternion q;
  EulerToQuaternion(q, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.w, 1.0f);
  GMatrix m;
  EulerToMatrix(m, 0.0f, 0.0f, 0.0f);
  ExpectMatrix(m, GMatrix::IDENTITY, 0.0f);

  // The first argument is the yaw: a rotation about y.
  GMatrix yaw, expected;
  EulerToMatrix(yaw, 0.6f, 0.0f, 0.0f);
  GMatrix::FromUnitAxisAngle(GVector3{0.0f, 1.0f, 0.0f}, expected, 0.6f);
  ExpectMatrix(yaw, expected);

  // All three: a row vector goes through roll (z), then pitch (x), then yaw (y).
  const float y = 0.9f, p = -0.35f, r = 0.2f;
  GMatrix all, mz, mx, my;
  EulerToMatrix(all, y, p, r);
  GMatrix::FromUnitAxisAngle(GVector3{0.0f, 0.0f, 1.0f}, mz, r);
  GMatrix::FromUnitAxisAngle(GVector3{1.0f, 0.0f, 0.0f}, mx, p);
  GMatrix::FromUnitAxisAngle(GVector3{0.0f, 1.0f, 0.0f}, my, y);
  const GVector3 point{0.3f, -1.1f, 2.0f};
  const GVector3 stepwise = Rotate(Rotate(Rotate(point, mz), mx), my);
  const GVector3 direct = Rotate(point, all);
  ExpectVector(direct, stepwise.x, stepwise.y, stepwise.z, 1e-5f);
}

TEST(CameraMath, LookAtFrameAndItsReorthonormalisations) {
  GMatrix frame;
  const GVector3 eye{};
  const GVector3& returned = LookAtFrame::Set(frame, eye, GVector3{0.0f, 0.0f, 1.0f}, GVector3{0.0f, 1.0f, 0.0f});
  EXPECT_EQ(&returned, &eye);
  ExpectMatrix(frame, GMatrix::IDENTITY, 0.0f);

  // Looking along +x from (1, 2, 3): forward +x, up +y, right = up x forward = -z (left-handed).
  LookAtFrame::Set(frame, GVector3{1.0f, 2.0f, 3.0f}, GVector3{5.0f, 2.0f, 3.0f}, GVector3{0.0f, 3.0f, 0.0f});
  ExpectVector(RowOf(frame, 0), 0.0f, 0.0f, -1.0f);
  ExpectVector(RowOf(frame, 1), 0.0f, 1.0f, 0.0f);
  ExpectVector(RowOf(frame, 2), 1.0f, 0.0f, 0.0f);
  ExpectVector(RowOf(frame, 3), 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(frame.m[3][3], 1.0f);

  // A skewed frame: each variant keeps the direction of its own row and leaves the position.
  GMatrix skewed = GMatrix::IDENTITY;
  skewed.m[0][1] = 0.2f;
  skewed.m[1][2] = 0.3f;
  skewed.m[2][0] = -0.25f;
  skewed.m[0][0] = 2.0f;
  skewed.m[3][0] = 7.0f;
  const struct {
    GMatrix& (*fn)(GMatrix&);
    int kept;
  } variants[] = {{LookAtFrame::Orthonormalize, 0},
                  {LookAtFrame::OrthonormalizeFromUp, 1},
                  {[](GMatrix& m) -> GMatrix& { return m.Orthonormalize(); }, 2}};
  for (const auto& v : variants) {
    GMatrix m = skewed;
    v.fn(m);
    const GVector3 right = RowOf(m, 0), up = RowOf(m, 1), forward = RowOf(m, 2);
    EXPECT_NEAR(right.Length(), 1.0f, 1e-6f) << v.kept;
    EXPECT_NEAR(up.Length(), 1.0f, 1e-6f) << v.kept;
    EXPECT_NEAR(forward.Length(), 1.0f, 1e-6f) << v.kept;
    GVector3 c;
    up.Cross(c, forward);
    ExpectVector(c, right.x, right.y, right.z, 1e-6f);  // right = up x forward
    GVector3 original = RowOf(skewed, v.kept);
    original.Normalize();
    const GVector3 kept = RowOf(m, v.kept);
    ExpectVector(kept, original.x, original.y, original.z);
    EXPECT_EQ(m.m[3][0], 7.0f);
  }
}

TEST(CameraMath, PointsToLocalFrameAndMatrixHelpers) {
  GMatrix frame;
  LookAtFrame::Set(frame, GVector3{1.0f, 2.0f, 3.0f}, GVector3{5.0f, 2.0f, 3.0f}, GVector3{0.0f, 1.0f, 0.0f});
  const GVector3 world{3.0f, 4.0f, 0.0f};
  GVector3 local;
  TransformPointToLocalCopy(world, local, frame);
  ExpectVector(local, 3.0f, 2.0f, 2.0f);  // 3 m to the right (-z), 2 m up, 2 m ahead (+x)
  ExpectVector(world, 3.0f, 4.0f, 0.0f, 0.0f);
  GVector3 inPlace = world;
  TransformPointToLocal(inPlace, frame);
  ExpectVector(inPlace, local.x, local.y, local.z, 0.0f);

  GMatrix scaled, lerped;
  ScaleMatrix(frame, scaled, 2.0f);
  EXPECT_EQ(scaled.m[3][2], 6.0f);
  EXPECT_EQ(scaled.m[3][3], 2.0f);
  LerpMatrix(lerped, 0.25f, GMatrix::IDENTITY, scaled);
  EXPECT_FLOAT_EQ(lerped.m[3][3], 1.25f);
  EXPECT_FLOAT_EQ(lerped.m[2][0], 0.5f) << "every element, the rotation too";

  GMatrix inverse = frame;
  InvertMatrixInPlace(inverse);
  GMatrix product;
  frame.Multiply(product, inverse);
  ExpectMatrix(product, GMatrix::IDENTITY, 1e-6f);
}

TEST(CameraMath, ProjectionAndPerpendicular) {
  GVector3 v{1.0f, 2.0f, 3.0f};
  ProjectOntoPlane(v, GVector3{0.0f, 1.0f, 0.0f});
  ExpectVector(v, 1.0f, 0.0f, 3.0f, 0.0f);

  const struct {
    GVector3 in, out;
  } cases[] = {
      {{1.0f, 2.0f, 3.0f}, {0.0f, 3.0f, -2.0f}},  // x smallest: v x X
      {{3.0f, 1.0f, 2.0f}, {-2.0f, 0.0f, 3.0f}},  // y smallest: v x Y
      {{3.0f, 2.0f, 1.0f}, {2.0f, -3.0f, 0.0f}},  // z smallest: v x Z
      {{1.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}},  // a tie goes to y first
      {{2.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 2.0f}},  // y before z
  };
  for (const auto& c : cases) {
    GVector3 out;
    PerpendicularVector(out, c.in);
    ExpectVector(out, c.out.x, c.out.y, c.out.z, 0.0f);
  }
}

TEST(CameraMath, SlerpTurnsTheDirectionAndBlendsTheLength) {
  GVector3 out;
  SlerpVector3Step(out, 0.5f, GVector3{1.0f, 0.0f, 0.0f}, GVector3{0.0f, 2.0f, 0.0f}, false);
  EXPECT_NEAR(out.Length(), 1.5f, 1e-6f);
  EXPECT_NEAR(out.x, out.y, 1e-6f) << "halfway between the directions";
  EXPECT_EQ(out.z, 0.0f);

  const GVector3 a{0.3f, -1.0f, 2.0f}, b{-1.5f, 0.5f, 0.2f};
  SlerpVector3Step(out, 0.0f, a, b, false);
  ExpectVector(out, a.x, a.y, a.z);
  SlerpVector3Step(out, 1.0f, a, b, false);
  ExpectVector(out, b.x, b.y, b.z);

  // Opposite vectors pass through a perpendicular midpoint of the mean length.
  SlerpVector3Step(out, 0.5f, GVector3{1.0f, 0.0f, 0.0f}, GVector3{-1.0f, 0.0f, 0.0f}, false);
  EXPECT_NEAR(out.Length(), 1.0f, 1e-6f);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  // ... and the inner half step gives a when it meets opposite vectors again.
  SlerpVector3Step(out, 0.3f, GVector3{1.0f, 0.0f, 0.0f}, GVector3{-1.0f, 0.0f, 0.0f}, true);
  ExpectVector(out, 1.0f, 0.0f, 0.0f, 0.0f);

  // Nearly the same direction, or a vanishing end: the plain linear blend.
  SlerpVector3Step(out, 0.5f, GVector3{1.0f, 0.0f, 0.0f}, GVector3{3.0f, 0.0f, 0.0f}, false);
  ExpectVector(out, 2.0f, 0.0f, 0.0f, 0.0f);
  SlerpVector3Step(out, 0.25f, GVector3{}, GVector3{0.0f, 4.0f, 0.0f}, false);
  ExpectVector(out, 0.0f, 1.0f, 0.0f, 0.0f);
}

TEST(CameraMath, HermiteMatchesItsEndsAndTangents) {
  EXPECT_EQ(HermiteScalar(0.0f, 2.0f, 5.0f, 7.0f, -1.0f), 2.0f);
  EXPECT_EQ(HermiteScalar(1.0f, 2.0f, 5.0f, 7.0f, -1.0f), 7.0f);
  // Tangents: a numerical derivative at the ends.
  const float h = 1e-3f;
  EXPECT_NEAR((HermiteScalar(h, 2.0f, 5.0f, 7.0f, -1.0f) - 2.0f) / h, 5.0f, 0.02f);
  EXPECT_NEAR((7.0f - HermiteScalar(1.0f - h, 2.0f, 5.0f, 7.0f, -1.0f)) / h, -1.0f, 0.02f);
  GVector3 out;
  HermiteVector3(out, 0.5f, GVector3{0.0f, 1.0f, 2.0f}, GVector3{}, GVector3{2.0f, 1.0f, 0.0f}, GVector3{});
  ExpectVector(out, 1.0f, 1.0f, 1.0f);
}

TEST(CameraMath, ScalarHelpers) {
  EXPECT_NEAR(SignedPow(-8.0f, 1.0f / 3.0f), -2.0f, 1e-6f);
  EXPECT_NEAR(SignedPow(9.0f, 0.5f), 3.0f, 1e-6f);
  EXPECT_TRUE(std::signbit(SignedPow(-0.0f, 2.0f))) << "a zero keeps its sign";

  EXPECT_NEAR(WrapAngleDifference(1.5f * kPi, 0.0f), -0.5f * kPi, 1e-6f);
  EXPECT_NEAR(WrapAngleDifference(-1.5f * kPi, 0.0f), 0.5f * kPi, 1e-6f);
  EXPECT_NEAR(WrapAngleDifference(7.0f, 0.5f), 6.5f - 6.2831855f, 1e-6f);
  EXPECT_NEAR(AngleDifference(3.0f, -3.0f), -0.2831853f, 1e-6f);

  // The dead zone is on the square-root scale: a gap of 0.25 is sqrt 0.5 against a dead zone 0.2.
  const float s = std::sqrt(0.25f) - 0.2f;
  EXPECT_FLOAT_EQ(ApproachAngle(1.25f, 1.0f, 0.2f), 1.0f + s * s);
  EXPECT_FLOAT_EQ(ApproachAngle(0.75f, 1.0f, 0.2f), 1.0f - s * s);
  EXPECT_EQ(ApproachAngle(1.03f, 1.0f, 0.2f), 1.0f) << "|a - b| <= dead zone squared";

  GVector3 out;
  LerpWithPoweredY(out, GVector3{0.0f, 0.0f, 0.0f}, GVector3{4.0f, 8.0f, -4.0f}, 2.0f, 0.5f);
  ExpectVector(out, 2.0f, 2.0f, -2.0f, 0.0f);
}

TEST(CameraMath, QuadraticSolverCases) {
  const struct {
    float a, b, c;
    int code;
    float r0, r1;
  } cases[] = {
      {1.0f, -3.0f, 2.0f, kQuadraticTwo, 2.0f, 1.0f},
      {1.0f, 2.0f, 1.0f, kQuadraticDouble, -1.0f, -1.0f},
      {1.0f, 0.0f, 1.0f, kQuadraticComplex, 0.0f, 1.0f},
      {0.0f, 2.0f, -4.0f, kQuadraticLinear, 2.0f, 0.0f},
      {0.0f, 0.0f, 1.0f, kQuadraticNone, FLT_MAX, 0.0f},        // b c = 0: the largest float
      {0.0f, 1e-7f, 1.0f, kQuadraticNone, -FLT_MAX, 0.0f},      // b c > 0: the most negative float
      {1.0f, 1e4f, 1.0f, kQuadraticTwo, -1e4f, -1e-4f},         // no cancellation in the small root
  };
  for (const auto& c : cases) {
    float roots[2] = {-99.0f, -99.0f};
    EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, roots), c.code) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(roots[0], c.r0, std::fabs(c.r0) * 1e-6f) << c.b;
    EXPECT_NEAR(roots[1], c.r1, std::fabs(c.r1) * 1e-5f) << c.b;
  }
}

TEST(CameraMath, Slerp2DAndInterpolationAroundAnAxis) {
  const GVector2 half = Slerp2D(GVector2{1.0f, 0.0f}, GVector2{-1.0f, 0.0f}, 0.5f);
  EXPECT_NEAR(half.Length(), 1.0f, 1e-6f);
  EXPECT_NEAR(half.x, 0.0f, 1e-6f);
  const GVector2 quarter = Slerp2D(GVector2{2.0f, 0.0f}, GVector2{0.0f, 4.0f}, 0.5f);
  EXPECT_NEAR(quarter.Length(), 3.0f, 1e-6f);
  EXPECT_NEAR(quarter.x, quarter.y, 1e-6f);

  // About the y axis: the horizontal part turns, the height moves linearly.
  const GVector3 from{2.0f, 0.0f, 0.0f}, to{0.0f, 4.0f, 2.0f};
  const GVector3 mid = InterpolateAroundAxis(from, to, 0.5f, GVector3{0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(mid.y, 2.0f, 1e-6f);
  EXPECT_NEAR(std::hypot(mid.x, mid.z), 2.0f, 1e-6f);
  EXPECT_NEAR(mid.x, mid.z, 1e-6f);
  const GVector3 end = InterpolateAroundAxis(from, to, 1.0f, GVector3{0.0f, 1.0f, 0.0f});
  ExpectVector(end, to.x, to.y, to.z, 1e-6f);
}

}  // namespace cameramath_tests
