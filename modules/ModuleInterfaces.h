#pragma once
// The interfaces of the game modules: each service a macro controller owns is found along the chain
// of controllers by the class identifier of its interface (FindModuleOf<IOptionsModule>(handler)),
// never by its implementation. Every interface derives IModule and its identifier has IModule's as
// parent. Operations are declared in the order the callers rely on; an interface that only names its
// service still waits for its module, and a lookup of it finds nothing.
//
// The options, choices, results, statistics and save-header modules implement theirs in
// modules/options, modules/choices, modules/results and modules/saves. Interfaces that live with
// their operations elsewhere: IMenuCheatModule (modules/MenuCheatModule.h), IInviteModule and
// IOnlineSaveSupport (modules/OnlineSaveModules.h), ISaveSystemModule
// (savesystem/module/SaveSystemModule.h), IDataRegistryModule and IDataQueryModule (genericlib/modules).
#include "gamelib/setup/BoxSettings.h"
#include "vehicle/InputFilter.h"
#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "genericlib/modules/IModule.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

#include <vector>

class CAbsRaceSettings;
class CVehicleCfg;
class IObject;
class CAbsRace;
class ICareerTeamsModule;
class ITextNewsManagerModule;
struct lua_State;
struct MenuSelectionData;
struct ParcFermeData;
class ParticipantId;
namespace KIV {
class GVariant;
}
namespace DB {
class IIdealSettings;
class IPhotoAfxPreset;
}  // namespace DB
namespace Input {
class InputItemContainer;
}
namespace GameData {
class ChallengeList;
class DynamicPreset;
class EventContainer;
class EventResult;
class ItemResults;
class VoiceOverData;
}  // namespace GameData
namespace NET {
class BitStream;
}
namespace SaveGame {
class BaseSaveHeader;
}
namespace TextNews {
class CareerMetadataOwner;
class ITargetMatcher;
class ITextNews;
class IVariant;
}  // namespace TextNews
namespace TextLib {
class TextEntry;
}
namespace RenderLib {
struct WorldSelection;
}
namespace cameralib {
class CZL_Camera;
}
namespace ZEPHStats {
struct StatsContainer;
struct TrackStats;
}  // namespace ZEPHStats

class CZL_SoundLib;
class IParticipantsModule;
class IPlayerChoices;
class IInRaceResults;
class IRaceOptionsModule;

// What getters answer for "no id": the null identifier.
inline const CObjectId& ModuleNullId() {
  static const CObjectId id;
  return id;
}

// Told after the options changed (the options pages call NotifyListeners).
class IOptionsListener {
 public:
  virtual ~IOptionsListener() = default;
  virtual void OnOptionsChanged() = 0;
};

// One value chosen in the pit box: a set-up setting's id, or "FrontTyres" / "RearTyres" with 0 soft
// slick, 1 hard slick, 2 wet.
struct BoxSettingValue {
  CObjectId Id;
  KIV::int32 Value = 0;
};
using BoxSettingList = KIV::CGrowableArray<BoxSettingValue>;

// Time attack: one lap record (3600 s: no time). The checkpoint times run from the lap's start (the
// third is the lap time); the sector times are the differences of consecutive checkpoints.
struct TimeAttackLap {
  static constexpr float kNoTime = 3600.0f;
  bool Valid = false;
  KIV::int32 LapNumber = 0;
  float LapTime = kNoTime;
  float CheckpointTimes[3] = {kNoTime, kNoTime, kNoTime};
  float SectorTimes[3] = {kNoTime, kNoTime, kNoTime};
};

// ---- options, race options, set-up and photo presets

class IOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOptionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Slots 2-8: listeners, applying everything, online mode.
  virtual void AddListener(IOptionsListener* listener) = 0;
  // The first equal entry; the others keep their order.
  virtual void RemoveListener(IOptionsListener* listener) = 0;
  virtual void NotifyListeners() = 0;
  // ApplyGamma, LoadVolumes, StoreVolumes.
  virtual void ApplyAll() = 0;
  virtual void Reserved(int) {}
  // Non-zero: the riding helps' simulation level is the online one.
  virtual void SetOnlineMode(KIV::int32 online) = 0;
  virtual void CopySimulationLevelToOnline() = 0;
  // Player 0's wheel response.
  virtual void SetAccDeadzone(KIV::int32 value) = 0;
  virtual void SetAccSensitivity(KIV::int32 value) = 0;
  virtual void SetBrakeDeadzone(KIV::int32 value) = 0;
  virtual void SetBrakeSensitivity(KIV::int32 value) = 0;
  virtual void SetSteeringLinearity(KIV::int32 value) = 0;
  virtual void SetSteeringDeadzone(KIV::int32 value) = 0;
  virtual KIV::int32 GetAccDeadzone() = 0;
  virtual KIV::int32 GetAccSensitivity() = 0;
  virtual KIV::int32 GetBrakeDeadzone() = 0;
  virtual KIV::int32 GetBrakeSensitivity() = 0;
  virtual KIV::int32 GetSteeringLinearity() = 0;
  virtual KIV::int32 GetSteeringDeadzone() = 0;
  // Player 0's six wheel values kept aside, and written back (an options page left without
  // keeping its changes).
  virtual void SaveWheelOptions() = 0;
  virtual void RestoreWheelOptions() = 0;
  virtual void RestoreWheelOptionsAgain() = 0;
  // Player 0's points, flags and limits of the wheel axes (what the race hands the first local
  // vehicle); null without a record.
  virtual InputFilter::Properties* GetPlayerControlBlock() = 0;
  // The current player's motion control and control scheme.
  virtual bool GetMotionEnabled() = 0;
  virtual void SetMotionEnabled(bool value) = 0;
  virtual KIV::int32 GetMotionSensitivity() = 0;
  virtual void SetMotionSensitivity(KIV::int32 value) = 0;
  virtual KIV::int32 GetMoveSensitivity() = 0;
  virtual void SetMoveSensitivity(KIV::int32 value) = 0;
  virtual KIV::int32 GetControlSchemeIndex() = 0;
  virtual void SetControlSchemeIndex(KIV::int32 value) = 0;
  virtual void SetCameraIndex(KIV::int32 value, int index) = 0;
  virtual KIV::int32 GetCameraIndex(int index) = 0;
  // The record's or the settings' changed flag.
  virtual bool HasChanged() = 0;
  virtual void SetChanged(bool changed) = 0;
  virtual bool GetAuxiliaryFlag() = 0;
  virtual void SetAuxiliaryFlag(bool value) = 0;
  // Volumes 0-100: applied to the sound at once, into the record only by StoreVolumes.
  virtual void SetEngineVolume(KIV::int32 value) = 0;
  virtual void SetRaceEffectsVolume(KIV::int32 value) = 0;
  virtual void SetSpecialEffectsVolume(KIV::int32 value) = 0;
  virtual void SetMenuEffectsVolume(KIV::int32 value) = 0;
  virtual void SetMusicMenuVolume(KIV::int32 value) = 0;
  virtual void SetMusicRaceVolume(KIV::int32 value) = 0;
  virtual void SetSpeechVolume(KIV::int32 value) = 0;
  // From the record.
  virtual KIV::int32 GetEngineVolume() = 0;
  virtual KIV::int32 GetRaceEffectsVolume() = 0;
  virtual KIV::int32 GetSpecialEffectsVolume() = 0;
  virtual KIV::int32 GetMenuEffectsVolume() = 0;
  virtual KIV::int32 GetMusicMenuVolume() = 0;
  virtual KIV::int32 GetMusicRaceVolume() = 0;
  virtual KIV::int32 GetSpeechVolume() = 0;
  virtual void StoreVolumes() = 0;
  virtual void LoadVolumes() = 0;
  // The current player's HUD.
  virtual void SetHudAlpha(KIV::int32 value) = 0;
  virtual void SetMeterUnit(bool value) = 0;
  virtual void SetCelsiusUnit(bool value) = 0;
  virtual void SetMapDirectional(bool value) = 0;
  virtual void SetArrowsDirectional(bool value) = 0;
  virtual void SetPositionIndicator(bool value) = 0;
  virtual void SetTiming(bool value) = 0;
  virtual void SetLapIndicator(bool value) = 0;
  virtual void SetGauge(bool value) = 0;
  virtual void SetShowPlayerIndicator(bool value) = 0;
  virtual void SetInfoBox(bool value) = 0;
  virtual void SetRewindHudEnabled(bool value) = 0;
  virtual void SetGammaCorrection(float value) = 0;
  virtual void ApplyGamma() = 0;
  virtual void SetCustomCameraDist(float value) = 0;
  // Without useIndex the current player's.
  virtual KIV::int32 GetHudAlpha(bool useIndex = false, int index = 0) = 0;
  virtual bool GetMeterUnit(bool useIndex = false, int index = 0) = 0;
  virtual bool GetCelsiusUnit(bool useIndex = false, int index = 0) = 0;
  virtual bool GetMapDirectional(bool useIndex = false, int index = 0) = 0;
  virtual bool GetArrowsDirectional(bool useIndex = false, int index = 0) = 0;
  virtual bool GetPositionIndicator(bool useIndex = false, int index = 0) = 0;
  virtual bool GetTiming(bool useIndex = false, int index = 0) = 0;
  virtual bool GetLapIndicator(bool useIndex = false, int index = 0) = 0;
  virtual bool GetGauge(bool useIndex = false, int index = 0) = 0;
  virtual bool GetShowPlayerIndicator(bool useIndex = false, int index = 0) = 0;
  virtual bool GetInfoBox(bool useIndex = false, int index = 0) = 0;
  virtual bool GetRewindHudEnabled(bool useIndex = false, int index = 0) = 0;
  virtual float GetGammaCorrection() = 0;
  virtual float GetCustomCameraDist() = 0;
  // A temperature (degrees Celsius) and a length (metres) in the current player's units: degrees
  // Fahrenheit (t x 1.8 + 32) and miles when the player chose them.
  float ToPlayerTemperature(float celsius) { return GetCelsiusUnit() ? celsius : celsius * 1.8f + 32.0f; }
  float ToPlayerLength(float metres) { return GetMeterUnit() ? metres : metres * 0.00062150403f; }
  // The current player's riding helps into his vehicle of the running race.
  virtual void ApplyRidingHelpsToVehicle() = 0;
  virtual void ApplyIdealTrajectory() = 0;
  // The current player's riding helps; with forced, a value the simulation level locks wins.
  virtual void SetSimulationLevelId(const CObjectId& id) = 0;
  virtual const CObjectId& GetSimulationLevelId() = 0;
  virtual void SetJointBrakes(bool value) = 0;
  virtual bool GetJointBrakes(bool forced) = 0;
  virtual void SetAutoBrake(KIV::int32 value) = 0;
  virtual KIV::int32 GetAutoBrake(bool forced) = 0;
  virtual void SetSteeringHelp(bool value) = 0;
  virtual bool GetSteeringHelp(bool forced) = 0;
  virtual void SetAutoRiderWeight(bool value) = 0;
  virtual bool GetAutoRiderWeight(bool forced) = 0;
  virtual void SetAutoTransmission(bool value) = 0;
  virtual bool GetAutoTransmission(bool forced) = 0;
  virtual void SetIdealTrajectoryEnabled(bool value) = 0;
  virtual bool GetIdealTrajectoryEnabled(bool forced) = 0;
  virtual void SetIdealTrajectoryAllTrackEnabled(bool value) = 0;
  virtual bool GetIdealTrajectoryAllTrackEnabled(bool forced) = 0;
  virtual void SetRewindsCount(KIV::int32 value) = 0;
  virtual KIV::int32 GetRewindsCount(bool forced) = 0;
};

class IRaceOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRaceOptionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void Reserved() {}
  // TractionHelp and ESC are not kept per context.
  virtual void SetTractionHelp(bool value) = 0;
  virtual void SetESC(bool value) = 0;
  virtual bool GetTractionHelp() = 0;
  virtual bool GetESC() = 0;
  // Makes the laps count derived again.
  virtual void SetRaceLengthPercentage(float value) = 0;
  virtual float GetRaceLengthPercentage() = 0;
  // The forced count, else the count of the category's championship weekend scaled by the percentage.
  virtual KIV::int32 GetLapsCount(const CObjectId& categoryId, const CObjectId& weekendId) = 0;
  // Forces the count.
  virtual void SetLapsCount(KIV::int32 value) = 0;
  virtual const CObjectId& GetWeekendSession() = 0;
  virtual void SetWeekendSession(const CObjectId& id) = 0;
  // With keepContext the context's remembered weather stays as it was.
  virtual void SetWeatherCondition(const CObjectId& id, bool keepContext) = 0;
  virtual void ReloadWeatherFromContext() = 0;
  virtual const CObjectId& GetWeatherCondition() = 0;
  virtual void SetAiDifficulty(KIV::int32 value) = 0;
  virtual KIV::int32 GetAiDifficulty() = 0;
  virtual void SetTechProblem(const CObjectId& id) = 0;
  virtual const CObjectId& GetTechProblem() = 0;
  virtual void SetBikeDamage(const CObjectId& id) = 0;
  virtual const CObjectId& GetBikeDamage() = 0;
  virtual void SetTyreWear(bool value) = 0;
  virtual bool GetTyreWear() = 0;
  virtual void SetRewindsCount(KIV::int32 value) = 0;
  virtual KIV::int32 GetRewindsCount() = 0;
  virtual void SetDisciplinaryFlags(bool value) = 0;
  virtual bool GetDisciplinaryFlags() = 0;
  virtual bool HasChanged() = 0;
};

class IDefaultGlobalVehicleSettingsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDefaultGlobalVehicleSettingsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual int GetPresetCount() = 0;
  // Slots that are not empty.
  virtual int GetUsedPresetCount() = 0;
  // The n-th slot that is not empty; null past the last.
  virtual GameData::DynamicPreset* GetUsedPreset(int n) = 0;
  // The n-th used slot emptied (its name "CUSTOM_PRESET_%02d" again); false when there are fewer.
  virtual bool DeleteUsedPreset(int n) = 0;
  // False for an empty or missing slot.
  virtual bool DeletePreset(int index) = 0;
  virtual GameData::DynamicPreset* FindPreset(const CObjectId& id) = 0;
  virtual GameData::DynamicPreset* GetPreset(int index) = 0;
  virtual bool HasPreset(const CObjectId& id) = 0;
  // False when absent.
  virtual bool IsPresetEmpty(const CObjectId& id) = 0;
  // The slot (by index, or the one with the key) takes the set-up, the key "CUSTOM_PRESET" and the
  // name, and is used from now on; false when there is no such slot.
  virtual bool SavePresetAt(int index, const DB::IIdealSettings& preset, const char16_t* name) = 0;
  virtual bool SavePresetByKey(const CObjectId& key, const DB::IIdealSettings& preset, const char16_t* name) = 0;
};

class IVehicleBoxSettingsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IVehicleBoxSettingsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // A local player's (0 or 1) set-up in the running race, and the race vehicle it belongs to; a null
  // configuration changes nothing.
  virtual void AttachVehicle(CVehicleCfg* config, int playerIndex) = 0;
  virtual void ApplySettings(const BoxSettingList* settings, int playerIndex) = 0;
  // A set-up (a player's preset or one of the database's): its pairs, the player's value of each.
  void ApplySetUp(const DB::IIdealSettings* setUp, int playerIndex);
  virtual void Reserved() {}
  virtual BoxSettings::Setting* GetSetting(const CObjectId& id, int playerIndex) = 0;
  // The setting's value also into local player 0's set-up of the choices; null without the setting.
  virtual BoxSettings::Setting* CopySettingToPreset(const CObjectId& id, IPlayerChoices* choices,
                                                             int playerIndex) = 0;
};

class IDynamicPhotoAfxPresetModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDynamicPhotoAfxPresetModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual int GetPresetCount() = 0;
  // The first preset of the id; null when absent.
  virtual const DB::IPhotoAfxPreset* FindPhotoPreset(const CObjectId& id) = 0;
  // Null past the end.
  virtual const DB::IPhotoAfxPreset* GetPhotoPreset(int index) = 0;
};

// The photo mode's free camera: the race camera manager's photo set, its cameras, their movement
// behaviours and the photo image effects.
class IFreeCameraModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IFreeCameraModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // What the photo page shows of the camera: three cleared values, the field of view in degrees and
  // the camera's zoom factor.
  struct CameraState {
    float m_fReserved[3] = {0.0f, 0.0f, 0.0f};
    float m_fFovDegrees = 0.0f;
    float m_fZoom = 0.0f;
  };

  // 0 switches the free camera off, any other mode on; 2 also takes the camera's control away,
  // which the other modes give back.
  virtual void SetMode(KIV::int32 mode) = 0;
  virtual void GetCameraState(CameraState& out) { out = CameraState(); }
  virtual void NextCamera() {}
  virtual void PreviousCamera() {}
  virtual bool IsRotationEnabled() { return false; }
  virtual void SetMovementEnabled(bool on) { (void)on; }
  virtual void Update() {}
  virtual void ResetEffects() {}
  virtual bool IsCockpitCamera() { return false; }
  virtual bool SetEffectValue(const char* name, float value) {
    (void)name;
    (void)value;
    return false;
  }
  virtual bool SetExtraEffect(const char* name, int value) {
    (void)name;
    (void)value;
    return false;
  }
  virtual int GetExtraEffect(const char* name) {
    (void)name;
    return 0;
  }
};

// ---- the player's choices and selections

