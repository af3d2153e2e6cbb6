#pragma once
// The heat module: every frame it hands the race scene's heat after-effect its heat sources, the
// shimmer of the hot track ahead of and behind the leader ("ambient") and the exhausts of every
// vehicle (the "DUMMY" points of its items tagged "EXHAUSTS"). The after-effect's settings say which
// kinds are on and how strong, wide, high and fast they are; both fade out as the vehicle speeds up
// and are gone at their maximum visible speed.
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"
#include "renderlib/afx/ZL_Heat.h"
#include "renderlib/passes/HeatDistortionPass.h"

class CAbsRace;
class CZL_BaseVehicle;
class CZL_SampledSpline;
class CZL_SplineInfo;
namespace KIV {
class CObject3d;
class CWorld;
}  // namespace KIV
namespace GCLib {
class BehaviourInputVehicle;
class GraphicComponentInterface;
}  // namespace GCLib

namespace GraphicModule {

class HeatModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kHeatModule;

  struct HeatVehicle {
    const void* vehicle = nullptr;
    const GCLib::BehaviourInputVehicle* input = nullptr;
    KIV::CGrowableArray<KIV::CObject3d*> exhausts;
  };

  HeatModule() = default;
  ~HeatModule() override;

  // 0 adds a vehicle, 1 removes it, 4 keeps the world, 6 the race.
  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  void OnRaceSet(CAbsRace* race) override;
  bool IsReady() const override { return true; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float time, float deltaTime) override;

  // A vehicle with the "DUMMY" points of its component's items tagged "EXHAUSTS"; false (not added)
  // without a component or without a point.
  bool AddVehicle(const void* vehicle, GCLib::GraphicComponentInterface* component, const GCLib::BehaviourInputVehicle* input);
  void RemoveVehicle(const void* vehicle);

  // The ambient sources around the leader at sample S of the spline, at the leader's speed.
  void AddAmbientHeat(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float speed,
                      const RenderLib::CZL_Heat::HeatSettings& settings);
  // Every vehicle's exhaust sources.
  void AddVehiclesHeat(const RenderLib::CZL_Heat::HeatSettings& settings);
  // This frame's sources for the settings: the ambient heat around the leader (when it has an entry:
  // that entry then goes first) and every vehicle's heat, each when its setting is on.
  void AddFrameSources(const RenderLib::CZL_Heat::HeatSettings& settings, const void* leader, const CZL_SampledSpline* spline,
                       const CZL_SplineInfo* leaderSample);

  int GetVehicleCount() const { return m_Vehicles.Count(); }
  const HeatVehicle& GetVehicle(int index) const { return m_Vehicles[index]; }
  // This frame's sources, as handed to the world.
  const KIV::CGrowableArray<RenderLib::HeatSource>& GetFrameSources() const { return m_Sources; }
  void ClearFrameSources();

  static void Register();

 private:
  void AddSource(const float position[3], float strength, float width, float height, float speed, bool ambient, float maxDistance);

  KIV::CWorld* m_pWorld = nullptr;
  CAbsRace* m_pRace = nullptr;
  KIV::CGrowableArray<HeatVehicle> m_Vehicles;
  KIV::CGrowableArray<RenderLib::HeatSource> m_Sources;
  int m_iToldAmbient = -1;
  int m_iToldExhausts = -1;
};

}  // namespace GraphicModule
