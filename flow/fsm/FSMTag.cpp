/*
 * Posts events to a state machine tag and carries out the transitions they cause. Tick lets the
 * machine resolve the pending event into a target; Exit and Enter calls then walk m_pCurrent up to
 * the common ancestor and down to that target. The parameter and the package are handed to each
 * Enter and dropped when the transition ends. Reset reserves the scratch list that the update walk
 * fills.
 */
#include "flow/fsm/FSMTag.h"

#include <cstring>

#include "flow/fsm/FSMMachine.h"
#include "flow/fsm/FSMState.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"

CZL_FSMTag::~CZL_FSMTag() { m_Scratch.Free(); }

void CZL_FSMTag::ClearEvent() {
  m_szEvent[0] = '\0';
  m_iPriority = kClearedPriority;
}

bool CZL_FSMTag::SetEvent(const char* eventName, int priority) {
  if (eventName == nullptr) {
    FSMCoreLog().Error("CZL_FSMTag::SetEvent: Event is NULL!");
    return false;
  }
  const size_t length = std::strlen(eventName);
  if (length >= static_cast<size_t>(kTextSize)) {
    // Cutting the name would post another event than the one asked for.
    FSMCoreLog().Error("CZL_FSMTag::SetEvent: Event size too long! (%s)", eventName);
    return false;
  }
  // With priority 2 pending, a post at 2 or 3 is refused and one at 1 overwrites it.
  if (HasPendingEvent() && priority >= m_iPriority) return false;
  std::memcpy(m_szEvent, eventName, length + 1);
  m_iPriority = priority;
  return true;
}

void CZL_FSMTag::Reset(CFSMState* current, CFSMState* target) {
  ClearEvent();
  m_pCommonAncestor = nullptr;
  m_pAwaitingExited = nullptr;
  m_pCurrent = current;
  m_pTarget = target;
  m_szParam[0] = '\0';
  m_pPackage = nullptr;
  // Exits are skipped: the states held before get neither Exit nor an OnExited still owed.
  m_ePhase = kEntering;
  m_Scratch.Reserve(kScratchCapacity);
}

void CZL_FSMTag::FinishTransition() {
  m_ePhase = kIdle;
  m_pTarget = nullptr;
  m_pCommonAncestor = nullptr;
  m_szParam[0] = '\0';
  m_pPackage = nullptr;
}

bool CZL_FSMTag::Tick(float elapsed) {
  // A state change may reach what the render side draws: a held render goes first.
  if (m_ePhase != kIdle || m_pAwaitingExited != nullptr || HasPendingEvent()) KIV::CEngine::FinishHeldRender();
  if (m_pAwaitingExited != nullptr) {
    CFSMState* exited = m_pAwaitingExited;
    // OnExited comes one Tick after Exit: when A and its parent B are both left, the second Tick
    // calls A's OnExited, then B's Exit.
    m_pAwaitingExited = nullptr;
    exited->OnExited();
  }

  switch (m_ePhase) {
    case kIdle: {
      if (HasPendingEvent() && m_pMachine != nullptr) {
        // The name is copied: the states called while resolving may post again.
        char eventName[kTextSize];
        std::memcpy(eventName, m_szEvent, sizeof(eventName));
        m_pTarget = m_pMachine->ResolveEvent(eventName, *this);
        ClearEvent();
        if (m_pTarget != nullptr) {
          m_pCommonAncestor = m_pCurrent != nullptr ? m_pCurrent->FindCommonAncestor(m_pTarget) : nullptr;
          m_ePhase = kExiting;
          return true;
        }
        m_szParam[0] = '\0';
        m_pPackage = nullptr;
      }
      if (m_pCurrent != nullptr && m_pMachine != nullptr && m_pMachine->AreUpdatesEnabled()) UpdateActiveStates(elapsed);
      return false;
    }

    case kExiting: {
      // The common ancestor itself stays active; without one, the exits go on until no state is
      // left.
      if (m_pCommonAncestor == m_pCurrent || m_pCurrent == nullptr) {
        m_ePhase = kEntering;
        return true;
      }
      if (HasPendingEvent()) FSMCoreLog().Error("CZL_FSMTag::Tick: SetEvent during exit (%s)", m_szEvent);
      CFSMState* leaving = m_pCurrent;
      CFSMState* parent = leaving->GetParent();
      // A root may name itself as its parent; unless that counts as null, the exits would never
      // run out.
      if (parent == leaving) parent = nullptr;
      m_pAwaitingExited = leaving;
      leaving->Exit();
      m_pCurrent = parent;
      return true;
    }

    case kEntering: {
      if (m_pTarget == m_pCurrent || m_pTarget == nullptr) {
        FinishTransition();
        return true;
      }
      // Drops what the exits or the previous Enter posted. An event posted by the last Enter
      // survives, because the finishing Tick returns before this line.
      ClearEvent();
      CFSMState* entered = m_pTarget->Enter(m_pCurrent, m_szParam, m_pPackage);
      if (entered == nullptr) {
        // Only a parent chain changed under a running transition gets here: the target cannot be
        // reached from the current state, so the transition is abandoned where it stands.
        FSMCoreLog().Error("CZL_FSMTag::Tick: target state unreachable, transition abandoned");
        FinishTransition();
        return true;
      }
      m_pCurrent = entered;
      return true;
    }
  }
  return false;
}

void CZL_FSMTag::UpdateActiveStates(float elapsed) {
  m_Scratch.Clear();
  int depth = 0;
  for (CFSMState* s = m_pCurrent; s != nullptr && depth < CFSMState::kMaxDepth; ++depth) {
    m_Scratch.PushBack(s);
    CFSMState* parent = s->GetParent();
    if (parent == s) break;
    s = parent;
  }
  // The list runs from the innermost state outwards, so C, B, A is updated as A, B, C.
  for (int i = m_Scratch.Count() - 1; i >= 0; --i) m_Scratch[i]->Update(elapsed);
  m_Scratch.Clear();
}
