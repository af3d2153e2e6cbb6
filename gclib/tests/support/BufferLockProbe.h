#pragma once
// Whether another thread could take the buffers' lock at this moment, as a synchronisation would.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "gclib/component/BufferController.h"

namespace gclibtest {

// Whether a thread other than the caller could take the buffers' lock now. That thread holds no
// BufferLock: a count shared between threads would let its BufferLocks skip the mutex.
inline bool BufferLockFreeElsewhere() {
  bool free = false;
  int holds = -1;
  std::thread probe([&free, &holds] {
    holds = GCLib::buffer_lock_detail::t_holds;
    std::recursive_mutex& lock = GCLib::BufferControllersManager::GetInstance()->GetLock();
    free = lock.try_lock();
    if (free) lock.unlock();
  });
  probe.join();
  EXPECT_EQ(holds, 0) << "each thread counts its own holds";
  return free;
}

}  // namespace gclibtest
