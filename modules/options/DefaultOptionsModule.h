/*
 * Declares an options module that keeps little state of its own: a pointer to the record, a
 * snapshot of six wheel values, seven volume copies, the listeners and one event node. A menu page
 * typically calls setters while it is open, then StoreVolumes to keep the volumes or LoadVolumes
 * to drop them; for the wheel, RestoreWheelOptions goes back to the last snapshot. The Apply
 * methods carry stored values on to the picture, the sound or the running race. The record must
 * outlive the module, since the pointer is used without any notice of its deletion.
 */
#pragma once
// The player's game options for the menus and the race: wheel response, volumes, HUD, gamma, camera
// distance, simulation level and riding helps, over the options record of the main-menu
// configuration (not owned). Volumes are applied to the sound at once and reach the record only on
// StoreVolumes, so an options page can be left without keeping its changes. "Current" operations
// work on the local player the player-profile module names (player 0 without one).
#include "genericlib/events/EventRegistry.h"
#include "modules/ModuleInterfaces.h"

class CVEKSettings;
namespace GameData {
class Options;
}

class DefaultOptionsModule : public IOptionsModule {
 public:
  static const ClassID s_ClassID;  // "DefaultOptionsModule", parent "IOptionsModule"
  static const char* const kChangedEvent;  // "UI/Options/Changed"

  // Player 0's wheel options and the record's volumes are copied; a null record leaves 50 everywhere.
  explicit DefaultOptionsModule(GameData::Options* options, void* application = nullptr);
  // Returns the event node to its registry; the record and the listeners are left to their owners.
  ~DefaultOptionsModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // May be null, and the module keeps working in that case with fallback values.
  GameData::Options* GetOptions() const { return m_pOptions; }
  // The module's copy of a volume (what the sound plays now), in the record's order.
  KIV::int32 GetVolumeCopy(int index) const { return index >= 0 && index < kVolumes ? m_Volumes[index] : 0; }

