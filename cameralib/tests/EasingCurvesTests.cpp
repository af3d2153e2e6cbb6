// Easing curves and the Hermite and pivot interpolations.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/EasingCurves.h"
#include "kiv/meta/Enum.h"

namespace easing_tests {

using KIV::GVector3;

TEST(EasingCurves, EndsClampingAndKnownValues) {
  for (int kind = 1; kind <= 8; ++kind) {
    EXPECT_EQ(EvaluateEasingCurve(kind, 0.0f), 0.0f) << kind;
    EXPECT_EQ(EvaluateEasingCurve(kind, -1.0f), EvaluateEasingCurve(kind, 0.0f)) << kind;
    EXPECT_EQ(EvaluateEasingCurve(kind, 3.0f), EvaluateEasingCurve(kind, 1.0f)) << kind;
    if (kind == cameralib::eFunctionExponential) {
      EXPECT_FLOAT_EQ(EvaluateEasingCurve(kind, 1.0f), 1.0f - std::exp(-5.0f));
    } else {
      EXPECT_FLOAT_EQ(EvaluateEasingCurve(kind, 1.0f), 1.0f) << kind;
    }
    // Every curve rises.
    EXPECT_LT(EvaluateEasingCurve(kind, 0.3f), EvaluateEasingCurve(kind, 0.6f)) << kind;
  }
  EXPECT_EQ(EvaluateEasingCurve(0, 0.5f), 0.0f);
  EXPECT_EQ(EvaluateEasingCurve(9, 0.5f), 0.0f);
  EXPECT_EQ(EvaluateEasingCurve(cameralib::eFunctionLinear, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(EvaluateEasingCurve(cameralib::eFunctionSShapedPolynomial, 0.5f), 0.4375f);
  EXPECT_FLOAT_EQ(EvaluateEasingCurve(cameralib::eFunctionPseudoExponential, 0.5f), 0.875f);
  // The repeated shapes average g over 2 to 5 applications.
  const float g1 = 0.4375f, g2 = 1.0f - (1.0f - g1 * g1) * (1.0f - g1 * g1);
  EXPECT_FLOAT_EQ(EvaluateEasingCurve(cameralib::eFunctionSShapedPolynomial_1, 0.5f), (g1 + g2) / 2.0f);
}

TEST(EasingCurves, TheEnumerationReadsItsNames) {
  const KIV::Metadata::Enum* e = GetEnumMetadata(cameralib::eFunctionLinear);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->GetName(), "cameralib::ETimeFunction");
  EXPECT_EQ(e->GetItemCount(), 8);
  KIV::int32 value = 0;
  EXPECT_TRUE(e->ParseText("eFunctionSShapedPolynomial_4", &value));
  EXPECT_EQ(value, 8);
  EXPECT_TRUE(e->ParseText("eFunctionExponential", &value));
  EXPECT_EQ(value, 3);
}

TEST(EasingCurves, HermiteParameterOfAValue) {
  // p0 = 0, p1 = 1 with the tangents of a straight line: the parameter is the value.
  EXPECT_NEAR(SolveHermiteParameter(0.3f, 0.0f, 1.0f, 1.0f, 1.0f), 0.3f, 1e-5f);
  // A cubic segment: the parameter found gives the value back.
  const float p0 = 2.0f, m0 = 0.5f, p1 = 5.0f, m1 = 4.0f;
  const float t = SolveHermiteParameter(3.1f, p0, m0, p1, m1);
  EXPECT_GT(t, 0.0f);
  EXPECT_LT(t, 1.0f);
  const float t2 = t * t, t3 = t2 * t;
  const float h = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
  EXPECT_NEAR(h, 3.1f, 1e-4f);
  // A quadratic segment (the cubic term vanishes) goes through the quadratic solver.
  const float q = SolveHermiteParameter(0.25f, 0.0f, 0.0f, 1.0f, 2.0f);  // t^2
  EXPECT_NEAR(q, 0.5f, 1e-5f);
  // Outside the segment's range: 0.
  EXPECT_EQ(SolveHermiteParameter(9.0f, p0, m0, p1, m1), 0.0f);
  EXPECT_EQ(SolveHermiteParameter(-1.0f, 0.0f, 1.0f, 1.0f, 1.0f), 0.0f);
  // A flat segment with no root at all.
  EXPECT_EQ(SolveHermiteParameter(1.0f, 0.0f, 0.0f, 0.0f, 0.0f), 0.0f);

  const float roots[] = {-0.5f, 1.5f, 0.75f, 0.25f};
  EXPECT_EQ(FirstUnitRoot(roots, 4), 0.75f);
  EXPECT_EQ(FirstUnitRoot(roots, 2), 0.0f);
}

TEST(EasingCurves, InterpolationAboutAPivot) {
  const GVector3 pivot{1.0f, 0.0f, 1.0f}, a{3.0f, 0.0f, 1.0f}, b{1.0f, 0.0f, 5.0f};
  const GVector3 start = InterpolateAboutPivot(0.0f, a, b, pivot);
  const GVector3 end = InterpolateAboutPivot(1.0f, a, b, pivot);
  EXPECT_NEAR(start.x, a.x, 1e-6f);
  EXPECT_NEAR(start.z, a.z, 1e-6f);
  EXPECT_NEAR(end.x, b.x, 1e-6f);
  EXPECT_NEAR(end.z, b.z, 1e-5f);
  // Halfway: a quarter turn halved about the pivot, the distance blended from 2 to 4.
  const GVector3 mid = InterpolateAboutPivot(0.5f, a, b, pivot);
  EXPECT_NEAR(std::hypot(mid.x - pivot.x, mid.z - pivot.z), 3.0f, 1e-5f);
  EXPECT_NEAR(mid.x - pivot.x, mid.z - pivot.z, 1e-5f);
  const GVector3 s = SlerpVector3(0.5f, GVector3{1.0f, 0.0f, 0.0f}, GVector3{-1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(s.Length(), 1.0f, 1e-6f) << "through the perpendicular midpoint";
}

}  // namespace easing_tests
