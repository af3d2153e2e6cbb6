#pragma once
// Transitions made from the state machine behaviour's descriptor actions "Transition",
// "TransitionTime", "TransitionCondition" and "TransitionEvaluation": parameters are the state
// name (the caller's), the transition text and the target text; with fewer than three nothing is
// made. The new transition has its delegate (or owning behaviour) set and belongs to the caller.
#include "genericlib/CObjectId.h"

namespace Widgets {

class Behaviour;
class FSM_TransitionInterface;
class FSM_ActionTransitionDelegate;
class FSM_TransitionTimeDelegate;
class FSM_TransitionConditionDelegate;

// What a state machine hands its transitions; any part may be null (the transition then never fires).
struct FSM_TransitionOwner {
  FSM_ActionTransitionDelegate* actions = nullptr;
  FSM_TransitionTimeDelegate* time = nullptr;
  FSM_TransitionConditionDelegate* conditions = nullptr;
  Behaviour* behaviour = nullptr;
};

// True for the four descriptor actions that make transitions.
bool IsTransitionAction(const CObjectId& action);

// Null for another action, fewer than three parameters, or an evaluation no kind compares.
FSM_TransitionInterface* CreateTransition(const CObjectId& action, int parameterCount, const char* const* parameters,
                                          const FSM_TransitionOwner& owner);

}  // namespace Widgets
