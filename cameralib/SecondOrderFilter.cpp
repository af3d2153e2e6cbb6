#include "cameralib/SecondOrderFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cameralib/FilterValues.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"

using namespace cameralib::filter_values;

namespace {
// More internal steps than this in one update are not integrated one by one.
constexpr float kMaxStepsPerUpdate = 4096.0f;
// The internal steps are explicit, w s being 0.035 pi whatever the frequency: with a combined damping
// fv + fc above about 4.44 each step overshoots further than the last; near it the overshoot dies
// away only slowly. Records ask for far less (below 1.5).
constexpr float kMaxDamping = 4.0f;
// Run backwards, the mirrored friction feeds the motion: a high frequency with strong damping
// multiplies a small mismatch many times over in one frame. No retraced camera state lies this far
// from its target; a filter that gets there starts again on the target.
constexpr float kMaxDeviation = 1e4f;
}  // namespace

template <class V>
void TSecondOrderFilter<V>::SetParams(const filters::SecondOrderFilterConfig& config) {
  m_fOmega = config.m_fNaturalFrequency * 3.1415927f;
  m_fStep = 0.035f / config.m_fNaturalFrequency;
  // A negative friction or correction factor feeds the motion instead of damping it, and too much
  // damping overshoots (above): either way the filter runs off to infinity within a few seconds.
  // Such records damp as much as the steps allow, the two factors in their own proportion.
  float friction = std::isnan(config.m_fViscousFrictionFactor) ? 0.0f : std::max(0.0f, config.m_fViscousFrictionFactor);
  float correction = std::isnan(config.m_fCorrectionFactor) ? 0.0f : std::max(0.0f, config.m_fCorrectionFactor);
  if (friction + correction > kMaxDamping) {
    if (std::isinf(friction) || std::isinf(correction)) {
      friction = std::isinf(friction) ? (std::isinf(correction) ? 0.5f : 1.0f) : 0.0f;
      correction = 1.0f - friction;
    } else {
      const float sum = friction + correction;
      friction /= sum;
      correction /= sum;
    }
    friction *= kMaxDamping;
    correction *= kMaxDamping;
  }
  m_fViscousFriction = friction;
  m_fCorrection = correction;
}

template <class V>
void TSecondOrderFilter<V>::Reset(const V& position, const V& velocity) {
  const V acceleration = Times(velocity, -4.0f * m_fOmega * m_fViscousFriction);
  m_Position = m_Target = m_StepPositions[0] = m_StepPositions[1] = position;
  m_Velocity = m_TargetVelocity = m_StepVelocities[0] = m_StepVelocities[1] = velocity;
  m_Acceleration = m_StepAccelerations[0] = m_StepAccelerations[1] = acceleration;
  m_fLeftover = 0.0f;
  m_bBackward = false;
}

template <class V>
void TSecondOrderFilter<V>::Integrate(float sigma, const V& target, const V& targetVelocity) {
  const float d = std::fabs(sigma);
  const bool back = sigma < 0.0f;
  // Backwards the motion is mirrored in time: velocities, the acceleration and friction change sign.
  const float flip = back ? -1.0f : 1.0f;
  const V v = Times(m_Velocity, flip);
  const V a = Times(m_Acceleration, flip);
  const V vt = Times(targetVelocity, flip);
  const float fv = m_fViscousFriction * flip;
  m_Position = Plus(m_Position, Plus(Times(v, d), Times(a, d * d * 0.5f)));
  const V force = Plus(Plus(Times(Minus(m_Position, target), m_fOmega), Times(v, fv)),
                       Times(Minus(v, vt), m_fCorrection));
  const V next = Times(force, -4.0f * m_fOmega);
  m_Velocity = Times(Plus(v, Times(Plus(a, next), d * 0.5f)), flip);
  m_Acceleration = Times(next, flip);
}

template <class V>
void TSecondOrderFilter<V>::LoadStep(int i) {
  m_Position = m_StepPositions[i];
  m_Velocity = m_StepVelocities[i];
  m_Acceleration = m_StepAccelerations[i];
}

