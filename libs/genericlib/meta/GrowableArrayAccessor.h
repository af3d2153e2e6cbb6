#pragma once
// GrowableArrayAccessor<T>: the accessor of a reflected member that is an engine growable array of T
// (count, capacity, storage).
//
// Element i is storage + i (null outside the current count). Resize(n) makes the count n: growing past
// the capacity reallocates the storage to exactly n elements through the engine allocator; new
// elements are value-initialised (constructed for types with a constructor, so new identifiers hold
// the empty-name value; zero for numbers and pointers); shrinking destroys the removed elements and
// keeps the storage.
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/Accessor.h"

template <class T>
class GrowableArrayAccessor : public KIV::Metadata::MemberAccessor {
 public:
  using Array = KIV::CGrowableArray<T>;

  explicit GrowableArrayAccessor(size_t offset) : KIV::Metadata::MemberAccessor(offset) {}

  void* GetPointer(void* object, int index) const override {
    Array* array = static_cast<Array*>(Member(object));
    if (array == nullptr || index < 0 || index >= array->Count()) return nullptr;
    return const_cast<void*>(static_cast<const void*>(array->Data() + index));
  }

  int GetCount(const void* object) const override {
    const Array* array = static_cast<const Array*>(Member(object));
    return array != nullptr ? array->Count() : 0;
  }

  bool Resize(void* object, int count) const override {
    Array* array = static_cast<Array*>(Member(object));
    return array != nullptr && array->Resize(count);
  }

  bool IsResizable() const override { return true; }
};
