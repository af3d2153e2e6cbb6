/*
 * Start notifies at once when the work finished or failed; a running task is notified later, by
 * Poll.
 */
#include "net/PC_Task.h"

int PC_Task::Start() {
  const int result = Execute();
  if (result == kFailed) {
    OnFailed(m_status);
  } else if (result == kFinished) {
    OnSucceeded();
  }
  return result;
}

int PC_Task::Poll() {
  if (m_status < 0) {
    OnFailed(m_status);
    return kFailed;
  }
  OnSucceeded();
  return kFinished;
}
