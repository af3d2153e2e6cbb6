#pragma once
// The director's side of the menu automation (official QA mode): the event that plays when a menu
// state is entered, the action that sends a transition label to the current menu machine, the
// checker of the names the automation files use, and the enabling step of the director's start-up.
#include "flow/automation/AutomationAction.h"
#include "flow/automation/AutomationConsistency.h"
#include "flow/automation/AutomationEvent.h"
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/TString.h"

// Answers from the loaded menu machine descriptors and the engine's input manager.
class AutomationConsistencyChecker : public IAutomationConsistency {
 public:
  bool HasFSM(const CObjectId& fsmId) override;
  bool FSMHasState(const CObjectId& fsmId, const char* stateName) override;
  bool StateHasTransition(const CObjectId& fsmId, const char* stateName, const char* label) override;
  bool HasActionMap(const char* mapName, int device) override;
  bool HasAction(const char* mapName, int device, const char* actionName) override;
};

// Plays its sequences when the menu state "StateName" of any of the director's menu machines is
// entered ("Event" = "OnEnter", any case); leaving that state ends the sequence that plays (for
// "OnEnter" and "OnExit"). It listens to the director's menu-state events from Start to Stop.
class AutomationStateEvent : public AutomationEvent, public FSMMenuStateEventsObserver {
 public:
  static const ClassID s_ClassID;  // "AutomationStateEvent", parent AutomationEvent

  explicit AutomationStateEvent(const char* name);

  const ClassID& GetClassID() const override { return s_ClassID; }
  // Subscribes to the director's menu-state publisher.
  void Start() override;
  // Ends the sequence and unsubscribes.
  void Stop() override;
  void Validate(const CObjectId& automationId, IAutomationConsistency* checker) override;

  void OnStateEntered(const FSMMenuStateEvent& event) override { OnMenuStateEntered(event); }
  void OnStateExited(const FSMMenuStateEvent& event) override { OnMenuStateLeft(event); }
  void OnMenuStateEntered(const FSMMenuStateEvent& event);
  void OnMenuStateLeft(const FSMMenuStateEvent& event);

  // Property setters ("Event", "StateName").
  void SetEvent(const KIV::TString<char>& text) { m_szEvent = text; }
  void SetStateName(const KIV::TString<char>& text) { m_szStateName = text; }

  const char* GetEventKind() const { return m_szEvent.c_str(); }
  const char* GetStateName() const { return m_szStateName.c_str(); }
  bool IsSubscribed() const { return m_Subscription.IsSubscribed(); }

 private:
  SubscriberHelper<FSMMenuStateEventsObserver> m_Subscription;
  KIV::TString<char> m_szEvent;
  KIV::TString<char> m_szStateName;
};

// Raises its "Transition" label on the menu machine that the shared menu transition behaviour serves.
class AutomationTransitionAction : public AutomationAction {
 public:
  static const ClassID s_ClassID;  // "AutomationTransitionAction", parent AutomationAction

  explicit AutomationTransitionAction(const char* name) : AutomationAction(name) {}

  const ClassID& GetClassID() const override { return s_ClassID; }
  void Validate(IAutomationConsistency* /*checker*/) override {}
  void Execute() override;
  void LogExecution() const override;

  void SetTransition(const KIV::TString<char>& text) { m_szTransition = text; }
  const char* GetTransition() const { return m_szTransition.c_str(); }

 private:
  KIV::TString<char> m_szTransition;
  // What the menu machine answered the last execution (0: the label led nowhere).
  int m_iLastAnswer = 0;
};

// Init step of the director: in official QA mode (already known, not looked for) with
// "ENABLE_FSM_AUTOMATION" of "CONFIG" in the QA settings true, reads
// "Debug\Automations\AutomationDescriptorList.xml" (folders first, then archives) and enables the
// automation manager. True when automation was enabled.
bool DirectorEnableAutomation();
