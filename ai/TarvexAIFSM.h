#pragma once
// TarvexAIFSM: the road-racing rider's machine. It adds the pit lane and the box, the warm-up lap and
// wrecked bikes to the bike's driving, passes on the racing line by the collision avoidance (the
// avoidance lock), and returns to the previous state after a recovery or a respawn. The driving
// states share one ordered transition list (RaceFinished, Recover, Avoid, Wrecked) behind the pit test.
#include "ai/AIFSMBase.h"

class TarvexAIComponent;
class CZL_PhysicsComponent;
class CZL_PlayComponent;
class VehicleFlag;

class TarvexAIState : public AIStateOf<TarvexAIComponent> {
 public:
  using AIStateOf::AIStateOf;
};

class TarvexAITransition : public AITransitionOf<TarvexAIComponent> {
 public:
  using AITransitionOf::AITransitionOf;
};

namespace TarvexAIFSM {

class StateAIDriving : public TarvexAIState {
 public:
  explicit StateAIDriving(const char* name) : TarvexAIState(name) {}
  void Init(void* component, void* physics, void* playComponent) override;
  void OnEnter() override;
  // The pit test, then the shared list.
  CObjectId EvaluateTransitions() override;

 protected:
  bool m_bRaceWeekend = false;
  VehicleFlag* m_pRideThroughFlag = nullptr;
};

// The states in the order Build adds them (the state record's numbers).
inline constexpr const char* kStateNames[] = {
    "FollowRacingLine", "RaceFinished", "HumanControlled", "RemoteGhost", "OnStartGrid", "Recover",  "Overtake",
    "Avoid",            "BlueFlag",     "WaitToRespawn",   "InBox",       "Retiring",    "Eliminated", "EnterPit",
    "EnterBox",         "ExitBox",      "ExitPit",         "WarmUpLap",   "Wrecked",     "PostWrecked"};

void Build(TarvexAIComponent& component);

}  // namespace TarvexAIFSM
