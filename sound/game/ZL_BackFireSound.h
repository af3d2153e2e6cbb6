#pragma once
// CZL_BackFireSound: the looping crackle after the rider lifts off following a spell of high torque.
// The longer the engine pulled hard, the louder and longer the loop plays; opening the throttle again
// stops it. Its sound belongs to the engine's kit library.
#include "genericlib/math/GVector.h"

class CZL_Sound;
class CZL_Sound3D;

class CZL_BackFireSound {
 public:
  enum State { kIdle = 0, kAccumulating = 1, kPlaying = 2 };

  CZL_BackFireSound() = default;
  CZL_BackFireSound(const CZL_BackFireSound&) = delete;
  CZL_BackFireSound& operator=(const CZL_BackFireSound&) = delete;

  void SetMinGain(float v);
  void SetMaxGain(float v);
  void SetMinDuration(float v);
  void SetMaxDuration(float v);
  void SetAccumulatorTreshold(float v);
  void SetReleaseTreshold(float v) { m_fReleaseTreshold = v; }
  void SetDeactivationTreshold(float v);
  void SetTimeTreshold(float v);
  void SetMaxTimeValueAccumulator(float v);
  void SetFadeTime(float v);
  void SetViewAttenuator(float v);
  void SetSampleIndex(int index) { m_iSampleIndex = index; }
  // Keeps only a 3D sound (not owned).
  void SetSound(CZL_Sound* sound);
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  void Update(float input, float seconds, const KIV::GVector3& position, const KIV::GVector3& velocity);
  void Reset();
  // A copy with a new sound of the same template; state idle, enabled.
  CZL_BackFireSound* Clone() const;

  int GetState() const { return m_iState; }
  CZL_Sound3D* GetSound() const { return m_pSound; }
  bool IsEnabled() const { return m_bEnabled; }
  int GetSampleIndex() const { return m_iSampleIndex; }
  float GetAccumulatedTime() const { return m_fAccumulatedTime; }
  float GetRemainingTime() const { return m_fRemainingTime; }
  float GetLevel() const { return m_fLevel; }
  float GetFadeTime() const { return m_fFadeTime; }
  float GetViewAttenuator() const { return m_fViewAttenuator; }

 private:
  void StartLoop();
  void Silence();

  int m_iState = kIdle;
  CZL_Sound3D* m_pSound = nullptr;
  bool m_bEnabled = true;
  float m_fMinGain = 0.3f;
  float m_fMaxGain = 1.0f;
  float m_fMinDuration = 0.5f;
  float m_fMaxDuration = 30.0f;
  float m_fAccumulatorTreshold = 100.0f;
  float m_fReleaseTreshold = -15.0f;
  float m_fDeactivationTreshold = 10.0f;
  float m_fTimeTreshold = 1.0f;
  float m_fMaxTimeValue = 7.0f;
  float m_fAccumulatedTime = 0.0f;
  float m_fRemainingTime = 1.0f;
  float m_fLevel = 1.0f;
  float m_fFadeTime = 1.0f;
  int m_iSampleIndex = 0;
  float m_fViewAttenuator = 1.0f;
};
