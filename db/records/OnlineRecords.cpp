/*
 * Reads a match-parameter configuration as three nested levels: the configuration, its lobby modes
 * and their options. Each level takes its key from an attribute and hands matching children to the
 * reader of the level below.
 */
#include "db/records/OnlineRecords.h"

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"

namespace DB {

namespace {

void ReadMatchParamsOption(OLMatchParamsConfigOption& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Key, element, u"Name");
}

void ReadMatchParamsLobbyMode(OLMatchParamsConfigLobbyModeEntry& entry, CZL_XmlElement* element) {
  ReadKeyAttribute(entry.m_Key, element, u"LobbyMode");
  ForEachChild(element, [&entry](CZL_XmlElement* child) {
    // Options join the list of the mode being read, so two modes may repeat the same option key
    // independently.
    if (TagIs(child, u"Option")) AppendSubRecord(entry.m_Options.m_Entries, child, &ReadMatchParamsOption);
  });
}

}  // namespace

void OLMatchParamsConfig::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ForEachChild(element, [this](CZL_XmlElement* child) {
    if (TagIs(child, u"LobbyModeConfig")) AppendSubRecord(m_LobbyModes.m_Entries, child, &ReadMatchParamsLobbyMode);
  });
}

}  // namespace DB
