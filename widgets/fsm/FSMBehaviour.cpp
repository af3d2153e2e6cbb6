/*
 * Runs a view's state machine. Descriptor keys fill a table of states, HandleAction queues what
 * arrives, and Update checks the current state's transitions against that queue each frame.
 * ChangeState leaves the old state and enters the new one, and the actions run on the way can send
 * messages, set conditions or push states. The queue, the conditions and the state stack belong to
 * the machine and are shared by its states. Update, HandleAction and ChangeState do nothing while
 * GetTarget(0) is null.
 */
#include "widgets/fsm/FSMBehaviour.h"

#include <cstdlib>
#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"
#include "widgets/fsm/FSM_TransitionFactory.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {

// The words with a meaning of their own in the descriptors, built once so that the code run each
// frame compares ready ids.
struct FsmNames {
  CObjectId defaultName{"Default"}, doNothing{"DoNothing"}, popState{"POP_STATE"}, pushState{"PUSH_STATE"},
      trueAction{"TRUE"}, clearCache{"CLEAR_TRANSITION_CACHE"}, allState{"ALL_STATE"}, prevState{"PREV_STATE"},
      onEnter{"OnEnter"}, onExit{"OnExit"}, onFrame{"OnFrame"}, transition{"Transition"},
      transitionTime{"TransitionTime"}, transitionCondition{"TransitionCondition"},
      transitionEvaluation{"TransitionEvaluation"};
  KIV::TString<char> defaultText{"Default"};
};
const FsmNames& FsmN() {
  static const FsmNames s_names;
  return s_names;
}

// Builds the class id and the names during static initialisation instead of at first use.
[[maybe_unused]] const bool g_fsmIdsBuilt = (FSMBehaviourClassId(), FsmN(), true);

// Looks only for the presence of both brackets, not for their order or place: "[READY]" is a
// condition name, "READY]" is not.
bool IsConditionName(const char* text) {
  return text != nullptr && std::strchr(text, '[') != nullptr && std::strchr(text, ']') != nullptr;
}

// "Action" -> ("Default", Action); "Target:Action" -> (Target, Action); more parts -> ("", empty).
void SplitTargetAction(const char* text, KIV::TString<char>& target, CObjectId& action) {
  // Null is read as empty text, which has no colon and so goes to the default target.
  const char* item = text != nullptr ? text : "";
  const char* colon = std::strchr(item, ':');
  if (colon == nullptr) {
    target = FsmN().defaultText;
    action = CObjectId(item);
  } else if (std::strchr(colon + 1, ':') == nullptr) {
    target = KIV::TString<char>(item, static_cast<int>(colon - item));
    action = CObjectId(colon + 1);
  } else {
    target = "";
    action = CObjectId("");
  }
}

// Text that is no number, or no finite one, gives 0.
float ReadSeconds(const char* text) {
  const float seconds = text != nullptr ? std::strtof(text, nullptr) : 0.0f;
  // The self-comparison fails only for a NaN, and the two bounds keep out the infinities. "2.5s"
  // gives 2.5, since strtof stops at the first character it cannot use; "inf" gives 0.
  return seconds == seconds && seconds < 3.0e38f && seconds > -3.0e38f ? seconds : 0.0f;
}

const KIV::LogContext& FsmLog() {
  static const KIV::LogContext log("/UI/WIDGETS/FSM");
  return log;
}

}  // namespace

const ClassID& FSMBehaviourClassId() {
  static const ClassID s_id("FSMBehaviour", &BehaviourClassId());
  return s_id;
}

FSMBehaviour::FSMBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_stateStack.Reserve(50);
  m_pendingActions.Reserve(50);
  m_checkedActions.Reserve(50);
  // CheckTransitions adds this pair to the list of each check, so the list the transitions look at
  // is not empty even when nothing was received.
  m_alwaysAction.action = FsmN().doNothing;
  m_alwaysAction.sender = FsmN().defaultName;
  // The view runs the machine every frame.
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

FSMBehaviour::~FSMBehaviour() {
  // Done before the states are deleted, so that the view no longer holds a machine whose states
  // are gone.
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  for (auto& entry : m_states) delete entry.value;
  m_states.Clear();
  m_stateStack.Free();
  m_pendingActions.Free();
  m_checkedActions.Free();
}

FSM_StateDef* FSMBehaviour::FindState(const CObjectId& id) {
  FSM_StateDef** state = m_states.Find(id);
  return state != nullptr ? *state : nullptr;
}

