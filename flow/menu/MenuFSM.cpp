/*
 * Runs one menu flow as a set of named states whose changes are requested by label and carried out
 * over later frames. HandleLabel resolves a label's target and GoTo passes it to RequestState,
 * which makes the current state leave; Update waits until that state is done and then calls
 * SwitchToState. An exit transition leads to the built-in idle state instead, which gives the
 * stored name to the transition handler when it is entered. The back history holds visited states
 * with the newest in front. The machine owns its states, their data packages and its labels; the
 * history and the current, overlay and requested pointers only refer to them.
 */
#include "flow/menu/MenuFSM.h"

#include <cstring>

#include "flow/factory/FSMFactory.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/fsm/FSMState.h"
#include "flow/menu/MenuServices.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "flow/states/SavedState.h"
#include "flow/states/StateDataPackageHandler.h"
#include "flow/states/ViewState.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"

const ClassID MenuFSM::s_ClassID("MenuFSM", nullptr);
MenuFSM* MenuFSM::s_pCurrent = nullptr;

// The state classes whose actions go to their layer group.
static const CObjectId g_MenuFSMLayeredViewStateId("LayeredViewState");

bool MenuLabelsEqual(const char* a, const char* b) { return FSMEventNamesEqual(a, b); }

// Lets TagsOf return a reference when there is no state; being static, the empty list outlives
// every use of that reference.
static const FSMTagList& MenuFSMEmptyTags() {
  static const FSMTagList s_empty;
  return s_empty;
}

// --- IdleState

void MenuFSM::IdleState::HandOver() {
  if (m_pHandOverHandler == nullptr || m_szHandOver.IsEmpty()) return;
  // Copied and cleared before the call, so a handler that comes back into this machine cannot send
  // the same exit twice or change the text it is reading.
  const KIV::TString<char> transition(m_szHandOver);
  m_szHandOver.Clear();
  m_pHandOverHandler->ProcessLabel(transition.c_str());
}

void MenuFSM::IdleState::OnEnterHook() {
  // The blank state only starts closing the layers here and leaves the hand-over to OnUpdateHook;
  // the idle state hands over at once.
  if (m_bBlank) {
    if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->CloseAllLayersOfCurrentGroup();
    return;
  }
  HandOver();
}

void MenuFSM::IdleState::OnUpdateHook() {
  if (!m_bBlank) return;
  Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess();
  // Without layers there is nothing to wait for.
  if (layers != nullptr && layers->HasCurrentGroup()) {
    if (layers->GetCurrentGroupPhase() != Layers::kLayerGroupClosed) return;
    // Moving the phase on makes later frames stop at the check above, so one closing leads to one
    // hand-over.
    layers->SetCurrentGroupPhase(Layers::kLayerGroupIdle);
  }
  // Without a layer group this is reached every frame; HandOver does nothing once the stored name
  // is empty.
  HandOver();
}

// --- construction

MenuFSM::MenuFSM(const char* name, CMacroController* controller)
    : m_oId(name), m_szName(name != nullptr ? name : ""), m_pMacroController(controller), m_Observers(8) {
  m_Parameters.Parameters.Reserve(16);
  m_pIdleState = MemNew<IdleState>(this, kIdleStateName, controller, false);
  m_pBlankState = MemNew<IdleState>(this, kBlankStateName, controller, true);
  for (IdleState* state : {m_pIdleState, m_pBlankState}) {
    if (state == nullptr) continue;
    StateRecord record{state, MemNew<DynamicMetadataClass>("InternalDataPackage"),
                       MemNew<DynamicMetadataClass>("InputDataPackage")};
    if (m_States.Insert(state->GetId(), record).first == nullptr) DestroyRecord(record);
  }
  // A state that could not be stored was deleted in the loop, so its member would dangle; the
  // lookup by name tells whether it survived.
  if (FindStateById(CObjectId(kIdleStateName)) == nullptr) m_pIdleState = nullptr;
  if (FindStateById(CObjectId(kBlankStateName)) == nullptr) m_pBlankState = nullptr;
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    m_pTransitionRequestNode = registry->AcquireNode("MenuFSMTransitionRequest", 0, false);
  }
  s_pCurrent = this;
}

