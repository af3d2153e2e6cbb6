#include "net/NetMemoryPool.h"

#include "net/NetworkLock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kiv/core/Allocator.h"
#include "kiv/core/MemoryPool.h"
#include "os/CriticalSection.h"

namespace NET {
namespace {

// Constructed on first use, so it is valid for any caller, also before InitMemoryPool.
os::CriticalSection& NetPoolLock() {
  static os::CriticalSection lock;
  return lock;
}

void* g_netPool = nullptr;
bool g_netPoolExitRegistered = false;

constexpr size_t kNetPoolClearedBytes = 512;
constexpr size_t kNetAlignedHeader = sizeof(size_t) + sizeof(void*);

void DestroyMemoryPoolAtExit() { DestroyMemoryPool(); }

}  // namespace

bool InitMemoryPool(size_t size) {
  std::lock_guard<os::CriticalSection> guard(NetPoolLock());
  if (g_netPool != nullptr) return false;
  void* block = KIV::IAllocator::Instance()->Allocate(size, "", 0, "", KIV::kAllocRaw);
  if (block == nullptr) return false;
  std::memset(block, 0, size < kNetPoolClearedBytes ? size : kNetPoolClearedBytes);
  if (init_memory_pool(size, block) < 0) {
    // The block goes back instead of being leaked.
    KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocRaw);
    return false;
  }
  g_netPool = block;
  NetworkLock().Initialise();
  if (!g_netPoolExitRegistered) {
    g_netPoolExitRegistered = true;
    std::atexit(DestroyMemoryPoolAtExit);
  }
  return true;
}

void DestroyMemoryPool() {
  std::lock_guard<os::CriticalSection> guard(NetPoolLock());
  if (g_netPool == nullptr) return;
  destroy_memory_pool(g_netPool);
  KIV::IAllocator::Instance()->Free(g_netPool, "", 0, "", KIV::kAllocRaw);
  g_netPool = nullptr;
  NetworkLock().Delete();
}

void* Alloc(size_t size) {
  if (size == 0) return nullptr;
  std::lock_guard<os::CriticalSection> guard(NetPoolLock());
  return malloc_ex(size, g_netPool);
}

void Free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<os::CriticalSection> guard(NetPoolLock());
  free_ex(block, g_netPool);
}

void PoolFree(void* block) { Free(block); }
void PoolFreeBlock(void* block) { Free(block); }

void* PoolAllocBytes(size_t n) { return Alloc(n); }

void* AllocArray24(size_t n) { return n > SIZE_MAX / 24 ? nullptr : Alloc(n * 24); }

void* AllocArray128(size_t n) { return n > SIZE_MAX / 128 ? nullptr : Alloc(n * 128); }

void* AllocAligned(size_t size, size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (size > SIZE_MAX - alignment - kNetAlignedHeader) return nullptr;
  void* raw = Alloc(size + alignment + kNetAlignedHeader - 1);
  if (raw == nullptr) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kNetAlignedHeader;
  unsigned char* aligned =
      reinterpret_cast<unsigned char*>((first + alignment - 1) & ~(uintptr_t(alignment) - 1));
  std::memcpy(aligned - kNetAlignedHeader, &size, sizeof(size));
  std::memcpy(aligned - sizeof(void*), &raw, sizeof(raw));
  return aligned;
}

void FreeAligned(void* block) {
  if (block == nullptr) return;
  void* raw = nullptr;
  std::memcpy(&raw, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(raw));
  Free(raw);
}

}  // namespace NET
