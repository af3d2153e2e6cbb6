#pragma once
// KIV::Metadata::Instancer: creates and destroys objects of one reflected class through the engine
// allocator.
//
// Create makes one default-constructed object (allocation kind 1). CreateArray makes a counted array
// in one block (allocation kind 2): the first element is aligned to 32 bytes and directly in front of
// it an ArrayHeader holds the element count, the element size and the address of the raw block, so
// DestroyArray needs nothing but the first element. Elements are constructed first to last and
// destroyed last to first. Failed allocations (and constructors that throw) give null; Destroy and
// DestroyArray ignore null.
#include <cstddef>
#include <cstdint>
#include <new>

#include "kiv/core/Allocator.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {

class KIV_API Instancer {
 public:
  Instancer() = default;
  Instancer(const Instancer&) = delete;
  Instancer& operator=(const Instancer&) = delete;
  virtual ~Instancer();

  virtual void* Create() const = 0;
  virtual void* CreateArray(int count) const = 0;
  virtual void Destroy(void* object) const = 0;
  virtual void DestroyArray(void* first) const = 0;
};

// Header right in front of the first element of a counted array.
struct ArrayHeader {
  uint32 count;
  uint32 elementSize;
  void* block;  // the block as the allocator returned it
};

inline constexpr size_t kArrayAlignment = 32;

inline ArrayHeader* GetArrayHeader(void* first) {
  return first == nullptr ? nullptr : reinterpret_cast<ArrayHeader*>(static_cast<char*>(first) - sizeof(ArrayHeader));
}

// A counted array of count default-constructed T, its first element aligned to alignment (a power of
// two of at least 8; never less than T's own alignment). Null when the allocation fails, the count is negative or too large, or a
// constructor throws (the elements built so far are destroyed again).
template <class T>
T* AlignedNewArray(int count, size_t alignment = kArrayAlignment) {
  if (count < 0 || alignment < alignof(ArrayHeader) || (alignment & (alignment - 1)) != 0) return nullptr;
  if (alignment < alignof(T)) alignment = alignof(T);
  const size_t extra = alignment + sizeof(ArrayHeader) - 1;
  const size_t n = static_cast<size_t>(count);
  if (n > (SIZE_MAX - extra) / sizeof(T) || n > UINT32_MAX) return nullptr;
  void* block = IAllocator::Instance()->Allocate(n * sizeof(T) + extra, "", 0, "", kAllocArray);
  if (block == nullptr) return nullptr;
  const uintptr_t address = (reinterpret_cast<uintptr_t>(block) + extra) & ~(uintptr_t{alignment} - 1);
  T* first = reinterpret_cast<T*>(address);
  ArrayHeader* header = GetArrayHeader(first);
  header->count = static_cast<uint32>(n);
  header->elementSize = static_cast<uint32>(sizeof(T));
  header->block = block;
  size_t built = 0;
  try {
    for (; built < n; ++built) new (first + built) T;
  } catch (...) {
    while (built > 0) first[--built].~T();
    IAllocator::Instance()->Free(block, "", 0, "", kAllocArray);
    return nullptr;
  }
  return first;
}

// Destroys the elements of a counted array, last to first, and frees its block. Ignores null.
template <class T>
void DeleteArray(T* first) {
  ArrayHeader* header = GetArrayHeader(first);
  if (header == nullptr) return;
  void* block = header->block;
  const size_t size = header->elementSize;
  char* base = reinterpret_cast<char*>(first);
  for (uint32 i = header->count; i > 0; --i) reinterpret_cast<T*>(base + size * (i - 1))->~T();
  IAllocator::Instance()->Free(block, "", 0, "", kAllocArray);
}

template <class T>
class InstancerImpl : public Instancer {
 public:
  void* Create() const override {
    void* block = Allocate();
    if (block == nullptr) return nullptr;
    try {
      return new (block) T;
    } catch (...) {
      Free(block);
      return nullptr;
    }
  }

  void* CreateArray(int count) const override { return AlignedNewArray<T>(count, kArrayAlignment); }

  void Destroy(void* object) const override {
    if (object == nullptr) return;
    T* typed = static_cast<T*>(object);
    typed->~T();
    Free(typed);
  }

  void DestroyArray(void* first) const override { DeleteArray(static_cast<T*>(first)); }

 private:
  static constexpr bool kOverAligned = alignof(T) > 16;

  static void* Allocate() {
    if constexpr (kOverAligned) {
      return IAllocator::Instance()->AllocateAligned(sizeof(T), alignof(T), "", 0, "", kAllocObject);
    } else {
      return IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", kAllocObject);
    }
  }
  static void Free(void* block) {
    if constexpr (kOverAligned) {
      IAllocator::Instance()->FreeAligned(block, "", 0, "", kAllocObject);
    } else {
      IAllocator::Instance()->Free(block, "", 0, "", kAllocObject);
    }
  }
};

}  // namespace Metadata
}  // namespace KIV
