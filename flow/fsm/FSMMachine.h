#pragma once
// CFSMMachine: the hierarchical state machine of the game flow (the game director runs on it; each
// game-flow state hangs a menu machine below it).
//
// The machine holds its top-level states, a list of global states and the global state: a floating
// state, added to the machine's own states, that carries the global transitions, which are tried when
// the current state has none for an event. The owner adds the states, their transitions and the
// initial state, calls Init, and then calls Tick each frame until it returns false: a whole transition
// completes within the frame and the active states then receive one update.
//
// The machine runs on the main thread. Only the deferred event (SetDeferredEvent), which the next
// Tick posts, may come from another thread; it is guarded by the machine's lock.
#include <cstdint>
#include <mutex>

#include "flow/fsm/FSMPropertyMng.h"
#include "flow/fsm/FSMState.h"
#include "flow/fsm/FSMTag.h"

class CFSMMachine : public CFSMStateList {
 public:
  static constexpr int kMaxTags = 5;

  CFSMMachine();
  // Takes the global state out of the machine's own list.
  ~CFSMMachine() override;

  // Adds a top-level state and binds it (with its sub-states) to the machine.
  bool AddState(CFSMState* state) override;
  // Reset, then the lock is marked created.
  virtual void Init();
  // Tag 0 enters the initial state from nothing, level by level ("Where is InitialState?" without
  // one); one tag.
  virtual void Reset();

  void SetInitialState(CFSMState* state) { m_pInitialState = state; }
  CFSMState* GetInitialState() const { return m_pInitialState; }

  bool AddGlobalState(CFSMState* state);
  // Adds the transition to the global state when target is one of the global states; otherwise
  // nothing (null).
  CFSMTransition* AddGlobalTransition(const char* eventName, FSMCondition condition, CFSMState* target,
                                      const char* parameter, bool replace, bool keepReturn);
  bool IsGlobalState(const CFSMState* state) const { return m_GlobalStates.Contains(state); }

  // Posts an event to a tag. False, and nothing posted, for a tag index that is not below 5 ("Tag
  // index out of bounds!") or not below the tag count ("You try to use an invalid tag!"), and when the
  // tag refuses the event.
  bool SetEvent(const char* eventName, int priority, int tagIndex);
  // The same for the next Tick, from any thread. A deferred event already waiting is replaced only by
  // a more urgent one. False for a bad name or tag index, or when refused.
  bool SetDeferredEvent(const char* eventName, int priority, int tagIndex);
  // The tag's current state; null for a bad tag index (with the diagnostics of SetEvent).
  CFSMState* GetCurrentState(int tagIndex) const;
  // The transition the event would take from tag 0's current state, else from the global state;
  // conditions are evaluated, nothing changes.
  const CFSMTransition* FindEventTransition(const char* eventName);
  // One step of every tag; true when any tag made progress.
  bool Tick(float elapsed);

  // "SetEvent" (any case) with a text and a number (priority, tag 0), or a text and two numbers
  // (priority, tag index); reals are truncated toward zero. Anything else goes to IObject.
  int ExecuteCommand(const char* command, int argumentCount, const KIV::GVariant* arguments) override;

  CFSMState* GetGlobalState() { return &m_GlobalState; }
  const CFSMStateList& GetGlobalStates() const { return m_GlobalStates; }
  int GetTagCount() const { return m_iTagCount; }
  const CZL_FSMTag* GetTag(int tagIndex) const;
  // The tag being stepped by Tick, -1 outside it.
  int GetSteppingTag() const { return m_iSteppingTag; }
  bool AreUpdatesEnabled() const { return m_bUpdatesEnabled; }
  CZL_FSMPropertyMng& GetPropertyMng() { return m_PropertyMng; }
  CFSMState* GetUpdateLockHolder() const { return m_pUpdateLockHolder; }
  bool IsLockCreated() const { return m_bLockCreated; }

 private:
  friend class CFSMState;
  friend class CZL_FSMTag;

  bool CheckTagIndex(int tagIndex) const;
  // The target of an event (Algorithms of the core): tag 0's current state first, then the global
  // state; the tag receives the parameter text and package of the transition taken.
  CFSMState* ResolveEvent(const char* eventName, CZL_FSMTag& tag);

  CZL_FSMPropertyMng m_PropertyMng;
  CZL_FSMTag m_Tags[kMaxTags];
  int m_iSteppingTag = -1;
  int m_iTagCount = 1;
  CFSMState* m_pInitialState = nullptr;
  CFSMStateList m_GlobalStates;
  CFSMState m_GlobalState;
  std::mutex m_Lock;
  bool m_bLockCreated = false;
  bool m_bDeferredEvent = false;
  bool m_bUpdatesEnabled = true;
  char m_szDeferredEvent[CZL_FSMTag::kTextSize] = {};
  int m_iDeferredPriority = CZL_FSMTag::kClearedPriority;
  int m_iDeferredTag = 0;
  CFSMState* m_pUpdateLockHolder = nullptr;
};
