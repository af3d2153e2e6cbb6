/*
 * Shapes a looping sound from two curves of seven points, one turning an input into gain and the
 * other into frequency. Setters mostly just store inputs, weights and points; Update reads them,
 * stops the sound when an input leaves its curve, and otherwise calculates both values, blends
 * them with their weights and passes them on. SetSound must have supplied a sound and the form
 * must be active, or Update does nothing. The curves rely on x values that do not decrease, which
 * SetPoint checks.
 */
#include "sound/library/ZL_WaveForm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Sound.h"

namespace {

using Point = CZL_WaveForm::Point;

// The value of a curve between its bracketing points; false when no segment brackets v (points out
// of order).
bool Interpolate(const Point* curve, float v, float& out) {
  for (int k = 0; k + 1 < CZL_WaveForm::kPointCount; ++k) {
    const Point& a = curve[k];
    const Point& b = curve[k + 1];
    // The interval is half open, so two points with the same x never match and the division below
    // cannot be by zero.
    if (!(a.x <= v && v < b.x)) continue;
    // Between (10, 1000) and (20, 3000), v = 15 gives t = 0.5 and a result of 2000.
    const float t = (v - a.x) / (b.x - a.x);
    out = a.y > b.y ? a.y - t * (a.y - b.y) : a.y + t * (b.y - a.y);
    return true;
  }
  return false;
}

// A weight input below the bias counts as 0, above it is rescaled to 0 to 1.
float Biased(float input, float bias) {
  if (bias <= 0.0f) return input;
  // With a bias of 0.2, an input of 0.6 becomes 0.5 and one of 0.1 becomes 0. Inputs above 1 are
  // not capped.
  return bias > input ? 0.0f : (input - bias) / (1.0f - bias);
}

float Blend(float value, float weightInput, float weight, bool inverted) {
  const float controlled = inverted ? (1.0f - weightInput) : weightInput;
  // The weight sets how much of the value the input controls: 0 leaves the value alone, 1 scales
  // it fully. Value 0.8 with input 0.5 and weight 0.5 gives 0.2 + 0.4 = 0.6.
  return controlled * value * weight + (1.0f - weight) * value;
}

bool InRange(const Point* curve, float v, bool lowHold, bool highHold) {
  const float low = curve[0].x;
  const float high = curve[CZL_WaveForm::kPointCount - 1].x;
  // A hold flag extends the curve without limit past its end, where the calculations use the end
  // point's y.
  return (low <= v && v <= high) || (v <= low && lowHold) || (v >= high && highHold);
}

}  // namespace

CZL_WaveForm::CZL_WaveForm(const char* name) {
  // The name is checked for length but not stored.
  SoundCheck(name != nullptr && std::strlen(name) > static_cast<size_t>(kNameSize), "CZL_WaveForm::CZL_WaveForm",
             "too long name");
}

CZL_WaveForm& CZL_WaveForm::operator=(const CZL_WaveForm& other) {
  if (&other == this) return *this;
  // Copying an inactive form stops the sound this one is playing. The current inputs, the limiter,
  // the weight adjuster and the bias are not copied.
  SetActive(other.m_bActive);
  m_bInvertedFreqWeight = other.m_bInvertedFreqWeight;
  // From the last point down, so each x is tested against neighbours that are already in place.
  for (int i = kPointCount - 1; i >= 0; --i) {
    SetFreqPoint(i, other.m_freqPoints[i].x, other.m_freqPoints[i].y, true, false);
    SetGainPoint(i, other.m_gainPoints[i].x, other.m_gainPoints[i].y, true, false);
  }
  m_fFreqWeight = other.m_fFreqWeight;
  m_fGainGlobalWeight = other.m_fGainGlobalWeight;
  m_bInvertedGainWeight = other.m_bInvertedGainWeight;
  m_fGainWeight = other.m_fGainWeight;
  m_bLowFreqHold = other.m_bLowFreqHold;
  m_bHighFreqHold = other.m_bHighFreqHold;
  m_bLowGainHold = other.m_bLowGainHold;
  m_bHighGainHold = other.m_bHighGainHold;
  m_usage = other.m_usage;
  // The other form's sound is not taken over; this form's own one is stopped and detached.
  SetSound(nullptr, true);
  m_ownerValue = other.m_ownerValue;
  return *this;
}

