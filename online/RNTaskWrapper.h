#pragma once
// ONLINE::RNTaskWrapper: holds a shared back-end task; without one every query answers false and
// every step does nothing. Its destruction stops the task.
#include <memory>

#include "online/BackEndTask.h"
#include "online/ITaskWrapper.h"

namespace ONLINE {

class RNTaskWrapper : public ITaskWrapper {
 public:
  RNTaskWrapper() = default;
  explicit RNTaskWrapper(std::shared_ptr<BackEndTask> task) : m_pTask(std::move(task)) {}
  RNTaskWrapper(const RNTaskWrapper&) = delete;
  RNTaskWrapper& operator=(const RNTaskWrapper&) = delete;
  ~RNTaskWrapper() override;

  bool HasTask() const override { return m_pTask != nullptr; }
  bool IsFinished() const override { return m_pTask != nullptr && m_pTask->GetState() == BackEndTask::kFinished; }
  bool IsRunning() const override { return m_pTask != nullptr && m_pTask->GetState() == BackEndTask::kRunning; }
  void ReleaseTask() override { m_pTask.reset(); }
  void StartTask() override;
  void StepTask() override;
  void StopTask() override;

  // The creator places its back-end task here.
  void SetTask(std::shared_ptr<BackEndTask> task) { m_pTask = std::move(task); }
  const std::shared_ptr<BackEndTask>& GetTask() const { return m_pTask; }

 private:
  std::shared_ptr<BackEndTask> m_pTask;
};

}  // namespace ONLINE
