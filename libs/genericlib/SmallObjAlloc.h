#pragma once
// Pooled allocator for small objects (under 128 bytes).
//
// One fixed allocator per block size, kept sorted by size; each hands out blocks from 4096-byte
// chunks of at most 255 blocks. A free block's first byte holds the index of the next free block, so
// allocating and freeing are index operations once a chunk exists. Larger requests go to the engine
// allocator (kind 0). One program-wide instance serialises its work with its own lock (see
// AllocatorLock).
#include <atomic>
#include <cstddef>
#include <cstdint>

class SmallObjAlloc {
 public:
  static constexpr size_t kChunkSize = 4096;
  static constexpr size_t kMaxObjectSize = 128;
  static constexpr size_t kChunkAlignment = 32;

  struct Chunk {
    unsigned char* data = nullptr;
    uint8_t firstAvailable = 0;
    uint8_t blocksAvailable = 0;

    bool Init(size_t blockSize, uint8_t blocks);
    void* Allocate(size_t blockSize) {
      if (blocksAvailable == 0) return nullptr;
      unsigned char* block = data + size_t(firstAvailable) * blockSize;
      firstAvailable = *block;
      --blocksAvailable;
      return block;
    }
    void Deallocate(void* p, size_t blockSize) { DeallocateIndex(p, static_cast<size_t>(static_cast<unsigned char*>(p) - data) / blockSize); }
    // The block's index already known (its offset in the chunk over the block size).
    void DeallocateIndex(void* p, size_t index) {
      *static_cast<unsigned char*>(p) = firstAvailable;
      firstAvailable = static_cast<uint8_t>(index);
      ++blocksAvailable;
    }
    void Release();
    bool Holds(const void* p, size_t chunkBytes) const {
      auto a = reinterpret_cast<uintptr_t>(p), d = reinterpret_cast<uintptr_t>(data);
      return data != nullptr && a >= d && a < d + chunkBytes;
    }
  };

  struct FixedAllocator {
    uint32_t blockSize = 0;
    uint8_t numBlocks = 0;
    Chunk* chunks = nullptr;     // raw array, grows by exactly one chunk when all are full
    size_t chunkCount = 0;
    size_t chunkCapacity = 0;
    long allocChunk = -1;        // index into chunks, -1 for none
    long deallocChunk = -1;
    size_t chunksWithRoom = 0;   // chunks with a free block: none means no chunk needs searching
    uint32_t reciprocal = 0;     // ceil(2^32 / blockSize): a block's index without a division

    bool Init(size_t size);
    void* Allocate();
    void Deallocate(void* p);
    void ReleaseAll();
    size_t ChunkBytes() const { return size_t(blockSize) * numBlocks; }

   private:
    long FindChunk(const void* p) const;
    bool AppendChunk();
  };

  // Base of classes whose instances come from the small-object pools.
  class SmallObject {
   public:
    virtual ~SmallObject() = default;
    // Null when out of memory (no exception): the new-expression then yields null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p, size_t size) noexcept;
  };

  static SmallObjAlloc& GetAllocator();

  // The common case (the pool and chunk used last serve the request, and a free leaves its chunk
  // in use) is inline; everything else goes through the out-of-line paths with the same rules.
  void* Allocate(size_t size) {
    if (size - 1 < kMaxObjectSize - 1) {
      Guard guard(m_lock);
      if (m_lastAlloc >= 0) {
        FixedAllocator& pool = m_pool[m_lastAlloc];
        if (pool.blockSize == size && pool.allocChunk >= 0) {
          Chunk& c = pool.chunks[pool.allocChunk];
          if (c.blocksAvailable > 1) return c.Allocate(size);
        }
      }
      return AllocateLocked(size);
    }
    return AllocateSlow(size);
  }
  void Deallocate(void* p, size_t size) {
    if (p != nullptr && size - 1 < kMaxObjectSize - 1) {
      Guard guard(m_lock);
      if (m_lastDealloc >= 0) {
        FixedAllocator& pool = m_pool[m_lastDealloc];
        if (pool.blockSize == size && pool.deallocChunk >= 0) {
          Chunk& c = pool.chunks[pool.deallocChunk];
          // Neither the chunk's first free block nor its last, which change the chunk bookkeeping.
          if (c.Holds(p, pool.ChunkBytes()) && c.blocksAvailable != 0 && c.blocksAvailable + 1 < pool.numBlocks) {
            const uint32_t offset = static_cast<uint32_t>(static_cast<unsigned char*>(p) - c.data);
            c.DeallocateIndex(p, static_cast<size_t>((uint64_t(offset) * pool.reciprocal) >> 32));
            return;
          }
        }
      }
      DeallocateLocked(p, size);
      return;
    }
    DeallocateSlow(p, size);
  }

