/*
 * Keeps what one vehicle's engine sound needs between frames: the script configuration, the latest
 * inputs, the attenuators, and the sounds and layers that play them. The inline setters store
 * their value, the wiper and wind ones after a check on the kit; the rest of the work lies in
 * Update and the other methods defined outside the header. Kit sounds, pops and antilag sounds are
 * held as indices with -1 for none, and a kit index becomes a sound through KitAt and GetSound.
 * The wave-form record, its key table and SetupWaveForm need no engine object, so the wheel sounds
 * use them for their own scripts.
 */
#pragma once
// VEK_CarEngineSound: the engine sound of one vehicle. The engine state that the vehicle's sound
// input delivers every frame (revolutions, torque, throttle, load) drives a stack of looping
// wave-form layers read from an engine script; the revolutions are first mapped from the vehicle's
// physical range into the script's sound range, against which the layers' curves are written.
// The sound manager's pool reads one script per path and clones the sound for further vehicles.
#include "genericlib/math/GVector.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/core/Types.h"
#include "sound/game/AudioConfig.h"
#include "sound/game/RPMOscillator.h"

namespace KIV::Metadata {
class Class;
}

// The class uses these through pointers, so forward declarations are enough. The load preset, the
// rev configuration and the oscillator are members by value and need the full headers above.
class CZL_BackFireSound;
class CZL_Sound;
class CZL_SoundComponent;
class CZL_SoundLib;
class CZL_WaveForm;
class VEK_ExhaustSound;
class VEK_RevEngineSound;
class VEK_TransmissionSound;

class VEK_CarEngineSound {
 public:
  // Size of m_mainLayers. The waveForms count in the configuration is a plain int with no limit of
  // its own, so code that walks the array by that count has to keep it within 24.
  static constexpr int kMaxWaveForms = 24;
  static constexpr int kMaxTransmissionWaveForms = 4;
  static constexpr int kMaxExhaustWaveForms = 24;
  // Size of m_sounds. GetSound checks against m_soundCount and not against this constant, so
  // m_soundCount must not grow past 90.
  static constexpr int kMaxSounds = 90;
  // Bytes per name buffer including the terminating zero, which leaves 255 characters for a name
  // or path.
  static constexpr int kNameSize = 256;
  // Stands for a library name that has not been filled in. The wheel manager compares its library
  // name with it, ignoring case, and creates no library on a match.
  static constexpr const char* kInvalidName = "InvalidName!";
  static constexpr int kMaxPops = 20;
  static constexpr int kMaxAntilag = 5;
  // The single kit sounds, by their names' order in the classification.
  enum KitSound {
    // The values are indices into m_kit and count up from 0, so kKitSoundCount comes out as 10 and
    // has to stay the last entry.
    kGearUp,
    kGearDown,
    kGearUpHiLoad,
    kGearDownHiLoad,
    kGearDamagedBlocked,
    kGearDamagedMisaligned,
    kWiperUp,
    kWiperDown,
    kWindEffect,
    kSnappedPiston,
    kKitSoundCount
  };

  struct SZL_EngineConfig {
    // Range of revolutions in which the script's curves are written; the physical pair below is
    // the vehicle's own range. Both default to 500 to 5000, so the two ranges coincide until a
    // script or SetPhysicalRange says otherwise.
    float MinRPM = 500.0f;
    float MaxRPM = 5000.0f;
    float physicalMinRPM = 500.0f;
    float physicalMaxRPM = 5000.0f;
    int waveForms = 0;
    float MinDist = 1.0f;
    float MaxDist = 50.0f;
    float MinDistTV = 50.0f;
    float MaxDistTV = 150.0f;
    float MinDistAI = 50.0f;
    float MaxDistAI = 150.0f;
    float OverRevPercent = 0.1f;
    int transmissionWaveForms = 0;
    int exhaustWaveForms = 0;
    // Every value at -1: the starting point of a script's main section and of a default record.
    static SZL_EngineConfig Unset();
    static KIV::Metadata::Class* GetMetadata();
  };

