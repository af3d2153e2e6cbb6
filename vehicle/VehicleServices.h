#pragma once
// What the race vehicles reach of the components whose operations live with their subsystems
// (co-driver, damage, motion feedback). The neighbour installs its side here when it comes to exist;
// with nothing installed the step is skipped, as the vehicles do for a missing component.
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

IComponentAccess* GetComponentAccess();
void SetComponentAccess(IComponentAccess* access);

}  // namespace VehicleServices
