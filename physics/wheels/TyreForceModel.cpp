/*
 * Pure functions of their arguments that keep nothing between calls. Contact speeds become a slip
 * ratio and a slip angle, ComputeTraction merges the two into one combined slip, reads the grip
 * curves there through EvaluateGrip and scales them by the load. IntegrateSpin then turns the
 * torques on the wheel into its new spin.
 */
#include "physics/wheels/TyreForceModel.h"

#include <algorithm>
#include <cmath>

namespace Physics {
namespace TyreForceModel {

namespace {
constexpr float kReducedGripSlip = 2.0f;  // slip where the grip has fallen to peak × reduction
}

float EvaluateGrip(const Grip& grip, float s) {
  const float peak = grip.peakValue;
  const float threshold = grip.slipThreshold;
  const float magnitude = std::fabs(s);
  if (magnitude < threshold) {
    // u runs from 0 to 1 as s goes from -threshold to threshold, so the cubic gives -peak, 0 at s
    // = 0 and peak; half the threshold gives u = 0.75 and 0.6875 of the peak.
    const float u = (threshold + s) / (2.0f * threshold);
    return peak * (6.0f * u * u - 4.0f * u * u * u - 1.0f);
  }
  const float sign = s >= 0.0f ? 1.0f : -1.0f;
  const float reduced = peak * grip.gripReduction;
  // A threshold of 2 or more leaves no room for the fall, and this exit keeps the division below
  // from a zero or negative span.
  if (magnitude > kReducedGripSlip || !(threshold < kReducedGripSlip)) return sign * reduced;
  const float v = (magnitude - threshold) / (kReducedGripSlip - threshold);
  const float w = 3.0f * v * v - 2.0f * v * v * v;
  return sign * ((1.0f - w) * peak + w * reduced);
}

Traction ComputeTraction(float a, float b, float slipCorrection, const Grip& longitudinal, const Grip& side,
                         bool longitudinalOnly, float load) {
  Traction t;
  const float cs = std::sqrt(a * a + b * b) / (std::fabs(b) * slipCorrection + 1.0f);
  t.combinedSlip = std::isfinite(cs) ? cs : 0.0f;
  t.longitudinalSlip = std::clamp(t.combinedSlip - longitudinal.slipThreshold, 0.0f, 1.0f);
  const float gl = EvaluateGrip(longitudinal, t.combinedSlip);
  float gs;
  if (longitudinalOnly) {
    t.sideSlip = t.longitudinalSlip;
    gs = gl;
  } else {
    t.sideSlip = std::clamp(std::fabs(t.combinedSlip) - side.slipThreshold, 0.0f, 1.0f);
    gs = EvaluateGrip(side, t.combinedSlip);
  }
  t.longitudinalForce = gl * load;
  t.sideForce = gs * load;
  if (t.combinedSlip > 0.001f) {
    // The grip is shared out by the slip's direction: a = 0.3 and b = 0.4 without correction
    // combine to 0.5, giving 0.8 forward and 0.6 sideways. A correction above 0 shrinks the
    // combined slip, so b / combinedSlip can pass 1 and is clamped.
    t.longitudinalForce *= std::clamp(b / t.combinedSlip, -1.0f, 1.0f);
    t.sideForce *= a / t.combinedSlip;
  }
  t.slip = std::max(t.longitudinalSlip, t.sideSlip);
  return t;
}

float EffectiveLoad(float load, float normalY, float normalFactor) {
  return (1.0f - (1.0f - std::fabs(normalY)) * normalFactor) * load;
}

float NewModelVelocityScale(float v) { return v > 3.0f ? 1.0f / v : 1.0f / (0.25f * v * v + 1.0f); }

float NewModelLowSpeedFactor(float longitudinalSpeed) {
  const float a = std::fabs(longitudinalSpeed);
  return a < 3.0f ? a * 0.9f / 3.0f + 0.1f : 1.0f;
}

float SlipRatioOld(float longitudinalSpeed, float longitudinalRelativeSpeed, float longitudinalGripSlip) {
  const float a = std::fabs(longitudinalSpeed);
  const float b = std::fabs(longitudinalRelativeSpeed);
  if (a < 0.5f) return b / 3.0f * longitudinalGripSlip;
  // The deduction fades out with speed: 0.45 at a speed of 2 and 0 at 4, where it meets the plain
  // ratio without a step.
  const float c = a < 4.0f ? (std::cos(a * 3.14159265f / 4.0f) + 1.0f) * 0.45f : 0.0f;
  return std::max(b / a - c, 0.0f);
}

float SlipAngleOld(float longitudinalSpeed, float sideSpeed, float groundPlaneSpeedSquared) {
  if (std::fabs(longitudinalSpeed) > 0.01f && groundPlaneSpeedSquared > 0.001f) {
    return -std::atan2(sideSpeed, std::fabs(longitudinalSpeed));
  }
  return 0.0f;
}

float IntegrateSpin(float spin, float torque, float brakeTorque, float inertia, float dt) {
  if (!(inertia > 0.0f)) return spin;
  float alpha = 0.0f;
  if (!(std::fabs(spin) < 0.001f && std::fabs(torque) - brakeTorque < 0.1f)) {
    alpha = (spin >= 0.0f ? torque - brakeTorque : torque + brakeTorque) / inertia;
  }
  const float delta = alpha * dt;
  float next = spin + delta;
  // Spin 1 with an acceleration of -10 over 0.2 would end at -1; with the brake on it ends at 0.
  // Without brake torque the spin may pass through zero.
  if (brakeTorque > 0.0f && delta * spin < 0.0f && next * spin < 0.0f) next = 0.0f;
  return next;
}

}  // namespace TyreForceModel

float TyreProperties::GripProperties::Grip::Evaluate(float s) const { return TyreForceModel::EvaluateGrip(*this, s); }

}  // namespace Physics
