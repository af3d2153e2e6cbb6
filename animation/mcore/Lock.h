#pragma once
// The kit's locks: an OpenMP simple lock taken by spinning on its non-blocking try.
#include <omp.h>

namespace MCore {

class Lock {
 public:
  Lock() { omp_init_lock(&m_lock); }
  ~Lock() { omp_destroy_lock(&m_lock); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire() {
    while (!omp_test_lock(&m_lock)) {
    }
  }
  void Release() { omp_unset_lock(&m_lock); }

 private:
  omp_lock_t m_lock;
};

class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : m_lock(lock) { m_lock.Acquire(); }
  ~LockGuard() { m_lock.Release(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& m_lock;
};

}  // namespace MCore
