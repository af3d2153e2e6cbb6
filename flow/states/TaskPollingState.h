#pragma once
// TaskPollingState: a SavedState that waits for a task of its macro controller. Every update it
// polls the task (CMacroController::PollTask with the state's task identifier) until the task
// reports done; then it runs its completion hook and raises "TASK_COMPLETE" once per entry.
//
// The task identifier is 0 unless the state's input package gives one: the "Task" property is a
// metadata query over the package, whose first result (a 32-bit value) is the identifier. The machine
// hands the state its input package on entry. A state whose macro controller owns no tasks completes
// at its first update. Once the machine has left it, it takes the common leaving step.
#include "flow/states/SavedState.h"

class TaskPollingState : public SavedState {
 public:
  static const ClassID s_ClassID;  // "TaskPollingState", parent SavedState

  TaskPollingState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);

  const ClassID& GetClassID() const override { return s_ClassID; }

  void OnEnter() override;
  void Update() override;
  // Runs the task query over the package; the identifier stays as it was when nothing is found.
  void ReadPackageValues(DynamicMetadataClass* package) override;

  void SetTask(const KIV::TString<char>& query) { m_szTaskQuery.Assign(query.c_str()); }
  const char* GetTaskQuery() const { return m_szTaskQuery.c_str(); }
  void SetTaskId(KIV::uint32 id) { m_uTaskId = id; }
  KIV::uint32 GetTaskId() const { return m_uTaskId; }
  CMacroController* GetTaskOwner() const { return m_pTaskOwner; }
  bool IsCompleted() const { return m_bCompleted; }

  // The macro controller when its class and the macro controller's are related by descent, else null.
  static CMacroController* FindTaskOwner(CMacroController* controller);
  // Runs the query over the package; false (id unchanged) when nothing is found.
  static bool QueryTaskId(const char* query, DynamicMetadataClass* package, KIV::uint32& id);

 protected:
  virtual void OnTaskComplete() {}
  // Polls the task once; true when it reports done (true without a task owner).
  bool PollOwnerTask();
  void TakeTaskOwner();

  FSMText128 m_szTaskQuery;
  KIV::uint32 m_uTaskId = 0;
  CMacroController* m_pTaskOwner = nullptr;
  bool m_bCompleted = false;
};
