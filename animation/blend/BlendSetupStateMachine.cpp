/*
 * Runs a set of child nodes as states, one at a time or two while a transition blends them. Each
 * instance has its own record of current, target and previous state and active transition, while
 * the transitions, entry state and poses belong to the node and are shared by its instances.
 * Update drives the record: it advances and tests conditions, starts, interrupts or completes
 * transitions, then updates the states in play. TopDownUpdate, PostUpdate,
 * UpdateMotionExtractionDelta and Output read that record afterwards to hand down weights and
 * gather events, motion and pose. Object flags keep each pass to one run until they are reset.
 */
#include "animation/blend/BlendSetupStateMachine.h"

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/mcore/Stream.h"
#include "animation/motion/EventManager.h"

namespace AnimKit {
using namespace MCore;

namespace {

// Runs the call only when an event manager exists, so the state code can raise its events without
// testing for one each time.
template <typename F>
void NotifyStateEvents(F call) {
  if (EventManager* events = GetEventManager()) {
    call(events);
  }
}

// Null and objects that are not nodes both give null, so the result can be stored as a state
// without a further type check.
BlendSetupNode* AsMachineNode(BlendSetupObject* object) {
  return object && object->GetBaseType() == BlendSetupObject::BASETYPE_NODE ? static_cast<BlendSetupNode*>(object)
                                                                             : nullptr;
}

}  // namespace

// --- Record ------------------------------------------------------------------------------------

void StateMachineUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteObject(activeTransition);
  out.WriteObject(currentState);
  out.WriteObject(targetState);
  out.WriteObject(previousState);
  out.WriteByte(reachedExit);
}

void StateMachineUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  // All values are read into locals before any member changes, so the reader moves past the whole
  // record even when the result is not used.
  BlendSetupObject* transition = in.ReadObject();
  BlendSetupNode* current = AsMachineNode(in.ReadObject());
  BlendSetupNode* target = AsMachineNode(in.ReadObject());
  BlendSetupNode* previous = AsMachineNode(in.ReadObject());
  const uint8_t exit = in.ReadByte();
  // Without a buffer the values read mean nothing, and the record keeps the state it had.
  if (!in.HasBuffer()) {
    return;
  }
  // The type is compared before the cast because the stored object may be of another kind;
  // anything else becomes no transition.
  activeTransition = transition && transition->GetType() == BlendSetupDefaultTransition::TYPE_ID
                         ? static_cast<BlendSetupDefaultTransition*>(transition)
                         : nullptr;
  currentState = current;
  targetState = target;
  previousState = previous;
  reachedExit = exit ? 1 : 0;
  // States that are not children of this machine are dropped.
  if (auto* machine = static_cast<BlendSetupNode*>(GetObject())) {
    auto notChild = [machine](const BlendSetupNode* n) { return n && machine->FindChildNodeIndex(n) < 0; };
    if (notChild(currentState)) currentState = nullptr;
    if (notChild(targetState)) targetState = nullptr;
    if (notChild(previousState)) previousState = nullptr;
    bool listed = false;
    // The transition has to be in this machine's list too, since a matching type alone would also
    // admit one owned by another machine.
    for (uint32_t i = 0; activeTransition && i < machine->GetNumTransitions(); ++i) {
      listed = listed || machine->GetTransition(i) == activeTransition;
    }
    // Transition and target are kept or dropped as a pair. A transition whose target was dropped
    // above leaves the machine resting in currentState.
    if (!listed || !targetState) {
      activeTransition = nullptr;
      targetState = nullptr;
    }
  }
}

// --- Construction ------------------------------------------------------------------------------

BlendSetupStateMachine::BlendSetupStateMachine(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", 0, &m_outputPose, PORTID_OUTPUT_POSE);
}

// The transitions are owned, so they are deleted while the array still holds their pointers;
// freeing the array first would lose them.
BlendSetupStateMachine::~BlendSetupStateMachine() {
  RemoveAllTransitions();
  m_transitions.Free();
}

// The default of true matches what Rewind assumes for a machine that has no attribute values.
void BlendSetupStateMachine::RegisterAttributes() {
  RegisterAttribute("Always Start In Entry State", "activateInEntryState",
                    "Set to true when the state machine shall always start in its entry state when it gets activated.",
                    5)
      ->SetDefaultValue(CreateAttributeBool(true));
}

// Only the name carries over, and a negative name id gives a null name. Attribute values are
// created fresh; children, transitions and entry state are not copied.
BlendSetupObject* BlendSetupStateMachine::CreateNew(BlendSetup* blendSetup) {
  auto* machine = new BlendSetupStateMachine(blendSetup, GetNameId() >= 0 ? GetName() : nullptr);
  machine->CreateAttributeValues();
  return machine;
}

