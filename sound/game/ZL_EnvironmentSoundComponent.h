#pragma once
// The positioned ambient sounds of the current track (up to 300, read from its environment sound
// scripts) and up to 10 mobile sounds that follow moving world objects. It plays the surroundings of
// the audio vehicle it is attached to.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "sound/game/AudioConfig.h"

class CZL_EnvironmentSound;
class CZL_SampledSpline;
class CZL_Sound3D;
class CZL_SoundComponent;
class CZL_SoundLib;
namespace KIV::Metadata {
class Class;
}

class EnvironmentMovingSound {
 public:
  EnvironmentMovingSound() = default;
  // A copy names the same template but owns no sound of its own.
  EnvironmentMovingSound(const EnvironmentMovingSound& other);
  EnvironmentMovingSound& operator=(const EnvironmentMovingSound& other);
  ~EnvironmentMovingSound();

  // Releases its sound; with a library, a new sound of template iSoundIndex.
  void SetupSound(CZL_SoundLib* library);
  void ReleaseSound();

  CObjectId Name;
  CZL_Sound3D* m_pSound = nullptr;
  int iSoundIndex = 0;
  float fMaxDist = 100.0f;
  float fMinDist = 1.0f;
  float fAttenuator = 1.0f;
  KIV::GVector3 m_position;
  bool m_bEnabled = false;
  int m_listenerIndex = 1;

  static KIV::Metadata::Class* GetMetadata();
};

class EnvironmentMovingSoundSet {
 public:
  EnvironmentMovingSoundSet() = default;
  EnvironmentMovingSoundSet(const EnvironmentMovingSoundSet&) = delete;
  EnvironmentMovingSoundSet& operator=(const EnvironmentMovingSoundSet&) = delete;

  const EnvironmentMovingSound* Find(const CObjectId& name) const;

  KIV::CGrowableArray<EnvironmentMovingSound> MobileSound;

  static KIV::Metadata::Class* GetMetadata();
};

class CZL_EnvironmentSoundComponent {
 public:
  static constexpr int kMaxSounds = 300;
  static constexpr int kMaxMobileSounds = 10;
  static constexpr int kNameSize = 256;

  explicit CZL_EnvironmentSoundComponent(const soundLib::CrowdProperties& crowd);
  ~CZL_EnvironmentSoundComponent();
  CZL_EnvironmentSoundComponent(const CZL_EnvironmentSoundComponent&) = delete;
  CZL_EnvironmentSoundComponent& operator=(const CZL_EnvironmentSoundComponent&) = delete;

  bool ReadScript(const std::vector<std::string>& names, const CZL_SampledSpline* context, bool report);
  void SetupSounds(const char* libraryName);
  void Attach(bool attached, CZL_SoundComponent* owner);
  void ResetSounds();
  void Update(KIV::uint32 elapsedMs);
  void UpdateMobileSounds();
  // Plays the sound in the first free slot; the caller keeps it and removes it before freeing it.
  bool AddMobileSound(EnvironmentMovingSound* sound);
  // Forgets the sound; false when it held none of the slots.
  bool RemoveMobileSound(const EnvironmentMovingSound* sound);
  bool LoadMobileSoundSet(const char* fileName);

  const char* GetName() const { return m_name; }
  CZL_SoundLib* GetLibrary() const { return m_pLibrary; }
  bool IsLibraryReady() const { return m_bLibraryReady; }
  int GetSoundCount() const { return m_soundCount; }
  CZL_EnvironmentSound* GetSound(int i) const { return i >= 0 && i < kMaxSounds ? m_sounds[i] : nullptr; }
  EnvironmentMovingSound* GetMobileSound(int i) const {
    return i >= 0 && i < kMaxMobileSounds ? m_mobileSounds[i] : nullptr;
  }
  const EnvironmentMovingSoundSet* GetMobileSoundSet() const { return m_pMobileSet; }
  float GetTrackPosition(int i) const { return i >= 0 && i < kMaxSounds ? m_trackPositions[i] : 0.0f; }
  bool IsAttached() const { return m_bAttached; }
  CZL_SoundComponent* GetOwner() const { return m_pOwner; }
  const soundLib::CrowdProperties& GetCrowdProperties() const { return m_crowd; }

  // The shortest way between two places of a closed track of the length.
  static float TrackDistance(float sound, float vehicle, float length);
  static int GetLiveCount();

 private:
  // The owner's distance to the sound.
  float DistanceTo(int slot, const KIV::GVector3& mapped, const KIV::GVector3& listener) const;

  CZL_SoundLib* m_pLibrary = nullptr;
  char m_name[kNameSize] = "InvalidName!";
  CZL_EnvironmentSound* m_sounds[kMaxSounds] = {};
  EnvironmentMovingSound* m_mobileSounds[kMaxMobileSounds] = {};
  EnvironmentMovingSoundSet* m_pMobileSet = nullptr;
  KIV::GVector3 m_scriptPositions[kMaxSounds];
  bool m_bLibraryReady = false;
  int m_soundCount = 0;
  bool m_bAttached = false;
  bool m_bStopPending = true;
  bool m_bPreviousAttached = false;
  CZL_SoundComponent* m_pOwner = nullptr;
  float m_trackPositions[kMaxSounds] = {};
  soundLib::CrowdProperties m_crowd;
};
