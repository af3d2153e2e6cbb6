#pragma once
// KIV::Object and KIV::NamedObject: the engine's reference-counted objects.
//
// An object starts with one reference (its creator's). AddRef and Release change the count
// atomically; the release that takes it to zero hands the object to its deallocator, which runs the
// destructor and gives the memory back to the engine allocator. Objects are made with NewObject<T>,
// so that the deallocator frees what the allocator handed out.
//
// A named object carries its name and the 64-bit hash of it (KIV::Hash64; the empty name has the
// reserved empty-name value) and answers an engine class identifier.
#include <atomic>
#include <new>
#include <string>
#include <utility>

#include "kiv/core/Allocator.h"
#include "kiv/core/Types.h"

namespace KIV {

class KIV_API Object {
 public:
  using DeallocatorFunc = void (*)(Object*);

  Object() = default;
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The function that destroys the object when its last reference goes.
  virtual DeallocatorFunc GetDeallocatorFunc() const;

  // Both answer the new count. Inline: the game takes and drops references to engine objects for
  // every buffered matrix of every frame; only the last release calls out, to the deallocator.
  int AddRef() { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int Release() {
    const int left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) GetDeallocatorFunc()(this);
    return left;
  }
  int GetRefCount() const { return m_refCount.load(std::memory_order_acquire); }

  // The default deallocator: destructor, then the engine allocator's Free (object kind).
  static void FreeObject(Object* object);

 private:
  std::atomic<int> m_refCount{1};
};

class KIV_API NamedObject : public Object {
 public:
  NamedObject() = default;
  explicit NamedObject(const char* name) { SetName(name); }

  // The engine class of the object (0 for an object of no particular class).
  virtual uint32 GetClassID() const { return 0; }

  void SetName(const char* name);
  const char* GetName() const { return m_name.c_str(); }
  uint64 GetNameId() const { return m_nameId; }
  // The identifier alone, keeping the name (objects known by an identifier of another text).
  void SetId(uint64 id) { m_nameId = id; }

 protected:
  std::string m_name;
  uint64 m_nameId = 0x33FF64F132C2B49DULL;  // the empty name
};

// A new T from the engine allocator with one reference; null when the allocation fails.
template <class T, class... Args>
T* NewObject(Args&&... args) {
  void* p = IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", kAllocObject);
  if (p == nullptr) return nullptr;
  return new (p) T(std::forward<Args>(args)...);
}

// Drops one reference of a possibly null object.
template <class T>
void SafeRelease(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace KIV
