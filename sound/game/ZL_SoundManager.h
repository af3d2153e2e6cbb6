#pragma once
// CZL_SoundManager: the game-audio service, one per process, between the game and the sound library.
// It holds the audio configuration "sfx\\AudioConfig.xml", the table binding vehicles to their sound
// scripts, the ambience song bindings, the sound listeners of the local views, the ambient sounds and
// their arbitration against the ambience music, the event-sound settings files of the content
// packages, and the switches of the mixer's game, engine and music channels.
//
// Created on first use (GetInstance); the game model is the first caller and destroys it. The
// application's presentation step calls Update once per frame with the frame time in seconds.
// Main thread only.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "sound/game/AudioConfig.h"
#include "sound/game/RaceSoundListener.h"
#include "sound/game/ZL_AudioCompressor.h"

class CZL_AmbientSoundsManager;
class EventSoundManager;
class CZL_EnvironmentSoundComponent;
class CZL_SampledSpline;
class CZL_SoundComponent;
struct DefaultVehicleConfig;
class TurbineSound;
class VEK_CarEngineSound;
class VEK_CarWheelsSoundManager;
class VEK_CarCollisionSoundsManager;
class VEK_DamagaSound;

class CZL_SoundManager : public IDataContentList {
 public:
  static constexpr const char* kAudioConfigFile = "sfx\\AudioConfig.xml";
  static constexpr const char* kVehicleBindingFile = "Sfx\\Scripts\\SoundScriptVehicleBinding.xml";
  static constexpr const char* kAmbienceBindingFile = "Sfx\\AmbienceSongsTracksBinding.xml";
  static constexpr const char* kDefaultEventSettingsFile = "Sfx\\EventSoundManagerSettings.xml";
  static constexpr const char* kDefaultVehicleConfigFile = "sfx\\DefaultVehicleConfig.xml";
  static constexpr int kMaxVehicles = 35;
  static constexpr int kEnginePoolSize = 70;
  static constexpr int kTurbinePoolSize = 70;
  static constexpr int kWheelsPoolSize = 70;
  static constexpr int kCollisionPoolSize = 35;
  static constexpr int kDamagePoolSize = 35;
  static constexpr int kMaxEventSettingsFiles = 8;
  // Longest binding key or script name; longer ones are skipped.
  static constexpr int kMaxNameLength = 259;

  // The wind effect preset handed to every engine sound, in the engine's order.
  enum EWindPreset : int {
    kWindMinVolume = 0,
    kWindMaxVolume,
    kWindMaxTolerance,
    kWindMinTolerance,
    kWindMinFrequency,
    kWindMaxFrequency,
    kWindPresetCount
  };

  struct CullPreset {
    float m_cullRange = 200.0f;
    int m_maxCullVehicles = 10;
    bool m_cullHighlightedBased = true;
  };

  struct ScriptBinding {
    CObjectId vehicleId;
    std::string scriptName;
  };

  // The singleton: made on the first call, which reads "sfx\\AudioConfig.xml".
  static CZL_SoundManager* GetInstance();
  // The singleton when it exists; null otherwise (callers that do nothing without one).
  static CZL_SoundManager* FindInstance();
  static void DestroyInstance();

  CZL_SoundManager();
  ~CZL_SoundManager() override;
  CZL_SoundManager(const CZL_SoundManager&) = delete;
  CZL_SoundManager& operator=(const CZL_SoundManager&) = delete;

  // Reads the audio configuration and copies its presets; false (nothing changed) when the file
  // cannot be read.
  bool LoadAudioGeneralSettings(const char* fileName);

  // The vehicle-to-script table: read from the binding file unless a list was supplied.
  bool LoadSoundScriptBinding();
  // The same from another file (the readers' fuzz target).
  bool LoadSoundScriptBindingFile(const char* fileName);
  void SetScriptBindings(const ScriptBinding* bindings, int count);
  void ClearScriptBindings();
  // False for an empty table; otherwise name is "ScriptNotFound" unless the vehicle is bound.
  bool GetVehicleScript(const CObjectId& vehicleId, std::string& name) const;
  bool AreBindingsSupplied() const { return m_bBindingsSupplied; }
  int GetScriptBindingCount() const { return m_vehicleScripts.Count(); }

