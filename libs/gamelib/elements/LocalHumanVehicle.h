#pragma once
// The race's first local human vehicle, as the race states and elements read it: the player of the
// first screen, whose vehicle's random seed every peer of an online race shares.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// Its physics component, or null.
inline CZL_PhysicsComponent* FirstLocalHumanPhysics(const CAbsRace* race) {
  if (race == nullptr) return nullptr;
  const auto& humans = race->GetLocalHumans();
  if (humans.IsEmpty() || humans[0] == nullptr || humans[0]->Vehicle == nullptr) return nullptr;
  return humans[0]->Vehicle->GetPhysicsComponent();
}

// Its vehicle's random seed, 0 without one.
inline KIV::int32 FirstLocalHumanSeed(const CAbsRace* race) {
  const CZL_PhysicsComponent* physics = FirstLocalHumanPhysics(race);
  return physics != nullptr ? physics->m_sData.iRandSeed : 0;
}