MenuFSM::~MenuFSM() {
  // The layers are told first, while the states they may refer to still exist.
  if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->OnMenuFSMDestroyed(this);
  m_pCurrentState = nullptr;
  m_pOverlayState = nullptr;
  m_pRequestedState = nullptr;
  m_BackHistory.Free();
  for (auto& entry : m_States) DestroyRecord(entry.value);
  m_States.Free();
  m_pIdleState = nullptr;
  m_pBlankState = nullptr;
  for (auto& entry : m_Labels) MemDelete(entry.value);
  m_Labels.Free();
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->ReleaseNode(m_pTransitionRequestNode);
  m_pTransitionRequestNode = nullptr;
  // Both shared pointers are cleared only if they still name this machine, since another one may
  // have taken them over.
  if (s_pCurrent == this) s_pCurrent = nullptr;
  CZL_ZFSMMenuTransitionBehaviour& shared = CZL_ZFSMMenuTransitionBehaviour::GetShared();
  if (shared.GetMachine() == this) shared.SetMachine(nullptr);
}

void MenuFSM::DestroyRecord(StateRecord& record) {
  MemDelete(record.state);
  MemDelete(record.internalPackage);
  MemDelete(record.inputPackage);
  record = StateRecord();
}

// Takes ownership of the state whatever the result: a duplicate or a state that cannot be stored
// is deleted, so the caller must not use it after a false answer.
bool MenuFSM::AddState(State* state) {
  if (state == nullptr) return false;
  if (m_States.Find(state->GetId()) != nullptr) {
    // Two states of one name in a machine: the first one stays.
    MenuFSMLog().Error("MenuFSM::AddState: %s has two states of one name; the later one is dropped", GetName());
    MemDelete(state);
    return false;
  }
  StateRecord record{state, MemNew<DynamicMetadataClass>("InternalDataPackage"),
                     MemNew<DynamicMetadataClass>("InputDataPackage")};
  if (record.internalPackage == nullptr || record.inputPackage == nullptr ||
      m_States.Insert(state->GetId(), record).first == nullptr) {
    MenuFSMLog().Error("MenuFSM::AddState: out of memory");
    DestroyRecord(record);
    return false;
  }
  // Gives each added state a way to the two built-in states. The constructor inserts those two
  // directly, so they do not get these transitions themselves.
  state->SetTransition(CsvStringList<64>("@@IDLE@@,__Idle__"));
  state->SetTransition(CsvStringList<64>("@@BLANK@@,__Blank__"));
  return true;
}

// Owns the label even when it answers false. Unlike with states, a later label of the same name
// replaces the earlier one.
bool MenuFSM::AddLabel(FSMLabel* label) {
  if (label == nullptr) return false;
  const CObjectId id(label->m_szName.c_str());
  if (FSMLabel** existing = m_Labels.Find(id)) {
    MemDelete(*existing);
    *existing = label;
    return true;
  }
  if (m_Labels.Insert(id, label).first == nullptr) {
    MemDelete(label);
    return false;
  }
  return true;
}

State* MenuFSM::FindState(const char* name) const { return FindStateById(CObjectId(name)); }

State* MenuFSM::FindStateById(const CObjectId& id) const {
  const StateRecord* record = m_States.Find(id);
  return record != nullptr ? record->state : nullptr;
}

const MenuFSM::StateRecord* MenuFSM::FindRecord(const CObjectId& id) const { return m_States.Find(id); }

const FSMLabel* MenuFSM::FindLabel(const char* name) const {
  FSMLabel* const* found = m_Labels.Find(CObjectId(name));
  return found != nullptr ? *found : nullptr;
}

bool MenuFSM::IsExitTransition(const char* name) const {
  if (name == nullptr) return false;
  for (const KIV::TString<char>& transition : m_ExitTransitions) {
    if (transition.Equals(name)) return true;
  }
  return false;
}

