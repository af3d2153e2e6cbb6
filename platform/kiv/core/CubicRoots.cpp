#include "kiv/core/CubicRoots.h"

#include <algorithm>
#include <cmath>

namespace KIV {

namespace {

// One Newton step on the cubic, kept only when it does not make the residual worse (near a double
// root the derivative vanishes).
double Polish(double x, double a, double b, double c) {
  const double f = ((x + a) * x + b) * x + c;
  const double d = (3.0 * x + 2.0 * a) * x + b;
  if (d == 0.0) return x;
  const double y = x - f / d;
  const double g = ((y + a) * y + b) * y + c;
  return std::fabs(g) <= std::fabs(f) ? y : x;
}

}  // namespace

int FindCubicRoots(float fa, float fb, float fc, float roots[3]) {
  if (!std::isfinite(fa) || !std::isfinite(fb) || !std::isfinite(fc)) return 0;
  const double a = fa, b = fb, c = fc;
  // x = t - a/3 gives the depressed cubic t^3 + p t + q = 0.
  const double shift = -a / 3.0;
  const double p = b - a * a / 3.0;
  const double q = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
  const double h = q * 0.5;
  const double k = p / 3.0;
  const double discriminant = h * h + k * k * k;
  // Rounding of the coefficients decides between one and three roots near a repeated root.
  const double tolerance = 1e-12 * (h * h + std::fabs(k * k * k)) + 1e-300;
  double found[3];
  int count = 0;
  if (discriminant > tolerance) {
    const double s = std::sqrt(discriminant);
    found[count++] = std::cbrt(-h + s) + std::cbrt(-h - s) + shift;
  } else if (discriminant >= -tolerance) {
    if (std::fabs(p) <= 1e-12 * (1.0 + a * a)) {
      found[count++] = shift;  // a triple root
    } else {
      // A double root and a simple one.
      const double u = std::cbrt(-h);
      found[count++] = 2.0 * u + shift;
      found[count++] = -u + shift;
    }
  } else {
    // Three real roots: the trigonometric form.
    const double r = std::sqrt(-k);
    const double phi = std::acos(std::clamp(-h / (r * r * r), -1.0, 1.0));
    for (int i = 0; i < 3; ++i) found[count++] = 2.0 * r * std::cos((phi - 2.0 * M_PI * i) / 3.0) + shift;
  }
  for (int i = 0; i < count; ++i) found[i] = Polish(found[i], a, b, c);
  std::sort(found, found + count);
  int distinct = 0;
  for (int i = 0; i < count; ++i) {
    const float value = static_cast<float>(found[i]);
    if (distinct > 0 && roots[distinct - 1] == value) continue;
    roots[distinct++] = value;
  }
  return distinct;
}

}  // namespace KIV
