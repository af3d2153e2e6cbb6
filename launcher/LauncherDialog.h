#pragma once
// The launcher's main dialog: it owns the settings record, the paths of the settings store, the
// string tables and the engine's device record for the duration of ShowConfigurationDialog.
//
// There is no window system to show the dialog on yet: DoModal answers as the dialog does when the
// player presses Play at once, with the settings as stored (their defaults on the first run).
#include <memory>
#include <string>

#include "launcher/Vestibule.h"
#include "launcher/ZL_Localizator.h"

class CLauncherDialog {
 public:
  // Dialog end codes.
  static constexpr int kResultPlay = 1;  // IDOK
  static constexpr int kResultExit = 2;  // IDCANCEL

  CLauncherDialog();
  ~CLauncherDialog();
  CLauncherDialog(const CLauncherDialog&) = delete;
  CLauncherDialog& operator=(const CLauncherDialog&) = delete;

  // The settings folder and its files, the string tables and the device checks.
  bool Setup(const EngineDeviceInfo* devices);
  int DoModal();

  // Reads "Settings.dat" into the record; false when it could not be read in full.
  bool LoadSettingsFile();
  // Writes the record to "Settings.dat", unless a damaged one could not be copied away.
  bool SaveSettingsFile();

  GameSettingsStruct m_settings;
  std::string m_configIniPath;
  std::string m_settingsDatPath;
  std::string m_settingsFolder;
  std::string m_versionText;
  std::unique_ptr<CZL_Localizator> m_pLocalizator;
  const EngineDeviceInfo* m_pDeviceInfo = nullptr;

 private:
  // Play: the single-instance guard, every page's values into "Config.ini" and the record, then
  // "Settings.dat". False when another instance runs (nothing is saved then).
  bool Play();
  // The file that holds the password's protection key.
  std::string KeyFilePath() const;

  // A damaged "Settings.dat" that no copy keeps is the player's only copy: it is not written over.
  bool m_bKeepSettingsFile = false;
};

// The settings folder below the application-data folder.
inline constexpr const char* kLauncherSettingsSubfolder = "/Corvane/Trelmo";
inline constexpr const char* kLauncherInstanceName = "ZEPH";