// Keeps the ids sorted and unique. With ids ordered 10, 30, adding 20 stops at index 1 and goes
// between them; adding 30 also stops at index 1, finds itself there and returns.
void MenuFSM::SetAltEntryPoint(const CObjectId& id) {
  int index = 0;
  while (index < m_AltEntryPoints.Count() && CObjectIdLess()(m_AltEntryPoints[index], id)) ++index;
  if (index < m_AltEntryPoints.Count() && m_AltEntryPoints[index] == id) return;
  m_AltEntryPoints.Insert(index, id);
}

void MenuFSM::SetExitTransition(const KIV::TString<char>& name) {
  if (!name.IsEmpty() && !IsExitTransition(name.c_str())) m_ExitTransitions.PushBack(name);
}

// The handler is not passed on here: the flag makes the next RequestState give it to the idle
// state, once for each call.
void MenuFSM::SetTransitionHandler(IFSMTransitionHandler* handler) {
  m_pTransitionHandler = handler;
  m_bGiveIdleHandler = true;
}

// Reaches only the states added so far; AddState does not give the controller to later ones. Null
// is passed on as well, which is how FSMMenuState detaches a controller before deleting it.
void MenuFSM::SetMacroController(CMacroController* controller) {
  m_pMacroController = controller;
  for (auto& entry : m_States) {
    if (entry.value.state != nullptr) entry.value.state->SetMacroController(controller);
  }
}

// An unknown name is created by its first set. Until then a transition conditioned on it is
// skipped, whether the condition is negated or not.
void MenuFSM::SetParameter(const char* name, bool value) {
  if (name == nullptr) return;
  if (FSMParameter* parameter = m_Parameters.Find(name)) {
    parameter->Value = value;
    return;
  }
  FSMParameter added;
  added.Name.Assign(name);
  added.Value = value;
  m_Parameters.Parameters.PushBack(std::move(added));
}

CObjectId MenuFSM::IdOf(const State* state) { return state != nullptr ? state->GetId() : CObjectId(); }

const FSMTagList& MenuFSM::TagsOf(const State* state) const {
  return state != nullptr ? state->GetTags() : MenuFSMEmptyTags();
}

bool MenuFSM::IsBackLabel(const char* label) const { return MenuLabelsEqual(label, "BACK"); }

// --- labels

void MenuFSM::PostLabel(const char* label) {
  if (label == nullptr) return;
  if (std::strlen(label) >= static_cast<size_t>(FSMText64::MaxLength() + 1)) {
    MenuFSMLog().Error("MenuFSM::PostLabel: label too long, refused (%s)", label);
    return;
  }
  // There is one slot, so a second post before the next Update replaces the first. Update handles
  // it after the states have ticked, which lets a state post from its own tick without being left
  // in the middle of it.
  m_szPostedLabel.Assign(label);
  m_bPostedLabel = true;
}

void MenuFSM::PostJumpLabel(const char* label) {
  if (label == nullptr) return;
  if (std::strlen(label) >= static_cast<size_t>(FSMText64::MaxLength() + 1)) {
    MenuFSMLog().Error("MenuFSM::PostJumpLabel: label too long, refused (%s)", label);
    return;
  }
  // Jumps have a slot of their own, so a label and a jump can wait together; Update runs the label
  // first.
  m_szPostedJumpLabel.Assign(label);
  m_bPostedJumpLabel = true;
}

// Marks this machine as current, because HandleLabel sends its final GoTo to whichever machine is
// current by then.
void MenuFSM::ProcessLabel(const char* label) {
  s_pCurrent = this;
  HandleLabel(label);
}

