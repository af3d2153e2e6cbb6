/*
 * Keeps the inputs apart from the work: the inline setters only store values, and the next Update
 * applies them to the sounds. An object is first filled through ReadScript or Clone, and
 * SetDistancesForView then picks the distances that fit the view.
 */
#pragma once
// TurbineSound: the whistle of a turbocharger (up to four layers following the boost) and the
// one-shot dump valve fired when the throttle closes at speed. Read from a turbine script like the
// engine's; the sound manager's pool reads one script per path and clones it for further vehicles.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

class CZL_Sound;
class CZL_SoundComponent;
class CZL_SoundLib;
class CZL_WaveForm;

class TurbineSound {
 public:
  // Sizes both layer arrays and bounds the loops over them.
  static constexpr int kMaxLayers = 4;
  static constexpr int kNameSize = 256;

  // A value of -1 marks a distance or offset that no script has set.
  struct STurbineConfig {
    int waveForms = 0;
    float turbinePosOffset = -1.0f;
    float minDist = -1.0f;
    float maxDist = -1.0f;
    float minDistTV = -1.0f;
    float maxDistTV = -1.0f;
    float minDistAI = -1.0f;
    float maxDistAI = -1.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  // The name is not stored.
  explicit TurbineSound(const char* name);
  ~TurbineSound();
  // The object owns its wave forms and library through raw pointers, so a plain copy would free
  // them twice; Clone makes the copy instead.
  TurbineSound(const TurbineSound&) = delete;
  TurbineSound& operator=(const TurbineSound&) = delete;

  bool ReadScript(const char* path);
  bool LoadSounds(const char* dictionary);
  CZL_WaveForm* GetWaveForm(int index) const;
  void Update(const KIV::GVector3& position, const KIV::GVector3& velocity, KIV::uint32 elapsedMs);
  void SetDistancesForView(bool tv);
  void SetAttenuators(float turbine, float popOff) {
    m_fTurbineAttenuator = turbine;
    m_fPopOffAttenuator = popOff;
  }
  void SetCulled(bool culled);
  void Stop();
  TurbineSound* Clone() const;

  // The component's inputs.
  void SetOwner(CZL_SoundComponent* owner) { m_pOwner = owner; }
  // The level counts only at the moment a shot starts, while the boost is followed in every active
  // Update within range.
  void SetInput(float boost, float dumpValveLevel, bool triggered) {
    m_fBoost = boost;
    m_fDumpValveLevel = dumpValveLevel;
    m_bDumpValveTrigger = triggered;
  }
  void SetActive(bool active) { m_bActive = active; }
  void SetView(int view) { m_iView = view; }
  void SetLimiterAttenuator(float attenuator) { m_fLimiterAttenuator = attenuator; }

  STurbineConfig& Config() { return m_config; }
  const STurbineConfig& GetConfig() const { return m_config; }
  const char* GetScriptName() const { return m_scriptPath; }
  CZL_Sound* GetDumpValveSound() const { return m_pDumpValve; }
  float GetDumpValveGain() const { return m_fDumpValveGain; }
  float GetCullingDistance() const { return m_fCullingDistance; }
  bool IsInRange() const { return m_bInRange; }
  bool IsCulled() const { return m_bCulled; }
  bool IsActive() const { return m_bActive; }

 private:
  void ScaleFrequencyCurves();
  void Silence();

  CZL_SoundComponent* m_pOwner = nullptr;
  float m_fBoost = 0.0f;
  float m_fDumpValveLevel = 0.0f;
  bool m_bDumpValveTrigger = false;
  STurbineConfig m_config;
  // Holds until SetDistancesForView replaces it with the maximum distance of the view.
  float m_fCullingDistance = 50.0f;
  bool m_bInRange = false;
  bool m_bWasInRange = false;
  bool m_bJustLeftRange = true;
  bool m_bCulled = true;
  bool m_bActive = true;
  CZL_SoundLib* m_pSoundLib = nullptr;
  // Owned here; a null entry is an unused layer. m_layerSounds runs parallel to it, index by
  // index.
  CZL_WaveForm* m_layers[kMaxLayers] = {};
  CZL_Sound* m_layerSounds[kMaxLayers] = {};
  int m_iDumpValveIndex = -1;
  CZL_Sound* m_pDumpValve = nullptr;
  char m_scriptPath[kNameSize] = {};
  char m_dictionary[kNameSize] = {};
  // Set by the first LoadSounds that obtains a library, and never cleared.
  bool m_bSoundsBound = false;
  float m_fLimiterAttenuator = 1.0f;
  float m_fTurbineAttenuator = 1.0f;
  int m_iView = 1;
  // The level caught when the shot started.
  float m_fDumpValveGain = 0.0f;
  float m_fPopOffAttenuator = 1.0f;
};