// The index is not checked here, so callers keep it below GetNumTransitions.
BlendSetupObject* BlendSetupStateMachine::GetTransition(uint32_t i) const { return m_transitions[i]; }

bool BlendSetupStateMachine::WriteCustomData(Stream& stream, bool swapToBigEndian) const {
  // The cached node takes precedence over the stored index, because its position may have changed
  // since the index was set. The raw index is written only while the node has not been resolved.
  const int32_t index = m_entryState ? FindChildNodeIndex(m_entryState) : m_entryStateIndex;
  const uint32_t v = static_cast<uint32_t>(index);
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) {
    // Writes the most significant byte first when swapping. Index 3 gives the bytes 0, 0, 0, 3
    // when swapping and 3, 0, 0, 0 otherwise; index -1 gives four bytes of 255 either way.
    const int shift = swapToBigEndian ? 24 - 8 * i : 8 * i;
    bytes[i] = static_cast<uint8_t>(v >> shift);
  }
  return stream.WriteExact(bytes, 4);
}

bool BlendSetupStateMachine::ReadCustomData(Stream& stream, uint32_t, uint32_t streamEndian) {
  uint8_t bytes[4];
  // A short read fails before the entry index is touched.
  if (!stream.ReadExact(bytes, 4)) {
    return false;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    // Mirrors WriteCustomData: a streamEndian of 1 means the first byte is the highest one, so 0,
    // 0, 0, 3 becomes index 3.
    const int shift = streamEndian == 1 ? 24 - 8 * i : 8 * i;
    v |= static_cast<uint32_t>(bytes[i]) << shift;
  }
  // Only the index is stored and the cached node is cleared, so the entry state is looked up later
  // by GetEntryState and the children need not exist yet.
  SetEntryStateIndex(static_cast<int32_t>(v));
  return true;
}

// --- Entry state -------------------------------------------------------------------------------

BlendSetupNode* BlendSetupStateMachine::GetEntryState() {
  if (!m_entryState && m_entryStateIndex >= 0 && static_cast<uint32_t>(m_entryStateIndex) < GetNumChildNodes()) {
    m_entryState = GetChildNode(static_cast<uint32_t>(m_entryStateIndex));
  }
  return m_entryState;
}

void BlendSetupStateMachine::SetEntryState(BlendSetupNode* node) {
  m_entryState = node;
  m_entryStateIndex = node ? FindChildNodeIndex(node) : -1;
  // A node that is not a child of this machine is refused, which leaves the machine without an
  // entry state, the same as passing null.
  if (m_entryStateIndex < 0) {
    m_entryState = nullptr;
  }
}

// --- Transitions list --------------------------------------------------------------------------

void BlendSetupStateMachine::RemoveTransition(uint32_t index, bool deleteIt) {
  if (index >= m_transitions.GetLength()) {
    return;
  }
  BlendSetupDefaultTransition* t = m_transitions[index];
  // Taken out of the list before the delete, so the list does not hold a dangling pointer while
  // the destructor runs.
  m_transitions.Remove(index);
  if (deleteIt) {
    delete t;
  }
}

void BlendSetupStateMachine::RemoveAllTransitions() {
  // Removing from the end means no remaining entries have to move down.
  while (m_transitions.GetLength() > 0) {
    RemoveTransition(m_transitions.GetLength() - 1, true);
  }
}

// The const_cast only matches the array's element type; the transition is not modified. A negative
// result means it is not listed, which UpdateUniqueData relies on.
int32_t BlendSetupStateMachine::FindTransitionIndex(const BlendSetupDefaultTransition* transition) const {
  return m_transitions.Find(const_cast<BlendSetupDefaultTransition*>(transition));
}

