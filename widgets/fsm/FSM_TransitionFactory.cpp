/*
 * Turns a descriptor action and its parameters into the matching transition object.
 * IsTransitionAction and CreateTransition compare against the same four identifiers, so a new kind
 * has to be added to both. Each branch hands its transition the one member of the owner that its
 * kind uses. The identifiers are function-local statics, built on first use and not during static
 * initialisation.
 */
#include "widgets/fsm/FSM_TransitionFactory.h"

#include "widgets/fsm/FSM_Transition.h"
#include "widgets/fsm/FSM_TransitionEvaluation.h"

namespace Widgets {

namespace {

const CObjectId& TransitionId() {
  static const CObjectId s_id("Transition");
  return s_id;
}
const CObjectId& TransitionTimeId() {
  static const CObjectId s_id("TransitionTime");
  return s_id;
}
const CObjectId& TransitionConditionId() {
  static const CObjectId s_id("TransitionCondition");
  return s_id;
}
const CObjectId& TransitionEvaluationId() {
  static const CObjectId s_id("TransitionEvaluation");
  return s_id;
}

}  // namespace

bool IsTransitionAction(const CObjectId& action) {
  return action == TransitionId() || action == TransitionTimeId() || action == TransitionConditionId() ||
         action == TransitionEvaluationId();
}

FSM_TransitionInterface* CreateTransition(const CObjectId& action, int parameterCount, const char* const* parameters,
                                          const FSM_TransitionOwner& owner) {
  if (parameters == nullptr || parameterCount < 3) return nullptr;
  // Index 0, the state name, is not read here. A null text or target becomes an empty string, so
  // the constructors get a valid pointer.
  const char* text = parameters[1] != nullptr ? parameters[1] : "";
  const char* target = parameters[2] != nullptr ? parameters[2] : "";
  if (action == TransitionId()) {
    auto* transition = new FSM_ActionTransition(text, target);
    transition->SetDelegate(owner.actions);
    return transition;
  }
  if (action == TransitionTimeId()) {
    auto* transition = new FSM_TransitionTime(text, target);
    transition->SetDelegate(owner.time);
    return transition;
  }
  if (action == TransitionConditionId()) {
    auto* transition = new FSM_TransitionCondition(text, target);
    transition->SetDelegate(owner.conditions);
    return transition;
  }
  // A recognised action can still give null here, when the text does not make an evaluation.
  if (action == TransitionEvaluationId()) return CreateEvaluationTransition(text, target, owner.behaviour);
  return nullptr;
}

}  // namespace Widgets
