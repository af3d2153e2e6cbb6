// Raw-data recordables: the size word of a sample, the two blend thresholds, the buffer they make, an
// oversized sample, and their reflected classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"
#include "replay/tests/ReplayTestSupport.h"

using Replay::RawDataReplay;
using Replay::RawDataState;
using Replay::RawDataStateBuffer;
using Replay::RecordableState;
using Replay::StateBuffer;
using replaytest::BufferOwner;
using replaytest::PoseReplay;
using replaytest::Take;
using replaytest::TwinPoseReplay;

namespace {

// A twin of a class of its own: it writes the twins' record, but a recordable of another class never
// stands in for one.
class OtherClassTwin : public TwinPoseReplay {
 public:
  using TwinPoseReplay::TwinPoseReplay;
  const KIV::uint64& GetClassID() const override {
    static const KIV::uint64 s_id = CObjectId::ValueOfName("OtherClassTwin");
    return s_id;
  }
};

// A record of `prefixBits` ones, then, when `word` is set, a 32-bit word of zeros.
class PrefixReplay : public RawDataReplay {
 public:
  using RawDataReplay::RawDataReplay;
  void WriteRaw(NET::BitStream& stream) override {
    for (KIV::uint32 left = prefixBits; left > 0;) {
      const KIV::uint32 n = left < 8 ? left : 8;
      stream.WriteUIntBits(0xFFu >> (8 - n), n);
      left -= n;
    }
    if (word) stream.WriteUInt32(0);
  }
  void ReadRaw(NET::BitStream&, bool) override {}

  KIV::uint32 prefixBits = 0;
  bool word = false;
};

// Records `frames` samples of the recordable into a buffer of six states over an arena made ones
// past its first block, as memory the allocator hands back may be, and expects each to hold the
// bytes of the records written one after another over an arena of zeros, a record that fails being
// stored empty. `show(frame)` sets up the frame's record. Answers the restarts at offset 0 and the
// records that failed.
template <class Show>
std::pair<int, int> ExpectSamplesOverZeros(RawDataReplay& recordable, KIV::uint32 maxSize, KIV::uint32 frames,
                                           Show&& show) {
  constexpr KIV::uint32 kCapacity = 6;
  const KIV::uint32 blockBytes = maxSize + RawDataState::kSizeWordBytes;
  const KIV::uint32 arenaBytes = 300 + 4 * (kCapacity + 1) + blockBytes;
  BufferOwner owner(recordable.CreateStateBuffer(kCapacity));
  auto* buffer = dynamic_cast<RawDataStateBuffer*>(owner.buffer);
  if (buffer == nullptr || buffer->GetArenaSize() != arenaBytes) {
    ADD_FAILURE() << "an arena of " << arenaBytes << " bytes was expected";
    return {0, 0};
  }
  std::memset(const_cast<KIV::uint8*>(buffer->GetArena()) + blockBytes, 0xFF, arenaBytes - blockBytes);

  std::vector<KIV::uint8> model(arenaBytes, 0);
  int restarts = 0;
  int failed = 0;
  for (KIV::uint32 frame = 0; frame < frames; ++frame) {
    SCOPED_TRACE(frame);
    show(frame);
    RecordableState* state = Take(*buffer);
    if (state == nullptr) {
      ADD_FAILURE() << "no state";
      break;
    }
    const KIV::uint32 offset = buffer->GetBlockOffset(buffer->GetNewest());
    if (offset == 0 && frame != 0) ++restarts;
    NET::BitStream reference;
    reference.SetBuffer(model.data() + offset + RawDataState::kSizeWordBytes, maxSize);
    recordable.WriteRaw(reference);
    const bool fails = reference.HasFailed();
    failed += fails ? 1 : 0;
    const KIV::uint32 size =
        fails ? RawDataState::kSizeWordBytes : RawDataReplay::SizeWordForBits(reference.GetPosition());
    RawDataState::WriteSizeWord(model.data() + offset, size);

    recordable.SaveState(*state);
    EXPECT_EQ(state->GetSize(), size);
    const KIV::uint8* stored = buffer->GetArena() + offset;
    EXPECT_EQ(std::vector<KIV::uint8>(stored, stored + size),
              std::vector<KIV::uint8>(model.begin() + offset, model.begin() + offset + size));
  }
  return {restarts, failed};
}

}  // namespace

