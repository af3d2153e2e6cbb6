#pragma once
// A memory policy over the engine's segregated-fit pools (MemoryPool.h): a subsystem that wants its
// allocations apart from the game's heaps (the script state) gives the policy an initial pool size
// and a name. When the pools in hand cannot serve a request, the policy takes another pool from the
// engine allocator (at least the initial size, and large enough for the request), so the first pool
// bounds nothing: it only sets the grain. Not thread-safe: one owner thread.
#include "kiv/core/Types.h"

namespace KIV {

class KIV_API TlsfAllocatorPolicy {
 public:
  TlsfAllocatorPolicy(size_t initialPoolSize, uint64 name);
  // Gives every pool back to the engine allocator (blocks still handed out go with them).
  ~TlsfAllocatorPolicy();
  TlsfAllocatorPolicy(const TlsfAllocatorPolicy&) = delete;
  TlsfAllocatorPolicy& operator=(const TlsfAllocatorPolicy&) = delete;

  // Null for 0 bytes, or when no pool can serve the request and no new one can be had.
  void* Allocate(size_t size);
  // Null (and the block left as it was) when the new size cannot be served; Reallocate(null, n) is
  // Allocate(n); a size of 0 frees the block and answers null.
  void* Reallocate(void* block, size_t size);
  // Null and blocks of no pool of this policy are ignored.
  void Free(void* block);

  uint64 GetName() const { return m_name; }
  int GetPoolCount() const { return m_poolCount; }
  // The usable bytes of the blocks handed out and not given back.
  size_t GetBytesInUse() const { return m_bytesInUse; }
  // Caps the bytes of all pools together (0: no cap); a test of running out of memory sets it.
  void SetPoolLimit(size_t bytes) { m_poolLimit = bytes; }

 private:
  static constexpr int kMaxPools = 64;
  struct Pool {
    char* block;
    size_t size;
  };
  int FindPool(const void* block) const;
  bool AddPool(size_t size);

  size_t m_initialPoolSize;
  uint64 m_name;
  Pool m_pools[kMaxPools] = {};
  int m_poolCount = 0;
  size_t m_poolBytes = 0;
  size_t m_poolLimit = 0;
  size_t m_bytesInUse = 0;
};

}  // namespace KIV
