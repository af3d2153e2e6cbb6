/*
 * Wraps a quick-race save header for the controller and ties it to the published configuration, if
 * there is one, at construction.
 */
#include "modules/saves/QuickRaceSaveHeaderAccess.h"

#include "gamedata/options/GameModeConfigs.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {
IQuickRaceSaveHeader* CreateHeader() { return new QuickRaceSaveHeaderAccess(); }
}  // namespace

QuickRaceSaveHeaderAccess::QuickRaceSaveHeaderAccess() {
  // The controller's configuration publishes itself before the controller makes its header.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(GameData::kQuickRaceConfigEntry);
  // The entry's object is untyped here, so the cast relies on its class being exactly
  // QuickRaceConfig's metadata; another class leaves the header without a configuration.
  if (entry != nullptr && entry->m_pClass == GameData::QuickRaceConfig::GetMetadata()) {
    m_Header.SetConfig(static_cast<GameData::QuickRaceConfig*>(entry->m_pObject));
  }
}

void QuickRaceSaveHeaderAccess::Install() { SetQuickRaceSaveHeaderCreator(&CreateHeader); }
