/*
 * Exercises the one shared network memory pool and what is built on it: array and aligned
 * allocation, counted object handles, shared streams and sized bit streams. The fixture creates a
 * pool before each of its tests and destroys it afterwards. Leaks are found by counting how many 1
 * KiB blocks the pool can give before and after the work, which only holds when nothing else is
 * using the pool. Out-of-memory paths are reached by draining the pool, sometimes leaving a few
 * gaps of chosen sizes, and refilling it at the end.
 */
#include "net/NetMemoryPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <thread>
#include <vector>

#include "kiv/core/Allocator.h"
#include "net/BitStream.h"
#include "net/ConnectionRef.h"
#include "net/SharedStream.h"

namespace {

// 1572864 bytes are 1536 KiB, which is where the upper bound of 1536 blocks in the capacity test
// comes from.
constexpr size_t kNetPoolSize = 1572864;

// Every test runs on a fresh pool of the size the online manager uses.
class NetPoolTest : public ::testing::Test {
 protected:
  // Initialisation is refused while a pool exists, so a pool left behind by an earlier test would
  // stop this one here.
  void SetUp() override { ASSERT_TRUE(NET::InitMemoryPool(kNetPoolSize)); }
  void TearDown() override { NET::DestroyMemoryPool(); }

  // Blocks of 1 KiB the pool can give at once: a block lost anywhere shows as a smaller count.
  static size_t Capacity() {
    // Allocates until the pool returns null and then gives every block back, so measuring leaves
    // the pool as it was.
    std::vector<void*> blocks;
    while (void* p = NET::Alloc(1024)) blocks.push_back(p);
    for (void* p : blocks) NET::Free(p);
    return blocks.size();
  }

  // Takes all of the pool but blocks of the given sizes (given back by Refill).
  void Drain(std::initializer_list<size_t> holes = {}) {
    // The blocks for the holes are taken first and freed last. Freed any earlier, they would be
    // swallowed by the loop that empties the rest.
    std::vector<void*> kept;
    for (size_t size : holes) kept.push_back(NET::Alloc(size));
    // Halving from 65536 down to 16 takes the large areas in few steps and then fills the gaps
    // they leave with ever smaller blocks.
    for (size_t size = 65536; size >= 16; size /= 2) {
      while (void* p = NET::Alloc(size)) m_drained.push_back(p);
    }
    for (void* p : kept) NET::Free(p);
  }
  void Refill() {
    for (void* p : m_drained) NET::Free(p);
    // Forgetting the pointers keeps a second call from freeing the same blocks again.
    m_drained.clear();
  }

