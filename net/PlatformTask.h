#pragma once
// A request to a platform service, run by the platform task queue one at a time from the profile
// manager's per-frame update. Start and Poll answer 0 finished, 1 running or 2 failed.
#include <cstdint>

#include "genericlib/IObject.h"

class PlatformTask : public IObject {
 public:
  enum EState { kFinished = 0, kRunning = 1, kFailed = 2 };

  virtual int Start() = 0;
  virtual int Poll() = 0;
  // Whether the task has a progress of its own to show: none has.
  virtual int GetProgress() const { return 0; }
  virtual int Execute() = 0;
  virtual void OnSucceeded() = 0;
  virtual void OnFailed(int32_t code) = 0;

  uint32_t GetTaskId() const { return m_taskId; }
  void SetTaskId(uint32_t id) { m_taskId = id; }
  int32_t GetStatus() const { return m_status; }
  void SetStatus(int32_t status) { m_status = status; }

 protected:
  uint32_t m_taskId = 0;
  int32_t m_status = 0;
};
