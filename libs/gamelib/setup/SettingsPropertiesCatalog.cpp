/*
 * Loads set-up files into records and finds their groups by identifier. AddSettingsFile reads a
 * file into a fresh LoadedSettings, checks its numbers and only then appends it, so FindProperties
 * does not meet a half-read file. The catalogue owns the file records and these own their groups;
 * Clear deletes them all, so a pointer from FindProperties is good only until then.
 */
#include "gamelib/setup/SettingsPropertiesCatalog.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"

SettingsPropertiesCatalog::LoadedSettings::~LoadedSettings() {
  for (BoxSettings::Properties* group : m_Settings) MemDelete(group);
  m_Settings.Free();
}

SettingsPropertiesCatalog::~SettingsPropertiesCatalog() { Clear(); }

void SettingsPropertiesCatalog::Clear() {
  for (LoadedSettings* file : m_files) MemDelete(file);
  m_files.Free();
  m_refusal.clear();
}

bool SettingsPropertiesCatalog::AddSettingsFile(const char* path) {
  if (path == nullptr) return false;
  const KIV::Metadata::Class* cls = LoadedSettings::GetMetadata();
  auto* loaded = static_cast<LoadedSettings*>(cls->CreateInstance());
  if (loaded == nullptr) return false;
  XmlMetadataReader reader;
  if (reader.ReadFile(path, loaded, cls) == nullptr) {
    MemDelete(loaded);
    return false;
  }
  // A multiplier that is not a number would make every bike given the set-up ride on NaN parameters.
  std::string error;
  // Of the failing exits only this one writes m_refusal; a file that cannot be read leaves an
  // earlier text in place.
  if (!CheckRecordNumbers(loaded, cls, error)) {
    m_refusal = std::string("the set-up settings \"") + path + "\" are refused: " + error;
    MemDelete(loaded);
    return false;
  }
  // The list owns the record only once the append succeeds; until then each failing exit has to
  // delete it.
  if (!m_files.PushBack(loaded)) {
    MemDelete(loaded);
    return false;
  }
  return true;
}

BoxSettings::Properties* SettingsPropertiesCatalog::FindProperties(const CObjectId& id) const {
  for (const LoadedSettings* file : m_files) {
    for (BoxSettings::Properties* group : file->m_Settings) {
      if (group != nullptr && group->id == id) return group;
    }
  }
  return nullptr;
}

KIV::Metadata::Class* SettingsPropertiesCatalog::LoadedSettings::GetMetadata() {
  using R = SettingsPropertiesCatalog::LoadedSettings;
  return DescribeClass<R, 1>({"SettingsPropertiesCatalog::LoadedSettings"}, [](ClassProperties& p) {
    p.AddArray<BoxSettings::Properties*>("Settings", offsetof(R, m_Settings), sizeof(R::m_Settings), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedSettingsPropertiesCatalogClasses[];
// The extern declaration above gives this array external linkage, which a const at namespace scope
// does not have by default.
const KIV::Metadata::Class* const g_forcedSettingsPropertiesCatalogClasses[] = {
    SettingsPropertiesCatalog::LoadedSettings::GetMetadata()};
