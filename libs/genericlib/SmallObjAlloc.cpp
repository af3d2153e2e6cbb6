#include "genericlib/SmallObjAlloc.h"
#include "genericlib/BaseLogContexts.h"
#include "kiv/core/LogContext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "genericlib/MemoryHelpers.h"

namespace {

void* RawAlloc(size_t bytes) { return KIV::IAllocator::Instance()->Allocate(bytes, "", 0, "", KIV::kAllocRaw); }
void RawFree(void* p) {
  if (p != nullptr) KIV::IAllocator::Instance()->Free(p, "", 0, "", KIV::kAllocRaw);
}

}  // namespace

// ---- Chunk -------------------------------------------------------------------------------------

bool SmallObjAlloc::Chunk::Init(size_t blockSize, uint8_t blocks) {
  data = reinterpret_cast<unsigned char*>(AlignedNewArray<char>(blockSize * blocks, "", 0, "", kChunkAlignment));
  if (data == nullptr) return false;
  firstAvailable = 0;
  blocksAvailable = blocks;
  unsigned char* p = data;
  for (unsigned i = 0; i != blocks; p += blockSize) *p = static_cast<unsigned char>(++i);
  return true;
}

void SmallObjAlloc::Chunk::Release() {
  AlignedDeleteArray(reinterpret_cast<char*>(data));
  data = nullptr;
}

// ---- FixedAllocator ----------------------------------------------------------------------------

bool SmallObjAlloc::FixedAllocator::Init(size_t size) {
  blockSize = static_cast<uint32_t>(size);
  numBlocks = static_cast<uint8_t>(std::min<size_t>(kChunkSize / size, 255));
  chunks = static_cast<Chunk*>(RawAlloc(5 * sizeof(Chunk)));
  chunkCapacity = chunks != nullptr ? 5 : 0;
  chunkCount = 0;
  allocChunk = deallocChunk = -1;
  chunksWithRoom = 0;
  // Exact for every block start of a chunk: offset x (2^32 + e) / 2^32 with e < size and offsets
  // below 2^12 leaves the index.
  reciprocal = static_cast<uint32_t>(((uint64_t(1) << 32) + size - 1) / size);
  return chunks != nullptr;
}

bool SmallObjAlloc::FixedAllocator::AppendChunk() {
  if (chunkCount == chunkCapacity) {
    Chunk* grown = static_cast<Chunk*>(RawAlloc((chunkCapacity + 1) * sizeof(Chunk)));
    if (grown == nullptr) return false;
    if (chunkCount != 0) std::memcpy(static_cast<void*>(grown), chunks, chunkCount * sizeof(Chunk));
    RawFree(chunks);
    chunks = grown;
    chunkCapacity += 1;
  }
  Chunk c;
  if (!c.Init(blockSize, numBlocks)) return false;
  chunks[chunkCount] = c;
  allocChunk = deallocChunk = static_cast<long>(chunkCount);
  ++chunkCount;
  ++chunksWithRoom;
  return true;
}

inline void* SmallObjAlloc::FixedAllocator::Allocate() {
  if (allocChunk < 0 || chunks[allocChunk].blocksAvailable == 0) {
    allocChunk = -1;
    // The first chunk with room, as ever; when every chunk is full the search would find none.
    for (size_t i = 0; i < chunkCount && chunksWithRoom != 0; ++i) {
      if (chunks[i].blocksAvailable != 0) {
        allocChunk = static_cast<long>(i);
        break;
      }
    }
    if (allocChunk < 0 && !AppendChunk()) return nullptr;
  }
  Chunk& c = chunks[allocChunk];
  void* block = c.Allocate(blockSize);
  if (c.blocksAvailable == 0) --chunksWithRoom;
  return block;
}

