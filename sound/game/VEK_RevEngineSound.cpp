/*
 * Runs a rev as a four-state sequence of idle, beginning, limiter loop and end. Each Update makes
 * at most one transition: the step for the current state starts or fades sounds and returns the
 * next state, then the playing sounds get position, velocity and elapsed time. The rpm stored at
 * the end of one Update gives the next its rise or fall.
 */
#include "sound/game/VEK_RevEngineSound.h"

#include "sound/game/AudioConfig.h"
#include "sound/library/ZL_Sound.h"

namespace {

bool RevPlaysOrPaused(const CZL_Sound3D* sound) { return sound->IsPlaying() || sound->IsPaused(); }

}  // namespace

void VEK_RevEngineSound::Configure(const soundLib::RevEngineConfig& config) {
  m_fThrottleThreshold = config.ThrottleThreshold;
  m_fDistanceThreshold = config.DistanceFromLandThreshold;
  m_fRpmThreshold = config.RpmThreshold;
  const float ms = config.FadeTime * 1000.0f;
  // Seconds become whole milliseconds, so 0.5 gives 500. Zero and negative times give 0, as a
  // negative float must not be cast to an unsigned type.
  m_fadeTime = ms > 0.0f ? static_cast<KIV::uint32>(ms) : 0u;
  m_bReleaseThrottleInAir = config.ReleaseThrottleInAir;
}

void VEK_RevEngineSound::Start(CZL_Sound3D* sound, bool looping) {
  // Gain drops to zero first, so that the fade rises from silence to m_fFadeTarget.
  sound->SetGain(0.0f, true);
  sound->Play();
  sound->SetLooping(looping);
  sound->FadeTo(m_fadeTime, m_fFadeTarget);
}

void VEK_RevEngineSound::FadeOut(CZL_Sound3D* sound) { sound->FadeTo(m_fadeTime, 0.0f); }

int VEK_RevEngineSound::StepIdle(const EngineState& e, float distance) {
  if (e.gear == 0 && e.throttle > m_fThrottleThreshold) {
    Start(m_pBeginning, false);
    return kBeginning;
  }
  if (!(distance > m_fDistanceThreshold)) {
    m_bReleased = false;
    return kIdle;
  }
  const float d = e.soundRpm - m_fPreviousRpm;
  // In the air the rpm must first fall, then rise. From 6000 to 5800 sets m_bReleased but stays
  // idle; from 5800 to 6100 with open throttle then starts a sound.
  if (m_bReleaseThrottleInAir && !m_bReleased) {
    m_bReleased = d < 0.0f;
    if (!m_bReleased) return kIdle;
  }
  if (!(d > 0.0f && e.throttle > m_fThrottleThreshold)) return kIdle;
  m_bReleased = false;
  if (e.soundRpm > m_fRpmThreshold) {
    Start(m_pLoop, true);
    return kLimiterLoop;
  }
  Start(m_pBeginning, false);
  return kBeginning;
}

int VEK_RevEngineSound::StepBeginning(const EngineState& e, bool onGround) {
  if (onGround) {
    if (m_pBeginning->IsPlaying()) FadeOut(m_pBeginning);
    return kIdle;
  }
  // A paused sound still holds its state, so pausing does not push the sequence on.
  if (RevPlaysOrPaused(m_pBeginning)) return kBeginning;
  if (e.throttle > 0.001f) {
    Start(m_pLoop, true);
    return kLimiterLoop;
  }
  Start(m_pEnd, false);
  return kEnd;
}

int VEK_RevEngineSound::StepLoop(const EngineState& e, bool onGround) {
  if (onGround) {
    if (m_pLoop->IsPlaying()) FadeOut(m_pLoop);
    return kIdle;
  }
  if (e.throttle > 0.0001f) return kLimiterLoop;
  FadeOut(m_pLoop);
  Start(m_pEnd, false);
  return kEnd;
}

int VEK_RevEngineSound::StepEnd(const EngineState& e, bool onGround) {
  if (onGround) {
    if (m_pEnd->IsPlaying()) FadeOut(m_pEnd);
    return kIdle;
  }
  if (RevPlaysOrPaused(m_pEnd)) {
    if (!(e.throttle > 0.0001f)) return kEnd;
    FadeOut(m_pEnd);
    Start(m_pBeginning, false);
    return kBeginning;
  }
  if (e.throttle > 0.0001f) {
    Start(m_pBeginning, false);
    return kBeginning;
  }
  return kIdle;
}

bool VEK_RevEngineSound::Update(KIV::uint32 elapsedMs, const KIV::GVector3& position, const KIV::GVector3& velocity,
                                const EngineState& engine, float groundDistance) {
  if (m_pBeginning == nullptr || m_pLoop == nullptr || m_pEnd == nullptr) return false;
  // In neutral this is false at any distance, so a rev on the ground is not cut off by the landing
  // branches.
  const bool onGround = engine.gear > 0 && groundDistance < m_fDistanceThreshold;
  int next = m_iState;
  switch (m_iState) {
    case kIdle: next = StepIdle(engine, groundDistance); break;
    case kBeginning: next = StepBeginning(engine, onGround); break;
    case kLimiterLoop: next = StepLoop(engine, onGround); break;
    case kEnd: next = StepEnd(engine, onGround); break;
    default: next = kIdle; break;
  }
  m_iPreviousState = m_iState;
  m_iState = next;
  // All three are visited whatever the state, because a sound fading out outlives the state that
  // started it.
  for (CZL_Sound3D* sound : {m_pBeginning, m_pLoop, m_pEnd}) {
    if (!sound->IsPlaying()) continue;
    sound->SetPos(position);
    sound->SetVel(velocity);
    sound->Update(elapsedMs, false);
  }
  m_fPreviousRpm = engine.soundRpm;
  return m_iState != kIdle;
}

void VEK_RevEngineSound::StopAll() {
  for (CZL_Sound3D* sound : {m_pBeginning, m_pLoop, m_pEnd}) {
    if (sound != nullptr) sound->Stop();
  }
}

void VEK_RevEngineSound::Cull() {
  StopAll();
  m_iState = m_iPreviousState = kBeginning;
}