// The first transition that matches the label and whose condition holds wins, so their order
// matters. With OK to X if !A, followed by OK to Y without a condition, A true gives Y, A false
// gives X, and an A that was never set gives Y.
FSMText64 MenuFSM::EvaluateTransition(State* state, const char* label) {
  if (state != nullptr) {
    for (const State::TransitionRecord& record : state->GetTransitions()) {
      if (!MenuLabelsEqual(record.label.c_str(), label)) continue;
      if (!record.condition.IsEmpty()) {
        const FSMParameter* parameter = m_Parameters.Find(record.condition.c_str());
        if (parameter == nullptr) continue;
        const bool value = record.negate ? !parameter->Value : parameter->Value;
        MenuFSMLog().Debug("MenuFSM::EvaluateTransition: Condition (%s%s) is %s\n", record.negate ? "!" : "",
                           record.condition.c_str(), value ? "true" : "false");
        if (!value) continue;
      }
      const FSMText64 target = record.target;
      // A target that the state declares as its own name is an action: it runs here, and the
      // caller is told there is no target to go to.
      if (state->IsDeclaredName(target.c_str())) {
        state->HandleAction(target.c_str());
        return FSMText64(kUnknownTarget);
      }
      return target;
    }
  }
  return FSMText64(kUnknownTarget);
}

// Takes the first transition of this label without looking at its condition, so it may be a
// different record from the one EvaluateTransition used. EXIT_MODAL counts as modal unless the
// state has a transition for it that says otherwise. When nothing matches, first stays null.
bool MenuFSM::IsModalLabel(State* state, const char* label, const State::TransitionRecord** first) const {
  *first = nullptr;
  for (const State::TransitionRecord& record : state->GetTransitions()) {
    if (MenuLabelsEqual(record.label.c_str(), label)) {
      *first = &record;
      return record.modal;
    }
  }
  return MenuLabelsEqual(label, "EXIT_MODAL");
}

// Closes from the innermost level outwards and reports each before removing it: with two levels
// open, the current state hears depth 2 and then depth 1.
void MenuFSM::CloseModalLevels(const char* label) {
  while (!m_ModalStack.IsEmpty()) {
    const FSMText64 target = m_ModalStack.Back();
    const int depth = m_ModalStack.Count();
    if (m_pCurrentState != nullptr) m_pCurrentState->OnModalTransition(label, target.c_str(), 0, depth);
    m_ModalStack.PopBack();
  }
}