int32_t BlendSetupStateMachine::FindTransitionIndexById(uint32_t id) const {
  for (uint32_t i = 0; i < m_transitions.GetLength(); ++i) {
    if (m_transitions[i]->GetId() == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

BlendSetupDefaultTransition* BlendSetupStateMachine::FindTransitionById(uint32_t id) const {
  const int32_t i = FindTransitionIndexById(id);
  return i >= 0 ? m_transitions[static_cast<uint32_t>(i)] : nullptr;
}

// Wildcards and disabled transitions count too; this is about what is in the list, not what could
// start now.
uint32_t BlendSetupStateMachine::CountTransitionsTo(const BlendSetupNode* state) const {
  uint32_t n = 0;
  for (const BlendSetupDefaultTransition* t : m_transitions) {
    n += t->GetTargetState() == state ? 1 : 0;
  }
  return n;
}

uint32_t BlendSetupStateMachine::CountWildcardTransitionsTo(const BlendSetupNode* state) const {
  uint32_t n = 0;
  for (const BlendSetupDefaultTransition* t : m_transitions) {
    n += t->GetIsWildcard() && t->GetTargetState() == state ? 1 : 0;
  }
  return n;
}

// Wildcards are left out because they are not tied to one source state.
uint32_t BlendSetupStateMachine::CountTransitionsFrom(const BlendSetupNode* state) const {
  uint32_t n = 0;
  for (const BlendSetupDefaultTransition* t : m_transitions) {
    n += !t->GetIsWildcard() && t->GetSourceState() == state ? 1 : 0;
  }
  return n;
}

bool BlendSetupStateMachine::HasWildcardTransitionTo(const BlendSetupNode* state) const {
  return CountWildcardTransitionsTo(state) > 0;
}

// --- Notifications -----------------------------------------------------------------------------

void BlendSetupStateMachine::OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  // The index is cleared along with the pointer. Otherwise GetEntryState would resolve the old
  // index again and could pick whichever child has moved into that place.
  if (node == m_entryState) {
    m_entryState = nullptr;
    m_entryStateIndex = -1;
  }
  for (BlendSetupDefaultTransition* t : m_transitions) {
    t->OnRemoveNode(blendSetup, node);
  }
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    GetChildNode(i)->OnRemoveNode(blendSetup, node);
  }
}

void BlendSetupStateMachine::OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) {
  for (BlendSetupDefaultTransition* t : m_transitions) {
    t->OnRenamedNode(blendSetup, node, oldName);
  }
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    GetChildNode(i)->OnRenamedNode(blendSetup, node, oldName);
  }
}

void BlendSetupStateMachine::OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  for (BlendSetupDefaultTransition* t : m_transitions) {
    t->OnCreatedNode(blendSetup, node);
  }
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    GetChildNode(i)->OnCreatedNode(blendSetup, node);
  }
}

// Goes through the transitions, then the machine itself, then the children, each of which passes
// the call on to its own subtree.
void BlendSetupStateMachine::RecursiveInitForInstance(BlendSetupInstance* instance) {
  for (BlendSetupDefaultTransition* t : m_transitions) {
    t->RecursiveInitForInstance(instance);
  }
  InitForInstance(instance);
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    GetChildNode(i)->RecursiveInitForInstance(instance);
  }
}

// --- Per instance ------------------------------------------------------------------------------

StateMachineUniqueData* BlendSetupStateMachine::Data(BlendSetupInstance* instance) const {
  return static_cast<StateMachineUniqueData*>(instance->GetUniqueData(this));
}

StateMachineUniqueData* BlendSetupStateMachine::FindOrCreateData(BlendSetupInstance* instance) {
  StateMachineUniqueData* d = Data(instance);
  // A negative object index means the node has no slot in the instance, so no record is made and
  // callers must handle null.
  if (!d && GetObjectIndex() >= 0) {
    d = new StateMachineUniqueData(this);
    d->currentState = GetEntryState();
    instance->SetUniqueData(d);
    // Looked up again so that the caller gets what the instance actually holds.
    d = Data(instance);
  }
  return d;
}

// Not const, unlike the queries below: asking for the current state creates the record if needed,
// and a new record starts in the entry state.
BlendSetupNode* BlendSetupStateMachine::GetCurrentState(BlendSetupInstance* instance) {
  const StateMachineUniqueData* d = FindOrCreateData(instance);
  return d ? d->currentState : nullptr;
}

bool BlendSetupStateMachine::IsTransitioning(BlendSetupInstance* instance) const {
  const StateMachineUniqueData* d = Data(instance);
  return d && d->activeTransition;
}

BlendSetupDefaultTransition* BlendSetupStateMachine::GetActiveTransition(BlendSetupInstance* instance) const {
  const StateMachineUniqueData* d = Data(instance);
  return d ? d->activeTransition : nullptr;
}

// Either output pointer may be null. The second state is reported only while a transition is
// active, so outside a blend it is null.
void BlendSetupStateMachine::GetActiveStates(BlendSetupInstance* instance, BlendSetupNode** outA,
                                             BlendSetupNode** outB) const {
  const StateMachineUniqueData* d = Data(instance);
  if (outA) {
    *outA = d ? d->currentState : nullptr;
  }
  if (outB) {
    *outB = d && d->activeTransition ? d->targetState : nullptr;
  }
}

// Reports what the last Update noted. Update sets the flag before it tests transitions, so an exit
// state entered during one Update shows up in the next.
bool BlendSetupStateMachine::HasReachedExitState(BlendSetupInstance* instance) const {
  const StateMachineUniqueData* d = Data(instance);
  return d && d->reachedExit != 0;
}

