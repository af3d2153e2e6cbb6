#pragma once
// Release of aligned blocks made with the aligned-array layout of the memory helpers (count, element
// size and raw block address in the three words in front of the data).
#include <type_traits>

#include "genericlib/MemoryHelpers.h"

// Runs the virtual destructor of every element, last to first, stepping by the element size the
// header records (the elements may be of a class derived from T), then frees the raw block. Null is
// ignored.
template <class T>
void AlignedDeleteObjects(T* array) {
  static_assert(std::has_virtual_destructor_v<T>, "the elements are destroyed through T");
  if (array == nullptr) return;
  const AlignedArray::Header* header = AlignedArray::HeaderOf(array);
  unsigned char* first = reinterpret_cast<unsigned char*>(array);
  for (size_t i = header->count; i > 0; --i) {
    reinterpret_cast<T*>(first + (i - 1) * header->elementSize)->~T();
  }
  AlignedArray::FreeRaw(array, "", 0, "");
}

namespace KIV {
// Frees an aligned block, taking its raw block from the word in front of the pointer; it does not
// resize anything. Null is ignored.
inline void AlignedRealloc(void* pointer) {
  if (pointer != nullptr) AlignedArray::FreeRaw(pointer, "", 0, "");
}
}  // namespace KIV
