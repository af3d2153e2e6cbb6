#pragma once
// CZL_AudioCompressor: lowers the loudness of the vehicles that are not highlighted as their density
// around the listener grows, and lifts the nearest ones again. Its result is each component's
// limiter attenuator.
#include "genericlib/math/GVector.h"
#include "sound/game/AudioConfig.h"

class CZL_SoundComponent;

// The engine's 3D listener position (the origin without an audio device) and a vehicle's position
// from its sound input's motion record.
KIV::GVector3 SoundListenerPosition();
KIV::GVector3 SoundVehiclePosition(const CZL_SoundComponent& component);

class CZL_AudioCompressor {
 public:
  static constexpr int kMaxComponents = 35;

  void Init(const soundLib::AudioCompressorProperties& properties);
  bool AddComponent(CZL_SoundComponent* component);
  void Clear();
  void Measure();
  bool Apply();

  float GetDensity() const { return m_fDensity; }

 private:
  CZL_SoundComponent* m_components[kMaxComponents] = {};
  float m_fDensity = 0.0f;
  bool m_bEnabled = true;
  float m_fLimiterTreshold = 0.2f;
  float m_fMinCompression = 0.4f;
  float m_fMaxCompression = 0.25f;
  float m_fLimitDistSlope = 12.0f;
  float m_fSlopeBoost = 0.5f;
  float m_fMinDistSlope = 4.0f;
};
