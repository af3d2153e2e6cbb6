/*
 * Shapes a transition's progress and solves or blends the values that depend on it. A curve kind
 * and a time give an eased factor, which the pivot and direction blends can take as their weight;
 * the Hermite solver goes the other way, from a value back to its parameter. Nothing here keeps
 * state between calls except the enumeration's description, built on first use.
 */
#include "cameralib/EasingCurves.h"

#include <cmath>

#include "genericlib/math/CameraMath.h"
#include "kiv/core/CubicRoots.h"
#include "kiv/meta/Enum.h"

namespace cameralib {

const KIV::Metadata::Enum* GetEnumMetadata(ETimeFunction) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eFunctionLinear", eFunctionLinear},
      {"eFunctionSShapedPolynomial", eFunctionSShapedPolynomial},
      {"eFunctionExponential", eFunctionExponential},
      {"eFunctionPseudoExponential", eFunctionPseudoExponential},
      {"eFunctionSShapedPolynomial_1", eFunctionSShapedPolynomial_1},
      {"eFunctionSShapedPolynomial_2", eFunctionSShapedPolynomial_2},
      {"eFunctionSShapedPolynomial_3", eFunctionSShapedPolynomial_3},
      {"eFunctionSShapedPolynomial_4", eFunctionSShapedPolynomial_4},
  };
  static const KIV::Metadata::Enum s_enum("cameralib::ETimeFunction", kItems, 8);
  return &s_enum;
}

}  // namespace cameralib

namespace {

// At t = 0.5, u is 0.75 and the result is 1 - 0.5625 = 0.4375. Inputs in [0, 1] stay in [0, 1], so
// the output can be fed back in.
float SShaped(float t) {
  const float u = 1.0f - t * t;
  return 1.0f - u * u;
}

// The mean of g applied 1 to n times.
float MeanOfRepeatedSShapes(float t, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    t = SShaped(t);
    sum += t;
  }
  return sum / static_cast<float>(n);
}

}  // namespace

float EvaluateEasingCurve(int kind, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  switch (kind) {
    case cameralib::eFunctionLinear:
      return t;
    case cameralib::eFunctionSShapedPolynomial:
      return SShaped(t);
    case cameralib::eFunctionExponential:
      return 1.0f - std::exp(-5.0f * t);
    case cameralib::eFunctionPseudoExponential:
      // Equal to 1 - (1 - t)^3, so unlike the exponential it reaches 1 exactly; t = 0.5 gives
      // 0.875.
      return t * (t * t - 3.0f * t + 3.0f);
    case cameralib::eFunctionSShapedPolynomial_1:
    case cameralib::eFunctionSShapedPolynomial_2:
    case cameralib::eFunctionSShapedPolynomial_3:
    case cameralib::eFunctionSShapedPolynomial_4:
      // Kinds 5 to 8 become 2 to 5 passes, which needs the four enumerators to stay consecutive.
      return MeanOfRepeatedSShapes(t, kind - cameralib::eFunctionSShapedPolynomial_1 + 2);
    default:
      return 0.0f;
  }
}

float FirstUnitRoot(const float* roots, int n) {
  for (int i = 0; i < n; ++i) {
    if (roots[i] >= 0.0f && roots[i] <= 1.0f) return roots[i];
  }
  return 0.0f;
}

float SolveHermiteParameter(float value, float p0, float m0, float p1, float m1) {
  // The segment is rewritten as k3 t^3 + k2 t^2 + k1 t + k0 = 0, with value moved into k0.
  const float k3 = 2.0f * p0 + m0 - 2.0f * p1 + m1;
  const float k2 = 3.0f * p1 - 3.0f * p0 - 2.0f * m0 - m1;
  const float k1 = m0;
  const float k0 = p0 - value;
  float roots[3];
  int count;
  // The cubic solver takes coefficients divided by k3, so a nearly vanishing k3 goes to the
  // quadratic instead.
  if (std::fabs(k3) >= 1e-7f) {
    count = KIV::FindCubicRoots(k2 / k3, k1 / k3, k0 / k3, roots);
  } else {
    switch (SolveQuadratic(k2, k1, k0, roots)) {
      case kQuadraticTwo:
      case kQuadraticDouble:
        count = 2;
        break;
      case kQuadraticLinear:
        count = 1;
        break;
      default:
        // No root reported: the first output still counts when the second is negligible (a complex
        // pair with a vanishing imaginary part).
        count = std::fabs(roots[1]) < 1e-6f ? 1 : 0;
        break;
    }
  }
  // A result of 0 can mean either a root at the start or no root in range.
  return FirstUnitRoot(roots, count);
}

KIV::GVector3 InterpolateAboutPivot(float factor, const KIV::GVector3& a, const KIV::GVector3& b,
                                    const KIV::GVector3& pivot) {
  KIV::GVector3 da, db, r;
  a.Subtract(pivot, da);
  b.Subtract(pivot, db);
  SlerpVector3Step(r, factor, da, db, false);
  return KIV::GVector3{pivot.x + r.x, pivot.y + r.y, pivot.z + r.z};
}

KIV::GVector3 SlerpVector3(float factor, const KIV::GVector3& a, const KIV::GVector3& b) {
  KIV::GVector3 r;
  return SlerpVector3Step(r, factor, a, b, false);
}
