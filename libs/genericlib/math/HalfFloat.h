#pragma once
// Half-precision floats (IEEE 754 binary16: sign, 5 exponent bits with bias 15, 10 mantissa bits), used
// to pack values into race-session data.
//
// FloatToHalf rounds by the highest dropped bit alone (halfway cases go away from zero), truncates
// subnormal results without further rounding, and keeps the NaN test on the rounded mantissa: a NaN
// whose payload lies only in the dropped bits becomes an infinity. Packed data depends on exactly these
// values.
#include <cstdint>

uint16_t FloatToHalf(uint32_t floatBits);
float HalfToFloat(uint16_t half);
