#pragma once
// KIV::CThreadManager: the engine's list of synchronisation objects and its synchronisation point.
//
// The engine loop (and tests) call RunSyncPoint once per frame on the main thread. Any thread may
// Add or Remove objects at any time:
// - an object added during a synchronisation point first runs at the next one;
// - an object removed during a synchronisation point is not called again in it, and is destroyed
//   at its end (when the removal destroys it);
// - the manager takes no lock of its own while it calls an object, so an object may add or remove
//   objects, and work queued from other threads may be added meanwhile.
// The manager owns the objects it holds: a finished object (Synchronize answered true), a removed one
// and, when the manager is destroyed, every remaining one are destroyed with ThreadSync::Destroy.
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "kiv/core/Allocator.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {

class KIV_API CThreadManager {
 public:
  CThreadManager();
  ~CThreadManager();
  CThreadManager(const CThreadManager&) = delete;
  CThreadManager& operator=(const CThreadManager&) = delete;

  // A new T from the engine allocator with this manager's current buffer indices; null when the
  // allocation fails. The object is not added.
  template <class T, class... Args>
  T* CreateSync(Args&&... args) {
    void* p = IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", kAllocObject);
    if (p == nullptr) return nullptr;
    T* sync = new (p) T(std::forward<Args>(args)...);
    InitializeSync(*sync);
    return sync;
  }
  // Copies the current buffer indices into the object's header.
  void InitializeSync(ThreadSync& sync) const;

  // Registers the object; false for null or an object already registered with a manager.
  bool Add(ThreadSync* sync);
  // Takes the object off the list; with destroy it is destroyed (at the end of a running
  // synchronisation point, when one runs), otherwise it goes back to the caller, who must not
  // destroy it from inside another object's operations of the same synchronisation point.
  // False when the object is not registered here.
  bool Remove(ThreadSync* sync, bool destroy = true);
  bool Contains(const ThreadSync* sync) const;
  int GetSyncCount() const;
  // A copy of the registered objects, in running order.
  std::vector<ThreadSync*> GetSyncs() const;

  // The synchronisation point: first phase of every object, second phase of every object, then the
  // synchronisation of every one; finished objects are dropped; the buffer indices are swapped and
  // stamped into every remaining object. A call from inside an object's operation does nothing.
  // With leaveRenderSide the render-side objects (ThreadSync::RunsWithRender) are left out of the pass
  // and held for RunHeldSyncs; objects still held from the last point run first.
  void RunSyncPoint(bool leaveRenderSide = false);
  // The objects the last synchronisation point held, in running order: the three operations of each as
  // in a pass, finished ones dropped; the buffer indices stay as they are. Removed objects are left
  // out, as in a pass. Nothing without held objects or from inside an object's operation. It may run
  // on another thread than the point, once the point has returned.
  void RunHeldSyncs();
  bool HasHeldSyncs() const;

  // which: 0 the game-side index, 1 the render-side index.
  uint32 GetBufferIndex(int which) const;
  uint64 GetSyncStamp() const;
  // Number of synchronisation points run so far.
  uint64 GetSyncPointCount() const;

 private:
  // Nothing removed in this pass so far: every object of the pass is live (read without the lock,
  // so the common case costs no call). A removal on another thread that this read does not see yet
  // is one that comes after it.
  bool IsLiveInPass(const ThreadSync* sync) const {
    return !m_anyRemovedInPass.load(std::memory_order_acquire) || IsNotRemovedInPass(sync);
  }
  bool IsNotRemovedInPass(const ThreadSync* sync) const;
  // The three operations of every live object of m_pass, then the finished objects leave the list and
  // are destroyed with those removed during the pass; with newBufferIndices the indices are swapped and
  // stamped into every remaining object.
  void RunPass(bool newBufferIndices);

  mutable std::mutex m_lock;
  std::vector<ThreadSync*> m_syncs;            // in running order
  std::vector<ThreadSync*> m_pass;             // the running pass's copy of m_syncs, kept for its room
  std::vector<ThreadSync*> m_removedInPass;    // taken off during the running pass: not called again
  // Whether m_removedInPass holds anything: changed under the lock, read without it.
  std::atomic<bool> m_anyRemovedInPass{false};
  std::vector<ThreadSync*> m_destroyAfterPass;  // removed with destroy during the running pass
  std::vector<ThreadSync*> m_held;              // left by the last point for RunHeldSyncs, in running order
  uint32 m_bufferIndex[2] = {0, 1};
  uint64 m_syncPointCount = 0;
  bool m_running = false;
};

}  // namespace KIV
