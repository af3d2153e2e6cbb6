// The phantom slots' save form: "Header", "Buffer" and "Size" through the save stream, the skipped
// write that passes over a slot, and reads that the slot's buffer cannot take.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/DataBaseMng.h"
#include "db/save/ObjectIdSerializer.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "gamedata/profile/PhantomVehicleInfoAddOn.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializer.h"

namespace {

using GameData::PhantomDataSlots;
using SaveSystem::BufferStream;
using SaveSystem::Stream;
using Slot = PhantomDataSlots::PhantomDataStruct;

class PhantomSlotStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both serializers must be in the registry before a stream is used, because the context
    // reaches them through its registry pointer.
    DB::ObjectIdSerializer::Register(m_registry);
    ASSERT_TRUE(PhantomDataSlots::RegisterSerializer(m_registry));
    m_context.registry = &m_registry;
  }

  // Gives the slot a known pattern: 1, 8, 15, 22 and so on, which a zeroed or shifted buffer would
  // not match. Size 0 is allowed and writes no buffer bytes. A failed assertion here leaves only
  // this helper, not the test that called it.
  static void Fill(Slot& slot, KIV::int32 size) {
    ASSERT_TRUE(slot.AllocateBuffer(size));
    for (KIV::int32 i = 0; i < size; ++i) slot.Buffer[i] = static_cast<KIV::uint8>(i * 7 + 1);
    slot.m_Header.PilotHash = CObjectId("PIL_01");
    slot.m_Header.TeamHash = CObjectId("TEAM_VORTA");
    slot.m_Header.m_bUsed = true;
    slot.m_Header.VehicleResults.iLap = 3;
  }

  // Bytes the slot takes in a stream of the mode.
  KIV::int32 Measure(Slot& slot) {
    // Measuring needs no memory: the stream has a null buffer and just counts. It runs the same
    // Serialize as a real write, so the two sizes cannot drift apart through a separate
    // calculation.
    BufferStream stream(m_context, Stream::kModeMeasure, nullptr, 0);
    slot.Serialize(stream);
    return stream.GetTotalBytes();
  }

  std::vector<KIV::uint8> Write(Slot& slot, bool streamSkip, bool* skipAfter = nullptr, KIV::int32* total = nullptr) {
    // The 0xEE filling marks bytes that the write did not touch, which the skip test depends on.
    std::vector<KIV::uint8> bytes(static_cast<size_t>(Measure(slot)), 0xEE);
    BufferStream stream(m_context, Stream::kModeWrite, bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    // This is the stream's own skip flag, separate from the one on the slot, so the tests can
    // combine the two.
    stream.SetSkip(streamSkip);
    slot.Serialize(stream);
    // Read after Serialize to see whether the slot put the stream's flag back to what it was.
    if (skipAfter != nullptr) *skipAfter = stream.IsSkipping();
    if (total != nullptr) *total = stream.GetTotalBytes();
    // The buffer is exactly as long as measured, so an overflow would mean that measuring and
    // writing disagree.
    EXPECT_FALSE(stream.HasOverflow());
    return bytes;
  }

  KIV::int32 Read(Slot& slot, std::vector<KIV::uint8>& bytes) {
    BufferStream stream(m_context, Stream::kModeRead, bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    slot.Serialize(stream);
    // Running past the end counts as a mismatch, as for the save system's own entry points.
    return stream.GetErrors() | (stream.HasOverflow() ? Stream::kErrorMismatch : 0);
  }

  // Declared before the context that points to it, so it is also destroyed after it.
  SaveSystem::SerializerRegistry m_registry;
  SaveSystem::SerializerContext m_context;
};

TEST_F(PhantomSlotStreamTest, AWrittenSlotReadsBack) {
  Slot slot;
  Fill(slot, 5);
  std::vector<KIV::uint8> bytes = Write(slot, false);

  Slot loaded;
  // Reading fills a buffer that is already there and does not allocate one, so the target must be
  // given enough room first.
  ASSERT_TRUE(loaded.AllocateBuffer(5));
  EXPECT_EQ(Read(loaded, bytes), 0);
  EXPECT_EQ(loaded.BufferSize, 5);
  EXPECT_EQ(std::memcmp(loaded.Buffer, slot.Buffer, 5), 0);
  EXPECT_EQ(loaded.m_Header.PilotHash, CObjectId("PIL_01"));
  EXPECT_EQ(loaded.m_Header.TeamHash, CObjectId("TEAM_VORTA"));
  EXPECT_TRUE(loaded.m_Header.m_bUsed);
}

TEST_F(PhantomSlotStreamTest, ASkippedSlotPassesOverItsPlace) {
  Slot slot;
  Fill(slot, 6);
  KIV::int32 fullTotal = 0;
  const std::vector<KIV::uint8> full = Write(slot, false, nullptr, &fullTotal);
  EXPECT_EQ(fullTotal, static_cast<KIV::int32>(full.size()));

  slot.SetSkip(true);
  for (const bool streamSkip : {false, true}) {
    // Starts as the opposite of the expected value, so the check fails if Write does not store a
    // result.
    bool after = !streamSkip;
    KIV::int32 total = 0;
    const std::vector<KIV::uint8> skipped = Write(slot, streamSkip, &after, &total);
    EXPECT_EQ(total, fullTotal) << "the stream advances as for a full write";
    EXPECT_EQ(after, streamSkip) << "the stream's own flag comes back";
    // The header and the size are passed over too, not just the buffer; the position moves on
    // while the old content stays.
    for (KIV::uint8 b : skipped) ASSERT_EQ(b, 0xEE) << "no byte of the save buffer changes";
  }
}

TEST_F(PhantomSlotStreamTest, AnEmptyBufferStillWritesItsSize) {
  Slot empty;
  Fill(empty, 0);
  Slot three;
  Fill(three, 3);
  // Header and size take the same room in both slots, so the three buffer bytes are the whole
  // difference.
  EXPECT_EQ(Measure(three) - Measure(empty), 3) << "only the buffer's bytes differ";
  std::vector<KIV::uint8> bytes = Write(empty, false);
  Slot loaded;
  // The buffer is stored before its size, so a read goes by the size the slot already has. This
  // one wants four bytes where none were stored: it takes the four bytes of the stored size as
  // data and then runs past the end looking for the size.
  ASSERT_TRUE(loaded.AllocateBuffer(4));
  EXPECT_EQ(Read(loaded, bytes), Stream::kErrorMismatch) << "the slot expects four bytes, the stream ends first";

  Slot sized;
  ASSERT_TRUE(sized.AllocateBuffer(4));
  // With a size of 0 the read expects no buffer bytes and lines up with the stream. The capacity
  // of 4 does not matter here.
  sized.BufferSize = 0;
  EXPECT_EQ(Read(sized, bytes), 0);
  EXPECT_EQ(sized.BufferSize, 0);
  EXPECT_TRUE(sized.m_Header.m_bUsed);
}

TEST_F(PhantomSlotStreamTest, ABufferThatCannotTakeTheDataFailsTheRead) {
  Slot slot;
  Fill(slot, 8);
  std::vector<KIV::uint8> bytes = Write(slot, false);

  Slot none;  // no buffer, but a size
  none.BufferSize = 8;
  EXPECT_EQ(Read(none, bytes), Stream::kErrorMismatch);
  // The failed read must not allocate a buffer to make the data fit.
  EXPECT_EQ(none.Buffer, nullptr);

  Slot small;
  ASSERT_TRUE(small.AllocateBuffer(4));
  // The capacity is what guards the copy: eight bytes into a buffer of four would write past its
  // end, so the claimed size alone cannot be relied on.
  small.BufferSize = 8;  // says more than it has
  EXPECT_EQ(Read(small, bytes), Stream::kErrorMismatch);
  EXPECT_EQ(small.BufferSize, 8);
  EXPECT_EQ(small.GetCapacity(), 4);

  // A stored size past the buffer is refused; the slot keeps its size.
  Slot target;
  ASSERT_TRUE(target.AllocateBuffer(8));
  target.BufferSize = 8;
  // Patched as a copy, because the intact bytes are needed again for the cut stream below.
  std::vector<KIV::uint8> patched = bytes;
  // That is 1048576, far more than the 8 bytes the target can hold. Had it been accepted, later
  // users of the slot would run off its buffer.
  KIV::int32 huge = 1 << 20;
  std::memcpy(patched.data() + patched.size() - 4, &huge, 4);  // the last value is "Size"
  EXPECT_EQ(Read(target, patched), Stream::kErrorMismatch);
  EXPECT_EQ(target.BufferSize, 8);

  // Two bytes less cuts the closing four-byte size in half; the header and the buffer before it
  // are still complete.
  std::vector<KIV::uint8> cut(bytes.begin(), bytes.end() - 2);
  EXPECT_EQ(Read(target, cut), Stream::kErrorMismatch) << "a cut stream";
}

TEST_F(PhantomSlotStreamTest, TheSlotsRoundTripThroughTheRegistry) {
  PhantomDataSlots slots;
  // Must be set before CreateSlots, which gives the slots their buffers. For the loaded object
  // below nothing else allocates them.
  slots.BufferSize = 16;
  ASSERT_TRUE(slots.CreateSlots(2));
  Fill(*slots.Data[0], 16);
  // The second slot gets only a header value, so a mix-up of the two slots on loading would show.
  slots.Data[1]->m_Header.VehicleHash = CObjectId("BIKE_X");

  const KIV::int32 size = m_context.CalculateSize(PhantomDataSlots::GetMetadata(), &slots);
  // Two buffers of 16 bytes make 32 on their own, so headers and bookkeeping must push the total
  // above that.
  ASSERT_GT(size, 32);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(m_context.Serialize(PhantomDataSlots::GetMetadata(), &slots, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  PhantomDataSlots loaded;
  loaded.BufferSize = 16;
  ASSERT_TRUE(loaded.CreateSlots(2));
  EXPECT_EQ(m_context.Deserialize(PhantomDataSlots::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  EXPECT_EQ(std::memcmp(loaded.Data[0]->Buffer, slots.Data[0]->Buffer, 16), 0);
  EXPECT_TRUE(loaded.Data[0]->m_Header.m_bUsed);
  EXPECT_EQ(loaded.Data[1]->m_Header.VehicleHash, CObjectId("BIKE_X"));
}

// Compares the reflected fields by position, so a renamed, added, removed or reordered field fails
// here.
TEST(PhantomSlotMetadataTest, SavedFieldsInTheirOrder) {
  struct Case {
    const KIV::Metadata::Class* cls;
    const char* name;
    std::vector<const char*> fields;
  };
  const Case cases[] = {
      {PhantomDataSlots::Header::GetMetadata(), "GameData::PhantomDataSlots::Header",
       {"VehicleResults", "PilotHash", "VehicleHash", "TeamHash", "m_bUsed"}},
      {Slot::GetMetadata(), "GameData::PhantomDataSlots::PhantomDataStruct", {"Header", "Buffer", "BufferSize"}},
      {PhantomDataSlots::GetMetadata(), "GameData::PhantomDataSlots", {"Data", "BufferSize"}},
      {GameData::PhantomVehicleInfoAddOn::GetMetadata(), "PhantomVehicleInfoAddOn", {"PhantomHeader"}},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.cls->GetName(), c.name);
    // Has to be an assertion that stops the test: with a different count the loop below could ask
    // for a property that does not exist.
    ASSERT_EQ(c.cls->GetPropertyCount(), static_cast<int>(c.fields.size())) << c.name;
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_STREQ(c.cls->GetPropertyAt(static_cast<int>(i))->GetName(), c.fields[i]);
  }
  // "Buffer" has as many elements as the slot uses.
  Slot slot;
  ASSERT_TRUE(slot.AllocateBuffer(12));
  // Uses 9 of the 12 allocated bytes, so the count checked next can only come from the used size
  // and not from the capacity.
  slot.BufferSize = 9;
  EXPECT_EQ(Slot::GetMetadata()->GetPropertyAt(1)->GetCount(&slot), 9);
  EXPECT_TRUE(GameData::PhantomVehicleInfoAddOn::GetMetadata()->IsA(GameData::ParticipantAddOn::GetMetadata()));
}

}  // namespace

namespace {

class PhantomSerializerStartupTest : public dbtest::DbFolderTest {};

TEST_F(PhantomSerializerStartupTest, TheDatabaseServicesRegisterTheSlotSerializer) {
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::InitServices();
  SaveSystem::SerializerRegistry* registry = SaveSystem::SaveSystemLayer::GetInstance()->GetSerializerRegistry();
  ASSERT_NE(registry, nullptr);
  // The registry answers with its default serializer for a class that has none of its own, so a
  // different result proves the registration.
  EXPECT_NE(registry->Find(Slot::GetMetadata()), registry->GetDefault());
  EXPECT_EQ(registry->Find(PhantomDataSlots::GetMetadata()), registry->GetDefault()) << "the slots themselves use metadata";
}

}  // namespace

namespace {

class PhantomSlotOwnershipTest : public PhantomSlotStreamTest {};

// A stored null slot pointer empties the live pointer; the slot made for it is still freed (the
// sanitizer run reports a leak otherwise).
TEST_F(PhantomSlotOwnershipTest, SlotsStayOwnedWhateverALoadWritesIntoTheirPointers) {
  PhantomDataSlots saved;
  saved.BufferSize = 4;
  ASSERT_TRUE(saved.CreateSlots(1));
  // One real slot and one null pointer, so the stored array has two elements like the loaded one.
  ASSERT_TRUE(saved.Data.PushBack(nullptr));
  const KIV::int32 size = m_context.CalculateSize(PhantomDataSlots::GetMetadata(), &saved);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(m_context.Serialize(PhantomDataSlots::GetMetadata(), &saved, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  PhantomDataSlots loaded;
  loaded.BufferSize = 4;
  ASSERT_TRUE(loaded.CreateSlots(2));
  m_context.Deserialize(PhantomDataSlots::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size));
  ASSERT_EQ(loaded.Data.Count(), 2);
  EXPECT_EQ(loaded.Data[1], nullptr) << "the stored null reached the live pointer";
  // The live array now holds one slot of the two created, so freeing cannot go by the array alone.
  loaded.DestroySlots();
  EXPECT_EQ(loaded.Data.Count(), 0);
}

}  // namespace

namespace {

class PhantomSlotPointerTest : public PhantomSlotStreamTest {};

// A stored token may name an object of another class (here the root): the slot pointer must not be
// pointed at it, and the refused read leaves it at the slot it held.
TEST_F(PhantomSlotPointerTest, APointerToAnObjectOfAnotherClassIsRefused) {
  PhantomDataSlots saved;
  saved.BufferSize = 4;
  ASSERT_TRUE(saved.CreateSlots(1));
  const KIV::int32 size = m_context.CalculateSize(PhantomDataSlots::GetMetadata(), &saved);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(m_context.Serialize(PhantomDataSlots::GetMetadata(), &saved, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  // Header (20 bytes), the root's identity 1, the count of "Data", the first slot's token 2.
  KIV::uint32 word = 0;
  // The two words are checked before anything is patched. If the layout changes, the test stops
  // here and does not overwrite some unrelated value at offset 28.
  std::memcpy(&word, bytes.data() + 20, 4);
  ASSERT_EQ(word, 1u);
  std::memcpy(&word, bytes.data() + 28, 4);
  ASSERT_EQ(word, 2u);
  // Token 1 is the root, so the first slot pointer now claims to be the PhantomDataSlots object
  // itself.
  word = 1;
  std::memcpy(bytes.data() + 28, &word, 4);

  PhantomDataSlots loaded;
  loaded.BufferSize = 4;
  ASSERT_TRUE(loaded.CreateSlots(1));
  // Remembered before the load, to show afterwards that the refused pointer still leads to the
  // slot made by CreateSlots.
  const auto* slot = loaded.Data[0];
  EXPECT_NE(m_context.Deserialize(PhantomDataSlots::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  ASSERT_EQ(loaded.Data.Count(), 1);
  EXPECT_NE(static_cast<void*>(loaded.Data[0]), static_cast<void*>(&loaded));
  EXPECT_EQ(loaded.Data[0], slot);
}

}  // namespace
