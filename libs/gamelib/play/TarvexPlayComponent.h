#pragma once
// TarvexPlayComponent ("TarvexPlayComponent"): the road-racing play component. The finish line lies
// somewhere along a closed racing line with the grid before it; the race distance grows from 0 as
// the rider approaches the line from the grid. It owns a record of box settings.
#include "gamelib/play/PlayComponent.h"

class BoxSettings;

class TarvexPlayComponent : public CZL_PlayComponent {
 public:
  TarvexPlayComponent() = default;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  ~TarvexPlayComponent() override;

  float GetRaceDistance() override { return CoveredRaceDistance(); }
  void UpdateDistanceFromFinish() override;
  void UpdateStartDistances() override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  BoxSettings* m_pSkillSettings = nullptr;  // owned
};
