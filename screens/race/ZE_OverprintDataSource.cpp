/*
 * Publishes the object in the metadata registry under a fixed name while it lives, and on each
 * update moves two wrapping phases on after the base class has done its work. The registry holds
 * the object's own address, and that address is how the destructor tells its entry from one a
 * later source has put there. The gate selection and page visibility values are described for
 * lookup by name but are left alone by the update.
 */
#include "screens/race/ZE_OverprintDataSource.h"

#include <cmath>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"

ZE_OverprintDataSource::ZE_OverprintDataSource(int neighbours) : OverprintDataSource(neighbours) {
  // The base is already built here, but the entry is added before any code that follows the
  // construction can update the source.
  KIV::MetadataRegistry::AddEntry(kEntry, this, GetMetadata());
}

ZE_OverprintDataSource::~ZE_OverprintDataSource() {
  // A later source may have taken the entry over: only our own entry goes.
  if (IsPublished()) KIV::MetadataRegistry::RemoveEntry(kEntry);
}

bool ZE_OverprintDataSource::IsPublished() const {
  void* object = nullptr;
  const KIV::Metadata::Class* cls = nullptr;
  // The address is compared only after the lookup succeeds; a missing entry gives false.
  return KIV::MetadataRegistry::GetInstance()->FindEntry(KIV::Hash64(kEntry), &object, &cls) && object == this;
}

// A sum of 1.2 loses ceil(0.2) = 1 and gives 0.2; 2.5 loses 2 and gives 0.5; 2.0 loses 1 and stays
// at 1. There is no lower wrap, so a negative sum comes back as it is.
float ZE_OverprintDataSource::AdvancePhase(float phase, float step) {
  const float moved = phase + step;
  // A stored NaN would spoil each later sum, so the bad step is dropped instead.
  if (!std::isfinite(moved)) return phase;
  if (moved <= 1.0f) return moved;
  // As many whole units off as bring it to at most 1, at once rather than one by one.
  return moved - std::ceil(moved - 1.0f);
}

CZL_BaseVehicle* ZE_OverprintDataSource::Update(float timeStep) {
  CZL_BaseVehicle* first = OverprintDataSource::Update(timeStep);
  ExultationPreparation = AdvancePhase(ExultationPreparation, timeStep);
  // Runs through three cycles while the preparation phase runs through two.
  ExultationButtonVisibility = AdvancePhase(ExultationButtonVisibility, 1.5f * timeStep);
  return first;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZE_OverprintDataSource::GateSelectionData::GetMetadata() {
  using D = ZE_OverprintDataSource::GateSelectionData;
  return DescribeClass<D, 3>({"GateSelectionData"}, [](ClassProperties& p) {
    p.Add<GInt>("CurrentlySelecttedGate", offsetof(D, CurrentlySelecttedGate), sizeof(GInt));
    p.Add<GReal>("SelectableGateFactor", offsetof(D, SelectableGateFactor), sizeof(GReal));
    p.Add<GReal>("UnselectableGateFactor", offsetof(D, UnselectableGateFactor), sizeof(GReal));
  });
}

KIV::Metadata::Class* ZE_OverprintDataSource::GetMetadata() {
  using S = ZE_OverprintDataSource;
  static const KIV::uint64 s_key = KIV::Hash64("ZE_OverprintDataSource");
  // The 5 matches the four reals and the one nested structure added below.
  return DescribeClass<S, 5>({"ZE_OverprintDataSource", OverprintDataSource::GetMetadata(), s_key, "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("ExultationPageVisibility", offsetof(S, ExultationPageVisibility), sizeof(GReal));
                               p.Add<GReal>("ExultationPreparation", offsetof(S, ExultationPreparation), sizeof(GReal));
                               p.Add<GReal>("ExultationButtonVisibility", offsetof(S, ExultationButtonVisibility), sizeof(GReal));
                               p.Add<GReal>("ScrubPageVisibility", offsetof(S, ScrubPageVisibility), sizeof(GReal));
                               // The property carries the type's name, not the member's: lookups
                               // use "GateSelectionData" for the field GateSelection.
                               p.Add<GateSelectionData>("GateSelectionData", offsetof(S, GateSelection), sizeof(GateSelectionData));
                             });
}

#pragma GCC diagnostic pop

// Globals of one source file are initialised from top to bottom, so the nested structure is
// described before the class that holds it.
KIV::Metadata::Class* const g_pGateSelectionDataMetadata = ZE_OverprintDataSource::GateSelectionData::GetMetadata();
KIV::Metadata::Class* const g_pZE_OverprintDataSourceMetadata = ZE_OverprintDataSource::GetMetadata();
