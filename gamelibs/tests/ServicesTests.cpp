// Process-wide values and aligned-block helpers that the application shell and the base libraries
// take from the game libraries.
#include <vector>

#include <gtest/gtest.h>

#include "gamelibs/resources/ResourceGlobals.h"
#include "gamelibs/util/AlignedObjects.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"

// Exercises setters and getters over process-wide values, and helpers that allocate arrays at a
// chosen alignment and give them back. The global values outlive a test, so the first test
// compares the pause count with the value it found and sets the composed texture size back to 0.
// The second test compares the allocator's blocks in use before and after its work.
TEST(GlobalState, PausesStoreTheDelayAndAreCounted) {
  const KIV::uint32 pauses = GetGlobalStatePauseCount();
  SetGlobalStateCode(0, 250);  // focus lost
  EXPECT_EQ(GetGlobalStateCode(), 0u);
  EXPECT_EQ(GetGlobalStateValue(), 250u);
  EXPECT_EQ(GetGlobalStatePauseCount(), pauses + 1);
  SetGlobalStateCode(1, 50);  // focus back: the code only
  EXPECT_EQ(GetGlobalStateCode(), 1u);
  EXPECT_EQ(GetGlobalStateValue(), 250u);
  EXPECT_EQ(GetGlobalStatePauseCount(), pauses + 1);

  SetMainThreadId(7);
  SetInitThreadId(7);
  EXPECT_EQ(GetMainThreadId(), 7u);
  EXPECT_EQ(GetInitThreadId(), 7u);
  ResourceManagement::SetComposedTextureSize(512);
  EXPECT_EQ(ResourceManagement::GetComposedTextureSize(), 512u);
  ResourceManagement::SetComposedTextureSize(0);
}

struct AoBase {
  explicit AoBase(std::vector<int>* order = nullptr) : order(order) {}
  virtual ~AoBase() = default;
  std::vector<int>* order;
  int index = 0;
};
struct AoDerived : AoBase {
  ~AoDerived() override {
    if (order != nullptr) order->push_back(index);
  }
  double padding[3] = {};  // elements larger than the base
};

static KIV::uint64 AoBlocksInUse() {
  KIV::MemStatistics stats;
  KIV::IAllocator::Instance()->GetMemStatistics(&stats, 0);
  return stats.blocksInUse;
}

TEST(AlignedObjects, ElementsAreDestroyedLastToFirstByTheirRecordedSize) {
  const KIV::uint64 before = AoBlocksInUse();
  std::vector<int> order;
  AoDerived* items = AlignedNewArray<AoDerived>(4, "", 0, "", 16);
  ASSERT_NE(items, nullptr);
  for (int i = 0; i < 4; ++i) {
    items[i].order = &order;
    items[i].index = i;
  }
  // The pointer is converted to the base, which is smaller than AoDerived, so stepping by
  // sizeof(AoBase) would land inside the elements. The call has to use the element size recorded
  // at allocation.
  AlignedDeleteObjects<AoBase>(items);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
  AlignedDeleteObjects<AoBase>(nullptr);

  int* block = AlignedNewArray<int>(8, "", 0, "", 32);
  ASSERT_NE(block, nullptr);
  // Given only a pointer, this call frees the block, as the final block count confirms.
  KIV::AlignedRealloc(block);
  KIV::AlignedRealloc(nullptr);
  EXPECT_EQ(AoBlocksInUse(), before);
}
