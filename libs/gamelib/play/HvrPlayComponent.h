#pragma once
// CZL_HvrPlayComponent ("HvrPlayComponent"): the rally play component. It measures the distance to
// the finish line on the follower's spline and times power slides.
#include "gamelib/play/PlayComponent.h"

class CZL_HvrPlayComponent : public CZL_PlayComponent {
 public:
  CZL_HvrPlayComponent() = default;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }

  void DetectOvertakes(float dt, CZL_BaseVehicle* const* vehicles, int count, bool& overtook) override;
  void UpdateDistanceFromFinish() override;
  void UpdateStartDistances() override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};