  // The ambience binding: false (bindings kept) when the file cannot be read.
  bool LoadAmbienceBinding();
  bool LoadAmbienceBindingFile(const char* fileName);
  // The ambience song of a track in a weather, or -1.
  int GetAmbienceSongIndex(const CObjectId& trackId, const CObjectId& weatherId) const;

  // The event-sound settings file of a content package: stored under its identifier in id order,
  // replacing the package's earlier file.
  void AddEventSoundSettingsFile(const char* fileName, const CObjectId& contentId);
  void RemoveEventSoundSettingsFile(const CObjectId& contentId);
  const KIV::MapArray<CObjectId, std::string, CObjectIdLess>& GetEventSoundSettingsFiles() const {
    return m_eventSettingsFiles;
  }
  // A manager of the event sounds of the context (the menu's identifier as the track for the menu)
  // from every registered file, merged in identifier order; null while the audio is off.
  EventSoundManager* CreateEventSoundManager(const CObjectId& trackId, const CObjectId& eventTypeId);
  // The current one (not owned: its resource owns it) is updated each frame and stopped by
  // ResetSounds.
  void SetEventSoundManager(EventSoundManager* manager);
  void ClearEventSoundManager();
  EventSoundManager* GetEventSoundManager() const { return m_pEventSoundManager; }
  // IDataContentList: the database's content registry adds and removes the packages' files.
  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override;
  void RemovePackage(const CObjectId& package) override;

  // Vehicles: one component per race vehicle, in the order of the race's vehicle list; null (the
  // vehicle stays silent) once the list is full.
  CZL_SoundComponent* CreateSoundComponent(int wheelCount);
  CZL_SoundComponent* GetAudioVehicle(int index) const;
  int GetSoundComponentCount() const { return m_apoRegisteredSoundComponents.Count(); }
  // The race's set-up before its vehicles get their sounds: race sounds off until racing starts.
  void PrepareVehicleSounds();
  // Component i gets the sounds of the script bound to vehicle i.
  // The environment scripts are the track's, the context its main spline.
  void SetupVehicleSounds(const CObjectId* vehicleIds, int vehicleCount, bool wet, int voiceVariant,
                          const std::vector<std::string>& environmentScripts = {},
                          const CZL_SampledSpline* environmentContext = nullptr);
  // The race's end: the bindings, the pause, the pooled sounds, the components, the ambient sounds
  // and the listeners go.
  void ReleaseVehicleSounds();
  // Every component gets its cull state again at the next cull.
  void ResetSounds();
  void SetHighlightSoundComponent(CZL_SoundComponent* component, bool tvMode);
  void ApplyTVMode(CZL_SoundComponent* component, bool tvMode);
  CZL_SoundComponent* GetHighlightSoundComponent() const { return m_highlightSoundComponent; }
  void DeleteSoundComponents();
  // The engine pool: the first vehicle of a script reads it, later ones get clones.
  VEK_CarEngineSound* GetEngineSound(const char* scriptName, bool tolerant);
  VEK_CarEngineSound* GetPooledEngine(int place) const;
  // The turbine pool, the same way ("NONE" or empty: none).
  TurbineSound* GetTurbineSound(const char* scriptName, bool ignored);
  TurbineSound* GetPooledTurbine(int place) const;
  // The wheel sound pool: a new manager "Wheels" of that wheel count per script, clones after.
  VEK_CarWheelsSoundManager* GetWheelsSound(const char* scriptName, KIV::uint32 wheelCount, bool tolerant);
  VEK_CarWheelsSoundManager* GetPooledWheels(int place) const;
  // The collision and damage pools, the same way.
  VEK_CarCollisionSoundsManager* GetCollisionSound(const char* scriptName, bool tolerant);
  VEK_CarCollisionSoundsManager* GetPooledCollision(int place) const;
  VEK_DamagaSound* GetDamageSound(const char* scriptName, bool tolerant);
  VEK_DamagaSound* GetPooledDamage(int place) const;
  // The one environment component (none while no component is registered; null for a second asker).
  CZL_EnvironmentSoundComponent* GetEnvironmentComponent(const std::vector<std::string>& scripts,
                                                         const CZL_SampledSpline* context);
  CZL_EnvironmentSoundComponent* GetPooledEnvironment() const { return m_environmentSlot; }
  // Moves the environment component to the highlighted component.
  void AssignEnvironmentComponent();
  // Keeps the nearest vehicles audible and silences the rest.
  void CullVehicles();
  int GetCullState(int index) const { return index >= 0 && index < kMaxVehicles ? m_iCullVehicles[index] : 0; }
  CZL_AudioCompressor& GetCompressor() { return m_compressor; }
  const DefaultVehicleConfig* GetDefaultVehicleConfig() const { return m_pDefaultVehicleConfig; }
  // The default vehicle configuration from another file (the readers' fuzz target); false when it
  // cannot be read (the one held is kept).
  bool LoadDefaultVehicleConfig(const char* fileName);

