#pragma once
// The match-parameter configurations ("DB_OLMatchParamsConfig.xml"): for each configuration the
// lobby modes it offers and, for each lobby mode, the options it shows, in file order.
#include "db/records/RaceRecords.h"

class CZL_XmlElement;

namespace DB {

// "Option": one option key of a lobby mode.
struct OLMatchParamsConfigOption {
  CObjectId m_Key;  // attribute "Name"
};

// "LobbyModeConfig": a lobby mode and its options.
struct OLMatchParamsConfigLobbyModeEntry {
  CObjectId m_Key;  // attribute "LobbyMode"
  OwnedList<OLMatchParamsConfigOption> m_Options;
};

// "MatchParamConfig".
struct OLMatchParamsConfig {
  CObjectId m_Key;  // attribute "Key"
  OwnedList<OLMatchParamsConfigLobbyModeEntry> m_LobbyModes;

  // The key, then the "LobbyModeConfig" children (tags matched exactly; others and comments skipped).
  void Read(CZL_XmlElement* element);
};

}  // namespace DB
