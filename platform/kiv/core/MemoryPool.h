#pragma once
// The engine's memory pools: a two-level segregated-fit allocator over a block the caller owns.
//
// A subsystem that wants its memory bounded and apart from the game's heaps (the physics library,
// the network layer) takes one block from the engine allocator, formats it with init_memory_pool
// and then allocates from it with malloc_ex / free_ex (and their aligned forms). Free blocks sit in
// 24 x 32 size-class lists found through two bitmaps, so allocation takes constant time (only a pool
// close to exhaustion also looks through the request's own class), and a freed block merges with
// its free neighbours at once.
//
// Rules:
// - The pool's bookkeeping lives at the start of the block; blocks handed out are 16-byte aligned.
// - An exhausted pool returns null; it never grows and never reaches past its block.
// - No pool (a null pool pointer) falls back to the engine allocator: malloc_ex takes a raw block
//   (kind 0) from KIV::IAllocator and aligned_malloc_ex an aligned one (kind 3). free_ex and
//   aligned_free_ex give a block that lies outside the pool (or any block, when the pool pointer is
//   null) back to KIV::IAllocator with those kinds, so blocks taken before a pool existed can be
//   freed after. Free aligned blocks with aligned_free_ex.
// - Freeing null, a block twice or a pointer that is not a block of the pool does nothing.
// - The functions take no lock: a pool shared between threads is guarded by its owner.
#include "kiv/core/Types.h"

// Formats `size` bytes at `pool` as an empty pool. Returns the bytes available for allocation, or -1
// when the block is null or too small to hold the bookkeeping and one block.
KIV_API KIV::int64 init_memory_pool(size_t size, void* pool);

// Marks the pool as gone; later calls with it allocate nothing and free nothing. The block itself
// belongs to the caller.
KIV_API void destroy_memory_pool(void* pool);

// A block of at least `size` bytes, 16-byte aligned; null for 0 or when the pool cannot serve it.
KIV_API void* malloc_ex(size_t size, void* pool);
KIV_API void free_ex(void* block, void* pool);

// A block of at least `size` bytes at a multiple of `alignment` (a power of two); null otherwise.
KIV_API void* aligned_malloc_ex(size_t size, size_t alignment, void* pool);
KIV_API void aligned_free_ex(void* block, void* pool);

// The usable bytes of a block the pool handed out and has not seen back; 0 for null, for a pointer
// that is not a live block of the pool, or for a destroyed pool.
KIV_API size_t block_size_ex(const void* block, void* pool);
