#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "genericlib/BufferMemoryAllocator.h"
#include "genericlib/CriticalSectionLock.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/SmallObjAlloc.h"

namespace {

KIV::MemStatistics EngineStats() {
  KIV::MemStatistics s;
  KIV::IAllocator::Instance()->GetMemStatistics(&s, 0);
  return s;
}

}  // namespace

// ---- Small-object allocator ---------------------------------------------------------------------

TEST(SmallObjAlloc, BlocksPerChunkFollowTheChunkSizeCappedAt255) {
  struct Case {
    size_t size;
    unsigned blocks;
  } cases[] = {{100, 40}, {16, 255}, {8, 255}, {1, 255}, {127, 32}, {17, 240}};
  SmallObjAlloc a;
  for (const Case& c : cases) {
    void* p = a.Allocate(c.size);
    ASSERT_NE(p, nullptr);
    const SmallObjAlloc::FixedAllocator* f = a.FindPool(c.size);
    ASSERT_NE(f, nullptr) << c.size;
    EXPECT_EQ(f->numBlocks, c.blocks) << c.size;
    a.Deallocate(p, c.size);
  }
}

TEST(SmallObjAlloc, RequestsOf128BytesAndMoreGoToTheEngineAllocator) {
  SmallObjAlloc a;
  const uint64_t before = EngineStats().totalAllocations;
  void* p = a.Allocate(128);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.GetPoolCount(), 0u);
  EXPECT_EQ(EngineStats().totalAllocations, before + 1);
  a.Deallocate(p, 128);  // kind 0 on both sides, or the engine allocator would complain
  EXPECT_EQ(EngineStats().kindMismatches, 0u);
}

TEST(SmallObjAlloc, PoolStaysSortedByBlockSize) {
  SmallObjAlloc a;
  void* p24 = a.Allocate(24);
  void* p8 = a.Allocate(8);
  void* p16 = a.Allocate(16);
  ASSERT_EQ(a.GetPoolCount(), 3u);
  EXPECT_EQ(a.GetPoolEntry(0).blockSize, 8u);
  EXPECT_EQ(a.GetPoolEntry(1).blockSize, 16u);
  EXPECT_EQ(a.GetPoolEntry(2).blockSize, 24u);
  // Deallocating after the insertions must find the right pools.
  a.Deallocate(p24, 24);
  a.Deallocate(p8, 8);
  a.Deallocate(p16, 16);
  for (size_t i = 0; i < 3; ++i) {
    const auto& f = a.GetPoolEntry(i);
    EXPECT_EQ(f.chunks[0].blocksAvailable, f.numBlocks);
  }
}

TEST(SmallObjAlloc, The41stObjectOf100BytesOpensASecondChunk) {
  SmallObjAlloc a;
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(a.Allocate(100));
  const SmallObjAlloc::FixedAllocator* f = a.FindPool(100);
  EXPECT_EQ(f->chunkCount, 1u);
  blocks.push_back(a.Allocate(100));
  EXPECT_EQ(f->chunkCount, 2u);
  // Blocks are distinct, inside 32-aligned chunk data, and do not overlap.
  std::sort(blocks.begin(), blocks.end());
  for (size_t i = 1; i < blocks.size(); ++i) {
    EXPECT_GE(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 100);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(f->chunks[0].data) % 32, 0u);
  for (void* p : blocks) a.Deallocate(p, 100);
}

TEST(SmallObjAlloc, AChunkThatBecomesFreeAnywhereButLastMovesToTheEnd) {
  SmallObjAlloc a;
  std::vector<void*> chunk[3];  // three full chunks A, B, C
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 40; ++i) chunk[c].push_back(a.Allocate(100));
  const SmallObjAlloc::FixedAllocator* f = a.FindPool(100);
  ASSERT_EQ(f->chunkCount, 3u);
  unsigned char* dataA = f->chunks[0].data;
  unsigned char* dataB = f->chunks[1].data;
  unsigned char* dataC = f->chunks[2].data;

  for (void* p : chunk[1]) a.Deallocate(p, 100);  // A C B
  EXPECT_EQ(f->chunks[1].data, dataC);
  EXPECT_EQ(f->chunks[2].data, dataB);
  EXPECT_EQ(f->allocChunk, 2);

  for (void* p : chunk[2]) a.Deallocate(p, 100);  // A B C: C was not last, so nothing is released
  EXPECT_EQ(f->chunkCount, 3u);
  EXPECT_EQ(f->chunks[2].data, dataC);

  for (void* p : chunk[0]) a.Deallocate(p, 100);  // C B A
  EXPECT_EQ(f->chunkCount, 3u);
  EXPECT_EQ(f->chunks[2].data, dataA);
  for (size_t i = 0; i < f->chunkCount; ++i) EXPECT_EQ(f->chunks[i].blocksAvailable, 40);
}

