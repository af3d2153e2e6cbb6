#pragma once
// Float helpers around the runtime's trigonometry, the four-lane approximations used by quaternion
// interpolation, and a few integer helpers.
#include <cstdint>

#include "genericlib/math/GVector.h"

// Float in, float out, through the runtime's double-precision functions.
float SinReal(float x);
float CosReal(float x);
float TanReal(float x);
float PowReal(float a, float b);
float Atan2Real(float y, float x);

// acos / asin that never call the runtime near the ends of the range, where input that has drifted
// just past +-1 would give NaN: beyond +-0.9999 (the float nearest it) they give the end values.
float SafeAcos(float x);
float SafeAsin(float x);

// -1 when x < 0, +1 when x > 0, 0 for either zero; a NaN gives -1.
float SignOf(const float* x);

// high when x > high, else low when x < low, else x. The upper bound is tested first, so with low above
// high a value above high still gives high.
float ClampReal(float x, float low, float high);

// Four-lane approximations: every lane is computed on its own with the fixed constants, so results
// are the same on every machine.
//   SinVec4: reduced to [-pi, pi], then the odd Taylor series up to x^23, terms added in order.
//   CosVec4: the same reduction, then the even Taylor series up to x^22.
//   AtanVec4: reduced by the reciprocal and by 30 degrees, then a rational approximation.
//   Atan2Vec4: AtanVec4(y / x) corrected for the quadrant, with the usual results for zeros and
//   infinities.
KIV::GVector4 SinVec4(const KIV::GVector4& x);
KIV::GVector4 CosVec4(const KIV::GVector4& x);
KIV::GVector4 AtanVec4(const KIV::GVector4& x);
KIV::GVector4 Atan2Vec4(const KIV::GVector4& y, const KIV::GVector4& x);

// a / b of two unsigned 64-bit integers in extended precision.
long double RatioInt64(uint64_t a, uint64_t b);

// A seed for match making: high word the high word of the calendar time (seconds), low word the
// process id ^ (the millisecond tick count rotated by 16 bits) ^ the low word of the calendar time.
uint64_t MakeUniqueSeed();

inline int32_t XorInt(int32_t a, int32_t b) { return a ^ b; }
