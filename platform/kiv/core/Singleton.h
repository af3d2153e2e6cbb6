#pragma once
// KIV::TSingleton<T>: one lazily created instance of T per process.
//
// GetInstance() creates the instance on first use (thread-safe) and keeps it until DestroyInstance()
// or the end of the process. The instance is an object block of the engine allocator (16-byte
// aligned), so its memory shows in the engine's statistics like every other object. It answers null
// only when the allocation failed; callers that can run out of memory check it. A class with a
// private constructor makes TSingleton<T> its friend.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

#include "kiv/core/Allocator.h"

namespace KIV {

template <class T>
class TSingleton {
 public:
  static T* GetInstance() {
    T* p = s_instance.load(std::memory_order_acquire);
    if (p != nullptr) return p;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    p = s_instance.load(std::memory_order_relaxed);
    if (p == nullptr) {
      static_assert(alignof(T) <= 16, "the engine allocator aligns object blocks to 16 bytes");
      void* block = IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", kAllocObject);
      if (block == nullptr) return nullptr;
      p = ::new (block) T();
      s_instance.store(p, std::memory_order_release);
    }
    return p;
  }
  static T* Instance() { return GetInstance(); }
  static bool HasInstance() { return s_instance.load(std::memory_order_acquire) != nullptr; }
  static void DestroyInstance() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    T* p = s_instance.exchange(nullptr, std::memory_order_acq_rel);
    if (p == nullptr) return;
    p->~T();
    IAllocator::Instance()->Free(p, "", 0, "", kAllocObject);
  }

 private:
  static std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
  }
  static inline std::atomic<T*> s_instance{nullptr};
};

}  // namespace KIV
