/*
 * Plays a list of owned actions in order, one current action at a time, and counts the plays.
 * StartCurrentAction begins a play, Update moves it along, and Reset ends it and rewinds without
 * starting anything.
 */
#include "flow/automation/AutomationSequence.h"

#include <cstdint>

#include "genericlib/MemoryHelpers.h"

const ClassID AutomationSequence::s_ClassID("AutomationSequence", nullptr);

AutomationSequence::AutomationSequence(const char* name) : m_iRandomState(AutomationText::MakeSeed()) {
  m_szName.Assign(name != nullptr ? name : "");
}

AutomationSequence::~AutomationSequence() {
  for (AutomationAction* action : m_Actions) MemDelete(action);
  m_Actions.Free();
}

void AutomationSequence::Update(float dt) {
  AutomationAction* action = m_pCurrentAction;
  if (action == nullptr) return;
  action->Update(dt);
  // An execution may reach back into its event (a transition that leaves the menu state stops it,
  // an entered state restarts it): the sequence then moved on and this update is over.
  if (m_pCurrentAction != action || !action->IsDone()) return;
  ++m_iCurrentAction;
  if (m_iCurrentAction < m_Actions.Count()) {
    m_pCurrentAction = m_Actions[m_iCurrentAction];
    m_pCurrentAction->Start();
  } else {
    m_pCurrentAction = nullptr;
  }
}

bool AutomationSequence::IsFinished() const {
  if (m_iNumExecutions == -1) return false;
  // In 64 bits: a NumExecutions of INT32_MIN has no predecessor in 32.
  if (m_iNumExecutions != 0 && static_cast<int64_t>(m_iExecutions) < static_cast<int64_t>(m_iNumExecutions) - 1) {
    return false;
  }
  if (!m_Actions.IsEmpty() && m_iCurrentAction < m_Actions.Count() - 1) return false;
  return m_pCurrentAction == nullptr || m_pCurrentAction->IsDone();
}

void AutomationSequence::Validate(IAutomationConsistency* checker) {
  for (AutomationAction* action : m_Actions) action->Validate(checker);
}

void AutomationSequence::StartCurrentAction() {
  if (m_iCurrentAction < 0 || m_iCurrentAction >= m_Actions.Count()) return;
  m_pCurrentAction = m_Actions[m_iCurrentAction];
  m_pCurrentAction->Start();
}

void AutomationSequence::Reset() {
  m_iCurrentAction = 0;
  if (m_pCurrentAction != nullptr) {
    m_pCurrentAction->Abort();
    m_pCurrentAction = nullptr;
  }
  if (m_iNumExecutions >= 0) {
    ++m_iExecutions;
    if (m_iExecutions == m_iNumExecutions) m_iExecutions = 0;
  }
}

bool AutomationSequence::AddAction(AutomationAction* action) {
  if (action == nullptr) return false;
  // The action is owned from the call on, even on failure, so the caller must not delete it after
  // a false.
  if (!m_Actions.PushBack(action)) {
    MemDelete(action);
    return false;
  }
  return true;
}

void AutomationSequence::SetNumExecutions(const KIV::TString<char>& text) {
  // A random count is drawn once, here, and holds until the property is set again.
  m_iNumExecutions = AutomationText::IsRandom(text.c_str())
                         ? AutomationText::ToInt32(AutomationText::DrawValue(text.c_str(), m_iRandomState))
                         : AutomationText::ParseInteger(text.c_str());
}
