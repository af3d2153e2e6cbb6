#pragma once
// First-order lag filters described by a halving time, stepping in fixed internal steps so that their
// response does not depend on the frame rate, and able to run exactly backwards when the game clock
// does (rewound replays).
//
// Each internal step of length s moves the state towards the input by k = 1 - 0.5^(s / h): the gap
// halves every h seconds. A halving time of 0 or less means no smoothing (k = 1). The input is
// interpolated across the frame from the last update's input to this one's; the output read through
// GetValue lies between the last two internal states by the leftover time.
//
// Running backwards restores the states the forward steps passed through, kept in a history of the
// last kHistorySteps internal steps: inverting a step divides the gap by 1 - k, which amplifies every
// rounding error and loses the start of a transient once the state has reached its input. Beyond the
// history a backward step moves towards the input like a forward one, so it never diverges.
#include <vector>

#include "genericlib/math/GVector.h"

template <class V>
class THalvingTimeFilter {
 public:
  // h = 0.1 s, s = 1/60 s, L = 2 s, k from them; states zero, re-initialise flag clear.
  THalvingTimeFilter();

  // Stores h, s and the largest frame step L; k is recomputed when h or s changes.
  void SetHalvingTimes(float halvingTime, float step, float maxStep);
  // Advances by dt (negative: backwards) towards input u. A frame step beyond L is cut to L. With an
  // internal step of 0 or less the filter makes one step per update.
  void Update(float dt, const V& u);
  // x0 + (x1 - x0) a / s.
  V GetValue() const;
  // Halving time h with the internal step 1/60 (L kept); every state takes value.
  void Reset(float halvingTime, const V& value);
  // The next Update snaps to its input.
  void RequestReinit() { m_bReinit = true; }

  float m_fHalvingTime;
  float m_fStep;
  float m_fMaxStep;
  float m_fFactor;
  float m_fLeftover = 0.0f;
  V m_LastInput{};
  V m_Previous{};
  V m_Current{};
  bool m_bReinit = false;

  // Sixty seconds of internal steps at 1/60 s.
  static constexpr unsigned kHistorySteps = 3600;
  unsigned GetHistoryCount() const { return m_uHistoryCount; }

 private:
  void StepForward(const V& input);
  void StepBackward(const V& input);
  void ClearHistory() { m_uHistoryCount = 0; }

  std::vector<V> m_History;  // ring of earlier m_Previous values, grown on demand
  unsigned m_uHistoryHead = 0;  // slot of the next push
  unsigned m_uHistoryCount = 0;
};

class HalvingTimeFilter final : public THalvingTimeFilter<float> {};
class HalvingTimeVectorFilter final : public THalvingTimeFilter<KIV::GVector3> {};

// Two per-frame factors from a rising and a falling halving time: the owner moves a value towards a
// larger new value by the rise factor and towards a smaller one by the fall factor.
class HalvingTimeDamper {
 public:
  // rise = 1 - 0.5^(dt / rising halving time), fall likewise; each 1 when its halving time is not
  // positive. Keeps dt.
  void SetTimeStep(float dt);
  // current moved towards target by the rise or the fall factor.
  float Approach(float current, float target) const;

  float m_fRiseFactor = 1.0f;
  float m_fFallFactor = 1.0f;
  float m_fTimeStep = 0.0f;
  float m_fRisingHalvingTime = 0.0f;
  float m_fFallingHalvingTime = 0.0f;
};
