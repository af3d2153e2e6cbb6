/*
 * Forwards start, step and stop to a held task.
 */
#include "online/RNTaskWrapper.h"

namespace ONLINE {

RNTaskWrapper::~RNTaskWrapper() {
  // Stopped before the release, since other owners may keep it alive.
  StopTask();
  m_pTask.reset();
}

void RNTaskWrapper::StartTask() {
  if (m_pTask != nullptr) m_pTask->Start();
}

void RNTaskWrapper::StepTask() {
  if (m_pTask != nullptr) m_pTask->Step();
}

void RNTaskWrapper::StopTask() {
  if (m_pTask != nullptr) m_pTask->Stop();
}

}  // namespace ONLINE
