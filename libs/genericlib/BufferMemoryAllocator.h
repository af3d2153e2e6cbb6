#pragma once
// KIV::CBufferMemoryAllocator: an allocator that bumps a pointer through one buffer installed by its
// owner. Buffer memory is never given back block by block; requests below minimumSize, and anything
// the buffer cannot hold, are the engine allocator's. The buffer belongs to whoever installed it.
#include "genericlib/CriticalSectionLock.h"
#include "kiv/core/Allocator.h"

namespace KIV {

class CBufferMemoryAllocator : public IAllocator {
 public:
  CBufferMemoryAllocator();
  ~CBufferMemoryAllocator() override;

  // Installs the buffer (allocated elsewhere); the allocator starts at its first byte.
  void InstallBuffer(void* buffer, size_t size);
  void SetMinimumSize(size_t size) { minimumSize = size; }
  bool Contains(const void* p) const;
  size_t GetUsed() const;

  void* Allocate(size_t size, const char* file, int line, const char* function, int kind) override;
  void* AllocateZeroed(size_t count, size_t elementSize, const char* file, int line, const char* function) override;
  void* Reallocate(void* p, size_t size, const char* file, int line, const char* function) override;
  void Free(void* p, const char* file, int line, const char* function, int kind) override;
  void* AllocateAligned(size_t size, size_t alignment, const char* file, int line, const char* function,
                        int kind) override;
  void* ReallocateAligned(void* p, size_t size, size_t alignment, const char* file, int line,
                          const char* function) override;
  void FreeAligned(void* p, const char* file, int line, const char* function, int kind) override;
  size_t GetCapacity() override { return bufferSize; }

  unsigned char* bufferStart = nullptr;
  unsigned char* nextFree = nullptr;
  size_t bufferSize = 0;
  size_t minimumSize = 0;

 private:
  mutable CriticalSectionRecord lock;
};

}  // namespace KIV