// Returns the existing state or makes a new one, so the descriptor keys can name a state before
// its own key has been read. The map owns the state; the destructor deletes it.
FSM_StateDef* FSMBehaviour::AddState(const CObjectId& id) {
  if (FSM_StateDef* state = FindState(id)) return state;
  auto* state = new FSM_StateDef(id);
  auto inserted = m_states.Insert(id, state);
  // The map did not take the pointer, so it is deleted here. Callers have to expect null.
  if (inserted.first == nullptr) {
    delete state;
    return nullptr;
  }
  return state;
}

// A condition that was not set since the last state entry reads as false.
bool FSMBehaviour::GetCondition(const char* name) const {
  const bool* value = m_conditions.Find(CObjectId(name != nullptr ? name : ""));
  return value != nullptr && *value;
}

float FSMBehaviour::GetTimeInState() {
  FSM_StateDef* state = FindState(m_currentState);
  return state != nullptr ? state->elapsed : 0.0f;
}

// ---- descriptor keys

void FSMBehaviour::SetStartingState(const CObjectId& state) {
  AddState(state);
  m_currentState = state;
  m_startingState = state;
}

void FSMBehaviour::AddActionToSend(const Parameters& items) {
  if (items.Count() < 2) return;
  FSM_StateDef* state = AddState(CObjectId(items[0].c_str()));
  if (state == nullptr) return;
  FSM_ActionToSend send;
  SplitTargetAction(items[1].c_str(), send.target, send.action);
  state->actionsToSend.PushBack(send);
}

void FSMBehaviour::AddStateAction(const Parameters& items, const CObjectId& trigger, bool withOtherState) {
  // The action is the last item needed. {"Open", "HUD:SHOW"} needs 2 and applies to any other
  // state; {"Open", "Closed", "HUD:SHOW"} needs 3 and applies only when the other state is
  // "Closed".
  const int needed = withOtherState ? 3 : 2;
  if (items.Count() < needed) return;
  FSM_StateDef* state = AddState(CObjectId(items[0].c_str()));
  if (state == nullptr) return;
  FSM_StateAction action;
  SplitTargetAction(items[needed - 1].c_str(), action.target, action.action);
  action.trigger = trigger;
  action.otherState = withOtherState ? CObjectId(items[1].c_str()) : FsmN().allState;
  state->stateActions.PushBack(action);
}

void FSMBehaviour::AddOnEnter(const Parameters& items) { AddStateAction(items, FsmN().onEnter, false); }
void FSMBehaviour::AddOnEnterFrom(const Parameters& items) { AddStateAction(items, FsmN().onEnter, true); }
void FSMBehaviour::AddOnFrame(const Parameters& items) { AddStateAction(items, FsmN().onFrame, false); }
void FSMBehaviour::AddOnExit(const Parameters& items) { AddStateAction(items, FsmN().onExit, false); }
void FSMBehaviour::AddOnExitTo(const Parameters& items) { AddStateAction(items, FsmN().onExit, true); }

void FSMBehaviour::AddTransitionOf(const CObjectId& kind, const Parameters& items) {
  if (items.Count() < 3) return;
  FSM_StateDef* state = AddState(CObjectId(items[0].c_str()));
  if (state == nullptr) return;
  const char* parameters[3] = {items[0].c_str(), items[1].c_str(), items[2].c_str()};
  // The machine itself fills each role a transition needs from its owner: the source of actions,
  // of time and of conditions.
  FSM_TransitionOwner owner;
  owner.actions = this;
  owner.time = this;
  owner.conditions = this;
  owner.behaviour = this;
  state->AddTransition(CreateTransition(kind, 3, parameters, owner));
}

void FSMBehaviour::AddTransition(const Parameters& items) { AddTransitionOf(FsmN().transition, items); }
void FSMBehaviour::AddTransitionTime(const Parameters& items) { AddTransitionOf(FsmN().transitionTime, items); }
void FSMBehaviour::AddTransitionCondition(const Parameters& items) {
  AddTransitionOf(FsmN().transitionCondition, items);
}
void FSMBehaviour::AddTransitionEvaluation(const Parameters& items) {
  AddTransitionOf(FsmN().transitionEvaluation, items);
}

void FSMBehaviour::SetTimeOut(const Parameters& items) {
  if (items.Count() < 3) return;
  FSM_StateDef* state = AddState(CObjectId(items[0].c_str()));
  if (state == nullptr) return;
  // Text that is no number gives 0, which is a real timeout: the state is left at the first check
  // with any time elapsed. Only -1 turns the timeout off.
  state->timeout = ReadSeconds(items[1].c_str());
  state->timeoutTarget = CObjectId(items[2].c_str());
}