void CZL_WaveForm::SetSound(CZL_Sound* sound, bool bResetUsage) {
  if (sound != nullptr) {
    // The sound is borrowed: the form plays and stops it but does not delete it.
    m_pSound = sound;
    m_sampleRate = sound->GetSampleRate();
    return;
  }
  if (m_pSound == nullptr) return;
  m_sampleRate = m_pSound->GetSampleRate();
  m_pSound->Stop();
  m_pSound = nullptr;
  if (bResetUsage) m_usage = -1;
}

void CZL_WaveForm::SetActive(bool active) {
  m_bActive = active;
  // Activating starts nothing by itself; the next Update does, if the inputs are in range.
  if (!active && m_pSound != nullptr) m_pSound->Stop();
}

void CZL_WaveForm::SetGainWeightInput(float v) {
  SoundCheck(v < 0.0f, "CZL_WaveForm::SetGainWeightInput", "<0 input");
  m_fGainWeightInput = v;
}

void CZL_WaveForm::SetFreqWeightInput(float v) {
  SoundCheck(v < 0.0f, "CZL_WaveForm::SetFreqWeightInput", "<0 input");
  m_fFreqWeightInput = v;
}

void CZL_WaveForm::SetGainWeight(float v) {
  SoundCheck(v < 0.0f || v > 1.0f, "CZL_WaveForm::SetGainWeight", "out of range");
  m_fGainWeight = v;
}

void CZL_WaveForm::SetFreqWeight(float v) {
  SoundCheck(v < 0.0f || v > 1.0f, "CZL_WaveForm::SetFreqWeight", "out of range");
  m_fFreqWeight = v;
}

void CZL_WaveForm::SetGainWeightAdjuster(float v) {
  SoundCheck(v < 0.0f, "CZL_WaveForm::SetGainWeightAdjuster", "out of range");
  // The input at which the gain weight reaches full strength: with 2, an input of 0.5 scales the
  // gain by 0.25, and inputs above 2 leave it unscaled. 0 turns the scaling off.
  m_fGainWeightAdjuster = v;
}

void CZL_WaveForm::SetGainLimiter(float v) {
  SoundCheck(v < 0.0f, "CZL_WaveForm::SetGainLimiter", "out of range");
  // A factor on the calculated gain and not a cap: 0.5 turns 0.8 into 0.4.
  m_fGainLimiter = v;
}

void CZL_WaveForm::SetGainGlobalWeight(float v) {
  SoundCheck(v < 0.0f || v > 1.0f, "CZL_WaveForm::SetGainGlobalWeight", "out of range");
  m_fGainGlobalWeight = v;
}

bool CZL_WaveForm::SetPoint(Point* curve, int index, float x, float y, bool bReportOnly, bool bForce,
                            const char* label) {
  if (index < 0 || index >= kPointCount) {
    // A curve has exactly seven points.
    if (bReportOnly) SoundCheck(true, label, "out of bounds index");
    return false;
  }
  const int last = kPointCount - 1;
  bool outOfOrder = false;
  // Equal x values are allowed. The first point may not be negative either, and the last has no
  // upper limit.
  if (index == 0) outOfOrder = x < 0.0f || x > curve[1].x;
  else if (index == last) outOfOrder = x < curve[last - 1].x;
  else outOfOrder = x < curve[index - 1].x || x > curve[index + 1].x;
  // With bReportOnly a point out of order is reported and still stored. Without it the point is
  // refused and false returned, unless bForce is set: between neighbours at 10 and 20, an x of 25
  // is stored only when forced. A bad index is refused in either mode.
  if (bReportOnly) {
    if (outOfOrder) {
      char message[64];
      if (index == 0) std::snprintf(message, sizeof message, "out of bounds index : first point");
      else if (index == last) std::snprintf(message, sizeof message, "out of bounds index : last point");
      else std::snprintf(message, sizeof message, "out of bounds index : %i th point", index + 1);
      SoundCheck(true, label, message);
    }
  } else if (outOfOrder && !bForce) {
    return false;
  }
  curve[index].x = x;
  curve[index].y = y;
  return true;
}

bool CZL_WaveForm::SetFreqPoint(int index, float x, float y, bool bReportOnly, bool bForce) {
  return SetPoint(m_freqPoints, index, x, y, bReportOnly, bForce, "CZL_WaveForm::SetFreqPoint");
}

bool CZL_WaveForm::SetGainPoint(int index, float x, float y, bool bReportOnly, bool bForce) {
  return SetPoint(m_gainPoints, index, x, y, bReportOnly, bForce, "CZL_WaveForm::SetGainPoint");
}