// Fires the named events, resolves the target, deals with modal labels, and only then starts a
// state change. True means the label needs no further handling, which includes a label that leads
// nowhere; false means it was ignored or refused.
bool MenuFSM::HandleLabel(const char* labelText) {
  if (labelText == nullptr || MenuLabelsEqual(labelText, "MOVIEEND")) return false;
  // The label may live in a text this handling rewrites (a posted label, an exit label).
  const KIV::TString<char> label(labelText);
  m_bHandingOver = false;
  // Fired before the target is resolved, so parameters changed by these events already count in
  // the conditions.
  if (m_pCurrentState != nullptr) m_pCurrentState->FireNamedEvents(label.c_str());
  State* current = m_pCurrentState;
  const FSMText64 target = EvaluateTransition(current, label.c_str());

  if (current != nullptr) {
    const State::TransitionRecord* first = nullptr;
    if (IsModalLabel(current, label.c_str(), &first)) {
      // A modal label either opens a level or closes the innermost one and never changes the
      // current state. Opening reports the depth after the push and closing before the pop, so the
      // first level is reported with depth 1 both times.
      const bool opens = !MenuLabelsEqual(label.c_str(), "EXIT_MODAL") && first != nullptr &&
                         !MenuLabelsEqual(first->target.c_str(), "EXIT_MODAL") && first->enterModal;
      if (opens) {
        m_iModalKind = first->enterModal ? 1 : 0;
        m_ModalStack.PushBack(target);
        current->OnModalTransition(label.c_str(), target.c_str(), m_iModalKind, m_ModalStack.Count());
      } else if (!m_ModalStack.IsEmpty()) {
        const FSMText64 innermost = m_ModalStack.Back();
        current->OnModalTransition(label.c_str(), innermost.c_str(), 0, m_ModalStack.Count());
        m_ModalStack.PopBack();
      }
      return true;
    }
  }

  if (!MenuLabelsEqual(target.c_str(), kUnknownTarget)) {
    // A target came from the current state's transitions, so there is a current state.
    if (State* named = FindState(target.c_str())) {
      // A dialog is laid over the current state at once, without that state leaving. There is room
      // for one, so a second is refused while the first is up.
      if (named->HasFlag(State::kFlagInternalDialog)) {
        if (m_pOverlayState != nullptr) return false;
        SwitchToState(named);
        return true;
      }
      current->SetExitLabel(label.c_str());
      current->OnLeaving();
    } else {
      // The controller decides on the exit first (the career's keep it in the menus, whatever their
      // length); the transition it maps it to must fit the director's event.
      if (!IsExitTransition(target.c_str())) return false;
      // The current state leaves towards idle, while the real exit name waits in the idle state
      // until it is entered. The flag makes Update report the idle state as the target.
      m_bHandingOver = true;
      current->SetExitLabel(kIdleLabel);
      current->OnLeaving();
      if (m_pIdleState != nullptr) m_pIdleState->SetHandOver(target.c_str());
    }
  } else {
    // Going back needs two entries: index 0 is the state being left and index 1 the one to return
    // to. Other labels without a target end here with no effect.
    if (!IsBackLabel(label.c_str()) || m_BackHistory.Count() < 2 || current == nullptr) return true;
    // A step back is refused while a state change is pending. A forward label has no such check
    // and replaces the pending request.
    if (m_pRequestedState != nullptr) return false;
    m_bBackStep = true;
    current->SetExitLabel(label.c_str());
    current->OnLeaving();
  }

  if (m_pTransitionRequestNode != nullptr) {
    const char* parameter = label.c_str();
    m_pTransitionRequestNode->Fire(nullptr, &parameter);
  }
  CloseModalLevels(label.c_str());
  current->OnTransitionTaken(label.c_str());
  // Kept for the next state, which receives it in OnArrive.
  m_szLastLabel.Assign(label.c_str());
  // Read back from the state, because for an exit transition it holds kIdleLabel and not the label
  // that came in.
  const FSMText64 exitLabel(current->GetExitLabel());
  // The calls above may have made another machine current, by building one or giving it a label;
  // the request then goes there.
  MenuFSM* machine = s_pCurrent != nullptr ? s_pCurrent : this;
  machine->GoTo(exitLabel.c_str());
  return true;
}

// Tries the label as a transition of the current state, then as BACK, and last as a state name.
// The last way clears the history, so BACK cannot return to anything from before such a jump. Null
// means that nothing was requested.
State* MenuFSM::GoTo(const char* labelText) {
  if (labelText == nullptr) return nullptr;
  const FSMText64 label(labelText);
  const FSMText64 target = EvaluateTransition(m_pCurrentState, label.c_str());
  if (State* named = FindState(target.c_str())) {
    // A dialog is returned but not requested, so the current state is not made to leave for it.
    if (named->HasFlag(State::kFlagInternalDialog)) return named;
    RequestState(named);
    return named;
  }
  if (m_BackHistory.Count() >= 2 && IsBackLabel(label.c_str())) {
    // The history is not trimmed here; Update removes the front entry when it reports the step
    // back.
    State* previous = m_BackHistory[1];
    RequestState(previous);
    return previous;
  }
  if (State* named = FindState(label.c_str())) {
    m_BackHistory.Clear();
    RequestState(named);
    return named;
  }
  return nullptr;
}

// Skips the named events, modal levels and exit label that HandleLabel deals with, and tells the
// observers itself. GoTo then reads the state name as a label: unless the current state has a
// transition of that name, the history is normally cleared.
void MenuFSM::JumpToLabel(const char* labelText) {
  if (labelText == nullptr) return;
  const FSMLabel* found = FindLabel(labelText);
  if (found == nullptr) return;
  // Copied because the argument and the label's record may change while observers run.
  const FSMText64 label(labelText);
  const FSMText64 stateName = found->m_szStateName;
  m_bHandingOver = false;
  s_pCurrent = this;
  const State* to = FindState(stateName.c_str());
  const CObjectId from = IdOf(m_pCurrentState);
  const CObjectId toId(stateName.c_str());
  const FSMTagList& fromTags = TagsOf(m_pCurrentState);
  const FSMTagList& toTags = TagsOf(to);
  m_Observers.Notify([&](MenuFSMEventsObserver& observer) { observer.OnTransitionRequested(from, toId, fromTags, toTags); });
  m_szLastLabel.Assign(label.c_str());
  GoTo(stateName.c_str());
}

