// The engine's pool functions that the NET pool stands on.
#include "kiv/core/MemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kiv/core/Allocator.h"

namespace {

// Each test gets its own zeroed block with a newly formatted pool in it. m_free keeps what
// init_memory_pool returned, and the tests use it as the largest size a single allocation can
// have.
class EnginePoolTest : public ::testing::Test {
 protected:
  static constexpr size_t kSize = 256 * 1024;
  void SetUp() override {
    m_block.assign(kSize + 16, 0);
    // Shifts the start up to the next multiple of 16; the 16 spare bytes pay for the shift. An
    // address ending in 8 gives (16 - 8) % 16 = 8, and an aligned one gives 16 % 16 = 0, which is
    // what the outer modulo is for.
    m_pool = m_block.data() + (16 - reinterpret_cast<uintptr_t>(m_block.data()) % 16) % 16;
    m_free = init_memory_pool(kSize, m_pool);
    ASSERT_GT(m_free, 0);
  }
  // Also runs after the test that destroys the pool itself, so a second destroy of the same memory
  // has to be harmless.
  void TearDown() override { destroy_memory_pool(m_pool); }

  bool InBlock(const void* p, size_t size) const {
    const unsigned char* q = static_cast<const unsigned char*>(p);
    return q >= m_pool && q + size <= m_pool + kSize;
  }
  // How many blocks of this size the pool can give at once (all given back afterwards).
  size_t Capacity(size_t size) {
    // Allocates until the pool says null, then gives everything back. Comparing the count before
    // and after some traffic shows space that was lost or left in pieces.
    std::vector<void*> blocks;
    while (void* p = malloc_ex(size, m_pool)) blocks.push_back(p);
    for (void* p : blocks) free_ex(p, m_pool);
    return blocks.size();
  }

  std::vector<unsigned char> m_block;
  unsigned char* m_pool = nullptr;
  KIV::int64 m_free = 0;
};

TEST(EnginePool, InitRejectsWhatCannotHoldAPool) {
  std::vector<unsigned char> small(1024);
  EXPECT_EQ(init_memory_pool(small.size(), small.data()), -1);
  EXPECT_EQ(init_memory_pool(1 << 20, nullptr), -1);
  EXPECT_EQ(malloc_ex(16, small.data()), nullptr);  // never formatted
}

TEST_F(EnginePoolTest, BlocksAreAlignedDisjointAndInside) {
  EXPECT_LT(m_free, static_cast<KIV::int64>(kSize));
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (size_t size : {1, 15, 16, 17, 100, 511, 512, 513, 4000, 70000}) {
    unsigned char* p = static_cast<unsigned char*>(malloc_ex(size, m_pool));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_TRUE(InBlock(p, size));
    std::memset(p, static_cast<int>(size & 0xFF), size);
    blocks.push_back({p, size});
  }
  // Contents are checked only once all ten blocks exist, so an overlap with a later block shows.
  // Freeing inside the loop also proves that a free leaves the blocks still waiting untouched.
  for (auto& [p, size] : blocks) {
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(size & 0xFF)) << size;
    free_ex(p, m_pool);
  }
}

TEST_F(EnginePoolTest, ExhaustedPoolReturnsNullAndFreedSpaceMergesBack) {
  // The pool's own data takes part of kSize, so a request for all of it cannot fit. A size of zero
  // gives null, not a smallest block.
  EXPECT_EQ(malloc_ex(kSize, m_pool), nullptr);
  EXPECT_EQ(malloc_ex(0, m_pool), nullptr);
  // The whole free space is one block at the start ...
  void* whole = malloc_ex(static_cast<size_t>(m_free), m_pool);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(malloc_ex(16, m_pool), nullptr);
  free_ex(whole, m_pool);
  // ... and again after it was cut into small blocks and they came back in any order.
  const size_t count = Capacity(1000);
  // More than 200 blocks of 1000 bytes means that over 200000 of the 262144 bytes reach the
  // caller.
  EXPECT_GT(count, 200u);
  std::vector<void*> blocks;
  for (size_t i = 0; i < count; ++i) blocks.push_back(malloc_ex(1000, m_pool));
  std::mt19937 rng(7);
  std::shuffle(blocks.begin(), blocks.end(), rng);
  for (void* p : blocks) free_ex(p, m_pool);
  // Succeeds only if all the freed neighbours have merged; one gap left unmerged would make the
  // largest block smaller than m_free.
  whole = malloc_ex(static_cast<size_t>(m_free), m_pool);
  EXPECT_NE(whole, nullptr);
  free_ex(whole, m_pool);
}

