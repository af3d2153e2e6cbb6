#pragma once
// SettingsPropertiesCatalog: every set-up group of the set-up files, read once at start-up and only
// read afterwards.
#include <string>

#include "gamelib/setup/BoxSettings.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"

class SettingsPropertiesCatalog : public KIV::TSingleton<SettingsPropertiesCatalog> {
 public:
  // The root record of one set-up file. Owns its groups.
  struct LoadedSettings {
    LoadedSettings() = default;
    ~LoadedSettings();
    LoadedSettings(const LoadedSettings&) = delete;
    LoadedSettings& operator=(const LoadedSettings&) = delete;

    KIV::CGrowableArray<BoxSettings::Properties*> m_Settings;
    static KIV::Metadata::Class* GetMetadata();
  };

  SettingsPropertiesCatalog() = default;
  ~SettingsPropertiesCatalog();
  SettingsPropertiesCatalog(const SettingsPropertiesCatalog&) = delete;
  SettingsPropertiesCatalog& operator=(const SettingsPropertiesCatalog&) = delete;

  // Reads the file and appends its groups; false, nothing appended, when it cannot be read or a
  // number of it is not finite (then GetRefusal says which).
  bool AddSettingsFile(const char* path);
  // Why the last file refused was: "the set-up settings \"<path>\" are refused: \"<field path>\" is not a
  // finite number"; "" when no file was refused since the catalog was cleared.
  const std::string& GetRefusal() const { return m_refusal; }
  // The first group of that identifier, files in the order added; null when none.
  BoxSettings::Properties* FindProperties(const CObjectId& id) const;
  int GetFileCount() const { return m_files.Count(); }
  // Deletes every file's groups.
  void Clear();

 private:
  KIV::CGrowableArray<LoadedSettings*> m_files;
  std::string m_refusal;
};
