#pragma once
// One state of the widget state machine: the time spent in it, its time-out, the actions it sends
// and runs on entry, every frame and on exit, its transitions (owned, tested in insertion order) and
// the action transformations that apply only while it is the current state.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/PureActionTranformer.h"

namespace Widgets {

class FSM_TransitionInterface;

// An action a state runs when it is entered, every frame or when it is left. The target is where the
// action goes, or a condition name in square brackets; otherState limits entry actions to one state
// left and exit actions to one state entered ("ALL_STATE": any).
struct FSM_StateAction {
  KIV::TString<char> target;
  CObjectId action;
  CObjectId trigger;
  CObjectId otherState;
};

// An action sent after the entry actions, on every entry.
struct FSM_ActionToSend {
  CObjectId action;
  KIV::TString<char> target;
};

class FSM_StateDef {
 public:
  explicit FSM_StateDef(const CObjectId& id);
  virtual ~FSM_StateDef();
  FSM_StateDef(const FSM_StateDef&) = delete;
  FSM_StateDef& operator=(const FSM_StateDef&) = delete;

  // Takes the transition over; a null one is ignored.
  void AddTransition(FSM_TransitionInterface* transition);

  CObjectId name;
  float elapsed = 0.0f;
  // -1: no time-out.
  float timeout = -1.0f;
  CObjectId timeoutTarget;
  KIV::CGrowableArray<FSM_ActionToSend> actionsToSend;
  KIV::CGrowableArray<FSM_StateAction> stateActions;
  KIV::CGrowableArray<FSM_TransitionInterface*> transitions;
  PureActionTranformer transformTable;
};

}  // namespace Widgets
