/*
 * Guards one flag with a mutex and a condition variable: Set raises it before waking waiters, and
 * Wait tests it under the mutex, so a Set that comes before the Wait still counts.
 */
#include "kiv/threads/Event.h"

#include <chrono>

namespace KIV {

CEvent::CEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

void CEvent::Set() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_set = true;
  }
  if (m_manualReset) {
    m_condition.notify_all();
  } else {
    m_condition.notify_one();
  }
}

void CEvent::Reset() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_set = false;
}

bool CEvent::Wait(uint32 timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (timeoutMs == kInfinite) {
    m_condition.wait(lock, [this] { return m_set; });
  } else if (!m_condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; })) {
    return false;
  }
  // Cleared under the lock that saw it set, so two waiters cannot take the same Set.
  if (!m_manualReset) m_set = false;
  return true;
}

bool CEvent::IsSet() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_set;
}

}  // namespace KIV
