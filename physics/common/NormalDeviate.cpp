#include "physics/common/NormalDeviate.h"

#include <cmath>

#include "genericlib/math/Ran0Random.h"

float NormalDeviate(int32_t& state) {
  constexpr double kScale = 1.0 / 2147483648.0;
  double x = 0.0;
  double y = 0.0;
  double q = 0.0;
  do {
    int32_t s = state ^ Ran0Random::kMask;
    // The generator's zero would repeat forever: start from the state the drops' rule would keep.
    if (s == 0) s = Ran0Random::kMask ^ (Ran0Random::kMask - 1);
    const int32_t a = Ran0Random::Step(s);
    const int32_t b = Ran0Random::Step(a);
    state = b ^ Ran0Random::kMask;
    x = a * kScale * 2.0 - 1.0;
    y = b * kScale * 2.0 - 1.0;
    q = x * x + y * y;
  } while (q > 1.0 || q == 0.0);
  return static_cast<float>(y * std::sqrt(-2.0 * std::log(q) / q));
}
