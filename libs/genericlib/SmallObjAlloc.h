#pragma once
// Pooled allocator for small objects (under 128 bytes).
//
// One fixed allocator per block size, kept sorted by size; each hands out blocks from 4096-byte
// chunks of at most 255 blocks. A free block's first byte holds the index of the next free block, so
// allocating and freeing are index operations once a chunk exists. Larger requests go to the engine
// allocator (kind 0). One program-wide instance serialises its work with its own critical section.
#include <cstddef>
#include <cstdint>

#include "genericlib/CriticalSectionLock.h"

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
    void* Allocate(size_t blockSize);
    void Deallocate(void* p, size_t blockSize);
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

  void* Allocate(size_t size);
  void Deallocate(void* p, size_t size);

  // Inspection (tests and tools): the fixed allocators in pool order.
  size_t GetPoolCount() const { return m_poolCount; }
  const FixedAllocator& GetPoolEntry(size_t i) const { return m_pool[i]; }
  const FixedAllocator* FindPool(size_t blockSize) const;

  SmallObjAlloc();
  ~SmallObjAlloc();
  SmallObjAlloc(const SmallObjAlloc&) = delete;
  SmallObjAlloc& operator=(const SmallObjAlloc&) = delete;

 private:
  long LowerBound(size_t size) const;
  FixedAllocator* InsertPool(size_t at, size_t size);

  CriticalSectionRecord m_lock;
  FixedAllocator* m_pool = nullptr;
  size_t m_poolCount = 0;
  size_t m_poolCapacity = 0;
  long m_lastAlloc = -1;
  long m_lastDealloc = -1;
};