TEST(SmallObjAlloc, LastChunkIsReleasedWhenItBecomesFreeAfterThePreviousOne) {
  SmallObjAlloc a;
  std::vector<void*> first, second;
  for (int i = 0; i < 40; ++i) first.push_back(a.Allocate(100));
  for (int i = 0; i < 40; ++i) second.push_back(a.Allocate(100));
  const SmallObjAlloc::FixedAllocator* f = a.FindPool(100);
  ASSERT_EQ(f->chunkCount, 2u);
  // Empty the first chunk: it is swapped behind the second, so the order is [second, first].
  for (void* p : first) a.Deallocate(p, 100);
  ASSERT_EQ(f->chunkCount, 2u);
  // Empty the second chunk, now at index 0: it is not the last, so it is swapped to the end.
  for (void* p : second) a.Deallocate(p, 100);
  EXPECT_EQ(f->chunkCount, 2u);

  // Now fill exactly one chunk's worth again and free it: the last chunk becomes free while the one
  // before it is free, so it is released.
  std::vector<void*> again;
  for (int i = 0; i < 40; ++i) again.push_back(a.Allocate(100));
  // All 40 came from one chunk (allocChunk was the last one).
  unsigned busy = 0;
  for (size_t i = 0; i < f->chunkCount; ++i) busy += f->chunks[i].blocksAvailable == 0 ? 1 : 0;
  EXPECT_EQ(busy, 1u);
  ASSERT_EQ(f->chunks[f->chunkCount - 1].blocksAvailable, 0);
  for (void* p : again) a.Deallocate(p, 100);
  EXPECT_EQ(f->chunkCount, 1u);
  EXPECT_EQ(f->allocChunk, 0);
  EXPECT_EQ(f->deallocChunk, 0);
}

TEST(SmallObjAlloc, FreedBlocksAreReusedLastInFirstOut) {
  SmallObjAlloc a;
  void* x = a.Allocate(32);
  void* y = a.Allocate(32);
  a.Deallocate(x, 32);
  EXPECT_EQ(a.Allocate(32), x);
  a.Deallocate(y, 32);
  EXPECT_EQ(a.Allocate(32), y);
}

TEST(SmallObjAlloc, ZeroSizeAndUnknownPointersAreHarmless) {
  SmallObjAlloc a;
  void* p = a.Allocate(0);
  EXPECT_NE(p, nullptr);
  a.Deallocate(p, 0);
  a.Deallocate(nullptr, 16);
  int local = 0;
  void* q = a.Allocate(16);
  a.Deallocate(&local, 16);  // not from any chunk: ignored
  a.Deallocate(q, 16);
  EXPECT_EQ(a.FindPool(16)->chunks[0].blocksAvailable, 255);
}

namespace {
struct Pooled : SmallObjAlloc::SmallObject {
  explicit Pooled(int v) : value(v) {}
  int value;
  char pad[40];
};
}  // namespace

TEST(SmallObjAlloc, SmallObjectsComeFromTheProgramWidePools) {
  Pooled* p = new Pooled(7);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->value, 7);
  const SmallObjAlloc::FixedAllocator* f = SmallObjAlloc::GetAllocator().FindPool(sizeof(Pooled));
  ASSERT_NE(f, nullptr);
  SmallObjAlloc::SmallObject* base = p;
  delete base;  // the sized delete passes the most derived size
}