class IPlayerChoices : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerChoices", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual const CObjectId* GetCategoryId() = 0;
  // Also the category's roster and, for a player 0 without a rider, the remembered or first rider.
  virtual void SetCategoryId(const CObjectId& id) = 0;
  virtual const CObjectId& GetRosterId() = 0;
  virtual bool SetRosterId(const CObjectId& id) = 0;
  // The null id for an index above 1.
  virtual const CObjectId& GetPilotId(int playerIndex) = 0;
  virtual void SetPilotId(const CObjectId& id, int playerIndex) = 0;
  virtual void ClearPilots() = 0;
  virtual bool HasPilot(const CObjectId& id) = 0;
  virtual const CObjectId& GetWeekendId() = 0;
  // Also the weekend's track.
  virtual void SetWeekendId(const CObjectId& id) = 0;
  virtual void GetAvailableRaceSessionSets(KIV::CGrowableArray<CObjectId>* out) = 0;
  virtual const CObjectId& GetTrackId() = 0;
  virtual bool SetTrackId(const CObjectId& id) = 0;
  virtual const CObjectId& GetChampionshipId() = 0;
  virtual void SetChampionshipId(const CObjectId& id) = 0;
  virtual void GetIdList(KIV::CGrowableArray<CObjectId>& out) = 0;
  virtual void SetIdList(const KIV::CGrowableArray<CObjectId>& ids) = 0;
  virtual const CObjectId& GetCurrentWeather() = 0;
  virtual const CObjectId& GetCurrentWeekendSessionId() = 0;
  virtual const CObjectId& GetWeekendSessionSequenceId() = 0;
  virtual void SetWeekendSessionSequenceId(const CObjectId& id) = 0;
  virtual KIV::int32 GetNumPlayers() = 0;
  virtual void SetNumPlayers(KIV::int32 value) = 0;
  virtual KIV::uint32 GetModuleWord() = 0;
  virtual void GetGameModeId(CObjectId& out) = 0;
  // The database's text of the game mode; empty when unknown.
  virtual void GetGameModeText(TextLib::TextEntry& out) = 0;
  virtual GameData::DynamicPreset* GetPlayerPreset(int playerIndex) = 0;
  virtual void SetPlayerPreset(const GameData::DynamicPreset& preset, int playerIndex) = 0;
  virtual void SetFlag(KIV::uint8 value) = 0;
  virtual KIV::uint8 GetFlag() = 0;
};

class IUIPlayerSelectionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IUIPlayerSelectionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // A game-mode id ("Official_QuickRace", "TimeAttack", "Official_Championship", "Online_QuickRace",
  // "Online_Championship", "Online_Season"); it chooses the members below. A context that has no
  // member ignores the set and reads the empty-name id.
  virtual const CObjectId& SetCurrentContext(const CObjectId& id) = 0;
  virtual void SetCategory(const CObjectId& id) = 0;
  virtual const CObjectId& GetCategory() = 0;
  // Per category: "MX1" and "MX2" only.
  virtual void SetPilot(const CObjectId& pilotId, const CObjectId& categoryId) = 0;
  virtual const CObjectId& GetPilot(const CObjectId& categoryId) = 0;
  virtual void SetTeam(const CObjectId& teamId, const CObjectId& categoryId) = 0;
  virtual const CObjectId& GetTeam(const CObjectId& categoryId) = 0;
  virtual void SetParticipant(const ParticipantId& participant) = 0;
  virtual const ParticipantId& GetParticipant() = 0;
  virtual void SetTrack(const CObjectId& id) = 0;
  virtual const CObjectId& GetTrack() = 0;
  // The custom championship's tracks; answers how many were kept (at most what the record holds).
  virtual int SetChampTracks(const KIV::CGrowableArray<CObjectId>& trackIds) = 0;
  virtual void GetChampTracks(KIV::CGrowableArray<CObjectId>& out) = 0;
  virtual void SetOLGameModeId(const CObjectId& id) = 0;
  virtual const CObjectId& GetOLGameModeId() = 0;
  // A store of values for the screens, not saved. RemoveValue answers 1 when an entry went, else 0.
  virtual void SetValue(const CObjectId& id, const KIV::GVariant& value) = 0;
  virtual int RemoveValue(const CObjectId& id) = 0;
  virtual bool GetValue(const CObjectId& id, KIV::GVariant& out) = 0;
  virtual void ClearValues() = 0;

  // The same operations under the names the choices module and the selection pages call.
  void SetCategoryId(const CObjectId& id) { SetCategory(id); }
  const CObjectId& GetCategoryId() { return GetCategory(); }
  void SetSelectedPilotId(const CObjectId& pilotId, const CObjectId& categoryId) { SetPilot(pilotId, categoryId); }
  const CObjectId& GetSelectedPilotId(const CObjectId& categoryId) { return GetPilot(categoryId); }
  void SetSelectedTeamId(const CObjectId& teamId, const CObjectId& categoryId) { SetTeam(teamId, categoryId); }
  const CObjectId& GetSelectedTeamId(const CObjectId& categoryId) { return GetTeam(categoryId); }
  void SetTrackId(const CObjectId& id) { SetTrack(id); }
  const CObjectId& GetTrackId() { return GetTrack(); }
  void SetChampConfig(const KIV::CGrowableArray<CObjectId>& trackIds) { SetChampTracks(trackIds); }
  void GetChampConfig(KIV::CGrowableArray<CObjectId>& out) { GetChampTracks(out); }
};

class IOnlinePlayerChoices : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlinePlayerChoices", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The rider stored under the key; the null id when none.
  virtual const CObjectId& GetSelectedPilot(const CObjectId& key) = 0;
  virtual void SetSelectedPilot(const CObjectId& key, const CObjectId& pilot) = 0;
  virtual const CObjectId& GetSelectedNation() = 0;
  virtual void SetSelectedNation(const CObjectId& id) = 0;
};

class IPlayerCustomDataModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerCustomDataModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Times in seconds; 3600 for a pair never stored.
  virtual float GetUploadedRecord(const CObjectId& trackId, const CObjectId& categoryId) = 0;
  virtual void SetUploadedRecord(const CObjectId& trackId, const CObjectId& categoryId, float time) = 0;
  virtual float GetTrackRecord(const CObjectId& trackId, const CObjectId& categoryId) = 0;
  virtual void SetTrackRecord(const CObjectId& trackId, const CObjectId& categoryId, float time) = 0;
};

// ---- the player's profile and profile changes

// Told of every change of the custom rider: the key of the value ("NUMBER", "HELMET", ..., "ALL")
// and the value, or null for the keys that pass none.
class IRiderCustomListener {
 public:
  virtual ~IRiderCustomListener() = default;
  virtual void OnRiderValue(const CObjectId& key, const KIV::GVariant* value) = 0;
};

namespace GameData {
struct XPStats;
}

class IMyZEProfile : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMyZEProfile", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual KIV::int32 GetCredits() const = 0;
  virtual KIV::int32 GetLevel() const = 0;
  virtual KIV::int32 GetExperiencePoints() const = 0;
  // Adds to the experience (the level follows), unlocks what the new level opens and keeps the
  // points as the one earned entry "XPBaseModifier".
  virtual void AddExperience(KIV::int32 points) = 0;
  // The player's outcome of the session just ended (position, flags, standing) into the profile's
  // XPStats, read from the result modules that handler finds (null: the module's own handler).
  virtual void CollectSessionStats(const CObjectId& context, IModuleHandler* resultsHandler) = 0;
  // The experience of the condition-action context's actions, added to the profile.
  virtual void AwardExperience(const CObjectId& context) = 0;
  // A session's outcome earns its experience once, whichever step of the flow awards it: a race's
  // start opens the award, AwardExperience closes it. Open until the first award.
  virtual void OpenSessionAward() = 0;
  virtual bool IsSessionAwardOpen() const = 0;
  // The points earned for a condition by the last award, null when absent.
  virtual const KIV::int32* GetXPEarned(const CObjectId& condition) const = 0;
  virtual KIV::int32 SumXPEarned() const = 0;
  // The experience before the last award (the level-up page's bar starts there).
  virtual KIV::int32 GetExperienceBeforeAward() const = 0;
  virtual const CObjectId* GetContextId() const = 0;
  // Unlocks every database item whose condition holds or is absent.
  virtual void UpdateUnlockables() = 0;
  virtual bool IsItemUnlocked(const CObjectId& item) = 0;
  virtual bool IsItemNew(const CObjectId& item) = 0;
  virtual void SetItemUnlockNotified(const CObjectId& item, bool value) = 0;
  virtual void SetItemNew(const CObjectId& item, bool value) = 0;
  // The database items unlocked and not yet notified, in database order.
  virtual void CollectUnnotifiedUnlocks(KIV::CGrowableArray<CObjectId>& out) = 0;
  virtual void MarkUnlockedNotified() = 0;
  virtual void SetAllItemsUnlocked(bool value) = 0;

  // Three identifiers that callers store and read back (slots 0 to 2); the null id for another slot.
  virtual const CObjectId& GetSlotId(int slot) const = 0;
  virtual void SetSlotId(int slot, const CObjectId& id) = 0;

  // The custom rider. Without profile data the getters answer 0, the null id or an empty text and
  // the setters do nothing; otherwise a setter writes the value and tells every listener. With
  // previewOnly (number, helmet, colour) the rider is left as it is and only the listeners hear it.
  virtual KIV::int32 GetRiderNumber() const = 0;
  virtual void SetRiderNumber(KIV::int32 number, bool previewOnly) = 0;
  virtual CObjectId GetRiderTeam() const = 0;
  // Also the team's vehicle (that of the team's first rider).
  virtual void SetRiderTeam(const CObjectId& team) = 0;
  virtual CObjectId GetRiderVehicle() const = 0;
  virtual CObjectId GetRiderNation() const = 0;
  virtual void SetRiderNation(const CObjectId& nation) = 0;
  virtual const char16_t* GetRiderName() const = 0;
  virtual const char16_t* GetRiderSurname() const = 0;
  virtual const char16_t* GetRiderNickname() const = 0;
  virtual const char16_t* GetRiderShortName() const = 0;
  virtual KIV::int32 GetRiderAge() const = 0;
  virtual void SetRiderAge(KIV::int32 age) = 0;
  virtual KIV::int32 GetRiderHeight() const = 0;
  virtual void SetRiderHeight(KIV::int32 height) = 0;
  virtual CObjectId GetRiderRidingStyle() const = 0;
  virtual void SetRiderRidingStyle(const CObjectId& style) = 0;
  virtual void SetRiderSurname(const char16_t* text) = 0;
  virtual void SetRiderName(const char16_t* text) = 0;
  virtual void SetRiderNickname(const char16_t* text) = 0;
  virtual void SetRiderShortName(const char16_t* text) = 0;
  // Null without profile data.
  virtual GameData::XPStats* GetXPStats() = 0;
  virtual void SetRiderPortrait(const CObjectId& portrait) = 0;
  virtual CObjectId GetRiderPortrait() const = 0;
  virtual void SetRiderHelmet(const CObjectId& helmet, bool previewOnly) = 0;
  virtual CObjectId GetRiderHelmet() const = 0;
  virtual void SetRiderColor(const CObjectId& color, bool previewOnly) = 0;
  virtual CObjectId GetRiderColor() const = 0;
  virtual void SetRiderFont(const CObjectId& font) = 0;
  virtual CObjectId GetRiderFont() const = 0;
  virtual void SetRiderEngineer(const CObjectId& engineer) = 0;
  virtual CObjectId GetRiderEngineer() const = 0;
  virtual void SetRiderManager(const CObjectId& manager) = 0;
  virtual CObjectId GetRiderManager() const = 0;
  virtual void AddListener(IRiderCustomListener* listener) = 0;
  // The first equal entry.
  virtual void RemoveListener(IRiderCustomListener* listener) = 0;
  // Tells every listener "ALL" with no value.
  virtual void NotifyAll() = 0;
  virtual void SetNeedCareerReset(bool value) = 0;
  virtual bool GetNeedCareerReset() const = 0;
  // The game mode the experience rules see the next event in.
  virtual void SetXPGameMode(const CObjectId& gameMode) = 0;
};

