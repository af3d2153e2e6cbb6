#pragma once
// CZL_FSMTag: one thread of execution of a CFSMMachine: its current (innermost active) state, its
// pending event and the progress of the transition under way.
//
// A transition moves one level per Tick: the exits from the current state up to the common ancestor
// of the current and the target state, then the entries down to the target. In the idle phase a Tick
// takes the pending event or, without one, runs the update walk (outermost active state first).
//
// Events are texts of at most 31 characters with a priority (lower is more urgent). A pending event
// is replaced only by a strictly more urgent one; on equal priorities the first posted stays.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CFSMMachine;
class CFSMState;
class DynamicMetadataClass;

class CZL_FSMTag {
 public:
  enum Phase : KIV::int32 { kIdle = 0, kExiting = 1, kEntering = 2 };
  static constexpr int kTextSize = 32;  // 31 characters and the terminator
  static constexpr int kClearedPriority = 4;
  static constexpr int kScratchCapacity = 32;

  CZL_FSMTag() = default;
  CZL_FSMTag(const CZL_FSMTag&) = delete;
  CZL_FSMTag& operator=(const CZL_FSMTag&) = delete;
  virtual ~CZL_FSMTag();

  // Posts an event. False (with "Event is NULL!" or "Event size too long!") for a missing name or one
  // of 32 characters or more, and false when a pending event is at least as urgent.
  bool SetEvent(const char* eventName, int priority);
  // One step (see above); true when the tag made progress.
  bool Tick(float elapsed);
  // Puts the tag into the entering phase from current towards target, with no event, no parameter
  // and no package.
  void Reset(CFSMState* current, CFSMState* target);
  void ClearEvent();

  Phase GetPhase() const { return m_ePhase; }
  CFSMState* GetCurrentState() const { return m_pCurrent; }
  CFSMState* GetTargetState() const { return m_pTarget; }
  CFSMState* GetCommonAncestor() const { return m_pCommonAncestor; }
  const char* GetParameter() const { return m_szParam; }
  const char* GetPendingEvent() const { return m_szEvent; }
  int GetPendingPriority() const { return m_iPriority; }
  bool HasPendingEvent() const { return m_szEvent[0] != '\0'; }
  int GetScratchCapacity() const { return m_Scratch.Capacity(); }

 private:
  friend class CFSMMachine;
  friend class CFSMState;

  void UpdateActiveStates(float elapsed);
  // The transition under way is over (or abandoned): back to idle.
  void FinishTransition();

  CFSMMachine* m_pMachine = nullptr;
  Phase m_ePhase = kIdle;
  CFSMState* m_pCurrent = nullptr;
  CFSMState* m_pTarget = nullptr;
  char m_szParam[kTextSize] = {};
  CFSMState* m_pCommonAncestor = nullptr;
  CFSMState* m_pAwaitingExited = nullptr;
  char m_szEvent[kTextSize] = {};
  int m_iPriority = kClearedPriority;
  DynamicMetadataClass* m_pPackage = nullptr;
  KIV::CGrowableArray<CFSMState*> m_Scratch;
};
