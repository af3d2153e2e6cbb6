// The n-bit field forms that the race state and the replication use, and appending streams.
#include <gtest/gtest.h>

#include <vector>

#include "net/BitStream.h"

namespace {

using NET::BitStream;
using FieldBytes = std::vector<KIV::uint8>;

// Includes the last byte when it is only partly filled, so the expected bytes show its unused low
// bits as 0.
FieldBytes FieldStreamBytes(const BitStream& s) { return FieldBytes(s.GetData(), s.GetData() + s.GetByteLength()); }

TEST(BitFields, SignedFiveBitFieldReadsSignedAndUnsigned) {
  BitStream s;
  // In five bits -3 is 32 - 3 = 29, or 11101; written from the top bit down and padded with zeros
  // it gives 11101000, which is 0xE8.
  ASSERT_TRUE(s.WriteInt32Bits(-3, 5));
  EXPECT_EQ(FieldStreamBytes(s), (FieldBytes{0xE8}));  // 11101
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInt32Bits(5), -3);
  s.SetPosition(0);
  // The same bits without sign extension.
  EXPECT_EQ(s.ReadUIntBits(5), 29u);
}

TEST(BitFields, WholeBytesLowFirstThenTheRemainingBits) {
  struct Case {
    const char* what;
    KIV::uint32 value;
    KIV::uint32 n;
    FieldBytes expected;
    KIV::uint32 length;
  };
  const Case cases[] = {
      // 0x2ABCD: bytes CD, AB, then bits 17-16 = 1, 0.
      {"18 bits", 0x2ABCD, 18, {0xCD, 0xAB, 0x80}, 18},
      {"8 bits of a 32-bit value", 0x12345678, 8, {0x78}, 8},
      {"16 bits of a 32-bit value", 0x12345678, 16, {0x78, 0x56}, 16},
      {"0 bits: the whole value", 0x12345678, 0, {0x78, 0x56, 0x34, 0x12}, 32},
  };
  for (const Case& c : cases) {
    BitStream s;
    ASSERT_TRUE(s.WriteUIntBits(c.value, c.n)) << c.what;
    EXPECT_EQ(FieldStreamBytes(s), c.expected) << c.what;
    EXPECT_EQ(s.GetLength(), c.length) << c.what;
    s.SetPosition(0);
    // A width of 0 stands for all 32 bits, so it needs its own mask: the shift would give (1 << 0)
    // - 1 = 0.
    const KIV::uint32 mask = c.n == 0 ? 0xFFFFFFFFu : (1u << c.n) - 1;
    EXPECT_EQ(s.ReadUIntBits(c.n), c.value & mask) << c.what;
  }
}

TEST(BitFields, ThreeBitsOfAByte) {
  BitStream s;
  ASSERT_TRUE(s.WriteUInt8Bits(0b00000101, 3));
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(FieldStreamBytes(s), (FieldBytes{0xA0}));  // 1, 0, 1
  s.SetPosition(0);
  KIV::int8 signedValue = 0;
  EXPECT_TRUE(s.ReadInt8Bits(signedValue, 3));
  // The top bit of 101 is the sign, so the field reads as 5 - 8 = -3.
  EXPECT_EQ(signedValue, -3);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadUInt8Bits(3), 5);
  // Past the end: false and 0.
  signedValue = 7;
  // The previous read used up all three bits. The 7 set before shows that a failed read overwrites
  // its output with 0.
  EXPECT_FALSE(s.ReadInt8Bits(signedValue, 3));
  EXPECT_EQ(signedValue, 0);
  EXPECT_TRUE(s.HasFailed());
}

TEST(BitFields, StreamBitsAppendAtAnyOffset) {
  BitStream part;
  part.WriteUIntBits(0x5, 3);   // 101
  part.WriteUInt8(0xC3);        // 11000011
  BitStream s;
  s.WriteBit(true);
  ASSERT_TRUE(s.WriteStreamBits(part));
  // One bit, then the part's 3 + 8 bits.
  EXPECT_EQ(s.GetLength(), 12u);
  EXPECT_EQ(FieldStreamBytes(s), (FieldBytes{0xDC, 0x30}));  // 1 101 11000011
  s.SetPosition(1);
  EXPECT_EQ(s.ReadUIntBits(3), 5u);
  EXPECT_EQ(s.ReadUInt8(), 0xC3);

  // Appending a stream to itself doubles it.
  ASSERT_TRUE(s.WriteStreamBits(s));
  EXPECT_EQ(s.GetLength(), 24u);
  // The 12 bits DC3 follow themselves: DC3 DC3 is stored as DC, 3D, C3.
  EXPECT_EQ(FieldStreamBytes(s), (FieldBytes{0xDC, 0x3D, 0xC3}));

  // An empty stream adds nothing; one that does not fit changes nothing.
  BitStream empty;
  EXPECT_TRUE(s.WriteStreamBits(empty));
  EXPECT_EQ(s.GetLength(), 24u);
  // Two bytes with one bit used leave 15 free, too few for the 24 bits of s, so none are copied.
  BitStream small = BitStream::BitStreamSized(2);
  small.WriteBit(true);
  EXPECT_FALSE(small.WriteStreamBits(s));
  EXPECT_EQ(small.GetLength(), 1u);
  EXPECT_TRUE(small.HasFailed());
}

}  // namespace