class CMacroController;

class IProfileChangeModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IProfileChangeModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The controller asked to leave through its profile-change exit (a macro controller only).
  virtual void SetTarget(CMacroController* controller) = 0;
  // Clears the target only when it is that controller; the previous target.
  virtual CMacroController* ClearTarget(CMacroController* controller) = 0;
  // Ignores profile events until Unblock, and forgets pending ones; false.
  virtual bool Block() = 0;
  // Holds pending changes until Resume.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual bool IsSignOutPending() const = 0;
  virtual void Unblock() = 0;
  // The target's profile-change request (a caller makes sure a target is set).
  virtual void NotifyTarget() = 0;
};

class IPlayerProfileModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerProfileModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The first pad registered with the profiles: the local player the options pages work on.
  virtual int GetFirstPad() = 0;

  // The pads of the local players (at most three). Services that keep no pad list ignore changes
  // and report none.
  virtual void ClearPads() {}
  // Forgets every pad, then holds this one.
  virtual void ResetPads(int pad) { (void)pad; }
  // Appends the pad while fewer than three are held.
  virtual void AddPad(int pad) { (void)pad; }
  // Every slot holding the pad is emptied (-1); the count stays.
  virtual void RemovePad(int pad) { (void)pad; }
  // The first slot, or 0 when no pad is held.
  virtual int GetMainPad() { return GetFirstPad(); }
  // Copies the held slots (the array grows to their count); answers the count.
  virtual int GetPads(KIV::CGrowableArray<int>& pads) {
    (void)pads;
    return 0;
  }
  // One value per current player, in player order (the current players' panel shows them); false
  // when the profiles hold none.
  virtual bool GetCurrentPlayerValues(KIV::CGrowableArray<KIV::GVariant>& values) {
    (void)values;
    return false;
  }
};

// ---- replays, highlights and rewind

class IReplayModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IReplayModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Normal speed forward.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  // Playback at the speed the setting (0-1) gives on the speed curve.
  virtual void PlayBackward(float setting) = 0;
  virtual void PlayForward(float setting) = 0;
  virtual void StepBack(float seconds) = 0;
  virtual void StepForward(float seconds) = 0;
  virtual void Restart() = 0;
  virtual void EnterReplay() = 0;
  virtual bool IsAtEnd() const = 0;
  virtual bool IsPaused() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual KIV::uint32 GetFrameCount() const = 0;
  virtual KIV::uint32 GetCurrentFrame() const = 0;
  virtual bool IsReady() const = 0;
  // The camera the replay cameras show (null when their set shows none), and the next of them while
  // the replay cameras are in use.
  virtual cameralib::CZL_Camera* GetCurrentCamera() = 0;
  virtual void NextCamera() = 0;
};

struct HighlightEvent;

class IHighlightsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IHighlightsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual bool PlayHighlights(float speed) = 0;
  virtual bool PauseHighlights() = 0;
  // The race detected a highlight since the last one taken.
  virtual bool HasNewHighlight() const = 0;
  // Remembers the race's newest highlight and answers it (null without one).
  virtual const HighlightEvent* TakeCurrentHighlight() = 0;
  virtual bool IsReady() const = 0;
};

class IRewindModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRewindModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void StopRewind(float smoothing) = 0;
  virtual void SetRewindActive(bool on) = 0;
  virtual bool CanRewind() const = 0;
  virtual int GetRewindsUsed() const = 0;
  virtual void CountRewind() = 0;
  // The recording starts again: the rewinds used and the recorded frames are reset.
  virtual void RestartRecording() = 0;
  virtual void SetRewindSpeed(float target, float smoothing) = 0;
  virtual void Update(float time, float frameTime) = 0;
  virtual bool IsSpeedChanging() const = 0;
  // As the replay module's.
  virtual cameralib::CZL_Camera* GetCurrentCamera() = 0;
  virtual void NextCamera() = 0;
  // The rewind page's input items ("Data\\RewindActions.xml"), null when they could not be read.
  virtual Input::InputItemContainer* GetActionsData() const = 0;
  // The recorded span in frames (1 when empty), and where in it the race stands (0 at its start).
  virtual KIV::uint32 GetRecordedFrames() const = 0;
  virtual KIV::uint32 GetRewindableFrames() const = 0;
};

// ---- results, statistics and records

class IResultsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IResultsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Events are named by the class identifier of their container ("QuickRaceContainer" ...).
  virtual bool IsEventRunningOrCompleted(const ClassID& eventId) = 0;
  virtual bool IsEventCompleted(const ClassID& eventId) = 0;
  // The in-race copy when it holds the event, else the game data.
  virtual bool GetEventResult(const ClassID& eventId, GameData::EventResult* out) = 0;
  virtual bool GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex) = 0;
  // The event container's result of the event computed into data (for the history row value).
  virtual bool GenerateEventResults(const ClassID& eventId, GameData::EventResult* data, int value) = 0;
  // -1 when no container of the class is active, 0 without an event container.
  virtual int GetCurrentEventIndex(const ClassID& containerClassId) = 0;
  // The state of the container of the class (or a kind of it); 0 when none.
  virtual int GetSessionState(const ClassID& containerClassId) = 0;
  virtual int GetEventValue(const ClassID& eventId) = 0;
  virtual void SetEventContainer(GameData::EventContainer* container) = 0;
};

class IInRaceResults : public IModule {
 public:
  static const ClassID s_ClassID;  // "IInRaceResults", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual bool CreateWorkingCopy() = 0;
  virtual void DropWorkingCopy() = 0;
  virtual void SetCommitWithName() = 0;
  // The copy into the game mode's container; false without both.
  virtual bool Commit() = 0;
  virtual bool HasParticipantResult(const ClassID& eventId, int index) = 0;
  virtual bool HoldsEvent(const ClassID& eventId, bool flag) = 0;
  virtual int GetNextSessionIndex(const ClassID& eventId) = 0;
  virtual int GetCurrentSessionIndex(const ClassID& eventId) = 0;
  virtual int GetCompletedSessions(const ClassID& eventId) = 0;
  virtual GameData::ItemResults* FindParticipantResult(const ClassID& eventId, const ParticipantId& participant) = 0;
  virtual GameData::ItemResults* FindParticipantSessionResult(const ClassID& eventId, const ParticipantId& participant,
                                                             int sessionIndex) = 0;
  virtual bool GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex, bool force) = 0;
  virtual bool RunResultGenerator(const ClassID& eventId, GameData::EventResult* data, int value) = 0;
  virtual bool GetEventResult(const ClassID& eventId, GameData::EventResult* out, bool flag) = 0;
  virtual void SetTargetContainer(GameData::EventContainer* container) = 0;
  virtual void AdvanceSessions() = 0;
};

class IGameStatsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IGameStatsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The statistics row of a track of the current category (by the track's name); null when none.
  virtual ZEPHStats::TrackStats* GetSortedTrackStats(const char* trackName) = 0;
  // Every track row of the current category, in stored order.
  virtual void GetTrackStats(KIV::CGrowableArray<ZEPHStats::TrackStats*>& out) = 0;
  // The race's choices, in-race results, participants and race options; the choices give the
  // observer its category.
  virtual void SetContext(IPlayerChoices* choices, IInRaceResults* results, IParticipantsModule* participants,
                          IRaceOptionsModule* raceOptions) = 0;
  virtual void RecordWeekendResult() = 0;
  virtual void RecordSession() = 0;
  virtual ZEPHStats::StatsContainer* GetStatsContainer() = 0;
  // The career binding: its text-news facts, the news manager whose evaluators answer the career's
  // named questions ("SeasonStartedBool" ...) and the teams module that tells a dismissal. Career
  // races count in the career's statistics until the step ends.
  virtual void BeginCareerStep(TextNews::CareerMetadataOwner* facts, ITextNewsManagerModule* news,
                               ICareerTeamsModule* teams) = 0;
  // Forgets the binding; the career calls it before its modules go.
  virtual void EndCareerStep() = 0;
  // The career's counters from the last event's facts; nothing outside a career step.
  virtual void UpdateCareerStats() = 0;
  virtual void RecordQualifying() = 0;
  virtual bool MarkItemUnlocked(const CObjectId& itemId) = 0;
  virtual void ForwardToObserver(int code, int value) = 0;
  // The statistics' game mode (the hash of "QuickRace", "TimeAttack" ...), given by each game mode.
  virtual void SetStatsGameMode(const CObjectId& gameMode) = 0;
  // The running race's candidate record (its track and time) under the player's name into the
  // track's ten best.
  virtual void AddTrackRecord(const char16_t* playerName) = 0;
  // Whether the candidate's time would enter the track's ten best, and at which place (1-based).
  virtual bool GetTrackRecordPosition(int& position) = 0;
  // After the weekend's last race: the player's place in the weekend to the statistics.
  virtual void OnWeekendEnd() = 0;
  // The player's laps of the session to the statistics; the race portals start again.
  virtual void ReportSessionLaps() = 0;
  // The race was won (nothing when flag): the won race and the race achievements.
  virtual void OnRaceWon(const CObjectId& raceId, bool flag) = 0;
};

class IPlayerStatsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerStatsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The observable object the statistics pages watch for changes of the player's statistics.
  virtual IObject& GetObservable() = 0;
};

class ITimeAttackResultsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ITimeAttackResultsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The rider and bike of the best lap overall.
  virtual const CObjectId* GetRiderId() const = 0;
  virtual const CObjectId* GetVehicleId() const = 0;
  // Appends the kept laps, newest first (only the valid ones with validOnly).
  virtual void ListLaps(KIV::CGrowableArray<TimeAttackLap>& out, bool validOnly) const = 0;
  virtual const TimeAttackLap* GetBestLap() const = 0;
  virtual const TimeAttackLap* GetSessionBest() const = 0;
  // The best sectors of the session and their running sums.
  virtual const TimeAttackLap* GetIdealLap() const = 0;
  virtual int GetLapCount(bool validOnly) const = 0;
  // A stored record becomes the best lap overall.
  virtual void SetBest(const CObjectId& riderId, const CObjectId& vehicleId, const TimeAttackLap& lap) = 0;
  // The player's own row of the track's online leaderboard: its rank (1-based, -1 for none) is kept;
  // a valid time above 0 faster than the best lap overall (or with none) becomes it, of riderId on
  // the row's bike, and with session set the session's best the same way.
  virtual void SetLeaderboardRecord(KIV::int32 rank, float time, const CObjectId& riderId, bool valid, bool session,
                                    const CObjectId& vehicleId) = 0;
  virtual KIV::int32 GetLeaderboardRank() const = 0;
};

class IRecordsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRecordsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Keeps the smaller of the stored time and t (seconds); -1 and unknown tracks are ignored.
  virtual void SubmitTime(const CObjectId& trackId, float time) = 0;
  // -1 for no time or an unknown track.
  virtual float GetBestTime(const CObjectId& trackId) const = 0;
};

// ---- the current save header of the game modes

class ISaveHeaderModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISaveHeaderModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Also clears the loadable flag.
  virtual void SetHeader(SaveGame::BaseSaveHeader* header) = 0;
  virtual void SetLoadable(bool loadable) = 0;
  virtual bool IsLoadable() = 0;
  virtual SaveGame::BaseSaveHeader* GetHeader() = 0;
};

// ---- voice-over, game audio, cut scenes and music

// A source of the facts the voice-over lines' database conditions read: a small record published in
// the metadata registry under the plug-in's name. The holder is the voice-over data the record is a
// part of.
class IVoiceOverPlugin {
 public:
  virtual ~IVoiceOverPlugin() = default;
  virtual void Register(GameData::VoiceOverData& holder) = 0;
  virtual void Unregister(GameData::VoiceOverData& holder) = 0;
  virtual void Fill(GameData::VoiceOverData& holder) = 0;
};

// Whether the race objective was reached (the rewards side answers it for a race).
class IRaceObjectiveProvider {
 public:
  virtual ~IRaceObjectiveProvider() = default;
  virtual bool IsObjectiveReached() = 0;
};

class IVoiceOver : public IModule {
 public:
  static const ClassID s_ClassID;  // "IVoiceOver", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // One queued line: the voice-over, its sample and whether a resolver named the sample.
  struct Entry {
    CObjectId voiceOver;
    CObjectId sample;
    bool resolved = false;
  };
  // The queue restarts with the ids (voice-over ids, or tags), sorted by priority when asked.
  virtual void EnqueueVoiceOvers(const KIV::CGrowableArray<CObjectId>& ids, bool sort) = 0;
  virtual void EnqueueVoiceOversByTag(const KIV::CGrowableArray<CObjectId>& tags, bool sort) = 0;
  // The entry at the queue position; a null voice-over past the end.
  virtual Entry GetCurrentEntry() const = 0;
  virtual bool IsCurrentSkippable() const = 0;
  virtual bool HasReachedCount(const CObjectId& voiceOver) const = 0;
  virtual void Advance() = 0;
  virtual bool HasPlayable() const = 0;
  virtual void ResetCounters() = 0;
  // Raises "StartVoiceOverSound" for the current entry; whether it did.
  virtual bool PlayCurrent() = 0;
  virtual void StopVoiceOver() = 0;
  virtual void EnableHistory() = 0;
  virtual void ClearHistory() = 0;
  virtual void SetReferenceId(const CObjectId& id) = 0;
  // A plug-in registers its record with the voice-over data, then joins the list (once).
  virtual void AddPlugin(IVoiceOverPlugin* plugin) = 0;
  virtual void RemovePlugin(IVoiceOverPlugin* plugin) = 0;
  // Every plug-in writes its record.
  virtual void FillPlugins() = 0;
};

class IVoiceOverNameResolverModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IVoiceOverNameResolverModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The sample id a resolver's parts make; the null id for an unknown resolver.
  virtual CObjectId ResolveName(const CObjectId& resolver, const CObjectId& context) = 0;
  virtual void SetPlayerChoices(IPlayerChoices* choices) = 0;
  virtual void SetInRaceResults(IInRaceResults* results) = 0;
  virtual void SetObjectiveProvider(IRaceObjectiveProvider* objective) = 0;
};

class IGameAudioModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IGameAudioModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The race's set-up and clean-up: the vehicles' sound scripts handed to the sound manager, and
  // taken back.
  virtual void BuildVehicleSoundMap() = 0;
  virtual void ClearVehicleSoundMap() = 0;
  // The sound libraries menus and modes load by name, each optionally known by an alias too.
  // Find: by the name's id or an alias; null when not loaded.
  virtual CZL_SoundLib* FindSoundLib(const CObjectId& id) = 0;
  virtual CZL_SoundLib* FindSoundLibByName(const char* name) = 0;
  // Loads the library of the description file name; nothing for a null name or one already loaded
  // (its first alias stays). False when the library is not loaded afterwards.
  virtual bool LoadSoundLib(const char* name, const CObjectId& alias) = 0;
  // By the name's id or an alias: the library goes, with the aliases equal to the id given.
  virtual void UnloadSoundLib(const CObjectId& id) = 0;
  virtual void UnloadSoundLibByName(const char* name) = 0;
  // Plays the sound of the library's template at the index, or of every template of the name, once
  // from its start; false when there is none.
  virtual bool PlaySoundAt(const CObjectId& library, int index) = 0;
  virtual bool PlaySoundNamed(const CObjectId& library, const CObjectId& soundName) = 0;
  // "ENABLE_ENGINE_SOUNDS", "DISABLE_ENGINE_SOUNDS", "ENABLE_GAME_SOUNDS", "DISABLE_GAME_SOUNDS";
  // false for any other command.
  virtual bool HandleAudioCommand(const CObjectId& command) = 0;
};

class ICutSceneModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICutSceneModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Fires the event that the database's cut-scene query of the id names; whether one was fired.
  virtual bool PlayCutScene(const CObjectId& query) = 0;
};

// The menu ambience music: the track the sound manager plays as its ambience, stopped while a video
// plays and resumed after it.
class IMusicGame : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMusicGame", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Makes the track the ambience at once; -1 changes nothing.
  virtual void Play(int track) = 0;
  // No ambience track; the track that played is kept for Resume.
  virtual void Stop() = 0;
  virtual void Resume() = 0;
};

// ---- error reporting

class IErrorContext;
class ErrorHandler;

// The game's central error reporter: errors are identifiers in a fixed tree (see ErrorModule.h),
// each raised as the event "ERROR/" + its path and shown by the handler that the newest error
// context holds for it or for its nearest ancestor.
class IErrorModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IErrorModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // A handler put in a context gets the module's listener (told when its error is done).
  virtual void AttachHandler(ErrorHandler* handler) = 0;
  virtual void DetachHandler(ErrorHandler* handler) = 0;
  // The context becomes the newest (not owned).
  virtual void AddContext(IErrorContext* context) = 0;
  // The oldest context with that identifier.
  virtual void RemoveContextById(const CObjectId& id) = 0;
  // The context leaves the module, which it no longer knows.
  virtual void RemoveContext(IErrorContext* context) = 0;
  // Errors raised while paused wait; Resume shows the most important of them and drops the others.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void RaiseError(const CObjectId& error) = 0;
  // While on, the handlers' "done" notices are dropped (no "ERROR_POST/" event): a profile change or
  // an invite is under way and the lost service is expected.
  virtual void SetIgnoreHandlerNotifications(bool ignore) = 0;
};

// ---- weather, damage, time and session skipping, show room, challenges, real events, queries and event conversion

class IWeatherConditionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IWeatherConditionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Without conditions, or for a period not in the map: the null id or 0.
  virtual CObjectId GetWeatherId(const CObjectId& period) const = 0;
  virtual KIV::int32 GetAirTemperature(const CObjectId& period) const = 0;
  virtual KIV::int32 GetGroundTemperature(const CObjectId& period) const = 0;
  virtual KIV::int32 GetWindSpeed(const CObjectId& period) const = 0;
  virtual CObjectId GetWindDirection(const CObjectId& period) const = 0;
};

class IBikeDamageModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IBikeDamageModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  // The damage of the bikes on the first three places of the race's standings, kept between
  // sessions; nothing without a race.
  virtual void StoreDamage() = 0;
  virtual void RestoreDamage() = 0;
  virtual void ClearDamage() = 0;
};

class ISkipTimeModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISkipTimeModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual void StartCounting() = 0;
  virtual void StopCounting() = 0;
  // Added only when allowed and enabled, while counting inside a race.
  virtual void AddTime(float seconds) = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual void SetAllowed(bool on) = 0;
};

// The race's "the time ran out while the player was in his box" (race message 226), taken once by
// whoever asks while the dispatcher is enabled.
class ILeaveBoxDispatcher : public IModule {
 public:
  static const ClassID s_ClassID;  // "ILeaveBoxDispatcher", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual void Disable() = 0;
  virtual void Enable() = 0;
  // True once per request, and only while enabled.
  virtual bool TakeLeaveRequest() = 0;
  // Follows the current race's messages, or stops following them.
  virtual void Subscribe() = 0;
  virtual void Unsubscribe() = 0;
};

class ISkipSessionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISkipSessionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual void SkipSessions(const CObjectId& session) = 0;
  virtual void SkipRemaining() = 0;
};

// The showroom's view: the camera object of the showroom page, which the showroom module drives.
class IShowRoomViewTarget {
 public:
  virtual ~IShowRoomViewTarget() = default;
  virtual void SetView(float rotation, float zoom, float tilt) = 0;
  virtual void Activate() = 0;
  virtual void SetCockpitMode(bool cockpit, bool immediate) = 0;
};

class IShowRoomModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IShowRoomModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void SetTarget(IShowRoomViewTarget* target) = 0;
  // The analogue inputs read for the elapsed seconds; each reports its value to the view.
  virtual void Update(float seconds) = 0;
  virtual void Activate() = 0;
  virtual void ClearInputs() = 0;
  // Rotation 0, zoom 15, tilt 8, shown at once; the cockpit view off.
  virtual void ResetView() = 0;
  virtual void SetCockpit(bool cockpit) = 0;
};

// A game mode's part in each of its races: the race controller hands it the race (and the event the
// race runs in) when the race is set up, tells it when the results are final, and lets it go when
// the race is left.
class IGameModeRaceBehaviourModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IGameModeRaceBehaviourModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void AttachRace(CAbsRace& race, GameData::EventContainer* event) = 0;
  virtual void DetachRace() = 0;
  virtual void OnRaceResultsFinal() = 0;
};

// The race sounds' set-up of a game mode: the mode that runs (set as the mode starts), and where the
// mode stands when a race is over (the race-over mark, the event's index, the local player's place),
// then applied.
class ISoundProviderConfig : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISoundProviderConfig", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void SetMode(KIV::int32 mode) = 0;
  virtual void SetRaceProgress(bool raceOver, KIV::int32 eventIndex, KIV::int32 position) = 0;
  virtual void Apply() = 0;
};

// The platform's store of downloadable content, as the main menu holds it. This platform has none:
// the module is there for the menus that look for it, with nothing to offer.
class IMarketPlaceModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMarketPlaceModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IChallengesModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IChallengesModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The challenges of the current event as the online service sends them; false (and no
  // challenges) for a block the stream cannot hold.
  virtual bool ReadChallengeList(const NET::BitStream& stream) = 0;
  virtual void ResetChallengeList() = 0;
  virtual void ClearChallenges() = 0;
  virtual bool HasChallenges() const = 0;
  virtual const GameData::ChallengeList* GetChallengeList() const = 0;
};

class IRealEventsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRealEventsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual int GetRealEventCount() const = 0;
  // The record at the index; null at or past GetRealEventCount, below 0 or without a table.
  virtual const void* GetRealEvent(int index) const = 0;
  // The event the player took on the list page (-1 before any), which the mode then starts.
  virtual void SelectRealEvent(int index) = 0;
  virtual int GetSelectedRealEvent() const = 0;
};

namespace DB {
class OverprintConfigurationList;
}

class IQueryModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IQueryModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The database's overprint configuration of the id, or null.
  virtual const DB::OverprintConfigurationList* FindOverprintConfiguration(const CObjectId& id) const = 0;
};

class IEventConverterModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IEventConverterModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Listens to the race's notifier (the race macro controller: its end sequence and end scene),
  // the race overlay's controller and the current race, each when present, until Stop.
  virtual void Start(IObject* race) = 0;
  virtual void Stop() = 0;
};

// ---- 3D resources and the menu resource preload

// Told when an asynchronous load or unload of the race's resources ends (possibly on the module's
// loading worker): status 0 is success.
class IResources3dCallback {
 public:
  virtual ~IResources3dCallback() = default;
  virtual void OnResourcesDone(int status) = 0;
};

class IResources3dModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IResources3dModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The race flow's use of the module.
  // The race's settings and track selection (copied) for the loads and the build that follow; a
  // module that builds from no set-up ignores them.
  virtual void SetRaceSetup(const CAbsRaceSettings& /*settings*/, const RenderLib::WorldSelection& /*selection*/) {}
  virtual void LoadRaceAsync(IResources3dCallback* callback) = 0;
  // Creates the race data from the loaded resources and starts the race construction.
  virtual void CreateRaceData() = 0;
  // The race build of the race flow: SetRaceSetup, then CreateRaceData.
  virtual void BuildRace(const CAbsRaceSettings& settings, const RenderLib::WorldSelection& selection) {
    SetRaceSetup(settings, selection);
    CreateRaceData();
  }
  // The race construction is done.
  virtual bool IsRaceReady() = 0;
  // Once the race is ready: why it cannot be ridden (its track's ground did not load); null when it
  // can.
  virtual const char* GetRaceLoadError() const { return nullptr; }
  virtual bool IsIdle() = 0;
  virtual bool HasRaceResources() = 0;
  virtual void UnloadRaceAsync(IResources3dCallback* callback) = 0;
  // The menu keeps its 3D resources (true) or lets them go while the next session loads (false).
  virtual void SetMenuResources(bool keep) = 0;
  virtual bool GetMenuResources() const = 0;
  // Asks the resource set manager for the module's menu resource set; nothing while the menu keeps
  // no resources (SetMenuResources(false)).
  virtual void RequestMenuResourceSet(int value) = 0;
  // The race construction's two groups of steps: the build (loading, transfer, set-up) and the
  // tear-down (physics positions back, destroy). True when the group has no pending work.
  virtual bool IsFirstGroupDone() const = 0;
  virtual bool IsSecondGroupDone() const = 0;
  // Hands the race data back to the construction (its tear-down) and forgets it.
  virtual void ReleaseRace() = 0;
  // The photo mode's state.
  virtual void SetPhotoParams(float value, KIV::int32 first, KIV::int32 second) = 0;
  virtual void ClearPhotoState() = 0;
  // Saves the photo's render target into the image (a picture of its own file format); false when
  // there is no such target or nothing was saved.
  virtual bool SavePhotoTarget(KIV::CGrowableArray<KIV::uint8>& image) = 0;
  // A texture of that name from a picture SavePhotoTarget wrote (the magazine's custom photo); its
  // handle, 0 when none is made. The module builds none from memory yet.
  virtual KIV::uint32 CreateTextureFromImage(const char* /*name*/, const KIV::uint8* /*data*/, KIV::uint32 /*size*/) {
    return 0;
  }
  // The records the graphic scripts read ("Menu.MenuRiders", "Race.ParcFerme"): the menu pages
  // and the parc-fermé state write them in place.
  virtual MenuSelectionData& GetMenuRiders() = 0;
  virtual ParcFermeData& GetParcFerme() = 0;
};