  // The keys of one wave-form section of a script.
  struct WaveFormRecord {
    float fFreqWeight = 0.0f;
    int iWaveFormSampleIndex = 0;
    int iWaveFormLowFreqHold = 0;
    int iWaveFormLowGainHold = 0;
    bool bInvertedGainInput = false;
    bool bInvertedFreqInput = false;
    int iUsage = 0;
    // Seven points of two floats, as read from the script. The wheel manager later hands a layer's
    // frequency points and the sample rate of its sound to SoundScaleFrequencyPoints; the gain
    // points get no such step there.
    float freqPoints[7][2] = {};
    // The wheel manager reports a value outside 0 to 1 but still passes it on unchanged.
    float fGainWeight = 0.0f;
    float fGainWeightBias = 0.0f;
    float gainPoints[7][2] = {};
    int iWaveFormHighFreqHold = 0;
    int iWaveFormHighGainHold = 0;
  };

  // The main section's values besides the configuration.
  struct ScriptSettings {
    char szFileName[kNameSize] = {};
    char szCarKitFileName[kNameSize] = {};
    float fEnginePosOffset = 0.0f;
    bool bAntilagActive = false;
    bool bHasLoopingBackfire = false;
  };

  explicit VEK_CarEngineSound(const char* name);
  ~VEK_CarEngineSound();
  // The object holds raw pointers to sounds, layers and libraries, which a member-wise copy would
  // share between two engines. A second vehicle gets its engine sound through Clone instead.
  VEK_CarEngineSound(const VEK_CarEngineSound&) = delete;
  VEK_CarEngineSound& operator=(const VEK_CarEngineSound&) = delete;

  // Reads the engine script (an empty path: the stored script name), builds the layers and binds
  // their sounds; false when the file cannot be read or no sound library can be bound.
  bool ReadScript(const char* path, bool reportMissing);
  void ApplyScriptConfig(const SZL_EngineConfig& read);
  // Static, and it works on the layer passed in, so VEK_CarWheelsSoundManager::ReadScript can fill
  // wheel layers with it as well.
  static void SetupWaveForm(CZL_WaveForm& layer, const WaveFormRecord& record, bool active);
  // The key table of one wave-form section (the turbine's scripts share it).
  static RWStructDescription WaveFormDescription();
  bool LoadSounds(const char* fileName, bool reportMissing);
  void ScaleFrequencyCurves();
  // A copy of a read engine sound with new sounds of the same libraries; the script is not read.
  VEK_CarEngineSound* Clone() const;

  void SetOwner(CZL_SoundComponent* owner) { m_pOwner = owner; }
  CZL_SoundComponent* GetOwner() const { return m_pOwner; }
  void SetInputLoadEnginePreset(const soundLib::InputLoadEnginePreset& preset) { m_loadPreset = preset; }
  void SetRevEngineConfig(const soundLib::RevEngineConfig& config);
  // The parameter is a reference to an array of exactly six floats, so an array of another length
  // does not compile.
  void SetWindEffectPreset(const float (&preset)[6]);
  void SetPhysicalRange(float minRpm, float maxRpm);
  void SetMaxTorque(float torque);
  void SetMinTorque(float torque);
  void SetActive(bool active);
  void SetCulled(bool culled);
  void RebuildOscillatorCurves();
  CZL_WaveForm* GetWaveForm(int index) const;

  // Per-frame inputs, in the order the component hands them in.
  void SetPosition(const KIV::GVector3& position) { m_position = position; }
  const KIV::GVector3& GetPosition() const { return m_position; }
  void SetRPM(float rpm);
  // Returns the mapped value and, being const, leaves the stored m_fSoundRPM as it is.
  float MapRPM(float rpm) const;
  void SetGearSpeedLow(float speed) { m_fGearSpeedLow = speed; }
  void SetGearSpeedHigh(float speed) { m_fGearSpeedHigh = speed; }
  void SetThrottle(float throttle) { m_fThrottle = throttle; }
  void SetClutch(float clutch) { m_fClutch = clutch; }
  void SetVehicleSpeed(float speed) { m_fVehicleSpeed = speed; }
  void SetTorque(float torque);
  void SetGear(int gear, int selectorState, bool highlighted);
  void SetEngineLoad(float load) { m_fEngineLoad = load; }
  void SetSnappedPistonLevel(float level) { m_fSnappedPiston = level; }
  void SetAntilagLevel(float level) { m_fAntilag = level; }

