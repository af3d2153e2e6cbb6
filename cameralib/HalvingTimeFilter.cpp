/*
 * Smooths a value by counting frame time into fixed steps, each closing a constant fraction of the
 * gap to the input. Update adds the frame's time to a leftover and steps forwards or backwards
 * until less than or exactly one step remains; GetValue then blends the last two states by that
 * leftover. A forward step pushes the state it drops onto a ring, and a backward step pops it
 * again. The damper shares only the factor formula.
 */
#include "cameralib/HalvingTimeFilter.h"

#include <cmath>

#include "cameralib/FilterValues.h"

using namespace cameralib::filter_values;

namespace {

// 1 - 0.5^(step / halving time), or 1 (no smoothing) when the halving time is not positive.
float HalvingFactor(float step, float halvingTime) {
  // A step of 0.1 with halving time 0.1 gives 0.5; a step of 0.2 gives 0.75, the same as two steps
  // of 0.1.
  return halvingTime > 0.0f ? 1.0f - std::pow(0.5f, step / halvingTime) : 1.0f;
}

}  // namespace

// The factor is computed from m_fStep and m_fHalvingTime, so both must stay declared before
// m_fFactor in the class.
template <class V>
THalvingTimeFilter<V>::THalvingTimeFilter()
    : m_fHalvingTime(0.1f), m_fStep(1.0f / 60.0f), m_fMaxStep(2.0f), m_fFactor(HalvingFactor(m_fStep, m_fHalvingTime)) {}

template <class V>
void THalvingTimeFilter<V>::SetHalvingTimes(float halvingTime, float step, float maxStep) {
  const bool changed = halvingTime != m_fHalvingTime || step != m_fStep;
  m_fHalvingTime = halvingTime;
  m_fStep = step;
  m_fMaxStep = maxStep;
  if (changed) m_fFactor = HalvingFactor(step, halvingTime);
}

template <class V>
void THalvingTimeFilter<V>::StepForward(const V& input) {
  // The ring grows only while the head stands at its end. After backward steps the head lies
  // inside the vector and old slots are reused; once full, the oldest state is overwritten.
  if (m_History.size() < kHistorySteps && m_uHistoryHead == m_History.size()) {
    m_History.push_back(m_Previous);
  } else {
    m_History[m_uHistoryHead] = m_Previous;
  }
  m_uHistoryHead = (m_uHistoryHead + 1) % kHistorySteps;
  if (m_uHistoryCount < kHistorySteps) m_uHistoryCount += 1;
  m_Previous = m_Current;
  m_Current = Plus(m_Current, Times(Minus(input, m_Current), m_fFactor));
}

template <class V>
void THalvingTimeFilter<V>::StepBackward(const V& input) {
  m_Current = m_Previous;
  if (m_uHistoryCount > 0) {
    m_uHistoryHead = (m_uHistoryHead + kHistorySteps - 1) % kHistorySteps;
    m_uHistoryCount -= 1;
    m_Previous = m_History[m_uHistoryHead];
    return;
  }
  m_Previous = Plus(m_Previous, Times(Minus(input, m_Previous), m_fFactor));
}

template <class V>
void THalvingTimeFilter<V>::Update(float dt, const V& u) {
  if (m_bReinit) {
    m_Previous = m_Current = m_LastInput = u;
    m_fLeftover = 0.0f;
    m_bReinit = false;
    ClearHistory();
  }
  // The cut keeps the sign, so a long rewind still runs backwards.
  if (std::fabs(dt) > m_fMaxStep) dt = std::copysign(m_fMaxStep, dt);
  if (!(m_fStep > 0.0f)) {
    // No internal step to count in (data gave 0 or less): one step per update, nothing left over.
    if (dt > 0.0f) StepForward(u);
    if (dt < 0.0f) StepBackward(u);
    m_fLeftover = 0.0f;
    m_LastInput = u;
    return;
  }
  // The input runs from the last update's towards this one's as the steps advance (backwards too:
  // the fraction counts the frame's length, not its sign).
  const float span = std::fabs(dt);
  float stepped = 0.0f;
  m_fLeftover += dt;
  // With step 0.25, no leftover and dt 0.625, two steps run at input fractions 0.4 and 0.8,
  // leaving 0.125, so GetValue reads halfway between the states.
  while (m_fLeftover > m_fStep) {
    m_fLeftover -= m_fStep;
    stepped += m_fStep;
    StepForward(Blend(m_LastInput, u, span > 0.0f ? stepped / span : 1.0f));
  }
  if (m_fLeftover < 0.0f) {
    do {
      stepped += m_fStep;
      StepBackward(Blend(m_LastInput, u, span > 0.0f ? stepped / span : 1.0f));
      m_fLeftover += m_fStep;
    } while (m_fLeftover < 0.0f);
  }
  m_LastInput = u;
}

template <class V>
V THalvingTimeFilter<V>::GetValue() const {
  if (!(m_fStep > 0.0f)) return m_Current;
  return Blend(m_Previous, m_Current, m_fLeftover / m_fStep);
}

template <class V>
void THalvingTimeFilter<V>::Reset(float halvingTime, const V& value) {
  SetHalvingTimes(halvingTime, 1.0f / 60.0f, m_fMaxStep);
  // The zero-length update snaps at once, so GetValue already returns the new value afterwards.
  m_bReinit = true;
  Update(0.0f, value);
}

template class THalvingTimeFilter<float>;
template class THalvingTimeFilter<KIV::GVector3>;

void HalvingTimeDamper::SetTimeStep(float dt) {
  m_fRiseFactor = HalvingFactor(dt, m_fRisingHalvingTime);
  m_fFallFactor = HalvingFactor(dt, m_fFallingHalvingTime);
  m_fTimeStep = dt;
}

float HalvingTimeDamper::Approach(float current, float target) const {
  // With rise 0.5 and fall 0.25, going from 2 to 6 gives 4, and from 6 to 2 gives 5.
  return current + (target - current) * (target > current ? m_fRiseFactor : m_fFallFactor);
}
