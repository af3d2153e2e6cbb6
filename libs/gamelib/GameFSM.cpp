/*
 * Runs a state machine that owns its states, which in turn own their transitions. Tick updates the
 * current state, asks it for a next identifier and hands that to SetState, which swaps the states
 * and runs Exit and Enter. The record functions restore a state by index instead, without either
 * call.
 */
#include "gamelib/GameFSM.h"

#include "net/BitStream.h"

GameFSMState::~GameFSMState() { ClearTransitions(); }

// The flush puts the fields gathered so far ahead of the state's own bits, keeping the record in
// writing order.
void GameFSMState::WriteFields(NET::BitRun& run) {
  run.Flush();
  WriteState(run.Stream());
}

bool GameFSMState::AddTransition(GameFSMTransition* transition) {
  return transition != nullptr && m_Transitions.PushBack(transition);
}

void GameFSMState::ClearTransitions() {
  for (GameFSMTransition* transition : m_Transitions) delete transition;
  m_Transitions.Clear();
}

CObjectId GameFSMState::NextState() {
  for (GameFSMTransition* transition : m_Transitions) {
    if (transition->Condition()) {
      // Runs while the old state is still current, before its Exit. Later transitions go untested,
      // even when this target is empty and Tick therefore stays.
      transition->OnTaken();
      return transition->GetTargetId();
    }
  }
  return CObjectId();
}

bool GameFSM::AddState(GameFSMState* state) {
  return state != nullptr && IndexOf(state) < 0 && m_States.PushBack(state);
}

void GameFSM::ForceState(const char* name) {
  SetState(name == nullptr || name[0] == '\0' ? CObjectId() : CObjectId(name));
}

// The first match wins: AddState compares pointers only, so a second state of the same name is
// reached by index alone.
int GameFSM::IndexOfId(const CObjectId& id) const {
  for (int i = 0; i < m_States.Count(); ++i) {
    if (m_States[i]->GetNameId() == id) return i;
  }
  return -1;
}

GameFSMState* GameFSM::FindState(const CObjectId& id) const {
  const int index = IndexOfId(id);
  return index >= 0 ? m_States[index] : nullptr;
}

void GameFSM::SetCurrent(int index) {
  const bool inStates = index >= 0 && index < m_States.Count();
  m_pCurrent = inStates ? m_States[index] : nullptr;
  m_iCurrent = inStates ? index : -1;
}

void GameFSM::SetState(const CObjectId& id) {
  if (!m_bEnabled) return;
  if (m_pCurrent != nullptr && m_pCurrent->GetNameId() == id) return;
  GameFSMState* previous = m_pCurrent;
  SetCurrent(IndexOfId(id));
  // An unknown state only drops the current one: the old state is not left through Exit.
  if (m_pCurrent == nullptr) return;
  // The current state has already moved, so the old state's OnExit sees the new one as current;
  // the previous identifier is in place before OnEnter.
  m_pCurrent->SetPreviousStateId(previous != nullptr ? previous->GetNameId() : CObjectId());
  if (previous != nullptr) previous->Exit();
  m_pCurrent->Enter();
}

void GameFSM::Tick() {
  if (!m_bEnabled || m_pCurrent == nullptr) return;
  m_pCurrent->Action();
  // If Update itself changed the state, the new state's transitions are the ones evaluated in this
  // tick.
  const CObjectId next = m_pCurrent->EvaluateTransitions();
  if (!(next == CObjectId())) SetState(next);
}

void GameFSM::Clear() {
  for (GameFSMState* state : m_States) delete state;
  m_States.Clear();
  SetCurrent(-1);
}

int GameFSM::IndexOf(const GameFSMState* state) const {
  for (int i = 0; i < m_States.Count(); ++i) {
    if (m_States[i] == state) return i;
  }
  return -1;
}

bool GameFSM::WriteCurrentState(NET::BitStream& stream) const {
  {
    NET::BitRun run(stream);
    WriteCurrentState(run);
  }
  return !stream.HasFailed();
}

void GameFSM::WriteCurrentState(NET::BitRun& run) const {
  const int index = m_iCurrent;
  const bool inArray = index >= 0 && index < kNoState;
  // A failed stream takes no later field, so the state's record may follow an index it refused.
  run.UInt8(inArray ? static_cast<KIV::uint8>(index) : kNoState);
  if (inArray) m_pCurrent->WriteFields(run);
}

void GameFSM::SelectState(KIV::int8 index) { SetCurrent(index); }

bool GameFSM::ReadCurrentState(const NET::BitStream& stream) {
  const KIV::uint8 index = stream.ReadUInt8();
  if (stream.HasFailed()) return false;
  if (index == kNoState) {
    SetCurrent(-1);
    return true;
  }
  // Replays and peers are outside input: an index past the states selects none. The index travels
  // as a signed byte: past 127 it names no state.
  SelectState(static_cast<KIV::int8>(index));
  // A byte of 200, for example, arrives as -56, which SetCurrent turns into no state.
  if (m_pCurrent == nullptr) {
    stream.MarkFailed();
    return false;
  }
  m_pCurrent->ReadState(stream);
  return !stream.HasFailed();
}
