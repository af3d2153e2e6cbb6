#include "genericlib/math/HalfFloat.h"

#include <bit>

uint16_t FloatToHalf(uint32_t floatBits) {
  const uint32_t sign = (floatBits >> 16) & 0x8000u;
  uint32_t exponent = (floatBits >> 23) & 0xFFu;
  uint32_t mantissa = (floatBits >> 13) & 0x3FFu;
  // Round on the highest dropped bit; a carry moves into the exponent.
  if (floatBits & 0x1000u) {
    ++mantissa;
    if (mantissa == 1024u) {
      mantissa = 0;
      ++exponent;
    }
  }
  if (exponent < 101u) return static_cast<uint16_t>(sign);
  if (exponent < 113u) return static_cast<uint16_t>(sign | ((mantissa | 1024u) >> (113u - exponent)));
  if (exponent <= 142u) return static_cast<uint16_t>(sign | ((exponent - 112u) << 10) | mantissa);
  if (exponent > 255u || (exponent == 255u && mantissa != 0)) return static_cast<uint16_t>(sign | 0x7FFFu);
  return static_cast<uint16_t>(sign | 0x7C00u);
}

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
