/*
 * Replaces the base class's variant list with three fixed slots. Levels 0 and 1 are indices into
 * m_sounds, while 2, 100 and -1 are markers for silence, a random pick and no level yet. The base
 * setters reach the sounds through the On and Apply hooks, and both ChooseSound and Update lead to
 * UpdateLevel.
 */
#pragma once
// A crowd at a place of the track: two crowd levels and a one-shot spot sound, the level chosen from
// the race context of the vehicle that owns the environment component.
#include "sound/game/AudioConfig.h"
#include "sound/game/ZL_EnvironmentSound.h"

struct SoundContextRecord;

class CZL_EnvironmentCrowdSound : public CZL_EnvironmentSound {
 public:
  static constexpr int kRandomLevel = 100;
  // Equals the spot's slot number, so a level must be checked for 0 or 1 before it indexes
  // m_sounds.
  static constexpr int kSilentLevel = 2;

  CZL_EnvironmentCrowdSound(CZL_EnvironmentSoundComponent* owner, const soundLib::CrowdProperties& properties);
  ~CZL_EnvironmentCrowdSound() override;

  const ClassID& GetClassIdentity() const override { return s_ClassID; }
  int GetSoundCount() const override { return 3; }
  int GetSampleIndex(int i) const override;
  CZL_Sound* GetSound(int i) const override;
  void SetSampleIndex(int value, int i) override;
  void SetSound(CZL_Sound* sound, int sampleIndex, int i) override;
  void Clear() override;
  void Setup(int sampleIndex, CZL_SoundLib* library, float gain, float frequency, float maxDist, float minDist,
             int distanceType, const KIV::GVector3& position, float minDelay, float maxDelay, int loops) override;
  CZL_Sound* play() override;
  void stop() override;
  void pause() override;
  bool IsPlaying() const override;
  // Forgets the level, so the next plain level given to SetLevel counts as a change even if it is
  // the same as before.
  void OnActiveChanged() override { m_level = -1; }
  void SetGain(float gain) override;
  void OnReset() override;
  void OnPositionChanged() override { ApplyRange(); }
  void OnMaxDistChanged() override { ApplyRange(); }
  void OnMinDistChanged() override { ApplyRange(); }
  void ApplyGain() override;
  void ApplyFreq() override;
  void ApplyLooping() override;
  void ChooseSound() override { UpdateLevel(); }
  void Update(const KIV::GVector3& listenerVelocity, float distance, const KIV::GVector3& listenerPosition,
              const KIV::GVector3& mappedPosition, KIV::uint32 elapsedMs) override;
  void PostUpdate() override { ComputeSpotEvents(); }

  int ComputeLevel() const;
  bool ComputeSpotEvents();
  bool IsLevelForced() const;
  void UpdateLevel();
  void SetLevel(int level, bool spotEvent, bool force);
  void PlaySpot();
  void SetCrowdProperties(const soundLib::CrowdProperties& properties);

  int GetLevel() const { return m_level; }
  int GetRandomLevel() const { return m_randomLevel; }
  bool IsSpotPlayed() const { return m_bSpotPlayed; }

  static const ClassID s_ClassID;

 private:
  // The owner's race context and its fifth vehicle flag; false without a component, owner or input.
  bool ReadContext(SoundContextRecord& context, bool& vehicleFlag) const;
  void ApplyRange();
  void DrawRandomLevel();

  // Plain pointers that the destructor does not delete; a slot may be null, so test it before use.
  CZL_Sound* m_sounds[3] = {};
  int m_sampleIndices[3] = {-1, -1, -1};
  int m_level = 0;
  int m_randomLevel = 0;
  bool m_bSpotPlayed = false;
  float m_fSpotDraw = 0.0f;
  int32_t m_state;
  // Stays as set at construction so that OnReset can rewind m_state to it.
  int32_t m_seed;
  int m_offThreshold = 100;
  int m_lowThreshold = 2;
  int m_defaultLevel = 1;
  // Starts at -1 so that a first reading of 0 or more is not taken for a drop.
  int m_lastValue0 = -1;
  bool m_bLastValue4 = false;
};
