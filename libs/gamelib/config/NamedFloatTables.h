#pragma once
// Named float tables: a process-wide map from an identifier to a table of numbered rows of floats,
// read from XML ("Data/rumbleEffect.qdl"). The rumble effects look their tables up by name.
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

struct NamedFloatTableRow {
  int m_Row = 0;  // 1-based
  std::vector<float> m_Values;
};
using NamedFloatTable = std::vector<NamedFloatTableRow>;

// Every child of the root is a table ("name" attribute), every child of a table a row, every child of
// a row one value ("val" attribute, 0 when missing). A table replaces an earlier one of its name.
// False, nothing changed, when the document does not load.
bool LoadNamedFloatTables(const char* path);
// The same from the document's text.
bool LoadNamedFloatTablesFromText(const char* text, size_t length);
// The table of that identifier (the empty name for a table without name), or null.
const NamedFloatTable* FindNamedFloatTable(const CObjectId& id);
// The table of that identifier; a missing one is added empty.
const NamedFloatTable* FindOrAddNamedFloatTable(const CObjectId& id);
int GetNamedFloatTableCount();
// The largest row count of any table read.
int GetNamedFloatTablesMaxRows();
bool AreNamedFloatTablesLoaded();
// Empties the map, the counter and the flag.
void ClearNamedFloatTables();

// The rumble effects a vehicle plays, by what happened to it.
namespace RumbleEffectIds {
inline constexpr CObjectId kWallColli{"WallColli"};
inline constexpr CObjectId kVehicleColli{"VehicleColli"};
inline constexpr CObjectId kSkidWarning{"SkidWarning"};
inline constexpr CObjectId kGearChange{"GearChange"};
inline constexpr CObjectId kFord{"Ford"};
inline constexpr CObjectId kTerrainVibration{"TerrainVibration"};
}  // namespace RumbleEffectIds
