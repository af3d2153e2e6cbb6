/*
 * Hands out task ids and runs one task at a time: an Update either polls the current task or
 * starts the front one, never both.
 */
#include "net/PlatformTaskQueue.h"

#include <algorithm>

uint32_t PlatformTaskQueue::Push(std::shared_ptr<PlatformTask> task) {
  if (task == nullptr) return 0;
  uint32_t id = m_lastTaskId + 1;
  // Zero is kept to mean no task.
  if (id == 0) id = 1;
  m_lastTaskId = id;
  task->SetTaskId(id);
  m_queue.push_back(std::move(task));
  return id;
}

void PlatformTaskQueue::CancelTask(uint32_t taskId) {
  const size_t before = m_queue.size();
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                               [&](const std::shared_ptr<PlatformTask>& t) { return t->GetTaskId() == taskId; }),
                m_queue.end());
  if (m_queue.size() == before && m_current != nullptr && m_current->GetTaskId() == taskId) m_current.reset();
}

void PlatformTaskQueue::Update() {
  if (m_current != nullptr) {
    // Held here: the task may cancel itself through its observers.
    std::shared_ptr<PlatformTask> task = m_current;
    const int state = task->Poll();
    // A cancel during Poll has already cleared m_current, which then no longer equals task.
    if (state != PlatformTask::kRunning && m_current == task) m_current.reset();
    return;
  }
  if (m_queue.empty()) return;
  // Made current before Start, so that a cancel from its own notification finds it.
  m_current = m_queue.front();
  m_queue.pop_front();
  std::shared_ptr<PlatformTask> task = m_current;
  const int state = task->Start();
  if (state != PlatformTask::kRunning && m_current == task) m_current.reset();
}
