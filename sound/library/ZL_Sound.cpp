/*
 * Drives one engine voice per sound: setters mostly record the wanted state, and Update turns it
 * into volume, pitch and pause or resume calls on the voice. The base class creates and releases
 * the voice, and carries the fade, pitch and channel logic that the 2D and 3D classes run in the
 * same order. The 3D class adds position and velocity, and skips sounds that are not started.
 * Channel volume and enabled state are read from the mixer on each update, so mixer changes reach
 * sounds without any notification.
 */
#include "sound/library/ZL_Sound.h"

#include <algorithm>

#include "kiv/audio/AudioDevice.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_SoundLib.h"

namespace {
// Shared by all sounds. A new value reaches a voice only when its pitch ratio is next computed, in
// SetFreq or UpdateFreq.
float g_fGlobalFreqFactor = 1.0f;

void ToFloats(const KIV::GVector3& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
}  // namespace

// ---- CZL_Sound

CZL_Sound::CZL_Sound(int kind, KIV::uint32 voiceClass) : m_kind(kind) {
  // Creation can yield null. The object still exists then, which is why the methods test the voice
  // before using it.
  m_pVoice = KIV::CSoundManager::Create(voiceClass);
  SoundCheck(m_pVoice == nullptr, "CZL_Sound2D", "no buffer");
}

CZL_Sound::~CZL_Sound() {
  SoundCheck(m_pVoice == nullptr, "CZL_Sound", "no buffer");
  // The voice is given back here, while the wave pointer is only dropped, as the sound does not
  // own the wave.
  if (m_pVoice != nullptr) m_pVoice->Release();
  m_pVoice = nullptr;
  m_pWave = nullptr;
}

bool CZL_Sound::CheckVoice(const char* label) const {
  SoundCheck(m_pVoice == nullptr, label, "virtual voice null");
  return m_pVoice != nullptr;
}

bool CZL_Sound::CheckKind(int kind, const char* label) const {
  const bool wrong = m_kind != kind;
  SoundCheck(wrong, label, kind == CZL_Sound3D::kKind ? "Not a CZL_Sound3D" : "Not a CZL_Sound2D");
  return !wrong;
}

void CZL_Sound::SetGlobalFreqFactor(float factor) { g_fGlobalFreqFactor = factor; }
float CZL_Sound::GetGlobalFreqFactor() { return g_fGlobalFreqFactor; }

void CZL_Sound::SetWaveFromTemplate(CWave* wave) {
  if (g_bAudioDisabled) return;
  SoundCheck(wave == nullptr, "CZL_Sound::SetWaveFromTemplate", "wave null");
  m_pWave = wave;
  if (wave == nullptr || m_pVoice == nullptr) return;
  const KIV::uint32 handle = wave->GetBankHandle();
  // The bank handle is tried first, and the wave's file name is used when there is no handle or
  // the voice refuses it. If both fail, the former sample rate and frequency stay.
  bool taken = handle != 0 && m_pVoice->SetWave(handle);
  if (!taken) taken = m_pVoice->SetWaveFile(wave->m_fileName.c_str());
  if (!taken) return;
  m_sampleRate = static_cast<int>(m_pVoice->GetSampleRate());
  // Starting at the wave's own rate makes the pitch ratio 1 before the global factor.
  m_fFrequency = static_cast<float>(m_sampleRate);
}

// Only stores the gain; the voice hears it at the next UpdateGain. Without bCancelFade a running
// fade keeps its start and target, and its end overwrites this value.
void CZL_Sound::SetGain(float gain, bool bCancelFade) {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::SetGain")) return;
  m_fGain = gain;
  if (bCancelFade) {
    m_bFading = false;
    m_fadeElapsed = 0;
  }
}

float CZL_Sound::GetGain() const {
  CheckVoice("CZL_Sound::GetGain");
  return m_fGain;
}

void CZL_Sound::SetLooping(bool looping) {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::SetLooping")) return;
  m_pVoice->SetLooping(looping);
}

bool CZL_Sound::IsLooping() const {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::IsLooping")) return false;
  return m_pVoice->IsLooping();
}

float CZL_Sound::GetFreq() const {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::GetFreq")) return 0.0f;
  return m_fFrequency;
}

float CZL_Sound::PitchRatio(bool withGlobalFactor) const {
  // A sample rate of 0 cannot come from a voice that took a wave; it gives silence, not a division by 0.
  if (m_sampleRate <= 0) return 0.0f;
  const float factor = withGlobalFactor ? g_fGlobalFreqFactor : 1.0f;
  // A frequency of 44100 on a 22050 wave gives 2.0 at factor 1. A frequency of 220500 would give
  // 10 and is cut to kMaxPitchRatio, 4.0, while a negative one becomes 0.
  const float ratio = m_fFrequency / static_cast<float>(m_sampleRate) * factor;
  return std::clamp(ratio, 0.0f, kMaxPitchRatio);
}

void CZL_Sound::SetFreq(float hertz) {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::SetFreq")) return;
  m_fFrequency = hertz;
  m_pVoice->SetPitchRatio(PitchRatio(true));
}

bool CZL_Sound::IsPaused() const {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::IsPaused")) return false;
  return m_pVoice->GetState() == KIV::ISound::kPaused;
}

bool CZL_Sound::IsPlaying() const {
  if (g_bAudioDisabled || !CheckVoice("CZL_Sound::IsPlaying")) return false;
  return m_pVoice->GetState() == KIV::ISound::kPlaying;
}

void CZL_Sound::SetAttenuator(float attenuator) {
  SoundCheck(attenuator < 0.0f || attenuator > 1.0f, "CZL_Sound::SetAttenuator", "wrong attenuator");
  m_fAttenuator = attenuator;
}

// The channel id doubles as the id of the DSP line, so volume control and routing change together.
void CZL_Sound::SetChannelId(const CObjectId& channelId) {
  m_channelId = channelId;
  if (m_pVoice != nullptr) m_pVoice->SetDSPLineID(channelId.ToUInt64());
}

void CZL_Sound::SetVoiceScalar(float scalar) {
  m_fVoiceScalar = scalar;
  if (m_pVoice != nullptr) m_pVoice->SetVoiceScalar(scalar);
}

void CZL_Sound::Play() {
  if (g_bAudioDisabled || m_pVoice == nullptr) return;
  // A sound without a template, or whose template reports a disabled channel, is not started and
  // m_bStarted stays unchanged.
  if (m_pTemplate == nullptr || !m_pTemplate->IsChannelEnabled()) return;
  m_bStarted = true;
  m_pVoice->Play();
}

void CZL_Sound::Pause() {
  if (g_bAudioDisabled || m_pVoice == nullptr) return;
  if (m_pVoice->GetState() != KIV::ISound::kPlaying) return;
  m_pVoice->Pause();
  // Marks the pause as asked for by the caller, so UpdateChannelState will not resume the sound by
  // itself.
  m_bPausedByChannel = false;
}

void CZL_Sound::Stop() {
  if (g_bAudioDisabled || m_pVoice == nullptr) return;
  if (m_pVoice->GetState() != KIV::ISound::kPlaying) return;
  m_pVoice->Stop();
  m_bPausedByChannel = false;
  m_bStarted = false;
}

void CZL_Sound::FadeTo(KIV::uint32 durationMs, float targetGain) {
  if (g_bAudioDisabled) return;
  // The elapsed time is kept: a fade that replaces a running one starts partly advanced.
  m_fFadeStartGain = m_fGain;
  // Nothing is sent to the voice here; UpdateGain advances the fade. m_fGain keeps its value until
  // the fade ends, so GetGain does not show the steps between.
  m_fadeDuration = durationMs;
  m_fFadeTargetGain = targetGain;
  m_bFading = true;
}

void CZL_Sound::Release() {
  if (m_pTemplate != nullptr) m_pTemplate->DestroySound(this);
}

void CZL_Sound::UpdateGain(KIV::uint32 elapsedMs) {
  if (g_bAudioDisabled || m_pVoice == nullptr) return;
  m_lastElapsed = elapsedMs;
  float gain = m_fGain;
  if (m_bFading) {
    m_fadeElapsed += elapsedMs;
    // A duration of 0 ends at the first update through this branch, which also keeps the division
    // below from seeing a zero duration.
    if (m_fadeElapsed >= m_fadeDuration) {
      m_bFading = false;
      m_fadeElapsed = 0;
      m_fGain = m_fFadeTargetGain;
      gain = m_fGain;
      // A fade to exactly 0 also stops the sound, while any other target leaves it playing.
      if (m_fFadeTargetGain == 0.0f) Stop();
    } else if (m_fFadeStartGain != m_fFadeTargetGain) {
      const float t = static_cast<float>(m_fadeElapsed) / static_cast<float>(m_fadeDuration);
      // From 1.0 to 0.0 over 1000 ms, 250 ms gives t = 0.25 and a gain of 0.75.
      gain = m_fFadeStartGain + t * (m_fFadeTargetGain - m_fFadeStartGain);
    }
  }
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  // Without a mixer the channel counts as 0 and the sound is silent.
  const float channel = mixer != nullptr ? mixer->GetFinalVolume(m_channelId) : 0.0f;
  m_pVoice->SetVolume(channel * gain * m_fAttenuator);
}

void CZL_Sound::UpdateFreq() {
  if (g_bAudioDisabled || m_pVoice == nullptr) return;
  m_pVoice->SetPitchRatio(PitchRatio(m_bUseGlobalFreqFactor));
}

void CZL_Sound::UpdateChannelState() {
  if (g_bAudioDisabled || m_pVoice == nullptr) return;
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  const bool enabled = mixer != nullptr && mixer->IsChannelEnabled(m_channelId);
  const bool playing = m_pVoice->GetState() == KIV::ISound::kPlaying;
  if (enabled) {
    // Only a pause made by this method is undone, so a sound paused by its caller stays paused
    // when the channel is enabled.
    if (!playing && m_bPausedByChannel) {
      Play();
      m_bPausedByChannel = false;
    }
  } else if (playing) {
    // Calls the voice directly because the sound's own Pause clears the flag that is set next.
    m_pVoice->Pause();
    m_bPausedByChannel = true;
  }
}

// ---- CZL_Sound2D

CZL_Sound2D::CZL_Sound2D() : CZL_Sound(kKind, KIV::CSoundManager::kClass2D) {}

// Unlike the 3D version, this runs all steps whether or not the sound was started, and bForce has
// no effect.
void CZL_Sound2D::Update(KIV::uint32 elapsedMs, bool /*bForce*/) {
  CheckKind(kKind, "CZL_Sound2D::Update");
  UpdateGain(elapsedMs);
  UpdateFreq();
  UpdateChannelState();
}

// ---- CZL_Sound3D

CZL_Sound3D::CZL_Sound3D() : CZL_Sound(kKind, KIV::CSoundManager::kClass3D) {
  m_velocityPeriod = 3;
  // The kind is tested before the downcast. The pointer is a second view of m_pVoice, not another
  // reference, so the base destructor alone releases the voice.
  m_pVoice3D = m_pVoice != nullptr && m_pVoice->GetKind() == KIV::ISound::kKind3D
                   ? static_cast<KIV::CXSound3D*>(m_pVoice)
                   : nullptr;
}

bool CZL_Sound3D::Check3D(const char* label) const {
  // A wrong kind is only reported; the result depends on the positioned voice alone.
  CheckKind(kKind, label);
  SoundCheck(m_pVoice3D == nullptr, label, "virtual voice null");
  return m_pVoice3D != nullptr;
}

bool CZL_Sound3D::IsPlaying() const {
  return m_pVoice3D != nullptr && m_pVoice3D->GetState() == KIV::ISound::kPlaying;
}

void CZL_Sound3D::Update(KIV::uint32 elapsedMs, bool bForce) {
  CheckKind(kKind, "CZL_Sound3D::Update");
  if (m_pVoice3D == nullptr) return;
  if (!m_bStarted && !bForce) return;
  const int state = m_pVoice3D->GetState();
  // A paused but started sound is still updated, since UpdateChannelState has to run for it to
  // resume once its channel is enabled.
  const bool goOn = state == KIV::ISound::kPlaying || (state == KIV::ISound::kPaused && m_bStarted) || bForce;
  if (!goOn) {
    // A one-shot that ended by itself.
    m_bStarted = false;
    return;
  }
  UpdateGain(elapsedMs);
  UpdateFreq();
  UpdateChannelState();
  float v[3];
  ToFloats(m_position, v);
  m_pVoice3D->SetPosition(v);
  ToFloats(m_velocity, v);
  m_pVoice3D->SetVelocity(v);
  m_pVoice3D->SetVoiceScalar(m_fVoiceScalar);
}

void CZL_Sound3D::SetPos(const KIV::GVector3& position) {
  if (!Check3D("CZL_Sound3D::SetPos")) return;
  float v[3];
  ToFloats(position, v);
  m_pVoice3D->SetPosition(v);
  m_position = position;
}

KIV::GVector3 CZL_Sound3D::GetPos() const {
  KIV::GVector3 position;
  if (!Check3D("CZL_Sound3D::GetPos")) return position;
  // Reads the position back from the voice, not from m_position.
  const float* p = m_pVoice3D->GetPosition();
  position.SetComponents(p[0], p[1], p[2]);
  return position;
}

void CZL_Sound3D::SetVel(const KIV::GVector3& velocity) {
  if (!Check3D("CZL_Sound3D::SetVel")) return;
  // With a period of 3, three calls only raise the counter and the fourth is applied and resets
  // it. GetVel therefore returns the last applied velocity, which may be older than the last one
  // passed in.
  if (m_velocityCounter < m_velocityPeriod) {
    ++m_velocityCounter;
    return;
  }
  m_velocityCounter = 0;
  float v[3];
  ToFloats(velocity, v);
  m_pVoice3D->SetVelocity(v);
  m_velocity = velocity;
}

void CZL_Sound3D::SetMaxDist(float distance) {
  if (!Check3D("CZL_Sound3D::SetMaxDist")) return;
  SoundCheck(distance == 0.0f, "CZL_Sound3D::SetMaxDist", "zero dist");
  m_pVoice3D->SetMaxDistance(distance);
}

void CZL_Sound3D::SetMinDist(float distance) {
  if (!Check3D("CZL_Sound3D::SetMinDist")) return;
  SoundCheck(distance == 0.0f, "CZL_Sound3D::SetMinDist", "zero dist");
  m_pVoice3D->SetMinDistance(distance);
}

float CZL_Sound3D::GetMaxDist() const {
  return Check3D("CZL_Sound3D::GetMaxDist") ? m_pVoice3D->GetMaxDistance() : 0.0f;
}

float CZL_Sound3D::GetMinDist() const {
  return Check3D("CZL_Sound3D::GetMinDist") ? m_pVoice3D->GetMinDistance() : 0.0f;
}