// A wildcard matches every state here; its list of allowed states is consulted only in
// CheckTransitions.
bool BlendSetupStateMachine::StartsFrom(const BlendSetupDefaultTransition* t, const BlendSetupNode* state) const {
  return t->GetIsWildcard() || t->GetSourceState() == state;
}

// Called when a state is about to become active, so that conditions on the ways out of it do not
// carry over results from an earlier visit.
void BlendSetupStateMachine::ResetConditionsFrom(BlendSetupInstance* instance, const BlendSetupNode* state) {
  for (BlendSetupDefaultTransition* t : m_transitions) {
    if (StartsFrom(t, state)) {
      t->ResetConditions(instance);
    }
  }
}

// Changes state at once with no blend, passing a null transition to the state callbacks. A null
// state is accepted and leaves the machine with no current state.
void BlendSetupStateMachine::SwitchToState(BlendSetupInstance* instance, BlendSetupNode* state) {
  StateMachineUniqueData* d = FindOrCreateData(instance);
  if (!d) {
    return;
  }
  if (state) {
    // The new state is rewound and its outgoing conditions reset before any callback runs, so the
    // handlers already see it at its start.
    state->Rewind(instance);
    ResetConditionsFrom(instance, state);
  }
  BlendSetupNode* cur = d->currentState;
  if (cur) {
    cur->OnStateExiting(instance, state, nullptr);
    cur->OnStateExited(instance, state, nullptr);
  }
  if (state) {
    state->OnStateEntering(instance, cur, nullptr);
    state->OnStateEntered(instance, cur, nullptr);
  }
  NotifyStateEvents([&](EventManager* em) {
    em->OnStateExit(instance, cur);
    em->OnStateEntering(instance, state);
    em->OnStateEnd(instance, cur);
    em->OnStateEnter(instance, state);
  });
  // A handler may have removed the record's object; look it up again.
  if ((d = Data(instance)) != nullptr) {
    d->previousState = cur;
    d->currentState = state;
    d->targetState = nullptr;
    d->activeTransition = nullptr;
  }
}

void BlendSetupStateMachine::StartTransition(BlendSetupInstance* instance, StateMachineUniqueData* record,
                                             BlendSetupDefaultTransition* t) {
  BlendSetupNode* target = t ? t->GetTargetState() : nullptr;
  if (!record || !target) {
    return;
  }
  BlendSetupNode* source = t->GetSourceState();
  // A wildcard has no source of its own, so the current state is used and stored in the transition
  // for this instance. CheckTransitions and UpdateUniqueData ask for it later through
  // GetSourceNode.
  if (t->GetIsWildcard()) {
    source = record->currentState;
    t->SetWildcardSource(instance, source);
  }
  target->Rewind(instance);
  ResetConditionsFrom(instance, target);
  if (source) {
    source->OnStateExiting(instance, target, t);
  }
  target->OnStateEntering(instance, source, t);
  t->OnStart(instance);
  NotifyStateEvents([&](EventManager* em) {
    em->OnStateExit(instance, source);
    em->OnStateEntering(instance, target);
    em->OnStartTransition(instance, t);
  });
  // Written only after the callbacks, so handlers that query the machine still see it as it was
  // before the start. currentState stays the source until Update completes the blend.
  record->activeTransition = t;
  record->targetState = target;
}

void BlendSetupStateMachine::TransitionToState(BlendSetupInstance* instance, BlendSetupNode* state) {
  // This also creates the record, so the Data call below finds one whenever there is a current
  // state.
  BlendSetupNode* cur = GetCurrentState(instance);
  BlendSetupDefaultTransition* t = FindTransition(instance, cur, state);
  // FindTransition returns null when the requested state is null or is already current. Asking for
  // the current state therefore goes to SwitchToState and restarts it without a blend.
  if (t && cur) {
    StartTransition(instance, Data(instance), t);
  } else {
    SwitchToState(instance, state);
  }
}

// Chooses by settings alone and does not test conditions. A direct transition beats any wildcard:
// with direct priorities 1, 3 and 3 the first of priority 3 is returned, even if a wildcard has
// priority 10.
BlendSetupDefaultTransition* BlendSetupStateMachine::FindTransition(BlendSetupInstance*, BlendSetupNode* from,
                                                                    BlendSetupNode* to) const {
  if (!to || to == from) {
    return nullptr;
  }
  BlendSetupDefaultTransition* best = nullptr;
  for (BlendSetupDefaultTransition* t : m_transitions) {
    if (t->IsDisabled() || t->GetIsWildcard() || t->GetSourceState() != from || t->GetTargetState() != to) {
      continue;
    }
    // The strict comparison keeps the earlier transition on a tie, so list order decides.
    if (!best || t->GetPriority() > best->GetPriority()) {
      best = t;
    }
  }
  if (best) {
    return best;
  }
  // Among wildcards the first enabled one that leads to the state is taken; priority is not
  // compared.
  for (BlendSetupDefaultTransition* t : m_transitions) {
    if (!t->IsDisabled() && t->GetIsWildcard() && t->GetTargetState() == to) {
      return t;
    }
  }
  return nullptr;
}

