/*
 * Supplies the do-nothing defaults of a synchronisation object and its destruction through the
 * engine allocator.
 */
#include "kiv/threads/ThreadSync.h"

#include "kiv/core/Allocator.h"

namespace KIV {

ThreadSync::ThreadSync() = default;
ThreadSync::~ThreadSync() = default;

void ThreadSync::ExecutePhaseOne() { RunPhaseOne(); }
void ThreadSync::ExecutePhaseTwo() { RunPhaseTwo(); }
bool ThreadSync::ExecuteSynchronize() { return Synchronize(); }
void ThreadSync::RunPhaseOne() {}
void ThreadSync::RunPhaseTwo() {}
// False keeps the object registered for the next pass.
bool ThreadSync::Synchronize() { return false; }

void ThreadSync::Destroy(ThreadSync* sync) {
  if (sync == nullptr) return;
  // The most derived object may start before its ThreadSync part.
  void* block = dynamic_cast<void*>(sync);
  // The block address is taken first, because the dynamic type is gone once the destructor has
  // run.
  sync->~ThreadSync();
  IAllocator::Instance()->Free(block, "", 0, "", kAllocObject);
}

}  // namespace KIV