  // Blocks held by Drain. They belong to the current pool and must go back before TearDown
  // destroys it.
  std::vector<void*> m_drained;
};

TEST_F(NetPoolTest, OnePoolAtATimeBoundedAndReusable) {
  EXPECT_FALSE(NET::InitMemoryPool(kNetPoolSize));  // already there
  EXPECT_EQ(NET::Alloc(0), nullptr);
  // The pool's bookkeeping takes part of its memory, so a single block of the full size can never
  // fit.
  EXPECT_EQ(NET::Alloc(kNetPoolSize), nullptr);
  const size_t count = Capacity();
  EXPECT_GT(count, 1400u);
  EXPECT_LT(count, 1536u);
  EXPECT_EQ(Capacity(), count);  // everything came back

  NET::DestroyMemoryPool();
  NET::DestroyMemoryPool();  // nothing left to destroy
  EXPECT_TRUE(NET::InitMemoryPool(kNetPoolSize));
  EXPECT_EQ(Capacity(), count);
}

// A plain TEST without the fixture, so no pool exists. Alloc and Free must then both go to the
// engine allocator, whose count of used blocks rises by exactly one and falls back.
TEST(NetPool, WithoutPoolTheEngineAllocatorServes) {
  KIV::MemStatistics before, during, after;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  void* p = NET::Alloc(100);
  ASSERT_NE(p, nullptr);
  KIV::IAllocator::Instance()->GetMemStatistics(&during, 0);
  EXPECT_EQ(during.blocksInUse, before.blocksInUse + 1);
  NET::Free(p);
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
}

TEST_F(NetPoolTest, ContainerStorageSizes) {
  EXPECT_EQ(NET::PoolAllocBytes(0), nullptr);
  EXPECT_EQ(NET::AllocArray24(0), nullptr);
  EXPECT_EQ(NET::AllocArray128(0), nullptr);
  EXPECT_EQ(NET::AllocArray24(SIZE_MAX / 8), nullptr);  // n x 24 does not fit a size
  EXPECT_EQ(NET::AllocArray128(SIZE_MAX / 64), nullptr);
  const size_t before = Capacity();
  unsigned char* a = static_cast<unsigned char*>(NET::AllocArray24(10));
  unsigned char* b = static_cast<unsigned char*>(NET::AllocArray128(10));
  unsigned char* c = static_cast<unsigned char*>(NET::PoolAllocBytes(10));
  ASSERT_TRUE(a && b && c);
  // Fills the full sizes asked for, 10 x 24 = 240 and 10 x 128 = 1280 bytes, so overlapping blocks
  // would overwrite each other's marks.
  std::memset(a, 1, 240);
  std::memset(b, 2, 1280);
  std::memset(c, 3, 10);
  EXPECT_EQ(a[239], 1);
  EXPECT_EQ(b[0], 2);
  // Three different calls release the three blocks, yet all the memory must return to the one
  // pool, as the final count shows.
  NET::PoolFree(a);
  NET::PoolFreeBlock(b);
  NET::Free(c);
  NET::Free(nullptr);
  EXPECT_EQ(Capacity(), before);
}

TEST_F(NetPoolTest, AlignedBlocksKeepSizeAndPoolBlockInFront) {
  const size_t before = Capacity();
  for (size_t alignment : {8, 16, 64, 256}) {
    // The layout is the pool block's start, possible padding, the size, the pool block's address,
    // then the aligned bytes. With 8-byte fields the size sits at p - 16 and the address at p - 8.
    unsigned char* p = static_cast<unsigned char*>(NET::AllocAligned(300, alignment));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    size_t size = 0;
    void* raw = nullptr;
    std::memcpy(&size, p - sizeof(size_t) - sizeof(void*), sizeof(size));
    std::memcpy(&raw, p - sizeof(void*), sizeof(raw));
    EXPECT_EQ(size, 300u);
    // The pool block must begin at or before the two fields, or they would be written outside it.
    EXPECT_LE(static_cast<unsigned char*>(raw), p - sizeof(size_t) - sizeof(void*));
    // Writing all 300 bytes must leave the stored address in front intact, since FreeAligned gets
    // only p to work from.
    std::memset(p, 0xAB, 300);
    NET::FreeAligned(p);
  }
  // 12 is not a power of two and is refused.
  EXPECT_EQ(NET::AllocAligned(10, 12), nullptr);
  NET::FreeAligned(nullptr);
  EXPECT_EQ(Capacity(), before);
}

TEST_F(NetPoolTest, ThreadsShareThePool) {
  const size_t before = Capacity();
  std::atomic<int> corrupted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &corrupted] {
      for (int i = 0; i < 2000; ++i) {
        // Sizes run from 16 to 915 bytes and differ between threads: t = 1, i = 1 gives 16 + 48 =
        // 64.
        const size_t size = 16 + static_cast<size_t>((i * 37 + t * 11) % 900);
        unsigned char* p = static_cast<unsigned char*>(NET::Alloc(size));
        if (p == nullptr) continue;
        // Each thread writes its own number, so a block handed to two threads at once can show a
        // foreign byte.
        std::memset(p, t, size);
        for (size_t k = 0; k < size; ++k)
          if (p[k] != t) ++corrupted;
        NET::Free(p);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(corrupted.load(), 0);
  EXPECT_EQ(Capacity(), before);
}

// ---- handles --------------------------------------------------------------------------------------

struct Tracked {
  // Handles know the object only as Tracked, so the virtual destructor is what lets the derived
  // one run and be counted.
  virtual ~Tracked() = default;
};
std::atomic<int> g_trackedDestroyed{0};
struct TrackedConnection : Tracked {
  int payload[16] = {};
  ~TrackedConnection() override { ++g_trackedDestroyed; }
};
using TrackedRef = NET::TConnectionRef<Tracked>;

// The object is built in a pool block because the handle gives that memory back to the pool after
// destroying it.
Tracked* NewTracked() {
  void* block = NET::Alloc(sizeof(TrackedConnection));
  return block != nullptr ? new (block) TrackedConnection() : nullptr;
}

TEST_F(NetPoolTest, HandleDestroysTheObjectWithTheLastReference) {
  const size_t before = Capacity();
  g_trackedDestroyed = 0;
  {
    TrackedRef a(NewTracked());
    EXPECT_EQ(a.UseCount(), 1);
    TrackedRef b(a);
    TrackedRef c;
    EXPECT_EQ(c.UseCount(), 1);  // an empty handle owns a counter of 1 too
    EXPECT_EQ(c.Get(), nullptr);
    // Gives up c's own empty counter and joins the one that a and b share, making three holders.
    c = b;
    EXPECT_EQ(a.UseCount(), 3);
    EXPECT_EQ(c.Get(), a.Get());
    TrackedRef& self = c;
    c = self;  // assigning a handle to itself keeps the reference
    EXPECT_EQ(a.UseCount(), 3);
    a.Reset();
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.UseCount(), 2);
    b.Reset();
    EXPECT_EQ(g_trackedDestroyed.load(), 0);
    TrackedRef other(NewTracked());
    c.Assign(other);  // drops the last reference of the first object
    EXPECT_EQ(g_trackedDestroyed.load(), 1);
    EXPECT_EQ(c.UseCount(), 2);
  }
  EXPECT_EQ(g_trackedDestroyed.load(), 2);
  EXPECT_EQ(Capacity(), before);  // objects and counters are back in the pool
}

TEST_F(NetPoolTest, HandlesDroppedOnManyThreadsDestroyOnce) {
  g_trackedDestroyed = 0;
  for (int round = 0; round < 50; ++round) {
    TrackedRef original(NewTracked());
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // The capture copies the handle on the main thread, before original is reset, so each thread
      // starts with a reference of its own. Without mutable, mine could not be reset inside.
      threads.emplace_back([mine = original, &go]() mutable {
        while (!go) {
        }
        // The 20 copies outlive mine, so the last reference may fall in any thread's vector as it
        // is destroyed.
        std::vector<TrackedRef> copies(20, mine);
        mine.Reset();
      });
    }
    go = true;
    original.Reset();  // races with the copies made and dropped above
    for (std::thread& th : threads) th.join();
    // Exactly one more per round: a lower number is a leaked object, a higher one a double
    // destruction. It is read after the joins, when no handle is left.
    EXPECT_EQ(g_trackedDestroyed.load(), round + 1);
  }
}

