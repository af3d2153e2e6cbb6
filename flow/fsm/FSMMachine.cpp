/*
 * Drives the tags of a state machine and routes events to them. SetEvent passes an event straight
 * to a tag, while SetDeferredEvent parks one name, priority and tag index until Tick posts it and
 * then steps the tags in index order. ResolveEvent turns an event into a target state and prepares
 * the links for it; FindEventTransition searches in the same order but leaves links and tag data
 * alone. The initial state must be set before Init or Reset, and a global state must be registered
 * before a global transition can name it.
 */
#include "flow/fsm/FSMMachine.h"

#include <cstring>

#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"

CFSMMachine::CFSMMachine() {
  for (CZL_FSMTag& tag : m_Tags) tag.m_pMachine = this;
  // Being floating, the global state loses its parent on Exit, so ResolveEvent can hang it below
  // another state the next time.
  m_GlobalState.SetFloating(true);
  AppendState(&m_GlobalState);
  m_GlobalState.SetMachine(this);
}

// The global state is a member and is destroyed before the base list, so its entry goes while the
// state still exists.
CFSMMachine::~CFSMMachine() { Remove(&m_GlobalState); }

bool CFSMMachine::AddState(CFSMState* state) {
  if (state == nullptr) return false;
  if (state->m_pMachine != nullptr && state->m_pMachine != this) {
    FSMCoreLog().Error("CFSMMachine::AddState: State already have a different machine!");
  }
  if (state->m_pParent != nullptr) FSMCoreLog().Error("CFSMMachine::AddState: State can't have a super state!");
  // Binding follows a successful append, so a state that found no room keeps its machine pointer.
  if (!AppendState(state)) return false;
  state->SetMachine(this);
  return true;
}

bool CFSMMachine::AddGlobalState(CFSMState* state) {
  if (state == nullptr) return false;
  if (state->m_pMachine != nullptr && state->m_pMachine != this) {
    FSMCoreLog().Error("CFSMMachine::AddGlobalState: State already have a different machine!");
  }
  if (!m_GlobalStates.AddState(state)) return false;
  state->SetMachine(this);
  return true;
}

CFSMTransition* CFSMMachine::AddGlobalTransition(const char* eventName, FSMCondition condition, CFSMState* target,
                                                 const char* parameter, bool replace, bool keepReturn) {
  if (target == nullptr || !m_GlobalStates.Contains(target)) return nullptr;
  return m_GlobalState.AddTransition(eventName, condition, target, parameter, replace, keepReturn);
}

void CFSMMachine::Init() {
  Reset();
  m_bLockCreated = true;
}

void CFSMMachine::Reset() {
  if (m_pInitialState == nullptr) FSMCoreLog().Error("CFSMMachine::Reset: Where is InitialState?");
  m_iTagCount = 1;
  m_Tags[0].Reset(nullptr, m_pInitialState);
}

bool CFSMMachine::CheckTagIndex(int tagIndex) const {
  if (tagIndex < 0 || tagIndex >= kMaxTags) {
    FSMCoreLog().Error("CFSMMachine: Tag index out of bounds! (%d)", tagIndex);
    return false;
  }
  // With one tag in use, index 1 passes the range test above and is reported here as invalid,
  // while index 5 is already out of bounds.
  if (tagIndex >= m_iTagCount) {
    FSMCoreLog().Error("CFSMMachine: You try to use an invalid tag! (%d)", tagIndex);
    return false;
  }
  return true;
}

bool CFSMMachine::SetEvent(const char* eventName, int priority, int tagIndex) {
  if (!CheckTagIndex(tagIndex)) return false;
  return m_Tags[tagIndex].SetEvent(eventName, priority);
}

bool CFSMMachine::SetDeferredEvent(const char* eventName, int priority, int tagIndex) {
  // Only the fixed range is tested here; Tick compares the index with the tag count when it posts
  // the event.
  if (tagIndex < 0 || tagIndex >= kMaxTags) {
    FSMCoreLog().Error("CFSMMachine: Tag index out of bounds! (%d)", tagIndex);
    return false;
  }
  if (eventName == nullptr) {
    FSMCoreLog().Error("CFSMMachine::SetDeferredEvent: Event is NULL!");
    return false;
  }
  const size_t length = std::strlen(eventName);
  if (length >= static_cast<size_t>(CZL_FSMTag::kTextSize)) {
    FSMCoreLog().Error("CFSMMachine::SetDeferredEvent: Event size too long! (%s)", eventName);
    return false;
  }
  std::lock_guard<std::mutex> guard(m_Lock);
  // A lower number is more urgent and a tie keeps the waiting event: with priority 3 waiting, 3
  // and 5 are refused and 2 replaces it.
  if (m_bDeferredEvent && priority >= m_iDeferredPriority) return false;
  // The name is copied with its terminator, so the caller's text need not live until the next
  // Tick.
  std::memcpy(m_szDeferredEvent, eventName, length + 1);
  m_iDeferredPriority = priority;
  m_iDeferredTag = tagIndex;
  m_bDeferredEvent = true;
  return true;
}