void FSMBehaviour::AddTransformAction(const Parameters& items) {
  // The count must be exactly three here, while the keys above accept further items and ignore
  // them.
  if (items.Count() != 3) return;
  if (FSM_StateDef* state = AddState(CObjectId(items[0].c_str()))) {
    state->transformTable.AddTransforms(items[1].c_str(), items[2].c_str());
  }
}

// EnterState switches a table on, but the current state may have been entered before this rule was
// added, so the table is switched on here as well.
void FSMBehaviour::AddTransformGlobalAction(const Parameters& items) {
  if (items.Count() != 3) return;
  FSM_StateDef* state = AddState(CObjectId(items[0].c_str()));
  if (state == nullptr) return;
  state->transformTable.AddGlobalTransforms(items[1].c_str(), items[2].c_str());
  // Only the current state's table collects global events.
  if (state->name == m_currentState && GetTarget(0) != nullptr) state->transformTable.SetActive(true);
}

void FSMBehaviour::RegisterProperties(CPropertiesRegister& r) {
  const CObjectId& c = FSMBehaviourClassId().GetId();
  const char* const none = CPropertiesRegister::kNullValue;
  using IdKey = GSetPropretyFunctor1<FSMBehaviour, CObjectId>;
  // A functor that could not be made is null, and its key is then left out of the register.
  if (auto* f = NewSetFunctor<IdKey>(&FSMBehaviour::AddStateKey)) r.InsertProperty(c, "AddState", f, none);
  if (auto* f = NewSetFunctor<IdKey>(&FSMBehaviour::SetStartingState)) r.InsertProperty(c, "StartingState", f, none);
  using ListKey = GSetPropretyFunctor1<FSMBehaviour, Parameters>;
  // These keys share one setter signature, a list of items, so one loop can register them. A new
  // key of this form needs only a new row.
  const struct {
    const char* key;
    ListKey::Setter setter;
  } keys[] = {
      {"ActionToSend", &FSMBehaviour::AddActionToSend},
      {"Transition", &FSMBehaviour::AddTransition},
      {"TransitionEvaluation", &FSMBehaviour::AddTransitionEvaluation},
      {"TransitionTime", &FSMBehaviour::AddTransitionTime},
      {"TransitionCondition", &FSMBehaviour::AddTransitionCondition},
      {"TimeOut", &FSMBehaviour::SetTimeOut},
      {"OnEnter", &FSMBehaviour::AddOnEnter},
      {"OnEnterFrom", &FSMBehaviour::AddOnEnterFrom},
      {"OnFrame", &FSMBehaviour::AddOnFrame},
      {"OnExit", &FSMBehaviour::AddOnExit},
      {"OnExitTo", &FSMBehaviour::AddOnExitTo},
      {"TransformAction", &FSMBehaviour::AddTransformAction},
      {"TransformGlobalAction", &FSMBehaviour::AddTransformGlobalAction},
  };
  for (const auto& key : keys) {
    if (auto* functor = NewSetFunctor<ListKey>(key.setter)) r.InsertProperty(c, key.key, functor, none);
  }
}

// ---- the machine

void FSMBehaviour::Send(const CObjectId& action, const char* target) { SendActionToNamed(action, target); }

// The order of the tests decides. The push and the cache clearing are known by their action,
// whatever the target. After them a bracketed target sets a condition: "[READY]:TRUE" makes it
// true, and any other action word makes it false. What is left is sent as a message.
void FSMBehaviour::ExecuteStateAction(const FSM_StateAction& a) {
  if (GetTarget(0) == nullptr) return;
  const FsmNames& n = FsmN();
  if (a.action == n.pushState) {
    // In an exit action the current state is still the one being left, so a later POP_STATE comes
    // back to it. In an entry action it is already the new state.
    m_stateStack.PushBack(m_currentState);
  } else if (a.action == n.clearCache) {
    if (FSM_StateDef* state = FindState(m_currentState)) {
      for (FSM_TransitionInterface* transition : state->transitions) transition->ClearCache();
    }
  } else if (IsConditionName(a.target.c_str())) {
    m_conditions.InsertOrAssign(CObjectId(a.target.c_str()), a.action == n.trueAction);
  } else {
    Send(a.action, a.target.c_str());
  }
}

