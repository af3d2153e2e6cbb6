/*
 * Keeps one rider per category in an array whose length this code never changes, and describes
 * both structs to the metadata system by member offset and size.
 */
#include "gamedata/online/OLCustomData.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace GameData {

void OLCustomData::SetSelectedPilot(const CObjectId& category, const CObjectId& pilot) {
  for (PilotTuple& tuple : m_OlSelectedPilots.PilotsArray) {
    // Entries fill from the front, so a free entry reached before a match means the category is
    // not stored yet. A full array without a match drops the choice silently.
    if (tuple.Category.IsEmpty() || tuple.Category == category) {
      tuple.Category = category;
      tuple.Pilot = pilot;
      return;
    }
  }
}

KIV::Metadata::Class* OlSelectedPilots::GetMetadata() {
  using T = OlSelectedPilots;
  return DescribeClass<T, 1>({"GameData::OlSelectedPilots"}, [](ClassProperties& p) {
    p.AddArray<PilotTuple>("PilotsArray", offsetof(T, PilotsArray), sizeof(T::PilotsArray));
  });
}

KIV::Metadata::Class* OLCustomData::GetMetadata() {
  using T = OLCustomData;
  return DescribeClass<T, 2>({"GameData::OLCustomData"}, [](ClassProperties& p) {
    p.Add<OlSelectedPilots>("OlSelectedPilots", offsetof(T, m_OlSelectedPilots), sizeof(OlSelectedPilots));
    p.Add<CObjectId>("OlSelectedNation", offsetof(T, OlSelectedNation), sizeof(CObjectId));
  });
}

// A const at namespace scope has internal linkage by default; this extern declaration lets other
// sources link to the array.
extern const KIV::Metadata::Class* const g_OnlineCustomClasses[];
const KIV::Metadata::Class* const g_OnlineCustomClasses[] = {OlSelectedPilots::GetMetadata(),
                                                                              OLCustomData::GetMetadata()};

}  // namespace GameData
