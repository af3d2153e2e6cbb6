#pragma once
// Spring-damper filters that follow a target position and velocity, in fixed internal steps, and run
// backwards exactly when the clock does.
//
// The acceleration law: a = -4 w (w (x - target) + fv v + fc (v - target velocity)), with the angular
// frequency w = pi f and the internal step s = 0.035 / f from the natural frequency f. The filter keeps
// the states at the last whole internal step and one step later and blends them by the leftover time.
// A backward update swaps the two stored states, so a step back lands on the earlier whole step.
//
// A natural frequency of 0 or less (camera data) has no usable internal step: such a filter passes
// its target through unfiltered. A negative friction or correction factor counts as 0, and the two
// together damp at most 4 (much more would make the steps diverge). Run backwards, damping becomes
// its opposite; a filter that runs 10 km from its target (or to a non-finite state) that way starts
// again on it.
#include "genericlib/math/GVector.h"

namespace filters {
struct SecondOrderFilterConfig;
}

template <class V>
class TSecondOrderFilter {
 public:
  // w = f pi, s = 0.035 / f, fv and fc from the record (each at least 0, together at most 4).
  void SetParams(const filters::SecondOrderFilterConfig& config);
  // x, the target and both stored positions = position; the velocities = velocity; the accelerations
  // = -4 w fv velocity (the law with the target on the state), so a reset on a moving target does not
  // jerk. Leftover 0, forward.
  void Reset(const V& position, const V& velocity);
  // One internal step of signed length sigma towards the target.
  void Integrate(float sigma, const V& target, const V& targetVelocity);
  // Advances by dt (negative: backwards); returns the position. |dt| below 1e-10 changes nothing but
  // the direction.
  V Update(float dt, const V& target, const V& targetVelocity);
  // Update with the target's velocity taken from its change since the last call over dt; below
  // 1e-7 s the position stays.
  V Track(float dt, const V& target);

  V m_Position{};
  V m_Velocity{};
  V m_Acceleration{};
  V m_Target{};
  V m_TargetVelocity{};
  // [0] the last whole internal step, [1] one step later.
  V m_StepPositions[2]{};
  V m_StepVelocities[2]{};
  V m_StepAccelerations[2]{};
  float m_fLeftover = 0.0f;
  float m_fOmega = 0.0f;
  float m_fStep = 0.0f;
  float m_fViscousFriction = 0.0f;
  float m_fCorrection = 0.0f;
  bool m_bBackward = false;

 protected:
  void LoadStep(int i);
  void StoreStep(int i);
};

class SecondOrderVectorFilter final : public TSecondOrderFilter<KIV::GVector3> {};

// The scalar twin (angles, distances).
class SmorzerState final : public TSecondOrderFilter<float> {
 public:
  using TSecondOrderFilter<float>::Reset;
  // Everything zero, coefficients included.
  void Reset();
};

// The 2D twin (screen positions).
class SecondOrderVector2Filter final : public TSecondOrderFilter<KIV::GVector2> {
 public:
  // The reference point jumped to p: both stored positions move by p - x, then x = p; velocities and
  // accelerations stay.
  void Shift(const KIV::GVector2& p);
};