class IMenuResourcesPreload : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMenuResourcesPreload", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Preloads the 2D movie resources of one preload context (wrapped in a list for PreloadSets).
  virtual bool PreloadSet(const CObjectId& context, bool asynchronous) = 0;
  // Preloads a list of contexts: on the resource worker (asynchronous; false when the job cannot be
  // queued) or at once. A context already preloaded is skipped.
  virtual bool PreloadSets(const KIV::CGrowableArray<CObjectId>& contexts, bool asynchronous) = 0;
  // Releases the resources of a preloaded context; a context that was never preloaded changes
  // nothing. Always true.
  virtual bool UnloadSets(const CObjectId& context) = 0;
  // A preload job is queued or running.
  virtual bool IsBusy() const = 0;
};

// ---- the career news

// What the career's content modules (magazine, mails, social network) ask of the text news.
class ITextNewsManagerModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ITextNewsManagerModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // One request of a run: the text target wanted and the matcher that admits news for it.
  struct Request {
    CObjectId target;
    const TextNews::ITargetMatcher* matcher = nullptr;
  };
  // A chosen news: the variant that fills a target, and its news record.
  struct Choice {
    CObjectId target;
    const TextNews::IVariant* variant = nullptr;
    const TextNews::ITextNews* news = nullptr;
  };
  // The news of one sender.
  struct SenderNews {
    CObjectId sender;
    std::vector<const TextNews::ITextNews*> news;
  };

  // Empties out, then lists by sender every news of that context (any context for the null id)
  // whose own filters pass.
  virtual void CollectNews(std::vector<SenderNews>& out, const CObjectId& context) const = 0;
  // One run: fills out (one choice per served target) from the news for the requests, drawing on
  // seed (advanced in place); forgetUsed empties the used variants once the run is over.
  virtual void GenerateNews(std::vector<Choice>& out, const std::vector<const TextNews::ITextNews*>& news,
                            const std::vector<Request>& requests, KIV::int32& seed, bool forgetUsed) = 0;
  // The typed tests of the evaluator of that id; false when there is none.
  virtual bool TestBool(const CObjectId& evaluator, bool value) const = 0;
  virtual bool TestOther(const CObjectId& evaluator, const CObjectId& value) const = 0;
  // The variant's text with its parameters filled for the career event of that index; out is left
  // as it is for an unknown variant.
  virtual void ResolveText(KIV::int32 eventIndex, const CObjectId& variant, TextLib::TextEntry& out) const = 0;
};

// ---- view configuration, the Lua scripts and the downloaded-content list

// Told when a configuration applied from the database has no entries (the screen then sets itself).
class IViewConfigurationListener {
 public:
  virtual ~IViewConfigurationListener() = default;
  virtual void OnViewConfigurationChanged(const CObjectId& configuration) = 0;
};

// View configurations: actions with named arguments sent to the views of the layers, written inline
// ("view#action#type:value!type:value#layer group"), kept in the database under an identifier, or
// applied when a mapped event arrives.
class IViewConfiguratorModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IViewConfiguratorModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  virtual void ApplyInline(const char* text) = 0;
  virtual void ApplyFromDB(const CObjectId& configuration) = 0;
  // False when the path's identifier is mapped already.
  virtual bool BindEventPath(const char* path, const CObjectId& configuration) = 0;
  // False (nothing changed) when the event is mapped already.
  virtual bool MapEvent(const CObjectId& event, const CObjectId& configuration) = 0;
  virtual void UnmapEvents(const KIV::CGrowableArray<CObjectId>& events) = 0;
  virtual void AddListener(IViewConfigurationListener* listener) = 0;
  virtual void RemoveListener(IViewConfigurationListener* listener) = 0;
};

// The game's Lua state (main thread only). Chunks are loaded onto the state's stack and run from
// there; libraries and functions become globals of the state.
class ILuaModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ILuaModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  using NativeFunction = int (*)(lua_State*);
  // One function of a library; a list ends with an entry of null name.
  struct Function {
    const char* name;
    NativeFunction function;
  };

  // Calls the chunk on top of the stack (protected, no arguments or results); an error's message
  // is popped. True on success.
  virtual bool RunLoaded() = 0;
  // Loads a text as a chunk, left on the stack; false (message popped) on a load error.
  virtual bool LoadString(const char* text) = 0;
  // Loads a file of the game file system as a chunk, left on the stack; false when the file does
  // not open or does not load (message popped).
  virtual bool LoadFile(const char* path) = 0;
  // Opens a library with its opener into the loaded libraries, and as a global when asked.
  virtual void RequireLibrary(const char* name, NativeFunction opener, bool global) = 0;
  // A table of the functions, stored as the loaded library and the global of that name.
  virtual void RegisterLibrary(const char* name, const Function* functions) = 0;
  virtual void RegisterFunction(const char* name, NativeFunction function) = 0;
  // A pointer stored (as light userdata) in the registry under the name.
  virtual void SetRegistryValue(const char* name, void* value) = 0;

  // What a call of a script function passes and takes back.
  class CallArguments {
   public:
    virtual ~CallArguments() = default;
    // Pushes the arguments; answers how many.
    virtual int Push(lua_State* state) = 0;
    virtual int GetResultCount() const = 0;
    // Reads the results, the last one on top of the stack (they are popped after).
    virtual void ReadResults(lua_State* state, int count) = 0;
  };
  // A script function pushed by GetFunction, called once (protected). False, with the error's
  // message popped, when it raised (or is no function); the results are read only on success.
  class FunctionCall {
   public:
    FunctionCall(lua_State* state, int argumentCount) : m_state(state), m_argumentCount(argumentCount) {}
    bool operator()(CallArguments& arguments);
    lua_State* GetState() const { return m_state; }

   private:
    lua_State* m_state;
    int m_argumentCount;
  };
  // Pushes the global `name` and answers a call of it. A module without a script state of its own
  // answers a call that fails.
  virtual FunctionCall GetFunction(const char* name) {
    (void)name;
    return FunctionCall(nullptr, 0);
  }
};

// The last content-loading result: the packages that loaded or were found damaged, with the names
// to show (a name fills at most 255 UTF-16 units and ends with a zero).
struct DLCNameList {
  static constexpr int kMaxEntries = 16;
  static constexpr int kNameLength = 256;
  struct Entry {
    char16_t name[kNameLength] = {};
    KIV::uint8 damaged = 0;
  };
  Entry entries[kMaxEntries];
  KIV::uint32 count = 0;
};

class IDLCInfoModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDLCInfoModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Keeps a copy of the list (a count past the list's room is cut to it).
  virtual void SetLoadReport(const DLCNameList& names) = 0;
  virtual const DLCNameList& GetLoadReport() const = 0;
};

// ---- online play, login and participants

namespace GameData {
class Participant;
class ParticipantsList;
}  // namespace GameData
namespace DB {
struct Category;
struct OnlineSessionValues;
struct Track;
}  // namespace DB
namespace GameData {
class EventContainer;
class OLGameModeConf;
class OLPlayerChoice;
}  // namespace GameData
namespace ONLINE {
class MatchData;
}

// Told when online play resumes after a suspension (a save, a dialog that holds the online events).
class IOnlineResumeListener {
 public:
  virtual ~IOnlineResumeListener() = default;
  virtual void OnOnlineResumed() = 0;
};

