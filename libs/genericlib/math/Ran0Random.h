#pragma once
// The minimal standard generator (multiplier 16807, modulus 2^31 - 1) with a mask XORed into the state
// before and after each step, so that a zero seed works. The state is one signed 32-bit word owned by
// the caller.
#include <cstdint>

class Ran0Random {
 public:
  static constexpr int32_t kMask = 0x075BD924;

  // One step of the generator on an unmasked value (Schrage's form in wrapping 32-bit arithmetic).
  static int32_t Step(int32_t value);
  // Advances the state and returns it. The state never rests at the mask value (the generator's zero).
  static int32_t NextInt(int32_t& state);
  // One step of the same generator, returned as state * 2^-31 (in [0, 1]).
  static float NextFloat(int32_t& state);
  // NextFloat scaled by 0.9999, so that the result never reaches 1; the state never rests at the mask.
  static float NextFloatBelowOne(int32_t& state);
};

// A random index in [0, n): NextFloatBelowOne times n, truncated, at most n - 1; 0 for n of 0 or
// less. The cameras, the AI and the collidable objects draw their random choices with it.
int RandomIndex(int32_t& state, int n);
