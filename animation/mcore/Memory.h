#pragma once
// The kit's base library: start-up, allocator hooks with memory categories and per-category figures.
#include <cstddef>
#include <cstdint>

namespace MCore {

using AllocateHook = void* (*)(size_t size);
using ReallocateHook = void* (*)(void* block, size_t size);
using FreeHook = void (*)(void* block);

// Installs the hooks (null ones are the C library's malloc, realloc and free) and creates the core
// objects (log, string-id pool, unique ids, coordinate system). True at once when already up.
bool Initialize(AllocateHook allocate = nullptr, ReallocateHook reallocate = nullptr, FreeHook free = nullptr);
void Shutdown();
bool IsInitialized();

// Every kit allocation names a 16-bit category; alignment 0 asks for none. The hooks see sizes
// only: the category feeds the figures below, the alignment is kept here (also on reallocation).
void* Allocate(size_t size, uint16_t category, uint32_t alignment = 0);
void* Reallocate(void* block, size_t size, uint16_t category, uint32_t alignment = 0);
void Free(void* block);

struct CategoryStats {
  uint64_t bytesInUse = 0;
  uint64_t blocksInUse = 0;
  uint64_t totalAllocations = 0;
  uint32_t largestAlignment = 0;  // the largest alignment asked for in the category
};
// Figures of one category (zeros when nothing was allocated with it).
CategoryStats GetCategoryStats(uint16_t category);
// The category a live block was allocated with.
uint16_t GetBlockCategory(const void* block);

}  // namespace MCore

// Gives a kit class its memory category: new and delete go through the kit allocator. The allocation
// function does not throw, so a block the allocator (or an installed hook) refuses makes the
// new-expression give null without constructing anything.
#define MCORE_MEMORYOBJECTCATEGORY(category)                                                          \
  static void* operator new(size_t size) noexcept { return MCore::Allocate(size, category, 16); } \
  static void operator delete(void* block) { MCore::Free(block); }