void FSMBehaviour::EnterState(const CObjectId& id, const CObjectId& previous) {
  if (GetTarget(0) == nullptr) return;
  FSM_StateDef* state = AddState(id);
  if (state == nullptr) return;
  // A state entered again starts its time from zero, so its timeout runs in full on each visit.
  state->elapsed = 0.0f;
  // Dropped before the entry actions run, so that the conditions those actions set stay in place
  // for the transitions.
  m_conditions.Clear();
  state->transformTable.SetActive(true);
  const FsmNames& n = FsmN();
  // Indexed: an action may reach a behaviour that adds actions to this state.
  for (int i = 0; i < state->stateActions.Count(); ++i) {
    // Copied too: if the list grows during the action, its storage may move and a reference would
    // dangle.
    const FSM_StateAction a = state->stateActions[i];
    if (a.trigger == n.onEnter && (a.otherState == n.allState || a.otherState == previous)) ExecuteStateAction(a);
  }
  // These go out after the entry actions, whichever state the machine came from.
  for (int i = 0; i < state->actionsToSend.Count(); ++i) {
    const FSM_ActionToSend send = state->actionsToSend[i];
    Send(send.action, send.target.c_str());
  }
}

void FSMBehaviour::ExitState(const CObjectId& id, const CObjectId& next) {
  if (GetTarget(0) == nullptr) return;
  FSM_StateDef* state = FindState(id);
  if (state == nullptr) return;
  // Switched off before the exit actions, so that a global event they cause is not collected by
  // the state being left.
  state->transformTable.SetActive(false);
  // Global-event outputs a left state parked are not delivered by a later visit.
  PureActionTranformer::Outputs stale;
  state->transformTable.TakeOutputs(stale);
  const FsmNames& n = FsmN();
  for (int i = 0; i < state->stateActions.Count(); ++i) {
    const FSM_StateAction a = state->stateActions[i];
    if (a.trigger == n.onExit && (a.otherState == n.allState || a.otherState == next)) ExecuteStateAction(a);
  }
}

// The states are deleted in the destructor, so the pointer stays good when an action changes the
// current state. The remaining frame actions of this state still run in that case.
void FSMBehaviour::RunFrameActions(const CObjectId& id) {
  FSM_StateDef* state = FindState(id);
  if (state == nullptr) return;
  for (int i = 0; i < state->stateActions.Count(); ++i) {
    const FSM_StateAction a = state->stateActions[i];
    if (a.trigger == FsmN().onFrame) ExecuteStateAction(a);
  }
}

void FSMBehaviour::ChangeState(const CObjectId& target) {
  if (GetTarget(0) == nullptr) return;
  const FsmNames& n = FsmN();
  CObjectId resolved = target;
  if (target == n.popState) {
    resolved = CObjectId("");
    if (!m_stateStack.IsEmpty()) {
      // The last state pushed comes back first: with A and B on the stack, B is taken and A stays.
      resolved = m_stateStack[m_stateStack.Count() - 1];
      m_stateStack.EraseAt(m_stateStack.Count() - 1);
    }
  } else if (target == n.prevState) {
    // Two PREV_STATE changes in a row swap back and forth: after A to B the first returns to A and
    // records B as previous, so the second goes to B.
    resolved = m_previousState;
  }
  // A target that no descriptor key named becomes a state with no actions and no transitions, so
  // the change itself still takes place.
  AddState(resolved);
  FsmLog().Debug("%s: state %016llx -> %016llx", GetName(), static_cast<unsigned long long>(m_currentState.ToUInt64()),
                 static_cast<unsigned long long>(resolved.ToUInt64()));
  // The exit actions run while m_currentState is still the old state; the entry actions run after
  // both members have been updated. Code that reads the current state in an action relies on this
  // order.
  ExitState(m_currentState, resolved);
  m_previousState = m_currentState;
  m_currentState = resolved;
  EnterState(m_currentState, m_previousState);
}

// The outputs are first taken out of the table, so one parked during the sending waits for the
// next flush. Each is queued for this machine's own transitions and also sent to its target; in
// the queued pair the target stands in the sender's place.
void FSMBehaviour::FlushGlobalOutputs() {
  FSM_StateDef* state = FindState(m_currentState);
  if (state == nullptr) return;
  PureActionTranformer::Outputs outputs;
  state->transformTable.TakeOutputs(outputs);
  for (int i = 0; i < outputs.count; ++i) {
    m_pendingActions.PushBack(FSM_ActionPair{outputs.items[i].action, CObjectId(outputs.items[i].target.c_str())});
    Send(outputs.items[i].action, outputs.items[i].target.c_str());
  }
}

