#pragma once
// KIV::CSharedBufferMemoryAllocator: the program's one shared buffer allocator. It owns no buffer
// until something installs one (InstallBuffer); users that find none take the engine allocator.
// Terrains take their large arrays from it so that a whole race's terrain is dropped at once
// (Rewind hands back everything given out).
#include "genericlib/BufferMemoryAllocator.h"

namespace KIV {

class CSharedBufferMemoryAllocator : public CBufferMemoryAllocator {
 public:
  // Created with the engine allocator on first use; null only when out of memory.
  static CSharedBufferMemoryAllocator* GetInstance();

  bool HasBuffer() const { return bufferStart != nullptr && bufferSize != 0; }
  // The next allocation starts at the buffer's first byte again.
  void Rewind();
};

}  // namespace KIV
