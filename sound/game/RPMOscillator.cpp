/*
 * Computes a sine wobble for the engine note from road speed and sound rpm. The constructor loads
 * the settings, BuildCurves turns them into one amplitude curve per zone for a given rpm range,
 * and Compute picks a zone by speed and reads its curve at the current rpm. BuildCurves must run
 * before Compute and again after any change to the configuration, since the curves are computed
 * copies. Time and angular frequency carry over between calls to keep the wave continuous.
 */
#include "sound/game/RPMOscillator.h"

#include <cmath>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"

namespace {

// Turns the configured cycles per second into radians per second.
constexpr float kTwoPi = 6.2831855f;

// The cubic Hermite segment from (xs, ys) to (xe, ye) with end slopes gs and ge.
void OscillatorSegment(float xs, float ys, float xe, float ye, float gs, float ge, float (&s)[7]) {
  // The coefficients are for t running from 0 to 1, so the slopes are scaled by the width d. From
  // (0, 0) to (2, 1) with slopes 1 and 0: d = 2, o = 1, r = 1, q = 1, giving 0, -1, 2, 0. That is
  // 0.75 at t = 0.5 and 1 at t = 1.
  const float d = xe - xs;
  const float o = ye - ys;
  const float r = gs * d - o;
  const float q = o - ge * d;
  s[0] = r - q;
  s[1] = q - 2.0f * r;
  s[2] = r + o;
  s[3] = ys;
  s[4] = xs;
  s[5] = xe;
  // A segment of no width stores 0, which holds t at 0 and yields the start height instead of
  // dividing by zero.
  s[6] = d != 0.0f ? 1.0f / d : 0.0f;
}

}  // namespace

// The peak itself belongs to the first segment. Nothing is clamped: outside the curve the cubic
// runs on, so callers check Start and End first, as Compute does.
float RPMOscillator::AmplitudeCurve::Value(float x) const {
  const float(&s)[7] = x > Peak() ? segments[1] : segments[0];
  const float t = (x - s[4]) * s[6];
  return ((s[0] * t + s[1]) * t + s[2]) * t + s[3];
}

RPMOscillator::RPMOscillator() {
  // The file is read into a separate record and copied only on success. After a failed read both
  // zones keep useOscillator false, and Compute returns 0.
  auto* read = new RPMOscillatorConfig();
  XmlMetadataReader reader;
  if (reader.ReadFile(kConfigFile, read, RPMOscillatorConfig::GetMetadata()) != nullptr) m_config = *read;
  delete read;
}

// The percentages are fractions of the rpm range. With 1000 to 11000 rpm and fractions 0, 0.5 and
// 1, the curve starts at 1000, peaks at 6000 and ends at 11000. Both segments use the same height
// and slope at the peak, so they join without a kink.
void RPMOscillator::BuildCurve(const EngineDynamics& e, float lo, float hi, AmplitudeCurve& curve) {
  const float span = hi - lo;
  const float x0 = lo + e.minRPMPercentage * span;
  const float x1 = lo + e.maxRPMPeakPercentage * span;
  const float x2 = lo + e.maxRPMPercentage * span;
  OscillatorSegment(x0, 0.0f, x1, e.maxPeak, e.minRPMDerivative, e.maxRPMPeakDerivative, curve.segments[0]);
  OscillatorSegment(x1, e.maxPeak, x2, 0.0f, e.maxRPMPeakDerivative, e.maxRPMDerivative, curve.segments[1]);
}

void RPMOscillator::BuildCurves(float lowestRpm, float highestRpm) {
  BuildCurve(m_config.LowSpeedOscillation, lowestRpm, highestRpm, m_lowCurve);
  BuildCurve(m_config.HighSpeedOscillation, lowestRpm, highestRpm, m_highCurve);
}

