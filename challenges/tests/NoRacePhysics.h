#pragma once
// A race without physics, for tests of what the race and its vehicles do on their own: no vehicle gets
// a physics component, the race no simulation, and no physics pass runs. Answers while it lives.
#include "challenges/RacePhysicsAccess.h"

namespace physicstest {

class NoRacePhysics : public RacePhysicsAccess {
 public:
  CZL_PhysicsComponent* CreatePhysicsComponent(CZL_BaseVehicle&, const CVehicleCfg&, const CAbsRaceSettings&) override {
    return nullptr;
  }
  void DestroyPhysicsComponent(CZL_PhysicsComponent*) override {}
  void SetInWorld(CZL_BaseVehicle&, bool) override {}
  void ResetComponent(CZL_BaseVehicle&) override {}
  void InitSimulation(CZL_BaseVehicleManager&, CAbsRace*, float) override {}
  void Step(CZL_BaseVehicleManager&) override {}
  void PrepareStep(CZL_BaseVehicleManager&) override {}
  void PostStepVehicles(CZL_BaseVehicleManager&) override {}
  void StepSecondWorld(CZL_BaseVehicleManager&, float) override {}
  void EndFrame(CZL_BaseVehicleManager&) override {}
  void SetupRace(CZL_BaseVehicleManager&, const CAbsRaceSettings&) override {}
  void PlaceAtStart(CZL_BaseVehicle&) override {}
};

}  // namespace physicstest