  // Inspection (tests and tools): the fixed allocators in pool order.
  size_t GetPoolCount() const { return m_poolCount; }
  const FixedAllocator& GetPoolEntry(size_t i) const { return m_pool[i]; }
  const FixedAllocator* FindPool(size_t blockSize) const;

  SmallObjAlloc();
  ~SmallObjAlloc();
  SmallObjAlloc(const SmallObjAlloc&) = delete;
  SmallObjAlloc& operator=(const SmallObjAlloc&) = delete;

 private:
  // Size 0 and sizes of kMaxObjectSize and more (no lock taken).
  void* AllocateSlow(size_t size);
  void DeallocateSlow(void* p, size_t size);
  // Under the lock, for a size below kMaxObjectSize.
  void* AllocateLocked(size_t size);
  void DeallocateLocked(void* p, size_t size);
  long LowerBound(size_t size) const;
  FixedAllocator* InsertPool(size_t at, size_t size);

  // The allocator's lock: a spin lock, since the work it guards is a few index operations and a
  // system mutex would cost more than that work (nothing it guards calls back into the allocator, so
  // it need not be recursive). Until a second thread uses the allocator, the first one does not even
  // take the spin lock: it marks itself inside with plain stores, and the second thread, once, makes
  // every thread see the change through a process-wide barrier (Linux membarrier) and waits for the
  // first one to leave before it takes the lock; from then on every thread takes it.
  class AllocatorLock {
   public:
    AllocatorLock();
    // True when the caller went in as the first thread; pass it to Leave.
    bool Enter() {
      if (m_biasOpen.load(std::memory_order_relaxed) && m_owner.load(std::memory_order_relaxed) == ThreadTag()) {
        m_ownerInside.store(true, std::memory_order_relaxed);
        // The barrier of the revoking thread stands for the one this side leaves out.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_biasOpen.load(std::memory_order_relaxed)) return true;
        m_ownerInside.store(false, std::memory_order_release);
      }
      return EnterSlow();
    }
    void Leave(bool biased) {
      if (biased) {
        m_ownerInside.store(false, std::memory_order_release);
      } else {
        m_held.store(false, std::memory_order_release);
      }
    }

   private:
    static uintptr_t ThreadTag() {
      static thread_local char tag;
      return reinterpret_cast<uintptr_t>(&tag);
    }
    bool EnterSlow();
    void Revoke();

    std::atomic<bool> m_held{false};
    std::atomic<bool> m_biasOpen{false};
    std::atomic<bool> m_ownerInside{false};
    std::atomic<uintptr_t> m_owner{0};
  };

  class Guard {
   public:
    explicit Guard(AllocatorLock& lock) : m_lock(lock), m_biased(lock.Enter()) {}
    ~Guard() { m_lock.Leave(m_biased); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    AllocatorLock& m_lock;
    bool m_biased;
  };

  AllocatorLock m_lock;
  FixedAllocator* m_pool = nullptr;
  size_t m_poolCount = 0;
  size_t m_poolCapacity = 0;
  long m_lastAlloc = -1;
  long m_lastDealloc = -1;
};
