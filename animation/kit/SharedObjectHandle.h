/*
 * A separately allocated holder carries the count and knows the object's concrete type, so the
 * handle needs no template parameter and still deletes the object through a virtual call. Create
 * wraps a raw pointer in a holder whose count starts at one; copies share that holder. The count
 * is a plain integer, so handles to one object must not be copied or released on several threads
 * at once.
 */
#pragma once
// A reference-counted handle to a kit object (meshes, materials, deformer stacks, morph setups):
// copying retains, destroying or overwriting releases, the last release deletes the object.
#include <cstdint>

#include "animation/mcore/Memory.h"

namespace AnimKit {

class SharedObjectHolder {
 public:
  MCORE_MEMORYOBJECTCATEGORY(6)
  virtual ~SharedObjectHolder() = default;
  virtual void DestroyObject() = 0;
  virtual void* GetObject() const = 0;
  void Retain() { ++m_refCount; }
  // True when this release deleted the object and the holder.
  bool Release() {
    if (--m_refCount > 0) {
      return false;
    }
    DestroyObject();
    delete this;
    return true;
  }
  uint32_t GetRefCount() const { return m_refCount; }

 private:
  uint32_t m_refCount = 1;
};

template <typename T>
class TypedSharedObjectHolder : public SharedObjectHolder {
 public:
  explicit TypedSharedObjectHolder(T* object) : m_object(object) {}
  void DestroyObject() override { delete m_object; }
  void* GetObject() const override { return m_object; }

 private:
  T* m_object;
};

class SharedObjectHandle {
 public:
  SharedObjectHandle() = default;
  template <typename T>
  static SharedObjectHandle Create(T* object) {
    SharedObjectHandle h;
    if (object) {
      h.m_holder = new TypedSharedObjectHolder<T>(object);
    }
    return h;
  }
  SharedObjectHandle(const SharedObjectHandle& other) : m_holder(other.m_holder) {
    if (m_holder) {
      m_holder->Retain();
    }
  }
  SharedObjectHandle& operator=(const SharedObjectHandle& other) {
    if (other.m_holder) {
      other.m_holder->Retain();
    }
    Release();
    m_holder = other.m_holder;
    return *this;
  }
  virtual ~SharedObjectHandle() { Release(); }

  // Makes a fresh holder with its own count, so the object must not already belong to another
  // handle, or both would delete it.
  template <typename T>
  void Set(T* object) {
    *this = Create(object);
  }
  void Release() {
    if (m_holder) {
      SharedObjectHolder* h = m_holder;
      // Cleared first, so the handle already reads as empty while the object's destructor runs.
      m_holder = nullptr;
      h->Release();
    }
  }
  bool IsEmpty() const { return m_holder == nullptr; }
  uint32_t GetRefCount() const { return m_holder ? m_holder->GetRefCount() : 0; }
  template <typename T>
  T* Get() const {
    // The cast from void is unchecked: T must be the type given to Create.
    return m_holder ? static_cast<T*>(m_holder->GetObject()) : nullptr;
  }
  bool operator==(const SharedObjectHandle& other) const { return m_holder == other.m_holder; }

 private:
  SharedObjectHolder* m_holder = nullptr;
};

}  // namespace AnimKit
