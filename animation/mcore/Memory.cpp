/*
 * Puts a 16-byte header in front of each block so that Free and Reallocate can find the raw block
 * and its category from the user pointer alone. Allocate asks the hook for extra room, Place
 * writes the header, and Count keeps the figures per category under one lock. Blocks must come
 * from Allocate or Reallocate, and the hooks must not be changed while blocks from the earlier
 * ones are in use.
 */
#include "animation/mcore/Memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "animation/mcore/Core.h"

namespace MCore {
namespace {

// Null until InstallHooks runs; the functions below then fall back to the C library, so allocation
// works before Initialize.
AllocateHook g_allocate = nullptr;
ReallocateHook g_reallocate = nullptr;
FreeHook g_free = nullptr;

void* DefaultAllocate(size_t size) { return std::malloc(size); }
void* DefaultReallocate(void* block, size_t size) { return std::realloc(block, size); }
void DefaultFree(void* block) { std::free(block); }

// In front of every block: what the free and the figures need. The raw block starts 'offset'
// bytes before the user block.
struct BlockHeader {
  // The bytes the caller asked for, without header or padding.
  uint64_t size;
  uint32_t offset;
  uint16_t category;
  uint16_t alignment;
};
constexpr size_t kHeaderRoom = 16;  // keeps the header's own alignment and 16-byte user alignment
static_assert(sizeof(BlockHeader) == 16);

struct Figures {
  std::mutex lock;
  std::map<uint16_t, CategoryStats> categories;
};
Figures& GetFigures() {
  // Not being destroyed, it can still count blocks freed by static destructors.
  static Figures* figures = new Figures();  // lives to the end of the process
  return *figures;
}

void Count(uint16_t category, int64_t bytes, int blocks, uint32_t alignment) {
  Figures& f = GetFigures();
  std::lock_guard<std::mutex> guard(f.lock);
  CategoryStats& s = f.categories[category];
  // A negative amount wraps modulo 2^64, so the addition subtracts: 300 bytes in use and -100 give
  // 200.
  s.bytesInUse += static_cast<uint64_t>(bytes);
  s.blocksInUse += static_cast<uint64_t>(static_cast<int64_t>(blocks));
  if (blocks > 0) {
    ++s.totalAllocations;
  }
  if (alignment > s.largestAlignment) {
    s.largestAlignment = alignment;
  }
}

BlockHeader* HeaderOf(const void* block) {
  // Padding for alignment lies before the header, not after it, so this step back is the same for
  // any alignment.
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(block)) - sizeof(BlockHeader));
}

char* UserOf(char* raw, uint32_t alignment) {
  const uint32_t align = alignment < 16 ? 16 : alignment;
  uintptr_t user = reinterpret_cast<uintptr_t>(raw) + kHeaderRoom;
  // Rounds up, which needs a power of two. Raw address 0x1000 with alignment 64 gives 0x1010, then
  // 0x1040, so the offset is 64 and the header sits at 0x1030.
  user = (user + align - 1) & ~static_cast<uintptr_t>(align - 1);
  return reinterpret_cast<char*>(user);
}

void* Place(char* raw, size_t size, uint16_t category, uint32_t alignment) {
  const uintptr_t user = reinterpret_cast<uintptr_t>(UserOf(raw, alignment));
  BlockHeader* h = reinterpret_cast<BlockHeader*>(user - sizeof(BlockHeader));
  h->size = size;
  h->offset = static_cast<uint32_t>(user - reinterpret_cast<uintptr_t>(raw));
  h->category = category;
  h->alignment = static_cast<uint16_t>(alignment);
  return reinterpret_cast<void*>(user);
}

// For 100 bytes at alignment 64 this is 180; the user block starts at most 79 bytes in and ends by
// 179. Up to alignment 16 nothing is added, so the hook must return blocks aligned to 16.
size_t RawSize(size_t size, uint32_t alignment) { return size + kHeaderRoom + (alignment > 16 ? alignment : 0); }

}  // namespace

void InstallHooks(AllocateHook allocate, ReallocateHook reallocate, FreeHook free) {
  g_allocate = allocate ? allocate : DefaultAllocate;
  g_reallocate = reallocate ? reallocate : DefaultReallocate;
  g_free = free ? free : DefaultFree;
}

void* Allocate(size_t size, uint16_t category, uint32_t alignment) {
  AllocateHook allocate = g_allocate ? g_allocate : DefaultAllocate;
  char* raw = static_cast<char*>(allocate(RawSize(size, alignment)));
  if (!raw) {
    return nullptr;
  }
  Count(category, static_cast<int64_t>(size), 1, alignment);
  return Place(raw, size, category, alignment);
}

void* Reallocate(void* block, size_t size, uint16_t category, uint32_t alignment) {
  if (!block) {
    return Allocate(size, category, alignment);
  }
  BlockHeader* h = HeaderOf(block);
  // Copied because the hook may release the memory the header lies in.
  const BlockHeader old = *h;
  char* raw = static_cast<char*>(block) - old.offset;
  // The hook keeps the bytes but not the alignment offset: move the user block when it changed.
  ReallocateHook reallocate = g_reallocate ? g_reallocate : DefaultReallocate;
  char* moved = static_cast<char*>(reallocate(raw, RawSize(size, alignment)));
  if (!moved) {
    // The figures are untouched here, and realloc leaves the old block valid on failure, so the
    // caller still owns it.
    return nullptr;
  }
  const size_t keep = old.size < size ? old.size : size;
  char* oldUser = moved + old.offset;
  char* newUser = UserOf(moved, alignment);
  if (newUser != oldUser) {
    std::memmove(newUser, oldUser, keep);
  }
  // Written after the move, as the header may land on bytes not yet moved: going from offset 16 to
  // 64, it covers user bytes 32 to 47.
  void* user = Place(moved, size, category, alignment);
  Count(old.category, -static_cast<int64_t>(old.size), 0, 0);
  Count(category, static_cast<int64_t>(size), 0, alignment);
  // A resize alone is not a new allocation in the figures; a change of category is, for the new
  // category.
  if (old.category != category) {
    Count(old.category, 0, -1, 0);
    Count(category, 0, 1, 0);
  }
  return user;
}

void Free(void* block) {
  if (!block) {
    return;
  }
  BlockHeader* h = HeaderOf(block);
  // The header is part of the block, so it is read before the hook releases it.
  Count(h->category, -static_cast<int64_t>(h->size), -1, 0);
  FreeHook free = g_free ? g_free : DefaultFree;
  free(static_cast<char*>(block) - h->offset);
}

CategoryStats GetCategoryStats(uint16_t category) {
  Figures& f = GetFigures();
  std::lock_guard<std::mutex> guard(f.lock);
  // Looked up with find, so that asking about an unused category adds no entry.
  auto it = f.categories.find(category);
  return it == f.categories.end() ? CategoryStats{} : it->second;
}

uint16_t GetBlockCategory(const void* block) { return HeaderOf(block)->category; }

}  // namespace MCore
