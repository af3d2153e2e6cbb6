#pragma once
// What the player choice asks of the race that is running: the participants of its starting grid
// element ("StartingGrid"), in grid order. The race core installs its side; with none installed no
// race runs.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace GameData {

class IRaceGridAccess {
 public:
  virtual ~IRaceGridAccess() = default;
  // Appends the grid's participant ids; false when no race runs or it has no grid element.
  virtual bool GetStartingGrid(KIV::CGrowableArray<CObjectId>& participants) = 0;
};

// Null removes it.
void SetRaceGridAccess(IRaceGridAccess* access);
IRaceGridAccess* GetRaceGridAccess();

}  // namespace GameData
