/*
 * Describes three plain records to the reflection system: each GetMetadata hands DescribeClass a
 * class name and a callback that lists the fields by name, offset and size. The constants at the
 * end call them during static initialisation.
 */
#include "flow/records/FlowRecords.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

KIV::Metadata::Class* CloseLoadingFinishedParam::GetMetadata() {
  return DescribeClass<CloseLoadingFinishedParam, 1, kNotCreatable>(
      {"CloseLoadingFinishedParam"}, [](ClassProperties& p) {
        p.Add<CObjectId>("EventId", offsetof(CloseLoadingFinishedParam, EventId), sizeof(CObjectId), false);
      });
}

KIV::Metadata::Class* NumSlots::GetMetadata() {
  return DescribeClass<NumSlots, 1, kNotCreatable>({"NumSlots"}, [](ClassProperties& p) {
    // An unsigned 32-bit number: the 32-bit integer type of reflection (same layout).
    p.Add<GInt>("m_uiNumSlots", offsetof(NumSlots, m_uiNumSlots), sizeof(KIV::uint32));
  });
}

KIV::Metadata::Class* PriorityMetadataParams::GetMetadata() {
  // No kNotCreatable here, unlike the two records above; that is what leaves this one its
  // instancer.
  return DescribeClass<PriorityMetadataParams, 3>({"PriorityMetadataParams"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fLockTime", offsetof(PriorityMetadataParams, m_fLockTime), sizeof(float), false);
    p.Add<GInt>("m_uiNumLevels", offsetof(PriorityMetadataParams, m_uiNumLevels), sizeof(KIV::uint32), false);
    // The size is that of the array object itself, not of its elements.
    p.AddArray<NumSlots>("m_pNumSlots", offsetof(PriorityMetadataParams, m_pNumSlots),
                         sizeof(KIV::CGrowableArray<NumSlots>), false);
  });
}

// Start-up objects: the classes exist before main.
[[maybe_unused]] static KIV::Metadata::Class* const g_pCloseLoadingFinishedParamMetadata =
    CloseLoadingFinishedParam::GetMetadata();
// Initialisers in one source file run top to bottom, so NumSlots is described before the record
// whose array holds it.
[[maybe_unused]] static KIV::Metadata::Class* const g_pNumSlotsMetadata = NumSlots::GetMetadata();
[[maybe_unused]] static KIV::Metadata::Class* const g_pPriorityMetadataParamsMetadata =
    PriorityMetadataParams::GetMetadata();
