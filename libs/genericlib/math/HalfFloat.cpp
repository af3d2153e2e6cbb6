#include "genericlib/math/HalfFloat.h"

#include <bit>

float HalfToFloat(uint16_t half) {
  const uint32_t exponent = (half >> 10) & 0x1Fu;
  const uint32_t mantissa = half & 0x3FFu;
  float value;
  if (exponent == 31u) {
    value = std::bit_cast<float>(mantissa != 0 ? 0x7FC00000u : 0x7F800000u);
  } else if (exponent > 0u) {
    // (M + 1024) * 2^(E - 25), exact: an 11-bit integer times a power of two.
    value = static_cast<float>(mantissa + 1024u) * std::bit_cast<float>((exponent + 102u) << 23);
  } else {
    value = static_cast<float>(mantissa) * 0x1p-24f;
  }
  return (half & 0x8000u) ? -value : value;
}
