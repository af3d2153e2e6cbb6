#include "genericlib/math/MathHelpers.h"

#include <unistd.h>

#include <bit>
#include <cmath>
#include <ctime>

#include "os/PerformanceCounter.h"

float SinReal(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float CosReal(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float TanReal(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
float PowReal(float a, float b) { return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b))); }
float Atan2Real(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

// The float nearest 0.9999; both functions compare against it.
static constexpr double kSafeTrigBound = static_cast<double>(0.9999f);

float SafeAcos(float x) {
  if (static_cast<double>(x) < -kSafeTrigBound) return 3.1415927f;
  if (static_cast<double>(x) > kSafeTrigBound) return 0.0f;
  return static_cast<float>(std::acos(static_cast<double>(x)));
}

float SafeAsin(float x) {
  if (static_cast<double>(x) < -kSafeTrigBound) return -1.5707964f;
  if (static_cast<double>(x) > kSafeTrigBound) return 1.5707964f;
  return static_cast<float>(std::asin(static_cast<double>(x)));
}

float SignOf(const float* x) {
  if (*x > 0.0f) return 1.0f;
  if (*x == 0.0f) return 0.0f;
  return -1.0f;  // negative, or NaN
}

float ClampReal(float x, float low, float high) {
  if (x > high) return high;
  if (x < low) return low;
  return x;
}

// ---- Four-lane approximations ---------------------------------------------------------------------
// Each lane is computed alone in float arithmetic, in the order written, so the results do not depend
// on the instruction set.

// x minus the nearest whole number of turns (ties to even), so within [-pi, pi].
static float ReduceTurns(float x) {
  float q = x * 0.15915494f;
  // Beyond 2^23 every float is already an integer.
  if (std::fabs(q) < 8388608.0f) q = std::nearbyint(q);
  return x - q * 6.2831855f;
}

// first + c0 first x2 + c1 first x2^2 + ..., terms added in order.
static float TaylorSum(float first, float x2, const float (&coefficients)[11]) {
  float power = first;
  float sum = first;
  for (float c : coefficients) {
    power *= x2;
    sum += c * power;
  }
  return sum;
}

static float MathSinLane(float x) {
  // Odd Taylor coefficients (-1)^((n-1)/2) / n! for n = 3, 5, ..., 23, rounded to float.
  static constexpr float kCoefficients[11] = {
      -0.16666667f,    0.0083333338f,   -0.00019841270f, 2.7557319e-6f,   -2.5052108e-8f, 1.6059044e-10f,
      -7.6471636e-13f, 2.8114574e-15f, -8.2206351e-18f, 1.9572942e-20f, -3.8681703e-23f};
  x = ReduceTurns(x);
  return TaylorSum(x, x * x, kCoefficients);
}

static float MathCosLane(float x) {
  // Even Taylor coefficients (-1)^(n/2) / n! for n = 2, 4, ..., 22, rounded to float.
  static constexpr float kCoefficients[11] = {
      -0.5f,           0.041666668f,    -0.0013888889f,  2.4801588e-5f,  -2.755732e-7f,   2.0876756e-9f,
      -1.1470745e-11f, 4.7794773e-14f, -1.5619207e-16f, 4.1103176e-19f, -8.896791e-22f};
  x = ReduceTurns(x);
  return TaylorSum(1.0f, x * x, kCoefficients);
}

static float MathAtanLane(float x) {
  const float kTan15 = 0.26794919f;
  const float b = std::fabs(x);
  const bool reciprocal = b > 1.0f;
  const float c = reciprocal ? 1.0f / b : b;
  const bool shifted = c > kTan15;
  // (sqrt(3) c - 1) / (sqrt(3) + c), with sqrt(3) c written as 0.732.. c + c to keep precision.
  const float d = shifted ? (0.73205084f * c + c - 1.0f) / (1.7320508f + c) : c;
  float r = d;
  if (std::fabs(d) > 0.00024414063f) {
    const float e = d * d;
    const float p = ((-0.83758301f * e - 8.4946241f) * e - 20.505856f) * e - 13.688769f;
    const float qq = (((e + 15.024001f) * e + 59.578438f) * e + 86.157349f) * e + 41.066307f;
    r = d + d * e * p / qq;
  }
  float k = 0.0f;
  if (shifted) {
    k = reciprocal ? 1.0471976f : 0.52359879f;
  } else if (reciprocal) {
    k = 1.5707964f;
  }
  const float result = (reciprocal ? -r : r) + k;
  if (x <= -0x1p126f) return -1.5707964f;
  if (x >= 0x1p126f) return 1.5707964f;
  return x <= 0.0f ? -result : result;
}

static float MathAtan2Lane(float y, float x) {
  const float c = MathAtanLane(y / x);
  const bool negativeX = std::signbit(x);
  const float pi = std::copysign(3.1415927f, y);
  const float g = negativeX ? pi : std::copysign(0.0f, y);
  if (std::isinf(y)) {
    if (std::isfinite(x)) return std::copysign(1.5707964f, y);
    if (x > 0.0f) return std::copysign(0.78539819f, y);
    if (x < 0.0f) return std::copysign(2.3561945f, y);
    // y infinite and x NaN: the general case (NaN).
  } else {
    if (y == 0.0f) return g;
    if (std::isinf(x)) return g;
    if (x == 0.0f) return std::copysign(1.5707964f, y);
  }
  return negativeX ? c + pi : c;
}

KIV::GVector4 SinVec4(const KIV::GVector4& x) {
  return {MathSinLane(x.x), MathSinLane(x.y), MathSinLane(x.z), MathSinLane(x.w)};
}

KIV::GVector4 CosVec4(const KIV::GVector4& x) {
  return {MathCosLane(x.x), MathCosLane(x.y), MathCosLane(x.z), MathCosLane(x.w)};
}

KIV::GVector4 AtanVec4(const KIV::GVector4& x) {
  return {MathAtanLane(x.x), MathAtanLane(x.y), MathAtanLane(x.z), MathAtanLane(x.w)};
}

KIV::GVector4 Atan2Vec4(const KIV::GVector4& y, const KIV::GVector4& x) {
  return {MathAtan2Lane(y.x, x.x), MathAtan2Lane(y.y, x.y), MathAtan2Lane(y.z, x.z), MathAtan2Lane(y.w, x.w)};
}

// ---- Integers --------------------------------------------------------------------------------------

long double RatioInt64(uint64_t a, uint64_t b) {
  // x87 extended precision holds every 64-bit integer exactly.
  return static_cast<long double>(a) / static_cast<long double>(b);
}

uint64_t MakeUniqueSeed() {
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  const uint32_t ticks = static_cast<uint32_t>(os::MonotonicMilliseconds());
  const uint32_t low = static_cast<uint32_t>(getpid()) ^ std::rotl(ticks, 16) ^ static_cast<uint32_t>(now);
  return (now & 0xFFFFFFFF00000000ull) | low;
}