inline long SmallObjAlloc::FixedAllocator::FindChunk(const void* p) const {
  const size_t bytes = ChunkBytes();
  if (chunkCount == 0) return -1;
  long start = deallocChunk >= 0 ? deallocChunk : 0;
  if (chunks[start].Holds(p, bytes)) return start;
  // Search outward from the last chunk freed into: one lower, one higher, and so on.
  long lo = start - 1, hi = start + 1;
  const long count = static_cast<long>(chunkCount);
  while (lo >= 0 || hi < count) {
    if (lo >= 0) {
      if (chunks[lo].Holds(p, bytes)) return lo;
      --lo;
    }
    if (hi < count) {
      if (chunks[hi].Holds(p, bytes)) return hi;
      ++hi;
    }
  }
  return -1;
}

inline void SmallObjAlloc::FixedAllocator::Deallocate(void* p) {
  long index = FindChunk(p);
  if (index < 0) return;  // not ours
  deallocChunk = index;
  Chunk& c = chunks[index];
  if (c.blocksAvailable == 0) ++chunksWithRoom;
  const uint32_t offset = static_cast<uint32_t>(static_cast<unsigned char*>(p) - c.data);
  c.DeallocateIndex(p, static_cast<size_t>((uint64_t(offset) * reciprocal) >> 32));
  if (c.blocksAvailable != numBlocks) return;

  const long last = static_cast<long>(chunkCount) - 1;
  if (index == last) {
    if (chunkCount > 1 && chunks[last - 1].blocksAvailable == numBlocks) {
      // Two free chunks at the end: give the last one back.
      chunks[last].Release();
      --chunkCount;
      --chunksWithRoom;
      allocChunk = deallocChunk = last - 1;
    }
    return;
  }
  // Keep free chunks at the end of the array.
  std::swap(chunks[index], chunks[last]);
  allocChunk = last;
}

void SmallObjAlloc::FixedAllocator::ReleaseAll() {
  for (size_t i = 0; i < chunkCount; ++i) chunks[i].Release();
  RawFree(chunks);
  chunks = nullptr;
  chunkCount = chunkCapacity = 0;
  chunksWithRoom = 0;
  allocChunk = deallocChunk = -1;
}

// ---- SmallObjAlloc -----------------------------------------------------------------------------

