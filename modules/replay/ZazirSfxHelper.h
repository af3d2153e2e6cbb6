#pragma once
// ZazirSfxHelper: the rewind's sound effects. A loop runs for the whole rewind, the in/out sounds
// mark its ends, and two move sounds follow the direction; the rewind's speed sets the pitch of
// every sound that follows the global pitch, the move and loop volumes, and the engine and effect
// channel levels. Its settings come from "Sfx\\ZazirSfxSoundSettings.xml" ("ZazirSfxSoundSettings");
// a sound the library lacks leaves its part without effect.
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_Sound;
class CZL_SoundLib;
namespace KIV::Metadata {
class Class;
}

struct ZazirSfxHelperSettings {
  bool Enabled = false;
  KIV::TString<char> SfxSoundLib;
  CObjectId EngineChannelId;
  CObjectId ZazirSfxChannelId;
  float EngineVolume = 1.0f;
  float ZazirSfxVolume = 1.0f;
  float MaxPitch = 1.5f;
  float NormalPitch = 1.0f;
  float MinPitch = 0.5f;
  float MoveAttenuatorMinSpeed = 0.0f;
  float MoveAttenuatorNormalSpeed = 0.5f;
  float MoveAttenuatorMaxSpeed = 1.0f;
  float MovePitchShift = 0.2f;
  float LoopAttenuatorMaxSpeed = 1.0f;
  float LoopAttenuatorNormalSpeed = 0.7f;
  float LoopAttenuatorMinSpeed = 0.4f;
  float DecreaseEngineSoundFactor = 1.0f;
  static KIV::Metadata::Class* GetMetadata();
};

class ZazirSfxHelper {
 public:
  static constexpr const char* kSettingsFile = "Sfx\\ZazirSfxSoundSettings.xml";
  enum SoundIndex { kLoop = 0, kIn, kOut, kMoveForward, kMoveBackward, kSoundCount };
  static const char* const kSoundNames[kSoundCount];

  // Null when the settings do not load, are not enabled, or the sound library is switched off.
  static ZazirSfxHelper* Create(float minimumSpeed, float normalSpeed, float maximumSpeed);
  // The settings of a file (engine allocator; destroy with DestroySettings), null when unreadable.
  static ZazirSfxHelperSettings* ReadSettings(const char* path);
  static void DestroySettings(ZazirSfxHelperSettings* settings);
  // With settings at hand (tests, and Create); the sounds from the settings' library when it opens.
  ZazirSfxHelper(const ZazirSfxHelperSettings& settings, float minimumSpeed, float normalSpeed, float maximumSpeed);
  ~ZazirSfxHelper();
  ZazirSfxHelper(const ZazirSfxHelper&) = delete;
  ZazirSfxHelper& operator=(const ZazirSfxHelper&) = delete;

  // The sound events of the rewind are followed while subscribed: Subscribe starts the effect and
  // Unsubscribe stops it.
  void Subscribe();
  void Unsubscribe();

  // While the effect plays only the engine channel and the effect's own channel are heard, at their
  // configured volumes; StopEffect gives every channel back the volume and lock it had before.
  void StartEffect();
  void StopEffect();
  bool IsEffectOn() const { return m_bEffectOn; }
  bool IsSubscribed() const { return m_bSubscribed; }

  // One update at a speed: the move and loop sounds, the global pitch and the channel levels.
  void Update(float speed, float dt);
  void PlayMove(bool forward);
  void StopMoves();

  // The formulas, for a speed clamped to [minimum, maximum].
  float PitchOf(float speed) const;
  float NormalisedSpeed(float speed) const;
  float MoveVolumeOf(float speed) const;
  float MovePitchFactorOf(float speed) const;
  float LoopTargetOf(float speed) const;

  float GetLevel() const { return m_fLevel; }
  float GetLoopVolume() const { return m_fLoopVolume; }
  float GetEngineChannelVolume() const { return m_fEngineVolume; }
  float GetEffectChannelVolume() const { return m_fEffectVolume; }
  float GetGlobalPitch() const { return m_fGlobalPitch; }
  CZL_Sound* GetSound(SoundIndex index) const { return index >= 0 && index < kSoundCount ? m_pSounds[index] : nullptr; }
  const ZazirSfxHelperSettings& GetSettings() const { return m_Settings; }

 private:
  float Clamp(float speed) const;
  // Between the values at the minimum, normal and maximum speeds.
  float Interpolate(float speed, float atMinimum, float atNormal, float atMaximum) const;

  ZazirSfxHelperSettings m_Settings;
  CZL_SoundLib* m_pLibrary = nullptr;
  CZL_Sound* m_pSounds[kSoundCount] = {};
  float m_fBaseFreq[kSoundCount] = {};
  float m_fMinimum;
  float m_fNormal;
  float m_fMaximum;
  float m_fLevel = 0.0f;
  float m_fLoopVolume = 0.0f;
  float m_fEngineVolume = 0.0f;
  float m_fEffectVolume = 0.0f;
  float m_fGlobalPitch = 1.0f;
  bool m_bSubscribed = false;
  bool m_bEffectOn = false;
  // Per mixer channel, while the effect plays: its lock and volume before.
  std::vector<KIV::uint8> m_SavedLocks;
  std::vector<float> m_SavedVolumes;
};
