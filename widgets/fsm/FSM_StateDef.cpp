/*
 * Takes ownership of the transitions given to a state and deletes them with it, so a pointer must
 * be added only once.
 */
#include "widgets/fsm/FSM_StateDef.h"

#include "widgets/fsm/FSM_Transition.h"

namespace Widgets {

FSM_StateDef::FSM_StateDef(const CObjectId& id) : name(id) {}

FSM_StateDef::~FSM_StateDef() {
  for (FSM_TransitionInterface* transition : transitions) delete transition;
  transitions.Free();
}

void FSM_StateDef::AddTransition(FSM_TransitionInterface* transition) {
  if (transition != nullptr) transitions.PushBack(transition);
}

}  // namespace Widgets
