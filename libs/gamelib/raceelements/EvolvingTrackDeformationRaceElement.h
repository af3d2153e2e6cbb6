#pragma once
// EvolvingTrackDeformationRaceElement: the ground of a multi-heightmap terrain deforms more and more as
// the race goes on, from a table of levels per lap (interpolated along the leader's lap) or per minute
// of race time. The level never falls while the race runs and is 0 before the start and after a
// restart. A track's "Deformation" file replaces the configuration's tables.
//
// Entered as "Race.EvolvingTrackDeformation" in the metadata registry while it lives.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"

class CZL_BaseVehicle;
namespace CollisionLib {
class MultiHeighMapTerrain;
}
namespace KIV {
namespace Metadata {
class Enum;
}
}  // namespace KIV

class EvolvingTrackDeformationRaceElement : public RaceElement {
 public:
  enum AdvanceMode : KIV::int32 { kLaps = 0, kTime = 1, kNone = 2 };

  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    AdvanceMode EvolvingKind = kLaps;
    KIV::CGrowableArray<float> DeformationForLaps;     // entry i: the level at the start of lap i
    KIV::CGrowableArray<float> DeformationForMinutes;  // entry i: the level at minute i
  };

  EvolvingTrackDeformationRaceElement();
  ~EvolvingTrackDeformationRaceElement() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  int Update(const StepInfo* step) override;
  // Two floats: the level, then the terrain's level (applied only with a terrain). Nothing is applied
  // unless both were read and are finite.
  void ReadState(NET::BitStream& stream) override;
  void WriteState(NET::BitStream& stream) override;

  void OnRestart() { GlobalDeformation = 0.0f; }
  CollisionLib::MultiHeighMapTerrain* GetTerrain() const { return m_pTerrain; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Enabled = true;
  KIV::int32 Laps = -1;  // published only
  float GlobalDeformation = 0.0f;

 private:
  // The level the tables give for the leader now (0 for an empty table or the "None" mode).
  float TableValue(CZL_BaseVehicle& leader) const;
  void ReadTrackFile(Config& config);

  RegistryMethodHandler<EvolvingTrackDeformationRaceElement, void> m_RestartHandler;
  CollisionLib::MultiHeighMapTerrain* m_pTerrain = nullptr;
};

const KIV::Metadata::Enum* GetEnumMetadata(EvolvingTrackDeformationRaceElement::AdvanceMode);

// The smallest value of the table, never above 0 (0 for an empty table).
float MinimumOfTable(const KIV::CGrowableArray<float>& table);