// Advances the conditions by the elapsed time but starts nothing; CheckTransitions evaluates them
// afterwards. While a transition runs, only those able to interrupt others move on.
void BlendSetupStateMachine::UpdateConditions(BlendSetupInstance* instance, BlendSetupNode* from,
                                              StateMachineUniqueData* record, float timeDelta) {
  if (!from || !record) {
    return;
  }
  for (BlendSetupDefaultTransition* t : m_transitions) {
    // The source first: most transitions start elsewhere, and the tests read nothing but settings.
    if (!StartsFrom(t, from) || t->IsDisabled() || (record->activeTransition && !t->CanInterruptOthers())) {
      continue;
    }
    for (uint32_t c = 0; c < t->GetNumConditions(); ++c) {
      t->GetCondition(c)->Update(instance, timeDelta);
    }
  }
}

// Picks the transition of highest priority whose conditions hold, and starts it if allowStart is
// set. If one is already running, the pick must be entitled to interrupt it, and the running one
// is closed first.
void BlendSetupStateMachine::CheckTransitions(BlendSetupInstance* instance, BlendSetupNode* from,
                                              StateMachineUniqueData* record, bool allowStart) {
  if (!from || !record || m_transitions.GetLength() == 0) {
    return;
  }
  BlendSetupDefaultTransition* active = record->activeTransition;
  BlendSetupDefaultTransition* best = nullptr;
  // Starts below zero in a signed 64-bit type, so a transition of priority 0 can still be chosen.
  // With priorities 0, 2 and 2 all holding, the pick goes from the first to the second and stays
  // there, since a tie does not replace it.
  int64_t bestPriority = -1;
  bool interrupt = false;
  for (BlendSetupDefaultTransition* t : m_transitions) {
    // A transition of another source is passed over before its settings are read; a wildcard's
    // state filter is read only for an enabled transition.
    if (!t->GetIsWildcard() && t->GetSourceState() != from) {
      continue;
    }
    if (t->IsDisabled() || (t->GetIsWildcard() && !t->IsAllowedFrom(from))) {
      continue;
    }
    // Every eligible transition tests (and records) its conditions, whatever the priorities.
    if (!t->CheckConditions(instance) || t->GetPriority() <= bestPriority) {
      continue;
    }
    if (active) {
      // The running transition may restart only if it can interrupt itself. Any other needs
      // consent from both sides: it can interrupt, and the running one can be interrupted.
      const bool accepted = t == active ? t->CanInterruptItself() : (t->CanInterruptOthers() && active->CanBeInterrupted());
      if (accepted) {
        best = t;
        bestPriority = t->GetPriority();
        interrupt = true;
      }
    } else if (t->GetTargetState() != from) {
      best = t;
      bestPriority = t->GetPriority();
    }
  }
  // With allowStart false the call serves only to have the conditions tested; the record stays as
  // it is.
  if (!best || !allowStart) {
    return;
  }
  if (interrupt && active) {
    // The interrupted transition ends as if cancelled: the machine is back in its source state.
    BlendSetupNode* source = active->GetSourceNode(instance);
    BlendSetupNode* target = active->GetTargetState();
    if (target) {
      target->OnStateExiting(instance, source, active);
      target->OnStateExited(instance, source, active);
    }
    active->SetFinished(instance);
    if (source) {
      source->Rewind(instance);
      source->OnStateEntering(instance, target, active);
      source->OnStateEntered(instance, target, active);
    }
    NotifyStateEvents([&](EventManager* em) {
      em->OnStateExit(instance, target);
      em->OnStateEnd(instance, target);
      em->OnEndTransition(instance, active);
      em->OnStateEntering(instance, source);
      em->OnStateEnter(instance, source);
    });
    active->ResetConditions(instance);
    // The record is put back to the source state before StartTransition, which takes currentState
    // as the source when the new transition is a wildcard.
    record->activeTransition = nullptr;
    record->targetState = nullptr;
    record->currentState = source;
  }
  StartTransition(instance, record, best);
}

// --- Passes ------------------------------------------------------------------------------------

void BlendSetupStateMachine::InitForInstance(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    m_outputPose.InitForActorInstance(actor);
  }
}

