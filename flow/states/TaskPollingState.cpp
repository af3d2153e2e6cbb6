/*
 * Polls a task on the macro controller and turns its completion into a label. Entry finds the
 * owner again and clears the completed flag; updates then poll until the task is done. The
 * identifier comes from a query over the input package, or from SetTaskId, and survives from one
 * visit to the next unless a query replaces it.
 */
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

CMacroController* TaskPollingState::FindTaskOwner(CMacroController* controller) {
  if (controller == nullptr) return nullptr;
  const ClassID& id = controller->GetClassID();
  // Descent is accepted in both directions: the controller's class may derive from
  // CMacroController or be one of its ancestors. An unrelated class gives null.
  return id.IsA(CMacroController::s_ClassID) || CMacroController::s_ClassID.IsA(id) ? controller : nullptr;
}

void TaskPollingState::TakeTaskOwner() { m_pTaskOwner = FindTaskOwner(GetMacroController()); }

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
    // The hook runs while IsCompleted is still false. The flag is set before the label, so code
    // reached from the label already sees the task as completed.
    OnTaskComplete();
    m_bCompleted = true;
    RaiseLabel("TASK_COMPLETE");
  }
  SavedState::Update();
}

bool TaskPollingState::QueryTaskId(const char* queryText, DynamicMetadataClass* package, KIV::uint32& id) {
  if (package == nullptr || queryText == nullptr || queryText[0] == '\0') return false;
  const KIV::Metadata::Class* packageClass = package->Update();
  void* instance = package->GetInstance();
  if (packageClass == nullptr || instance == nullptr) return false;
  KIV::MetadataQuery query(queryText, packageClass);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result, instance) || result.IsEmpty()) return false;
  const auto* value = static_cast<const KIV::uint32*>(result.GetResult(0));
  if (value == nullptr) return false;
  id = *value;
  return true;
}

void TaskPollingState::ReadPackageValues(DynamicMetadataClass* package) {
  // The result can be ignored because QueryTaskId writes the identifier only as its last step,
  // after every check has passed.
  QueryTaskId(m_szTaskQuery.c_str(), package, m_uTaskId);
}