  // Once per frame: the ambience arbitration, then, while race sounds are on, listener 0 into the
  // engine's 3D listener.
  void Update(float dt, bool force);
  // Ambient sounds and ambience music never play together; the jukebox gets the ambience track.
  void MusicAmbienceMutex(float dt);

  // The channel switches; nothing without an audio configuration or a mixer.
  void EnableGameSounds(bool enable);
  void EnableEngineSounds(bool enable);
  void EnableMusicChannel(bool enable);
  void SyncMusicChannel();
  // Attenuates the voice channel while paused; force resume (or pause false) restores it.
  void SetPaused(bool pause, bool forceResume);
  void SetAmbienceTrack(int index);
  void SetAmbientSoundsActive(bool active);
  // Made once per race, bound to the environment channel; an existing one keeps its song.
  CZL_AmbientSoundsManager* LoadAmbienceSoundsManager(int songIndex, int reserved);

  // The options' volumes (seven bytes, 0 to 10, in the options record's order) become the attenuators
  // of the seven option groups of the audio configuration.
  void ApplyVolumes(const KIV::uint8* volumes);

  // Listeners, one per local view; listener 0 is the engine's.
  void CreateSoundListeners(int count);
  void UpdateListener(int index, const RaceSoundListener::CameraRecord& record);
  int FindNearestListener(const KIV::GVector3& position, bool force) const;
  int MapToListener(int index, const KIV::GVector3& position, KIV::GVector3& out) const;
  void MapDirectionToListener(int index, const KIV::GVector3& direction, KIV::GVector3& out) const;
  // Whether the index is heard through listener 0, whose space is the world's (the maps copy).
  bool IsMainListener(int index) const;
  void MapMatrixToListener(int index, const KIV::GMatrix& matrix, KIV::GMatrix& out) const;
  float MapSpeedToListener(int index, float speed) const;
  void MapVelocityToListener(int index, const KIV::GVector3& velocity, KIV::GVector3& out) const;
  int GetListenerCount() const { return m_listeners.Count(); }
  RaceSoundListener* GetListener(int index) const;

  // Set by the race flow: lets Update run its vehicle part.
  bool m_bVehicleSoundsOn = false;

  // Process-wide: the race's vehicle sounds are set up (PrepareVehicleSounds to ReleaseVehicleSounds).
  static bool IsCompressorReady();

