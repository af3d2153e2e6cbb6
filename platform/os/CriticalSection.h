#pragma once
// A recursive critical section: the owning thread may enter it again; every Enter is matched by one
// Leave. The spin count of the original platform is accepted and ignored.
#include <mutex>

namespace os {

class CriticalSection {
 public:
  CriticalSection() = default;
  explicit CriticalSection(unsigned /*spinCount*/) {}
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { m_mutex.lock(); }
  bool TryEnter() { return m_mutex.try_lock(); }
  void Leave() { m_mutex.unlock(); }

  // For std::lock_guard and friends.
  void lock() { Enter(); }
  bool try_lock() { return TryEnter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex m_mutex;
};

}  // namespace os