TEST_F(NetPoolTest, HandleWithoutCounterHoldsNothing) {
  // Built before Drain, which leaves no room for the object either.
  Tracked* object = NewTracked();
  g_trackedDestroyed = 0;
  Drain();
  {
    TrackedRef a(object);  // no room for its counter
    EXPECT_EQ(a.Get(), nullptr);
    // 0 tells a handle without a counter from a merely empty one, which reports 1.
    EXPECT_EQ(a.UseCount(), 0);
    // The handle owns the object from the moment it is passed in, even on failure, so the caller
    // must not free it.
    EXPECT_EQ(g_trackedDestroyed.load(), 1);  // nothing could keep track of it
    TrackedRef b(a);
    b = a;
    EXPECT_EQ(b.Get(), nullptr);
  }
  Refill();
}

TEST_F(NetPoolTest, SharedStreamCopiesAndSharesItsSource) {
  const size_t before = Capacity();
  {
    NET::BitStream source;
    source.WriteUInt32(0xFEEDBEEF);
    source.WriteUIntBits(5, 3);
    source.SetPosition(8);
    NET::SharedStream a(&source);
    ASSERT_NE(a.Get(), nullptr);
    // 32 + 3 = 35 bits occupy 5 bytes, and the copy's length counts them whole: 40 bits.
    EXPECT_EQ(a.Get()->GetCapacity(), 5u);  // sized to the source's bytes
    EXPECT_EQ(a.Get()->GetLength(), 40u);
    EXPECT_EQ(a.Get()->GetPosition(), 8u);
    EXPECT_EQ(std::memcmp(a.Get()->GetData(), source.GetData(), 5), 0);
    EXPECT_NE(a.Get()->GetData(), source.GetData());

    NET::SharedStream b(a);
    NET::SharedStream c;
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_EQ(c.UseCount(), 1);
    c = b;
    EXPECT_EQ(a.UseCount(), 3);
    a.Release();
    EXPECT_EQ(a.Get(), nullptr);
    // Reading starts at bit 8, the copied position. The number is stored low byte first as EF BE
    // ED FE, so the second byte is BE.
    EXPECT_EQ(c.Get()->ReadUInt8(), 0xBE);  // the other holders keep it
    // Three holders became two with a.Release(), and now c leaves as well, so b is alone.
    c = NET::SharedStream(nullptr);
    EXPECT_EQ(b.UseCount(), 1);

    NET::BitStream empty;
    NET::SharedStream e(&empty);
    // An empty source still gives a real stream with 1 byte of capacity; null is kept for a null
    // source or failed memory.
    ASSERT_NE(e.Get(), nullptr);
    EXPECT_EQ(e.Get()->GetLength(), 0u);
    EXPECT_EQ(e.Get()->GetCapacity(), 1u);
  }
  EXPECT_EQ(Capacity(), before);  // stream blocks, buffers and counters all back
}

TEST_F(NetPoolTest, SharedStreamWithoutRoomHoldsNothing) {
  NET::BitStream source;
  std::vector<KIV::uint8> bytes(900, 0x33);
  // Filled before Drain, while there is still memory for the source's own bytes.
  source.WriteBytes(bytes.data(), 900);
  Drain({16, sizeof(NET::BitStream)});  // room for the counter and the stream, not for its buffer
  {
    NET::SharedStream s(&source);
    // Failing at the last step must undo the earlier ones: the caller sees null, never a stream
    // without its data.
    EXPECT_EQ(s.Get(), nullptr);
  }
  Refill();
}

TEST_F(NetPoolTest, SizedStreamsUseThePool) {
  const size_t before = Capacity();
  {
    NET::BitStream s = NET::BitStream::BitStreamSized(5000);
    EXPECT_FALSE(s.HasFailed());
    EXPECT_LT(Capacity(), before);
  }
  EXPECT_EQ(Capacity(), before);
  Drain();
  // A stream that gets no memory is still returned as an object, so callers have to ask HasFailed
  // before using it.
  NET::BitStream starved = NET::BitStream::BitStreamSized(100);
  EXPECT_TRUE(starved.HasFailed());
  EXPECT_EQ(starved.GetCapacity(), 0u);
  Refill();
}

}  // namespace
