/*
 * Plays the sequences an event owns, one at a time: Trigger makes the due one current, Update
 * drives it, and the index advances when it finishes or StopAndMoveOn ends it. A null current
 * sequence means nothing plays, and Update, Stop and StopAndMoveOn then do nothing.
 */
#include "flow/automation/AutomationEvent.h"

#include "genericlib/MemoryHelpers.h"

const ClassID AutomationEvent::s_ClassID("AutomationEvent", nullptr);

AutomationEvent::AutomationEvent(const char* name) : m_oId(name) {}

AutomationEvent::~AutomationEvent() {
  for (AutomationSequence* sequence : m_Sequences) MemDelete(sequence);
  m_Sequences.Free();
}

void AutomationEvent::Update(float dt) {
  AutomationSequence* sequence = m_pCurrentSequence;
  if (sequence == nullptr) return;
  sequence->Update(dt);
  // The update may have stopped or retriggered this event (see AutomationSequence::Update).
  if (m_pCurrentSequence != sequence || !sequence->IsFinished()) return;
  m_pCurrentSequence->Reset();
  // The index wraps so that the list plays round: with three sequences, 2 becomes 3 and then 0.
  ++m_iNextSequence;
  if (m_iNextSequence >= m_Sequences.Count()) m_iNextSequence = 0;
  m_pCurrentSequence = nullptr;
}

void AutomationEvent::Start() {}

void AutomationEvent::Stop() {
  if (m_pCurrentSequence == nullptr) return;
  m_pCurrentSequence->Reset();
  m_pCurrentSequence = nullptr;
}

void AutomationEvent::StopAndMoveOn() {
  if (m_pCurrentSequence == nullptr) return;
  m_pCurrentSequence->Reset();
  m_pCurrentSequence = nullptr;
  ++m_iNextSequence;
  if (m_iNextSequence >= m_Sequences.Count()) m_iNextSequence = 0;
}

void AutomationEvent::Validate(const CObjectId& /*automationId*/, IAutomationConsistency* checker) {
  for (AutomationSequence* sequence : m_Sequences) sequence->Validate(checker);
}

void AutomationEvent::Trigger() {
  // This also covers an event without sequences, because index 0 is not below a count of 0.
  if (m_iNextSequence >= m_Sequences.Count()) return;
  m_pCurrentSequence = m_Sequences[m_iNextSequence];
  m_pCurrentSequence->StartCurrentAction();
}

bool AutomationEvent::AddSequence(AutomationSequence* sequence) {
  if (sequence == nullptr) return false;
  if (!m_Sequences.PushBack(sequence)) {
    MemDelete(sequence);
    return false;
  }
  return true;
}