TEST(RawDataReplayTest, SizeWordCountsTheWholeBytesOfThePayloadBits) {
  struct Case {
    KIV::uint32 bits;
    KIV::uint32 size;
  };
  for (const Case& c : {Case{13, 6}, Case{16, 6}, Case{0, 4}, Case{17, 7}, Case{1, 5}}) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(RawDataReplay::SizeWordForBits(c.bits), c.size);
  }
  // The same through a recordable: 96 bits of reals and a counter of 13 bits.
  PoseReplay recordable(1000, 64, 13);
  BufferOwner owner(recordable.CreateStateBuffer(4));
  ASSERT_NE(owner.buffer, nullptr);
  RecordableState* state = Take(*owner.buffer);
  recordable.ShowFrame(5);
  recordable.SaveState(*state);
  EXPECT_EQ(state->GetSize(), 4u + 12u + 2u);
}

TEST(RawDataReplayTest, SamplesAreTheRecordsWrittenOverAnArenaThatStartedAsZeros) {
  // A sample's last byte keeps the rest of what its block held there, so its bytes depend on the
  // arena's past, though the arena is not cleared past its first block. The records' lengths vary
  // so that their last bytes land anywhere, on the first pass over the arena and after each restart
  // at offset 0; with 14 bytes a sample, the records of more than 112 bits fail.
  for (const KIV::uint32 maxSize : {24u, 14u}) {
    SCOPED_TRACE(maxSize);
    PoseReplay recordable(300, static_cast<KIV::int32>(maxSize), 1);
    const auto [restarts, failed] = ExpectSamplesOverZeros(recordable, maxSize, 120, [&recordable](KIV::uint32 frame) {
      recordable.m_counterBits = 1 + (frame * 7) % 32;  // records of 97 to 128 bits
      recordable.ShowFrame(frame);
    });
    EXPECT_GE(restarts, 3);
    EXPECT_EQ(failed > 0, maxSize < 16);
  }
}

TEST(RawDataReplayTest, TheBytesAFailedRecordWroteStayUnderTheShortSampleAfterIt) {
  // A record of 93 bits of ones fails on its last word and is stored empty; the next block starts
  // four bytes on, inside the ones, and a record of 19 bits ends in a byte of them: the rest of that
  // byte keeps the failed record's ones, as over an arena of zeros.
  PrefixReplay recordable(300, 14);
  const auto [restarts, failed] = ExpectSamplesOverZeros(recordable, 14, 120, [&recordable](KIV::uint32 frame) {
    const bool fail = frame % 2 == 0;
    recordable.prefixBits = fail ? 93 : 19;
    recordable.word = fail;
  });
  EXPECT_GE(restarts, 1);
  EXPECT_EQ(failed, 60);
}