// Drops references that went stale when the node's children or transitions changed, then passes
// the call on to the transitions and their conditions.
void BlendSetupStateMachine::UpdateUniqueData(BlendSetupInstance* instance) {
  StateMachineUniqueData* d = FindOrCreateData(instance);
  if (d) {
    if (!IsChild(d->currentState)) d->currentState = nullptr;
    if (!IsChild(d->targetState)) d->targetState = nullptr;
    if (!IsChild(d->previousState)) d->previousState = nullptr;
    BlendSetupDefaultTransition* t = d->activeTransition;
    // The list is searched first, by pointer value only, so the transition is dereferenced only if
    // the machine still has it.
    if (t && (FindTransitionIndex(t) < 0 || !IsChild(t->GetSourceNode(instance)) || !IsChild(t->GetTargetState()))) {
      d->activeTransition = nullptr;
    }
    // Runs last so that losing the transition also clears its target; a target has meaning only
    // during a transition.
    if (!d->activeTransition) {
      d->targetState = nullptr;
    }
  }
  for (BlendSetupDefaultTransition* t : m_transitions) {
    t->UpdateUniqueData(instance);
    for (uint32_t c = 0; c < t->GetNumConditions(); ++c) {
      t->GetCondition(c)->UpdateUniqueData(instance);
    }
  }
}

void BlendSetupStateMachine::Update(BlendSetupInstance* instance, float timeDelta) {
  // A second call in the same pass returns here, so time advances once even if the node is reached
  // by more than one path.
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  StateMachineUniqueData* d = FindOrCreateData(instance);
  if (!d) {
    return;
  }
  auto isExit = [](const BlendSetupNode* n) { return n && n->GetType() == TYPE_EXITNODE; };
  d->reachedExit = isExit(d->currentState) || isExit(d->targetState) ? 1 : 0;
  UpdateConditions(instance, d->currentState, d, timeDelta);
  // Also runs during a blend, with the source as the starting state, which is how a running
  // transition gets interrupted.
  CheckTransitions(instance, d->currentState, d, true);

  // Read only now because the check above may have started or replaced the transition.
  BlendSetupDefaultTransition* t = d->activeTransition;
  if (t && t->IsDone(instance)) {
    // Completes the blend: the transition is marked finished, the source gets its exited call, the
    // target its entered call, then the events go out. The record changes last, so cur and target
    // are still the pair that was blended.
    t->SetFinished(instance);
    BlendSetupNode* cur = d->currentState;
    BlendSetupNode* target = d->targetState;
    if (cur) {
      cur->OnStateExited(instance, target, t);
    }
    if (target) {
      target->OnStateEntered(instance, cur, t);
    }
    NotifyStateEvents([&](EventManager* em) {
      em->OnEndTransition(instance, t);
      em->OnStateEnd(instance, cur);
      em->OnStateEnter(instance, target);
    });
    t->ResetConditions(instance);
    d->previousState = cur;
    d->currentState = target;
    d->targetState = nullptr;
    d->activeTransition = nullptr;
  }

  // Read again because completing a transition above moves the target into currentState.
  BlendSetupNode* cur = d->currentState;
  BlendSetupNode* target = d->activeTransition ? d->targetState : nullptr;
  if (cur) {
    cur->Update(instance, timeDelta);
  }
  // When a transition leads back to its own source, both are the same node and it must advance
  // only once.
  if (target && target != cur) {
    target->Update(instance, timeDelta);
  }
  if (t) {
    t->Update(instance, timeDelta);
    // Advances and tests the target's outgoing conditions during the blend without starting any of
    // them. If the blend has just completed, target is null and both calls return at once.
    UpdateConditions(instance, target, d, timeDelta);
    CheckTransitions(instance, target, d, false);
  }

  if (cur) {
    // The machine takes on the timing of its current state, so a parent can treat it like any
    // other node.
    d->CopyTimingFrom(instance, cur);
    if (BlendSetupDefaultTransition* running = d->activeTransition; running && target) {
      float leaderFactor = 1.0f;
      float followerFactor = 1.0f;
      float blendedSpeed = 1.0f;
      CalcSyncFactors(instance, cur, target, running->GetSyncMode(), running->GetBlendWeight(instance), &leaderFactor,
                      &followerFactor, &blendedSpeed);
      // The speed both states are to share during the blend. A leader factor of 1.25 and a blended
      // speed of 0.8 give a play speed of 1.0.
      d->SetPlaySpeed(leaderFactor * blendedSpeed);
    }
  } else {
    d->ResetTiming();
  }
}

