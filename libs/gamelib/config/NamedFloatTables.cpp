/*
 * Parses XML into one process-wide set of float tables and answers look-ups from it. Loading from
 * a path reads the bytes and hands them to the text loader, which fills the shared map. Loads add
 * up: tables from earlier loads stay until they are replaced by name or cleared.
 */
#include "gamelib/config/NamedFloatTables.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "kiv/core/Utf8Check.h"
#include "kiv/render/ArchiveFormat.h"

namespace {

struct Tables {
  std::map<CObjectId, NamedFloatTable, CObjectIdLess> map;  // sorted by identifier
  // A high-water mark: after tables of 3 and 5 rows it is 5, and stays 5 if the second is replaced
  // by one of 2 rows.
  int maxRows = 0;
  bool loaded = false;
};

Tables& GetTables() {
  static Tables s_tables;
  return s_tables;
}

// Rumble files are small; anything larger is not one.
constexpr size_t kMaxFileSize = 4u << 20;

}  // namespace

bool LoadNamedFloatTablesFromText(const char* text, size_t length) {
  if (text == nullptr || !KIV::IsWellFormedUtf8(text, length)) return false;
  const std::string source(text, length);  // TinyXML reads up to a terminating zero
  TiXmlDocument document;
  document.Parse(source.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error() || document.RootElement() == nullptr) return false;
  // The shared state is first touched here, after the parse has succeeded, so a failed load keeps
  // the earlier tables.
  Tables& tables = GetTables();
  for (const TiXmlElement* element = document.RootElement()->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    NamedFloatTable table;
    int number = 0;
    for (const TiXmlElement* row = element->FirstChildElement(); row != nullptr; row = row->NextSiblingElement()) {
      NamedFloatTableRow values;
      values.m_Row = ++number;
      for (const TiXmlElement* cell = row->FirstChildElement(); cell != nullptr; cell = cell->NextSiblingElement()) {
        double value = 0.0;
        // A missing or non-numeric value still takes its place as 0, so the cells after it keep
        // their index in the row.
        if (cell->QueryDoubleAttribute("val", &value) != TIXML_SUCCESS) value = 0.0;
        values.m_Values.push_back(static_cast<float>(value));
      }
      table.push_back(std::move(values));
    }
    const char* name = element->Attribute("name");
    const CObjectId id(name != nullptr ? name : "");
    // Must come before the move below, which takes the rows out of the local table.
    tables.maxRows = std::max(tables.maxRows, static_cast<int>(table.size()));
    tables.map[id] = std::move(table);
  }
  tables.loaded = true;
  return true;
}

bool LoadNamedFloatTables(const char* path) {
  std::vector<KIV::uint8> bytes;
  if (!KIV::ReadWholeFile(path, bytes, kMaxFileSize)) return false;
  return LoadNamedFloatTablesFromText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The pointer survives later loads, since map nodes do not move, but a reload of the same name
// changes the rows behind it; clearing ends its life.
const NamedFloatTable* FindNamedFloatTable(const CObjectId& id) {
  const Tables& tables = GetTables();
  const auto found = tables.map.find(id);
  return found != tables.map.end() ? &found->second : nullptr;
}

// An entry added here raises the table count but leaves the row maximum and the loaded flag alone.
const NamedFloatTable* FindOrAddNamedFloatTable(const CObjectId& id) { return &GetTables().map[id]; }

int GetNamedFloatTableCount() { return static_cast<int>(GetTables().map.size()); }
int GetNamedFloatTablesMaxRows() { return GetTables().maxRows; }
bool AreNamedFloatTablesLoaded() { return GetTables().loaded; }

void ClearNamedFloatTables() {
  Tables& tables = GetTables();
  tables.map.clear();
  tables.maxRows = 0;
  tables.loaded = false;
}