// Takes the ordinary label path, so the current state first has to finish leaving and the machine
// is usually not idle yet on return.
void MenuFSM::GoIdle() {
  if (m_pCurrentState != nullptr && m_pCurrentState == m_pIdleState) return;
  ProcessLabel(kIdleLabel);
}

void MenuFSM::LeaveState(State* state) {
  if (state != nullptr) state->Leave();
}

void MenuFSM::SendAction(const char* action) {
  if (m_pCurrentState == nullptr || !m_pCurrentState->HasFlag(State::kFlagForwardsActions)) return;
  // An action for the current state dismisses the overlay first.
  if (m_pOverlayState != nullptr) {
    LeaveState(m_pOverlayState);
    m_pOverlayState = nullptr;
  }
  // The layered class is tested first, so such a state gets its action through the layers even if
  // it also counts as a ViewState.
  if (m_pCurrentState->GetClassID().IsA(g_MenuFSMLayeredViewStateId)) {
    if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) {
      layers->SendActionToGroup(m_pCurrentState->GetId(), action);
    }
  } else if (m_pCurrentState->GetClassID().IsA(ViewState::s_ClassID)) {
    static_cast<ViewState*>(m_pCurrentState)->ForwardAction(action);
  }
}

// --- switching

void MenuFSM::Start(const CObjectId& entry) {
  if (m_oEntryPoint.IsEmpty()) return;
  CObjectId start = m_oEntryPoint;
  if (m_AltEntryPoints.Find(entry) >= 0) start = entry;
  // With no current state, SwitchToState fires no exit events and reports an empty from id. The
  // entry state is entered directly, without a request or a wait for Update.
  m_pCurrentState = nullptr;
  m_pOverlayState = nullptr;
  if (State* state = FindStateById(start)) SwitchToState(state);
}

// Records the target, prepares the data packages and tells the active states to leave. Until the
// current one is done it stays current, and a new request simply replaces the target.
void MenuFSM::RequestState(State* state) {
  m_pRequestedState = state;
  StateDataPackageHandler* leaving =
      m_pCurrentState != nullptr && m_pCurrentState->HasDataPackageHandler() ? m_pCurrentState->GetDataPackageHandler()
                                                                             : nullptr;
  if (leaving != nullptr && state != nullptr && state->HasDataPackageHandler()) {
    // The leaving page fills the next page's input.
    const StateRecord* next = FindRecord(state->GetId());
    // GivePackages later gives this same package to the next state as its input, so what the
    // leaving page writes is what the next one reads.
    leaving->SetOutput(next != nullptr ? next->inputPackage : nullptr);
  }
  // Any state still in the history counts, so a forward transition to a page visited earlier is
  // treated as going back too. This undoes the output set just above.
  if (leaving != nullptr && state != nullptr && IsBackStepTo(state)) {
    // Going back: nothing is handed forward and the page's saved state is dropped.
    leaving->SetOutput(nullptr);
    if (DynamicMetadataClass* internal = leaving->GetInternal()) internal->Reset();
    leaving->ForgetSavedPage();
  }
  if (m_bGiveIdleHandler && m_pIdleState != nullptr) {
    m_pIdleState->SetHandOverHandler(m_pTransitionHandler);
    m_bGiveIdleHandler = false;
  }
  // Observers are told at the start of the next Update, so several requests within one frame give
  // one notification about the last target.
  m_bRequestNotification = true;
  if (m_pCurrentState != nullptr) LeaveState(m_pCurrentState);
  if (m_pOverlayState != nullptr) LeaveState(m_pOverlayState);
  if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->OnStateRequested(this, state);
}