  const soundLib::AudioConfig* GetAudioConfig() const { return m_pAudioConfig; }
  const CullPreset& GetCullPreset() const { return m_cullPreset; }
  const float* GetWindEffectPreset() const { return m_windEffectPreset; }
  const soundLib::CrowdProperties& GetCrowdProperties() const { return m_crowdProperties; }
  const soundLib::AudioCompressorProperties& GetCompressorProperties() const { return m_compressorProperties; }
  const soundLib::InputLoadEnginePreset& GetEngineLoadPreset() const { return m_engineLoadPreset; }
  const soundLib::RevEngineConfig& GetRevEngineConfig() const { return m_revEngineConfig; }
  const std::string& GetCodriverVoiceScripts() const { return m_codriverVoiceScripts; }
  bool IsCodriverVoiceActive() const { return m_bCodriverVoiceActive; }
  float GetTunnelAttenuator() const { return m_fAmbienceTunnelAttenuator; }
  float GetPauseAttenuator() const { return m_fPauseAttenuator; }
  float GetOriginalAttenuator() const { return m_fOriginalAttenuator; }
  bool IsPaused() const { return m_bPaused; }
  bool IsWet() const { return m_isWet; }
  int GetAmbienceTrack() const { return m_iAmbienceTrack; }
  bool AreAmbientSoundsWanted() const { return m_bAmbOn; }
  CZL_AmbientSoundsManager* GetAmbientSoundsManager() const { return m_pAmbientSoundsManager; }
  KIV::uint32 GetUpdateCount() const { return m_uUpdateCount; }
  int GetAmbienceTrackEntryCount() const { return m_ambienceBindings.TrackAmbienceConfiguration.Count(); }

  // The reflected class "CZL_SoundManager" (made by GetInstance, not by an instancer).
  static KIV::Metadata::Class* GetMetadata();

 private:
  bool InsertBinding(const CObjectId& vehicleId, const std::string& scriptName);
  void DeleteListeners();

  bool m_bBindingsSupplied = false;
  KIV::MapArray<CObjectId, std::string, CObjectIdLess> m_vehicleScripts;
  AmbienceSongsTracksBinding m_ambienceBindings;
  soundLib::InputLoadEnginePreset m_engineLoadPreset;
  soundLib::RevEngineConfig m_revEngineConfig;
  soundLib::AudioConfig* m_pAudioConfig = nullptr;
  DefaultVehicleConfig* m_pDefaultVehicleConfig = nullptr;
  KIV::CGrowableArray<RaceSoundListener*> m_listeners;
  CullPreset m_cullPreset;
  int m_iCullVehicles[kMaxVehicles] = {};
  int m_iCullVehiclesOld[kMaxVehicles] = {};
  KIV::CGrowableArray<CZL_SoundComponent*> m_apoRegisteredSoundComponents;
  CZL_SoundComponent* m_highlightSoundComponent = nullptr;
  float m_fAmbienceTunnelAttenuator = 1.0f;
  float m_fPauseAttenuator = 0.3f;
  CZL_AudioCompressor m_compressor;
  soundLib::AudioCompressorProperties m_compressorProperties;
  soundLib::CrowdProperties m_crowdProperties;
  bool m_isWet = false;
  bool m_bPaused = false;
  VEK_CarEngineSound* m_enginePool[kEnginePoolSize] = {};
  TurbineSound* m_turbinePool[kTurbinePoolSize] = {};
  VEK_CarWheelsSoundManager* m_wheelsPool[kWheelsPoolSize] = {};
  VEK_CarCollisionSoundsManager* m_collisionPool[kCollisionPoolSize] = {};
  VEK_DamagaSound* m_damagePool[kDamagePoolSize] = {};
  CZL_EnvironmentSoundComponent* m_environmentSlot = nullptr;
  CZL_AmbientSoundsManager* m_pAmbientSoundsManager = nullptr;
  float m_fOriginalAttenuator = 1.0f;
  int m_iAmbienceTrack = -1;
  bool m_bAmbOn = false;
  float m_windEffectPreset[kWindPresetCount] = {0.3f, 1.0f, 1.0f, 0.2f, 0.5f, 1.5f};
  bool m_bCodriverVoiceActive = false;
  std::string m_codriverVoiceScripts;
  KIV::MapArray<CObjectId, std::string, CObjectIdLess> m_eventSettingsFiles;
  EventSoundManager* m_pEventSoundManager = nullptr;
  // Updates that ran (the log's summary at the end).
  KIV::uint32 m_uUpdateCount = 0;
  KIV::uint32 m_uVehicleFrames = 0;  // frames with the vehicle part run since the race's set-up
};
