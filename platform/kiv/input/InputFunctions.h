#pragma once
// Shaping functions of one input axis: a dead zone at both ends and a response curve between them.
#include <cmath>

namespace KIV {

template <class R, class A>
class Function {
 public:
  virtual ~Function() = default;
  virtual R Evaluate(A x) const = 0;
};

// sign(x) * |x|^exponent.
class PowFunction : public Function<float, float> {
 public:
  explicit PowFunction(float exponent = 1.0f) : m_exponent(exponent) {}
  float Evaluate(float x) const override {
    const float magnitude = std::pow(std::fabs(x), m_exponent);
    return x < 0.0f ? -magnitude : magnitude;
  }
  void SetExponent(float exponent) { m_exponent = exponent; }
  float GetExponent() const { return m_exponent; }

 private:
  float m_exponent;
};

// Below the low bound the low output, at or above the high bound the high output, between them the
// curve of (x - low) / (high - low).
class InputFilteringFunction : public Function<float, float> {
 public:
  float Evaluate(float x) const override {
    if (x < m_low) return m_lowOutput;
    if (x >= m_high) return m_highOutput;
    return m_curve.Evaluate((x - m_low) / (m_high - m_low));
  }
  void SetBounds(float low, float high) {
    m_low = low;
    m_high = high;
  }
  void SetOutputs(float low, float high) {
    m_lowOutput = low;
    m_highOutput = high;
  }
  PowFunction& GetCurve() { return m_curve; }
  float GetLow() const { return m_low; }
  float GetHigh() const { return m_high; }

 private:
  float m_low = 0.0f;
  float m_high = 1.0f;
  float m_lowOutput = 0.0f;
  float m_highOutput = 1.0f;
  PowFunction m_curve;
};

}  // namespace KIV
