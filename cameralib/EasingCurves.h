#pragma once
// Easing curves of camera transitions and timed cameras, and the interpolations built on them.
#include "genericlib/math/GVector.h"

namespace KIV {
namespace Metadata {
class Enum;
}
}  // namespace KIV

namespace cameralib {

// Reflected as "cameralib::ETimeFunction"; camera files name the items.
enum ETimeFunction : int {
  eFunctionLinear = 1,
  eFunctionSShapedPolynomial = 2,    // g(t) = 1 - (1 - t^2)^2
  eFunctionExponential = 3,          // 1 - e^(-5t): does not reach 1
  eFunctionPseudoExponential = 4,    // t (t^2 - 3t + 3)
  eFunctionSShapedPolynomial_1 = 5,  // mean of g applied 1 and 2 times
  eFunctionSShapedPolynomial_2 = 6,  // ... 1 to 3 times
  eFunctionSShapedPolynomial_3 = 7,  // ... 1 to 4 times
  eFunctionSShapedPolynomial_4 = 8,  // ... 1 to 5 times
};

const KIV::Metadata::Enum* GetEnumMetadata(ETimeFunction);

}  // namespace cameralib

// The curve of kind at t clamped to [0, 1]; 0 for a kind outside the enumeration.
float EvaluateEasingCurve(int kind, float t);

// The parameter in [0, 1] at which the cubic Hermite segment p0 (tangent m0) to p1 (tangent m1)
// takes value; 0 when it never does inside the segment.
float SolveHermiteParameter(float value, float p0, float m0, float p1, float m1);
// The first of the n values that lies in [0, 1], else 0.
float FirstUnitRoot(const float* roots, int n);

// pivot + SlerpVector3Step(factor, a - pivot, b - pivot): a point turning about the pivot while its
// distance to it is blended.
KIV::GVector3 InterpolateAboutPivot(float factor, const KIV::GVector3& a, const KIV::GVector3& b,
                                    const KIV::GVector3& pivot);
// SlerpVector3Step from the top (not an inner half step).
KIV::GVector3 SlerpVector3(float factor, const KIV::GVector3& a, const KIV::GVector3& b);
