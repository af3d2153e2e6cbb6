/*
 * Two filters smooth the direction of a target vector on the unit sphere and give the result the
 * length of the target, or of the anticipated target in the second-order case. Update refreshes a
 * cached decay factor when the settings change, seeds the state if a reset is pending, then covers
 * the frame in fixed internal steps and blends the last two states. The first-order filter closes
 * a share of the angle per step, while the second-order one also carries an angular velocity
 * driven by torque, correction and damping. Both remember the previous target, so steps inside a
 * frame can follow the target's path between calls.
 */
#include "gamelibs/filters/SphericalFilters.h"

#include <cmath>
#include <cstddef>

#include "genericlib/math/CameraMath.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"

namespace filters {

namespace {

using KIV::GVector3;

const KIV::LogContext& Log() {
  static const KIV::LogContext log("/LIBS/FILTERS");
  return log;
}

// A frame never takes more internal steps than this: a tiny step from camera data must not stall it.
constexpr int kMaxStepsPerUpdate = 4096;

bool IsFinite(const GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

GVector3 Scaled(const GVector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
GVector3 Plus(const GVector3& a, const GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GVector3 Minus(const GVector3& a, const GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GVector3 Lerp(const GVector3& a, const GVector3& b, float t) { return Plus(a, Scaled(Minus(b, a), t)); }
GVector3 CrossOf(const GVector3& a, const GVector3& b) {
  GVector3 out;
  a.Cross(out, b);
  return out;
}
float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The damping or decay per step: 0.5^(step / halving), 1 without a positive halving time.
float StepFactor(float step, float halvingTime) {
  // Powers compose, so the step size does not change the overall decay: with a halving time of
  // 0.1, a step of 0.01 gives about 0.933, and ten such steps give 0.5. A factor of 1 means a
  // first-order direction that stays put and a second-order speed without damping.
  return halvingTime > 0.0f ? std::pow(0.5f, step / halvingTime) : 1.0f;
}

// Called where the cached settings are refreshed, which keeps a bad step from being logged again
// on each frame.
void ReportBadStep(const char* filter, float step) {
  Log().Warning("%s filter configuration with an internal time step of %g: one step per update", filter,
                static_cast<double>(step));
}

// Callers pass axes that are not unit length, such as a cross product or an angular velocity, so
// the amount of turn must come from angle alone, in radians.
GVector3 RotateAbout(const GVector3& v, const GVector3& axis, float angle) {
  KIV::GQuaternion q;
  AxisAngleToQuaternion(q, axis, angle);
  GVector3 out = v;
  RotateVectorByQuaternion(out, q);
  return out;
}

}  // namespace

// Expects unit vectors and turns at an even rate from a (t = 0) to b (t = 1). For directions 90
// degrees apart and t = 0.5 both weights are sin(45°)/1, about 0.707, which again gives a unit
// vector.
GVector3 SlerpDirection(const GVector3& a, const GVector3& b, float t) {
  float q = a.Dot(b);
  // Rounding can push the dot product slightly past 1 or -1, where acos would return NaN.
  if (q > 1.0f) q = 1.0f;
  if (q < -1.0f) q = -1.0f;
  const float theta = std::acos(q);
  const float s = std::sin(theta);
  if (s >= 1e-9f) return Plus(Scaled(a, std::sin(theta * (1.0f - t)) / s), Scaled(b, std::sin(theta * t) / s));
  // Nearly equal directions make the sine too small to divide by, and a straight blend is accurate
  // there.
  if (q > 0.0f) return Lerp(a, b, t);
  // Opposite: half a turn about a perpendicular of a that depends on a alone.
  GVector3 n;
  PerpendicularVector(n, a);
  n.Normalize();
  const float angle = 3.1415927f * t;
  return Plus(Scaled(a, std::cos(angle)), Scaled(n, std::sin(angle)));
}

// Without a configuration or with practically no elapsed time the direction and the remembered
// target stay as they are; just the length follows the target.
GVector3 SphericalFirstOrder::Update(const GVector3& target, float dt) {
  if (dt > 1e-9f && m_config) {
    const float h = m_config->InternalTimeStep;
    const float halving = m_config->ErrorHalvingTime;
    // The sum is positive as soon as either setting differs, so the power is recomputed on a
    // change and not on each frame.
    if (std::fabs(h - m_cachedStep) + std::fabs(halving - m_cachedHalvingTime) > 0.0f) {
      m_cachedStep = h;
      m_cachedHalvingTime = halving;
      m_k = StepFactor(h, halving);
      if (!(h > 0.0f)) ReportBadStep("spherical first-order", h);
    }
    if (m_resetPending) {
      const float len = target.Length();
      // A target without length has no direction, so +Z stands in for it.
      m_direction = len < 1e-9f ? GVector3{0.0f, 0.0f, 1.0f} : Scaled(target, 1.0f / len);
      // Makes the interpolation below start and end at the same point on the first frame after a
      // reset.
      m_previousTarget = target;
      m_resetPending = false;
    }
    const bool fixedSteps = h > 0.0f;
    const float k = fixedSteps ? m_k : StepFactor(dt, halving);
    // Updated only when another step follows, so after the loop it holds the direction before the
    // last step.
    GVector3 saved = m_direction;
    float c = 0.0f;
    // With dt = 0.025 and a step of 0.01, c is 0, 0.01 and 0.02, so three steps aim at 0%, 40% and
    // 80% of the way from the previous target to the new one.
    for (int steps = 1;; ++steps) {
      // Without fixed steps the one step aims at the new target.
      GVector3 stepTarget = fixedSteps ? Lerp(m_previousTarget, target, c / dt) : target;
      const float len = stepTarget.Length();
      // Interpolates from the target back to the old direction, so k is the share of the angle
      // that remains: 0.5 halves it. A step target without length is skipped, but its time still
      // passes.
      if (len >= 1e-9f) m_direction = SlerpDirection(Scaled(stepTarget, 1.0f / len), m_direction, k);
      if (!fixedSteps) break;
      c += h;
      if (std::fabs(c) >= std::fabs(dt) || steps >= kMaxStepsPerUpdate) break;
      saved = m_direction;
    }
    if (fixedSteps) m_direction = SlerpDirection(saved, m_direction, Clamp01(std::fabs(dt - c) / h));
    m_previousTarget = target;
  }
  return Scaled(m_direction, target.Length());
}

// Converts the target's linear velocity into an angular one; motion along the line to the target
// does not turn it. A target (0,0,2) moving at (1,0,0) gives 0.5 radians per second about +Y. A
// target without length leaves the state untouched.
void SphericalSecondOrder::Step(const GVector3& target, const GVector3& velocity, float h) {
  const float dist = target.Length();
  if (dist < 1e-9f) return;
  const GVector3 t = Scaled(target, 1.0f / dist);
  const GVector3 wT = Scaled(CrossOf(t, Minus(velocity, Scaled(t, t.Dot(velocity)))), 1.0f / dist);
  const GVector3 before = m_direction;
  StepUnchecked(t, wT, h);
  // Extreme gains overflow: keep the last usable direction, at rest.
  if (!IsFinite(m_direction) || !IsFinite(m_angularVelocity)) {
    m_direction = before;
    m_angularVelocity = {};
  }
}

// Applies the angle limit, then torque, correction and damping to the angular velocity, and
// finally turns the direction with the updated velocity. The cross product r is the axis that
// turns the direction towards t, and its length is the sine of the angle between them.
void SphericalSecondOrder::StepUnchecked(const GVector3& t, const GVector3& wT, float h) {
  const GVector3 r = CrossOf(m_direction, t);
  const float s = r.Length();
  // A negative limit switches this check off.
  if (m_config->MaxAngleDegError >= 0.0f) {
    float theta = s > 0.9999f ? 1.5707964f : std::asin(s);
    // The arcsine covers 0 to 90 degrees, so the dot product tells the far half apart: a sine of
    // 0.5 means 30 degrees in front but 150 behind.
    if (m_direction.Dot(t) < 0.0f) theta = 3.1415927f - theta;
    const float maxAngle = m_config->MaxAngleDegError * 0.017453292f;
    if (theta > maxAngle) {
      // Beyond the limit the direction is set at exactly the maximum angle from t, on the side
      // where it lagged, and moves along with the target. With a limit of 10 degrees, a lag of 25
      // becomes 10 and the forces below are skipped.
      m_angularVelocity = wT;
      GVector3 axis = r;
      if (s < 1e-9f) PerpendicularVector(axis, t);  // exactly behind: any side will do
      m_direction = RotateAbout(t, axis, -maxAngle);
      m_direction.Normalize();
      return;
    }
  }
  // Dividing by s makes r a unit axis, so the exponent alone shapes the response: 1 grows with the
  // sine of the error, 0 pulls equally hard at any angle. The guard avoids dividing by zero once
  // aligned.
  if (s >= 1e-9f)
    m_angularVelocity += Scaled(r, m_config->TorqueMultiplier * h * std::pow(s, m_config->TorqueLinearity) / s);
  // Uses the velocity after the torque and pulls it towards the target's own angular velocity,
  // with the same exponent scheme.
  const GVector3 e = Minus(wT, m_angularVelocity);
  const float el = e.Length();
  if (el >= 1e-9f)
    m_angularVelocity += Scaled(e, m_config->CorrectionMultiplier * h * std::pow(el, m_config->CorrectionLinearity) / el);
  // The factor is not derived from h here, so the caller must have set m_k for the same step
  // length.
  m_angularVelocity *= m_k;
  const float wl = m_angularVelocity.Length();
  if (wl > 1e-9f) m_direction = RotateAbout(m_direction, m_angularVelocity, wl * h);
  // Keeps rounding from the repeated rotations from drifting the length away from 1.
  m_direction.Normalize();
}

GVector3 SphericalSecondOrder::Update(const GVector3& target, const GVector3& velocity, float dt) {
  // A missing or disabled configuration passes the target through and leaves the filter state
  // alone.
  if (!m_config || !m_config->Enabled) return target;
  // Aims ahead of the target: (0,0,10) moving at (2,0,0) with an anticipation of 0.5 gives
  // (1,0,10).
  const GVector3 anticipated = Plus(target, Scaled(velocity, m_config->AnticipationTime));
  if (dt > 1e-9f) {
    const float h = m_config->InternalTimeStep;
    const float halving = m_config->SpeedHalvingTime;
    if (std::fabs(h - m_cachedStep) + std::fabs(halving - m_cachedHalvingTime) > 0.0f) {
      m_cachedStep = h;
      m_cachedHalvingTime = halving;
      m_k = StepFactor(h, halving);
      if (!(h > 0.0f)) ReportBadStep("spherical second-order", h);
    }
    if (m_resetPending) {
      const float len = anticipated.Length();
      if (len < 1e-9f) {
        m_direction = {0.0f, 0.0f, 1.0f};
        m_angularVelocity = {};
      } else {
        const GVector3 u = Scaled(anticipated, 1.0f / len);
        m_direction = u;
        // Same conversion as in Step, so after a reset the filter starts on the target and already
        // turns with it.
        m_angularVelocity = Scaled(CrossOf(u, Minus(velocity, Scaled(u, u.Dot(velocity)))), 1.0f / len);
      }
      m_previousTarget = anticipated;
      m_previousVelocity = velocity;
      m_resetPending = false;
    }
    // A direction more than 90 degrees off is mirrored through the origin: an error of 120 degrees
    // becomes 60.
    if (anticipated.Dot(m_direction) < 0.0f) m_direction = Scaled(m_direction, -1.0f);
    if (!(h > 0.0f)) {
      // No fixed step to take: one step of the whole frame, at the frame's damping.
      const float kept = m_k;
      m_k = StepFactor(dt, halving);
      Step(anticipated, velocity, dt);
      // Restored because the cached settings still describe this value; otherwise a later Update
      // would see no change and keep the frame's factor.
      m_k = kept;
    } else {
      GVector3 savedD = m_direction;
      GVector3 savedW = m_angularVelocity;
      // The first step uses the previous sample, and the loop continues at fractions j / dt: a dt
      // of 0.025 with a step of 0.01 adds steps at 0.4 and 0.8.
      Step(m_previousTarget, m_previousVelocity, h);
      float j = h;
      for (int steps = 1; std::fabs(dt) > std::fabs(j) && steps < kMaxStepsPerUpdate; ++steps) {
        savedD = m_direction;
        savedW = m_angularVelocity;
        const float f = j / dt;
        Step(Lerp(m_previousTarget, anticipated, f), Lerp(m_previousVelocity, velocity, f), h);
        j += h;
      }
      const float m = Clamp01(std::fabs(j - dt) / h);
      // Kept as the fallback in case the blend below yields no usable direction.
      const GVector3 steppedD = m_direction;
      if (m_config->PreciseInterstepInterpolation) {
        m_direction = SlerpDirection(savedD, m_direction, m);
        GVector3 w;
        SlerpVector3Step(w, m, savedW, m_angularVelocity, false);
        m_angularVelocity = w;
      } else {
        // The cheaper blend cuts straight between the two directions, hence the renormalising.
        m_direction = Lerp(savedD, m_direction, m);
        m_direction.Normalize();
        m_angularVelocity = Lerp(savedW, m_angularVelocity, m);
      }
      // Opposite directions blended halfway have no direction; overflowing speeds have none either.
      if (!IsFinite(m_direction)) m_direction = steppedD;
      if (!IsFinite(m_angularVelocity)) m_angularVelocity = {};
    }
  }
  // Recorded even when no time has passed, so the next frame interpolates from the latest sample.
  m_previousTarget = anticipated;
  m_previousVelocity = velocity;
  return Scaled(m_direction, anticipated.Length());
}

KIV::Metadata::Class* SphericalFirstOrder::Config::GetMetadata() {
  using C = SphericalFirstOrder::Config;
  // Not creatable through metadata; the 2 matches the properties added.
  return DescribeClass<C, 2, kNotCreatable>({"SphericalFirstOrderFilterConfig", nullptr,
                              CObjectId::ValueOfName("SphericalFirstOrderFilterConfig"), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("ErrorHalvingTime", offsetof(C, ErrorHalvingTime), sizeof(float));
                               p.Add<GReal>("InternalTimeStep", offsetof(C, InternalTimeStep), sizeof(float));
                             });
}

KIV::Metadata::Class* SphericalSecondOrder::Config::GetMetadata() {
  using C = SphericalSecondOrder::Config;
  // The 11 matches the properties below and has to change together with them.
  return DescribeClass<C, 11, kNotCreatable>(
      {"SphericalSecondOrderFilterConfig", nullptr, CObjectId::ValueOfName("SphericalSecondOrderFilterConfig"),
       "ClassID"},
      [](ClassProperties& p) {
        p.Add<GBool>("Enabled", offsetof(C, Enabled), sizeof(bool));
        p.Add<GReal>("TorqueMultiplier", offsetof(C, TorqueMultiplier), sizeof(float));
        p.Add<GReal>("MaxAngleDegError", offsetof(C, MaxAngleDegError), sizeof(float));
        p.Add<GReal>("CorrectionMultiplier", offsetof(C, CorrectionMultiplier), sizeof(float));
        p.Add<GReal>("AnticipationTime", offsetof(C, AnticipationTime), sizeof(float));
        p.Add<GReal>("SpeedHalvingTime", offsetof(C, SpeedHalvingTime), sizeof(float));
        p.Add<GReal>("TorqueLinearity", offsetof(C, TorqueLinearity), sizeof(float));
        p.Add<GReal>("CorrectionLinearity", offsetof(C, CorrectionLinearity), sizeof(float));
        p.Add<GReal>("InternalTimeStep", offsetof(C, InternalTimeStep), sizeof(float));
        p.Add<GBool>("ZeroVelocityOnReset", offsetof(C, ZeroVelocityOnReset), sizeof(bool));
        p.Add<GBool>("PreciseInterstepInterpolation", offsetof(C, PreciseInterstepInterpolation), sizeof(bool));
      });
}

}  // namespace filters

// Forced metadata: the classes exist before the first camera file is read.
KIV::Metadata::Class* g_pSphericalFirstOrderFilterConfigMetadata =
    filters::SphericalFirstOrder::Config::GetMetadata();
KIV::Metadata::Class* g_pSphericalSecondOrderFilterConfigMetadata =
    filters::SphericalSecondOrder::Config::GetMetadata();
