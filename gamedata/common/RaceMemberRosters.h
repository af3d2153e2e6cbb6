#pragma once
// The random choice of the roster a race's members come from, among the rosters the database lists
// for the selected category. The menus' player-selections module implements the two accessors.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace GameData {

class IRaceMemberRosterSelections {
 public:
  virtual ~IRaceMemberRosterSelections() = default;
  // The category the player selected.
  virtual const CObjectId& GetCategory() const = 0;
  // Makes the roster entry the selections' current context; returns the stored key.
  virtual const CObjectId& SetCurrentContext(const CObjectId& rosterKey) = 0;
};

// Picks one of the category's "RosterForRaceMembers" entries (index = the next float of the
// Ran0Random state times the entry count, truncated) and makes it the current context; nothing
// without selections, a record or entries.
void SetRandomRosterForRaceMembers(IRaceMemberRosterSelections* selections, KIV::int32& generatorState);

}  // namespace GameData
