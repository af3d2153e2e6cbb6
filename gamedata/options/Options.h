#pragma once
// The settings a player changes on the options pages: the game's audio volumes and, per local player,
// the wheel response, HUD and display choices, the riding helps (an offline and an online set) and the
// camera. A simulation level (a rider-options preset of the database) can force riding helps on every
// player: the getters honour it when asked to.
#include "challenges/InputFilterConfigurator.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CVEKSettings;
namespace SaveSystem {
class Serializable;
}

namespace DB {
class DefaultRaceOptionsContextList;
}

namespace GameData {

// The axis ranges every player's wheel options are mapped through.
extern const char* const kSteeringWheelAxisConfigurationPath;  // "Data/SteeringWheelAxisConfiguration.xml"

class Options {
 public:
  struct SoundOptions {
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 EngineVolume = 50;
    KIV::int32 MusicRaceVolume = 50;
    KIV::int32 MusicMenuVolume = 50;
    KIV::int32 RaceEffectsVolume = 50;
    KIV::int32 SpecialEffectsVolume = 50;
    KIV::int32 MenuEffectsVolume = 50;
    KIV::int32 SpeechVolume = 50;
  };

  // Percentages.
  struct WheelOptions {
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 AccDeadzone = 50;
    KIV::int32 AccSensitivity = 50;
    KIV::int32 BrakeDeadzone = 50;
    KIV::int32 BrakeSensitivity = 50;
    KIV::int32 SteeringLinearity = 50;
    KIV::int32 SteeringDeadzone = 50;
  };

  struct VideoOptions {
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 HudAlpha = 70;
    bool MeterUnit = true;
    bool CelsiusUnit = true;
    bool MapDirectional = true;
    bool ArrowsDirectional = false;
    bool PositionIndicator = true;
    bool Timing = true;
    bool LapIndicator = true;
    bool Gauge = true;
    bool ShowPlayerIndicator = true;
    bool InfoBox = true;
    bool RewindHudEnabled = true;
    float GammaCorrection = 0.0f;
    float CustomCameraDist = 0.5f;
  };

  struct RidingHelps {
    static KIV::Metadata::Class* GetMetadata();
    RidingHelps();
    CObjectId SimulationLevelId;
    CObjectId OLSimulationLevelId;
    bool IdealTrajectoryEnabled = true;
    bool IdealTrajectoryAllTrackEnabled = true;
    // The owner applies the database defaults at once; zero until then.
    KIV::int32 AutoBrake = 0;
    bool JointBrakes = false;
    bool SteeringHelp = true;
    bool AutoRiderWeight = true;
    bool AutoTransmission = true;
    KIV::int32 RewindsCount = 0;
  };

  struct PlayerOptions {
    static KIV::Metadata::Class* GetMetadata();
    // The defaults; the axis ranges from the steering-wheel axis configuration.
    PlayerOptions();

    // RidingHelpsOnline while the player is online, else RidingHelps.
    Options::RidingHelps& GetActiveRidingHelps() { return m_bIsOnline ? RidingHelpsOnline : RidingHelps; }
    const Options::RidingHelps& GetActiveRidingHelps() const { return m_bIsOnline ? RidingHelpsOnline : RidingHelps; }
    // The six percentages, as fractions, into the configurator, which then writes the input filter.
    void ApplyWheelOptions();
    // Online from now on, starting with a copy of the offline helps.
    void EnterOnlineMode();

    Options::WheelOptions WheelOptions;
    Options::VideoOptions VideoOptions;
    Options::RidingHelps RidingHelps;
    Options::RidingHelps RidingHelpsOnline;
    KIV::int32 CameraIndex = 0;
    InputFilterConfigurator m_Configurator;
    InputFilter::Properties m_InputFilter;
    KIV::int32 m_PlayerValue = 0;
    bool m_bPlayerFlag = false;
    bool m_bIsOnline = false;
    KIV::int32 m_PlayerValueA = 5;
    KIV::int32 m_PlayerValueB = 5;
  };

  Options();
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  static KIV::Metadata::Class* GetMetadata();

  // Shrinking drops the records past count; growing adds records with the per-player defaults.
  bool ResizePlayerOptions(int count);
  int GetPlayerCount() const { return m_PlayerOptions.Count(); }
  // Null for an unknown index.
  PlayerOptions* GetPlayerOptions(int index);
  const PlayerOptions* GetPlayerOptions(int index) const;

  bool IsChanged() const { return m_bChanged; }
  void ClearChanged() { m_bChanged = false; }
  void SetChanged(bool changed) { m_bChanged = changed; }
  bool GetModuleFlag() const { return m_bModuleFlag; }
  void SetModuleFlag(bool value) { m_bModuleFlag = value; }
  // While set, the simulation-level accessors use OLSimulationLevelId.
  bool UsesOnlineLevels() const { return m_bOnlineLevels; }
  void SetOnlineLevels(bool value) { m_bOnlineLevels = value; }
  // Also points the saved controller configuration at the settings' key bindings (when the engine
  // holds every device's map).
  void SetControllerConfig(CVEKSettings* settings);
  // After a load: whether the save held the key bindings. A save without them (an older one) leaves
  // the default bindings; the saved field points at the bindings again so that the next save has them.
  bool KeepControllerBindingsSaved();
  CVEKSettings* GetControllerConfig() const { return m_poControllerConfig; }

