#pragma once
// The states of the hierarchical state machine (CFSMMachine).
//
// CFSMStateList is an IObject that holds a list of states; CFSMState is a state with named
// transitions, a parent state, its machine and hooks for entry, exit and update. States are created
// and owned by whoever builds the machine; lists hold plain references. Transition records and state
// lists come from the fixed pools (FSMPools.h): a full pool is reported and the operation stops.
//
// Event names are compared ignoring the case of ASCII letters; a transition with an empty event name
// is taken by any event. A transition without a target leads back to the source's return state: the
// state from which the source was last entered.
#include <cstdint>

#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/fsm/FSMPools.h"
#include "genericlib/IObject.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CFSMMachine;
class CFSMState;
class CZL_FSMTag;

// Conditions of transitions: of the source state, and the extended form that also receives the event
// name and the transition's user value.
using FSMCondition = bool (*)(CFSMState* source);
using FSMConditionEx = bool (*)(CFSMState* source, const char* eventName, uintptr_t userValue);

struct CFSMTransition {
  // A transition names its target, or resolves it through the parent chain (ResolveTarget).
  enum Kind : KIV::int32 { kDirect = 0, kThroughParent = 1 };

  const char* m_szEvent;  // the caller's text, not copied ("" matches any event)
  const char* m_szParam;  // copied into the tag when taken; may be null
  FSMCondition m_pCondition;
  FSMConditionEx m_pConditionEx;
  uintptr_t m_uUserValue;
  CFSMState* m_pTarget;  // null: the source's return state
  KIV::int32 m_eKind;
  bool m_bKeepReturn;  // false: taking it records the source as the target's return state
};

class CFSMStateList : public IObject {
 public:
  CFSMStateList() = default;
  CFSMStateList(const CFSMStateList&) = delete;
  CFSMStateList& operator=(const CFSMStateList&) = delete;
  // Gives the list back to the pool.
  ~CFSMStateList() override;

  // Appends the state; false ("Out of memory!") when the pool has no list or entry left.
  virtual bool AddState(CFSMState* state);
  // Takes the state's entry out; false when it is not listed.
  bool Remove(CFSMState* state);
  bool Contains(const CFSMState* state) const;
  int GetStateCount() const;
  // The states in order (null when none was ever added).
  const FSMStateListPool::List* GetStates() const { return m_pStates; }

 protected:
  bool AppendState(CFSMState* state);

  FSMStateListPool::List* m_pStates = nullptr;
};

class CFSMState : public CFSMStateList {
 public:
  // Names longer than this do not fit the tag's parameter text.
  static constexpr int kParamTextSize = 32;

  CFSMState();
  // Releases the transition list and clears the information package.
  ~CFSMState() override;

  // Adds a sub-state: binds it to this state's machine and makes this state its parent.
  bool AddState(CFSMState* child) override;

  // Called on the source state when it takes a transition.
  virtual void OnTransition(const char* eventName, bool throughParent, CFSMState* target);
  // Entry with the transition's parameter text and the information package of the source state
  // (null for the machine's first entry).
  virtual void OnEnter(const char* parameter, DynamicMetadataClass* package);
  virtual void OnExit();
  // Called at the start of the tag step that follows this state's exit.
  virtual void OnExited();
  virtual void Update(float elapsed);
  // The target of a transition that resolves through the parent chain: the parent's answer; none at
  // the top.
  virtual CFSMState* ResolveTarget(const char* eventName);

  // Binds the state and its sub-states to the machine ("Machine already present!" when another one
  // was set; the new machine is stored all the same).
  void SetMachine(CFSMMachine* machine);
  CFSMMachine* GetMachine() const { return m_pMachine; }
  CFSMState* GetParent() const { return m_pParent; }
  bool IsFloating() const { return m_bFloating; }
  void SetFloating(bool floating) { m_bFloating = floating; }
  bool HasUpdateLock() const { return m_bUpdateLock; }
  void SetUpdateLock(bool updateLock) { m_bUpdateLock = updateLock; }
  CFSMState* GetReturnState() const { return m_pReturnState; }
  void SetNameHash(const char* name);
  KIV::uint32 GetNameHash() const { return m_uNameHash; }

  // Appends a transition record (after removing every transition of exactly this event name when
  // replace is set). Null, and nothing added, when the pool is exhausted or the parameter does not
  // fit the tag's parameter text (31 characters).
  CFSMTransition* AddTransition(const char* eventName, FSMCondition condition, CFSMState* target,
                                const char* parameter, bool replace, bool keepReturn);
  CFSMTransition* AddTransitionEx(const char* eventName, FSMConditionEx condition, CFSMState* target,
                                  uintptr_t userValue, const char* parameter, bool replace, bool keepReturn);
  // The first transition whose name matches the event and whose condition passes, in the order added.
  const CFSMTransition* FindTransition(const char* eventName);
  // Whether a transition's name matches (conditions are not evaluated).
  bool HasTransition(const char* eventName) const;
  int GetTransitionCount() const;
  // Whether taking the transition keeps the machine inside this state: its target is floating, or
  // is this state or below it.
  bool StaysInside(const CFSMTransition* transition) const;
  // The nearest state of this state's parent chain (itself included) that is also on the other's.
  CFSMState* FindCommonAncestor(const CFSMState* other) const;
  // Whether this state is other or one of its ancestors.
  bool IsOnChainOf(const CFSMState* other) const;

  DynamicMetadataClass& GetInformationsPackage() { return m_InformationsPackage; }
  // The property records that the machine's property handlers see around the state's entry and exit
  // (not owned).
  KIV::CGrowableArray<void*>& GetPropertyRecords() { return m_PropertyRecords; }

  // Parent chains are never deeper than this; a longer walk is a broken chain and stops.
  static constexpr int kMaxDepth = 256;

 protected:
  friend class CFSMMachine;
  friend class CZL_FSMTag;

  // Taking a transition for the event: the target (null when none matched), with the tag's
  // parameter text and package filled.
  CFSMState* TakeTransition(const char* eventName, CZL_FSMTag& tag);
  // One level of a transition.
  void Exit();
  // Called on the target: enters the next level towards it from current and answers that level (null
  // when current is not on the target's chain).
  CFSMState* Enter(CFSMState* current, const char* parameter, DynamicMetadataClass* package);
  CFSMTransition* AppendTransition(const CFSMTransition& record, bool replace);

  DynamicMetadataClass m_InformationsPackage;
  CFSMMachine* m_pMachine = nullptr;
  CFSMState* m_pParent = nullptr;
  bool m_bFloating = false;
  bool m_bUpdateLock = false;
  FSMTransitionPool::List* m_pTransitions = nullptr;
  CFSMState* m_pReturnState = nullptr;
  KIV::uint32 m_uNameHash = 0;
  KIV::CGrowableArray<void*> m_PropertyRecords;
};

// ASCII case-insensitive equality of event names (null reads as "").
bool FSMEventNamesEqual(const char* a, const char* b);
