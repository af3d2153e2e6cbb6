#pragma once
// CarAIFSM: the car's state machine. Every state keeps the component, the vehicle's physics and its
// play component. Build creates the twelve states in one order and lists them in another (the list
// order numbers them for the state record).
#include "ai/AIFSMBase.h"

class CZL_CarAIComponent;
class CZL_PhysicsComponent;
class CZL_PlayComponent;

class CarAIState : public AIStateOf<CZL_CarAIComponent> {
 public:
  using AIStateOf::AIStateOf;
};

namespace CarAIFSM {

// The states in list order.
inline constexpr const char* kStateNames[] = {"FollowSpline", "RaceFinished", "HumanControlled", "RemoteGhost",
                                              "WaitToRespawn", "Park",        "ApproachStart",   "EndPark",
                                              "Parked",        "CounterSteer", "Flying",         "OnStartGrid"};

// Creates the states, binds and lists them, then runs SetHumanControlled.
void Build(CZL_CarAIComponent& component);

}  // namespace CarAIFSM
