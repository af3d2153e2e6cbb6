/*
 * Hands out fixed-size blocks from preallocated storage and falls back to the engine allocator
 * when none fits or none is free. The constructor of the pool set sizes each pool from a
 * configured count and hangs an extra pool without storage behind each, except the one for
 * actions. AllocBlock and FreeBlock are the entry points; they go through a pool's chain, where
 * each pool guards its own bitmap with its own mutex. A block must come back under the pool kind
 * it was taken with, because the address alone decides whether it returns to storage or to the
 * allocator.
 */
#include "movieplayer/player/ZL_ZMemoryPools.h"

#include <cstring>

#include "kiv/core/Allocator.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/texts/ZL_ZGfxText.h"

namespace {
// Set by the latest constructor; null before the first one and after the object it points to is
// destroyed.
CZL_ZMemoryPools* g_pPools = nullptr;
constexpr std::size_t kBlockAlignment = 32;

// Room of the movie objects: placed objects, actions and drawable texts from their classes;
// navigation objects are an upper bound until their class joins the player.
constexpr std::size_t kPlacedObjectRoom = sizeof(CZL_ZPlacedObj);
constexpr std::size_t kNavigationObjectRoom = kPlacedObjectRoom + 128;
constexpr std::size_t kActionRoom = CZL_ZAction::kBlockSize;

// Rounds up to a multiple of 32, so that every block in the storage starts aligned, not just the
// first. 100 gives 131 / 32 = 4, so 128; 128 stays 128.
std::size_t RoundUp(std::size_t size) { return (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment; }
}  // namespace

// The count and element size are set last, after both allocations succeeded, so a failed call
// leaves an empty pool that Alloc passes over.
bool CZL_ZBlockPool::Init(KIV::uint16 count, std::size_t elementSize) {
  // Has to run before the guard below: FreeStorage takes the same mutex, which is not recursive.
  // It drops the old storage, so no block of it may still be in use.
  FreeStorage();
  std::lock_guard<std::mutex> guard(m_lock);
  if (count == 0 || elementSize == 0) return true;
  KIV::IAllocator* allocator = KIV::IAllocator::Instance();
  const std::size_t size = RoundUp(elementSize);
  // One bit per block in whole words: 32 blocks need 1 word, 33 need 2.
  const std::size_t words = (static_cast<std::size_t>(count) + 31) / 32;
  m_pStorage = static_cast<KIV::uint8*>(
      allocator->AllocateAligned(size * count, kBlockAlignment, __FILE__, __LINE__, __func__, KIV::kAllocAligned));
  m_pBitmap = static_cast<KIV::uint32*>(
      allocator->Allocate(words * sizeof(KIV::uint32), __FILE__, __LINE__, __func__, KIV::kAllocRaw));
  if (m_pStorage == nullptr || m_pBitmap == nullptr) {
    // One of the two may have succeeded; it is given back, each with the free call that matches
    // its allocation.
    if (m_pStorage != nullptr) allocator->FreeAligned(m_pStorage, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
    if (m_pBitmap != nullptr) allocator->Free(m_pBitmap, __FILE__, __LINE__, __func__, KIV::kAllocRaw);
    m_pStorage = nullptr;
    m_pBitmap = nullptr;
    return false;
  }
  std::memset(m_pBitmap, 0, words * sizeof(KIV::uint32));
  m_uCount = count;
  m_uElementSize = size;
  return true;
}

void CZL_ZBlockPool::FreeStorage() {
  std::lock_guard<std::mutex> guard(m_lock);
  KIV::IAllocator* allocator = KIV::IAllocator::Instance();
  if (m_pStorage != nullptr) allocator->FreeAligned(m_pStorage, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
  if (m_pBitmap != nullptr) allocator->Free(m_pBitmap, __FILE__, __LINE__, __func__, KIV::kAllocRaw);
  m_pStorage = nullptr;
  m_pBitmap = nullptr;
  m_uCount = 0;
  m_uElementSize = 0;
}

void* CZL_ZBlockPool::AllocHere() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_pBitmap == nullptr) return nullptr;
  const int words = (m_uCount + 31) / 32;
  for (int w = words - 1; w >= 0; --w) {
    // A last word that is partly past the count never reaches this value, since its upper bits
    // stay clear; the count check below ends its search instead.
    if (m_pBitmap[w] == 0xFFFFFFFFu) continue;
    for (int bit = 0; bit < 32; ++bit) {
      // With 40 blocks the search starts at word 1, so the first block handed out is index 32;
      // after 39 the check stops it and word 0 follows.
      const int index = w * 32 + bit;
      // Bits at and past the count never hold a block.
      if (index >= m_uCount) break;
      if ((m_pBitmap[w] & (1u << bit)) == 0) {
        m_pBitmap[w] |= 1u << bit;
        return m_pStorage + static_cast<std::size_t>(index) * m_uElementSize;
      }
    }
  }
  return nullptr;
}

// A size of 0 fits any pool and takes a whole block.
void* CZL_ZBlockPool::Alloc(bool mayGrow, std::size_t size) {
  for (CZL_ZBlockPool* pool = this; pool != nullptr; pool = pool->m_pNext) {
    // Compares with the rounded element size. A pool without storage is let through, but AllocHere
    // finds no bitmap there and returns null.
    if (size > pool->m_uElementSize && pool->m_uCount > 0) continue;
    if (void* block = pool->AllocHere()) return block;
  }
  if (!mayGrow) return nullptr;
  return KIV::IAllocator::Instance()->AllocateAligned(size > 0 ? size : 1, kBlockAlignment, __FILE__, __LINE__, __func__,
                                                      KIV::kAllocAligned);
}

bool CZL_ZBlockPool::Holds(const void* block) const {
  const auto* p = static_cast<const KIV::uint8*>(block);
  return m_pStorage != nullptr && p >= m_pStorage && p < m_pStorage + static_cast<std::size_t>(m_uCount) * m_uElementSize;
}

bool CZL_ZBlockPool::Free(void* block, bool mayFree) {
  if (block == nullptr) return false;
  for (CZL_ZBlockPool* pool = this; pool != nullptr; pool = pool->m_pNext) {
    if (!pool->Holds(block)) continue;
    std::lock_guard<std::mutex> guard(pool->m_lock);
    // The byte offset divided by the block size gives the bit to clear: with blocks of 128, offset
    // 384 is index 3.
    const std::size_t index = static_cast<std::size_t>(static_cast<KIV::uint8*>(block) - pool->m_pStorage) / pool->m_uElementSize;
    pool->m_pBitmap[index / 32] &= ~(1u << (index % 32));
    return true;
  }
  // Reached when no pool of the chain holds the block. Refusing here lets FreeBlock try a second
  // chain before the allocator gets it.
  if (!mayFree) return false;
  KIV::IAllocator::Instance()->FreeAligned(block, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
  return true;
}

int CZL_ZBlockPool::CountUsed() const {
  std::lock_guard<std::mutex> guard(m_lock);
  int used = 0;
  for (int i = 0; i < m_uCount; ++i) {
    if (m_pBitmap[i / 32] & (1u << (i % 32))) ++used;
  }
  return used;
}

std::size_t CZL_ZMemoryPools::ElementSize(Pool pool) {
  switch (pool) {
    case kPlacedObjects: return kPlacedObjectRoom;
    case kNavigationObjects: return kNavigationObjectRoom;
    case kSpriteBookmarks: return sizeof(SpritePlayback);
    case kActions: return kActionRoom;
    case kSemistaticTexts: return sizeof(CZL_ZGfxSemistaticText);
    case kStaticTexts: return sizeof(CZL_ZGfxStaticText);
    case kDynamicTexts: return sizeof(CZL_ZGfxDynamicText);
    default: return 0;
  }
}

CZL_ZMemoryPools::CZL_ZMemoryPools() {
  // The keys stand in the order of the Pool enumeration, because one index picks both the key and
  // the element size.
  static const char* const kKeys[kPoolCount] = {"StandardPlacedObj", "StandardNavigationObj", "StandardSpriteBookmark",
                                                "Actions", "StandardSemisaticText", "StandardStaticText",
                                                "StandardDynamicText"};
  int chained = 0;
  for (int i = 0; i < kPoolCount; ++i) {
    const Pool pool = static_cast<Pool>(i);
    m_pools[i].Init(CZL_ZPlayerCfg::GetPoolCount(kKeys[i]), ElementSize(pool));
    // The separate counter closes the gap that the actions pool leaves, so the kPoolCount - 1
    // chained pools suffice. They get no Init call here and so hold no storage.
    if (pool != kActions) m_pools[i].SetNext(&m_chained[chained++]);
  }
  g_pPools = this;
}

CZL_ZMemoryPools::~CZL_ZMemoryPools() {
  // A newer pool set may have taken the pointer over; then it stays.
  if (g_pPools == this) g_pPools = nullptr;
}

CZL_ZMemoryPools* CZL_ZMemoryPools::GetInstance() { return g_pPools; }

void* CZL_ZMemoryPools::AllocBlock(CZL_ZMemoryPools* pools, Pool pool, std::size_t size) {
  if (pools != nullptr) return pools->GetPool(pool).Alloc(true, size);
  return KIV::IAllocator::Instance()->AllocateAligned(size > 0 ? size : 1, kBlockAlignment, __FILE__, __LINE__, __func__,
                                                      KIV::kAllocAligned);
}

void CZL_ZMemoryPools::FreeBlock(CZL_ZMemoryPools* pools, Pool pool, void* block) {
  if (block == nullptr) return;
  if (pools != nullptr) {
    // A placed object may sit in the navigation-object chain (it holds the larger blocks).
    if (pool == kPlacedObjects && pools->GetPool(kPlacedObjects).Free(block, false)) return;
    const Pool chain = pool == kPlacedObjects ? kNavigationObjects : pool;
    pools->GetPool(chain).Free(block, true);
    return;
  }
  // Without pools the block is taken to be the allocator's own, so a block from pool storage must
  // be freed with its pools passed in.
  KIV::IAllocator::Instance()->FreeAligned(block, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
}