namespace {

// Whether this process can make every one of its threads run a memory barrier (registered once).
bool SmallObjCanFenceOtherThreads() {
#if defined(__linux__) && defined(__NR_membarrier)
  static const bool registered = ::syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  return registered;
#else
  return false;
#endif
}

bool SmallObjFenceOtherThreads() {
#if defined(__linux__) && defined(__NR_membarrier)
  return ::syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
  return false;
#endif
}

void SmallObjPause(int spins) {
  if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

}  // namespace

SmallObjAlloc::AllocatorLock::AllocatorLock() { m_biasOpen.store(SmallObjCanFenceOtherThreads(), std::memory_order_relaxed); }

bool SmallObjAlloc::AllocatorLock::EnterSlow() {
  if (m_biasOpen.load(std::memory_order_acquire)) {
    uintptr_t none = 0;
    // The first thread to come takes the bias and goes in its way.
    if (m_owner.compare_exchange_strong(none, ThreadTag(), std::memory_order_acq_rel) || none == ThreadTag()) {
      m_ownerInside.store(true, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (m_biasOpen.load(std::memory_order_relaxed)) return true;
      m_ownerInside.store(false, std::memory_order_release);
    } else {
      Revoke();
    }
  }
  for (int spins = 0; m_held.exchange(true, std::memory_order_acquire); ++spins) {
    while (m_held.load(std::memory_order_relaxed)) SmallObjPause(spins++);
  }
  return false;
}

void SmallObjAlloc::AllocatorLock::Revoke() {
  m_biasOpen.store(false, std::memory_order_seq_cst);
  // After the barrier the first thread either sees the bias closed or is seen inside.
  if (!SmallObjFenceOtherThreads()) {
    // Registered at the start, so this does not fail; should it, the slow path still waits below.
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  for (int spins = 0; m_ownerInside.load(std::memory_order_acquire); ++spins) SmallObjPause(spins);
}

SmallObjAlloc::SmallObjAlloc() = default;

SmallObjAlloc::~SmallObjAlloc() {
  Guard guard(m_lock);
  for (size_t i = 0; i < m_poolCount; ++i) m_pool[i].ReleaseAll();
  RawFree(m_pool);
  m_pool = nullptr;
  m_poolCount = m_poolCapacity = 0;
  m_lastAlloc = m_lastDealloc = -1;
}

SmallObjAlloc& SmallObjAlloc::GetAllocator() {
  static SmallObjAlloc instance;
  return instance;
}

long SmallObjAlloc::LowerBound(size_t size) const {
  size_t lo = 0, hi = m_poolCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (m_pool[mid].blockSize < size) lo = mid + 1;
    else hi = mid;
  }
  return static_cast<long>(lo);
}

const SmallObjAlloc::FixedAllocator* SmallObjAlloc::FindPool(size_t blockSize) const {
  long i = LowerBound(blockSize);
  return (size_t(i) < m_poolCount && m_pool[i].blockSize == blockSize) ? &m_pool[i] : nullptr;
}

SmallObjAlloc::FixedAllocator* SmallObjAlloc::InsertPool(size_t at, size_t size) {
  if (m_poolCount == m_poolCapacity) {
    size_t capacity = std::max<size_t>(m_poolCapacity * 2, 16);
    auto* grown = static_cast<FixedAllocator*>(RawAlloc(capacity * sizeof(FixedAllocator)));
    if (grown == nullptr) return nullptr;
    if (m_poolCount != 0) std::memcpy(static_cast<void*>(grown), m_pool, m_poolCount * sizeof(FixedAllocator));
    RawFree(m_pool);
    m_pool = grown;
    m_poolCapacity = capacity;
  }
  FixedAllocator fresh;
  if (!fresh.Init(size)) return nullptr;
  std::memmove(static_cast<void*>(m_pool + at + 1), m_pool + at, (m_poolCount - at) * sizeof(FixedAllocator));
  m_pool[at] = fresh;
  ++m_poolCount;
  return &m_pool[at];
}

void* SmallObjAlloc::AllocateSlow(size_t size) {
  if (size >= kMaxObjectSize) return RawAlloc(size);
  // A zero-sized block still needs an address (and 4096 / 0 is no count).
  Guard guard(m_lock);
  return AllocateLocked(1);
}

void* SmallObjAlloc::AllocateLocked(size_t size) {
  if (m_lastAlloc < 0 || m_pool[m_lastAlloc].blockSize != size) {
    long at = LowerBound(size);
    if (size_t(at) == m_poolCount || m_pool[at].blockSize != size) {
      if (InsertPool(size_t(at), size) == nullptr) return nullptr;
      m_lastDealloc = -1;  // indices behind the insertion moved
    }
    m_lastAlloc = at;
  }
  return m_pool[m_lastAlloc].Allocate();
}

void SmallObjAlloc::DeallocateSlow(void* p, size_t size) {
  if (p == nullptr) return;
  if (size >= kMaxObjectSize) {
    RawFree(p);
    return;
  }
  Guard guard(m_lock);
  DeallocateLocked(p, 1);
}

void SmallObjAlloc::DeallocateLocked(void* p, size_t size) {
  if (m_lastDealloc < 0 || m_pool[m_lastDealloc].blockSize != size) {
    long at = LowerBound(size);
    if (size_t(at) == m_poolCount || m_pool[at].blockSize != size) return;  // no pool of that size
    m_lastDealloc = at;
  }
  m_pool[m_lastDealloc].Deallocate(p);
}

void* SmallObjAlloc::SmallObject::operator new(size_t size) noexcept { return GetAllocator().Allocate(size); }

void SmallObjAlloc::SmallObject::operator delete(void* p, size_t size) noexcept { GetAllocator().Deallocate(p, size); }

namespace {
const KIV::LogContext g_SmallObjectAllocatorLog("/SMALL_OBJECT_ALLOCATOR");
}  // namespace

const KIV::LogContext& SmallObjectAllocatorLog() { return g_SmallObjectAllocatorLog; }
