#include "kiv/core/MemoryPool.h"

#include <bit>
#include <cstring>

#include "kiv/core/Allocator.h"

namespace KIV {
namespace MemoryPoolImpl {

// Block layout: a 16-byte header (physical predecessor, payload size with two flags) in front of a
// payload that is a multiple of 16 bytes. A free block keeps its free-list links in its payload.
struct PoolBlock {
  PoolBlock* prevPhys;  // the block just before this one in memory; null for the first block
  size_t size;          // payload bytes | kFreeBit | kPrevFreeBit
  PoolBlock* nextFree;  // free blocks only
  PoolBlock* prevFree;  // free blocks only
};

constexpr size_t kAlignLog2 = 4;
constexpr size_t kAlign = size_t(1) << kAlignLog2;
constexpr size_t kHeaderSize = 2 * sizeof(void*);
constexpr size_t kMinPayload = 2 * sizeof(void*);
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kFlagMask = kFreeBit | kPrevFreeBit;
static_assert(kHeaderSize == kAlign && kMinPayload == kAlign, "header and minimum payload are one alignment unit");

// Second level: 32 lists per power of two. First level 0 holds the small sizes (below 512 bytes) in
// steps of 16; level f >= 1 holds [2^(f+8), 2^(f+9)).
constexpr unsigned kSlLog2 = 5;
constexpr unsigned kSlCount = 1u << kSlLog2;
constexpr unsigned kFlShift = kSlLog2 + kAlignLog2;
constexpr size_t kSmallBlock = size_t(1) << kFlShift;
constexpr unsigned kFlMaxLog2 = 32;  // blocks stay below 4 GiB
constexpr unsigned kFlCount = kFlMaxLog2 - kFlShift + 1;
constexpr size_t kMaxBlock = (size_t(1) << kFlMaxLog2) - kAlign;

constexpr uint64 kPoolSignature = 0x4B49565F504F4F4Cull;  // "KIV_POOL"

struct PoolControl {
  uint64 signature;
  unsigned char* begin;  // first block header
  unsigned char* end;    // the sentinel's header (end of the last payload)
  uint32 flBitmap;
  uint32 slBitmap[kFlCount];
  PoolBlock* lists[kFlCount][kSlCount];
};

inline size_t PoolAlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }
inline size_t PayloadSize(const PoolBlock* b) { return b->size & ~kFlagMask; }
inline bool IsFree(const PoolBlock* b) { return (b->size & kFreeBit) != 0; }
inline bool IsPrevFree(const PoolBlock* b) { return (b->size & kPrevFreeBit) != 0; }
inline void SetPayloadSize(PoolBlock* b, size_t size) { b->size = size | (b->size & kFlagMask); }
inline void* PayloadOf(PoolBlock* b) { return reinterpret_cast<unsigned char*>(b) + kHeaderSize; }
inline PoolBlock* BlockOf(void* p) {
  return reinterpret_cast<PoolBlock*>(static_cast<unsigned char*>(p) - kHeaderSize);
}
inline PoolBlock* NextPhys(PoolBlock* b) {
  return reinterpret_cast<PoolBlock*>(reinterpret_cast<unsigned char*>(b) + kHeaderSize + PayloadSize(b));
}

inline unsigned FloorLog2(size_t v) { return static_cast<unsigned>(std::bit_width(v)) - 1; }

// Size class of a block of this payload size.
inline void MapInsert(size_t size, unsigned* fl, unsigned* sl) {
  if (size < kSmallBlock) {
    *fl = 0;
    *sl = static_cast<unsigned>(size / (kSmallBlock / kSlCount));
  } else {
    const unsigned f = FloorLog2(size);
    *sl = static_cast<unsigned>(size >> (f - kSlLog2)) ^ kSlCount;
    *fl = f - kFlShift + 1;
  }
}

// Size class whose every block is large enough for the request (the request rounded up to the next
// class boundary), so the first block found is a fit.
inline bool MapSearch(size_t size, unsigned* fl, unsigned* sl) {
  if (size >= kSmallBlock) {
    size += (size_t(1) << (FloorLog2(size) - kSlLog2)) - 1;
    if (size > kMaxBlock) return false;
  }
  MapInsert(size, fl, sl);
  return *fl < kFlCount;
}

inline PoolControl* ControlOf(void* pool) {
  if (pool == nullptr) return nullptr;
  PoolControl* c = static_cast<PoolControl*>(pool);
  return c->signature == kPoolSignature ? c : nullptr;
}

inline bool InsideIf(const PoolControl* c, const void* p) {
  const unsigned char* q = static_cast<const unsigned char*>(p);
  return q >= c->begin && q < c->end;
}

void RemoveFree(PoolControl* c, PoolBlock* b) {
  unsigned fl, sl;
  MapInsert(PayloadSize(b), &fl, &sl);
  if (b->prevFree != nullptr) b->prevFree->nextFree = b->nextFree;
  if (b->nextFree != nullptr) b->nextFree->prevFree = b->prevFree;
  if (c->lists[fl][sl] == b) {
    c->lists[fl][sl] = b->nextFree;
    if (b->nextFree == nullptr) {
      c->slBitmap[fl] &= ~(1u << sl);
      if (c->slBitmap[fl] == 0) c->flBitmap &= ~(1u << fl);
    }
  }
  b->nextFree = b->prevFree = nullptr;
}

void InsertFree(PoolControl* c, PoolBlock* b) {
  unsigned fl, sl;
  MapInsert(PayloadSize(b), &fl, &sl);
  PoolBlock* head = c->lists[fl][sl];
  b->prevFree = nullptr;
  b->nextFree = head;
  if (head != nullptr) head->prevFree = b;
  c->lists[fl][sl] = b;
  c->slBitmap[fl] |= 1u << sl;
  c->flBitmap |= 1u << fl;
}

PoolBlock* FindFree(PoolControl* c, unsigned fl, unsigned sl) {
  uint32 slMap = c->slBitmap[fl] & (~0u << sl);
  if (slMap == 0) {
    const uint32 flMap = fl + 1 < 32 ? (c->flBitmap & (~0u << (fl + 1))) : 0;
    if (flMap == 0) return nullptr;
    fl = static_cast<unsigned>(std::countr_zero(flMap));
    slMap = c->slBitmap[fl];
  }
  sl = static_cast<unsigned>(std::countr_zero(slMap));
  return c->lists[fl][sl];
}

// A free block of at least `size` bytes. The class search rounds the request up so that any block
// it finds fits; when that finds nothing, the blocks of the request's own class are tried one by one
// (so a pool can still hand out its last block whole).
PoolBlock* FindFit(PoolControl* c, size_t size) {
  unsigned fl, sl;
  if (MapSearch(size, &fl, &sl)) {
    if (PoolBlock* b = FindFree(c, fl, sl)) return b;
  }
  if (size > kMaxBlock) return nullptr;
  MapInsert(size, &fl, &sl);
  if (fl >= kFlCount) return nullptr;
  for (PoolBlock* b = c->lists[fl][sl]; b != nullptr; b = b->nextFree) {
    if (PayloadSize(b) >= size) return b;
  }
  return nullptr;
}

// Marks a free block (already out of its list) as used, giving the tail beyond `size` back as a
// free block when it is large enough to be one.
void UseBlock(PoolControl* c, PoolBlock* b, size_t size) {
  const size_t have = PayloadSize(b);
  PoolBlock* next = NextPhys(b);
  if (have >= size + kHeaderSize + kMinPayload) {
    PoolBlock* rest = reinterpret_cast<PoolBlock*>(static_cast<unsigned char*>(PayloadOf(b)) + size);
    rest->prevPhys = b;
    rest->size = (have - size - kHeaderSize) | kFreeBit;  // its predecessor (b) is used
    SetPayloadSize(b, size);
    next->prevPhys = rest;
    InsertFree(c, rest);
  } else {
    next->size &= ~kPrevFreeBit;
  }
  b->size &= ~kFreeBit;
}

inline size_t AdjustRequest(size_t size) {
  if (size > kMaxBlock) return 0;
  const size_t s = PoolAlignUp(size, kAlign);
  return s < kMinPayload ? kMinPayload : s;
}

void* PoolMalloc(PoolControl* c, size_t size) {
  const size_t s = AdjustRequest(size);
  if (s == 0) return nullptr;
  PoolBlock* b = FindFit(c, s);
  if (b == nullptr) return nullptr;
  RemoveFree(c, b);
  UseBlock(c, b, s);
  return PayloadOf(b);
}

void* PoolAlignedMalloc(PoolControl* c, size_t size, size_t alignment) {
  const size_t s = AdjustRequest(size);
  if (s == 0) return nullptr;
  // Room for the payload, for moving it up to the alignment and for a free block in front of it.
  if (alignment > kMaxBlock / 2) return nullptr;
  const size_t gapRoom = alignment + kHeaderSize + kMinPayload;
  if (s > kMaxBlock - gapRoom) return nullptr;
  PoolBlock* b = FindFit(c, s + gapRoom);
  if (b == nullptr) return nullptr;
  RemoveFree(c, b);

  const uintptr_t payload = reinterpret_cast<uintptr_t>(PayloadOf(b));
  uintptr_t aligned = (payload + alignment - 1) & ~(uintptr_t(alignment) - 1);
  if (aligned != payload && aligned - payload < kHeaderSize + kMinPayload) {
    aligned = (payload + kHeaderSize + kMinPayload + alignment - 1) & ~(uintptr_t(alignment) - 1);
  }
  const size_t gap = aligned - payload;
  if (gap != 0) {
    // The front part stays a free block of its own; the aligned block starts after it.
    const size_t have = PayloadSize(b);
    PoolBlock* moved = BlockOf(reinterpret_cast<void*>(aligned));
    PoolBlock* next = NextPhys(b);
    moved->prevPhys = b;
    moved->size = (have - gap) | kFreeBit | kPrevFreeBit;
    next->prevPhys = moved;
    SetPayloadSize(b, gap - kHeaderSize);  // still marked free
    InsertFree(c, b);
    b = moved;
  }
  UseBlock(c, b, s);
  return PayloadOf(b);
}

// A block this pool handed out and has not seen back yet.
bool IsLiveBlock(PoolControl* c, void* p) {
  const uintptr_t q = reinterpret_cast<uintptr_t>(p);
  if ((q & (kAlign - 1)) != 0) return false;
  if (q < reinterpret_cast<uintptr_t>(c->begin) + kHeaderSize) return false;
  PoolBlock* b = BlockOf(p);
  if (IsFree(b)) return false;
  const size_t size = PayloadSize(b);
  if (size < kMinPayload || size > static_cast<size_t>(c->end - static_cast<unsigned char*>(p))) return false;
  return NextPhys(b)->prevPhys == b;
}

void PoolFree(PoolControl* c, void* p) {
  if (!IsLiveBlock(c, p)) return;
  PoolBlock* b = BlockOf(p);
  b->size |= kFreeBit;
  PoolBlock* next = NextPhys(b);
  if (IsFree(next)) {
    RemoveFree(c, next);
    SetPayloadSize(b, PayloadSize(b) + kHeaderSize + PayloadSize(next));
    next = NextPhys(b);
    next->prevPhys = b;
  }
  if (IsPrevFree(b)) {
    PoolBlock* prev = b->prevPhys;
    RemoveFree(c, prev);
    SetPayloadSize(prev, PayloadSize(prev) + kHeaderSize + PayloadSize(b));
    b = prev;
    next->prevPhys = b;
  }
  next->size |= kPrevFreeBit;
  InsertFree(c, b);
}

KIV::int64 InitPool(size_t size, void* pool) {
  if (pool == nullptr) return -1;
  const uintptr_t base = reinterpret_cast<uintptr_t>(pool);
  if ((base & (alignof(PoolControl) - 1)) != 0 || size < sizeof(PoolControl)) return -1;
  if (size > UINTPTR_MAX - base) return -1;
  const uintptr_t first = PoolAlignUp(base + sizeof(PoolControl), kAlign);
  const uintptr_t limit = (base + size) & ~(uintptr_t(kAlign) - 1);
  // One block (header and smallest payload) and the closing sentinel header must fit.
  if (limit < first || limit - first < 2 * kHeaderSize + kMinPayload) return -1;
  size_t payload = limit - first - 2 * kHeaderSize;
  if (payload > kMaxBlock) payload = kMaxBlock;  // what lies beyond the largest size class stays unused

  PoolControl* c = static_cast<PoolControl*>(pool);
  std::memset(c, 0, sizeof(PoolControl));
  PoolBlock* b = reinterpret_cast<PoolBlock*>(first);
  b->prevPhys = nullptr;
  b->size = payload | kFreeBit;
  b->nextFree = b->prevFree = nullptr;
  PoolBlock* sentinel = NextPhys(b);
  sentinel->prevPhys = b;
  sentinel->size = kPrevFreeBit;  // size 0, used: never merged, never handed out
  c->begin = reinterpret_cast<unsigned char*>(b);
  c->end = reinterpret_cast<unsigned char*>(sentinel);
  InsertFree(c, b);
  c->signature = kPoolSignature;
  return static_cast<KIV::int64>(payload);
}

// Gives a block back to the pool it lies in, or to the engine allocator when it lies outside.
void FreeAny(void* block, void* pool, bool aligned) {
  if (block == nullptr) return;
  PoolControl* c = nullptr;
  if (pool != nullptr) {
    c = ControlOf(pool);
    if (c == nullptr) return;  // a destroyed pool: its blocks are gone with it
  }
  if (c != nullptr && InsideIf(c, block)) {
    PoolFree(c, block);
  } else if (aligned) {
    IAllocator::Instance()->FreeAligned(block, "", 0, "", kAllocAligned);
  } else {
    IAllocator::Instance()->Free(block, "", 0, "", kAllocRaw);
  }
}

}  // namespace MemoryPoolImpl
}  // namespace KIV

