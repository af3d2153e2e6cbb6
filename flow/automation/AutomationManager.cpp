/*
 * Holds the automations and passes on to them the frame updates and the entries and exits of their
 * menu machines. Enable has the factory fill the map and must come first, since updates, entries
 * and exits are ignored before it. The map owns its automations, which the destructor deletes.
 */
#include "flow/automation/AutomationManager.h"

#include "flow/automation/AutomationFactory.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"

const KIV::LogContext& AutomationLog() {
  static const KIV::LogContext log("/FSM/Automation");
  return log;
}

// Builds the log during static initialisation instead of at its first use.
[[maybe_unused]] static const KIV::LogContext* const g_pAutomationLogAtStartup = &AutomationLog();

AutomationManager::~AutomationManager() {
  for (auto& entry : m_Automations) MemDelete(entry.value);
  m_Automations.Free();
}

void AutomationManager::Enable(IAutomationConsistency* checker) {
  m_bEnabled = true;
  if (AutomationFactory* factory = AutomationFactory::GetInstance()) factory->BuildAll(m_Automations);
  AutomationLog().Info("%d automations enabled", m_Automations.Count());
  if (checker == nullptr) return;
  for (auto& entry : m_Automations) entry.value->Validate(checker);
}

void AutomationManager::Update(float dt) {
  if (!m_bEnabled) return;
  for (auto& entry : m_Automations) entry.value->Update(dt);
}

Automation* AutomationManager::Find(const CObjectId& id) const {
  Automation* const* found = m_Automations.Find(id);
  return found != nullptr ? *found : nullptr;
}

void AutomationManager::OnStateEnter(const CObjectId& fsmId) {
  if (!m_bEnabled) return;
  Automation* automation = Find(fsmId);
  // A second entry while running is ignored, so events are not started twice. The flag is set
  // before the events start, so an entry made from within Start also returns here.
  if (automation == nullptr || automation->IsRunning()) return;
  automation->SetRunning(true);
  for (int i = 0; i < automation->GetEventCount(); ++i) automation->GetEvent(i)->Start();
}

void AutomationManager::OnStateExit(const CObjectId& fsmId) {
  if (!m_bEnabled) return;
  Automation* automation = Find(fsmId);
  if (automation == nullptr || !automation->IsRunning()) return;
  automation->SetRunning(false);
  for (int i = 0; i < automation->GetEventCount(); ++i) automation->GetEvent(i)->Stop();
}
