/*
 * Holds the state tree and the single steps from which a move between states is made.
 * TakeTransition picks a transition, fills the tag's parameter and package, and sets the parent
 * and return links of the target. Exit then leaves one state, and Enter goes one level down
 * towards the target, so a deep move takes repeated calls. Both touch the machine's update lock
 * and pass property records to its handlers. State lists and transition lists are taken from their
 * pools on first use and given back by the destructors.
 */
#include "flow/fsm/FSMState.h"

#include <cstring>

#include "flow/fsm/FSMMachine.h"
#include "flow/fsm/FSMTag.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"

bool FSMEventNamesEqual(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    char ca = *a;
    char cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    // A shorter name ends the comparison here: "Go" against "GOAL" differs at the third character,
    // the terminator against 'a'.
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

// A transition is a candidate for an event when its name equals the event or is empty.
static bool FSMTransitionIsCandidate(const CFSMTransition& transition, const char* eventName) {
  return transition.m_szEvent == nullptr || transition.m_szEvent[0] == '\0' ||
         FSMEventNamesEqual(transition.m_szEvent, eventName);
}

// --- CFSMStateList

CFSMStateList::~CFSMStateList() {
  if (m_pStates != nullptr) {
    if (FSMStateListPool* pool = m_pStates->GetPool()) pool->Release(m_pStates);
  }
  m_pStates = nullptr;
}

bool CFSMStateList::AppendState(CFSMState* state) {
  // The list is taken on the first append, so a state without sub-states uses up none of the
  // pool's lists.
  if (m_pStates == nullptr) {
    FSMStateListPool* pool = GetFSMStateListPool();
    m_pStates = pool != nullptr ? pool->Acquire() : nullptr;
  }
  if (m_pStates == nullptr || m_pStates->Append(state) == nullptr) {
    FSMCoreLog().Error("CFSMStateList::AddState: Out of memory!");
    return false;
  }
  return true;
}

bool CFSMStateList::AddState(CFSMState* state) { return AppendState(state); }

bool CFSMStateList::Remove(CFSMState* state) { return m_pStates != nullptr && m_pStates->Remove(state); }

bool CFSMStateList::Contains(const CFSMState* state) const {
  return m_pStates != nullptr && m_pStates->FindIf([&](CFSMState* s) { return s == state; }) != nullptr;
}

int CFSMStateList::GetStateCount() const { return m_pStates != nullptr ? m_pStates->Count() : 0; }

// --- CFSMState

CFSMState::CFSMState() : m_InformationsPackage("InformationsPackage") {}

CFSMState::~CFSMState() {
  if (m_pTransitions != nullptr) {
    if (FSMTransitionPool* pool = m_pTransitions->GetPool()) pool->Release(m_pTransitions);
  }
  m_pTransitions = nullptr;
  m_InformationsPackage.Reset();
}

bool CFSMState::AddState(CFSMState* child) {
  if (child == nullptr) return false;
  if (child->m_pMachine != nullptr && child->m_pMachine != m_pMachine) {
    FSMCoreLog().Error("CFSMState::AddState: State already have a differentmachine!");
  }
  if (child->m_pParent != nullptr) FSMCoreLog().Error("CFSMState::AddState: State already have a super state!");
  if (!AppendState(child)) return false;
  // While this state has no machine yet, the child gets none either; SetMachine passes the machine
  // down once this state is bound.
  child->SetMachine(m_pMachine);
  child->m_pParent = this;
  return true;
}

void CFSMState::OnTransition(const char* /*eventName*/, bool /*throughParent*/, CFSMState* /*target*/) {}
void CFSMState::OnEnter(const char* /*parameter*/, DynamicMetadataClass* /*package*/) {}
void CFSMState::OnExit() {}
void CFSMState::OnExited() {}
void CFSMState::Update(float /*elapsed*/) {}

CFSMState* CFSMState::ResolveTarget(const char* eventName) {
  return m_pParent != nullptr && m_pParent != this ? m_pParent->ResolveTarget(eventName) : nullptr;
}

void CFSMState::SetMachine(CFSMMachine* machine) {
  // A state already bound to this machine ends the walk here, and its sub-states are not visited
  // again.
  if (m_pMachine == machine) return;
  if (m_pMachine != nullptr) FSMCoreLog().Error("CFSMState::SetMachine: Machine already present!");
  m_pMachine = machine;
  if (m_pStates == nullptr) return;
  for (FSMStateListPool::Entry* e = m_pStates->GetFirst(); e != nullptr; e = e->next) {
    if (e->value != nullptr && e->value != this) e->value->SetMachine(machine);
  }
}

void CFSMState::SetNameHash(const char* name) { m_uNameHash = KIV::Hash32(name != nullptr ? name : ""); }

CFSMTransition* CFSMState::AppendTransition(const CFSMTransition& record, bool replace) {
  if (record.m_szParam != nullptr && std::strlen(record.m_szParam) >= static_cast<size_t>(kParamTextSize)) {
    FSMCoreLog().Error("CFSMState::AddTransition: Parameter size too long! (%s)", record.m_szParam);
    return nullptr;
  }
  if (replace && m_pTransitions != nullptr) {
    // The comparison is exact although events match in any case, so replacing "Go" leaves a
    // transition named "GO" in place. Both adders store an empty text for a null name, which
    // strcmp relies on.
    m_pTransitions->RemoveIf([&](const CFSMTransition& t) { return std::strcmp(t.m_szEvent, record.m_szEvent) == 0; });
  }
  if (m_pTransitions == nullptr) {
    FSMTransitionPool* pool = GetFSMTransitionPool();
    m_pTransitions = pool != nullptr ? pool->Acquire() : nullptr;
    if (m_pTransitions == nullptr) {
      FSMCoreLog().Error("CFSMState::AddTransition: Out of memory!");
      return nullptr;
    }
  }
  CFSMTransition* added = m_pTransitions->Append(record);
  if (added == nullptr) FSMCoreLog().Error("CFSMState::AddTransition: Out of memory!");
  return added;
}

CFSMTransition* CFSMState::AddTransition(const char* eventName, FSMCondition condition, CFSMState* target,
                                         const char* parameter, bool replace, bool keepReturn) {
  // Name and parameter are stored as pointers, so both texts must outlive the transition.
  const CFSMTransition record{eventName != nullptr ? eventName : "", parameter, condition, nullptr, 0, target,
                              CFSMTransition::kDirect, keepReturn};
  return AppendTransition(record, replace);
}

CFSMTransition* CFSMState::AddTransitionEx(const char* eventName, FSMConditionEx condition, CFSMState* target,
                                           uintptr_t userValue, const char* parameter, bool replace,
                                           bool keepReturn) {
  // The extended condition decides alone: it is tested before the plain one, which stays unset.
  const CFSMTransition record{eventName != nullptr ? eventName : "", parameter, nullptr, condition, userValue,
                              target, CFSMTransition::kDirect, keepReturn};
  return AppendTransition(record, replace);
}

const CFSMTransition* CFSMState::FindTransition(const char* eventName) {
  if (m_pTransitions == nullptr) return nullptr;
  // The first match wins, so an unconditional transition with an empty name hides those added
  // after it. Conditions also run for FindEventTransition, where no transition is taken.
  for (FSMTransitionPool::Entry* e = m_pTransitions->GetFirst(); e != nullptr; e = e->next) {
    const CFSMTransition& t = e->value;
    if (!FSMTransitionIsCandidate(t, eventName)) continue;
    if (t.m_pConditionEx != nullptr) {
      if (t.m_pConditionEx(this, eventName, t.m_uUserValue)) return &t;
    } else if (t.m_pCondition == nullptr || t.m_pCondition(this)) {
      return &t;
    }
  }
  return nullptr;
}

bool CFSMState::HasTransition(const char* eventName) const {
  return m_pTransitions != nullptr &&
         m_pTransitions->FindIf([&](const CFSMTransition& t) { return FSMTransitionIsCandidate(t, eventName); }) !=
             nullptr;
}

int CFSMState::GetTransitionCount() const { return m_pTransitions != nullptr ? m_pTransitions->Count() : 0; }

bool CFSMState::IsOnChainOf(const CFSMState* other) const {
  int depth = 0;
  // The walk goes up from other: with A above B above C, A is on the chain of C, but C is not on
  // the chain of A. A state that is its own parent ends the walk.
  for (const CFSMState* s = other; s != nullptr && depth < kMaxDepth; s = s->m_pParent, ++depth) {
    if (s == this) return true;
    if (s->m_pParent == s) break;
  }
  return false;
}

bool CFSMState::StaysInside(const CFSMTransition* transition) const {
  // A transition without a target leads to the return state and counts as leaving, wherever that
  // state lies.
  if (transition == nullptr || transition->m_pTarget == nullptr) return false;
  return transition->m_pTarget->m_bFloating || IsOnChainOf(transition->m_pTarget);
}

CFSMState* CFSMState::FindCommonAncestor(const CFSMState* other) const {
  if (other == nullptr) return nullptr;
  int depth = 0;
  // For two siblings B and C below A, B is not on C's chain but A is, so A is the answer. If one
  // state lies above the other, the upper one is returned.
  for (const CFSMState* s = this; s != nullptr && depth < kMaxDepth; s = s->m_pParent, ++depth) {
    if (s->IsOnChainOf(other)) return const_cast<CFSMState*>(s);
    if (s->m_pParent == s) break;
  }
  return nullptr;
}

CFSMState* CFSMState::TakeTransition(const char* eventName, CZL_FSMTag& tag) {
  const CFSMTransition* transition = FindTransition(eventName);
  if (transition == nullptr) return nullptr;
  // A transition without a parameter leaves the tag's text as it was.
  if (transition->m_szParam != nullptr) {
    // The length was checked when the transition was added.
    std::strncpy(tag.m_szParam, transition->m_szParam, CZL_FSMTag::kTextSize - 1);
    tag.m_szParam[CZL_FSMTag::kTextSize - 1] = '\0';
  }
  tag.m_pPackage = &m_InformationsPackage;
  const bool throughParent = transition->m_eKind == CFSMTransition::kThroughParent;
  CFSMState* target = throughParent ? ResolveTarget(eventName) : transition->m_pTarget;
  // The return state also steps in when the parent chain gives no answer. If there is none either,
  // the result is null although a transition matched, and ResolveEvent goes on to the global
  // state.
  if (target == nullptr) target = m_pReturnState;
  // Enter reaches a target only through its parent links, so a floating target that shares no
  // ancestor with this state is hung below it.
  if (target != nullptr && target->m_bFloating && FindCommonAncestor(target) == nullptr) target->m_pParent = this;
  // A transition to the state itself changes nothing but the call below: the state keeps the return
  // state it was entered with.
  if (!transition->m_bKeepReturn && target != nullptr && target != m_pParent && target != this) {
    target->m_pReturnState = this;
  }
  // The hook runs last, so it sees the final target with its parent and return links already set.
  OnTransition(eventName, throughParent, target);
  return target;
}

void CFSMState::Exit() {
  CFSMMachine* machine = m_pMachine;
  if (machine != nullptr) machine->m_PropertyMng.HandRecords(this, m_PropertyRecords, IFSMPropertyHandler::kBeforeExit);
  // The lock is released before OnExit, so the hook already finds updates enabled. Only the state
  // that holds the lock can release it here.
  if (m_pMachine != nullptr && m_pMachine->m_pUpdateLockHolder == this) {
    m_pMachine->m_pUpdateLockHolder = nullptr;
    m_pMachine->m_bUpdatesEnabled = true;
  }
  OnExit();
  // The parent is dropped after OnExit, which can still read it. A caller that needs the old
  // parent must fetch it before calling Exit.
  if (m_bFloating) m_pParent = nullptr;
  if (machine != nullptr) machine->m_PropertyMng.HandRecords(this, m_PropertyRecords, IFSMPropertyHandler::kAfterExit);
}

CFSMState* CFSMState::Enter(CFSMState* current, const char* parameter, DynamicMetadataClass* package) {
  CFSMState* level = this;
  int depth = 0;
  // Climbs from the target to the level directly below current. With A above B above C, calls on C
  // enter A from null, B from A and C from B; from C itself the climb runs off the top and gives
  // null.
  while (level != nullptr && level->m_pParent != current) {
    if (level->m_pParent == level || ++depth >= kMaxDepth) return nullptr;
    level = level->m_pParent;
  }
  if (level == nullptr) return nullptr;
  CFSMMachine* machine = m_pMachine;
  if (machine != nullptr) {
    // Handlers are told the final target at each level, while the records they get belong to the
    // level being entered.
    machine->m_PropertyMng.OnStateEntering(this);
    machine->m_PropertyMng.HandRecords(level, level->m_PropertyRecords, IFSMPropertyHandler::kBeforeEntry);
  }
  // The flag is read from the target, not from the level, so updates stop with the first level on
  // the way down. A lock that is already held stays with its holder.
  if (m_bUpdateLock && m_pMachine != nullptr && m_pMachine->m_pUpdateLockHolder == nullptr) {
    m_pMachine->m_pUpdateLockHolder = this;
    m_pMachine->m_bUpdatesEnabled = false;
  }
  level->OnEnter(parameter != nullptr ? parameter : "", package);
  if (machine != nullptr) machine->m_PropertyMng.HandRecords(level, level->m_PropertyRecords, IFSMPropertyHandler::kAfterEntry);
  return level;
}