// Hands speed, sync and weights down to the active states. It uses the record and play speed that
// Update left, so Update has to run first.
void BlendSetupStateMachine::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  StateMachineUniqueData* m = Data(instance);
  if (!m || !m->currentState) {
    return;
  }
  BlendSetupNode* cur = m->currentState;
  BlendSetupDefaultTransition* t = m->activeTransition;
  BlendSetupNode* target = t ? m->targetState : nullptr;
  if (t && target) {
    const float w = t->GetBlendWeight(instance);
    const uint32_t mode = t->GetSyncMode();
    if (mode != 0) {
      // If the machine is itself already flagged as synced, the flag is not set again on its
      // states.
      if (!instance->GetIsObjectFlagEnabled(this, FLAG_SYNCED)) {
        cur->SetUniqueDataFlagsRecursive(instance, FLAG_SYNCED, true);
        target->SetUniqueDataFlagsRecursive(instance, FLAG_SYNCED, true);
      }
      // The source is aligned with the machine first, because the target is then synced to the
      // source.
      SyncChild(instance, this, cur, *m);
      target->SyncPlayTime(instance, cur, w, mode, false, true);
    } else {
      // With sync mode 0 there is no time alignment, and both states simply take the machine's
      // speed.
      cur->SetPlaySpeed(instance, m->GetPlaySpeed());
      target->SetPlaySpeed(instance, m->GetPlaySpeed());
    }
    if (NodeUniqueData* c = cur->FindUniqueNodeData(instance)) {
      // The two global weights add up to the machine's own. With w at 0.25 and a machine weight of
      // 0.8, the source gets 0.6 and the target 0.2. They are set before the child's
      // TopDownUpdate, since a nested machine scales its states by its own global weight.
      c->SetGlobalWeight((1.0f - w) * m->GetGlobalWeight());
      c->SetLocalWeight(1.0f - w);
    }
    cur->TopDownUpdate(instance, timeDelta);
    if (NodeUniqueData* c = target->FindUniqueNodeData(instance)) {
      c->SetGlobalWeight(w * m->GetGlobalWeight());
      c->SetLocalWeight(w);
    }
    target->TopDownUpdate(instance, timeDelta);
    return;
  }
  SyncChild(instance, this, cur, *m);
  cur->TopDownUpdate(instance, timeDelta);
}

void BlendSetupStateMachine::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  StateMachineUniqueData* m = Data(instance);
  if (!m) {
    return;
  }
  BlendSetupNode* cur = m->currentState;
  if (!cur) {
    // With no state there is nothing to report, and events of an earlier pass must not linger in
    // the buffer.
    m->GetEventBuffer().Clear();
    return;
  }
  BlendSetupDefaultTransition* t = m->activeTransition;
  BlendSetupNode* target = t ? m->targetState : nullptr;
  // The states go first because their event buffers are read below.
  cur->PostUpdate(instance, timeDelta);
  if (target) {
    target->PostUpdate(instance, timeDelta);
  }
  const NodeUniqueData* master = cur->FindUniqueNodeData(instance);
  if (!target) {
    // Copying is skipped if the child shares this very record, as the buffer would be assigned to
    // itself.
    if (master && master != m) {
      m->GetEventBuffer() = master->GetEventBuffer();
    }
    return;
  }
  // During a blend the transition's filter mode and weight decide which events of the two states
  // reach the machine's buffer.
  FilterEvents(t->GetEventFilterMode(), m, master, target->FindUniqueNodeData(instance), t->GetBlendWeight(instance));
}

void BlendSetupStateMachine::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  StateMachineUniqueData* m = Data(instance);
  if (!m) {
    return;
  }
  // Stays at its default value when there is no current state, and is stored all the same so that
  // an old delta is not applied again.
  Transform delta;
  if (BlendSetupNode* cur = m->currentState) {
    if (m->activeTransition && m->targetState) {
      m->activeTransition->BlendMotionExtractionDelta(instance, delta);
    } else {
      // The child has to compute its delta before it is read.
      cur->UpdateMotionExtractionDelta(instance);
      if (const NodeUniqueData* c = cur->FindUniqueNodeData(instance)) {
        delta = c->GetTrajectoryDelta();
      }
    }
  }
  m->SetTrajectoryDelta(delta);
}

// Writes to m_outputPose, which belongs to the node and not to the instance. CopyOutputPose must
// therefore be called before another instance runs Output on this machine.
void BlendSetupStateMachine::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  const ActorInstance* actor = instance->GetActorInstance();
  if (GetIsDisabled()) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  const StateMachineUniqueData* m = Data(instance);
  BlendSetupNode* cur = m ? m->currentState : nullptr;
  // A disabled machine and one without a current state both give the bind pose, so a caller still
  // gets a pose it can use.
  if (!cur) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  if (actor) {
    m_outputPose.InitForActorInstance(actor);
  }
  BlendSetupDefaultTransition* t = m->activeTransition;
  BlendSetupNode* target = t ? m->targetState : nullptr;
  if (!target) {
    cur->Output(instance);
    cur->CopyOutputPose(m_outputPose);
    return;
  }
  // The two extra poses are needed only for a blend, so they are prepared only on this path.
  if (actor) {
    m_sourcePose.InitForActorInstance(actor);
    m_targetPose.InitForActorInstance(actor);
  }
  cur->Output(instance);
  cur->CopyOutputPose(m_sourcePose);
  target->Output(instance);
  target->CopyOutputPose(m_targetPose);
  t->BlendPoses(instance, m_sourcePose, m_targetPose, m_outputPose);
}

