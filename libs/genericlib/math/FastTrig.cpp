/*
 * Approximates sine by a corrected parabola and builds cosine on it; arc sine is a short
 * polynomial.
 */
#include "genericlib/math/FastTrig.h"

#include <cmath>

float FastSin(float x) {
  const double xd = x;
  const float y = float(1.2732395f * xd - 0.4052847f * xd * std::fabs(xd));
  const double yd = y;
  return float(yd + 0.225 * (yd * std::fabs(yd) - yd));
}

float FastCos(float x) {
  float t = x + 1.5707964f;
  // For x = 3, t is 4.571 and wraps to -1.712.
  if (t > 3.1415927f) t -= 6.2831855f;
  return FastSin(t);
}

float FastASin(float x) {
  const float s = x * x;
  return x * (1.0f + s * (0.16666667f + 0.075f * s));
}