  // View handling.
  void SetAttenuationMode(float engine, float exhaust, float backfire, float transmission, float antilag,
                          float gearShift);
  void SetViewMode(int mode);
  void SetDistancesForView(bool tv);
  void SetVoiceScalarAll(float scalar);
  void SetLimiterAttenuator(float attenuator) { m_fLimiterAttenuator = attenuator; }
  void SetRunning(bool running) { m_bRunning = running; }

  void Update(const KIV::GVector3& position, const KIV::GVector3& velocity, float groundDistance,
              KIV::uint32 elapsedMs, bool force);

  // Kit sounds and gear-change effects.
  bool SetupCarKitSounds(const char* fileName, bool reportMissing);
  void PlayGearUpSound(bool highlighted);
  void PlayGearDownSound(bool highlighted);
  void StartRPMVariation(float peak, float duration, float count);
  float GetRPMVariation(float seconds);
  void TriggerPops();
  bool UpdatePops(KIV::uint32 elapsedMs);
  void UpdateAntilag(KIV::uint32 elapsedMs, bool popPlaying);
  void UpdateGearShiftSounds();
  // Both strokes must be present: a kit with kWiperUp but without kWiperDown counts as having no
  // wipers.
  bool HasWipers() const { return m_kit[kWiperUp] >= 0 && m_kit[kWiperDown] >= 0; }
  bool HasWindEffect() const { return m_kit[kWindEffect] >= 0; }
  // The kit has to be set up first. While m_kit still holds -1, the requested state is replaced by
  // 0 and not remembered, so it must be set again once the wiper sounds are known.
  void SetWiperState(int state) { m_iWiperState = HasWipers() ? state : 0; }
  // The same rule as for the wipers: without a wind sound in the kit the input is stored as 0,
  // whatever the caller passes.
  void SetWindInput(float wind) { m_fWindInput = HasWindEffect() ? wind : 0.0f; }
  void UpdateWipers(KIV::uint32 elapsedMs);
  void UpdateWindEffect(KIV::uint32 elapsedMs);
  void UpdateSnappedPiston();
  int GetKitIndex(KitSound which) const { return m_kit[which]; }
  int GetPopCount() const { return m_popCount; }
  // An n outside 0 to m_popCount - 1 gives -1, so unused slots of m_pops, which hold 0, are not
  // mistaken for sound 0. With three pops, n = 3 gives -1.
  int GetPopIndex(int n) const { return n >= 0 && n < m_popCount ? m_pops[n] : -1; }
  int GetCurrentPop() const { return m_iCurrentPop; }
  // Stored without a range check. The initial -1 stands for no current pop, and GetPopIndex
  // answers -1 for it.
  void SetCurrentPop(int pop) { m_iCurrentPop = pop; }
  float GetPopLevel() const { return m_fPopLevel; }
  int GetAntilagCount() const { return m_antilagCount; }
  // Works like GetPopIndex, with m_antilagCount as the bound.
  int GetAntilagIndex(int n) const { return n >= 0 && n < m_antilagCount ? m_antilag[n] : -1; }
  int GetWiperState() const { return m_iWiperState; }
  float GetWindInput() const { return m_fWindInput; }
  void SetRandomState(KIV::uint32 state) { m_randomState = state; }

  VEK_TransmissionSound* GetTransmission() const { return m_pTransmission; }
  VEK_ExhaustSound* GetExhaust() const { return m_pExhaust; }
  CZL_BackFireSound* GetBackFire() const { return m_pBackFire; }
  VEK_RevEngineSound* GetRevSequence() const { return m_pRev; }
  RPMOscillator& Oscillator() { return m_oscillator; }
  const char* GetKitLibFile() const { return m_kitLibFile; }
  float GetBackfireInput() const { return m_fBackfireInput; }
  float GetVehicleSpeed() const { return m_fVehicleSpeed; }
  const KIV::GVector3& GetVelocity() const { return m_velocity; }
  float GetThrottle() const { return m_fThrottle; }

