#pragma once
// The NET memory pool.
//
// Every object of the transport (manager, connections, channels, payloads, queue blocks, sized
// stream buffers, handle counters) is allocated here, so that the transport's memory is bounded and
// kept apart from the game's heaps. The pool is one block from the engine allocator, managed by the
// engine's pool functions; one critical section guards every call, from any thread.
//
// Before InitMemoryPool (and after DestroyMemoryPool) the calls fall back to the engine allocator,
// so tools and tests can use NET objects without setting a pool up. Every pool object must be gone
// before DestroyMemoryPool runs.
#include <cstddef>

namespace NET {

// Sets the pool up over `size` bytes taken from the engine allocator (the online manager uses
// 1,572,864 bytes). False when a pool already exists or it cannot be made. The pool is destroyed at
// exit when DestroyMemoryPool was not called before.
bool InitMemoryPool(size_t size);
void DestroyMemoryPool();

// A block of `size` bytes (16-byte aligned); null for 0 or when the pool is exhausted.
void* Alloc(size_t size);
// Give a block back; null is ignored. The three names are the same operation.
void Free(void* block);
void PoolFree(void* block);
void PoolFreeBlock(void* block);

// Storage of pool-backed containers: n bytes, n x 24 bytes, n x 128 bytes; null for 0.
void* PoolAllocBytes(size_t n);
void* AllocArray24(size_t n);
void* AllocArray128(size_t n);

// A block of `size` bytes at a multiple of `alignment` (a power of two); payloads use 8. The two
// pointer-sized words in front of the address hold the requested size and the pool block.
void* AllocAligned(size_t size, size_t alignment);
void FreeAligned(void* block);

}  // namespace NET
