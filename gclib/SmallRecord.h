#pragma once
// GCLib::SmallRecord: a reflected record allocated by the small-object allocator that the engine's
// instancers and growable arrays can also build in place.
#include <cstddef>

#include "genericlib/SmallObjAlloc.h"

namespace GCLib {

struct SmallRecord : SmallObjAlloc::SmallObject {
  using SmallObjAlloc::SmallObject::operator new;
  using SmallObjAlloc::SmallObject::operator delete;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};

}  // namespace GCLib