TEST_F(EnginePoolTest, RandomTrafficKeepsContentsAndLosesNothing) {
  const size_t before = Capacity(2048);
  std::mt19937 rng(12345);
  struct Live {
    unsigned char* p;
    size_t size;
    unsigned char tag;
  };
  std::vector<Live> live;
  for (int step = 0; step < 20000; ++step) {
    // About two steps in three allocate. With nothing live the step must allocate, since the other
    // branch would take a remainder by zero.
    if (live.empty() || rng() % 3 != 0) {
      const size_t size = 1 + rng() % (rng() % 8 == 0 ? 6000 : 200);
      const bool aligned = rng() % 4 == 0;
      const size_t alignment = size_t(32) << (rng() % 5);
      unsigned char* p = static_cast<unsigned char*>(aligned ? aligned_malloc_ex(size, alignment, m_pool)
                                                             : malloc_ex(size, m_pool));
      // Allocations outnumber frees, so the pool may run full; that step is skipped and later
      // frees make room again.
      if (p == nullptr) continue;
      ASSERT_TRUE(InBlock(p, size));
      if (aligned) {
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
      }
      const unsigned char tag = static_cast<unsigned char>(rng());
      std::memset(p, tag, size);
      live.push_back({p, size, tag});
    } else {
      const size_t k = rng() % live.size();
      const Live l = live[k];
      for (size_t i = 0; i < l.size; ++i) ASSERT_EQ(l.p[i], l.tag) << "block overwritten";
      // Blocks from both allocation calls are released here with free_ex and after the loop with
      // aligned_free_ex, so each free call has to take either kind.
      free_ex(l.p, m_pool);
      live[k] = live.back();
      live.pop_back();
    }
  }
  for (const Live& l : live) aligned_free_ex(l.p, m_pool);
  EXPECT_EQ(Capacity(2048), before);
}

TEST_F(EnginePoolTest, AlignedBlocks) {
  for (size_t alignment : {1, 8, 16, 32, 64, 256, 4096}) {
    void* p = aligned_malloc_ex(100, alignment, m_pool);
    ASSERT_NE(p, nullptr) << alignment;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    EXPECT_TRUE(InBlock(p, 100));
    aligned_free_ex(p, m_pool);
  }
  EXPECT_EQ(aligned_malloc_ex(100, 48, m_pool), nullptr);  // not a power of two
  // The largest request still fits, so the aligned blocks left no gap behind. The block is not
  // freed; it goes with the pool in TearDown.
  EXPECT_NE(malloc_ex(static_cast<size_t>(m_free), m_pool), nullptr);
}

TEST_F(EnginePoolTest, BadFreesAreIgnored) {
  const size_t before = Capacity(512);
  void* p = malloc_ex(64, m_pool);
  free_ex(p, m_pool);
  free_ex(p, m_pool);  // twice
  free_ex(nullptr, m_pool);
  void* q = malloc_ex(64, m_pool);
  std::memset(q, 0, 64);
  // An offset of 16 keeps the pointer aligned, so alignment alone cannot give it away, and the
  // zeroed contents leave no old data in front of it.
  free_ex(static_cast<unsigned char*>(q) + 16, m_pool);  // inside a block
  free_ex(q, m_pool);
  EXPECT_EQ(Capacity(512), before);
}

TEST_F(EnginePoolTest, DestroyedPoolGivesNothing) {
  destroy_memory_pool(m_pool);
  EXPECT_EQ(malloc_ex(16, m_pool), nullptr);
  EXPECT_EQ(aligned_malloc_ex(16, 64, m_pool), nullptr);
}

TEST_F(EnginePoolTest, NoPoolFallsBackToTheEngineAllocator) {
  KIV::IAllocator* engine = KIV::IAllocator::Instance();
  KIV::MemStatistics start;
  engine->GetMemStatistics(&start, 0);

  void* raw = malloc_ex(40, nullptr);
  void* aligned = aligned_malloc_ex(40, 128, nullptr);
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
  EXPECT_FALSE(InBlock(raw, 40));
  KIV::MemStatistics during;
  engine->GetMemStatistics(&during, 0);
  // The engine's counters are shared, so the test compares differences: one block for the raw call
  // and one for the aligned call.
  EXPECT_EQ(during.blocksInUse, start.blocksInUse + 2);

  // Blocks from before a pool existed go back to the engine allocator through the pool's calls.
  free_ex(raw, m_pool);
  aligned_free_ex(aligned, m_pool);
  KIV::MemStatistics end;
  engine->GetMemStatistics(&end, 0);
  EXPECT_EQ(end.blocksInUse, start.blocksInUse);
  EXPECT_EQ(end.kindMismatches, start.kindMismatches);
}

}  // namespace
