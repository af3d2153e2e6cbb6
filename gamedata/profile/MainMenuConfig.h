#pragma once
// The root of the player's saved profile: options and race options with their per-context memory,
// the player's choices and menu selections, set-up and photo presets, custom and online data,
// voice-over memory and the profile data with the custom rider. The main menu creates it once and
// keeps it for the session; it publishes itself ("Save.MainMenuConfig"), its options ("UI.Options")
// and its profile data ("MyZE") in the metadata registry while it lives, and the save system runs
// its "OnPostLoad", "OnPostSave" and "OnPreSave" actions around reading and writing it.
#include "career/stats/GameStats.h"
#include "career/stats/ZEPHStats.h"
#include "gamedata/online/OLCustomData.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/profile/DynamicPhotoAfxPreset.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PlayerCustomData.h"
#include "gamedata/profile/VoiceOverData.h"
#include "kiv/core/Types.h"

class CVEKSettings;
class RaceStatsObserver;

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class MainMenuConfig {
 public:
  static constexpr int kSafeBufferSize = 10240;
  static constexpr int kPresetSlots = 10;

  explicit MainMenuConfig(CVEKSettings* settings);
  ~MainMenuConfig();
  MainMenuConfig(const MainMenuConfig&) = delete;
  MainMenuConfig& operator=(const MainMenuConfig&) = delete;

  // Publishes the profile data as "MyZE", fills the custom rider from the database's custom-rider
  // defaults and registers the profile's custom riders for the rider lookups.
  void InitProfileData();

  Options& GetOptions() { return m_Options; }
  RaceOptions& GetRaceOptions() { return m_RaceOptions; }
  RaceOptionsContextSettingsSet& GetRaceOptionsContextSettings() { return m_RaceOptionsContextSettings; }
  PlayerChoice& GetPlayerChoice() { return m_PlayerChoice; }
  DynamicPresetAddon& GetDynamicPresetAddon() { return m_DynamicPresetAddon; }
  PlayerCustomData& GetCustomData() { return m_CustomData; }
  OLCustomData& GetOLCustomData() { return m_OLCustomData; }
  DynamicPhotoAfxPresetAddon& GetDynamicPhotoAfxPresetAddon() { return m_DynamicPhotoAfxPresetAddon; }
  VoiceOverData& GetVoiceOverData() { return m_VoiceOverData; }
  MyZEProfileData& GetMyZEProfileData() { return m_MyZEProfileData; }
  UIPlayerSelections& GetUIPlayerSelections() { return m_UIPlayerSelections; }
  bool IsFirstTimeDone() const { return FirstTimeDone; }
  void SetFirstTimeDone(bool done) { FirstTimeDone = done; }
  RaceStatsObserver* GetRaceStatsObserver() const { return m_pRaceStatsObserver; }
  ZEPHStats::StatsContainer& GetZEPHStats() { return m_ZEPHStats; }
  GameStats::StatsContainer& GetGameStats() { return m_GameStats; }
  GameStats::TracksRecordStats& GetRecordsStats() { return m_RecordsStats; }
  // What the statistics refresh gets after a load; not interpreted here.
  void SetStatistics(void* statistics) { m_pStatistics = statistics; }
  void* GetStatistics() const { return m_pStatistics; }

  // An option or a race option changed since construction, the last load or the last save.
  bool HasChangedOptions() const { return m_Options.IsChanged() || m_RaceOptions.IsChanged(); }

  // The save system's actions.
  void OnPreSave() {}
  // Clears the changed flags; answers false.
  bool OnPostSave();
  // Player 0's wheel settings and the volumes applied, changed flags cleared, the statistics' derived
  // totals worked out again from their rows, the custom rider's pictures, names and vehicle worked out
  // again, every set-up slot's display name refreshed.
  void OnPostLoad();

  static KIV::Metadata::Class* GetMetadata();

  KIV::uint8 SafeBuffer[kSafeBufferSize];  // a reserve saved byte for byte; nothing uses it
  Options m_Options;
  RaceOptions m_RaceOptions;
  RaceOptionsContextSettingsSet m_RaceOptionsContextSettings;
  PlayerChoice m_PlayerChoice;
  DynamicPresetAddon m_DynamicPresetAddon{kPresetSlots};
  PlayerCustomData m_CustomData;
  OLCustomData m_OLCustomData;
  DynamicPhotoAfxPresetAddon m_DynamicPhotoAfxPresetAddon;
  VoiceOverData m_VoiceOverData;
  MyZEProfileData m_MyZEProfileData;
  UIPlayerSelections m_UIPlayerSelections;
  void* m_pStatistics = nullptr;
  // Made through the observer registry, which owns it.
  RaceStatsObserver* m_pRaceStatsObserver = nullptr;
  HVRChampStats m_HVRChampStats;
  HVRRallyStats m_HVRRallyStats;
  GameStats::StatsContainer m_GameStats;
  GameStats::TracksRecordStats m_RecordsStats;
  // Registered with the statistics registry while the configuration lives.
  ZEPHStats::StatsContainer m_ZEPHStats;
  bool FirstTimeDone = false;

 private:
  bool m_bPilotsRegistered = false;
};

}  // namespace GameData