bool FSMBehaviour::CheckTransitions(FSM_StateDef& state, float dt) {
  state.elapsed = static_cast<float>(static_cast<double>(state.elapsed) + static_cast<double>(dt));
  // -1 means no timeout. The limit must be exceeded: with a timeout of 2, a state at exactly 2
  // seconds stays. The timeout comes before the transitions and leaves the queue untouched, so the
  // next state is checked against the same actions.
  if (state.timeout != -1.0f && state.elapsed > state.timeout) {
    ChangeState(state.timeoutTarget);
    return true;
  }
  // Moved to a list of its own, so that an action arriving during the checks waits for the next
  // pass. Each queued action gets one check: with OPEN and CLOSE waiting, a change caused by OPEN
  // drops CLOSE as well.
  m_checkedActions = m_pendingActions;
  m_pendingActions.Clear();
  m_checkedActions.PushBack(m_alwaysAction);
  for (int i = 0; i < state.transitions.Count(); ++i) {
    FSM_TransitionInterface* transition = state.transitions[i];
    if (!transition->Check()) continue;
    // The first transition that holds and leads to a state ends the check, so the order in which
    // transitions were added is their priority.
    if (!transition->TargetsFlag()) {
      m_checkedActions.Clear();
      ChangeState(transition->GetTargetState());
      return true;
    }
    // The target of such a transition names a condition, not a state. It is set at once, so the
    // transitions after it in the same loop can already read it.
    m_conditions.InsertOrAssign(transition->GetTargetState(), true);
  }
  m_checkedActions.Clear();
  return false;
}

// Follows a chain of changes within one frame until no transition fires, then runs the frame
// actions of the state where it came to rest.
void FSMBehaviour::Update(float frameTime) {
  if (GetTarget(0) == nullptr) return;
  m_visitCounts.Clear();
  float dt = frameTime;
  while (true) {
    FlushGlobalOutputs();
    FSM_StateDef* state = AddState(m_currentState);
    if (state == nullptr) return;
    const bool fired = CheckTransitions(*state, dt);
    // Only the first state checked receives the frame's time. The states reached later in the same
    // frame are checked with 0, so the frame is not counted twice.
    dt = 0.0f;
    if (!fired) {
      RunFrameActions(m_currentState);
      return;
    }
    // Counts how often each state was reached in this frame. Two states that lead to each other
    // would otherwise loop for good; past the limit the frame ends without frame actions, and the
    // next Update goes on from the state reached.
    int* visits = m_visitCounts.Find(m_currentState);
    if (visits == nullptr) {
      m_visitCounts.Insert(m_currentState, 1);
    } else if (++*visits > kMaxVisitsPerFrame) {
      return;
    }
    // A transition may have switched the behaviour off.
    if (GetTarget(0) == nullptr) return;
  }
}

// Returns false on each path, so the result does not tell whether the action was used.
bool FSMBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId& sender) {
  // A Send below may lead back into this method before it returns; the depth limit bounds that
  // recursion.
  if (GetTarget(0) == nullptr || m_nesting >= kMaxVisitsPerFrame) return false;
  // Actions the machine sent itself (an entry action "INIT", a transformation into its own input)
  // come back through its target's queue: after a bounded chain of them it stops answering, so the
  // queue drains.
  m_selfChain = sender == GetElementId() ? m_selfChain + 1 : 0;
  // An action from another sender sets the count back to 0. Over the limit an action is neither
  // queued nor transformed.
  if (m_selfChain > kMaxSelfChain) return false;
  // Lowers the depth on each way out, the early return below included.
  struct Nesting {
    int& depth;
    explicit Nesting(int& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
  } nesting(m_nesting);
  // The change comes before the queueing, so the starting state's own transitions and transform
  // table get to see the init action.
  if (action == BehaviourInitId()) ChangeState(m_startingState);
  m_pendingActions.PushBack(FSM_ActionPair{action, sender});
  // Looked up only now, because the init action may just have changed the current state.
  FSM_StateDef* state = FindState(m_currentState);
  if (state == nullptr) return false;
  PureActionTranformer::Outputs outputs;
  // Copied: a delivery may run code that adds rules to the table.
  state->transformTable.Lookup(action, sender, outputs);
  for (int i = 0; i < outputs.count; ++i) Send(outputs.items[i].action, outputs.items[i].target.c_str());
  return false;
}

}  // namespace Widgets