  // Wheel options: every setter re-applies the player's wheel options. Getters answer 0 for an
  // unknown index.
  void SetAccDeadzone(KIV::int32 value, int index);
  void SetAccSensitivity(KIV::int32 value, int index);
  void SetBrakeDeadzone(KIV::int32 value, int index);
  void SetBrakeSensitivity(KIV::int32 value, int index);
  void SetSteeringLinearity(KIV::int32 value, int index);
  void SetSteeringDeadzone(KIV::int32 value, int index);
  KIV::int32 GetAccDeadzone(int index) const;
  KIV::int32 GetAccSensitivity(int index) const;
  KIV::int32 GetBrakeDeadzone(int index) const;
  KIV::int32 GetBrakeSensitivity(int index) const;
  KIV::int32 GetSteeringLinearity(int index) const;
  KIV::int32 GetSteeringDeadzone(int index) const;
  void ApplyWheelOptions(int index);

  // Video options. For an unknown index the flags and the HUD alpha answer the database's default
  // video options, the gamma correction and the camera distance 1.0.
  void SetHudAlpha(KIV::int32 value, int index);
  void SetMeterUnit(bool value, int index);
  void SetCelsiusUnit(bool value, int index);
  void SetMapDirectional(bool value, int index);
  void SetArrowsDirectional(bool value, int index);
  void SetPositionIndicator(bool value, int index);
  void SetTiming(bool value, int index);
  void SetLapIndicator(bool value, int index);
  void SetGauge(bool value, int index);
  void SetInfoBox(bool value, int index);
  void SetRewindHudEnabled(bool value, int index);
  void SetShowPlayerIndicator(bool value, int index);
  void SetGammaCorrection(float value, int index);
  void SetCustomCameraDist(float value, int index);
  KIV::int32 GetHudAlpha(int index) const;
  bool GetMeterUnit(int index) const;
  bool GetCelsiusUnit(int index) const;
  bool GetMapDirectional(int index) const;
  bool GetArrowsDirectional(int index) const;
  bool GetPositionIndicator(int index) const;
  bool GetTiming(int index) const;
  bool GetLapIndicator(int index) const;
  bool GetGauge(int index) const;
  bool GetInfoBox(int index) const;
  bool GetRewindHudEnabled(int index) const;
  bool GetShowPlayerIndicator(int index) const;
  float GetGammaCorrection(int index) const;
  float GetCustomCameraDist(int index) const;

  // Riding helps, into the player's active set.
  void SetAutoBrake(KIV::int32 value, int index);
  void SetJointBrakes(bool value, int index);
  void SetSteeringHelp(bool value, int index);
  void SetAutoRiderWeight(bool value, int index);
  void SetAutoTransmission(bool value, int index);
  void SetIdealTrajectoryEnabled(bool value, int index);
  void SetIdealTrajectoryAllTrackEnabled(bool value, int index);
  void SetRewindsCount(KIV::int32 value, int index);
  // With honourLevel, a value that player 0's simulation level locks answers for every player.
  KIV::int32 GetAutoBrake(int index, bool honourLevel = false) const;
  bool GetJointBrakes(int index, bool honourLevel = false) const;
  bool GetSteeringHelp(int index, bool honourLevel = false) const;
  bool GetAutoRiderWeight(int index, bool honourLevel = false) const;
  bool GetAutoTransmission(int index, bool honourLevel = false) const;
  bool GetIdealTrajectoryEnabled(int index, bool honourLevel = false) const;
  bool GetIdealTrajectoryAllTrackEnabled(int index, bool honourLevel = false) const;
  KIV::int32 GetRewindsCount(int index, bool honourLevel = false) const;

  void SetSimulationLevelId(const CObjectId& id, int index);
  // The null id for an unknown index.
  const CObjectId& GetSimulationLevelId(int index) const;
  void CopySimulationLevelToOnline();
  void EnterOnlineMode();

  // The database's default options for a player's video options and riding helps (a known index
  // only), then the audio volumes.
  void ApplyDefaults(const DB::DefaultRaceOptionsContextList& defaults, int index);
  // Volume / 10 into the settings object's volumes, then it applies its settings.
  void ApplySoundOptions();

  // The small per-player values of the game modules; setters ignore an unknown index, getters answer
  // 0 / false (null for the block).
  InputFilter::Properties* GetPlayerOptionsBlock(int index);
  void SetPlayerFlag(bool value, int index);
  bool GetPlayerFlag(int index) const;
  void SetPlayerValue(KIV::int32 value, int index);
  KIV::int32 GetPlayerValue(int index) const;
  void SetPlayerValueA(KIV::int32 value, int index);
  KIV::int32 GetPlayerValueA(int index) const;
  void SetPlayerValueB(KIV::int32 value, int index);
  KIV::int32 GetPlayerValueB(int index) const;

  Options::SoundOptions m_SoundOptions;
  CVEKSettings* m_poControllerConfig = nullptr;
  // What the saved "m_poControllerConfig" field walks: the settings' key bindings record, or null (a
  // save without them). The settings object itself is no saveable record and is never walked.
  SaveSystem::Serializable* m_pSavedControllerConfig = nullptr;

 private:
  template <class T>
  void Store(T& member, const T& value) {
    if (!(member == value)) m_bChanged = true;
    member = value;
  }
  template <class T, class Field>
  void SetHelp(int index, Field field, const T& value);

  bool m_bChanged = false;
  bool m_bModuleFlag = true;

 public:
  KIV::CGrowableArray<PlayerOptions> m_PlayerOptions;

 private:
  bool m_bOnlineLevels = false;
};

}  // namespace GameData
