#pragma once
// The state machine every AI component owns: states named by a 64-bit identifier (Hash64 of the
// state name), each with an ordered list of transitions that name their target state.
//
// The machine enters and leaves states through Enter/Exit, which run the states' OnEnter/OnExit;
// Action runs Update once per tick. The base EvaluateTransitions walks the transitions in order
// (NextState): the first whose Condition holds has its OnTaken run and names the next state; the
// empty identifier means "stay".
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace NET {
class BitStream;
class BitRun;
}

class GameFSMTransition {
 public:
  GameFSMTransition() = default;
  explicit GameFSMTransition(const CObjectId& target) : m_TargetId(target) {}
  GameFSMTransition(const GameFSMTransition&) = delete;
  GameFSMTransition& operator=(const GameFSMTransition&) = delete;
  virtual ~GameFSMTransition() = default;

  virtual bool Condition() = 0;
  virtual void OnTaken() {}
  // Subclasses store their links and set the target.
  virtual void Init(void* component, void* physics, void* playComponent) {
    (void)component;
    (void)physics;
    (void)playComponent;
  }

  const CObjectId& GetTargetId() const { return m_TargetId; }
  void SetTargetId(const CObjectId& target) { m_TargetId = target; }

 protected:
  CObjectId m_TargetId;
};

class GameFSMState {
 public:
  GameFSMState() = default;
  explicit GameFSMState(const CObjectId& name) : m_NameId(name) {}
  GameFSMState(const GameFSMState&) = delete;
  GameFSMState& operator=(const GameFSMState&) = delete;
  // Deletes the transitions of the list.
  virtual ~GameFSMState();

  virtual void OnEnter() {}
  virtual void OnExit() {}
  virtual void OnStartSignal() {}
  virtual void Update() = 0;
  // The next state, or the empty identifier to stay. Overrides test their own conditions first and
  // fall back to NextState.
  virtual CObjectId EvaluateTransitions() { return NextState(); }
  virtual void WriteState(NET::BitStream& stream) { (void)stream; }
  // The record into a run of the machine's owner: by default the run is flushed and WriteState
  // writes to its stream; a state gathering its fields in the run writes the same bits.
  virtual void WriteFields(NET::BitRun& run);
  virtual void ReadState(const NET::BitStream& stream) { (void)stream; }
  // Subclasses store their links, set their name and create their transitions.
  virtual void Init(void* component, void* physics, void* playComponent) {
    (void)component;
    (void)physics;
    (void)playComponent;
  }

  void Enter() { OnEnter(); }
  void Exit() { OnExit(); }
  void Action() { Update(); }
  // The base walk over the transitions.
  CObjectId NextState();

  // Takes ownership; a null transition is refused.
  bool AddTransition(GameFSMTransition* transition);
  void ClearTransitions();
  int GetTransitionCount() const { return m_Transitions.Count(); }

  const CObjectId& GetNameId() const { return m_NameId; }
  void SetNameId(const CObjectId& name) { m_NameId = name; }
  const CObjectId& GetPreviousStateId() const { return m_PreviousStateId; }
  void SetPreviousStateId(const CObjectId& id) { m_PreviousStateId = id; }

 protected:
  CObjectId m_NameId;
  CObjectId m_PreviousStateId;
  KIV::CGrowableArray<GameFSMTransition*> m_Transitions;
};

class GameFSM {
 public:
  static constexpr KIV::uint8 kNoState = 255;

  GameFSM() = default;
  GameFSM(const GameFSM&) = delete;
  GameFSM& operator=(const GameFSM&) = delete;
  ~GameFSM() { Clear(); }

  // Takes ownership; the order numbers the states for the state record. A null state, or one the
  // machine holds already, is refused.
  bool AddState(GameFSMState* state);
  // The empty identifier for a null or empty name, else the name's hash; then SetState.
  void ForceState(const char* name);
  // Nothing when disabled or when the current state has the id already; an id no state has leaves
  // the machine without a current state (and the old state gets no Exit).
  void SetState(const CObjectId& id);
  void ChangeState(const CObjectId& id) { SetState(id); }
  // The current state's Update, then its EvaluateTransitions; a non-empty answer changes the state.
  void Tick();
  void Step() { Tick(); }
  // Deletes every state.
  void Clear();

  GameFSMState* FindState(const CObjectId& id) const;
  GameFSMState* GetCurrentState() const { return m_pCurrent; }
  int GetStateCount() const { return m_States.Count(); }
  bool IsEnabled() const { return m_bEnabled; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  // The current state's index (255 for none), then its own record.
  bool WriteCurrentState(NET::BitStream& stream) const;
  // The same into a run the owner writes its own fields in.
  void WriteCurrentState(NET::BitRun& run) const;
  // Selects the indexed state without entering it (255: none), then reads its record. An index
  // beyond the states selects none, reads no record and marks the stream failed.
  bool ReadCurrentState(const NET::BitStream& stream);
  // The current state becomes the indexed one, without Enter or Exit; an index outside the states
  // (255 among them) leaves the machine without a current state.
  void SelectState(KIV::int8 index);

 private:
  int IndexOf(const GameFSMState* state) const;
  int IndexOfId(const CObjectId& id) const;
  // The indexed state becomes the current one (none outside the states), its index kept with it.
  void SetCurrent(int index);

  KIV::CGrowableArray<GameFSMState*> m_States;
  GameFSMState* m_pCurrent = nullptr;
  // m_pCurrent's index in m_States (-1 for none): every rider's record is written each frame, so
  // it is kept rather than searched for. States are only ever appended or all deleted.
  int m_iCurrent = -1;
  bool m_bEnabled = true;
};

// The AI components' name for the machine.
using AIStateMachine = GameFSM;