CZL_WaveForm::Point CZL_WaveForm::GetFreqPoint(int index) const {
  const bool valid = index >= 0 && index < kPointCount;
  SoundCheck(!valid, "CZL_WaveForm::GetFreqPoint", "out of range index");
  return valid ? m_freqPoints[index] : Point{};
}

CZL_WaveForm::Point CZL_WaveForm::GetGainPoint(int index) const {
  const bool valid = index >= 0 && index < kPointCount;
  SoundCheck(!valid, "CZL_WaveForm::GetGainPoint", "out of range index");
  return valid ? m_gainPoints[index] : Point{};
}

int CZL_WaveForm::CalculateFreq() const {
  const float v = m_fFreqInput;
  // Outside the curve the end points' y values apply, which is what Update needs when a hold flag
  // lets such an input through.
  if (m_freqPoints[0].x >= v) return static_cast<int>(m_freqPoints[0].y);
  if (v >= m_freqPoints[kPointCount - 1].x) return static_cast<int>(m_freqPoints[kPointCount - 1].y);
  float value = 0.0f;
  // The fraction is cut off, not rounded; -1 means no segment holds the input.
  return Interpolate(m_freqPoints, v, value) ? static_cast<int>(value) : -1;
}

float CZL_WaveForm::CalculateGain() const {
  const float u = m_fGainInput;
  float w = 1.0f;
  if (m_fGainWeightAdjuster > 0.0f && m_fGainWeightAdjuster >= m_fGainWeightInput)
    w = m_fGainWeightInput / m_fGainWeightAdjuster;
  float c = 0.0f;
  if (m_gainPoints[0].x > u) {
    c = m_gainPoints[0].y * m_fGainGlobalWeight;
  } else if (u >= m_gainPoints[kPointCount - 1].x) {
    c = m_gainPoints[kPointCount - 1].y * m_fGainGlobalWeight;
  } else {
    float value = 0.0f;
    if (!Interpolate(m_gainPoints, u, value)) return -1.0f;
    c = value * m_fGainGlobalWeight;
    SoundCheck(c < 0.0f || c > 1.0f, "CZL_WaveForm::CalculateGain", "gain out of bounds!");
  }
  // A curve value of 0.8 with global weight 0.5 gives c = 0.4; a weight factor of 0.5 and a
  // limiter of 1 then make it 0.2.
  return c * w * m_fGainLimiter;
}

void CZL_WaveForm::Update(KIV::uint32 elapsedMs) {
  if (m_pSound == nullptr || !m_bActive) return;
  // Both inputs must be on their curves. Leaving either one stops the sound, and a later Update
  // with both back in range starts it again.
  if (!InRange(m_gainPoints, m_fGainInput, m_bLowGainHold, m_bHighGainHold) ||
      !InRange(m_freqPoints, m_fFreqInput, m_bLowFreqHold, m_bHighFreqHold)) {
    if (m_pSound->IsPlaying()) m_pSound->Stop();
    return;
  }
  const float g = CalculateGain();
  const int f = CalculateFreq();
  const float a = Biased(m_fGainWeightInput, m_fWeightBias);
  const float b = Biased(m_fFreqWeightInput, m_fWeightBias);
  const float gain = Blend(g, a, m_fGainWeight, m_bInvertedGainWeight);
  m_fLastGain = gain;
  const float blended = Blend(static_cast<float>(f), b, m_fFreqWeight, m_bInvertedFreqWeight);
  // Clamped after the blend, because the weight can pull a value from the curve down towards 0.
  m_lastFreq = std::clamp(static_cast<int>(blended), kMinFreq, kMaxFreq);
  // Starts the sound on the first Update in range and again if it has stopped; looping is set at
  // each such start.
  if (!m_pSound->IsPlaying()) {
    m_pSound->Play();
    m_pSound->SetLooping(true);
  }
  SoundCheck(gain < 0.0f || gain > 1.0f, "CZL_WaveForm::Update", "wrong gain!");
  m_pSound->SetGain(gain, false);
  SoundCheck(m_lastFreq < 100 || m_lastFreq > 100000, "CZL_WaveForm::Update", "wrong freq!");
  m_pSound->SetFreq(static_cast<float>(m_lastFreq));
  m_pSound->Update(elapsedMs, false);
}
