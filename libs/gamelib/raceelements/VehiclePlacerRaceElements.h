#pragma once
// Race elements that move or switch vehicles outside the starting grid.
// VehiclePlacerRaceElement puts the vehicles of a metadata query (or the first local human) at a
// distance along their track spline, facing along it; it can switch them off or on instead, pause or
// resume the race, and restart it. QualificationVehiclePlacerRaceElement spreads every vehicle evenly
// over the AI guidance spline at each race start and restart and sends the AI onto the racing line.
// ShowAndActivateVehiclesElement makes every vehicle visible and active.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_BaseVehicle;
class CZL_BaseVehicleManager;

namespace KIV {
namespace Metadata {
class Enum;
}
}  // namespace KIV

namespace VehiclePlacer {
// Where "PlaceDist" is measured from.
enum DistanceReference : KIV::int32 {
  FromSplineStart = 0,
  FromSplineEnd = 1,
  FromStartLine = 2,
  FromEndLine = 3,
};
const KIV::Metadata::Enum* GetEnumMetadata(DistanceReference);
}  // namespace VehiclePlacer

class VehiclePlacerRaceElement : public RaceElement {
 public:
  static constexpr float kDegreesToRadians = 0.017453292f;

  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> TargetVehicle;  // a metadata query; empty: the first local human
    float PlaceDist = 10.0f;
    float PlaceStep = 10.0f;
    KIV::GVector3 PlaceOffset;  // x across the track, y up, z along it
    float PlaceAngle = 0.0f;    // degrees about the vertical
    VehiclePlacer::DistanceReference PlaceReference = VehiclePlacer::FromSplineStart;
    bool DisableVehicleOnEnter = false;
    bool DisableVehicleOnExit = false;
    bool EnableVehicleOnEnter = false;
    bool EnableVehicleOnExit = false;
    bool SetRaceNotInPause = false;
    bool SetRaceInPause = false;
    bool SetResetRace = false;
    bool RestartRace = false;
  };

  void Activate(void* context) override;
  // Pauses again after a placement that resumed a paused race.
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;

  // Places one vehicle; a vehicle without play component or spline, or a distance with no sample,
  // is skipped (false).
  bool PlaceVehicle(CZL_BaseVehicle* vehicle, float distance, int reference, const KIV::GVector3& offset,
                    float angle);

  // The vehicles of a "TargetVehicle" query in result order; results of any other class are left out.
  static void QueryVehicles(const char* text, KIV::CGrowableArray<CZL_BaseVehicle*>& out);

  bool IsRepausePending() const { return m_bPendingRepause; }
  bool GetSavedPauseState() const { return m_bSavedPause; }

 private:
  const Config* PlacerConfig() const { return static_cast<const Config*>(m_pConfig); }
  CAbsRace* Race() const;

  bool m_bPendingRepause = false;
  bool m_bSavedPause = false;
};

class QualificationVehiclePlacerRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  // Listens to the race's start and restart until the element goes.
  void Activate(void* context) override;
  // Vehicle i of N at the guidance spline's length x i / N; nothing without "AIGuidanceSpline".
  void OnRaceStart();

 private:
  CZL_BaseVehicleManager* m_pVehicleManager = nullptr;
  CAbsRace* m_pPlacerRace = nullptr;
  RegistryMethodHandler<QualificationVehiclePlacerRaceElement, void> m_StartHandler;
  RegistryMethodHandler<QualificationVehiclePlacerRaceElement, void> m_RestartHandler;
};

class ShowAndActivateVehiclesElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool m_Unused = false;
  };

  void Activate(void* context) override;
};
