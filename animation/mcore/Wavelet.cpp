/*
 * Runs multi-level wavelet transforms in place by repeating one step over a prefix of the data
 * that shrinks going forward and grows going back. Transform and InverseTransform pick the prefix
 * lengths, and the derived classes supply the single step for Haar, D4 or CDF 9/7. A step arranges
 * its values in the object's scratch buffer and copies them back, because writing straight into
 * data would overwrite inputs still to be read. Both directions need the same n.
 */
#include "animation/mcore/Wavelet.h"

#include <cmath>

namespace MCore {

namespace {

// Set up in declaration order, so these two have to stay above the coefficients that use them.
const double kSqrt3 = std::sqrt(3.0);
const double kD4Denominator = 4.0 * std::sqrt(2.0);
// Low-pass 0.4829629, 0.8365163, 0.2241439, -0.1294095 at full precision.
const float kH0 = static_cast<float>((1.0 + kSqrt3) / kD4Denominator);
const float kH1 = static_cast<float>((3.0 + kSqrt3) / kD4Denominator);
const float kH2 = static_cast<float>((3.0 - kSqrt3) / kD4Denominator);
const float kH3 = static_cast<float>((1.0 - kSqrt3) / kD4Denominator);

const float kInvSqrt2 = static_cast<float>(1.0 / std::sqrt(2.0));

constexpr float kLiftA = -1.586134342f;
constexpr float kLiftB = -0.05298011854f;
constexpr float kLiftG = 0.8829110762f;
constexpr float kLiftD = 0.4435068522f;
constexpr float kLiftK = 1.149604398f;

// One lifting pass over the odd (start 1) or even (start 0) values, mirrored at the ends.
void Lift(float* x, uint32_t n, uint32_t start, float c) {
  for (uint32_t i = start; i < n; i += 2) {
    // At i = 0 the right neighbour counts twice, and at the last odd index the left one does: with
    // n = 4, x[3] takes x[2] + x[2].
    const float left = i > 0 ? x[i - 1] : x[i + 1];
    const float right = i + 1 < n ? x[i + 1] : x[i - 1];
    x[i] += c * (left + right);
  }
}

}  // namespace

float* Wavelet::Scratch(uint32_t n) {
  // The buffer only grows, and its old contents don't matter since a step writes t before reading
  // it.
  if (m_scratch.GetLength() < n) {
    m_scratch.Resize(n);
  }
  return m_scratch.GetPtr();
}

void Wavelet::Transform(float* data, uint32_t n) {
  if (!data) {
    return;
  }
  // For n = 16 the lengths are 16, 8 and 4; each step after the first works on the approximations
  // left in the first half.
  for (uint32_t length = n; length > 3; length /= 2) {
    PartialTransform(data, length);
  }
}

void Wavelet::InverseTransform(float* data, uint32_t n) {
  if (!data) {
    return;
  }
  for (uint32_t length = 4; length <= n; length *= 2) {
    PartialInverseTransform(data, length);
  }
}

void HaarWavelet::PartialTransform(float* data, uint32_t n) {
  float* t = Scratch(n);
  const uint32_t half = n / 2;
  for (uint32_t i = 0; i < half; ++i) {
    // The pair 3 and 1 gives about 2.828 and 1.414; the same factor in the inverse brings back 3
    // and 1.
    t[i] = (data[2 * i] + data[2 * i + 1]) * kInvSqrt2;
    t[half + i] = (data[2 * i] - data[2 * i + 1]) * kInvSqrt2;
  }
  for (uint32_t i = 0; i < n; ++i) data[i] = t[i];
}

void HaarWavelet::PartialInverseTransform(float* data, uint32_t n) {
  float* t = Scratch(n);
  const uint32_t half = n / 2;
  for (uint32_t i = 0; i < half; ++i) {
    t[2 * i] = (data[i] + data[half + i]) * kInvSqrt2;
    t[2 * i + 1] = (data[i] - data[half + i]) * kInvSqrt2;
  }
  for (uint32_t i = 0; i < n; ++i) data[i] = t[i];
}

void D4Wavelet::PartialTransform(float* data, uint32_t n) {
  float* t = Scratch(n);
  const uint32_t half = n / 2;
  for (uint32_t i = 0; i < half; ++i) {
    const float a = data[2 * i];
    const float b = data[2 * i + 1];
    // The last pair wraps to the start: with n = 4 and i = 1, c and d are data[0] and data[1].
    const float c = data[(2 * i + 2) % n];
    const float d = data[(2 * i + 3) % n];
    t[i] = kH0 * a + kH1 * b + kH2 * c + kH3 * d;
    t[half + i] = kH3 * a - kH2 * b + kH1 * c - kH0 * d;
  }
  for (uint32_t i = 0; i < n; ++i) data[i] = t[i];
}

void D4Wavelet::PartialInverseTransform(float* data, uint32_t n) {
  float* t = Scratch(n);
  const uint32_t half = n / 2;
  // Cleared first because each output is summed from two values of i.
  for (uint32_t i = 0; i < n; ++i) t[i] = 0.0f;
  // The transpose of the forward step (the step is orthogonal).
  for (uint32_t i = 0; i < half; ++i) {
    const float s = data[i];
    const float w = data[half + i];
    t[2 * i] += kH0 * s + kH3 * w;
    t[2 * i + 1] += kH1 * s - kH2 * w;
    t[(2 * i + 2) % n] += kH2 * s + kH1 * w;
    t[(2 * i + 3) % n] += kH3 * s - kH0 * w;
  }
  for (uint32_t i = 0; i < n; ++i) data[i] = t[i];
}

void CDF97Wavelet::PartialTransform(float* data, uint32_t n) {
  Lift(data, n, 1, kLiftA);
  Lift(data, n, 0, kLiftB);
  Lift(data, n, 1, kLiftG);
  Lift(data, n, 0, kLiftD);
  float* t = Scratch(n);
  const uint32_t half = n / 2;
  for (uint32_t i = 0; i < half; ++i) {
    t[i] = data[2 * i] / kLiftK;
    t[half + i] = data[2 * i + 1] * kLiftK;
  }
  for (uint32_t i = 0; i < n; ++i) data[i] = t[i];
}

void CDF97Wavelet::PartialInverseTransform(float* data, uint32_t n) {
  float* t = Scratch(n);
  const uint32_t half = n / 2;
  for (uint32_t i = 0; i < half; ++i) {
    t[2 * i] = data[i] * kLiftK;
    t[2 * i + 1] = data[half + i] / kLiftK;
  }
  for (uint32_t i = 0; i < n; ++i) data[i] = t[i];
  // The lifting passes are undone last to first with the sign turned. A pass changes one parity
  // and reads only the other, so the same amount can be taken off again.
  Lift(data, n, 0, -kLiftD);
  Lift(data, n, 1, -kLiftG);
  Lift(data, n, 0, -kLiftB);
  Lift(data, n, 1, -kLiftA);
}

Wavelet* CreateWavelet(uint32_t type) {
  switch (type) {
    case Wavelet::TYPE_HAAR:
      return new HaarWavelet;
    case Wavelet::TYPE_D4:
      return new D4Wavelet;
    case Wavelet::TYPE_CDF97:
      return new CDF97Wavelet;
    default:
      return nullptr;
  }
}

}  // namespace MCore
