#pragma once
// Storage of the transport's containers from the NET memory pool.
#include <cstddef>
#include <deque>
#include <new>
#include <vector>

#include "net/NetMemoryPool.h"

namespace NET {

template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(size_t n) {
    void* block = PoolAllocBytes(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) { PoolFree(block); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;
template <class T>
using PoolDeque = std::deque<T, PoolAllocator<T>>;

// Makes a T in the pool; null when the pool is exhausted.
template <class T, class... Args>
T* PoolNew(Args&&... args) {
  void* block = Alloc(sizeof(T));
  return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

template <class T>
void PoolDelete(T* object) {
  if (object == nullptr) return;
  object->~T();
  Free(object);
}

}  // namespace NET