float RPMOscillator::Compute(float seconds, float rpm, float speed, float low, float high) {
  const EngineDynamics* zone = nullptr;
  const AmplitudeCurve* curve = nullptr;
  // A band without width (or a zero low speed) has no zone on that side.
  const float lowEdge = m_config.LowSpeedOscillation.speedOffset + low;
  // Below the band f grows from 0 at standstill to 1 at the low edge: speed 10 with an edge of 20
  // gives 0.5.
  float f = lowEdge != 0.0f ? speed / lowEdge : 0.0f;
  if (f > 0.0f && f < 1.0f) {
    zone = &m_config.LowSpeedOscillation;
    curve = &m_lowCurve;
  } else {
    // Above the band f is measured in band widths: with a band of 20 to 30 and no offset, speed 34
    // gives 0.4, and from 40 on there is no wobble.
    f = high != low ? (speed - (m_config.HighSpeedOscillation.speedOffset + high)) / (high - low) : 0.0f;
    // Written as a negation so that a NaN also returns silence.
    if (!(f > 0.0f && f < 1.0f)) return 0.0f;
    zone = &m_config.HighSpeedOscillation;
    curve = &m_highCurve;
  }
  if (!zone->useOscillator || rpm < curve->Start() || rpm > curve->End()) return 0.0f;
  const float w = curve->Value(rpm);
  const float omega = (zone->minFrequency + (zone->maxFrequency - zone->minFrequency) * f) * kTwoPi;
  // A zone without frequency has no phase to carry: silent, the phase kept for the next zone.
  if (omega == 0.0f) return 0.0f;
  // Time is rescaled so that the phase survives a change of frequency. Time 0.5 at 10 rad/s is
  // phase 5; at 20 rad/s the time becomes 0.25, still phase 5, and then advances. Without this the
  // sine would jump.
  m_fTime = m_fTime * (m_fAngularFrequency / omega) + seconds;
  m_fAngularFrequency = omega;
  // The factor 1 - f fades the wobble out as f nears 1, where the zone ends, so leaving there
  // makes no step.
  return std::sin(m_fTime * omega) * (1.0f - f) * w;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, the member's offset and its size, so both always name the same member.
#define OSCILLATOR_MEMBER(T, m) offsetof(T, m), sizeof(T::m)
KIV::Metadata::Class* EngineDynamics::GetMetadata() {
  using C = EngineDynamics;
  return DescribeClass<C, 11>({"EngineDynamics"}, [](ClassProperties& p) {
    p.Add<GBool>("useOscillator", OSCILLATOR_MEMBER(C, useOscillator));
    p.Add<GReal>("minRPMPercentage", OSCILLATOR_MEMBER(C, minRPMPercentage));
    p.Add<GReal>("maxRPMPercentage", OSCILLATOR_MEMBER(C, maxRPMPercentage));
    p.Add<GReal>("maxRPMPeakPercentage", OSCILLATOR_MEMBER(C, maxRPMPeakPercentage));
    p.Add<GReal>("maxPeak", OSCILLATOR_MEMBER(C, maxPeak));
    p.Add<GReal>("minFrequency", OSCILLATOR_MEMBER(C, minFrequency));
    p.Add<GReal>("maxFrequency", OSCILLATOR_MEMBER(C, maxFrequency));
    p.Add<GReal>("minRPMDerivative", OSCILLATOR_MEMBER(C, minRPMDerivative));
    p.Add<GReal>("maxRPMDerivative", OSCILLATOR_MEMBER(C, maxRPMDerivative));
    p.Add<GReal>("maxRPMPeakDerivative", OSCILLATOR_MEMBER(C, maxRPMPeakDerivative));
    p.Add<GReal>("speedOffset", OSCILLATOR_MEMBER(C, speedOffset));
  });
}

KIV::Metadata::Class* RPMOscillatorConfig::GetMetadata() {
  using C = RPMOscillatorConfig;
  return DescribeClass<C, 2>({"RPMOscillatorConfig"}, [](ClassProperties& p) {
    p.Add<EngineDynamics>("LowSpeedOscillation", OSCILLATOR_MEMBER(C, LowSpeedOscillation));
    p.Add<EngineDynamics>("HighSpeedOscillation", OSCILLATOR_MEMBER(C, HighSpeedOscillation));
  });
}

// Only the configuration is described; curves and phase are working state and stay out of the
// metadata.
KIV::Metadata::Class* RPMOscillator::GetMetadata() {
  using C = RPMOscillator;
  return DescribeClass<C, 1, kNotCreatable>({"RPMOscillator"}, [](ClassProperties& p) {
    p.Add<RPMOscillatorConfig>("RPMOscillatorConfig", OSCILLATOR_MEMBER(C, m_config));
  });
}
#undef OSCILLATOR_MEMBER
#pragma GCC diagnostic pop

// The oscillator's classes are built before the program's entry.
static const KIV::Metadata::Class* const g_forcedOscillatorClasses[] = {
    EngineDynamics::GetMetadata(),
    RPMOscillatorConfig::GetMetadata(),
    RPMOscillator::GetMetadata(),
};
