#pragma once
// The program-wide release of a counted array of polymorphic records (the arrays the reflection
// instancers make, with the count header in front of the first element).
#include <type_traits>

#include "kiv/core/Allocator.h"
#include "kiv/core/Types.h"
#include "kiv/meta/Instancer.h"

// Runs each element's virtual destructor (without freeing) from the last element to the first,
// stepping by the element size the header records (the elements may be of a class derived from T),
// then returns the block the header keeps to the engine allocator (array kind). Null is ignored.
template <class T>
void DestroyArrayWithHeader(T* first) {
  static_assert(std::has_virtual_destructor_v<T>, "the elements are destroyed through their virtual destructor");
  KIV::Metadata::ArrayHeader* header = KIV::Metadata::GetArrayHeader(first);
  if (header == nullptr) return;
  void* block = header->block;
  const KIV::uint32 size = header->elementSize;
  char* base = reinterpret_cast<char*>(first);
  for (KIV::uint32 i = header->count; i > 0; --i) reinterpret_cast<T*>(base + size * (i - 1))->~T();
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocArray);
}