// The menus' and flows' way to the online layer: the online event hold around saves, the player's
// online storage (the anti-cheat list and the statistics), the hosting of a match, the track and
// category of the online event and the online configuration's values. Every operation that needs the
// online manager or its session does nothing (or answers false or null) without it.
class IOnlineModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  struct AntiCheatEntry {
    KIV::uint64 id = 0;
    bool flag = false;
    KIV::uint8 value = 0;
  };
  // Filled by whoever flags entries; "anticheat.dat" is written from it.
  struct AntiCheatData {
    KIV::uint8 hasData = 0;
    KIV::CGrowableArray<AntiCheatEntry> entries;
  };

  // 1 while the online game mode proceeds to its race, 0 again once the race is left (the online
  // game-mode controller keeps it; the going-to-race page reads it).
  virtual void SetState(KIV::uint8 state) = 0;
  virtual KIV::int32 GetState() const = 0;
  // The session values of the database's online configuration; null without a database.
  virtual DB::OnlineSessionValues* GetOnlineConfigSessionData() = 0;
  // True when the online manager has a session that this peer hosts.
  virtual bool IsHost() const = 0;

  // The anti-cheat data: whether the service uses it, its download (once logged in: returns whether
  // it was asked for), and whether it has arrived.
  virtual bool IsAntiCheatEnabled() = 0;
  virtual bool DownloadAntiCheatData() = 0;
  virtual bool IsAntiCheatDataReady() = 0;
  virtual void SetAntiCheatEnabled(bool enabled) = 0;
  // "anticheat.dat" from the anti-cheat list, into the first or the second upload.
  virtual void UploadAntiCheatData(bool second) = 0;
  // The statistics write gate: while clear, UploadPlayerStats reports success at once.
  virtual bool AreStatsWritesEnabled() const = 0;
  virtual void SetStatsWritesEnabled(bool enabled) = 0;
  // "playerstats.dat" from the registered statistics; "Online/TUS/WriteEnded/Success" or
  // "Online/TUS/WriteEnded/Failed" when it ends.
  virtual void UploadPlayerStats() = 0;
  virtual bool HasStatsWriteEnded() const = 0;
  // Whether the last statistics of an event were saved (the game modes clear it when an event ends,
  // and set it again on the write's success).
  virtual bool IsStatsSaved() const = 0;
  virtual void SetStatsSaved(bool saved) = 0;

  // The current online event (not owned); null when none.
  virtual GameData::EventContainer* GetCurrentEventContainer() const = 0;
  virtual void SetCurrentEventContainer(GameData::EventContainer* container) = 0;

  // Holds the online manager's events (a save, a dialog) ...
  virtual void SuspendOnline() = 0;
  // ... and lets them go again, unless they were held before; then the resume listeners, in order.
  virtual void ResumeOnline() = 0;
  virtual void SetOnlineEnabled(bool enabled) = 0;
  virtual bool IsOnlineEnabled() const = 0;
  // No duplicate check; removal takes the first occurrence.
  virtual void AddResumeListener(IOnlineResumeListener* listener) = 0;
  virtual void RemoveResumeListener(IOnlineResumeListener* listener) = 0;
  virtual AntiCheatData& GetAntiCheatData() = 0;
  // The online manager's error reports at once, or held.
  virtual void ReportErrorsImmediately() = 0;
  virtual void HoldErrorReports() = 0;

  // To the session (host or not) when there is one, else into the online configuration's match
  // description; "track" also re-applies the hosted match.
  virtual void SetMatchParameter(const char* name, KIV::uint32 value, bool broadcast) = 0;
  // The online manager hosts a match of the description (entry kind "created").
  virtual bool StartHosting(const ONLINE::MatchData& match) = 0;
  virtual bool StartHostingWithOnlineConfig() = 0;

  virtual const DB::Track* GetCurrentTrack() const = 0;
  virtual const DB::Category* GetCurrentCategory() const = 0;
  // By the records' numbers; an unknown (or reserved) number leaves none.
  virtual void SelectTrack(KIV::uint32 number) = 0;
  virtual void SelectCategory(KIV::uint32 number) = 0;
  // The online configuration's current game-mode code.
  virtual KIV::int32 GetOnlineConfigAction() const = 0;
  virtual void SetOnlineConfigAction(KIV::int32 action) = 0;

  // An index that turns through 0..5.
  virtual KIV::int32 GetRotatingIndex() const = 0;
  virtual KIV::int32 NextIndex(KIV::int32 index) const = 0;
  virtual KIV::int32 PreviousIndex(KIV::int32 index) const = 0;
  virtual KIV::int32 Advance() = 0;
  // The session's lobby timer starts over.
  virtual void RestartSessionTimer() = 0;
};

// The lobby of an online game mode: the game-mode configuration its controller stores in it (null
// before a lobby exists).
class IOnlineLobbyModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineLobbyModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual GameData::OLGameModeConf* GetConfiguration() const = 0;
  virtual void SetConfiguration(GameData::OLGameModeConf* configuration) = 0;
  // The lobby's player choice (track, qualifying, weekend session); null when none was handed over.
  virtual GameData::OLPlayerChoice* GetPlayerChoice() const = 0;
  virtual void SetPlayerChoice(GameData::OLPlayerChoice* choice) = 0;
};

// The online overlay (join notices, push-to-talk) over every online page and race.
class IOnlineOverlayModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineOverlayModuleModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Passed on to the overlay's controller, when there is one.
  virtual void SetInRace(bool inRace) = 0;
  virtual void SetValue(KIV::int32 value) = 0;
};

// The limited time every peer of an online race may spend in the pre-race pit box.
class IOnlineBoxModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineBoxModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void StartPreRaceTimer() = 0;
  virtual void StopPreRaceTimer() = 0;
};

namespace GameData {
struct SprintSeasonState;
class OLSprintSeasonGameModeConf;
}  // namespace GameData
class OnlineGameModeMacroController;

// The sprint season's standing and the record of each race's result into it.
class IOnlineSprintSeasonModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineSprintSeasonModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The standing before and after the last race; null without a season record.
  virtual GameData::SprintSeasonState* GetSeasonData() const = 0;
  virtual bool IsResultRecorded() const = 0;
  virtual void SetResultRecorded(bool recorded) = 0;
  // A pending race result moves the standing and the statistics are saved online.
  virtual void RecordRaceResult() = 0;
  virtual void SetController(OnlineGameModeMacroController* controller) = 0;
  // The controller's session error context joins the error module.
  virtual void SetupErrorContext() = 0;
  // A season race was left before its result was recorded: it counts as run without points, and
  // the penalty mark is set for the season pages. Once per race.
  virtual void CheckRacePenalty() = 0;
  virtual bool HasPenalty() const = 0;
  virtual void ClearPenalty() = 0;
};

// The steps of an online race's end that the game mode takes, and the race's participants in grid
// order.
class IRaceEventModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRaceEventModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual GameData::ParticipantsList* GetParticipants() const = 0;
  virtual void SetParticipants(GameData::ParticipantsList* participants) = 0;
  // The local rider finished normally (value: the completed step's argument).
  virtual void OnRaceCompleted(KIV::int32 value) = 0;
  virtual void OnRaceAbandoned(KIV::int32 value) = 0;
  // The long pre-finish timer ran out.
  virtual void OnRaceOver() = 0;
  virtual void OnRaceFinished() = 0;
  // The race's participant table from the current race's results.
  virtual void UpdateRaceParticipants() = 0;
};

class OL_MatchParamsDataViewOptionFiller;
namespace ONLINE {
class MatchData;
}

// The match description a match-parameter page edits, the option fillers by option identifier, and
// the conversion between the options' selected indexes (in "MatchParamsDataView") and the
// description's elements. Observers hear code 0 once the indexes were selected from the description.
class IOnlineMatchParamsModule : public IModule, public IObject {
 public:
  static const ClassID s_ClassID;  // "IOnlineMatchParamsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Drops the description (not owned) and deletes every registered filler.
  virtual void Reset() = 0;
  virtual void SetMatchData(ONLINE::MatchData* match) = 0;
  virtual ONLINE::MatchData* GetMatchData() const = 0;
  // Takes the filler; one registered before under the option is deleted. A null filler removes it.
  virtual void RegisterFiller(const CObjectId& option, OL_MatchParamsDataViewOptionFiller* filler) = 0;
  virtual OL_MatchParamsDataViewOptionFiller* GetFiller(const CObjectId& option) const = 0;
  // The number of the option's value at index; false without a filler or such a value.
  virtual bool GetOptionValue(const CObjectId& option, KIV::uint32 index, KIV::uint32& number) const = 0;
  // Each option's selected index from the description; then code 0 to the observers when notify.
  // Nothing at all without a description.
  virtual void SelectCurrentIndexes(bool notify) = 0;
  // The switches' selected values into the description.
  virtual void WriteSwitches() = 0;
  virtual void SetGameMode(const CObjectId& gameMode) = 0;
  virtual const CObjectId& GetGameMode() const = 0;
};

// Queries on the participants of the current event, for the screens. Without a bound list every
// query answers null, 0 or false.
class IParticipantsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IParticipantsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void SetParticipantsList(GameData::ParticipantsList* list) = 0;
  // Null out of range.
  virtual GameData::Participant* GetParticipant(int index) = 0;
  virtual GameData::Participant* FindParticipant(const ParticipantId& id) = 0;
  // The participants handed out.
  virtual int GetParticipantCount() = 0;
  // The rider its vehicle add-on names; the empty name's id without one.
  virtual CObjectId GetRiderId(const ParticipantId& id) = 0;
  virtual bool IsHuman(const ParticipantId& id) = 0;
  // A participant of this machine (not a remote one); false when absent.
  virtual bool IsLocal(const ParticipantId& id) = 0;
  virtual bool IsRemote(const ParticipantId& id) = 0;
};
