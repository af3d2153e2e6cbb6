/*
 * Hands out memory by moving nextFree forward through the installed buffer under a lock. Allocate
 * and Reallocate forward to the aligned versions with 16-byte alignment. A request smaller than
 * minimumSize goes to the engine allocator, while one the buffer cannot hold returns null. Blocks
 * can therefore come from two places, so freeing and resizing first ask Contains whether the
 * pointer lies in the buffer.
 */
#include "genericlib/BufferMemoryAllocator.h"

#include <cstring>

#include "genericlib/MemoryHelpers.h"

namespace KIV {

CBufferMemoryAllocator::CBufferMemoryAllocator() { CriticalSectionLock::Init(lock, 0, "CBufferMemoryAllocator"); }

CBufferMemoryAllocator::~CBufferMemoryAllocator() {
  CriticalSectionLock guard(lock);
  bufferStart = nullptr;
  nextFree = nullptr;
  bufferSize = 0;
  minimumSize = 0;
  lock.initialised = false;
}

void CBufferMemoryAllocator::InstallBuffer(void* buffer, size_t size) {
  CriticalSectionLock guard(lock);
  bufferStart = static_cast<unsigned char*>(buffer);
  nextFree = bufferStart;
  // A null buffer gets size 0 whatever was passed, and AllocateAligned then returns null for
  // requests that reach the buffer.
  bufferSize = buffer != nullptr ? size : 0;
}

bool CBufferMemoryAllocator::Contains(const void* p) const {
  CriticalSectionLock guard(lock);
  auto a = reinterpret_cast<uintptr_t>(p), s = reinterpret_cast<uintptr_t>(bufferStart);
  return bufferStart != nullptr && a >= s && a < s + bufferSize;
}

size_t CBufferMemoryAllocator::GetUsed() const {
  CriticalSectionLock guard(lock);
  // Counts alignment padding as well as the blocks, and does not drop when a block is freed.
  return static_cast<size_t>(nextFree - bufferStart);
}

void* CBufferMemoryAllocator::Allocate(size_t size, const char* file, int line, const char* function, int kind) {
  return AllocateAligned(size, 16, file, line, function, kind);
}

void* CBufferMemoryAllocator::AllocateZeroed(size_t count, size_t elementSize, const char* file, int line,
                                             const char* function) {
  // Dividing catches a product that would wrap: with a 64-bit size_t, 2^61 elements of 16 bytes
  // would multiply to 0.
  if (elementSize != 0 && count > SIZE_MAX / elementSize) return nullptr;
  void* p = Allocate(count * elementSize, file, line, function, kAllocRaw);
  if (p != nullptr) std::memset(p, 0, count * elementSize);
  return p;
}

void* CBufferMemoryAllocator::Reallocate(void* p, size_t size, const char* file, int line, const char* function) {
  return ReallocateAligned(p, size, 16, file, line, function);
}

void CBufferMemoryAllocator::Free(void* p, const char* file, int line, const char* function, int kind) {
  FreeAligned(p, file, line, function, kind);
}

void* CBufferMemoryAllocator::AllocateAligned(size_t size, size_t alignment, const char* file, int line,
                                              const char* function, int kind) {
  if (size < minimumSize) {
    return IAllocator::Instance()->AllocateAligned(size, alignment, file, line, function, kAllocAligned);
  }
  (void)kind;
  if (alignment == 0) alignment = 1;
  // The rounding mask below works only for a power of two.
  if ((alignment & (alignment - 1)) != 0) return nullptr;
  CriticalSectionLock guard(lock);
  if (bufferStart == nullptr) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(bufferStart);
  const uintptr_t end = start + bufferSize;
  // Rounds the address itself up, not the offset in the buffer: 0x1005 with alignment 16 becomes
  // 0x1014, masked to 0x1010.
  const uintptr_t at = (reinterpret_cast<uintptr_t>(nextFree) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  // Comparing size with the room left avoids adding a huge size to at, which could wrap. A refused
  // request leaves nextFree unmoved.
  if (at > end || size > end - at) return nullptr;  // the caller falls back to the engine allocator
  nextFree = bufferStart + (at - start) + size;
  return bufferStart + (at - start);
}

void* CBufferMemoryAllocator::ReallocateAligned(void* p, size_t size, size_t alignment, const char* file, int line,
                                                const char* function) {
  if (p == nullptr) return AllocateAligned(size, alignment, file, line, function, kAllocAligned);
  if (Contains(p)) return nullptr;  // buffer blocks cannot be resized
  return MemReallocate(p, size, alignment, file, line, function);
}

void CBufferMemoryAllocator::FreeAligned(void* p, const char* file, int line, const char* function, int) {
  // A buffer block keeps its bytes; only pointers from elsewhere are passed on to the engine
  // allocator.
  if (p == nullptr || Contains(p)) return;
  IAllocator::Instance()->FreeAligned(p, file, line, function, kAllocAligned);
}

}  // namespace KIV
