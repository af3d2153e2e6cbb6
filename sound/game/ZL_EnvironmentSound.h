#pragma once
// One positioned ambient sound of the track: variant sounds of the environment library, a range
// with a linear gain fade, an optional random pause between plays and a play counter per visit.
// The environment sound component starts, updates and stops it.
#include <vector>

#include "genericlib/ClassID.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

class CZL_EnvironmentSoundComponent;
class CZL_Sound;
class CZL_SoundLib;
namespace KIV::Metadata {
class Class;
}

class CZL_EnvironmentSound {
 public:
  static constexpr int kEndlessLoops = 11;
  static constexpr int kMaxPlayCount = 10;
  static constexpr int kMaxVariants = 10;

  explicit CZL_EnvironmentSound(CZL_EnvironmentSoundComponent* owner);
  virtual ~CZL_EnvironmentSound();
  CZL_EnvironmentSound(const CZL_EnvironmentSound&) = delete;
  CZL_EnvironmentSound& operator=(const CZL_EnvironmentSound&) = delete;

  virtual const ClassID& GetClassIdentity() const { return s_ClassID; }
  virtual int GetSoundCount() const;
  virtual int GetSampleIndex(int i) const;
  virtual CZL_Sound* GetSound(int i) const;
  virtual void SetSampleIndex(int value, int i);
  virtual void SetSound(CZL_Sound* sound, int sampleIndex, int i);
  virtual void Clear();
  virtual void Setup(int sampleIndex, CZL_SoundLib* library, float gain, float frequency, float maxDist, float minDist,
                     int distanceType, const KIV::GVector3& position, float minDelay, float maxDelay, int loops);
  virtual CZL_Sound* play();
  virtual void stop();
  virtual void pause();
  virtual bool IsPlaying() const;
  virtual void OnActiveChanged() {}
  virtual void SetGain(float gain);
  virtual void OnReset() {}
  virtual void OnPositionChanged() {}
  virtual void OnMaxDistChanged() {}
  virtual void OnMinDistChanged() {}
  virtual void ApplyGain();
  virtual void ApplyFreq();
  virtual void ApplyLooping();
  virtual void ChooseSound();
  virtual void Update(const KIV::GVector3& listenerVelocity, float distance, const KIV::GVector3& listenerPosition,
                      const KIV::GVector3& mappedPosition, KIV::uint32 elapsedMs);
  virtual void PostUpdate() {}

  void SetPosition(const KIV::GVector3& position);
  void SetDistanceType(int type) { m_distanceType = type; }
  void SetMaxDist(float distance);
  void SetMinDist(float distance);
  void SetMaxGain(float gain);
  float GetMaxGain() const { return m_fMaxGain; }
  void SetFreq(float frequency);
  void SetLooping(bool looping);
  void SetLoops(int loops);
  void SetActive(bool active);
  void SetInRange(bool inRange) { m_bInRange = inRange; }
  void Reset();
  void PlayCounted();
  void StopCounted();
  void ChooseDelay();
  void StartWait();
  float GetWaitSeconds() const;
  const KIV::GVector3& GetPosition() const { return m_position; }
  int GetListenerIndex() const { return m_listenerIndex; }
  void SetListenerIndex(int index) { m_listenerIndex = index; }

  CZL_EnvironmentSoundComponent* GetOwner() const { return m_pOwner; }
  float GetMaxDist() const { return m_fMaxDist; }
  float GetMinDist() const { return m_fMinDist; }
  bool IsActive() const { return m_bIsActive; }
  bool IsReady() const { return m_bIsReady; }
  float GetMinDelay() const { return m_fMinDelay; }
  float GetMaxDelay() const { return m_fMaxDelay; }
  float GetChosenDelay() const { return m_fChosenDelay; }
  float GetFreq() const { return m_fFreq; }
  bool IsLooping() const { return m_bLooping; }
  bool IsInRange() const { return m_bInRange; }
  int GetDistanceType() const { return m_distanceType; }
  int GetLoops() const { return m_loops; }
  int GetPlayCount() const { return m_playCount; }
  void SetPlayCount(int count) { m_playCount = count; }
  int GetCurrentVariant() const { return m_currentVariant; }
  bool IsWaiting() const { return m_bWaiting; }

  // The gain of a sound at the distance: full within MinDist, none beyond MaxDist, a line between.
  float DistanceGain(float distance) const;
  // The distance the fade uses: along the track (given) for distance type 1, else from the listener.
  float FadeDistance(float trackDistance, const KIV::GVector3& listenerPosition) const;
  // The divisor of every environment gain: the live components (at least one).
  static float LiveDivisor();
  // The shared pause generator back to its start (a new race).
  static void ResetDelayGenerator();

  static KIV::Metadata::Class* GetMetadata();
  static const ClassID s_ClassID;

 protected:
  // A sound of a library template, a 3D one with the sound's range (min MaxDist, max twice that); null
  // without one.
  CZL_Sound* CreateRangedSound(CZL_SoundLib* library, int sampleIndex) const;

  struct Variant {
    int sampleIndex = -1;
    CZL_Sound* sound = nullptr;
  };

  CZL_EnvironmentSoundComponent* m_pOwner;
  float m_fMaxDist = 0.0f;
  float m_fMinDist = 0.0f;
  bool m_bIsActive = true;
  bool m_bIsReady = false;
  float m_fMinDelay = 0.0f;
  float m_fMaxDelay = -1.0f;
  float m_fChosenDelay = 0.0f;
  KIV::int64 m_timerFrequency;
  KIV::int64 m_waitStart;
  KIV::GVector3 m_position;
  float m_fMaxGain = 1.0f;
  float m_fFreq = 1.0f;
  bool m_bLooping = false;
  bool m_bInRange = false;
  float m_fTunnelAttenuator = 1.0f;
  int m_distanceType = 0;
  int m_loops = kEndlessLoops;
  int m_playCount = 0;
  std::vector<Variant> m_variants;
  int m_currentVariant = -1;
  int m_iSoundIndex = 0;
  int m_listenerIndex = 1;
  bool m_bWaiting = false;
};
