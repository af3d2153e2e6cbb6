/*
 * Feeds the kit's memory requests from a bounded pool backed by the engine allocator, and brings
 * the kit up once. InitAnimationKit makes the pool first, because the hooks it passes to
 * MCore::Initialize allocate through g_pool. A block's address decides which allocator it goes
 * back to, so blocks from both can be mixed freely by the kit. The start-up state is guarded by
 * the animation lock, the pool's contents by the pool's own mutex.
 */
#include "gclib/rideranimation/AnimationKit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Memory.h"
#include "gclib/rideranimation/AnimKitCallbacks.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/core/MemoryPool.h"

namespace GCLib {
namespace {

void* EngineAllocate(size_t size) { return KIV::IAllocator::Instance()->Allocate(size, "", 0, "", KIV::kAllocRaw); }
void EngineFree(void* block) { KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocRaw); }

AnimationPool* g_pool = nullptr;  // made once, never released
// Set only after the last start-up step, so a failed start can be tried again.
bool g_kitStarted = false;

}  // namespace

// Recursive, so a thread already holding the lock can still call InitAnimationKit or
// IsAnimationKitStarted, which take it themselves.
std::recursive_mutex& GetAnimationLock() {
  // Made on first use and never destroyed: kit objects may be released during static destruction.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

AnimationPool::AnimationPool(uint32_t size) : m_nameId(KIV::Hash64("AnimKit")) {
  if (size == 0) return;
  m_memory = static_cast<unsigned char*>(EngineAllocate(size));
  if (m_memory == nullptr) return;
  if (init_memory_pool(size, m_memory) < 0) {
    EngineFree(m_memory);
    // A null m_memory makes Owns answer false and Allocate pass over the pool, so the object still
    // works without one.
    m_memory = nullptr;
    return;
  }
  m_size = size;
}

AnimationPool::~AnimationPool() {
  if (m_memory == nullptr) return;
  destroy_memory_pool(m_memory);
  EngineFree(m_memory);
}

// The range is half open: with a block at 0x1000 of size 0x100, 0x10FF is owned and 0x1100 is not.
// No lock is needed, as the bounds do not change after construction.
bool AnimationPool::Owns(const void* block) const {
  const unsigned char* p = static_cast<const unsigned char*>(block);
  return m_memory != nullptr && p != nullptr && p >= m_memory && p < m_memory + m_size;
}

bool AnimationPool::IsExhausted() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_exhausted;
}

void* AnimationPool::Allocate(size_t size) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    void* block = m_memory != nullptr ? malloc_ex(size, m_memory) : nullptr;
    if (block != nullptr) return block;
    // Also set when there is no pool at all: with a pool size of 0, the first non-zero request
    // marks it.
    if (size != 0) m_exhausted = true;
  }
  return EngineAllocate(size);
}

void* AnimationPool::Reallocate(void* block, size_t size) {
  // Null is not owned either, so a reallocation that starts from null goes to the engine allocator
  // and not to the pool.
  if (!Owns(block)) return KIV::IAllocator::Instance()->Reallocate(block, size, "", 0, "");
  size_t oldSize = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    oldSize = block_size_ex(block, m_memory);
    if (size == 0) {
      free_ex(block, m_memory);
      return nullptr;
    }
    // Shrinking returns the same pointer and gives nothing back: a 64-byte block asked to hold 40
    // stays as it is.
    if (oldSize >= size) return block;  // the block already holds the new size
    void* grown = malloc_ex(size, m_memory);
    if (grown != nullptr) {
      std::memcpy(grown, block, oldSize);
      free_ex(block, m_memory);
      return grown;
    }
    m_exhausted = true;
  }
  // The pool lock is released around the engine call and the copy. The old block is still
  // allocated during that time and is freed only once its bytes have been moved.
  void* moved = EngineAllocate(size);
  if (moved == nullptr) return nullptr;  // the old block stays valid, as realloc leaves it
  std::memcpy(moved, block, std::min(oldSize, size));
  std::lock_guard<std::mutex> guard(m_lock);
  free_ex(block, m_memory);
  return moved;
}

void AnimationPool::Free(void* block) {
  if (block == nullptr) return;
  if (Owns(block)) {
    std::lock_guard<std::mutex> guard(m_lock);
    free_ex(block, m_memory);
    return;
  }
  EngineFree(block);
}

void* AnimationPoolAllocate(size_t size) {
  return g_pool != nullptr ? g_pool->Allocate(size) : EngineAllocate(size);
}

void* AnimationPoolReallocate(void* block, size_t size) {
  if (g_pool != nullptr) return g_pool->Reallocate(block, size);
  return KIV::IAllocator::Instance()->Reallocate(block, size, "", 0, "");
}

void AnimationPoolFree(void* block) {
  if (g_pool != nullptr) {
    g_pool->Free(block);
  } else if (block != nullptr) {
    EngineFree(block);
  }
}

bool InitAnimationKit(uint32_t poolSize) {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  if (g_kitStarted) return true;
  // A pool record that cannot be had fails the start-up: the hooks need it. A retry after a failed
  // start keeps the pool made the first time.
  if (g_pool == nullptr) g_pool = new (std::nothrow) AnimationPool(poolSize);
  if (g_pool == nullptr) return false;
  if (MCore::Initialize(&AnimationPoolAllocate, &AnimationPoolReallocate, &AnimationPoolFree)) {
    MCore::SetCoordinateSystem(MCore::Vector3(1.0f, 0.0f, 0.0f), MCore::Vector3(0.0f, 1.0f, 0.0f),
                               MCore::Vector3(0.0f, 0.0f, -1.0f), 0, 1, 2);
    if (AnimKit::InitializeAnimKit()) {
      ActorManagerMainCallBack* callback = new ActorManagerMainCallBack;
      if (callback != nullptr && AnimKit::GetActorManager() != nullptr) {
        AnimKit::GetActorManager()->SetCallBack(callback, true);
        AnimKit::GetAnimKitManager()->SetMediaRootFolder("");
        g_kitStarted = true;
        return true;
      }
      // Reached only when the callback was not handed to the actor manager, so it still belongs to
      // this function.
      delete callback;
    }
    AnimKit::ShutdownAnimKit();
  }
  // The base library goes down after the kit, the reverse of the start order.
  MCore::Shutdown();
  return false;
}

bool IsAnimationKitStarted() {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  return g_kitStarted;
}

// A pool here does not mean the kit is running, since it outlives a failed start.
AnimationPool* GetAnimationPool() { return g_pool; }

}  // namespace GCLib
