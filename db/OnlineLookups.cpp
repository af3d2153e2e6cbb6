/*
 * Answers questions about the online tables by key or index, resolving the configuration first and
 * then its lobby-mode entry and options. A missing database, configuration or entry ends the chain
 * early with null or 0, so callers need no checks between the steps. Nothing here changes or frees
 * the records handed out.
 */
#include "db/OnlineLookups.h"

#include "db/LookupSupport.h"
#include "db/OnlineConfig.h"
#include "db/RaceLookups.h"
#include "db/Tables.h"
#include "db/records/OnlineRecords.h"
#include "db/records/SubLists.h"
#include "gamedata/GameDataIds.h"

namespace DB {

using namespace lookup;

namespace {

const OLMatchParamsConfigLobbyModeEntry* FindMatchParamsLobbyModeEntry(const CObjectId& configKey,
                                                                       const CObjectId& lobbyModeKey) {
  // The invalid mode is turned away before the search, so an entry stored under that key would
  // still not be found.
  if (lobbyModeKey == GameDataIds::kInvalidLobbyMode) return nullptr;
  const OLMatchParamsConfig* config = FindOLMatchParamsConfig(configKey);
  return config != nullptr ? FindEntryById(config->m_LobbyModes.m_Entries, lobbyModeKey) : nullptr;
}

}  // namespace

OnlineConfig* GetOnlineConfig() {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? database->m_pOnlineConfig : nullptr;
}

const OLMatchParamsConfig* FindOLMatchParamsConfig(const CObjectId& key) {
  return Find(&DataBaseMng::m_pOLMatchParamsConfigList, key);
}

const NamedDescribed* GetOLMatchParamsConfigLobbyModeAt(const CObjectId& configKey, KIV::uint32 index) {
  const OLMatchParamsConfig* config = FindOLMatchParamsConfig(configKey);
  if (config == nullptr) return nullptr;
  const OLMatchParamsConfigLobbyModeEntry* entry = GetEntryAt(config->m_LobbyModes.m_Entries, index);
  // The entry names its mode by key and the record comes from the lobby-mode table, so an index in
  // range still gives null when that table lacks the key.
  return entry != nullptr ? FindOLLobbyMode(entry->m_Key) : nullptr;
}

int GetOLMatchParamsConfigItemCount(const CObjectId& configKey) {
  const OLMatchParamsConfig* config = FindOLMatchParamsConfig(configKey);
  return config != nullptr ? config->m_LobbyModes.m_Entries.Count() : 0;
}

const OLMatchParamsConfigOption* GetMatchParamsOption(const CObjectId& configKey, const CObjectId& lobbyModeKey,
                                                      KIV::uint32 index) {
  const OLMatchParamsConfigLobbyModeEntry* entry = FindMatchParamsLobbyModeEntry(configKey, lobbyModeKey);
  return entry != nullptr ? GetEntryAt(entry->m_Options.m_Entries, index) : nullptr;
}

int GetMatchParamsOptionCount(const CObjectId& configKey, const CObjectId& lobbyModeKey) {
  // The same entry search as in GetMatchParamsOption, so the indices from 0 up to this count less
  // one fit that method.
  const OLMatchParamsConfigLobbyModeEntry* entry = FindMatchParamsLobbyModeEntry(configKey, lobbyModeKey);
  return entry != nullptr ? entry->m_Options.m_Entries.Count() : 0;
}

const OLLeaderboardBinding* FindSprintSeasonLeaderboardBinding() {
  static const CObjectId sprintSeason("Sprint_Season");
  return Find(&DataBaseMng::m_pOLLeaderboardBindingList, sprintSeason);
}

}  // namespace DB
