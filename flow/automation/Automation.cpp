/*
 * Holds the events of one automation and passes update and validation calls on to them in the
 * order they were added.
 */
#include "flow/automation/Automation.h"

#include "flow/automation/AutomationConsistency.h"
#include "genericlib/MemoryHelpers.h"

const ClassID Automation::s_ClassID("Automation", nullptr);

Automation::Automation(const char* name) : m_oId(name) { m_szName.Assign(name != nullptr ? name : ""); }

Automation::~Automation() {
  // The list holds plain pointers, so freeing it alone would leak the events.
  for (AutomationEvent* event : m_Events) MemDelete(event);
  m_Events.Free();
}

void Automation::Update(float dt) {
  // A stopped automation keeps its events, but no time reaches them.
  if (!m_bRunning) return;
  for (AutomationEvent* event : m_Events) event->Update(dt);
}

void Automation::Validate(IAutomationConsistency* checker) {
  if (checker == nullptr || !checker->HasFSM(m_oId)) return;
  for (AutomationEvent* event : m_Events) event->Validate(m_oId, checker);
}

bool Automation::AddEvent(AutomationEvent* event) {
  if (event == nullptr) return false;
  if (!m_Events.PushBack(event)) {
    MemDelete(event);
    return false;
  }
  return true;
}