// Returns the machine to its entry state if the attribute asks for it. Otherwise the current state
// is kept and the children are not rewound.
void BlendSetupStateMachine::Rewind(BlendSetupInstance* instance) {
  BlendSetupNode::Rewind(instance);
  StateMachineUniqueData* d = FindOrCreateData(instance);
  if (d) {
    // Makes previous and current time equal, so the rewind does not look like a stretch of played
    // time.
    d->SetPreviousPlayTime(d->GetCurrentPlayTime());
  }
  const Attribute* a = GetNumAttributeValues() > ATTRIB_ACTIVATEINENTRYSTATE ? GetAttribute(ATTRIB_ACTIVATEINENTRYSTATE) : nullptr;
  BlendSetupNode* entry = GetEntryState();
  // A machine made without attribute values keeps the declared default (on).
  if (!d || !entry || (a && GetAttributeAsFloat(a) == 0.0f)) {
    return;
  }
  BlendSetupNode* cur = d->currentState;
  if (cur) {
    cur->OnStateExiting(instance, entry, nullptr);
    cur->OnStateExited(instance, entry, nullptr);
  }
  NotifyStateEvents([&](EventManager* em) {
    em->OnStateExit(instance, cur);
    em->OnStateEnd(instance, cur);
  });
  // The old state's exit calls and events come before this, so handlers see a complete exit
  // followed by a complete entry.
  entry->Rewind(instance);
  ResetConditionsFrom(instance, entry);
  entry->OnStateEntering(instance, cur, nullptr);
  entry->OnStateEntered(instance, cur, nullptr);
  NotifyStateEvents([&](EventManager* em) {
    em->OnStateEntering(instance, entry);
    em->OnStateEnter(instance, entry);
  });
  if ((d = Data(instance)) != nullptr) {
    // Reset clears all state fields, including a running transition and the exit flag, so the
    // entry state must be assigned after it.
    d->Reset();
    d->currentState = entry;
  }
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    // The entry state is skipped because it was rewound above, before its entering callbacks; a
    // second rewind could undo what they set up.
    if (GetChildNode(i) != entry) {
      GetChildNode(i)->Rewind(instance);
    }
  }
}

// Clears the flags on every direct child but goes deeper only into the active states. A state that
// becomes active later in the frame thus starts with its own pass flags cleared.
void BlendSetupStateMachine::ResetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask) {
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    instance->DisableObjectFlags(GetChildNode(i), mask);
  }
  instance->DisableObjectFlags(this, mask);
  const StateMachineUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  if (d->currentState) {
    d->currentState->ResetUniqueDataFlagsRecursive(instance, mask);
  }
  // The target is visited only if it differs from the current state, so one node is not walked
  // twice.
  if (d->activeTransition && d->targetState && d->targetState != d->currentState) {
    d->targetState->ResetUniqueDataFlagsRecursive(instance, mask);
  }
}

// Unlike the reset above, this touches only the machine and its active states; idle children keep
// their flags.
void BlendSetupStateMachine::SetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask, bool enable) {
  if (enable) {
    instance->EnableObjectFlags(this, mask);
  } else {
    instance->DisableObjectFlags(this, mask);
  }
  const StateMachineUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  if (d->currentState) {
    d->currentState->SetUniqueDataFlagsRecursive(instance, mask, enable);
  }
  if (d->activeTransition && d->targetState && d->targetState != d->currentState) {
    d->targetState->SetUniqueDataFlagsRecursive(instance, mask, enable);
  }
}

void BlendSetupStateMachine::RecursiveCollectActiveNodes(BlendSetupInstance* instance, Array<BlendSetupNode*>& out,
                                                         uint32_t typeId) {
  // The output flag shows that Output ran since the last reset, and a type id of all ones accepts
  // every type. A machine that is not added still passes the call on to its active states, and
  // entries already in the array remain.
  if (instance->GetIsObjectFlagEnabled(this, FLAG_OUTPUT) && (typeId == 0xFFFFFFFFu || GetType() == typeId)) {
    out.Add(this);
  }
  const StateMachineUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  if (d->currentState) {
    d->currentState->RecursiveCollectActiveNodes(instance, out, typeId);
  }
  if (d->activeTransition && d->targetState && d->targetState != d->currentState) {
    d->targetState->RecursiveCollectActiveNodes(instance, out, typeId);
  }
}

}  // namespace AnimKit
