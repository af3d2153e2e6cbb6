#pragma once
// The real roots of a monic cubic x^3 + a x^2 + b x + c = 0.
#include "kiv/core/Types.h"

namespace KIV {

// Writes the distinct real roots in ascending order into roots and answers their count (1 to 3; a
// double root is written once). Non-finite coefficients answer 0.
KIV_API int FindCubicRoots(float a, float b, float c, float roots[3]);

}  // namespace KIV
