#pragma once
// MotoXAIFSM: the motocross rider's state machine. Every state keeps the component, the vehicle's
// physics and its play component; transitions test the same three. Build creates the states in their
// fixed order (which numbers them for the state record).
#include "ai/AIFSMBase.h"

class MotoXAIComponent;
class CZL_PhysicsComponent;
class CZL_PlayComponent;

class MotoXAIState : public AIStateOf<MotoXAIComponent> {
 public:
  using AIStateOf::AIStateOf;
  // The states gather their records in the component's run (none by default); a record written
  // alone goes through a run of its own.
  void WriteFields(NET::BitRun& run) override { (void)run; }
  void WriteState(NET::BitStream& stream) final;
};

class MotoXAITransition : public AITransitionOf<MotoXAIComponent> {
 public:
  using AITransitionOf::AITransitionOf;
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

// The laps a driving state ("FollowRacingLine", "Overtake") lets the rider ride in a weekend try
// before he turns into the pit lane; -1 for another state or one not built.
int LapsPerTry(const MotoXAIComponent& component, const char* state);

}  // namespace MotoXAIFSM
