/*
 * Plays a looping sound for a short while after the input has been high for long enough and then
 * drops. Update drives the states: idle until the input passes a threshold, accumulating time
 * while it stays up, then playing for a duration and at a level that StartLoop scales from that
 * time. Silence returns to idle when the duration runs out or the input rises again. Times are in
 * seconds.
 */
#include "sound/game/ZL_BackFireSound.h"

#include <algorithm>

#include "kiv/core/Types.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

namespace {

constexpr const char* kBackFireLabel = "CZL_BackFireSound";

// SoundCheck is given the fault as its condition. A value out of range is reported and then
// clamped, so the stored gains stay within the limits.
float BackFireClamp(float v, float lo, float hi) {
  SoundCheck(v < lo || v > hi, kBackFireLabel, "out of range");
  return std::clamp(v, lo, hi);
}

float BackFireNotNegative(float v) {
  SoundCheck(v < 0.0f, kBackFireLabel, "out of range");
  return std::max(v, 0.0f);
}

}  // namespace

void CZL_BackFireSound::SetMinGain(float v) { m_fMinGain = BackFireClamp(v, 0.0f, 1.0f); }
void CZL_BackFireSound::SetMaxGain(float v) { m_fMaxGain = BackFireClamp(v, 0.0f, 1.0f); }
void CZL_BackFireSound::SetMinDuration(float v) { m_fMinDuration = BackFireNotNegative(v); }
void CZL_BackFireSound::SetMaxDuration(float v) { m_fMaxDuration = BackFireNotNegative(v); }
void CZL_BackFireSound::SetAccumulatorTreshold(float v) { m_fAccumulatorTreshold = BackFireNotNegative(v); }
void CZL_BackFireSound::SetDeactivationTreshold(float v) { m_fDeactivationTreshold = BackFireNotNegative(v); }
void CZL_BackFireSound::SetTimeTreshold(float v) { m_fTimeTreshold = BackFireNotNegative(v); }
void CZL_BackFireSound::SetMaxTimeValueAccumulator(float v) { m_fMaxTimeValue = BackFireNotNegative(v); }
void CZL_BackFireSound::SetFadeTime(float v) { m_fFadeTime = BackFireNotNegative(v); }

void CZL_BackFireSound::SetViewAttenuator(float v) {
  SoundCheck(v < 0.0f || v > 1.0f, kBackFireLabel, "no way");
  m_fViewAttenuator = v;
}

void CZL_BackFireSound::SetSound(CZL_Sound* sound) {
  // The kind is compared first because static_cast checks nothing at run time. A null or different
  // sound is reported, and the present one stays.
  if (sound != nullptr && sound->GetKind() == CZL_Sound3D::kKind) {
    m_pSound = static_cast<CZL_Sound3D*>(sound);
    return;
  }
  SoundCheck(true, kBackFireLabel, "not 3D Sound");
}

void CZL_BackFireSound::StartLoop() {
  // Time beyond the maximum adds nothing. With a time threshold of 1 and a maximum of 3, an
  // accumulated 2 gives f = 0.5, halfway between the least and greatest duration and gain, while 5
  // counts as 3 and gives f = 1.
  const float a = std::min(m_fAccumulatedTime, m_fMaxTimeValue);
  const float span = m_fMaxTimeValue - m_fTimeTreshold;
  // Equal (or crossed) time settings leave no span to scale over: the loop plays at its maxima.
  const float f = span > 0.0f ? std::clamp((a - m_fTimeTreshold) / span, 0.0f, 1.0f) : 1.0f;
  m_fRemainingTime = m_fMinDuration + f * (m_fMaxDuration - m_fMinDuration);
  m_fLevel = m_fMinGain + f * (m_fMaxGain - m_fMinGain);
}