TEST(RawDataReplayTest, ACopiedSampleLeavesTheBytesItsOwnRecordWould) {
  // The copier and a recordable that writes its own record each fill a buffer of six states whose
  // arena holds ones past its first block, so that the rest of a sample's last byte shows what its
  // block held; the source's buffer of four states lays its blocks elsewhere, so the rests of its
  // last bytes differ from theirs. The records end anywhere in a byte, and with 14 bytes a sample
  // those of more than 112 bits fail: the copier then has nothing to copy and writes its own.
  constexpr KIV::uint32 kMaxSize = 14;
  TwinPoseReplay source(300, kMaxSize, 1), copier(300, kMaxSize, 1), writer(300, kMaxSize, 1);
  BufferOwner sourceBuffer(source.CreateStateBuffer(4));
  BufferOwner copierBuffer(copier.CreateStateBuffer(6));
  BufferOwner writerBuffer(writer.CreateStateBuffer(6));
  auto* copied = dynamic_cast<RawDataStateBuffer*>(copierBuffer.buffer);
  auto* written = dynamic_cast<RawDataStateBuffer*>(writerBuffer.buffer);
  ASSERT_NE(sourceBuffer.buffer, nullptr);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(written, nullptr);
  const KIV::uint32 block = kMaxSize + RawDataState::kSizeWordBytes;
  for (RawDataStateBuffer* buffer : {copied, written}) {
    std::memset(const_cast<KIV::uint8*>(buffer->GetArena()) + block, 0xFF, buffer->GetArenaSize() - block);
  }
  int failed = 0;
  for (KIV::uint32 frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(frame);
    const KIV::uint32 bits = 1 + (frame * 7) % 32;  // records of 97 to 128 bits
    for (PoseReplay* recordable : {static_cast<PoseReplay*>(&source), static_cast<PoseReplay*>(&copier),
                                   static_cast<PoseReplay*>(&writer)}) {
      recordable->m_counterBits = bits;
      recordable->ShowFrame(frame);
    }
    source.SaveState(*Take(*sourceBuffer.buffer));
    const bool fails = 96 + bits > kMaxSize * 8;
    failed += fails ? 1 : 0;
    RecordableState* state = Take(*copied);
    EXPECT_EQ(copier.SaveStateFrom(*state, source), !fails);
    if (fails) copier.SaveState(*state);
    writer.SaveState(*Take(*written));
    ASSERT_EQ(std::memcmp(copied->GetArena(), written->GetArena(), written->GetArenaSize()), 0);
  }
  EXPECT_EQ(copier.m_writes, failed) << "the copier wrote only where the source's record failed";
  EXPECT_GT(failed, 0);
}

