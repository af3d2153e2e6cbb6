#pragma once
// VEK_DamagaSound: the one-shot crunches of the focused vehicle taking damage, up to six sounds of
// one library, louder with the damage intensity. Read from a damage script; the sound manager's pool
// clones it for further vehicles.
#include <cstdint>

#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

class CZL_Sound3D;
class CZL_SoundComponent;
class CZL_SoundLib;

class VEK_DamagaSound {
 public:
  static constexpr int kMaxSounds = 6;
  static constexpr int kNameSize = 256;

  VEK_DamagaSound(const char* name, bool flag);
  ~VEK_DamagaSound();
  VEK_DamagaSound(const VEK_DamagaSound&) = delete;
  VEK_DamagaSound& operator=(const VEK_DamagaSound&) = delete;

  bool ReadScript(const char* scriptName, bool report);
  bool SetupSounds(const char* libraryName, bool report);
  void SetIntensity(const float* intensity) {
    if (intensity != nullptr) m_fIntensity = *intensity;
  }
  void SetGain(float factor) {
    if (factor != m_fVolumeFactor) m_fVolumeFactor = factor;
  }
  void SetOwner(CZL_SoundComponent* owner) {
    m_pOwner = owner;
    m_bHasOwner = owner != nullptr;
  }
  void SetActive(bool) {}
  void SetTVMode(bool tv);
  // The index of a sound to play (-1 without sounds).
  int PickSound();
  void Process(const KIV::GVector3& position, const KIV::GVector3& velocity, KIV::uint32 elapsedMs);
  VEK_DamagaSound* Clone() const;

  const char* GetScriptName() const { return m_scriptName; }
  int GetSoundCount() const { return m_soundCount; }
  CZL_Sound3D* GetSound(int index) const { return index >= 0 && index < kMaxSounds ? m_sounds[index] : nullptr; }
  float GetIntensity() const { return m_fIntensity; }
  void SetSeed(int32_t seed) { m_seed = seed; }

 private:
  float m_fIntensity = 0.0f;
  float m_fMinTolerance = 0.0f;
  float m_fMaxTolerance = 0.0f;
  float m_fMinDist = 0.0f;
  float m_fMaxDist = 0.0f;
  float m_fMinDistTV = 0.0f;
  float m_fMaxDistTV = 0.0f;
  float m_fMinDistAI = 0.0f;
  float m_fMaxDistAI = 0.0f;
  char m_name[kNameSize] = {};
  char m_scriptName[kNameSize] = "InvalidName!";
  CZL_SoundLib* m_pLibrary = nullptr;
  int m_soundCount = 0;
  CZL_SoundComponent* m_pOwner = nullptr;
  bool m_bHasOwner = false;
  char m_libraryName[kNameSize] = "InvalidName!";
  bool m_bSetUp = false;
  bool m_bFlag;
  CZL_Sound3D* m_sounds[kMaxSounds] = {};
  float m_fVolumeFactor = 1.0f;
  float m_fMinVolumeAttenuator = 0.7f;
  float m_fMaxVolumeAttenuator = 1.0f;
  KIV::GVector3 m_position;
  int32_t m_seed;
  int m_attempts = 5;
};
