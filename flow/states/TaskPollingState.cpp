#include "flow/states/TaskPollingState.h"

#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/MacroController.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

const ClassID TaskPollingState::s_ClassID("TaskPollingState", &SavedState::s_ClassID);

TaskPollingState::TaskPollingState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : SavedState(labelHandler, name, controller) {
  TakeTaskOwner();
}

void TaskPollingState::TakeTaskOwner() {
  CMacroController* controller = GetMacroController();
  m_pTaskOwner = nullptr;
  if (controller == nullptr) return;
  const ClassID& id = controller->GetClassID();
  if (id.IsA(CMacroController::s_ClassID) || CMacroController::s_ClassID.IsA(id)) m_pTaskOwner = controller;
}

void TaskPollingState::OnEnter() {
  SavedState::OnEnter();
  // The chain of controllers changes between visits: the owner is taken anew.
  TakeTaskOwner();
  m_bCompleted = false;
}

// Without a task owner there is nothing to wait for: the task counts as done, so that the state does
// not hold the menu forever.
bool TaskPollingState::PollOwnerTask() { return m_pTaskOwner == nullptr || m_pTaskOwner->PollTask(m_uTaskId); }

void TaskPollingState::Update() {
  if (!m_bCompleted && PollOwnerTask()) {
    OnTaskComplete();
    m_bCompleted = true;
    RaiseLabel("TASK_COMPLETE");
  }
  SavedState::Update();
}

void TaskPollingState::ReadPackageValues(DynamicMetadataClass* package) {
  if (package == nullptr || m_szTaskQuery.IsEmpty()) return;
  const KIV::Metadata::Class* packageClass = package->Update();
  void* instance = package->GetInstance();
  if (packageClass == nullptr || instance == nullptr) return;
  KIV::MetadataQuery query(m_szTaskQuery.c_str(), packageClass);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result, instance) || result.IsEmpty()) return;
  if (const auto* value = static_cast<const KIV::uint32*>(result.GetResult(0))) m_uTaskId = *value;
}