TEST(RawDataReplayTest, ASampleThatCannotStandInIsNotCopied) {
  TwinPoseReplay source(1000, 64), copier(1000, 64), wider(1000, 80), unsaved(1000, 64), blockless(1000, 64);
  OtherClassTwin otherClass(1000, 64);
  PoseReplay plain(1000, 64);
  BufferOwner sourceBuffer(source.CreateStateBuffer(4)), widerBuffer(wider.CreateStateBuffer(4)),
      plainBuffer(plain.CreateStateBuffer(4)), copierBuffer(copier.CreateStateBuffer(4)),
      otherClassBuffer(otherClass.CreateStateBuffer(4)), blocklessBuffer(blockless.CreateStateBuffer(4));
  const std::pair<PoseReplay*, StateBuffer*> saved[] = {{&source, sourceBuffer.buffer},
                                                        {&wider, widerBuffer.buffer},
                                                        {&plain, plainBuffer.buffer},
                                                        {&otherClass, otherClassBuffer.buffer},
                                                        {&blockless, blocklessBuffer.buffer}};
  for (const auto& [recordable, buffer] : saved) {
    ASSERT_NE(buffer, nullptr);
    recordable->ShowFrame(3);
    recordable->SaveState(*Take(*buffer));
  }
  // Its last save was handed a state without a block: the sample before it is of another frame.
  RawDataState noBlock;
  blockless.SaveState(noBlock);
  ASSERT_NE(copierBuffer.buffer, nullptr);
  RecordableState* state = Take(*copierBuffer.buffer);
  struct Case {
    const char* what;
    const Replay::Recordable* from;
  };
  for (const Case& c : {Case{"a sample of another span", &wider}, Case{"a recordable that saved nothing", &unsaved},
                        Case{"a record of another kind", &plain}, Case{"a source of another class", &otherClass},
                        Case{"a recordable whose last save had no block", &blockless}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(copier.SaveStateFrom(*state, *c.from));
    EXPECT_TRUE(state->AsRawData()->IsEmpty()) << "the state is left as it was";
  }
  copier.twinned = false;
  EXPECT_FALSE(copier.SaveStateFrom(*state, source)) << "the copier writes another record";
  copier.twinned = true;
  ASSERT_TRUE(copier.SaveStateFrom(*state, source));
  copier.ShowFrame(1);
  copier.LoadState(*state, false);
  EXPECT_EQ(copier.m_live.counter, 3u);
  EXPECT_EQ(copier.m_writes, 0);
}

TEST(RawDataReplayTest, SampleWrittenAndLoadedBack) {
  PoseReplay recordable(1000, 64);
  BufferOwner owner(recordable.CreateStateBuffer(4));
  ASSERT_NE(owner.buffer, nullptr);
  RecordableState* state = Take(*owner.buffer);
  recordable.ShowFrame(7);
  const replaytest::Pose shown = recordable.m_live;
  recordable.SaveState(*state);
  recordable.ShowFrame(1);
  recordable.LoadState(*state, false);
  EXPECT_EQ(recordable.m_live, shown);
}

TEST(RawDataReplayTest, InterpolateUsesTheThresholdsAndLeavesTheGameAloneWhenItCannotBlend) {
  PoseReplay recordable(1000, 64);
  recordable.SetInterpolate(true);
  BufferOwner owner(recordable.CreateStateBuffer(4));
  ASSERT_NE(owner.buffer, nullptr);
  // Each state is written before the next is taken: the next block starts where this one ends.
  RecordableState* a = Take(*owner.buffer);
  recordable.ShowFrame(10);
  recordable.SaveState(*a);
  RecordableState* b = Take(*owner.buffer);
  recordable.ShowFrame(20);
  recordable.SaveState(*b);

  struct Case {
    float t;
    KIV::uint32 counter;  // the frame the live pose shows afterwards
    int blends;
  };
  for (const Case& c : {Case{0.00001f, 10, 0}, Case{0.0f, 10, 0}, Case{0.99999f, 20, 0}, Case{1.5f, 20, 0},
                        Case{0.5f, 0, 1}}) {
    SCOPED_TRACE(c.t);
    recordable.ShowFrame(0);
    recordable.m_blends = 0;
    recordable.Interpolate(a, b, c.t, true);
    EXPECT_EQ(recordable.m_blends, c.blends);
    if (c.blends == 0) {
      EXPECT_EQ(recordable.m_live.counter, c.counter);
    } else {
      EXPECT_FLOAT_EQ(recordable.m_live.x, 15.0f);
      EXPECT_FLOAT_EQ(recordable.m_lastT, 0.5f);
    }
  }

  // With a state missing, or with "Interpolate" off, the live pose stays as it was.
  recordable.ShowFrame(3);
  recordable.m_loads = 0;
  recordable.Interpolate(nullptr, b, 0.99999f, true);
  recordable.Interpolate(a, nullptr, 0.0f, true);
  recordable.SetInterpolate(false);
  recordable.Interpolate(a, b, 0.5f, true);
  recordable.Interpolate(a, b, 0.0f, true);
  EXPECT_EQ(recordable.m_live.counter, 3u);
  EXPECT_EQ(recordable.m_loads, 0);
}

// A sample of another kind than raw data: the raw recordables write, load and blend nothing with it,
// and a raw state neither takes it nor equals it.
TEST(RawDataReplayTest, ASampleOfAnotherKindIsLeftAlone) {
  class ForeignState : public RecordableState {
   public:
    bool Write(KIV::OutputStream&) const override { return false; }
    bool Read(KIV::InputStream&) override { return false; }
    KIV::uint32 GetSize() const override { return 8; }
    RecordableState* Clone() const override { return nullptr; }
    bool Equals(const RecordableState& other) const override { return &other == this; }
  };
  PoseReplay recordable(1000, 64);
  recordable.SetInterpolate(true);
  BufferOwner owner(recordable.CreateStateBuffer(4));
  ASSERT_NE(owner.buffer, nullptr);
  RecordableState* raw = Take(*owner.buffer);
  recordable.ShowFrame(7);
  recordable.SaveState(*raw);
  const KIV::uint32 size = raw->GetSize();
  ForeignState foreign;
  recordable.ShowFrame(3);
  recordable.m_writes = recordable.m_loads = 0;
  recordable.SaveState(foreign);
  recordable.LoadState(foreign, false);
  recordable.Interpolate(raw, &foreign, 0.5f, true);
  recordable.Interpolate(&foreign, raw, 0.5f, true);
  EXPECT_EQ(recordable.m_writes, 0);
  EXPECT_EQ(recordable.m_loads, 0);
  EXPECT_EQ(recordable.m_blends, 0);
  EXPECT_EQ(recordable.m_live.counter, 3u);
  raw->Assign(foreign);
  EXPECT_EQ(raw->GetSize(), size);
  EXPECT_FALSE(raw->Equals(foreign));
  recordable.LoadState(*raw, false);
  EXPECT_EQ(recordable.m_live.counter, 7u);
}

TEST(RawDataReplayTest, ASampleBeyondMaxSizePerStateIsStoredEmptyAndNeverLoaded) {
  // 12 bytes of reals and 32 bits of counter need 16 bytes; only 14 are allowed.
  PoseReplay recordable(1000, 14);
  BufferOwner owner(recordable.CreateStateBuffer(4));
  ASSERT_NE(owner.buffer, nullptr);
  RecordableState* state = Take(*owner.buffer);
  recordable.ShowFrame(9);
  recordable.SaveState(*state);
  EXPECT_EQ(state->GetSize(), 4u);
  recordable.ShowFrame(2);
  recordable.LoadState(*state, false);
  EXPECT_EQ(recordable.m_live.counter, 2u);
  EXPECT_EQ(recordable.m_loads, 0);
}

TEST(RawDataReplayTest, CreateStateBufferRefusesSettingsWithoutAUsableArena) {
  struct Case {
    const char* name;
    KIV::int32 totalSize;
    KIV::int32 maxSize;
    KIV::uint32 capacity;
    bool made;
  };
  // The arena's limit is TotalSize + 4 x (capacity + 1); it must reach 2 x MaxSizePerState + 4.
  const Case cases[] = {
      {"exactly enough", 100 - 4 * 5, 48, 4, true},
      {"one byte short", 99 - 4 * 5, 48, 4, false},
      {"negative total", -1, 8, 4, false},
      {"negative sample", 100, -8, 4, false},
      {"no capacity", 100, 8, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoseReplay recordable(c.totalSize, c.maxSize);
    BufferOwner owner(recordable.CreateStateBuffer(c.capacity));
    EXPECT_EQ(owner.buffer != nullptr, c.made);
    if (owner.buffer != nullptr) {
      auto* raw = dynamic_cast<Replay::RawDataStateBuffer*>(owner.buffer);
      ASSERT_NE(raw, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(raw->GetArena()) % 32, 0u);
      EXPECT_EQ(raw->GetArenaSize(), 100u + 48u + 4u);
    }
  }
}

TEST(ReplayReflectionTest, RecordablesAndBuffersCarryTheirIdentifiersAndKeys) {
  struct Case {
    const KIV::Metadata::Class* cls;
    const char* name;
    const char* id;
    const KIV::Metadata::Class* parent;
    const char* key;
  };
  const Case cases[] = {
      {Replay::Recordable::GetMetadata(), "Replay::Recordable", "Recordable", nullptr, "Interpolate"},
      {RawDataReplay::GetMetadata(), "Replay::RawDataReplay", "RawDataReplay", Replay::Recordable::GetMetadata(),
       "MaxSizePerState"},
      {StateBuffer::GetMetadata(), "Replay::StateBuffer", "StateBuffer", nullptr, "ClassID"},
      {Replay::RawDataStateBuffer::GetMetadata(), "Replay::RawDataStateBuffer", "RawDataStateBuffer",
       StateBuffer::GetMetadata(), "MemoryBuffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.cls->GetTypeKey(), CObjectId(c.id).ToUInt64());
    EXPECT_EQ(c.cls->GetParent(), c.parent);
    EXPECT_NE(c.cls->GetProperty(c.key), nullptr);
  }
  EXPECT_NE(RawDataReplay::GetMetadata()->GetProperty("TotalSize"), nullptr);
  PoseReplay recordable(10, 10);
  EXPECT_EQ(recordable.GetClassID(), CObjectId("RawDataReplay").ToUInt64());
}
