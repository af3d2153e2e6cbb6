/*
 * A read started with the initial status 0 fails in Execute, and Start then calls OnFailed with
 * code 0. That leaves the result done, with error 0, no length and m_valid 0.
 */
#include "net/PC_TMSTask.h"

PC_TMSTask::PC_TMSTask(std::u16string fileName, std::shared_ptr<TMSFileResult> result, int32_t userIndex)
    : m_fileName(std::move(fileName)), m_result(std::move(result)), m_userIndex(userIndex) {}

int PC_TMSTask::Execute() { return m_status == kStatusPending ? kRunning : kFailed; }

void PC_TMSTask::OnSucceeded() {
  if (m_result == nullptr) return;
  m_result->m_error = 0;
  m_result->m_done = 1;
  m_result->Notify(0, static_cast<int>(m_taskId));
}

void PC_TMSTask::OnFailed(int32_t code) {
  if (m_result == nullptr) return;
  m_result->m_lengthRead = 0;
  m_result->m_done = 1;
  m_result->m_error = code;
  if (code == 0) m_result->m_valid = 0;
  m_result->Notify(code, static_cast<int>(m_taskId));
}
