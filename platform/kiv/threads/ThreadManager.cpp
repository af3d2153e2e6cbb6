/*
 * Keeps synchronisation objects ordered by key and runs them in passes over a separate list.
 * RunSyncPoint splits the registered objects between m_pass and m_held, RunHeldSyncs turns the
 * held ones into a pass of their own, and both finish in RunPass. m_lock is not recursive, so it
 * is released before an object's operations or destructor run, as these may call back. While
 * m_running is set, Remove leaves destruction to the end of the pass.
 */
#include "kiv/threads/ThreadManager.h"

#include <algorithm>

namespace KIV {

CThreadManager::CThreadManager() = default;

CThreadManager::~CThreadManager() {
  std::vector<ThreadSync*> owned;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    owned.swap(m_syncs);
    // Held objects are still in m_syncs, so this list is dropped without destroying anything from
    // it.
    m_held.clear();
    for (ThreadSync* sync : owned) sync->m_manager = nullptr;
    owned.insert(owned.end(), m_destroyAfterPass.begin(), m_destroyAfterPass.end());
    m_destroyAfterPass.clear();
  }
  for (ThreadSync* sync : owned) ThreadSync::Destroy(sync);
}

void CThreadManager::InitializeSync(ThreadSync& sync) const {
  std::lock_guard<std::mutex> guard(m_lock);
  sync.SetBufferIndices(m_bufferIndex[0], m_bufferIndex[1]);
}

// The key is read here alone: a later SetSyncId does not move the object. With keys 0, 5, 5, 9, a
// new 5 goes just before the 9.
bool CThreadManager::Add(ThreadSync* sync) {
  if (sync == nullptr) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (sync->m_manager != nullptr) return false;
  // After every object with a lower or equal key: equal keys keep their order of arrival.
  auto at = std::upper_bound(m_syncs.begin(), m_syncs.end(), sync->m_syncId,
                             [](int32 id, const ThreadSync* other) { return id < other->m_syncId; });
  m_syncs.insert(at, sync);
  sync->m_manager = this;
  sync->m_finished = false;
  return true;
}

bool CThreadManager::Remove(ThreadSync* sync, bool destroy) {
  if (sync == nullptr) return false;
  bool destroyNow = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = std::find(m_syncs.begin(), m_syncs.end(), sync);
    if (it == m_syncs.end()) return false;
    m_syncs.erase(it);
    // A held object is not run any more.
    auto held = std::find(m_held.begin(), m_held.end(), sync);
    if (held != m_held.end()) m_held.erase(held);
    sync->m_manager = nullptr;
    // m_pass still has the pointer and the object may be the one now executing, so it is recorded
    // to be skipped and its memory is kept until the pass ends.
    if (m_running) {
      m_removedInPass.push_back(sync);
      m_anyRemovedInPass.store(true, std::memory_order_release);
      if (destroy) m_destroyAfterPass.push_back(sync);
    } else {
      destroyNow = destroy;
    }
  }
  if (destroyNow) ThreadSync::Destroy(sync);
  return true;
}

bool CThreadManager::Contains(const ThreadSync* sync) const {
  std::lock_guard<std::mutex> guard(m_lock);
  return std::find(m_syncs.begin(), m_syncs.end(), sync) != m_syncs.end();
}

int CThreadManager::GetSyncCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_syncs.size());
}

std::vector<ThreadSync*> CThreadManager::GetSyncs() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_syncs;
}

bool CThreadManager::IsNotRemovedInPass(const ThreadSync* sync) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // Only pointers are compared: a removed object may already be gone.
  return std::find(m_removedInPass.begin(), m_removedInPass.end(), sync) == m_removedInPass.end();
}

// The caller has set m_running and filled m_pass. Add and Remove leave m_pass alone, so the loops
// can walk it without the lock.
void CThreadManager::RunPass(bool newBufferIndices) {
  const std::vector<ThreadSync*>& pass = m_pass;
  for (ThreadSync* sync : pass) {
    if (IsLiveInPass(sync)) sync->RunPhaseOne();
  }
  for (ThreadSync* sync : pass) {
    if (IsLiveInPass(sync)) sync->RunPhaseTwo();
  }
  for (ThreadSync* sync : pass) {
    if (!IsLiveInPass(sync)) continue;
    if (sync->Synchronize()) {
      std::lock_guard<std::mutex> guard(m_lock);
      // An object taken off the list during its own Synchronize has no manager now and must not be
      // marked as finished.
      if (sync->m_manager == this) sync->m_finished = true;
    }
  }

  std::vector<ThreadSync*> destroy;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    destroy.swap(m_destroyAfterPass);
    for (auto it = m_syncs.begin(); it != m_syncs.end();) {
      ThreadSync* sync = *it;
      if (sync->m_finished) {
        sync->m_manager = nullptr;
        destroy.push_back(sync);
        it = m_syncs.erase(it);
      } else {
        ++it;
      }
    }
    // m_syncs includes objects added during the pass and those held back, so they get the new
    // indices too: 0, 1 becomes 1, 0.
    if (newBufferIndices) {
      std::swap(m_bufferIndex[0], m_bufferIndex[1]);
      for (ThreadSync* sync : m_syncs) sync->SetBufferIndices(m_bufferIndex[0], m_bufferIndex[1]);
      ++m_syncPointCount;
    }
    m_removedInPass.clear();
    m_anyRemovedInPass.store(false, std::memory_order_release);
    // Cleared under the same lock as the removal lists, so Remove sees either a running pass or
    // none, not a mix.
    m_running = false;
  }
  for (ThreadSync* sync : destroy) ThreadSync::Destroy(sync);
}

void CThreadManager::RunSyncPoint(bool leaveRenderSide) {
  // What the last point held runs before this point's objects, as it would have within that point.
  RunHeldSyncs();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running) return;
    m_running = true;
    // One pass runs at a time (m_running), so the copy's room is kept from pass to pass.
    m_pass.clear();
    // Held objects stay registered, and both lists inherit the order of m_syncs.
    for (ThreadSync* sync : m_syncs) (leaveRenderSide && sync->m_withRender ? m_held : m_pass).push_back(sync);
  }
  RunPass(true);
}

void CThreadManager::RunHeldSyncs() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running || m_held.empty()) return;
    m_running = true;
    m_pass.swap(m_held);
    // The swap put the previous pass's pointers here; they are dropped so that they do not run
    // again as held.
    m_held.clear();
  }
  RunPass(false);
}

bool CThreadManager::HasHeldSyncs() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_held.empty();
}

uint32 CThreadManager::GetBufferIndex(int which) const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bufferIndex[which == 0 ? 0 : 1];
}

uint64 CThreadManager::GetSyncStamp() const {
  std::lock_guard<std::mutex> guard(m_lock);
  // Indices 0 and 1 give 0x100000000; after a swap the stamp is 1.
  return (static_cast<uint64>(m_bufferIndex[1]) << 32) | m_bufferIndex[0];
}

uint64 CThreadManager::GetSyncPointCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_syncPointCount;
}

}  // namespace KIV