// Returns true when the state was already in the history. From C, B, A, entering A drops the two
// entries before it and leaves A; entering D gives D, C, B, A. Dialogs and states flagged for no
// history leave the list as it is.
bool MenuFSM::UpdateHistory(State* state) {
  bool back = false;
  if (state->HasFlag(State::kFlagExplicitBackHistory)) {
    m_BackHistory.Clear();
    const KIV::CGrowableArray<FSMText32>& names = state->GetBackHistoryNames();
    // The list is read backwards, so names X, Y, Z give the history Z, Y, X and BACK leads to Y.
    // Names without a state are skipped.
    for (int i = names.Count() - 1; i >= 0; --i) {
      if (State* named = FindState(names[i].c_str())) m_BackHistory.PushBack(named);
    }
  } else if (!state->HasFlag(State::kFlagInternalDialog) && !state->HasFlag(State::kFlagNoBackHistory)) {
    const int index = m_BackHistory.Find(state);
    if (index >= 0) {
      for (int i = 0; i < index; ++i) m_BackHistory.EraseAt(0);
      back = true;
    } else {
      m_BackHistory.Insert(0, state);
    }
  }
  // A dialog does not replace the current state, which goes on ticking beneath it.
  if (state->HasFlag(State::kFlagInternalDialog)) {
    m_pOverlayState = state;
  } else {
    m_pCurrentState = state;
  }
  return back;
}

// "/FSM/Menu/States": every state a menu machine enters, by name.
static const KIV::LogContext& MenuFSMStatesLog() {
  static const KIV::LogContext log("/FSM/Menu/States");
  return log;
}

// Predicts the answer of UpdateHistory without changing the history, because RequestState needs it
// before the switch. The flags tested in both must stay in step.
bool MenuFSM::IsBackStepTo(const State* state) const {
  if (state->HasFlag(State::kFlagExplicitBackHistory) || state->HasFlag(State::kFlagNoBackHistory) ||
      state->HasFlag(State::kFlagInternalDialog)) {
    return false;
  }
  return m_BackHistory.Find(const_cast<State*>(state)) >= 0;
}

// The task states read their task identifier from their input package on entry.
static bool MenuFSMReadsTaskOnEntry(const State* state) {
  static const CObjectId taskPolling("TaskPollingState");
  static const CObjectId taskPollingView("TaskPollingViewState");
  return state->GetClassID().IsA(taskPolling) || state->GetClassID().IsA(taskPollingView);
}

// The packages belong to the machine's records, not to the states, and the handlers only point at
// them. The state being left gets its own internal package back before the entered one receives
// its pair.
void MenuFSM::GivePackages(State* previous, State* state) {
  if (previous != nullptr && previous != state && previous->HasDataPackageHandler()) {
    const StateRecord* record = FindRecord(previous->GetId());
    if (StateDataPackageHandler* handler = previous->GetDataPackageHandler()) {
      handler->SetInternal(record != nullptr ? record->internalPackage : nullptr);
    }
  }
  const StateRecord* record = FindRecord(state->GetId());
  if (state->HasDataPackageHandler()) {
    if (StateDataPackageHandler* handler = state->GetDataPackageHandler()) {
      handler->SetInternal(record != nullptr ? record->internalPackage : nullptr);
      handler->SetInput(record != nullptr ? record->inputPackage : nullptr);
    }
  }
  // The cast relies on the task classes deriving from SavedState; a class added to that check must
  // derive from it too.
  if (record != nullptr && MenuFSMReadsTaskOnEntry(state)) {
    static_cast<SavedState*>(state)->ReadPackageValues(record->inputPackage);
  }
}

