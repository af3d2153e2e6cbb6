/*
 * Shakes the camera view: six behaviours displace the eye, the interest point or the up vector
 * held in SZL_CameraData, or gather offsets there. Each keeps its own timers, noise, springs or
 * filter between frames; Activate prepares that state and has to run before Update, which takes
 * one step per frame and writes its result into the shared context. Results that are not finite
 * are dropped before they reach the vectors, because one NaN there would spoil the whole view. The
 * springs serve both the vibration and the target noise, and all target noises draw from one
 * random generator. A global initialiser at the end registers the behaviours with the factory.
 */
#include "cameralib/ShakeBehaviours.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/Ran0Random.h"
#include "os/PerformanceCounter.h"

namespace cameralib {

namespace shake_detail {

KIV::GVector3 Plus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KIV::GVector3 Minus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KIV::GVector3 Times(const KIV::GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Length(const KIV::GVector3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
KIV::GVector3 Cross(const KIV::GVector3& a, const KIV::GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool IsFinite(const KIV::GVector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The target noise's one generator for the whole program, seeded on first use.
KIV::int32 g_noiseState = 0;
// A separate flag, because 0 is also a legal generator state and cannot mean "not seeded yet".
bool g_noiseSeeded = false;
CZL_BehavTargetNoise::SeedClock g_noiseSeedClock = nullptr;

// The first draw seeds the generator from the replaceable clock, or from the performance counter
// when none is set. Every later draw advances the same state, so several target noises running
// together take turns in one sequence.
float NextNoiseDraw() {
  if (!g_noiseSeeded) {
    g_noiseSeeded = true;
    const long long microseconds = g_noiseSeedClock != nullptr ? g_noiseSeedClock() : os::GetPerformanceTimeMicroseconds();
    // Keeps the low 32 bits of the time: going through unsigned types makes a large count wrap
    // instead of overflowing.
    g_noiseState = static_cast<KIV::int32>(static_cast<KIV::uint32>(static_cast<unsigned long long>(microseconds)));
  }
  return Ran0Random::NextFloatBelowOne(g_noiseState);
}

}  // namespace shake_detail

// ---- DampedSpring -----------------------------------------------------------------------------------

void DampedSpring::Kick(float amplitude) { v = m != 0.0f ? amplitude * amplitude * k / m : 0.0f; }

// The new position uses the damped old velocity, and the new velocity then uses the spring force
// at the new position. With x = 0, v = 2, m = 1, k = 4, c = 1 and dt = 0.5 the divisor is 1.5, nx
// = 0.667 and nv = (2 - 1.333) / 1.5 = 0.444.
void DampedSpring::Step(float dt) {
  const float divisor = m != 0.0f ? 1.0f + c * dt / m : 0.0f;
  const float nx = x + dt * v / divisor;
  const float nv = (v - (m != 0.0f ? k / m : 0.0f) * dt * nx) / divisor;
  // A mass of 0 makes the divisor 0, so nx is infinite or NaN and the spring is put to rest here.
  // The same happens to a spring whose values have run away.
  if (!std::isfinite(nx) || !std::isfinite(nv)) {
    x = 0.0f;
    v = 0.0f;
    return;
  }
  x = nx;
  v = nv;
}

// ---- CZL_NoiseFunction --------------------------------------------------------------------------------

float CZL_NoiseFunction::Evaluate(const SZL_CameraData& context, float frequency) {
  // Each call advances the noise's own clock, so a noise is to be evaluated once per frame; a
  // second call would make it run at double speed.
  m_fTime += m_Params.m_bUseGameTime ? context.m_fTimeStep : context.m_fRealTimeStep;
  const float phase = m_fTime * frequency;
  if (!std::isfinite(phase)) return 0.0f;
  switch (m_Params.m_eVibrationType) {
    case eSawTooth:
    case eTriangular:
      // The fractional part climbs from 0 to 1 and falls back, so it is not negative even for a
      // negative phase: 3.75 and -0.25 both give 0.75.
      return phase - std::floor(phase);
    case eWave:
      // Here the phase is an angle in radians. At a frequency of 2 the wave repeats about every
      // 3.14 s, while the ramp above repeats every 0.5 s.
      return std::cos(phase);
    case eWhiteNoise: {
      // Whole phases beyond the 32-bit range wrap: only a change of the whole step matters.
      const double whole = std::trunc(static_cast<double>(phase));
      // Converting an out-of-range floating value straight to a 32-bit integer is undefined. The
      // remainder fits 64 bits and the narrowing then wraps: 4294967301 becomes 5.
      const KIV::int32 step = static_cast<KIV::int32>(static_cast<KIV::int64>(std::fmod(whole, 4294967296.0)));
      // White noise holds its value for a whole step: phases 3.2 and 3.9 share one draw, and 4.0
      // takes the next.
      if (step == m_iLastStep) return m_fLastWhite;
      m_iLastStep = step;
      m_fLastWhite = 2.0f * Ran0Random::NextFloatBelowOne(m_iRandom) - 1.0f;
      return m_fLastWhite;
    }
    default:
      return 0.0f;
  }
}

// The power works on the size of the noise and the sign is put back afterwards, since a negative
// base with a fractional exponent gives NaN. A noise of -0.25 with linearity 0.5 and amplitude 2
// gives -(0.5) * 2 = -1.
float CZL_NoiseFunction::EvaluateShaped(const SZL_CameraData& context, float frequency, float amplitude,
                                        float linearity) {
  const float v = Evaluate(context, frequency);
  float shaped = std::pow(std::fabs(v), linearity);
  // A noise of exactly 0 with a negative linearity is infinite after the power and counts as 0.
  if (!std::isfinite(shaped)) return 0.0f;
  // A negative linearity of data turns the small values near 0 into huge ones: the shaped noise of
  // a unit noise stays within the unit.
  if (linearity < 0.0f) shaped = std::min(shaped, 1.0f);
  return amplitude * (v < 0.0f ? -shaped : shaped);
}

// ---- the noise shake -------------------------------------------------------------------------------

namespace shake_detail {
inline bool ShakeFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline KIV::GVector3 ShakeAdd(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
}  // namespace shake_detail

// Reads m_pParams without a check, so callers test it for null first. Update calls this every
// frame with the filter on, so changed parameters take effect without an Activate.
void CZL_BehavShake::ConfigureNoiseFilter() {
  const auto& p = *static_cast<const SZL_Params*>(m_pParams);
  filters::SecondOrderFilterConfig config;
  config.m_fNaturalFrequency = p.m_fFilterNaturalFrequency;
  config.m_fCorrectionFactor = p.m_fFilterCorrectionFactor;
  config.m_fViscousFrictionFactor = p.m_fFilterViscousFrictionFactor;
  m_NoiseFilter.SetParams(config);
}

void CZL_BehavShake::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  m_AmplitudeDependency.SetParams(context, &p->m_sAmplitudeDependency);
  m_FrequencyDependency.SetParams(context, &p->m_sFrequencyDependency);
  // Fresh noise objects replace the old ones, so the clock and the last white step of an earlier
  // activation do not carry over.
  for (CZL_NoiseFunction& noise : m_Noise) noise = CZL_NoiseFunction(p->m_sNoiseConfig);
  if (p->m_bFilterNoise) {
    ConfigureNoiseFilter();
    m_NoiseFilter.Reset(KIV::GVector3{}, KIV::GVector3{});
  }
}

void CZL_BehavShake::Update(SZL_CameraData& context) {
  using namespace shake_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // Leaving this early also leaves the noise clocks and the filter untouched, so after the look
  // back the shake goes on from where it stopped.
  if (p->m_bDisableOnLookBack && context.m_bLookBack) return;
  float fq = 1.0f, am = 1.0f;
  if (!p->m_bForceMaxVivration) {
    // A dependency without parameters counts as 0: a zero amplitude gives no noise offset and a
    // zero frequency holds the phase at 0.
    fq = m_FrequencyDependency.GetParams() != nullptr ? m_FrequencyDependency.Evaluate(context) : 0.0f;
    am = m_AmplitudeDependency.GetParams() != nullptr ? m_AmplitudeDependency.Evaluate(context) : 0.0f;
  }
  const float f = p->m_fMaxFrequency * fq;
  const KIV::GVector3 a{p->m_vMaxShift.x * am, p->m_vMaxShift.y * am, p->m_vMaxShift.z * am};
  const float shape = p->m_fNoiseLinearity;
  auto sample = [&](CZL_NoiseFunction& noise, float frequency, float amplitude) {
    return shape != 1.0f ? noise.EvaluateShaped(context, frequency, amplitude, shape)
                         : noise.EvaluateScaled(context, frequency, amplitude);
  };
  // The axes run at slightly different rates, 11, 10 and 9 for f = 10. At one common rate, waves
  // of equal phase would only move back and forth along a straight line.
  KIV::GVector3 local{sample(m_Noise[0], f * 1.1f, a.x), sample(m_Noise[1], f, a.y), sample(m_Noise[2], f * 0.9f, a.z)};
  if (p->m_bFilterNoise) {
    ConfigureNoiseFilter();
    // The noise sample is the filter's moving target, given as standing still, so the filter
    // smooths its jumps. The step is game time even when the noise itself runs on real time.
    local = m_NoiseFilter.Update(context.m_fTimeStep, local, KIV::GVector3{});
  }
  if (!ShakeFinite(local)) {
    // A record whose values give no finite shake moves nothing; the filter starts again.
    m_NoiseFilter.Reset(KIV::GVector3{}, KIV::GVector3{});
    return;
  }
  const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
  // Turns the shake from the target's axes into world axes: the matrix rows are those axes, so a
  // local (1, 0, 0) gives row 0. The translation in row 3 is left out because this is an offset,
  // not a point.
  const KIV::GVector3 s{local.x * m.m[0][0] + local.y * m.m[1][0] + local.z * m.m[2][0],
                        local.x * m.m[0][1] + local.y * m.m[1][1] + local.z * m.m[2][1],
                        local.x * m.m[0][2] + local.y * m.m[1][2] + local.z * m.m[2][2]};
  if (!ShakeFinite(s)) return;
  switch (p->m_eCombineOperation) {
    // Scales the offsets gathered so far, axis by axis: 0.2 with a shake of 0.5 becomes 0.1, and
    // an axis that holds 0 stays 0. The multiplicative and additive cases only change the gathered
    // offsets; the default case moves the interest and the eye directly.
    case eMultiplicative:
      if (p->m_bTargetVibration) {
        KIV::GVector3& o = context.m_vTargetShakeOffset;
        o = {o.x * s.x, o.y * s.y, o.z * s.z};
      }
      if (p->m_bCameraVibration) {
        KIV::GVector3& o = context.m_vCameraShakeOffset;
        o = {o.x * s.x, o.y * s.y, o.z * s.z};
      }
      break;
    case eAdditive:
      if (p->m_bTargetVibration) context.m_vTargetShakeOffset = ShakeAdd(context.m_vTargetShakeOffset, s);
      if (p->m_bCameraVibration) context.m_vCameraShakeOffset = ShakeAdd(context.m_vCameraShakeOffset, s);
      break;
    default:
      if (p->m_bTargetVibration) context.m_vInterest = ShakeAdd(context.m_vInterest, s);
      if (p->m_bCameraVibration) context.m_vPosition = ShakeAdd(context.m_vPosition, s);
      break;
  }
  // Up is shaken by addition whatever the combine operation is.
  if (p->m_bUpVibration) context.m_vUp = ShakeAdd(context.m_vUp, s);
}

// ---- the wave effect --------------------------------------------------------------------------------

CZL_BehavWaveEffect::CZL_BehavWaveEffect() { m_FadeFilter.Reset(0.2f, m_fFade); }

void CZL_BehavWaveEffect::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  m_AmplitudeDependency.SetParams(context, &p->m_sAmplitudeDependency);
  m_FrequencyDependency.SetParams(context, &p->m_sFrequencyDependency);
  m_fClock = 0.0f;
  // The fade filter starts at the current fade value, not at 0, so activation by itself brings no
  // fade-in.
  m_FadeFilter.Reset(0.2f, m_fFade);
}

void CZL_BehavWaveEffect::Update(SZL_CameraData& context) {
  using namespace shake_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float step = p->m_bUseGameTime ? context.m_fTimeStep : context.m_fRealTimeStep;
  // A step that is not finite is skipped, because once added to the clock it would stay there in
  // all later frames.
  if (std::isfinite(step)) m_fClock += step;
  float fq = 1.0f, am = 1.0f;
  if (!p->m_bForceMaxVivration) {
    fq = m_FrequencyDependency.Evaluate(context);
    am = m_AmplitudeDependency.Evaluate(context);
  }
  // The angle shared by all waves, in radians; each wave multiplies it by its own frequency and
  // subtracts its phase. With all factors 1 and a clock of 0.25 s, a wave of frequency 1 and phase
  // 0 is at sin(1.571) = 1.
  const float g = p->m_fFrequencyMultiplier * fq * m_fClock * 6.2831855f;
  KIV::GVector3 sum;
  for (const Wave& wave : p->m_Waves) {
    float h = std::sin(g * wave.m_fFrequency - wave.m_fPhase);
    if (wave.m_fLinearity != 1.0f) {
      // A negative linearity of data would blow the wave up where it crosses 0: it stays within the
      // unit, as every other shaping does.
      float shaped = std::pow(std::fabs(h), wave.m_fLinearity);
      if (wave.m_fLinearity < 0.0f) shaped = std::min(shaped, 1.0f);
      h = (h < 0.0f ? -1.0f : 1.0f) * shaped;
    }
    sum = {sum.x + wave.m_vAmplitude.x * h, sum.y + wave.m_vAmplitude.y * h, sum.z + wave.m_vAmplitude.z * h};
  }
  // The fade runs on real time even when the wave clock follows game time.
  if (std::isfinite(context.m_fRealTimeStep)) m_FadeFilter.Update(context.m_fRealTimeStep, m_fFade);
  const float k = m_FadeFilter.GetValue() * am;
  const KIV::GVector3& mult = p->m_vAmplitudeMultiplier;
  const KIV::GVector3 offset{mult.x * k * sum.x, mult.y * k * sum.y, mult.z * k * sum.z};
  if (!ShakeFinite(offset) || (offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f)) return;
  const KIV::GVector3 d{context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.y - context.m_vPosition.y,
                        context.m_vInterest.z - context.m_vPosition.z};
  const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const KIV::GVector3& u = context.m_vUp;
  // The side axis, view direction cross up. Looking along +z with up +y it points to -x, so a
  // positive x offset moves the view towards -x.
  const KIV::GVector3 c{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
  const float cl = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
  // A view with no direction, or one along up, has no frame for the waves.
  if (!(dl > 1e-6f) || !(cl > 1e-6f)) return;
  // Offset x goes along the side axis, y along up and z along the view. Side and view are divided
  // by their lengths here, while up is used with the length it has.
  const KIV::GVector3 o{offset.x * c.x / cl + offset.y * u.x + offset.z * d.x / dl,
                        offset.x * c.y / cl + offset.y * u.y + offset.z * d.y / dl,
                        offset.x * c.z / cl + offset.y * u.z + offset.z * d.z / dl};
  if (!ShakeFinite(o)) return;
  // The frame was computed before any of these writes, so all three get the same displacement.
  // Moving both the eye and the interest shifts the view without turning it.
  if (p->m_bCameraVibration) context.m_vPosition = ShakeAdd(context.m_vPosition, o);
  if (p->m_bTargetVibration) context.m_vInterest = ShakeAdd(context.m_vInterest, o);
  if (p->m_bUpVibration) context.m_vUp = ShakeAdd(context.m_vUp, o);
}

// ---- the proximity shaker ---------------------------------------------------------------------------

void CZL_BehavProximityShaker::Activate(SZL_CameraData& context) {
  (void)context;
  m_fTimer = -1.0f;
}

void CZL_BehavProximityShaker::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float minSpeed = p->m_fTouchMinSpeed * p->m_fTouchMinSpeed * 0.2777778f;
  const float touch = p->m_fTouchDistance * p->m_fTouchDistance;
  int index = -1;
  for (const SZL_ParticipantRecord& participant : context.m_Participants) {
    // Counted before the validity test, so the logged number is the participant's place in the
    // whole list.
    ++index;
    if (!participant.m_bValid) continue;
    const KIV::GVector3& v = participant.m_vVelocity;
    const float speed = v.x * v.x + v.y * v.y + v.z * v.z;
    const float dx = participant.m_Matrix.m[3][0] - context.m_vPosition.x;
    const float dy = participant.m_Matrix.m[3][1] - context.m_vPosition.y;
    const float dz = participant.m_Matrix.m[3][2] - context.m_vPosition.z;
    const float distance2 = dx * dx + dy * dy + dz * dz;
    // Both sides of each comparison are squares, which saves the roots. Written as negated tests,
    // they also reject NaN speeds and distances.
    if (!(speed >= minSpeed) || !(distance2 <= touch)) continue;
    // A negative timer means nothing has been met since activation. Later passes find it at 0 or
    // more and do not restart the reaction.
    if (m_fTimer < 0.0f) {
      m_fTimer = 0.0f;
      if (p->m_fDuration > 0.0f) {
        CameraLibLog().Info("ProximityShaker: participant %d passes %.1f m from the eye at %.1f m/s: the view %s for %.1f s",
                            index, std::sqrt(distance2), std::sqrt(speed), p->m_ShakeType == Roll ? "rolls" : "shakes",
                            p->m_fDuration);
      }
    }
    // The fastest passer's velocity is kept, also while the reaction runs; it gives the Vibrate
    // movement its direction and size.
    if (m_vVelocity.LengthSquared() < speed) m_vVelocity = v;
  }
  // A duration of 0 or less would divide by zero: no reaction.
  const float duration = p->m_fDuration;
  if (m_fTimer < 0.0f || !(duration > 0.0f)) return;
  const float step = std::isfinite(context.m_fTimeStep) ? context.m_fTimeStep : 0.0f;
  if (m_fTimer < duration) m_fTimer += step;
  // Finished: the time stays, so the behaviour reacts once until it is activated again.
  if (!(m_fTimer < duration)) return;
  const float t = m_fTimer;
  const float s = t / duration;
  KIV::GVector3 view{context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.y - context.m_vPosition.y,
                     context.m_vInterest.z - context.m_vPosition.z};
  const float length = view.Length();
  if (p->m_ShakeType == Vibrate) {
    // The squared factor fades the oscillation from full to nothing: halfway through, s = 0.5
    // leaves a quarter. Multiplying by the view length keeps the visible angle about the same for
    // near and far interest points.
    const float a = std::sin(6.2831855f * p->m_fFrequency * t) * p->m_fAmplitudeMultiplier * (s - 1.0f) * (s - 1.0f) * length;
    const KIV::GVector3 move{m_vVelocity.x * a, m_vVelocity.y * a, m_vVelocity.z * a};
    if (std::isfinite(move.x) && std::isfinite(move.y) && std::isfinite(move.z)) context.m_vInterest += move;
  } else if (p->m_ShakeType == Roll && length > 1e-8f) {
    // About a zero view direction there is no roll.
    const float angle = s * (s * s - 3.0f * s + 3.0f) * p->m_fTurnCount * 6.2831855f;
    if (std::isfinite(angle)) {
      const KIV::GVector3 k{view.x / length, view.y / length, view.z / length};
      const KIV::GVector3 u = context.m_vUp;
      KIV::GVector3 cross;
      k.Cross(cross, u);
      const float c = std::cos(angle), sn = std::sin(angle), d = k.Dot(u) * (1.0f - c);
      // Rodrigues' rotation of up about the unit view direction k. The part of up along k stays,
      // and the rest turns by the angle.
      context.m_vUp = {u.x * c + cross.x * sn + k.x * d, u.y * c + cross.y * sn + k.y * d, u.z * c + cross.z * sn + k.z * d};
    }
  }
  if (p->m_bEnableMotionBlur) {
    auto& blur = context.m_AfterEffects.MotionBlur;
    // Read before Active is set below, so leftover values of an inactive blur count as 0.
    const float strength = blur.Active ? blur.Strength : 0.0f;
    const float velocity = blur.Active ? blur.MaxVelocity : 0.0f;
    blur.Active = true;
    // Moves the blur from its present value towards the progress s by the given share: from 0.2
    // with s = 0.6 and a share of 0.5 it becomes 0.4.
    blur.Strength = strength + (s - strength) * p->m_fBlurStrength;
    blur.MaxVelocity = velocity + (s - velocity) * p->m_fBlurMaxVelocity;
  }
}

// ---- the landing shake ------------------------------------------------------------------------------

void CZL_BehavLandingShake::Activate(SZL_CameraData& context) {
  (void)context;
  m_uKeys = 0;
  m_fTracker = 0.0f;
  m_bFirstUpdate = true;
}

void CZL_BehavLandingShake::Update(SZL_CameraData& context) {
  using namespace shake_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float dt = context.m_fTimeStep;
  float vy = context.m_vTargetVelocity.y;
  if (!std::isfinite(vy)) vy = m_fLastVelocity;
  // With no earlier frame to compare, the difference is made 0; otherwise the first frame of a
  // moving target could pass for a landing.
  if (m_bFirstUpdate) {
    m_fLastVelocity = vy;
    m_bFirstUpdate = false;
  }

  // A landing: the vertical speed rises while the target was falling; the shake starts once the
  // rise has peaked.
  const float delta = vy - m_fLastVelocity;
  // The tracker holds the largest one-frame rise. Speeds of -8, -3 and -2.9 give rises of 5 and
  // 0.1: the first sets the tracker to 5, the second is smaller and so triggers the shake with
  // strength 5.
  if (delta >= m_fTracker) {
    if (m_fLastVelocity < 0.0f) m_fTracker = delta;
  } else {
    // Fewer than one shake is no shake (and would divide by zero below).
    if (m_fTracker > p->m_fMinDeltaSpeed && m_uKeys == 0 && p->m_uiNumShakes >= 1) {
      m_uKeys = static_cast<unsigned>(p->m_uiNumShakes) + 1;
      // With key, offset and smoothed velocity all 0, the arrival test below reads 0 >= 0 and
      // takes the first key in this same frame, whatever time is left over from an earlier shake.
      m_vKey.SetZero();
      m_vOffset.SetZero();
      m_vSmoothVelocity.SetZero();
      // The strength reaches 1 at a rise of minimum plus maximum: with 1 and 8, a rise of 5 gives
      // 0.5, halfway between the two perturbations.
      float u = (m_fTracker - p->m_fMinDeltaSpeed) / p->m_fMaxDeltaSpeed;
      if (!(u <= 1.0f)) u = 1.0f;  // also for a range of 0
      m_vAmplitude = Plus(p->m_vMinPerturbation, Times(Minus(p->m_vMaxPerturbation, p->m_vMinPerturbation), u));
    }
    m_fTracker = 0.0f;
  }

  if (m_uKeys != 0) {
    const float shakes = static_cast<float>(p->m_uiNumShakes) + 1.0f;
    // The next key is due when this frame's movement would cover the remaining distance, or when
    // the time limit has run out because the smoothed motion never got close enough.
    if (Length(m_vSmoothVelocity) * dt >= Length(Minus(m_vKey, m_vOffset)) || m_fTimeLeft <= -0.01f) {
      m_fTimeLeft = p->m_fShakeDuration;
      // Keys shrink and change sides. For 3 shakes the count starts at 4: the keys are -1 and
      // +0.75 times the amplitude, then 0 at count 2. Taking the one after that brings the count
      // to 0, which ends the shake with no offset applied.
      const float f = static_cast<float>(m_uKeys) / shakes;
      if (m_uKeys == 2) {
        m_vKey.SetZero();
      } else {
        auto next = [&](float previous, float amplitude) { return previous >= 0.0f ? -amplitude * f : amplitude * f; };
        m_vKey = {next(m_vKey.x, m_vAmplitude.x), next(m_vKey.y, m_vAmplitude.y), next(m_vKey.z, m_vAmplitude.z)};
      }
      const float span = f * p->m_fShakeDuration;
      // A key without time is not approached (the timer takes the next one).
      m_vOffsetVelocity = span > 1e-6f ? Times(Minus(m_vKey, m_vOffset), 1.0f / span) : KIV::GVector3{};
      --m_uKeys;
    }
    if (m_uKeys != 0) {
      // Damping is the share of the old velocity kept each frame. At 0.8, heading for a speed of 5
      // from rest, the speeds are 1 and then 1.8.
      m_vSmoothVelocity = Plus(Times(m_vSmoothVelocity, p->m_fDamping), Times(m_vOffsetVelocity, 1.0f - p->m_fDamping));
      m_vOffset = Plus(m_vOffset, Times(m_vSmoothVelocity, dt));
      if (!IsFinite(m_vOffset) || !IsFinite(m_vSmoothVelocity)) {
        m_uKeys = 0;
      } else {
        m_fTimeLeft -= dt;
        if (p->m_bAffectPosition) context.m_vPosition = Plus(context.m_vPosition, m_vOffset);
        if (p->m_bAffectInterest) context.m_vInterest = Plus(context.m_vInterest, m_vOffset);
      }
    }
  }
  // Stored last and in every frame, shaking or not, since the next frame's rise is measured from
  // it.
  m_fLastVelocity = vy;
}

// ---- the vibration ----------------------------------------------------------------------------------

CZL_BehavVibration::~CZL_BehavVibration() = default;

void CZL_BehavVibration::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  // Without parameters everything becomes 0. In each spring record x is the frequency, y the kick
  // amplitude and z the friction.
  m_fMaxTime = p != nullptr ? p->fMaxVibTime : 0.0f;
  m_fDelay = p != nullptr ? p->fDelayBeforeStart : 0.0f;
  m_fLastFrontSide = 0.0f;
  // A pass needs two frames to compare, so the first one after activation cannot start a
  // vibration.
  m_bHasLastFrame = false;
  m_fTimer = -1.0f;
  for (int i = 0; i < 2; ++i) {
    const KIV::GVector3 spring = p != nullptr ? p->vSpring[i] : KIV::GVector3{};
    m_Springs[i].c = spring.z;
    m_Springs[i].SetFrequency(spring.x);
    m_Springs[i].x = 0.0f;
    m_Springs[i].v = 0.0f;
    m_fAmplitudes[i] = spring.y;
  }
}

void CZL_BehavVibration::ApplyOffset(SZL_CameraData& context) const {
  using namespace shake_detail;
  const KIV::GVector3 d = Minus(context.m_vPosition, context.m_vTargetPosition);
  const float length = Length(d);
  if (!(length > 1e-6f)) return;
  // World up cross the line from target to camera: a horizontal side direction. It vanishes when
  // the camera is straight above or below the target, and then only the vertical spring acts.
  KIV::GVector3 side = Cross({0.0f, 1.0f, 0.0f}, d);
  const float sideLength = Length(side);
  side = sideLength > 1e-6f ? Times(side, 1.0f / sideLength) : KIV::GVector3{};
  const KIV::GVector3 offset =
      Plus({0.0f, m_Springs[0].x / length, 0.0f}, Times(side, m_Springs[1].x / length));
  if (IsFinite(offset)) context.m_vInterest = Plus(context.m_vInterest, offset);
}

void CZL_BehavVibration::Update(SZL_CameraData& context) {
  using namespace shake_detail;
  const float dt = context.m_fTimeStep;
  const KIV::GVector3 d = Minus(context.m_vPosition, context.m_vTargetPosition);
  // Positive while the camera is ahead of the target, negative once it is behind. A change from 2
  // to -1.5 makes the product below negative, which marks the pass.
  const float s = context.m_vTargetForward.Dot(d);
  if (m_fTimer >= 0.0f) {
    m_fTimer -= dt;
    if (m_fTimer < 0.0f) {
      m_fTimer = -1.0f;
    } else if (m_fTimer < m_fMaxTime) {
      m_Springs[0].Step(dt);
      m_Springs[1].Step(dt);
      ApplyOffset(context);
    }
  } else if (m_bHasLastFrame) {
    // Nearness falls from 1 at the target to 0 at 30 units away. The maximum also turns a NaN
    // distance into 0.
    const float proximity = std::fmax(0.0f, 1.0f - Length(d) / 30.0f);
    if (m_fLastFrontSide * s < 0.0f) {
      // The target has just passed the camera.
      const float speed = context.m_fTargetSpeed;
      const float q = speed < 10.0f ? 0.0f : (speed > 20.0f ? 1.0f : (speed - 10.0f) / 10.0f);
      m_fTimer = m_fDelay + m_fMaxTime;
      if (!std::isfinite(m_fTimer)) m_fTimer = -1.0f;
      for (int i = 0; i < 2; ++i) {
        m_Springs[i].x = 0.0f;
        // Kick squares its amplitude, so both factors count strongly: at speed 15 and distance 15
        // they are 0.5 each, and the kick has a sixteenth of the full speed.
        m_Springs[i].Kick(m_fAmplitudes[i] * q * proximity);
      }
    }
  }
  if (std::isfinite(s)) {
    m_fLastFrontSide = s;
    m_bHasLastFrame = true;
  }
}

// ---- the target noise -------------------------------------------------------------------------------

void CZL_BehavTargetNoise::SetSeedClock(SeedClock clock) { shake_detail::g_noiseSeedClock = clock; }

// Marks the generator as seeded, so the clock is not consulted and the draws that follow repeat
// for the same state.
void CZL_BehavTargetNoise::SetRandomState(KIV::int32 state) {
  using namespace shake_detail;
  g_noiseState = state;
  g_noiseSeeded = true;
}

CZL_BehavTargetNoise::~CZL_BehavTargetNoise() = default;

void CZL_BehavTargetNoise::Activate(SZL_CameraData& context) {
  (void)context;
  for (int i = 0; i < 2; ++i) {
    m_fAccumulators[i] = 0.0f;
    m_fLastPositions[i] = 0.0f;
  }
}

void CZL_BehavTargetNoise::Update(SZL_CameraData& context) {
  using namespace shake_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float dt = context.m_fTimeStep;
  for (int i = 0; i < 2; ++i) {
    DampedSpring& spring = m_Springs[i];
    m_fAccumulators[i] += dt;
    // Passed its rest point since the last frame (or resting there). A spring kicked last frame left
    // the rest point from 0 without passing it: counting that would kick it again every frame.
    const float last = m_fLastPositions[i];
    const bool crossed = last == 0.0f ? spring.x == 0.0f : last * spring.x <= 0.0f;
    // A new kick waits for the minimum time, for the rest point and for a velocity that is not
    // downward. Kick replaces the velocity, so this avoids turning round a spring that is on its
    // way down.
    if (m_fAccumulators[i] > p->m_fNoiseDeltaTime && crossed && spring.v >= 0.0f) {
      m_fAccumulators[i] = 0.0f;
      spring.x = 0.0f;
      const float r1 = NextNoiseDraw();
      const float r2 = NextNoiseDraw();
      // Kick works from k and m as they stand, so the frequency is set before it. With a base of 2
      // and a range of 3 the frequency lies from 2 up to 5.
      spring.SetFrequency(r1 * p->m_fFrequencyRange + p->m_fFrequencyBase);
      spring.Kick(r2 * p->m_fAmplitudeRange + p->m_fAmplitudeBase);
      spring.c = p->m_fFriction;
    }
  }
  for (int i = 0; i < 2; ++i) {
    // Saved before the step, so the next frame can compare the positions on both sides of it and
    // see a crossing.
    m_fLastPositions[i] = m_Springs[i].x;
    m_Springs[i].Step(dt);
  }

  KIV::GVector3 view = Minus(context.m_vInterest, context.m_vPosition);
  const float viewLength = Length(view);
  view = viewLength > 1e-6f ? Times(view, 1.0f / viewLength) : KIV::GVector3{};
  const KIV::GVector3 side = Cross(view, context.m_vUp);
  const float m = Length(Minus(context.m_vPosition, Plus(context.m_vInterest, {0.0f, 1.0f, 0.0f})));
  if (!(m > 1e-6f)) return;
  const float speed = context.m_fTargetSpeed;
  // Together with the division by m below, the strength falls with distance: factor 0.2 at m =
  // 2.5, 0.1 at 10 and 0.05 at 20. Below a speed of 7 it also shrinks in proportion, so a standing
  // target gets no noise.
  const float e = (m > 10.0f ? 1.0f : std::sqrt(m / 10.0f)) * (speed > 7.0f ? 1.0f : speed / 7.0f);
  const KIV::GVector3 offset =
      Plus(Times(context.m_vUp, m_Springs[0].x * e / m), Times(side, m_Springs[1].x * e / m));
  if (IsFinite(offset)) context.m_vInterest = Plus(context.m_vInterest, offset);
}

}  // namespace cameralib

// The library's behaviour factory knows the shake behaviours.
const bool g_bShakeBehavioursRegistered = [] {
  using namespace cameralib;
  // Runs while globals are initialised, so the factory's table has to be usable by then, and these
  // types can be created by id without a separate set-up call.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavProximityShaker, &CreateWithAllocator<CZL_Behaviour, CZL_BehavProximityShaker>);
  add(ECameraType::BehavLandingShake, &CreateWithAllocator<CZL_Behaviour, CZL_BehavLandingShake>);
  add(ECameraType::BehavShake, &CreateWithAllocator<CZL_Behaviour, CZL_BehavShake>);
  add(ECameraType::BehavVibration, &CreateWithAllocator<CZL_Behaviour, CZL_BehavVibration>);
  add(ECameraType::BehavTargetNoise, &CreateWithAllocator<CZL_Behaviour, CZL_BehavTargetNoise>);
  add(ECameraType::BehavWaveEffect, &CreateWithAllocator<CZL_Behaviour, CZL_BehavWaveEffect>);
  return true;
}();
