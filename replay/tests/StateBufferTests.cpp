// State buffers: the ring of slots, the raw arena with its limit, restart at offset 0 and removal,
// raw states' size words read from outside, and the promise that recording allocates nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"
#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"
#include "replay/tests/ReplayTestSupport.h"

using Replay::RawDataState;
using Replay::RawDataStateBuffer;
using Replay::RecordableState;
using Replay::StateBuffer;
using replaytest::MemoryInput;

namespace {

// Writes a block of `size` bytes (size word included), its payload bytes all `fill`.
void FillBlock(RecordableState* state, KIV::uint32 size, KIV::uint8 fill) {
  auto* raw = static_cast<RawDataState*>(state);
  ASSERT_NE(raw, nullptr);
  ASSERT_TRUE(raw->SetSize(size));
  for (KIV::uint32 i = 4; i < size; ++i) raw->GetData()[i] = fill;
}

KIV::uint8 FillOf(const RecordableState* state) { return static_cast<const RawDataState*>(state)->GetData()[4]; }

// Acquires a block of `size` bytes filled with `fill`; returns whether states were dropped.
bool Push(StateBuffer& buffer, KIV::uint32 size, KIV::uint8 fill, bool overwrite = true) {
  RecordableState* state = nullptr;
  const bool dropped = buffer.Acquire(state, overwrite);
  if (state != nullptr) FillBlock(state, size, fill);
  return dropped;
}

// The fills of the stored states, oldest first.
std::vector<int> Fills(const StateBuffer& buffer) {
  std::vector<int> fills;
  for (KIV::uint32 i = 0; i < buffer.GetCount(); ++i) fills.push_back(FillOf(buffer.GetState(buffer.GetOldest() + i)));
  return fills;
}

}  // namespace

