#pragma once
// AutomationManager: every automation, under the identifier of the menu machine it drives.
//
// Nothing runs until Enable, which the game director calls in official QA mode once the automation
// files are read: the factory builds every automation and each checks its names. From then on an
// automation runs while its menu machine runs (OnStateEnter / OnStateExit with the machine's
// identifier) and is updated first in each frame's logic step. Main thread only.
#include "flow/automation/Automation.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"

namespace KIV {
class CInputManager;
class LogContext;
}  // namespace KIV

class AutomationManager : public KIV::TSingleton<AutomationManager> {
 public:
  using AutomationMap = KIV::MapArray<CObjectId, Automation*, CObjectIdLess>;

  // Destroys every automation.
  ~AutomationManager();

  // Null only when the manager could not be allocated.
  static AutomationManager* GetInstance() { return KIV::TSingleton<AutomationManager>::GetInstance(); }

  // Switches automation on, builds every automation and has each check its names (the checker may
  // be null: then nothing is checked).
  void Enable(IAutomationConsistency* checker);
  void Update(float dt);
  // The menu machine of that identifier was entered, or left.
  void OnStateEnter(const CObjectId& fsmId);
  void OnStateExit(const CObjectId& fsmId);

  // The input manager on which input actions are simulated (none: nothing is triggered).
  void SetInputManager(KIV::CInputManager* input) { m_pInputManager = input; }
  KIV::CInputManager* GetInputManager() const { return m_pInputManager; }

  bool IsEnabled() const { return m_bEnabled; }
  // The automation of that identifier, or null.
  Automation* Find(const CObjectId& id) const;
  const AutomationMap& GetAutomations() const { return m_Automations; }
  AutomationMap& GetAutomations() { return m_Automations; }


 private:
  friend class KIV::TSingleton<AutomationManager>;
  AutomationManager() = default;
  AutomationManager(const AutomationManager&) = delete;
  AutomationManager& operator=(const AutomationManager&) = delete;

  AutomationMap m_Automations;
  bool m_bEnabled = false;
  KIV::CInputManager* m_pInputManager = nullptr;
};

// "/FSM/Automation": the log of the menu automations.
const KIV::LogContext& AutomationLog();