void MenuFSM::SwitchToState(State* state) {
  if (state == nullptr) return;
  State* previous = m_pCurrentState;
  // Has to come before UpdateHistory, which replaces the current state.
  if (previous != nullptr) previous->FireExitEvents();
  const bool back = UpdateHistory(state);
  const CObjectId from = IdOf(previous);
  const CObjectId to = state->GetId();
  const FSMTagList& fromTags = TagsOf(previous);
  const FSMTagList& toTags = state->GetTags();
  // The back event takes the tag lists in the opposite order, to before from.
  if (back) {
    m_Observers.Notify([&](MenuFSMEventsObserver& observer) { observer.OnBackStateChanged(from, to, toTags, fromTags); });
  } else {
    m_Observers.Notify([&](MenuFSMEventsObserver& observer) { observer.OnStateChanged(from, to, fromTags, toTags); });
  }
  // Packages, observers and machine are set before OnArrive and Enter, so the state can use them
  // from its first call.
  GivePackages(previous, state);
  state->SetObservers(&m_Observers);
  state->SetMachine(this);
  MenuFSMStatesLog().Info("%s: state %s entered", m_szName.c_str(), state->GetName());
  // Copied, since a label handled during OnArrive would rewrite the field while the state still
  // reads it.
  const FSMText64 lastLabel = m_szLastLabel;
  state->OnArrive(lastLabel.c_str(), back);
  state->Enter();
  // If the state already asked for another one while entering, the label belongs to that change
  // and must last until its OnArrive.
  if (m_pRequestedState == nullptr) m_szLastLabel.Clear();
}

// Works in a fixed order: report a pending request, switch if the current state is done, tick the
// states, then handle posted labels. A state entered in this call is ticked in the same frame.
void MenuFSM::Update(float /*elapsed*/) {
  if (m_bRequestNotification) {
    m_bRequestNotification = false;
    const CObjectId from = IdOf(m_pCurrentState);
    const FSMTagList& fromTags = TagsOf(m_pCurrentState);
    if (m_bBackStep) {
      const CObjectId to = IdOf(m_pRequestedState);
      const FSMTagList& toTags = TagsOf(m_pRequestedState);
      m_Observers.Notify([&](MenuFSMEventsObserver& observer) { observer.OnBackRequested(from, to, fromTags, toTags); });
      // Removes the state being left. From C, B, A the list becomes B, A, so UpdateHistory finds B
      // at the front, removes nothing more and reports a step back.
      if (!m_BackHistory.IsEmpty()) m_BackHistory.EraseAt(0);
      m_bBackStep = false;
    } else {
      State* target = m_bHandingOver ? static_cast<State*>(m_pIdleState) : m_pRequestedState;
      if (target != nullptr) {
        const CObjectId to = target->GetId();
        const FSMTagList& toTags = target->GetTags();
        m_Observers.Notify(
            [&](MenuFSMEventsObserver& observer) { observer.OnTransitionRequested(from, to, fromTags, toTags); });
      }
    }
  }

  if (m_pRequestedState != nullptr && (m_pCurrentState == nullptr || m_pCurrentState->GetPhase() == State::kPhaseDone)) {
    State* requested = m_pRequestedState;
    // Cleared before the switch, so that a request made by the entering state is kept for a later
    // frame.
    m_pRequestedState = nullptr;
    SwitchToState(requested);
  }

  if (m_pCurrentState != nullptr) m_pCurrentState->Tick();
  if (m_pOverlayState != nullptr) {
    m_pOverlayState->Tick();
    // The pointer is tested again because the tick can clear it, for example through SendAction.
    // The overlay is only forgotten here; its record still owns it.
    if (m_pOverlayState != nullptr && !m_pOverlayState->IsActive() &&
        (m_pOverlayState->GetPhase() == State::kPhaseExiting || m_pOverlayState->GetPhase() == State::kPhaseDone)) {
      m_pOverlayState = nullptr;
    }
  }

  if (m_bPostedLabel) {
    // The flag is cleared and the text copied first, so a label posted during the handling waits
    // for the next Update.
    m_bPostedLabel = false;
    const FSMText64 label = m_szPostedLabel;
    ProcessLabel(label.c_str());
  }
  // Checked after the label, so a jump posted while that label was handled still runs in this
  // frame.
  if (m_bPostedJumpLabel) {
    m_bPostedJumpLabel = false;
    const FSMText64 label = m_szPostedJumpLabel;
    JumpToLabel(label.c_str());
  }
}
