/*
 * Serves allocations from a table of raw blocks, each run as a pool by the malloc_ex family.
 * Allocation tries the pools in hand and adds one only when all fail, while freeing and resizing
 * first find the owning pool by address. Pools go back only in the destructor, so until then the
 * table only grows.
 */
#include "kiv/core/TlsfAllocatorPolicy.h"

#include <cstring>

#include "kiv/core/Allocator.h"
#include "kiv/core/MemoryPool.h"

namespace KIV {

namespace {
// What the pool keeps for itself besides the blocks (its bookkeeping and one block header): a new
// pool for a large request is made this much larger.
constexpr size_t kPoolOverhead = 16 * 1024;
}  // namespace

TlsfAllocatorPolicy::TlsfAllocatorPolicy(size_t initialPoolSize, uint64 name)
    : m_initialPoolSize(initialPoolSize), m_name(name) {
  // A failure here is not reported: the table stays empty and the next Allocate tries for a pool
  // again.
  AddPool(m_initialPoolSize);
}

TlsfAllocatorPolicy::~TlsfAllocatorPolicy() {
  for (int i = 0; i < m_poolCount; ++i) {
    destroy_memory_pool(m_pools[i].block);
    IAllocator::Instance()->Free(m_pools[i].block, "", 0, "", kAllocRaw);
  }
  m_poolCount = 0;
}

bool TlsfAllocatorPolicy::AddPool(size_t size) {
  if (m_poolCount == kMaxPools || size == 0) return false;
  // Testing size first keeps the subtraction from wrapping. With a limit of 100 and 70 held, a
  // size of 40 is refused because 70 > 60.
  if (m_poolLimit != 0 && (size > m_poolLimit || m_poolBytes > m_poolLimit - size)) return false;
  char* block = static_cast<char*>(IAllocator::Instance()->Allocate(size, "", 0, "", kAllocRaw));
  if (block == nullptr) return false;
  if (init_memory_pool(size, block) < 0) {
    IAllocator::Instance()->Free(block, "", 0, "", kAllocRaw);
    return false;
  }
  m_pools[m_poolCount++] = Pool{block, size};
  m_poolBytes += size;
  return true;
}

int TlsfAllocatorPolicy::FindPool(const void* block) const {
  const char* p = static_cast<const char*>(block);
  for (int i = 0; i < m_poolCount; ++i) {
    if (p >= m_pools[i].block && p < m_pools[i].block + m_pools[i].size) return i;
  }
  return -1;
}

void* TlsfAllocatorPolicy::Allocate(size_t size) {
  if (size == 0) return nullptr;
  for (int i = m_poolCount - 1; i >= 0; --i) {
    if (void* block = malloc_ex(size, m_pools[i].block)) {
      m_bytesInUse += block_size_ex(block, m_pools[i].block);
      return block;
    }
  }
  const size_t wanted = size + kPoolOverhead;
  // The first test catches a sum that wrapped. With an initial size of 64 KiB, a 100 KiB request
  // makes a 116 KiB pool, a 10 KiB one a 64 KiB pool.
  if (wanted < size || !AddPool(wanted > m_initialPoolSize ? wanted : m_initialPoolSize)) return nullptr;
  void* block = malloc_ex(size, m_pools[m_poolCount - 1].block);
  if (block != nullptr) m_bytesInUse += block_size_ex(block, m_pools[m_poolCount - 1].block);
  return block;
}

void TlsfAllocatorPolicy::Free(void* block) {
  const int pool = block != nullptr ? FindPool(block) : -1;
  if (pool < 0) return;
  // Read before free_ex, while the block is still handed out; it takes off what Allocate added.
  const size_t size = block_size_ex(block, m_pools[pool].block);
  if (size == 0) return;
  m_bytesInUse -= size;
  free_ex(block, m_pools[pool].block);
}

void* TlsfAllocatorPolicy::Reallocate(void* block, size_t size) {
  if (block == nullptr) return Allocate(size);
  if (size == 0) {
    Free(block);
    return nullptr;
  }
  const int pool = FindPool(block);
  const size_t oldSize = pool >= 0 ? block_size_ex(block, m_pools[pool].block) : 0;
  if (oldSize == 0) return nullptr;
  // Shrinking keeps the block and its whole usable size, so the count stays unchanged.
  if (size <= oldSize) return block;
  void* moved = Allocate(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, oldSize);
  Free(block);
  return moved;
}

}  // namespace KIV
