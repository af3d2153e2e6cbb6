#pragma once
// CZL_ZBlockPool and CZL_ZMemoryPools: the player's fixed-block pools of movie objects, shared by
// every movie file. A pool hands out blocks of one size from its storage, marked in a use bitmap;
// a full pool passes requests to the pool chained behind it, and a chain without storage serves
// them from the engine allocator when the caller allows it.
#include <cstddef>
#include <mutex>

#include "kiv/core/Types.h"

class CZL_ZBlockPool {
 public:
  CZL_ZBlockPool() = default;
  ~CZL_ZBlockPool() { FreeStorage(); }
  CZL_ZBlockPool(const CZL_ZBlockPool&) = delete;
  CZL_ZBlockPool& operator=(const CZL_ZBlockPool&) = delete;

  // Storage for count blocks of elementSize bytes and a clear bitmap of whole 32-bit words; a count
  // of 0 leaves both null.
  bool Init(KIV::uint16 count, std::size_t elementSize);
  void FreeStorage();
  void SetNext(CZL_ZBlockPool* next) { m_pNext = next; }
  CZL_ZBlockPool* GetNext() const { return m_pNext; }

  // A free block (the last words of the bitmap searched first, each from its lowest bit); a full
  // pool asks its chain; at the end of the chain, a block of size bytes from the engine allocator
  // (aligned to 32) when mayGrow, else null.
  void* Alloc(bool mayGrow, std::size_t size);
  // Returns the block to the pool of the chain whose storage holds it; a block no pool holds goes
  // back to the engine allocator when mayFree. False when nothing took it.
  bool Free(void* block, bool mayFree);
  // Whether the block lies in this pool's storage.
  bool Holds(const void* block) const;

  KIV::uint16 GetCount() const { return m_uCount; }
  std::size_t GetElementSize() const { return m_uElementSize; }
  int CountUsed() const;

 private:
  void* AllocHere();

  CZL_ZBlockPool* m_pNext = nullptr;
  KIV::uint8* m_pStorage = nullptr;
  KIV::uint32* m_pBitmap = nullptr;
  KIV::uint16 m_uCount = 0;
  std::size_t m_uElementSize = 0;
  mutable std::mutex m_lock;
};

class CZL_ZMemoryPools {
 public:
  enum Pool {
    kPlacedObjects,
    kNavigationObjects,
    kSpriteBookmarks,
    kActions,
    kSemistaticTexts,
    kStaticTexts,
    kDynamicTexts,
    kPoolCount
  };

  // Sizes the pools from the configuration's counts and chains them; the process-wide pointer is
  // this object until it is destroyed.
  CZL_ZMemoryPools();
  ~CZL_ZMemoryPools();
  CZL_ZMemoryPools(const CZL_ZMemoryPools&) = delete;
  CZL_ZMemoryPools& operator=(const CZL_ZMemoryPools&) = delete;

  CZL_ZBlockPool& GetPool(Pool pool) { return m_pools[pool]; }
  // The chained pool behind a block pool (null for the actions pool, which has none).
  CZL_ZBlockPool* GetChained(Pool pool) { return m_pools[pool].GetNext(); }
  // The block size of a pool: the size of the movie object it holds.
  static std::size_t ElementSize(Pool pool);

  static CZL_ZMemoryPools* GetInstance();

  // A block of a pool's chain (the engine allocator behind it); with no pools at all, from the
  // engine allocator. Free gives a block back to the chain that holds it, else to the allocator.
  static void* AllocBlock(CZL_ZMemoryPools* pools, Pool pool, std::size_t size);
  static void FreeBlock(CZL_ZMemoryPools* pools, Pool pool, void* block);

 private:
  CZL_ZBlockPool m_pools[kPoolCount];
  CZL_ZBlockPool m_chained[kPoolCount - 1];
};
