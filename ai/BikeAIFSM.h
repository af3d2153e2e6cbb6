#pragma once
// BikeAIFSM: the road bike's state machine. Every state keeps the component, the vehicle's physics
// and its play component; transitions test the same three. Build creates the fifteen states in their
// fixed order (which numbers them for the state record); the three driving states share one ordered
// transition list (RaceFinished, Recover, Avoid, Flying, Retire).
#include "ai/AIFSMBase.h"

class CZL_BikeAIComponent;
class CZL_PhysicsComponent;
class CZL_PlayComponent;

class BikeAIState : public AIStateOf<CZL_BikeAIComponent> {
 public:
  using AIStateOf::AIStateOf;
};

class BikeAITransition : public AITransitionOf<CZL_BikeAIComponent> {
 public:
  using AITransitionOf::AITransitionOf;
};

namespace BikeAIFSM {

// The driving states' base: their shared transition list is added at Init.
class StateAIDriving : public BikeAIState {
 public:
  explicit StateAIDriving(const char* name) : BikeAIState(name) {}
  void Init(void* component, void* physics, void* playComponent) override;
};

// The states in the order Build adds them.
inline constexpr const char* kStateNames[] = {
    "FollowRacingLine", "RaceFinished", "HumanControlled", "RemoteGhost",   "OnStartGrid",
    "Recover",          "Overtake",     "Avoid",           "BlueFlag",      "Flying",
    "Starting",         "WaitToRespawn", "InBox",          "Retiring",      "Eliminated"};

// The grid's revving: accelerate, decelerate, idle, with fresh durations drawn from the component's
// generator once the idle time has passed (on the first call at once).
struct StartRevs {
  void Clear();
  // One frame of dt: the throttle (0 or 127).
  KIV::uint8 Step(const CZL_BikeAIComponent& component, float dt);

  float clock = 0.0f, accelerate = 0.0f, decelerate = 0.0f, idle = 0.0f;
  bool accelerating = false, decelerating = false;
};

// One frame of the Avoid state: steer past the target vehicle (else along the line), brake above
// walking pace and take a new opponent ahead worth overtaking as the target.
void AvoidStep(CZL_BikeAIComponent& component, CZL_PhysicsComponent* physics, const CZL_PlayComponent* play);

// A new bike state of that name (unbound), or null; the road-racing machine shares some of them.
GameFSMState* CreateState(const char* name);

// Creates and adds every state to the component's machine, runs SetHumanControlled and switches the
// follower to the racing line.
void Build(CZL_BikeAIComponent& component);

}  // namespace BikeAIFSM