KIV::int64 init_memory_pool(size_t size, void* pool) { return KIV::MemoryPoolImpl::InitPool(size, pool); }

void destroy_memory_pool(void* pool) {
  KIV::MemoryPoolImpl::PoolControl* c = KIV::MemoryPoolImpl::ControlOf(pool);
  if (c != nullptr) c->signature = 0;
}

void* malloc_ex(size_t size, void* pool) {
  if (size == 0) return nullptr;
  if (pool == nullptr) return KIV::IAllocator::Instance()->Allocate(size, "", 0, "", KIV::kAllocRaw);
  KIV::MemoryPoolImpl::PoolControl* c = KIV::MemoryPoolImpl::ControlOf(pool);
  return c != nullptr ? KIV::MemoryPoolImpl::PoolMalloc(c, size) : nullptr;
}

void free_ex(void* block, void* pool) { KIV::MemoryPoolImpl::FreeAny(block, pool, false); }

void* aligned_malloc_ex(size_t size, size_t alignment, void* pool) {
  if (size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (pool == nullptr) {
    return KIV::IAllocator::Instance()->AllocateAligned(size, alignment, "", 0, "", KIV::kAllocAligned);
  }
  KIV::MemoryPoolImpl::PoolControl* c = KIV::MemoryPoolImpl::ControlOf(pool);
  if (c == nullptr) return nullptr;
  if (alignment <= KIV::MemoryPoolImpl::kAlign) return KIV::MemoryPoolImpl::PoolMalloc(c, size);
  return KIV::MemoryPoolImpl::PoolAlignedMalloc(c, size, alignment);
}

void aligned_free_ex(void* block, void* pool) { KIV::MemoryPoolImpl::FreeAny(block, pool, true); }

size_t block_size_ex(const void* block, void* pool) {
  KIV::MemoryPoolImpl::PoolControl* c = KIV::MemoryPoolImpl::ControlOf(pool);
  if (c == nullptr || block == nullptr || !KIV::MemoryPoolImpl::InsideIf(c, block)) return 0;
  void* p = const_cast<void*>(block);
  if (!KIV::MemoryPoolImpl::IsLiveBlock(c, p)) return 0;
  return KIV::MemoryPoolImpl::PayloadSize(KIV::MemoryPoolImpl::BlockOf(p));
}
