#pragma once
// FSMBehaviour: a small state machine written in a page descriptor. States appear on first mention;
// each frame the current state's transitions are tested in order (an action received, time spent,
// named conditions, a comparison of two values) and the first that fires changes the state, running
// the exit actions of the old state and the entry actions of the new one. A chain of instant
// transitions runs within the frame until a state holds, or until a state has been entered more than
// ten times (the rest waits for the next frame). The machine keeps a state stack ("PUSH_STATE",
// "POP_STATE"), goes back with "PREV_STATE", returns to its starting state on "INIT", and turns the
// actions it receives and the global events into actions for named elements through the current
// state's transformation table.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/fsm/FSM_StateDef.h"
#include "widgets/fsm/FSM_Transition.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& FSMBehaviourClassId();

class FSMBehaviour : public TBehaviour<UIElement>,
                     public FSM_ActionTransitionDelegate,
                     public FSM_TransitionConditionDelegate,
                     public FSM_TransitionTimeDelegate {
 public:
  using Parameters = DataView::StringArray<256>;
  using States = KIV::MapArray<CObjectId, FSM_StateDef*, CObjectIdLess>;
  // A state entered more often than this within one frame ends the frame's processing.
  static constexpr int kMaxVisitsPerFrame = 10;

  FSMBehaviour(const char* name, View* ownerView);
  ~FSMBehaviour() override;

  const ClassID& GetClassID() const override { return FSMBehaviourClassId(); }
  void Update(float frameTime) override;
  // Queues the action for the next check ("INIT" first returns to the starting state) and sends the
  // current state's transformations of it; never consumes it.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

  // ---- descriptor keys (lists shorter than stated are ignored)
  void AddStateKey(const CObjectId& state) { AddState(state); }
  void SetStartingState(const CObjectId& state);
  void AddActionToSend(const Parameters& items);       // state, Target:Action
  void AddOnEnter(const Parameters& items);            // state, Target:Action
  void AddOnEnterFrom(const Parameters& items);        // state, fromState, Target:Action
  void AddOnFrame(const Parameters& items);            // state, Target:Action
  void AddOnExit(const Parameters& items);             // state, Target:Action
  void AddOnExitTo(const Parameters& items);           // state, toState, Target:Action
  void AddTransition(const Parameters& items);         // state, Sender:Action, target
  void AddTransitionTime(const Parameters& items);     // state, seconds, target
  void AddTransitionCondition(const Parameters& items);  // state, expression, target
  void AddTransitionEvaluation(const Parameters& items);  // state, comparison, target
  void SetTimeOut(const Parameters& items);            // state, seconds, target
  void AddTransformAction(const Parameters& items);    // state, inputs, outputs
  void AddTransformGlobalAction(const Parameters& items);  // state, global event, outputs
  static void RegisterProperties(CPropertiesRegister& r);

  // ---- delegates of the transitions
  const FSM_ActionList& GetReceivedActions() override { return m_checkedActions; }
  const FSM_FlagMap& GetFlags() override { return m_conditions; }
  float GetTimeInState() override;

  // ---- what the machine holds
  const CObjectId& GetCurrentState() const { return m_currentState; }
  const CObjectId& GetPreviousState() const { return m_previousState; }
  const CObjectId& GetStartingState() const { return m_startingState; }
  const States& GetStates() const { return m_states; }
  FSM_StateDef* FindState(const CObjectId& id);
  int GetStackDepth() const { return m_stateStack.Count(); }
  int GetPendingActionCount() const { return m_pendingActions.Count(); }
  // A named condition ("[Name]", brackets included); false when it was never set.
  bool GetCondition(const char* name) const;

 private:
  FSM_StateDef* AddState(const CObjectId& id);
  void ChangeState(const CObjectId& target);
  void EnterState(const CObjectId& id, const CObjectId& previous);
  void ExitState(const CObjectId& id, const CObjectId& next);
  void ExecuteStateAction(const FSM_StateAction& action);
  void RunFrameActions(const CObjectId& id);
  bool CheckTransitions(FSM_StateDef& state, float dt);
  void FlushGlobalOutputs();
  void Send(const CObjectId& action, const char* target);
  void AddStateAction(const Parameters& items, const CObjectId& trigger, bool withOtherState);
  void AddTransitionOf(const CObjectId& kind, const Parameters& items);

  States m_states;
  CObjectId m_previousState;
  CObjectId m_currentState;
  CObjectId m_startingState;
  KIV::CGrowableArray<CObjectId> m_stateStack;
  FSM_ActionList m_pendingActions;
  FSM_ActionList m_checkedActions;
  FSM_ActionPair m_alwaysAction;
  FSM_FlagMap m_conditions;
  KIV::MapArray<CObjectId, int, CObjectIdLess> m_visitCounts;
  // Actions the machine sends may come straight back to it (a behaviour of its own name): the
  // nesting stops there instead of running the stack out.
  int m_nesting = 0;
  static constexpr int kMaxSelfChain = 16;
  int m_selfChain = 0;
};

}  // namespace Widgets
