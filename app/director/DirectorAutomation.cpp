#include "app/director/DirectorAutomation.h"

#include <cstdio>
#include "ai/AIComponent.h"

#include "app/ZL_App.h"
#include "app/director/GDController.h"
#include "app/input/InputServices.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/automation/AutomationManager.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "xmllib/ZL_XmlDoc.h"

const ClassID AutomationStateEvent::s_ClassID("AutomationStateEvent", &AutomationEvent::s_ClassID);
const ClassID AutomationTransitionAction::s_ClassID("AutomationTransitionAction", &AutomationAction::s_ClassID);

// --- consistency checker

bool AutomationConsistencyChecker::HasFSM(const CObjectId& fsmId) {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  return factory != nullptr && factory->HasFSM(fsmId);
}

bool AutomationConsistencyChecker::FSMHasState(const CObjectId& fsmId, const char* stateName) {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  return factory != nullptr && factory->FSMHasState(fsmId, stateName);
}

bool AutomationConsistencyChecker::StateHasTransition(const CObjectId& fsmId, const char* stateName,
                                                      const char* label) {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  return factory != nullptr && factory->StateHasTransition(fsmId, stateName, label);
}

bool AutomationConsistencyChecker::HasActionMap(const char* mapName, int device) {
  KIV::CInputManager* input = GetAppInputManager();
  return input != nullptr && input->FindActionMap(mapName, device) != -1;
}

bool AutomationConsistencyChecker::HasAction(const char* mapName, int device, const char* actionName) {
  KIV::CInputManager* input = GetAppInputManager();
  if (input == nullptr) return false;
  const int map = input->FindActionMap(mapName, device);
  if (map == -1) return false;
  return input->ActionExist(map, CObjectId(actionName).ToUInt64());
}

// --- menu-state event

AutomationStateEvent::AutomationStateEvent(const char* name) : AutomationEvent(name) {}

void AutomationStateEvent::Start() {
  CZL_App* app = CZL_App::GetApp();
  CGDController* director = app != nullptr ? app->GetDirector() : nullptr;
  if (director == nullptr) return;
  m_Subscription.SetObserver(static_cast<FSMMenuStateEventsObserver*>(this));
  m_Subscription.Subscribe(&director->GetMenuStatePublisher());
}

void AutomationStateEvent::Stop() {
  AutomationEvent::Stop();
  m_Subscription.UnsubscribeAll();
}

void AutomationStateEvent::Validate(const CObjectId& automationId, IAutomationConsistency* checker) {
  AutomationEvent::Validate(automationId, checker);
  if (checker != nullptr) checker->FSMHasState(automationId, m_szStateName.c_str());
}

void AutomationStateEvent::OnMenuStateEntered(const FSMMenuStateEvent& event) {
  if (event.state != CObjectId(m_szStateName.c_str())) return;
  if (m_szEvent.EqualsNoCase("OnEnter")) Trigger();
}

void AutomationStateEvent::OnMenuStateLeft(const FSMMenuStateEvent& event) {
  if (event.state != CObjectId(m_szStateName.c_str())) return;
  // The event stays subscribed: only the sequence that plays ends, and the next entry plays the
  // next sequence (a sequence whose transition leaves the state never sees itself finish).
  if (m_szEvent.EqualsNoCase("OnEnter") || m_szEvent.EqualsNoCase("OnExit")) StopAndMoveOn();
}

// --- transition action

void AutomationTransitionAction::Execute() {
  AutomationAction::Execute();
  m_iLastAnswer = CZL_ZFSMMenuTransitionBehaviour::GetShared().CanGoTo(m_szTransition.c_str());
}

void AutomationTransitionAction::LogExecution() const {
  AutomationLog().Info("action \"%s\": transition \"%s\"%s", GetName(), m_szTransition.c_str(),
                       m_iLastAnswer != 0 ? "" : " (not taken)");
}

// --- enabling

bool DirectorEnableAutomation() {
  if (!IsOfficialQAMode(false)) return false;
  bool enabled = false;
  if (!QASettingsIni.GetBool("CONFIG", "ENABLE_FSM_AUTOMATION", enabled) || !enabled) return false;
  AutomationFactory* factory = AutomationFactory::GetInstance();
  AutomationManager* manager = AutomationManager::GetInstance();
  if (factory == nullptr || manager == nullptr) return false;
  static const char* const kList = "Debug\\Automations\\AutomationDescriptorList.xml";
  SetThreadDefaultDevice(kFileDeviceFoldersThenArchives);
  const unsigned damagedBefore = DamagedXmlImageCount();
  const bool listed = factory->LoadDescriptorList(kList);
  SetThreadDefaultDevice(kFileDeviceDefault);
  // The tester switched the automation on: a file of it that is there but does not read back, or
  // that its list names and is not there, is a broken QA installation. Skipped, the run drove
  // nothing and sat on the main menu to its frame limit as if it had played.
  if (DamagedXmlImageCount() != damagedBefore) {
    std::fprintf(stderr, "zeph: the QA automation's file \"%s\" is damaged: the file is there but does not read back "
                         "as a document; the game ends\n", DamagedXmlImageDocument(damagedBefore).c_str());
    if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
  } else if (factory->GetUnloadedFile()[0] != '\0') {
    std::fprintf(stderr, "zeph: the QA automation's file \"%s\" named by \"%s\" is missing or does not load; the game "
                         "ends\n", factory->GetUnloadedFile(), kList);
    if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
  } else if (!listed || factory->GetAutomationCount() == 0) {
    // A list that is not there, or names no automation, is a QA set-up without automations.
    std::fprintf(stderr, "zeph: the QA automation is switched on but %s \"%s\": nothing drives the menus\n",
                 listed ? "no automation is given by" : "there is no list", kList);
  }
  manager->SetInputManager(GetAppInputManager());
  AutomationConsistencyChecker checker;
  manager->Enable(&checker);
  // Nobody sits at the pad of an automated run: the AI rides the player's bike until the pad is used.
  CZL_AIComponent::SetIdlePlayerAutopilot(true);
  return true;
}
