#include "genericlib/math/Ran0Random.h"

int32_t Ran0Random::NextInt(int32_t& state) {
  constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
  constexpr int32_t kQuotient = 127773;     // kModulus / 16807
  const int32_t s = state ^ kMask;
  // Schrage's method: 16807 s - (s / q) m fits in 32 bits once wrapped, as the true value lies in
  // (-m, m). Unsigned arithmetic gives the wrap without overflow.
  const uint32_t wrapped = 16807u * static_cast<uint32_t>(s) - static_cast<uint32_t>(s / kQuotient) * static_cast<uint32_t>(kModulus);
  int32_t next = static_cast<int32_t>(wrapped);
  if (next < 0) next += kModulus;
  next ^= kMask;
  // A zero from the generator would rest at the mask forever.
  if (next == kMask) next = kMask - 1;
  state = next;
  return next;
}
