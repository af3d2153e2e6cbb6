#pragma once
// Half-precision floats (IEEE 754 binary16: sign, 5 exponent bits with bias 15, 10 mantissa bits), used
// to pack values into race-session data.
//
// FloatToHalf rounds by the highest dropped bit alone (halfway cases go away from zero), truncates
// subnormal results without further rounding, and keeps the NaN test on the rounded mantissa: a NaN
// whose payload lies only in the dropped bits becomes an infinity. Packed data depends on exactly these
// values.
#include <cstdint>

// Inline: vertex writers convert two texture coordinates per vertex.
inline uint16_t FloatToHalf(uint32_t floatBits) {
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
float HalfToFloat(uint16_t half);
