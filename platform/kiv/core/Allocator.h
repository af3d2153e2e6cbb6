#pragma once
// The engine allocator.
//
// Every block carries the kind it was allocated with:
//   0 raw storage (map nodes, pools, buffers)
//   1 a single object
//   2 an array made with the aligned-array header
//   3 aligned storage (growable arrays and other aligned blocks)
// A block must be freed with the kind it was allocated with. The engine allocator keeps a small
// header in front of each block and checks the kind on every free and reallocation: a mismatch is
// reported on standard error and counted (MemStatistics::kindMismatches); a debug build (NDEBUG not
// defined) aborts on it, since it is always a bug of the caller. Freeing null does nothing.
//
// The debug arguments (file, line, function) are accepted for the accounting interface; the
// program passes "", 0, "" throughout.
#include "kiv/core/Types.h"

namespace KIV {

enum EAllocKind : int {
  kAllocRaw = 0,
  kAllocObject = 1,
  kAllocArray = 2,
  kAllocAligned = 3,
};

struct MemStatistics {
  uint64 bytesInUse = 0;        // requested bytes of live blocks
  uint64 blocksInUse = 0;       // live blocks
  uint64 totalAllocations = 0;  // blocks ever handed out
  uint64 kindMismatches = 0;    // frees or reallocations that passed the wrong kind or a foreign block
};

class KIV_API IAllocator {
 public:
  virtual ~IAllocator();
  virtual void* Allocate(size_t size, const char* file, int line, const char* function, int kind) = 0;
  virtual void* AllocateZeroed(size_t count, size_t elementSize, const char* file, int line,
                               const char* function) = 0;
  virtual void* Reallocate(void* p, size_t size, const char* file, int line, const char* function) = 0;
  virtual void Free(void* p, const char* file, int line, const char* function, int kind) = 0;
  virtual void* AllocateAligned(size_t size, size_t alignment, const char* file, int line,
                                const char* function, int kind) = 0;
  virtual void* ReallocateAligned(void* p, size_t size, size_t alignment, const char* file, int line,
                                  const char* function) = 0;
  virtual void FreeAligned(void* p, const char* file, int line, const char* function, int kind) = 0;
  virtual size_t GetCapacity() = 0;
  virtual void PushUserContext(const void* context);
  virtual void PopUserContext();
  virtual void DumpCurrentUserContext(unsigned flags);
  virtual void Dump(int verbosity);
  virtual void DumpUserContext(const void* context, unsigned flags);
  virtual void Reserved(void* argument);
  virtual void GetMemStatistics(MemStatistics* out, unsigned flags);

  // The engine's allocator, valid for the whole life of the process (also during static
  // construction and destruction).
  static IAllocator* Instance();
};

}  // namespace KIV
