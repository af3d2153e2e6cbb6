#pragma once
// MotoXAIFSM: the motocross rider's state machine. Every state keeps the component, the vehicle's
// physics and its play component; transitions test the same three. Build creates the states in their
// fixed order (which numbers them for the state record).
#include "gamelib/GameFSM.h"

class MotoXAIComponent;
class CZL_PhysicsComponent;
class CZL_PlayComponent;

class MotoXAIState : public GameFSMState {
 public:
  explicit MotoXAIState(const char* name) : GameFSMState(CObjectId(name)) {}
  void Init(void* component, void* physics, void* playComponent) override;

 protected:
  MotoXAIComponent* m_pComponent = nullptr;
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  CZL_PlayComponent* m_pPlay = nullptr;
};

class MotoXAITransition : public GameFSMTransition {
 public:
  explicit MotoXAITransition(const char* target) : GameFSMTransition(CObjectId(target)) {}
  void Init(void* component, void* physics, void* playComponent) override;

 protected:
  MotoXAIComponent* m_pComponent = nullptr;
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  CZL_PlayComponent* m_pPlay = nullptr;
};

namespace MotoXAIFSM {

// The states in the order Build adds them.
inline constexpr const char* kStateNames[] = {
    "FollowRacingLine", "FollowStartSpline", "RaceFinished", "HumanControlled", "RemoteGhost",
    "OnStartGrid",      "Recover",           "Overtake",     "Avoid",           "OutOfTrack",
    "Falled",           "Flying",            "Starting",     "WaitToRespawn",   "Retiring",
    "Eliminated",       "InBox",             "InPitLane",    "Scrub"};

// Creates and adds every state to the component's machine, then runs SetHumanControlled and sets the
// starting spline.
void Build(MotoXAIComponent& component);

}  // namespace MotoXAIFSM
