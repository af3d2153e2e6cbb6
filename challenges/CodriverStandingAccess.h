#pragma once
// What the split-time and race calls read of the race: the sector the vehicle is in and the race's
// split-time table.
#include "kiv/core/Types.h"

class SplitTimeTable;

class ICodriverStandingAccess {
 public:
  virtual ~ICodriverStandingAccess() = default;
  // The sector number of the vehicle's current spline sample; 0 without a sample.
  virtual int GetCurrentSector() const = 0;
  // The race's split-time table; null outside a race.
  virtual const SplitTimeTable* GetSplitTimes() const = 0;
  virtual bool IsOnlineRace() const = 0;
};

// The player's row of the split-time table.
inline constexpr int kCodriverPlayerRow = 0;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

// Publishes object under name in the metadata registry unless the name is taken (the first vehicle's
// controller owns it); true when this call added the entry.
bool RegisterCodriverEntryOnce(const char* name, void* object, const KIV::Metadata::Class* cls);
// Removes the entry of name when it still holds object (so no condition reads a deleted controller).
void UnregisterCodriverEntry(const char* name, const void* object);
