#pragma once
// Reference-counted handles of NET objects shared between queues and threads.
//
// A handle holds a pointer to a 32-bit counter in the NET memory pool and a pointer to a pool object.
// Copies share both and count; the holder that drops the last reference frees the counter and
// destroys the object (its virtual destructor, then its block back to the pool). Counters change with
// atomic increments and decrements, so holders on different threads may drop their references at
// any time.
//
// A handle made from an object starts its counter at 1; an empty handle owns a counter of 1 and no
// object. When the pool cannot give a counter the handle has none: it holds no object (one made from
// an object destroys it at once, as nothing could keep track of it) and its copies hold none either.
#include <atomic>
#include <new>
#include <type_traits>

#include "kiv/core/Types.h"
#include "net/NetMemoryPool.h"

namespace NET {

using RefCounter = std::atomic<KIV::int32>;

// A counter of 1 in the pool; null when the pool is exhausted.
inline RefCounter* NewRefCounter() {
  void* block = Alloc(sizeof(RefCounter));
  return block != nullptr ? new (block) RefCounter(1) : nullptr;
}

inline void FreeRefCounter(RefCounter* counter) {
  if (counter == nullptr) return;
  counter->~RefCounter();
  Free(counter);
}

template <class T>
class TConnectionRef {
 public:
  TConnectionRef() : m_counter(NewRefCounter()), m_object(nullptr) {}

  explicit TConnectionRef(T* object) : m_counter(NewRefCounter()), m_object(object) {
    if (m_counter == nullptr) {
      DestroyObject(m_object);
      m_object = nullptr;
    }
  }

  TConnectionRef(const TConnectionRef& other) : m_counter(other.m_counter), m_object(other.m_object) {
    if (m_counter != nullptr) m_counter->fetch_add(1, std::memory_order_relaxed);
  }

  TConnectionRef& operator=(const TConnectionRef& other) {
    Assign(other);
    return *this;
  }

  ~TConnectionRef() { Reset(); }

  // Takes a reference of the other handle's object before dropping its own (so assigning a handle to
  // itself is safe).
  void Assign(const TConnectionRef& other) {
    if (other.m_counter != nullptr) other.m_counter->fetch_add(1, std::memory_order_relaxed);
    RefCounter* counter = other.m_counter;
    T* object = other.m_object;
    Drop();
    m_counter = counter;
    m_object = object;
  }

  // Drops this handle's reference; the handle is left without counter and object.
  void Reset() {
    Drop();
    m_counter = nullptr;
    m_object = nullptr;
  }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  // The counter's value (0 for a handle without counter); for diagnostics.
  KIV::int32 UseCount() const { return m_counter != nullptr ? m_counter->load() : 0; }

  // Runs the object's (virtual) destructor and returns its block to the pool.
  static void DestroyObject(T* object) {
    if (object == nullptr) return;
    void* block = object;
    if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(object);
    object->~T();
    Free(block);
  }

 private:
  void Drop() {
    if (m_counter == nullptr) return;
    if (m_counter->fetch_sub(1, std::memory_order_acq_rel) == 1) {
      FreeRefCounter(m_counter);
      DestroyObject(m_object);
    }
  }

  RefCounter* m_counter;
  T* m_object;
};

class UGNetConnection;
// The manager's handles of its connections.
using ConnectionRef = TConnectionRef<UGNetConnection>;

}  // namespace NET
