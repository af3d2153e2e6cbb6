#pragma once
// Helpers shared across the program that are built with the online screens.
#include "genericlib/MemoryHelpers.h"

// Deletes a polymorphic object made by the engine allocator: its virtual destructor runs, then the
// memory goes back to the engine allocator (kind 1). Null does nothing.
template <class T>
void DeleteObject(T* object) {
  MemDelete(object);
}