TEST(StateBufferTest, CapacityThreeHoldsThreeAndThenRefusesOrDropsTheOldest) {
  RawDataState prototype;
  RawDataStateBuffer buffer(prototype, 3, 1000, 16);
  ASSERT_TRUE(buffer.IsValid());
  EXPECT_EQ(buffer.GetSlotCount(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Push(buffer, 8, static_cast<KIV::uint8>(i + 1), false));
  EXPECT_TRUE(buffer.IsFull());

  RecordableState* refused = nullptr;
  EXPECT_TRUE(buffer.Acquire(refused, false));
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(Fills(buffer), (std::vector<int>{1, 2, 3}));

  EXPECT_TRUE(Push(buffer, 8, 4, true));
  EXPECT_EQ(Fills(buffer), (std::vector<int>{2, 3, 4}));
  // Slots are taken modulo the slot count; a slot outside the stored range holds nothing.
  EXPECT_EQ(buffer.GetState(buffer.GetOldest() + 4), buffer.GetState(buffer.GetOldest()));
  EXPECT_EQ(buffer.GetState(buffer.GetNext()), nullptr);
}

TEST(StateBufferTest, RawBufferIsFullWhenItsBytesReachTheLimitWithFreeSlots) {
  RawDataState prototype;
  // limit = 40 + 4 x 11 = 84 bytes; blocks of 20 bytes.
  RawDataStateBuffer buffer(prototype, 10, 40, 20);
  ASSERT_TRUE(buffer.IsValid());
  ASSERT_EQ(buffer.GetLimit(), 84u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(buffer.IsFull());
    EXPECT_FALSE(Push(buffer, 20, static_cast<KIV::uint8>(i + 1), false));
  }
  // 80 bytes stored: the next block would end at 100, past the limit.
  EXPECT_FALSE(buffer.IsFull());
  EXPECT_FALSE(Push(buffer, 20, 5, false));
  EXPECT_TRUE(buffer.IsFull());
  EXPECT_EQ(buffer.GetCount(), 5u);  // slots are free, the bytes are not

  RecordableState* refused = nullptr;
  EXPECT_TRUE(buffer.Acquire(refused, false));
  EXPECT_EQ(refused, nullptr);
  // With overwrite the oldest go until the bytes fit again; the block then restarts at 0 over the
  // first dropped ones.
  EXPECT_TRUE(Push(buffer, 20, 6, true));
  EXPECT_EQ(Fills(buffer), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(buffer.GetBlockOffset(buffer.GetNewest()), 0u);
  // Between the new block's end (20) and the next live bytes (40) a largest block does not fit.
  EXPECT_TRUE(buffer.IsFull());
}

TEST(StateBufferTest, ABlockPastTheLimitRestartsAtZeroAndDropsTheStatesThere) {
  RawDataState prototype;
  // limit = 60 + 4 x 9 = 96; largest block 20 + 4.
  RawDataStateBuffer buffer(prototype, 8, 60, 20);
  ASSERT_TRUE(buffer.IsValid());
  for (int i = 0; i < 5; ++i) Push(buffer, 20, static_cast<KIV::uint8>(i + 1));
  // Blocks at 0, 20, 40, 60, 80: the next would start at 100, beyond the limit.
  EXPECT_EQ(buffer.GetBlockOffset(buffer.GetNewest()), 80u);
  EXPECT_TRUE(Push(buffer, 20, 6));
  EXPECT_EQ(buffer.GetBlockOffset(buffer.GetNewest()), 0u);
  // The states whose predecessors start within the first MaxSizePerState bytes went.
  std::vector<int> fills = Fills(buffer);
  EXPECT_EQ(fills.back(), 6);
  for (KIV::uint32 i = 0; i < buffer.GetCount(); ++i) {
    const KIV::uint32 slot = buffer.Wrap(buffer.GetOldest() + i);
    if (slot != buffer.GetNewest()) {
      EXPECT_GE(buffer.GetBlockOffset(slot), 24u);
    }
  }
  // No block reaches past the arena's end, and the stored bytes kept their contents.
  for (KIV::uint32 i = 0; i + 1 < buffer.GetCount(); ++i) {
    const RecordableState* state = buffer.GetState(buffer.GetOldest() + i);
    EXPECT_EQ(FillOf(state), fills[i]);
    EXPECT_LE(buffer.GetBlockOffset(buffer.Wrap(buffer.GetOldest() + i)) + state->GetSize(), buffer.GetArenaSize());
  }
}

TEST(StateBufferTest, RemoveShortensTheRingAndMovesNewerBlocksDown) {
  RawDataState prototype;
  RawDataStateBuffer buffer(prototype, 5, 200, 16);
  ASSERT_TRUE(buffer.IsValid());
  Push(buffer, 10, 1);
  Push(buffer, 14, 2);
  Push(buffer, 8, 3);
  Push(buffer, 12, 4);

  EXPECT_FALSE(buffer.Remove(buffer.GetNext()));  // not stored
  EXPECT_TRUE(buffer.Remove(buffer.GetNewest()));  // the newest only shortens
  EXPECT_EQ(Fills(buffer), (std::vector<int>{1, 2, 3}));

  const KIV::uint32 second = buffer.Wrap(buffer.GetOldest() + 1);
  EXPECT_TRUE(buffer.Remove(second));
  EXPECT_EQ(Fills(buffer), (std::vector<int>{1, 3}));
  // The moved block starts where the removed one did and keeps its own size.
  EXPECT_EQ(buffer.GetBlockOffset(second), 10u);
  EXPECT_EQ(buffer.GetState(second)->GetSize(), 8u);
  // The next block follows it.
  Push(buffer, 6, 9);
  EXPECT_EQ(buffer.GetBlockOffset(buffer.GetNewest()), 18u);
}

TEST(StateBufferTest, RemoveOverARestartAtZeroIsRefusedAndMovesNothing) {
  RawDataState prototype;
  RawDataStateBuffer buffer(prototype, 8, 60, 20);
  ASSERT_TRUE(buffer.IsValid());
  for (int i = 0; i < 6; ++i) Push(buffer, 20, static_cast<KIV::uint8>(i + 1));
  ASSERT_EQ(buffer.GetBlockOffset(buffer.GetNewest()), 0u);
  const std::vector<int> before = Fills(buffer);
  ASSERT_GE(before.size(), 2u);
  EXPECT_FALSE(buffer.Remove(buffer.GetOldest()));
  EXPECT_EQ(Fills(buffer), before);
}

TEST(StateBufferTest, ClearEmptiesAndTheNextBlockStartsAtZero) {
  RawDataState prototype;
  RawDataStateBuffer buffer(prototype, 4, 100, 16);
  Push(buffer, 12, 1);
  Push(buffer, 12, 2);
  buffer.Clear();
  EXPECT_TRUE(buffer.IsEmpty());
  EXPECT_EQ(buffer.GetState(0), nullptr);
  Push(buffer, 12, 3);
  EXPECT_EQ(buffer.GetBlockOffset(buffer.GetNewest()), 0u);
}

TEST(RawDataStateTest, EqualBytesAreEqualAndOneByteApartIsNot) {
  alignas(4) KIV::uint8 a[16] = {}, b[16] = {};
  RawDataState sa, sb;
  sa.SetData(a, sizeof(a));
  sb.SetData(b, sizeof(b));
  for (RawDataState* s : {&sa, &sb}) {
    ASSERT_TRUE(s->SetSize(9));
    for (int i = 4; i < 9; ++i) s->GetData()[i] = static_cast<KIV::uint8>(i);
  }
  EXPECT_TRUE(sa.Equals(sb));
  EXPECT_FALSE(sa.NotEquals(sb));
  b[8] ^= 1;
  EXPECT_FALSE(sa.Equals(sb));
  EXPECT_TRUE(sa.NotEquals(sb));
  // Beyond the size word the bytes do not count.
  b[8] ^= 1;
  b[12] = 77;
  EXPECT_TRUE(sa.Equals(sb));
  ASSERT_TRUE(sb.SetSize(10));
  EXPECT_FALSE(sa.Equals(sb));
}

TEST(RawDataStateTest, ReadRefusesSizeWordsOutsideTheBlock) {
  struct Case {
    const char* name;
    std::vector<KIV::uint8> bytes;
    bool ok;
    KIV::uint32 size;  // the state's size afterwards
  };
  const std::vector<Case> cases = {
      {"payload of 3", {7, 0, 0, 0, 1, 2, 3}, true, 7},
      {"size word only", {4, 0, 0, 0}, true, 4},
      {"largest block", {12, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, true, 12},
      {"below the size word", {3, 0, 0, 0, 9, 9, 9}, false, 4},
      {"zero", {0, 0, 0, 0}, false, 4},
      {"one past the block", {13, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, 4},
      {"huge", {0xFF, 0xFF, 0xFF, 0xFF, 1}, false, 4},
      {"short payload", {9, 0, 0, 0, 1, 2}, false, 4},
      {"short size word", {9, 0}, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A block of 12 bytes with guard bytes behind it that no read may touch.
    KIV::uint8 memory[20];
    std::memset(memory, 0xAB, sizeof(memory));
    RawDataState state;
    state.SetData(memory, 12);
    MemoryInput input(c.bytes);
    EXPECT_EQ(state.Read(input), c.ok);
    EXPECT_EQ(state.GetSize(), c.size);
    for (int i = 12; i < 20; ++i) EXPECT_EQ(memory[i], 0xAB);
    if (c.ok) {
      EXPECT_EQ(std::memcmp(memory, c.bytes.data(), c.size), 0);
    }
  }
}

// A block read over bytes never written: what the input does not give before it stops short is zeros,
// not what the memory held, and nothing past the block's size is touched.
TEST(StateBufferTest, AReadOverUnwrittenBytesLeavesZerosWhereTheInputStopsShort) {
  // An input that gives what it holds and leaves the rest of a read that goes past it untouched.
  class ShortInput : public KIV::InputStream {
   public:
    bool Read(void* buffer, size_t size) override {
      const size_t given = size < m_bytes.size() - m_position ? size : m_bytes.size() - m_position;
      std::memcpy(buffer, m_bytes.data() + m_position, given);
      m_position += given;
      return given == size;
    }
    bool IsOk() const override { return m_position < m_bytes.size(); }

   private:
    std::vector<KIV::uint8> m_bytes{9, 0, 0, 0, 1, 2};  // a block of 9 bytes, two of its five given
    size_t m_position = 0;
  } input;
  KIV::uint8 memory[12];
  std::memset(memory, 0xAB, sizeof(memory));
  RawDataState state;
  state.SetData(memory, 12, 4);  // only its size word written before
  EXPECT_FALSE(state.Read(input));
  EXPECT_EQ(state.GetSize(), 4u);
  for (int i = 4; i < 9; ++i) {
    EXPECT_TRUE(memory[i] == 0 || (i < 6 && memory[i] == i - 3)) << i << ": " << int(memory[i]);
  }
  for (int i = 9; i < 12; ++i) EXPECT_EQ(memory[i], 0xAB) << i;
  EXPECT_EQ(state.GetWritten(), 9u);
}

TEST(StateBufferTest, RecordingPlaybackClearAndRemoveAllocateNothing) {
  RawDataState prototype;
  RawDataStateBuffer buffer(prototype, 50, 4000, 64);
  ASSERT_TRUE(buffer.IsValid());
  KIV::MemStatistics before, after;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  for (int i = 0; i < 1000; ++i) {
    Push(buffer, 20 + static_cast<KIV::uint32>(i % 40), static_cast<KIV::uint8>(i));
    EXPECT_NE(buffer.GetState(buffer.GetNewest()), nullptr);
    if (i % 97 == 0) buffer.Remove(buffer.GetNewest());
    if (i % 301 == 0) buffer.Clear();
  }
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.totalAllocations, before.totalAllocations);
}
