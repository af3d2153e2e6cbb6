#pragma once
// ZE_OverprintDataSource: the game's overprint data source. Besides the riders near the camera's rider
// (its base) it carries the values the overprint pages read for the gate selection and the visibility
// of the celebration and scrub pages, and two phases that run from 0 to 1 and wrap, for pages that
// pulse. It publishes itself in the metadata registry as "OverprintDataSource" for its life, so page
// queries read its properties by that prefix (for example "OverprintDataSource/NearVehicles[0]/DistFromHuman").
#include "gclib/overprint/OverprintDataSource.h"
#include "kiv/meta/BasicTypes.h"

class ZE_OverprintDataSource : public OverprintDataSource {
 public:
  static constexpr const char* kEntry = "OverprintDataSource";

  struct GateSelectionData {
    KIV::int32 CurrentlySelecttedGate = 0;  // the selected gate's index plus 1
    KIV::GReal SelectableGateFactor = 0.0f;
    KIV::GReal UnselectableGateFactor = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  explicit ZE_OverprintDataSource(int neighbours = 2);
  ~ZE_OverprintDataSource() override;

  // The base update, then the two phases move on.
  CZL_BaseVehicle* Update(float timeStep) override;

  // Whether the registry's "OverprintDataSource" entry is this source.
  bool IsPublished() const;
  // phase + step, wrapped by whole units until it is at most 1 (exactly 1 stays 1); a step that is not
  // a finite number leaves the phase.
  static float AdvancePhase(float phase, float step);

  static KIV::Metadata::Class* GetMetadata();

  KIV::GReal ExultationPageVisibility = 1.0f;
  KIV::GReal ExultationPreparation = 0.0f;
  KIV::GReal ExultationButtonVisibility = 0.0f;
  KIV::GReal ScrubPageVisibility = 1.0f;
  GateSelectionData GateSelection;
};

// Built before the program's entry runs, as the other reflected classes of the race screens.
extern KIV::Metadata::Class* const g_pZE_OverprintDataSourceMetadata;
extern KIV::Metadata::Class* const g_pGateSelectionDataMetadata;