void CZL_BackFireSound::Update(float input, float seconds, const KIV::GVector3& position,
                               const KIV::GVector3& velocity) {
  // While disabled the sound is held at gain 0, and the state and timers stand still.
  if (!m_bEnabled) {
    if (m_pSound != nullptr) {
      m_pSound->SetGain(0.0f, true);
      m_pSound->Update(0, false);
    }
    return;
  }
  switch (m_iState) {
    case kIdle:
      if (input > m_fAccumulatorTreshold) {
        m_fAccumulatedTime += seconds;
        m_iState = kAccumulating;
      }
      break;
    case kAccumulating:
      if (input >= m_fReleaseTreshold) {
        // The loop waits for the input to fall below the release threshold. A spell that has not
        // lasted longer than m_fTimeTreshold by then is forgotten.
        m_fAccumulatedTime += seconds;
      } else if (m_fAccumulatedTime > m_fTimeTreshold) {
        m_iState = kPlaying;
        // Reads the accumulated time, so it has to come before the reset.
        StartLoop();
        m_fAccumulatedTime = 0.0f;
      } else {
        m_fAccumulatedTime = 0.0f;
        m_iState = kIdle;
      }
      break;
    default:
      break;
  }
  // Without a sound the loop still counts down; nothing plays.
  if (m_iState == kPlaying) {
    // Also reached in the call that began the loop, which therefore sounds at once and has this
    // call's seconds taken from its duration.
    if (m_pSound != nullptr) {
      m_pSound->SetGain(m_fViewAttenuator * m_fLevel, true);
      // Silence mutes the sound without stopping it, so a later loop may find it still running and
      // need only the new gain.
      if (!m_pSound->IsPlaying()) {
        m_pSound->SetLooping(true);
        m_pSound->SetVoiceScalar(0.3f);
        m_pSound->Play();
      }
    }
    m_fRemainingTime -= seconds;
    // With a fade time of 0.1 the loop is silenced once less than 0.1 seconds remain, not at 0.
    if (m_fFadeTime > m_fRemainingTime) Silence();
    if (input > m_fDeactivationTreshold) Silence();
  }
  if (m_pSound != nullptr && m_pSound->IsPlaying()) {
    // Runs after Silence too, so a muted sound that still plays keeps following the vehicle.
    m_pSound->SetPos(position);
    m_pSound->SetVel(velocity);
    m_pSound->Update(static_cast<KIV::uint32>(seconds * 1000.0f), false);
  }
}

void CZL_BackFireSound::Silence() {
  if (m_pSound != nullptr) m_pSound->SetGain(0.0f, true);
  m_fRemainingTime = 0.0f;
  m_iState = kIdle;
}

void CZL_BackFireSound::Reset() {
  m_fAccumulatedTime = 0.0f;
  m_fRemainingTime = 0.0f;
  m_fLevel = 0.0f;
  m_fFadeTime = 0.0f;
}

CZL_BackFireSound* CZL_BackFireSound::Clone() const {
  auto* clone = new CZL_BackFireSound();
  // The clone gets its own sound from the same template, so each can be moved and muted apart.
  // Without a sound or a template it has none.
  if (m_pSound != nullptr && m_pSound->GetTemplate() != nullptr) clone->SetSound(m_pSound->GetTemplate()->CreateSound());
  clone->m_fMinGain = m_fMinGain;
  clone->m_fMaxGain = m_fMaxGain;
  clone->m_fMinDuration = m_fMinDuration;
  clone->m_fMaxDuration = m_fMaxDuration;
  clone->m_fAccumulatorTreshold = m_fAccumulatorTreshold;
  clone->m_fReleaseTreshold = m_fReleaseTreshold;
  clone->m_fDeactivationTreshold = m_fDeactivationTreshold;
  clone->m_fTimeTreshold = m_fTimeTreshold;
  clone->m_fMaxTimeValue = m_fMaxTimeValue;
  clone->m_fAccumulatedTime = m_fAccumulatedTime;
  clone->m_fRemainingTime = m_fRemainingTime;
  clone->m_fLevel = m_fLevel;
  clone->m_fFadeTime = m_fFadeTime;
  clone->m_iSampleIndex = m_iSampleIndex;
  clone->m_fViewAttenuator = m_fViewAttenuator;
  return clone;
}