// Threads sharing the program-wide pools: the first thread's way in without the lock must give way
// once others come, so that no block is handed out twice and none is lost.
TEST(SmallObjAlloc, ThreadsNeverShareABlock) {
  SmallObjAlloc& a = SmallObjAlloc::GetAllocator();
  constexpr size_t kSize = 24;
  void* first = a.Allocate(kSize);  // this thread uses the pools first
  ASSERT_NE(first, nullptr);
  const size_t chunksBefore = a.FindPool(kSize)->chunkCount;
  std::atomic<int> damaged{0};
  auto work = [&](unsigned char mark) {
    std::vector<unsigned char*> held;
    for (int round = 0; round < 4000; ++round) {
      auto* p = static_cast<unsigned char*>(a.Allocate(kSize));
      if (p == nullptr) {
        ++damaged;
        continue;
      }
      std::memset(p, mark, kSize);
      held.push_back(p);
      if (held.size() > 64 || round % 3 == 0) {
        unsigned char* q = held[static_cast<size_t>(round) % held.size()];
        for (size_t i = 0; i < kSize; ++i)
          if (q[i] != mark) ++damaged;
        held.erase(held.begin() + static_cast<long>(static_cast<size_t>(round) % held.size()));
        a.Deallocate(q, kSize);
      }
    }
    for (unsigned char* q : held) {
      for (size_t i = 0; i < kSize; ++i)
        if (q[i] != mark) ++damaged;
      a.Deallocate(q, kSize);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned char mark = 1; mark <= 4; ++mark) threads.emplace_back(work, mark);
  work(5);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(damaged.load(), 0);
  a.Deallocate(first, kSize);
  EXPECT_LE(a.FindPool(kSize)->chunkCount, chunksBefore + 1) << "every block came back";
}

// ---- Buffer allocator ---------------------------------------------------------------------------

TEST(BufferMemoryAllocator, BoundsAndAlignment) {
  alignas(64) static unsigned char storage[256];
  KIV::CBufferMemoryAllocator a;
  a.InstallBuffer(storage, sizeof storage);
  EXPECT_EQ(a.GetCapacity(), 256u);
  // Leave exactly 64 bytes.
  ASSERT_EQ(a.AllocateAligned(192, 1, "", 0, "", 0), storage);
  EXPECT_EQ(a.AllocateAligned(65, 1, "", 0, "", 0), nullptr);
  EXPECT_EQ(a.GetUsed(), 192u);  // a refused request moves nothing
  EXPECT_EQ(a.AllocateAligned(64, 1, "", 0, "", 0), storage + 192);
  EXPECT_EQ(a.AllocateAligned(1, 1, "", 0, "", 0), nullptr);

  KIV::CBufferMemoryAllocator b;
  b.InstallBuffer(storage, sizeof storage);
  ASSERT_EQ(b.AllocateAligned(3, 1, "", 0, "", 0), storage);
  EXPECT_EQ(b.AllocateAligned(8, 16, "", 0, "", 0), storage + 16);
  EXPECT_EQ(b.Allocate(1, "", 0, "", 0), storage + 32);  // Allocate aligns to 16
}

TEST(BufferMemoryAllocator, BufferBlocksCannotBeResizedOrFreedAndOthersGoToTheEngine) {
  alignas(16) static unsigned char storage[128];
  KIV::CBufferMemoryAllocator a;
  a.InstallBuffer(storage, sizeof storage);
  a.SetMinimumSize(32);
  void* inside = a.Allocate(40, "", 0, "", 0);
  ASSERT_TRUE(a.Contains(inside));
  EXPECT_EQ(a.ReallocateAligned(inside, 80, 16, "", 0, ""), nullptr);
  a.FreeAligned(inside, "", 0, "", 3);  // ignored
  EXPECT_EQ(a.GetUsed(), 40u);

  const uint64_t blocks = EngineStats().blocksInUse;
  void* small = a.Allocate(8, "", 0, "", 0);  // below the minimum size
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(a.Contains(small));
  EXPECT_EQ(EngineStats().blocksInUse, blocks + 1);
  small = a.ReallocateAligned(small, 300, 16, "", 0, "");
  ASSERT_NE(small, nullptr);
  a.Free(small, "", 0, "", 0);
  EXPECT_EQ(EngineStats().blocksInUse, blocks);
  EXPECT_EQ(EngineStats().kindMismatches, 0u);
}

TEST(BufferMemoryAllocator, NoBufferMeansNoBufferMemory) {
  KIV::CBufferMemoryAllocator a;
  EXPECT_EQ(a.AllocateAligned(1, 1, "", 0, "", 0), nullptr);
  EXPECT_EQ(a.GetCapacity(), 0u);
}

// ---- Aligned arrays and helpers -----------------------------------------------------------------

TEST(AlignedArray, HeaderHoldsCountElementSizeAndRawAddress) {
  for (size_t alignment : {1u, 4u, 16u, 32u, 64u}) {
    char16_t* w = AlignedNewArray<char16_t>(10, "", 0, "", alignment);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % alignment, 0u);
    const size_t* words = reinterpret_cast<const size_t*>(w) - 3;
    EXPECT_EQ(words[0], 10u);
    EXPECT_EQ(words[1], 2u);
    auto raw = reinterpret_cast<const unsigned char*>(words[2]);
    // The header lies inside the block and the elements end inside it too.
    EXPECT_GE(reinterpret_cast<const unsigned char*>(words), raw);
    EXPECT_LE(reinterpret_cast<const unsigned char*>(w + 10), raw + 10 * 2 + alignment + 3 * sizeof(size_t) - 1);
    for (int i = 0; i < 10; ++i) w[i] = u'x';  // the sanitizer build catches an overrun here
    AlignedDeleteArray(w);
  }
  EXPECT_EQ(AlignedNewArray<char>(4, "", 0, "", 3), nullptr);  // not a power of two
  AlignedDeleteArray<char>(nullptr);
}