  const SZL_EngineConfig& GetConfig() const { return m_config; }
  // Gives write access to the live configuration. A write through this reference triggers nothing
  // else, so a caller has to start any rebuild, such as RebuildOscillatorCurves, itself.
  SZL_EngineConfig& Config() { return m_config; }
  const char* GetName() const { return m_name; }
  const char* GetScriptName() const { return m_scriptName; }
  const char* GetSoundLibFile() const { return m_soundLibFile; }
  float GetSoundRPM() const { return m_fSoundRPM; }
  // Writes the sound-range value directly. A figure in the vehicle's physical range has to go
  // through MapRPM first.
  void SetSoundRPM(float rpm) { m_fSoundRPM = rpm; }
  float GetFilteredTorque() const { return m_fFilteredTorque; }
  void SetFilteredTorque(float torque) { m_fFilteredTorque = torque; }
  float GetNormalizedTorque() const { return m_normalizedTorque; }
  float GetThrottleToTorque() const { return m_throttleToTorque; }
  float GetCurrentLoadEngine() const { return m_currentLoadEngine; }
  float GetMaxTorque() const { return m_fMaxTorque; }
  float GetMinTorque() const { return m_fMinTorque; }
  float GetEngineAttenuator() const { return m_fEngineAttenuator; }
  float GetBackfireAttenuator() const { return m_fBackfireAttenuator; }
  float GetTransmissionAttenuator() const { return m_fTransmissionAttenuator; }
  float GetLimiterAttenuator() const { return m_fLimiterAttenuator; }
  float GetCullingDistance() const { return m_fCullingDistance; }
  float GetEnginePosOffset() const { return m_fEnginePosOffset; }
  const KIV::GVector3& GetFrontPosition() const { return m_frontPosition; }
  const KIV::GVector3& GetBackPosition() const { return m_backPosition; }
  // Points at the six floats inside the object, so the pointer must not outlive the engine sound
  // and it shows later changes to the preset.
  const float* GetWindEffectPreset() const { return m_windPreset; }
  const soundLib::InputLoadEnginePreset& GetInputLoadEnginePreset() const { return m_loadPreset; }
  int GetGear() const { return m_iGear; }
  int GetViewMode() const { return m_iViewMode; }
  int GetWaveFormCount() const;
  int GetSoundCount() const { return m_soundCount; }
  // Slots from m_soundCount on count as absent although the array is larger: with 12 sounds, index
  // 12 gives nullptr. Callers have to test the result.
  CZL_Sound* GetSound(int index) const { return index >= 0 && index < m_soundCount ? m_sounds[index] : nullptr; }
  bool IsActive() const { return m_bActive; }
  bool IsInRange() const { return m_bInRange; }
  bool IsCulled() const { return m_bCulled; }
  bool IsRunning() const { return m_bRunning; }
  bool AreSoundsLoaded() const { return m_bSoundsLoaded; }
  bool IsAntilagActive() const { return m_bAntilagActive; }
  KIV::uint32 GetRandomState() const { return m_randomState; }

  static KIV::Metadata::Class* GetMetadata();

 private:
  void UpdateMainLayers(float normalizedTorque, float groundDistance, KIV::uint32 elapsedMs);
  void SetAll3DDistances(float maxDist, float minDist);
  bool AddSound(CZL_Sound* sound);
  void PlayGearSound(int index, bool highlighted);
  void BindLayerSounds(CZL_WaveForm* const* layers, int count, bool only3D);
  void BindRevSounds();
  void ScaleLayer(CZL_WaveForm& layer);
  void ClassifyKitSounds();
  // Accepts the -1 that m_kit uses for a missing sound and returns nullptr for it, so an entry of
  // m_kit can be passed straight in.
  CZL_Sound* KitAt(int index) const { return index >= 0 ? GetSound(index) : nullptr; }

