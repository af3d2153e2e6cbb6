#pragma once
// Thin helpers over the engine allocator, and the aligned-array layout of owned texts and pools.
//
// Aligned arrays: AlignedNewArray<T>(count, ..., alignment) returns storage for count elements at a
// multiple of the alignment (a power of two). The three pointer-sized words right in front of it hold
// the element count, the element size and the raw block address; AlignedDeleteArray frees the raw
// block read from the third word. Both use allocation kind 2.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "kiv/core/Allocator.h"

void* MemAlloc(size_t size, int memoryTag, const char* file, int line, const char* function);
void MemFreeTagged(void* p, const char* file, int line, const char* function, int kind);
void AllocatorFree(void* p, int memoryTag, const char* file, int line, const char* function);
void* MemReallocate(void* p, size_t size, size_t alignment, const char* file, int line, const char* function);
void* MemAllocAligned(size_t size, size_t alignment);
void* MemReallocAligned(void* p, size_t size, size_t alignment);
void MemFree(void* p);

// Runs the object's virtual destructor, then frees its memory (kind 1). Null is ignored.
template <class T>
void MemDeleteTagged(T* object, int /*memoryTag*/, const char* file, int line, const char* function) {
  if (object == nullptr) return;
  // The most derived object may start elsewhere than the static type's subobject.
  void* block;
  if constexpr (std::is_polymorphic_v<T>) {
    block = dynamic_cast<void*>(object);
  } else {
    block = object;
  }
  object->~T();
  KIV::IAllocator::Instance()->Free(block, file, line, function, KIV::kAllocObject);
}

// MemDeleteTagged without a source location: what MemNew made goes back this way. Null is ignored.
template <class T>
void MemDelete(T* object) {
  MemDeleteTagged(object, 0, "", 0, "");
}

// Allocates and constructs one object through the engine allocator (kind 1); null when out of memory.
template <class T, class... Args>
T* MemNew(Args&&... args) {
  void* p = MemAlloc(sizeof(T), 0, "", 0, "");
  return p != nullptr ? new (p) T(static_cast<Args&&>(args)...) : nullptr;
}

namespace AlignedArray {
struct Header {
  size_t count;
  size_t elementSize;
  void* raw;
};
inline Header* HeaderOf(void* data) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(data) - sizeof(Header));
}
// Raw storage for count elements of elementSize bytes; the header is filled in. Null on failure or
// when the alignment is not a power of two.
void* AllocateRaw(size_t count, size_t elementSize, size_t alignment, const char* file, int line,
                  const char* function);
void FreeRaw(void* data, const char* file, int line, const char* function);
}  // namespace AlignedArray

template <class T>
T* AlignedNewArray(size_t count, const char* file, int line, const char* function, size_t alignment) {
  void* data = AlignedArray::AllocateRaw(count, sizeof(T), alignment, file, line, function);
  if (data == nullptr) return nullptr;
  T* items = static_cast<T*>(data);
  if constexpr (!std::is_trivially_default_constructible_v<T>) {
    for (size_t i = 0; i < count; ++i) new (items + i) T();
  }
  return items;
}

// Frees an array of AlignedNewArray; elements are destroyed from the last to the first. Null is ignored.
template <class T>
void AlignedDeleteArray(T* items, const char* file = "", int line = 0, const char* function = "") {
  if (items == nullptr) return;
  if constexpr (!std::is_trivially_destructible_v<T>) {
    for (size_t i = AlignedArray::HeaderOf(items)->count; i > 0; --i) items[i - 1].~T();
  }
  AlignedArray::FreeRaw(items, file, line, function);
}