  // The pointer is kept as it is, so a listener has to remove itself before it is destroyed.
  void AddListener(IOptionsListener* listener) override;
  void RemoveListener(IOptionsListener* listener) override;
  void NotifyListeners() override;
  void ApplyAll() override;
  void SetOnlineMode(KIV::int32 online) override;
  void CopySimulationLevelToOnline() override;
  void SetAccDeadzone(KIV::int32 value) override;
  void SetAccSensitivity(KIV::int32 value) override;
  void SetBrakeDeadzone(KIV::int32 value) override;
  void SetBrakeSensitivity(KIV::int32 value) override;
  void SetSteeringLinearity(KIV::int32 value) override;
  void SetSteeringDeadzone(KIV::int32 value) override;
  // Answers 0 without a record, not the 50 that the snapshot starts with.
  KIV::int32 GetAccDeadzone() override;
  KIV::int32 GetAccSensitivity() override;
  KIV::int32 GetBrakeDeadzone() override;
  KIV::int32 GetBrakeSensitivity() override;
  KIV::int32 GetSteeringLinearity() override;
  KIV::int32 GetSteeringDeadzone() override;
  void SaveWheelOptions() override;
  void RestoreWheelOptions() override;
  // Uses the same snapshot as RestoreWheelOptions, so calling both changes nothing further.
  void RestoreWheelOptionsAgain() override { RestoreWheelOptions(); }
  InputFilter::Properties* GetPlayerControlBlock() override;
  bool GetMotionEnabled() override;
  void SetMotionEnabled(bool value) override;
  KIV::int32 GetMotionSensitivity() override;
  void SetMotionSensitivity(KIV::int32 value) override;
  KIV::int32 GetMoveSensitivity() override;
  void SetMoveSensitivity(KIV::int32 value) override;
  KIV::int32 GetControlSchemeIndex() override;
  void SetControlSchemeIndex(KIV::int32 value) override;
  // The camera methods take an explicit player index, unlike the setters around them, which use
  // the current player.
  void SetCameraIndex(KIV::int32 value, int index) override;
  KIV::int32 GetCameraIndex(int index) override;
  bool HasChanged() override;
  void SetChanged(bool changed) override;
  bool GetAuxiliaryFlag() override;
  void SetAuxiliaryFlag(bool value) override;
  void SetEngineVolume(KIV::int32 value) override;
  void SetRaceEffectsVolume(KIV::int32 value) override;
  void SetSpecialEffectsVolume(KIV::int32 value) override;
  void SetMenuEffectsVolume(KIV::int32 value) override;
  void SetMusicMenuVolume(KIV::int32 value) override;
  void SetMusicRaceVolume(KIV::int32 value) override;
  void SetSpeechVolume(KIV::int32 value) override;
  // The volume getters report what is stored in the record; GetVolumeCopy reports what was last
  // set.
  KIV::int32 GetEngineVolume() override;
  KIV::int32 GetRaceEffectsVolume() override;
  KIV::int32 GetSpecialEffectsVolume() override;
  KIV::int32 GetMenuEffectsVolume() override;
  KIV::int32 GetMusicMenuVolume() override;
  KIV::int32 GetMusicRaceVolume() override;
  KIV::int32 GetSpeechVolume() override;
  void StoreVolumes() override;
  void LoadVolumes() override;
  void SetHudAlpha(KIV::int32 value) override;
  // The two unit setters also fire the changed event; the other HUD setters only write to the
  // record.
  void SetMeterUnit(bool value) override;
  void SetCelsiusUnit(bool value) override;
  void SetMapDirectional(bool value) override;
  void SetArrowsDirectional(bool value) override;
  void SetPositionIndicator(bool value) override;
  void SetTiming(bool value) override;
  void SetLapIndicator(bool value) override;
  void SetGauge(bool value) override;
  void SetShowPlayerIndicator(bool value) override;
  void SetInfoBox(bool value) override;
  void SetRewindHudEnabled(bool value) override;
  void SetGammaCorrection(float value) override;
  // Has to be called after SetGammaCorrection for the new value to be seen.
  void ApplyGamma() override;
  void SetCustomCameraDist(float value) override;
  // In the HUD getters the index is used only together with useIndex = true. A call such as
  // GetHudAlpha(false, 1) reads the current player, not player 1.
  KIV::int32 GetHudAlpha(bool useIndex = false, int index = 0) override;
  bool GetMeterUnit(bool useIndex = false, int index = 0) override;
  bool GetCelsiusUnit(bool useIndex = false, int index = 0) override;
  bool GetMapDirectional(bool useIndex = false, int index = 0) override;
  bool GetArrowsDirectional(bool useIndex = false, int index = 0) override;
  bool GetPositionIndicator(bool useIndex = false, int index = 0) override;
  bool GetTiming(bool useIndex = false, int index = 0) override;
  bool GetLapIndicator(bool useIndex = false, int index = 0) override;
  bool GetGauge(bool useIndex = false, int index = 0) override;
  bool GetShowPlayerIndicator(bool useIndex = false, int index = 0) override;
  bool GetInfoBox(bool useIndex = false, int index = 0) override;
  bool GetRewindHudEnabled(bool useIndex = false, int index = 0) override;
  float GetGammaCorrection() override;
  float GetCustomCameraDist() override;
  // The riding-help setters do not reach into a race themselves, so this is called once they are
  // done to update the bike.
  void ApplyRidingHelpsToVehicle() override;
  // The same step for the ideal line, which lives in a race element and not in the bike's
  // settings.
  void ApplyIdealTrajectory() override;
  void SetSimulationLevelId(const CObjectId& id) override;
  const CObjectId& GetSimulationLevelId() override;
  void SetJointBrakes(bool value) override;
  bool GetJointBrakes(bool forced) override;
  void SetAutoBrake(KIV::int32 value) override;
  KIV::int32 GetAutoBrake(bool forced) override;
  void SetSteeringHelp(bool value) override;
  bool GetSteeringHelp(bool forced) override;
  void SetAutoRiderWeight(bool value) override;
  bool GetAutoRiderWeight(bool forced) override;
  void SetAutoTransmission(bool value) override;
  bool GetAutoTransmission(bool forced) override;
  void SetIdealTrajectoryEnabled(bool value) override;
  bool GetIdealTrajectoryEnabled(bool forced) override;
  void SetIdealTrajectoryAllTrackEnabled(bool value) override;
  bool GetIdealTrajectoryAllTrackEnabled(bool forced) override;
  void SetRewindsCount(KIV::int32 value) override;
  KIV::int32 GetRewindsCount(bool forced) override;

 private:
  // Must match the six indices used in SaveWheelOptions and RestoreWheelOptions.
  static constexpr int kWheelValues = 6;
  // Must equal the number of entries in Volume, which indexes m_Volumes.
  static constexpr int kVolumes = 7;
  // Volume copies, in the record's order.
  enum Volume { kEngine, kMusicRace, kMusicMenu, kRaceEffects, kSpecialEffects, kMenuEffects, kSpeech };

  int CurrentPlayer();
  // Can return null; test the result before use.
  CVEKSettings* Settings() const;
  // The copy, then value / 10 into the settings' volume byte and the settings applied.
  void SetVolume(Volume volume, int settingsByte, KIV::int32 value);
  // Does nothing when no event node was obtained.
  void FireChanged();
  // The getter names the record's method for one flag; the fallback is returned when there is no
  // record.
  bool VideoFlag(bool useIndex, int index, bool (GameData::Options::*getter)(int) const, bool fallback);

  // Set once in the constructor and not owned.
  GameData::Options* m_pOptions;
  // Order: throttle deadzone and sensitivity, brake deadzone and sensitivity, steering linearity
  // and deadzone.
  KIV::int32 m_WheelSnapshot[kWheelValues] = {50, 50, 50, 50, 50, 50};
  void* m_pApplication;
  // Plain pointers in the order they were added, not owned.
  KIV::CGrowableArray<IOptionsListener*> m_Listeners;
  // Full 0-100 values, indexed by Volume. They keep the precision that is lost in the settings'
  // bytes, where 75 is held as 7.
  KIV::int32 m_Volumes[kVolumes] = {50, 50, 50, 50, 50, 50, 50};
  // Held from constructor to destructor, and null when there was no registry.
  EventRegistry::EventNode* m_pChangedNode = nullptr;
};
