#include "genericlib/math/Ran0Random.h"

namespace {
// The generator's step on the unmasked state.
int32_t Ran0Step(int32_t s) {
  constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
  constexpr int32_t kQuotient = 127773;     // kModulus / 16807
  // Schrage's method: 16807 s - (s / q) m fits in 32 bits once wrapped, as the true value lies in
  // (-m, m). Unsigned arithmetic gives the wrap without overflow.
  const uint32_t wrapped = 16807u * static_cast<uint32_t>(s) - static_cast<uint32_t>(s / kQuotient) * static_cast<uint32_t>(kModulus);
  int32_t next = static_cast<int32_t>(wrapped);
  if (next < 0) next += kModulus;
  return next;
}
}  // namespace

int32_t Ran0Random::Step(int32_t value) { return Ran0Step(value); }

float Ran0Random::NextFloat(int32_t& state) {
  const int32_t s = Ran0Step(state ^ kMask);
  state = s ^ kMask;
  return static_cast<float>(static_cast<double>(s) * (1.0 / 2147483648.0));
}

float Ran0Random::NextFloatBelowOne(int32_t& state) {
  const float f = NextFloat(state);
  if (state == kMask) state = kMask - 1;
  return f * 0.9999f;
}

int32_t Ran0Random::NextInt(int32_t& state) {
  int32_t next = Ran0Step(state ^ kMask);
  next ^= kMask;
  // A zero from the generator would rest at the mask forever.
  if (next == kMask) next = kMask - 1;
  state = next;
  return next;
}

int RandomIndex(int32_t& state, int n) {
  const float u = Ran0Random::NextFloatBelowOne(state);
  if (n <= 0) return 0;
  const int i = static_cast<int>(u * static_cast<float>(n));
  return i < n - 1 ? i : n - 1;
}