CFSMState* CFSMMachine::GetCurrentState(int tagIndex) const {
  if (!CheckTagIndex(tagIndex)) return nullptr;
  return m_Tags[tagIndex].m_pCurrent;
}

const CZL_FSMTag* CFSMMachine::GetTag(int tagIndex) const {
  return tagIndex >= 0 && tagIndex < kMaxTags ? &m_Tags[tagIndex] : nullptr;
}

const CFSMTransition* CFSMMachine::FindEventTransition(const char* eventName) {
  if (CFSMState* current = m_Tags[0].m_pCurrent) {
    if (const CFSMTransition* transition = current->FindTransition(eventName)) return transition;
  }
  return m_GlobalState.FindTransition(eventName);
}

CFSMState* CFSMMachine::ResolveEvent(const char* eventName, CZL_FSMTag& tag) {
  CFSMState* current = m_Tags[0].m_pCurrent;
  if (current != nullptr) {
    if (CFSMState* target = current->TakeTransition(eventName, tag)) return target;
  }
  // This test looks at names only. It comes first so that an event unknown to the global state
  // leaves its parent link untouched.
  if (!m_GlobalState.HasTransition(eventName)) return nullptr;
  // Hanging the global state below the current state puts it on that state's chain, which
  // TakeTransition uses for common ancestors and parent resolution. The second test keeps the
  // global state from becoming its own parent.
  if (m_GlobalState.m_pParent == nullptr && current != &m_GlobalState) m_GlobalState.m_pParent = current;
  return m_GlobalState.TakeTransition(eventName, tag);
}

bool CFSMMachine::Tick(float elapsed) {
  if (m_bDeferredEvent) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_bDeferredEvent) {
      m_bDeferredEvent = false;
      // The event is used up even when its tag is not in use; it is then reported and dropped, not
      // kept for a later Tick.
      if (m_iDeferredTag < m_iTagCount) {
        m_Tags[m_iDeferredTag].SetEvent(m_szDeferredEvent, m_iDeferredPriority);
      } else {
        FSMCoreLog().Error("CFSMMachine: You try to use an invalid tag! (%d)", m_iDeferredTag);
      }
      m_iDeferredPriority = CZL_FSMTag::kClearedPriority;
    }
  }
  bool progressed = false;
  for (int i = 0; i < m_iTagCount; ++i) {
    m_iSteppingTag = i;
    // The loop does not stop at the first tag that progresses, so a busy tag 0 does not hold back
    // the others.
    if (m_Tags[i].Tick(elapsed)) progressed = true;
  }
  m_iSteppingTag = -1;
  return progressed;
}

// A number argument of an object command: integers as they are, reals truncated toward zero.
static bool FSMMachineCommandNumber(const KIV::GVariant& argument, int* out) {
  switch (argument.GetType()) {
    case KIV::kVariantInt:
    case KIV::kVariantInt64:
    case KIV::kVariantUInt:
    case KIV::kVariantUInt64:
      *out = argument.GetInt();
      return true;
    case KIV::kVariantReal:
    case KIV::kVariantDouble:
    {
      const double value = argument.GetDouble();
      // The bounds apply before truncation, so 2147483647.5 passes and becomes 2147483647, while
      // 2147483648.0 is refused. NaN fails both comparisons, and the negated form turns it away
      // before the cast.
      if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
      *out = static_cast<int>(value);
      return true;
    }
    default:
      return false;
  }
}

int CFSMMachine::ExecuteCommand(const char* command, int argumentCount, const KIV::GVariant* arguments) {
  if (command != nullptr && FSMEventNamesEqual(command, "SetEvent") && arguments != nullptr &&
      (argumentCount == 2 || argumentCount == 3) && arguments[0].GetType() == KIV::kVariantString) {
    int priority = 0;
    int tagIndex = 0;
    // The count is tested before the third argument is read, so two arguments leave the tag index
    // at 0. A priority of 2.7 is posted as 2; an argument that is no number sends the whole
    // command on to IObject.
    if (FSMMachineCommandNumber(arguments[1], &priority) &&
        (argumentCount == 2 || FSMMachineCommandNumber(arguments[2], &tagIndex))) {
      // The result is dropped: an event that SetEvent refuses still answers 1 and does not reach
      // IObject.
      SetEvent(arguments[0].GetString().c_str(), priority, tagIndex);
      return 1;
    }
  }
  return IObject::ExecuteCommand(command, argumentCount, arguments);
}