namespace {
int g_alive = 0;
struct Counted {
  Counted() { ++g_alive; }
  ~Counted() { --g_alive; }
  int v = 5;
};
struct Base {
  virtual ~Base() { ++destroyed; }
  static inline int destroyed = 0;
};
struct Second {
  virtual ~Second() = default;
  long x = 1;
};
struct Derived : Second, Base {
  ~Derived() override { ++destroyed; }
};
}  // namespace

TEST(AlignedArray, ElementsAreConstructedAndDestroyed) {
  Counted* c = AlignedNewArray<Counted>(3, "", 0, "", 32);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(g_alive, 3);
  EXPECT_EQ(c[2].v, 5);
  AlignedDeleteArray(c);
  EXPECT_EQ(g_alive, 0);
}

TEST(MemoryHelpers, KindsMatchBetweenAllocationAndRelease) {
  const uint64_t mismatches = EngineStats().kindMismatches;
  const uint64_t blocks = EngineStats().blocksInUse;
  void* a = MemAlloc(24, 0, "", 0, "");
  AllocatorFree(a, 0, "", 0, "");
  void* b = MemAllocAligned(100, 64);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
  b = MemReallocAligned(b, 1000, 64);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
  MemFree(b);
  MemFree(nullptr);
  AllocatorFree(nullptr, 0, "", 0, "");
  // Deleting through a second base runs the whole destructor and frees the right block.
  Base* d = MemNew<Derived>();
  ASSERT_NE(d, nullptr);
  MemDelete(d);
  EXPECT_EQ(Base::destroyed, 2);
  EXPECT_EQ(EngineStats().blocksInUse, blocks);
  EXPECT_EQ(EngineStats().kindMismatches, mismatches);
}

TEST(IntrusiveList, RemoveUnlinksAndClearsEvenWhenAbsent) {
  int owner = 0;
  IntrusiveListElement c{nullptr, nullptr, &owner}, b{nullptr, &c, &owner}, a{nullptr, &b, &owner};
  IntrusiveListElement* head = &a;
  IntrusiveList::Remove(&head, &b);
  EXPECT_EQ(head, &a);
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.owner, nullptr);
  IntrusiveList::Remove(&head, &a);
  EXPECT_EQ(head, &c);
  IntrusiveListElement stray{nullptr, &c, &owner};
  IntrusiveList::Remove(&head, &stray);
  EXPECT_EQ(head, &c);
  EXPECT_EQ(stray.next, nullptr);
  EXPECT_EQ(stray.owner, nullptr);
}

TEST(CriticalSectionLock, InitSetsTheFlagAndTheLockIsRecursive) {
  CriticalSectionRecord r;
  EXPECT_FALSE(r.initialised);
  CriticalSectionLock::Init(r, 4000, "test");
  EXPECT_TRUE(r.initialised);
  CriticalSectionLock outer(r);
  CriticalSectionLock inner(r);
  SUCCEED();
}