  SZL_EngineConfig m_config;
  soundLib::InputLoadEnginePreset m_loadPreset;
  soundLib::RevEngineConfig m_revConfig;
  // Lies in the script's sound range, not in the vehicle's physical one; the starting 1000 is
  // inside the default range of 500 to 5000.
  float m_fSoundRPM = 1000.0f;
  float m_fFilteredTorque = 0.0f;
  float m_fThrottle = 0.0f;
  float m_fClutch = 0.0f;
  float m_fEngineLoad = 0.0f;
  int m_iGear = 0;
  float m_fGearSpeedLow = 0.0f;
  float m_fGearSpeedHigh = 0.0f;
  int m_iGearSelector = 0;
  float m_fAntilag = 0.0f;
  float m_fSnappedPiston = 0.0f;
  float m_normalizedTorque = 0.0f;
  float m_currentLoadEngine = 0.0f;
  float m_throttleToTorque = 0.0f;
  // The length is tied to the array type in SetWindEffectPreset, so a change of the count has to
  // be made in both places.
  float m_windPreset[6] = {0.3f, 1.0f, 1.0f, 0.2f, 0.5f, 1.5f};
  bool m_bActive = true;
  bool m_bSoundsLoaded = false;
  CZL_Sound* m_sounds[kMaxSounds] = {};
  // Number of slots of m_sounds in use, counted from the front, and the bound that GetSound relies
  // on.
  int m_soundCount = 0;
  CZL_WaveForm* m_mainLayers[kMaxWaveForms] = {};
  char m_name[kNameSize] = {};
  char m_scriptName[kNameSize] = {};
  int m_iPreviousGear = 0;
  int m_iViewMode = 0;
  CZL_SoundLib* m_pSoundLib = nullptr;
  // Kit sounds have a library of their own beside the engine's, with its file name in
  // m_kitLibFile.
  CZL_SoundLib* m_pKitSoundLib = nullptr;
  char m_soundLibFile[kNameSize] = {};
  char m_kitLibFile[kNameSize] = {};
  float m_fBackfireInput = 0.0f;
  float m_fMaxTorque = 100.0f;
  float m_fMinTorque = 0.0f;
  bool m_bAntilagActive = false;
  float m_fEngineAttenuator = 1.0f;
  float m_fBackfireAttenuator = 1.0f;
  CZL_SoundComponent* m_pOwner = nullptr;
  float m_fCullingDistance = 100.0f;
  bool m_bInRange = true;
  bool m_bWasInRange = false;
  bool m_bJustLeftRange = false;
  bool m_bCulled = false;
  float m_fEnginePosOffset = 2.0f;
  float m_fVehicleSpeed = 0.0f;
  float m_fTransmissionAttenuator = 1.0f;
  float m_fAntilagAttenuator = 1.0f;
  bool m_bRunning = true;
  KIV::uint32 m_randomState = 0;
  KIV::GVector3 m_position;
  KIV::GVector3 m_frontPosition;
  KIV::GVector3 m_velocity;
  KIV::GVector3 m_backPosition;
  float m_fLimiterAttenuator = 1.0f;
  float m_fGearShiftAttenuator = 1.0f;
  int m_iTurnOffIndex = -1;
  RPMOscillator m_oscillator;
  VEK_TransmissionSound* m_pTransmission = nullptr;
  VEK_ExhaustSound* m_pExhaust = nullptr;
  CZL_BackFireSound* m_pBackFire = nullptr;
  VEK_RevEngineSound* m_pRev = nullptr;
  int m_pops[kMaxPops] = {};
  int m_popCount = 0;
  int m_iCurrentPop = -1;
  int m_antilag[kMaxAntilag] = {};
  int m_antilagCount = 0;
  int m_iCurrentAntilag = -1;
  // The ten entries have to match kKitSoundCount. If the enum grows and this list does not, the
  // new slot starts at 0, which is a valid index, and a test such as HasWindEffect would then
  // report a sound that was never assigned.
  int m_kit[kKitSoundCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  float m_fPopLevel = 1.0f;
  float m_fPopTorqueThreshold = 50.0f;
  int m_iWiperState = 0;
  float m_fWindInput = 0.0f;
  float m_fVariationPeak = 0.0f;
  float m_fVariationRate = 0.0f;
  float m_fVariationRemaining = 0.0f;
  float m_fVariationDuration = 0.0f;
  int m_kitFirstPlace = 0;
};
