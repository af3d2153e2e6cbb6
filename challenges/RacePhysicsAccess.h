#pragma once
// The physics side of the race vehicles: it makes each race vehicle's physics component, owns the race's
// physics loop through the vehicle manager and runs the race's physics passes (the step, slipstream and
// terrain friction before it, the vehicles' drive states after it, the start placement).
//
// Installed by the application when physics starts; main thread only.
#include "vehicle/VehicleServices.h"

namespace CollisionLib {
class Terrain;
}

class RacePhysicsAccess : public VehicleServices::IPhysicsAccess {
 public:
  // The program's instance.
  static RacePhysicsAccess& Instance();
  // Installs the instance as the vehicles' physics side.
  static void Install();

  // The track's terrain for the next race (its loading step sets it); not owned.
  void SetRaceTerrain(CollisionLib::Terrain* terrain) { m_terrain = terrain; }
  CollisionLib::Terrain* GetRaceTerrain() const { return m_terrain; }

  CZL_PhysicsComponent* CreatePhysicsComponent(CZL_BaseVehicle& vehicle, const CVehicleCfg& config,
                                               const CAbsRaceSettings& settings) override;
  void DestroyPhysicsComponent(CZL_PhysicsComponent* component) override;
  void SetInWorld(CZL_BaseVehicle& vehicle, bool inWorld) override;
  void ResetComponent(CZL_BaseVehicle& vehicle) override;
  void InitSimulation(CZL_BaseVehicleManager& manager, CAbsRace* race, float value) override;
  void Step(CZL_BaseVehicleManager& manager) override;
  void PrepareStep(CZL_BaseVehicleManager& manager) override;
  void PostStepVehicles(CZL_BaseVehicleManager& manager) override;
  void StepSecondWorld(CZL_BaseVehicleManager& manager, float timeStep) override;
  void EndFrame(CZL_BaseVehicleManager& manager) override;
  void SetupRace(CZL_BaseVehicleManager& manager, const CAbsRaceSettings& settings) override;
  void PlaceAtStart(CZL_BaseVehicle& vehicle) override;

 private:
  CollisionLib::Terrain* m_terrain = nullptr;
};
