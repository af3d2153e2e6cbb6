// The challenge list's wire form: a count and 78-byte records, read back into a fresh list.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/events/ChallengeList.h"
#include "net/BitStream.h"

namespace {

using GameData::ChallengeList;
using GameData::ChallengeSettings;

// The copy spans GetByteLength() bytes, so its size checks the wire length as well as the
// contents.
std::vector<KIV::uint8> ChallengeBytes(const NET::BitStream& stream) {
  return std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// The seed changes only the second flag, the first value and the twelve bytes; the ids and the
// second value are the same for every seed. Seed 3 gives flag 3, value -3 and bytes 3, 20, ... up
// to 190. Seeds above 68 would wrap the last byte, since 11 * 17 is already 187.
ChallengeSettings Filled(int seed) {
  ChallengeSettings c;
  c.m_FirstId = CObjectId("TRK_A");
  c.m_SecondId = CObjectId("MX1");
  c.m_FirstFlag = 1;
  c.m_SecondFlag = static_cast<KIV::uint8>(seed);
  for (int i = 0; i < ChallengeSettings::kIdCount; ++i) c.m_Ids[i] = CObjectId::FromUInt64(0x1122334455667788ull + i);
  c.m_FirstValue = -seed;
  for (int i = 0; i < ChallengeSettings::kByteCount; ++i) c.m_Bytes[i] = static_cast<KIV::uint8>(i * 17 + seed);
  c.m_SecondValue = 0x7F00FF01;
  c.m_LastId = CObjectId("PIL_01");
  return c;
}

TEST(ChallengeListTest, EmptyListIsFourBytes) {
  ChallengeList list;
  NET::BitStream stream;
  list.Serialize(stream);
  EXPECT_EQ(ChallengeBytes(stream), (std::vector<KIV::uint8>{0, 0, 0, 0}));
}

TEST(ChallengeListTest, DefaultRecordLayout) {
  ChallengeList list;
  list.m_Entries.PushBack(ChallengeSettings());
  NET::BitStream stream;
  list.Serialize(stream);
  const std::vector<KIV::uint8> bytes = ChallengeBytes(stream);
  // Four bytes of count and one record of 78.
  ASSERT_EQ(bytes.size(), 82u);
  const std::vector<KIV::uint8> head(bytes.begin(), bytes.begin() + 12);
  // The count comes first, low byte first, then the eight bytes of a default id, which are not
  // zeros. The same 0x9D therefore marks the start of the id fields checked below, and 0xF1 is an
  // id's fifth byte, found at 70 + 4.
  EXPECT_EQ(head, (std::vector<KIV::uint8>{0x01, 0, 0, 0, 0x9D, 0xB4, 0xC2, 0x32, 0xF1, 0x64, 0xFF, 0x33}));
  // Offsets of the record: two ids (16), two flags, four ids (32), a value, twelve bytes, a value, an id.
  EXPECT_EQ(bytes[4 + 16], 0);
  EXPECT_EQ(bytes[4 + 18], 0x9D);
  EXPECT_EQ(bytes[4 + 70], 0x9D);
  EXPECT_EQ(bytes[4 + 74], 0xF1);
}

TEST(ChallengeListTest, ValuesAreWrittenLowByteFirst) {
  // The record is written on its own here, without the list's count, so the offsets start at 0 and
  // not at 4.
  ChallengeSettings c = Filled(3);
  NET::BitStream stream;
  c.Serialize(stream);
  const std::vector<KIV::uint8> bytes = ChallengeBytes(stream);
  ASSERT_EQ(bytes.size(), ChallengeSettings::kWireBytes);
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[17], 3);
  EXPECT_EQ(bytes[18], 0x88);  // first of the four ids, low byte first
  // The first value follows 16 + 2 + 32 bytes. -3 is 0xFFFFFFFD in two's complement, so FD leads.
  EXPECT_EQ((std::vector<KIV::uint8>(bytes.begin() + 50, bytes.begin() + 54)), (std::vector<KIV::uint8>{0xFD, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes[54 + 11], 11 * 17 + 3);
  EXPECT_EQ((std::vector<KIV::uint8>(bytes.begin() + 66, bytes.begin() + 70)), (std::vector<KIV::uint8>{0x01, 0xFF, 0x00, 0x7F}));
}

TEST(ChallengeListTest, ReadingReplacesTheList) {
  ChallengeList sent;
  for (int i = 0; i < 3; ++i) sent.m_Entries.PushBack(Filled(i));
  NET::BitStream stream;
  sent.Serialize(stream);

  ChallengeList received;
  // The receiver starts longer than the sent list and with other seeds, so leftover entries would
  // show in the count or in the values.
  for (int i = 0; i < 5; ++i) received.m_Entries.PushBack(Filled(40 + i));
  const NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  received.Deserialize(reader);
  EXPECT_FALSE(reader.HasFailed());
  ASSERT_EQ(received.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const ChallengeSettings& got = received.GetAt(i);
    const ChallengeSettings want = Filled(i);
    EXPECT_EQ(got.m_SecondFlag, want.m_SecondFlag);
    EXPECT_EQ(got.m_FirstValue, want.m_FirstValue);
    // The last element of each array is compared, since a wrong array length would also shift
    // every field after it.
    EXPECT_EQ(got.m_Ids[3], want.m_Ids[3]);
    EXPECT_EQ(got.m_Bytes[11], want.m_Bytes[11]);
    EXPECT_EQ(got.m_SecondValue, want.m_SecondValue);
    EXPECT_EQ(got.m_LastId, want.m_LastId);
  }
  // Then an empty list empties it.
  ChallengeList none;
  NET::BitStream empty;
  none.Serialize(empty);
  const NET::BitStream emptyReader = NET::BitStream::BitStreamOnBuffer(empty.GetData(), empty.GetByteLength());
  received.Deserialize(emptyReader);
  EXPECT_EQ(received.GetCount(), 0);
}

TEST(ChallengeListTest, CountBeyondTheBlockFailsAndLeavesTheListEmpty) {
  struct Case {
    KIV::uint32 count;
    int records;  // records actually in the block
  };
  // The first case runs out of data after one good record, which must not stay in the list. The
  // other two counts are so large that their product with 78 no longer fits in 32 bits: 0x40000000
  // * 78 would wrap to 0x80000000.
  const Case cases[] = {{2, 1}, {0xFFFFFFFFu, 1}, {0x40000000u, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    NET::BitStream stream;
    stream.WriteUInt32(c.count);
    for (int i = 0; i < c.records; ++i) Filled(i).Serialize(stream);
    ChallengeList list;
    // One entry is put in beforehand, so a count of 0 afterwards shows that the failed read
    // cleared it.
    list.m_Entries.PushBack(Filled(9));
    const NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
    list.Deserialize(reader);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(list.GetCount(), 0);
  }
  // A block too short for its count field.
  const KIV::uint8 two[2] = {1, 0};
  const NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(two, 2);
  ChallengeList list;
  list.Deserialize(reader);
  EXPECT_TRUE(reader.HasFailed());
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