template <class V>
void TSecondOrderFilter<V>::StoreStep(int i) {
  m_StepPositions[i] = m_Position;
  m_StepVelocities[i] = m_Velocity;
  m_StepAccelerations[i] = m_Acceleration;
}

template <class V>
V TSecondOrderFilter<V>::Update(float dt, const V& target, const V& targetVelocity) {
  if (!(m_fStep > 0.0f) || std::isinf(m_fStep)) {
    // Natural frequency of 0 or less: no usable internal step, the target passes through.
    m_Position = m_Target = target;
    m_Velocity = m_TargetVelocity = targetVelocity;
    m_Acceleration = V{};
    return m_Position;
  }
  const bool back = dt < 0.0f;
  if (back != m_bBackward) {
    // The step after the last whole one becomes the last whole one of the other direction.
    std::swap(m_StepPositions[0], m_StepPositions[1]);
    std::swap(m_StepVelocities[0], m_StepVelocities[1]);
    std::swap(m_StepAccelerations[0], m_StepAccelerations[1]);
    m_bBackward = back;
    m_fLeftover = m_fStep - m_fLeftover;
  }
  if (std::fabs(dt) < 1e-10f) return m_Position;
  const float sigma = back ? -m_fStep : m_fStep;
  LoadStep(0);
  const float total = m_fLeftover + std::fabs(dt);
  if (!(total / m_fStep <= kMaxStepsPerUpdate)) {
    // A natural frequency so high that the frame holds more steps than can be counted (or a step too
    // small to subtract): the filter settles within the frame, the target passes.
    m_Position = m_Target = m_StepPositions[0] = m_StepPositions[1] = target;
    m_Velocity = m_TargetVelocity = m_StepVelocities[0] = m_StepVelocities[1] = targetVelocity;
    m_Acceleration = m_StepAccelerations[0] = m_StepAccelerations[1] = V{};
    m_fLeftover = 0.0f;
    return m_Position;
  }
  float rest = total;
  while (rest >= m_fStep) {
    rest -= m_fStep;
    // The target moves linearly from this update's back to the last update's as the steps advance.
    const float w = rest / total;
    Integrate(sigma, Blend(target, m_Target, w), Blend(targetVelocity, m_TargetVelocity, w));
  }
  m_fLeftover = rest;
  StoreStep(0);
  Integrate(sigma, target, targetVelocity);
  StoreStep(1);
  const float f = rest / m_fStep;
  m_Position = Blend(m_StepPositions[0], m_StepPositions[1], f);
  m_Velocity = Blend(m_StepVelocities[0], m_StepVelocities[1], f);
  m_Acceleration = Blend(m_StepAccelerations[0], m_StepAccelerations[1], f);
  m_Target = target;
  m_TargetVelocity = targetVelocity;
  if (!(Largest(Minus(m_Position, target)) <= kMaxDeviation) || !(Largest(m_Velocity) < 1e30f) ||
      !(Largest(m_Acceleration) < 1e30f)) {
    Reset(target, targetVelocity);
  }
  return m_Position;
}

template <class V>
V TSecondOrderFilter<V>::Track(float dt, const V& target) {
  if (std::fabs(dt) < 1e-7f) return m_Position;
  return Update(dt, target, Times(Minus(target, m_Target), 1.0f / dt));
}

template class TSecondOrderFilter<float>;
template class TSecondOrderFilter<KIV::GVector2>;
template class TSecondOrderFilter<KIV::GVector3>;

void SmorzerState::Reset() { *this = SmorzerState(); }

void SecondOrderVector2Filter::Shift(const KIV::GVector2& p) {
  const KIV::GVector2 d = Minus(p, m_Position);
  m_StepPositions[0] = Plus(m_StepPositions[0], d);
  m_StepPositions[1] = Plus(m_StepPositions[1], d);
  m_Position = p;
}
