#pragma once
// The profile manager's queue of platform tasks: run one at a time, from the front, once per frame.
#include <cstdint>
#include <deque>
#include <memory>

#include "net/PlatformTask.h"

class PlatformTaskQueue {
 public:
  // Gives the task the next task id (after 0xFFFFFFFF comes 1) and queues it at the back; answers
  // the id, 0 for no task.
  uint32_t Push(std::shared_ptr<PlatformTask> task);
  // Takes every queued task of the id out; when none was queued and the current task has it, the
  // current task is dropped (without a notification).
  void CancelTask(uint32_t taskId);
  // Polls the current task, or starts the front one; a task that finished or failed is dropped.
  void Update();

  size_t GetQueuedCount() const { return m_queue.size(); }
  const PlatformTask* GetCurrentTask() const { return m_current.get(); }
  uint32_t GetLastTaskId() const { return m_lastTaskId; }
  void SetLastTaskId(uint32_t id) { m_lastTaskId = id; }

 private:
  std::deque<std::shared_ptr<PlatformTask>> m_queue;
  std::shared_ptr<PlatformTask> m_current;
  uint32_t m_lastTaskId = 1;
};
