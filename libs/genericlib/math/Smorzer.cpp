/*
 * Computes a spring's acceleration from constants that Derive must refresh after a change of k or
 * d, and drives a mover to rest at a target. MoveTowards keeps no plan between steps: TimeToReach
 * compares a start with +A against one with -A afresh, so the target may change from call to call.
 */
#include "genericlib/math/Smorzer.h"

#include <cmath>

void Smorzer::Derive() {
  if (k == 0.0f) return;
  sigma = -d * 0.5f;
  const float disc = k - d * d * 0.25f;
  if (disc > 0.0f) {
    omegaD = std::sqrt(disc);
    p = std::sqrt(sigma * sigma + omegaD * omegaD);
    q = std::atan2(omegaD, sigma);
  } else if (disc < 0.0f) {
    // Only the sign of omegaD marks the regime; the two real roots go to p and q.
    omegaD = disc;
    const float r = std::sqrt(-disc);
    p = sigma + r;
    q = sigma - r;
  } else {
    omegaD = 0.0f;
  }
}

float Smorzer::Step(float target) {
  if (k == 0.0f) return 0.0f;
  // x stays shifted afterwards; unless the caller sets it again, the next call subtracts target
  // twice.
  x -= target;
  if (omegaD > 0.0f) {
    const float b = (v - sigma * x) / omegaD;
    const float phi = std::atan2(x, b);
    const float amplitude = std::sqrt(b * b + x * x);
    return amplitude * p * (omegaD * std::cos(phi + q) + sigma * std::sin(phi + q));
  }
  if (omegaD < 0.0f) return (p * p * (v - x * q) + q * q * (x * p - v)) / (p - q);
  return -d * v - k * x;
}

namespace {

constexpr float kNoProfile = 1e10f;

// The faster of the two profiles that start with acceleration acc; its switch time goes to switchTime.
float FastestProfile(float acc, float v, float delta, float& switchTime) {
  switchTime = 0.0f;
  const float disc = 2.0f * v * v + 4.0f * acc * delta;
  // Rounding can turn a zero slightly negative when braking alone just reaches the target; that
  // still counts as a profile.
  if (disc < -0.0001f) return kNoProfile;
  const float root = disc > 0.0f ? std::sqrt(disc) : 0.0f;
  // With acc = 2, v = 0 and delta = 2, root is 4, giving t = 2 and a switch at 1.
  const float candidates[2] = {(root - v) / acc, (-v - root) / acc};
  float best = kNoProfile;
  for (const float t : candidates) {
    if (t < 0.0f) continue;
    const float s = (acc * t - v) / (2.0f * acc);
    if (s < 0.0f || s > t || t >= best) continue;
    best = t;
    switchTime = s;
  }
  return best;
}

}  // namespace

float ConstantAccelerationMover::TimeToReach(float target, float& switchTime) const {
  switchTime = 0.0f;
  // Without any acceleration there is no profile: the mover stays where it is.
  if (!(A > 0.0f)) return 0.0f;
  const float delta = target - x;
  float switchUp = 0.0f;
  float switchDown = 0.0f;
  const float up = FastestProfile(A, v, delta, switchUp);
  const float down = FastestProfile(-A, v, delta, switchDown);
  // Pure braking fits both starts, with the switch at the very end or at 0; such a tie goes to -A.
  if (down <= up) {
    if (down == kNoProfile) return 0.0f;
    switchTime = switchDown;
    return -down;
  }
  switchTime = switchUp;
  return up;
}

float ConstantAccelerationMover::MoveTowards(float target, float dt) {
  a = 0.0f;
  if (dt == 0.0f) return x;
  float s = 0.0f;
  const float total = TimeToReach(target, s);
  if (total == 0.0f) return x;
  const float acc = total > 0.0f ? A : -A;
  float t = std::fabs(total);
  if (dt >= t) {
    v = 0.0f;
    x = target;
  } else if (dt < s) {
    x = x + v * dt + acc * dt * dt * 0.5f;
    v = v + acc * dt;
    a = acc;
    return x;
  } else {
    // Past the switch, the state is worked back from the arrival at rest; rest is negative here.
    const float rest = dt - t;
    x = target - acc * rest * rest * 0.5f;
    v = -acc * rest;
    t = dt;
  }
  // Mean of acc held for s and -acc for t - s; on arrival t is the arrival time, not dt.
  a = (2.0f * s / t - 1.0f) * acc;
  return x;
}
