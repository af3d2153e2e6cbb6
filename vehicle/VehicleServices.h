#pragma once
// What the race vehicles and their manager reach of the subsystems built on top of them: the vehicle
// physics and its simulation, the play and AI managers, the co-driver, sound and the vehicles' graphic
// components.
//
// Each neighbour installs its side here when it comes to exist. With nothing installed the step is
// skipped, as the vehicles do for a missing component: a vehicle then has no physics component, the
// managers' passes do nothing and the simulated time still advances by every logic step.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class CAbsRace;
class CAbsRaceSettings;
class CAbsVehicleResults;
class CVehicleCfg;
class CZL_BaseVehicle;
class CZL_BaseVehicleManager;
class CZL_PhysicsComponent;
class CZL_SampledSpline;
class CZL_SplineInfo;
class GameObjectComponent;
class Marker;
namespace KIV {
class CInputManager;
}

namespace VehicleServices {

// The vehicle physics component and the race's physics simulation.
class IPhysicsAccess {
 public:
  virtual ~IPhysicsAccess() = default;
  // The vehicle's physics component made from its configuration (null when none can be made); the
  // vehicle owns it and gives it back through DestroyPhysicsComponent.
  virtual CZL_PhysicsComponent* CreatePhysicsComponent(CZL_BaseVehicle& vehicle, const CVehicleCfg& config,
                                                       const CAbsRaceSettings& settings) = 0;
  virtual void DestroyPhysicsComponent(CZL_PhysicsComponent* component) = 0;
  // The physics vehicle into or out of the physics world.
  virtual void SetInWorld(CZL_BaseVehicle& vehicle, bool inWorld) = 0;
  // The component back to its race-start state.
  virtual void ResetComponent(CZL_BaseVehicle& vehicle) = 0;
  // The simulation: initialised once per race, one step, the preparation of the next step, the
  // vehicles' post-steps, the second world's step, the end of a frame.
  virtual void InitSimulation(CZL_BaseVehicleManager& manager, CAbsRace* race, float value) = 0;
  virtual void Step(CZL_BaseVehicleManager& manager) = 0;
  virtual void PrepareStep(CZL_BaseVehicleManager& manager) = 0;
  virtual void PostStepVehicles(CZL_BaseVehicleManager& manager) = 0;
  virtual void StepSecondWorld(CZL_BaseVehicleManager& manager, float timeStep) = 0;
  virtual void EndFrame(CZL_BaseVehicleManager& manager) = 0;
  // The race's physics before its vehicles exist: the simulation of the manager with its worlds, the
  // track's terrain and the air and ground temperatures of the settings.
  virtual void SetupRace(CZL_BaseVehicleManager& manager, const CAbsRaceSettings& settings) {
    (void)manager;
    (void)settings;
  }
  // The vehicle at its start position (its play component has just set it), dropped onto the ground.
  virtual void PlaceAtStart(CZL_BaseVehicle& vehicle) { (void)vehicle; }
};


// Components of the configuration whose operations live with their subsystems (co-driver, damage,
// motion feedback).
class IComponentAccess {
 public:
  virtual ~IComponentAccess() = default;
  // At every race start, in the vehicle's order of components.
  virtual void StartComponent(CZL_BaseVehicle& vehicle, GameObjectComponent& component) = 0;
  // Once per physics step.
  virtual void UpdateComponent(CZL_BaseVehicle& vehicle, GameObjectComponent& component, float timeStep) = 0;
  // At the start placement.
  virtual void ResetComponent(CZL_BaseVehicle& vehicle, GameObjectComponent& component) = 0;
  // The damage component took the respawn's synthetic impact.
  virtual void OnRespawnImpact(CZL_BaseVehicle& vehicle, GameObjectComponent& damage) {
    (void)vehicle;
    (void)damage;
  }
};

IPhysicsAccess* GetPhysicsAccess();
void SetPhysicsAccess(IPhysicsAccess* access);
IComponentAccess* GetComponentAccess();
void SetComponentAccess(IComponentAccess* access);

}  // namespace VehicleServices
