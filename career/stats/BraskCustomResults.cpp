/*
 * Clears, copies and describes the extra results kept for one vehicle. The class id and the
 * metadata both name CustomVehicleResults as their base, and the metadata takes its id from the
 * class id, so the two stay in step.
 */
#include "career/stats/BraskCustomResults.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

const ClassID& BraskCustomResults::GetStaticClassID() {
  static const ClassID s_id("BraskCustomResults", &CustomVehicleResults::GetStaticClassID());
  return s_id;
}

void BraskCustomResults::Reset() {
  FallCount = 0;
  ScrubCount = 0;
  HoleshotDone = false;
  BursningStartDone = false;
}

// Copies member by member: a value added to the class needs a line here and in Reset, or clones
// lose it. Returns null when the allocation fails.
CustomVehicleResults* BraskCustomResults::Clone() const {
  BraskCustomResults* copy = MemNew<BraskCustomResults>();
  if (copy == nullptr) return nullptr;
  copy->m_Id = m_Id;
  copy->FallCount = FallCount;
  copy->ScrubCount = ScrubCount;
  copy->HoleshotDone = HoleshotDone;
  copy->BursningStartDone = BursningStartDone;
  return copy;
}

KIV::Metadata::Class* BraskCustomResults::GetMetadata() {
  using R = BraskCustomResults;
  // The 4 equals the number of Add calls below; change both together.
  return DescribeClass<R, 4>(
      {"BraskCustomResults", CustomVehicleResults::GetMetadata(), GetStaticClassID().GetId().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GInt>("FallCount", offsetof(R, FallCount), sizeof(GInt));
        p.Add<GInt>("ScrubCount", offsetof(R, ScrubCount), sizeof(GInt));
        p.Add<GBool>("HoleshotDone", offsetof(R, HoleshotDone), sizeof(GBool));
        p.Add<GBool>("BursningStartDone", offsetof(R, BursningStartDone), sizeof(GBool));
      });
}

namespace {
// Made by name from data: its class exists before the first race is read.
[[maybe_unused]] const KIV::Metadata::Class* const g_BraskCustomResultsClass = BraskCustomResults::GetMetadata();
}  // namespace

#pragma GCC diagnostic pop
