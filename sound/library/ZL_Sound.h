#pragma once
// CZL_Sound: one playable instance of a wave over an engine voice, made and owned by a sound
// template. CZL_Sound2D plays without position, CZL_Sound3D at a position through the engine's
// positioned voice. Once per update the sound hands its volume (channel x gain x attenuator, with
// its fade) and pitch ratio to the voice, and follows its channel's enabled state.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "sound/library/SoundCommon.h"

namespace KIV {
class ISound;
class CXSound3D;
}  // namespace KIV

struct CWave;
class CZL_SoundTemplate;

class CZL_Sound : public CZL_ISoundObject {
 public:
  static constexpr float kMaxPitchRatio = 4.0f;

  ~CZL_Sound() override;
  CZL_Sound(const CZL_Sound&) = delete;
  CZL_Sound& operator=(const CZL_Sound&) = delete;

  virtual void Update(KIV::uint32 elapsedMs, bool bForce) = 0;
  virtual bool IsPlaying() const;

  void SetWaveFromTemplate(CWave* wave);
  void SetGain(float gain, bool bCancelFade);
  float GetGain() const;
  void SetLooping(bool looping);
  bool IsLooping() const;
  float GetFreq() const;
  void SetFreq(float hertz);
  // The factor every sound that uses it scales its pitch by; stored unclamped.
  static void SetGlobalFreqFactor(float factor);
  static float GetGlobalFreqFactor();
  void SetUseGlobalFreqFactor(bool use) { m_bUseGlobalFreqFactor = use; }
  bool IsPaused() const;
  void SetAttenuator(float attenuator);
  float GetAttenuator() const { return m_fAttenuator; }
  void SetChannelId(const CObjectId& channelId);
  const CObjectId& GetChannelId() const { return m_channelId; }
  void SetVoiceScalar(float scalar);
  void Play();
  void Pause();
  void Stop();
  void FadeTo(KIV::uint32 durationMs, float targetGain);
  bool IsFading() const { return m_bFading; }
  // Asks the owning template to destroy the sound; the sound is gone afterwards.
  void Release();

  int GetKind() const { return m_kind; }
  bool IsStarted() const { return m_bStarted; }
  bool IsPausedByChannel() const { return m_bPausedByChannel; }
  int GetSampleRate() const { return m_sampleRate; }
  CWave* GetWave() const { return m_pWave; }
  KIV::ISound* GetVoice() const { return m_pVoice; }
  CZL_SoundTemplate* GetTemplate() const { return m_pTemplate; }
  void SetTemplate(CZL_SoundTemplate* owner) { m_pTemplate = owner; }

 protected:
  CZL_Sound(int kind, KIV::uint32 voiceClass);
  // True when the voice exists; reports under label otherwise.
  bool CheckVoice(const char* label) const;
  bool CheckKind(int kind, const char* label) const;
  void UpdateGain(KIV::uint32 elapsedMs);
  void UpdateFreq();
  void UpdateChannelState();
  float PitchRatio(bool withGlobalFactor) const;

  int m_kind;
  float m_fGain = 1.0f;
  float m_fFrequency = 22000.0f;
  CWave* m_pWave = nullptr;
  KIV::ISound* m_pVoice = nullptr;
  CZL_SoundTemplate* m_pTemplate = nullptr;
  KIV::uint32 m_lastElapsed = 0;
  bool m_bFading = false;
  KIV::uint32 m_fadeDuration = 0;
  KIV::uint32 m_fadeElapsed = 0;
  float m_fFadeStartGain = 0.0f;
  float m_fFadeTargetGain = 0.0f;
  CObjectId m_channelId;
  float m_fAttenuator = 1.0f;
  int m_sampleRate = 22000;
  bool m_bPausedByChannel = false;
  bool m_bStarted = false;
  float m_fVoiceScalar = 0.0f;
  bool m_bUseGlobalFreqFactor = true;
};

class CZL_Sound2D : public CZL_Sound {
 public:
  static constexpr int kKind = 2;
  CZL_Sound2D();
  void Update(KIV::uint32 elapsedMs, bool bForce) override;
};

class CZL_Sound3D : public CZL_Sound {
 public:
  static constexpr int kKind = 3;
  CZL_Sound3D();
  void Update(KIV::uint32 elapsedMs, bool bForce) override;
  bool IsPlaying() const override;

  void SetPos(const KIV::GVector3& position);
  KIV::GVector3 GetPos() const;
  void SetVel(const KIV::GVector3& velocity);
  const KIV::GVector3& GetVel() const { return m_velocity; }
  void SetMaxDist(float distance);
  void SetMinDist(float distance);
  float GetMaxDist() const;
  float GetMinDist() const;

 private:
  bool Check3D(const char* label) const;

  KIV::CXSound3D* m_pVoice3D = nullptr;
  KIV::GVector3 m_position;
  KIV::GVector3 m_velocity;
  int m_velocityPeriod = 3;
  int m_velocityCounter = 0;
};
