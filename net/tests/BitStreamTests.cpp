#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "net/SerializableInterface.h"

namespace {

using Bytes = std::vector<KIV::uint8>;
using NET::BitStream;

Bytes StreamBytes(const BitStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetByteLength()); }

// The layout written out bit by bit: n-bit fields as n / 8 whole bytes lowest first, then the
// remaining bits of the next byte; every byte most significant bit first.
struct BitModel {
  std::vector<int> bits;
  void Msb(KIV::uint64 v, unsigned n) {
    for (unsigned k = n; k-- > 0;) bits.push_back(static_cast<int>((v >> k) & 1u));
  }
  void Low(KIV::uint64 v, unsigned n) {
    for (unsigned j = 0; j < n / 8; ++j) Msb((v >> (8 * j)) & 0xFF, 8);
    if (n % 8 != 0) Msb((v >> (8 * (n / 8))) & ((1u << (n % 8)) - 1), n % 8);
  }
  Bytes ToBytes() const {
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) out[i / 8] |= static_cast<KIV::uint8>(0x80u >> (i % 8));
    return out;
  }
};

TEST(BitStreamLayout, ThreeBitsAtTheStart) {
  BitStream s;
  s.WriteBit(true);
  s.WriteBit(false);
  s.WriteBit(true);
  EXPECT_EQ(StreamBytes(s), (Bytes{0xA0}));
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(s.GetByteLength(), 1u);
}

TEST(BitStreamLayout, SixteenBitValueAfterFourBits) {
  BitStream s;
  s.WriteUIntBits(0xF, 4);
  s.WriteUInt16(0x1234);
  EXPECT_EQ(StreamBytes(s), (Bytes{0xF3, 0x41, 0x20}));
  EXPECT_EQ(s.GetLength(), 20u);
}

TEST(BitStreamLayout, HandComputedValues) {
  struct Case {
    const char* what;
    void (*write)(BitStream&);
    Bytes expected;
    KIV::uint32 length;
  };
  const Case cases[] = {
      {"UInt32 at offset 3", [](BitStream& s) { s.WriteUIntBits(0, 3); s.WriteUInt32(0x12345678); },
       {0x0F, 0x0A, 0xC6, 0x82, 0x40}, 35},
      {"UInt64 aligned", [](BitStream& s) { s.WriteUInt64(0x0102030405060708ull); },
       {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 64},
      {"UInt64 at offset 1", [](BitStream& s) { s.WriteBit(true); s.WriteUInt64(0x0102030405060708ull); },
       {0x84, 0x03, 0x83, 0x02, 0x82, 0x01, 0x81, 0x00, 0x80}, 65},
      {"UIntBits 10 of 0x3FF", [](BitStream& s) { s.WriteUIntBits(0x3FF, 10); }, {0xFF, 0xC0}, 10},
      {"UIntBits 10 at offset 5", [](BitStream& s) { s.WriteUIntBits(0x16, 5); s.WriteUIntBits(0x3FF, 10); },
       {0xB7, 0xFE}, 15},
      {"UInt16Bits 13 at offset 3", [](BitStream& s) { s.WriteUIntBits(3, 3); s.WriteUInt16Bits(0x1ABC, 13); },
       {0x77, 0x9A}, 16},
      {"UInt64Bits 40", [](BitStream& s) { s.WriteUInt64Bits(0xFF123456789Aull, 40); },
       {0x9A, 0x78, 0x56, 0x34, 0x12}, 40},
      {"Int8Bits -3 in 4", [](BitStream& s) { s.WriteInt8Bits(-3, 4); }, {0xD0}, 4},
      {"Int32Bits -1 in 5", [](BitStream& s) { s.WriteInt32Bits(-1, 5); }, {0xF8}, 5},
      {"UInt8Bits 5 in 3", [](BitStream& s) { s.WriteUInt8Bits(0xFD, 3); }, {0xA0}, 3},
      {"float 1.0", [](BitStream& s) { s.WriteUInt32(std::bit_cast<KIV::uint32>(1.0f)); },
       {0x00, 0x00, 0x80, 0x3F}, 32},
      {"WriteBits keeps only the first n bits", [](BitStream& s) {
         const KIV::uint8 src[] = {0xAB, 0xFF};
         s.WriteBits(src, 12);
       }, {0xAB, 0xF0}, 12},
      {"Raw16 and Raw32 lowest byte first", [](BitStream& s) { s.WriteRaw16(0x1234); s.WriteRaw32(0xA1B2C3D4); },
       {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}, 48},
      {"text at offset 3", [](BitStream& s) {
         s.WriteUIntBits(7, 3);
         for (char c : std::string("hello")) s.WriteChar(c);
       }, {0xED, 0x0C, 0xAD, 0x8D, 0x8D, 0xE0}, 43},
  };
  for (const Case& c : cases) {
    BitStream s;
    c.write(s);
    EXPECT_EQ(StreamBytes(s), c.expected) << c.what;
    EXPECT_EQ(s.GetLength(), c.length) << c.what;
    EXPECT_FALSE(s.HasFailed()) << c.what;
  }
}

TEST(BitStreamLayout, FullWidthFormsOfTheFieldWriters) {
  // n = 0 or n >= the width is the plain write of the whole value.
  for (KIV::uint32 n : {0u, 32u, 40u}) {
    BitStream a, b;
    a.WriteUIntBits(0xDEADBEEF, n);
    b.WriteUInt32(0xDEADBEEF);
    EXPECT_EQ(StreamBytes(a), StreamBytes(b)) << n;
    a.SetPosition(0);
    EXPECT_EQ(a.ReadUIntBits(n), 0xDEADBEEFu) << n;
    a.SetPosition(0);
    EXPECT_EQ(a.ReadInt32Bits(n), static_cast<KIV::int32>(0xDEADBEEF)) << n;
  }
  for (KIV::uint32 n : {0u, 16u}) {
    BitStream a;
    a.WriteUInt16Bits(0xBEEF, n);
    EXPECT_EQ(StreamBytes(a), (Bytes{0xEF, 0xBE})) << n;
  }
  for (KIV::uint32 n : {0u, 8u}) {
    BitStream a;
    a.WriteUInt8Bits(0x9C, n);
    a.WriteInt8Bits(-2, n);
    EXPECT_EQ(StreamBytes(a), (Bytes{0x9C, 0xFE})) << n;
    a.SetPosition(0);
    EXPECT_EQ(a.ReadUInt8Bits(n), 0x9C);
    EXPECT_EQ(a.ReadInt8Bits(n), -2);
  }
  for (KIV::uint32 n : {0u, 64u}) {
    BitStream a;
    a.WriteUInt64Bits(0x0102030405060708ull, n);
    EXPECT_EQ(StreamBytes(a), (Bytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})) << n;
    a.SetPosition(0);
    EXPECT_EQ(a.ReadUInt64Bits(n), 0x0102030405060708ull);
  }
}

// Every width from 1 to 32 at every bit offset, against the model, and read back.
TEST(BitStreamLayout, UIntBitsAtEveryOffsetMatchTheModel) {
  const KIV::uint32 value = 0xC3A5F00Fu;
  for (unsigned offset = 0; offset < 8; ++offset) {
    for (unsigned n = 1; n <= 32; ++n) {
      BitStream s;
      BitModel m;
      if (offset != 0) {  // a prefix of mixed bits
        s.WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
        m.Low(0x55u & ((1u << offset) - 1), offset);
      }
      s.WriteUIntBits(value, n);
      m.Low(value, n == 32 ? 32 : n);
      s.WriteBit(true);  // a following value lands right after
      m.Msb(1, 1);
      ASSERT_EQ(StreamBytes(s), m.ToBytes()) << "offset " << offset << " n " << n;
      ASSERT_EQ(s.GetLength(), m.bits.size());

      s.SetPosition(offset);
      const KIV::uint32 mask = n == 32 ? 0xFFFFFFFFu : ((1u << n) - 1);
      EXPECT_EQ(s.ReadUIntBits(n), value & mask) << "offset " << offset << " n " << n;
      EXPECT_TRUE(s.ReadBit());
      EXPECT_EQ(s.GetPosition(), s.GetLength());
    }
  }
}

// A field is read the same wherever it lies: every width from 1 to 64 at offsets across two bytes,
// after ones in its first byte and before a byte of ones, read from a buffer of exactly `size` bytes,
// from the one ending with the byte of ones to eight bytes past it. Among them is, for every field of
// up to 32 bits, the buffer with exactly eight bytes from the field's first byte and the one a byte
// shorter, so that a one-load read that reaches past the buffer's end reads past the vector.
TEST(BitStreamLayout, FieldsReadTheSameNearAndFarFromTheBufferEnd) {
  const KIV::uint64 value = 0xF00DC3A5E1B2D487ull;
  for (unsigned offset = 0; offset < 16; ++offset) {
    for (unsigned n = 1; n <= 64; ++n) {
      Bytes written(8 + 8 + 1 + 8, 0);
      BitStream w = BitStream::BitStreamOnWritableBuffer(written.data(), KIV::uint32(written.size()));
      w.WriteUInt64Bits(~0ull, offset == 0 ? 1 : offset);
      w.SetPosition(offset);
      w.WriteUInt64Bits(value, n);
      w.WriteUInt8(0xFF);
      ASSERT_FALSE(w.HasFailed());
      const KIV::uint64 expected = n == 64 ? value : value & ((1ull << n) - 1);
      const KIV::uint32 end = (offset + n + 8 + 7) / 8;  // the bytes up to the trailing ones' end
      ASSERT_LE(end + 8, written.size());
      // The sizes of seven and of eight bytes from the field's first byte are among those read.
      if (n <= 32) {
        ASSERT_LE(end, (offset >> 3) + 7);
      }
      for (KIV::uint32 size = end; size <= end + 8; ++size) {
        const Bytes exact(written.begin(), written.begin() + size);
        const BitStream r = BitStream::BitStreamOnBuffer(exact.data(), size);
        r.SetPosition(offset);
        EXPECT_EQ(r.ReadUInt64Bits(n), expected) << "offset " << offset << " n " << n << " size " << size;
        EXPECT_EQ(r.GetPosition(), offset + n);
        EXPECT_EQ(r.ReadUInt8(), 0xFF) << "offset " << offset << " n " << n << " size " << size;
        EXPECT_FALSE(r.HasFailed());
      }
    }
  }
}

// Wide fields (33 to 64 bits) at every offset, appended over a buffer full of stale ones: the model's
// bits, the rest of the last byte cleared, the byte beyond untouched; then one written again in the
// middle of the data keeps what follows it.
TEST(BitStreamLayout, WideFieldsAtEveryOffsetOverStaleBytes) {
  const KIV::uint64 value = 0xF00DC3A5E1B2D487ull;
  for (unsigned offset = 0; offset < 8; ++offset) {
    for (unsigned n = 33; n <= 64; ++n) {
      KIV::uint8 external[16];
      std::memset(external, 0xFF, sizeof(external));
      BitStream s;
      s.SetBuffer(external, sizeof(external));
      s.Reset();
      BitModel m;
      if (offset != 0) {
        s.WriteUIntBits(0x2Au & ((1u << offset) - 1), offset);
        m.Low(0x2Au & ((1u << offset) - 1), offset);
      }
      s.WriteUInt64Bits(value, n);
      m.Low(value, n);
      const Bytes expected = m.ToBytes();
      ASSERT_EQ(s.GetLength(), m.bits.size());
      ASSERT_EQ(Bytes(external, external + expected.size()), expected) << "offset " << offset << " n " << n;
      EXPECT_EQ(external[expected.size()], 0xFF) << "offset " << offset << " n " << n;

      s.WriteBit(true);
      s.SetPosition(offset);
      s.WriteUInt64Bits(~value, n);
      s.SetPosition(offset);
      const KIV::uint64 mask = n == 64 ? ~0ull : ((1ull << n) - 1);
      EXPECT_EQ(s.ReadUInt64Bits(n), ~value & mask) << "offset " << offset << " n " << n;
      EXPECT_TRUE(s.ReadBit()) << "offset " << offset << " n " << n;
    }
  }
}

// The fixed-width writers and runs of 32-bit fields at every offset over stale bytes, in a roomy buffer and in one that ends
// right after the field (the two take different store paths): the same bits, the rest of the last
// byte cleared when appending and kept when data follows, the bytes beyond the field never changed.
TEST(BitStreamLayout, FixedWidthWritersOverStaleBytesAtTheBufferEnd) {
  struct Writer {
    const char* what;
    unsigned bits;
    KIV::uint64 value;
    bool (*write)(BitStream&, KIV::uint64);
  };
  const Writer writers[] = {
      {"Bit", 1, 1, [](BitStream& s, KIV::uint64 v) { return s.WriteBit(v != 0); }},
      {"UInt8", 8, 0xA5, [](BitStream& s, KIV::uint64 v) { return s.WriteUInt8(KIV::uint8(v)); }},
      {"UInt16", 16, 0xC3A5, [](BitStream& s, KIV::uint64 v) { return s.WriteUInt16(KIV::uint16(v)); }},
      {"UInt32", 32, 0xF00DC3A5, [](BitStream& s, KIV::uint64 v) { return s.WriteUInt32(KIV::uint32(v)); }},
      {"UInt64", 64, 0xF00DC3A5E1B2D487ull, [](BitStream& s, KIV::uint64 v) { return s.WriteUInt64(v); }},
      {"UIntBits 13", 13, 0x1B2D, [](BitStream& s, KIV::uint64 v) { return s.WriteUIntBits(KIV::uint32(v), 13); }},
      {"UIntBits 29", 29, 0x1DC3A5E1, [](BitStream& s, KIV::uint64 v) { return s.WriteUIntBits(KIV::uint32(v), 29); }},
      {"UInt32s of 1", 32, 0xF00DC3A5, [](BitStream& s, KIV::uint64 v) {
         const KIV::uint32 run[1] = {KIV::uint32(v)};
         return s.WriteUInt32s(run, 1);
       }},
      {"UInt32s of 2", 64, 0xF00DC3A5E1B2D487ull, [](BitStream& s, KIV::uint64 v) {
         const KIV::uint32 run[2] = {KIV::uint32(v), KIV::uint32(v >> 32)};
         return s.WriteUInt32s(run, 2);
       }},
  };
  for (const Writer& w : writers) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      BitModel m;
      m.Low(0x55u & ((1u << offset) - 1), offset);
      m.Low(w.value, w.bits);
      const Bytes expected = m.ToBytes();
      for (const size_t room : {expected.size(), expected.size() + 12}) {
        KIV::uint8 external[24];
        std::memset(external, 0xFF, sizeof(external));
        BitStream s;
        s.SetBuffer(external, static_cast<KIV::uint32>(room));
        s.Reset();
        if (offset != 0) s.WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
        ASSERT_TRUE(w.write(s, w.value)) << w.what << " offset " << offset << " room " << room;
        EXPECT_EQ(s.GetLength(), offset + w.bits) << w.what;
        EXPECT_EQ(Bytes(external, external + expected.size()), expected) << w.what << " offset " << offset << " room " << room;
        for (size_t k = expected.size(); k < sizeof(external); ++k) {
          ASSERT_EQ(external[k], 0xFF) << w.what << " byte " << k << " offset " << offset << " room " << room;
        }
        // Written again in the middle of the data (a bit of 1 after it), the field changes alone.
        if (expected.size() + 1 > room) continue;
        s.WriteBit(true);
        const KIV::uint32 length = s.GetLength();
        s.SetPosition(offset);
        ASSERT_TRUE(w.write(s, 0)) << w.what;
        EXPECT_EQ(s.GetLength(), length) << w.what;
        s.SetPosition(offset);
        EXPECT_EQ(s.ReadUInt64Bits(w.bits), 0u) << w.what << " offset " << offset;
        EXPECT_TRUE(s.ReadBit()) << w.what << " offset " << offset;
      }
    }
  }
}

// Blocks of bits copied in at any offset: the same layout as bit by bit, whether the buffer has room
// beyond the block or ends with it, and in the middle of the data (up to the buffer's last bit) only
// the block's bits change.
TEST(BitStreamLayout, BlocksOfBitsAtEveryOffset) {
  // Long enough for blocks made many bytes at a time plus every length of tail after them.
  KIV::uint8 source[52];
  for (unsigned k = 0; k < sizeof(source); ++k) source[k] = static_cast<KIV::uint8>(0x9D * (k + 1) ^ 0x5A);
  for (const unsigned bits : {9u, 32u, 35u, 56u, 64u, 77u, 110u, 128u, 130u, 160u, 200u, 256u, 263u, 376u, 416u}) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      BitModel m;
      m.Low(0x55u & ((1u << offset) - 1), offset);
      for (unsigned i = 0; i < bits; ++i) m.bits.push_back((source[i / 8] >> (7 - i % 8)) & 1);
      const Bytes expected = m.ToBytes();
      // The buffer ends with the block, with one bit after it, or well beyond it.
      for (const size_t room : {expected.size(), size_t{(offset + bits + 8) / 8}, expected.size() + 12}) {
        KIV::uint8 external[72];
        std::memset(external, 0xFF, sizeof(external));
        BitStream s;
        s.SetBuffer(external, static_cast<KIV::uint32>(room));
        s.Reset();
        if (offset != 0) s.WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
        ASSERT_TRUE(s.WriteBits(source, bits)) << bits << " bits at " << offset << " room " << room;
        EXPECT_EQ(s.GetLength(), offset + bits);
        EXPECT_EQ(Bytes(external, external + expected.size()), expected) << bits << " bits at " << offset << " room " << room;
        for (size_t k = expected.size(); k < sizeof(external); ++k) {
          ASSERT_EQ(external[k], 0xFF) << bits << " bits, byte " << k << " offset " << offset << " room " << room;
        }
        if (offset + bits + 1 > room * 8) continue;
        // Written again over the data, a bit of 1 after it: the block changes alone.
        s.WriteBit(true);
        const KIV::uint32 length = s.GetLength();
        const KIV::uint8 zeros[sizeof(source)] = {};
        s.SetPosition(offset);
        ASSERT_TRUE(s.WriteBits(zeros, bits));
        EXPECT_EQ(s.GetLength(), length);
        if (offset != 0) {
          s.SetPosition(0);
          EXPECT_EQ(s.ReadUIntBits(offset), 0x55u & ((1u << offset) - 1));
        }
        s.SetPosition(offset);
        for (unsigned i = 0; i < bits; ++i) ASSERT_FALSE(s.ReadBit()) << bits << " bits at " << offset << ", bit " << i;
        EXPECT_TRUE(s.ReadBit()) << bits << " bits at " << offset;
      }
    }
  }
}

// A block kept placed at its offset against the same block through TryWriteBits on a twin stream:
// appended over stale bytes, over data that goes on after it (in its last byte or beyond), past a
// gap after the length, without room, and at another offset, where it must leave the stream as is.
TEST(BitStreamLayout, PlacedBlocksAreTheBlocksWrittenAtTheirOffset) {
  KIV::uint8 source[40];
  for (unsigned k = 0; k < sizeof(source); ++k) source[k] = static_cast<KIV::uint8>(0xB7 * (k + 3) ^ 0x3C);
  enum class Where { Append, OverData, AfterGap, NoRoom, OtherOffset };
  for (const unsigned bits : {1u, 5u, 7u, 8u, 13u, 64u, 99u, 256u, 317u}) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      KIV::uint8 placed[sizeof(source) + 1];
      std::memset(placed, 0xFF, sizeof(placed));
      BitStream maker = BitStream::BitStreamOnWritableBuffer(placed, (offset + bits + 7) / 8);
      maker.Reset();
      maker.SetPosition(offset);
      ASSERT_TRUE(maker.WriteBits(source, bits));
      for (const Where where : {Where::Append, Where::OverData, Where::AfterGap, Where::NoRoom, Where::OtherOffset}) {
        KIV::uint8 a[64];
        KIV::uint8 b[64];
        std::memset(a, 0xFF, sizeof(a));
        std::memset(b, 0xFF, sizeof(b));
        const unsigned lead = 16 + offset;
        const KIV::uint32 room = where == Where::NoRoom ? (lead + bits - 1) / 8 : sizeof(a);
        if (room * 8 < lead) continue;  // no buffer ends between the position and the block's end
        BitStream sa = BitStream::BitStreamOnWritableBuffer(a, room);
        BitStream sb = BitStream::BitStreamOnWritableBuffer(b, room);
        for (BitStream* s : {&sa, &sb}) {
          s->Reset();
          s->WriteUIntBits(0x2D6Bu, 15);
          if (where == Where::OverData) {
            // Data (ones) reaching past the block by a few bits, or by several bytes.
            for (unsigned k = 0; k < lead - 15 + bits + (bits % 3 == 0 ? 40 : 3); ++k) s->WriteBit(true);
          }
          s->SetPosition(where == Where::AfterGap ? lead + 8 : lead);
        }
        const unsigned shift = where == Where::AfterGap ? offset : (where == Where::OtherOffset ? (offset + 3) & 7 : offset);
        const unsigned at = where == Where::AfterGap ? lead + 8 : lead;
        const bool written = sa.TryWritePlacedBits(placed, bits, shift);
        const bool expected = where == Where::NoRoom || where == Where::OtherOffset ? false : sb.TryWriteBits(source, bits);
        ASSERT_EQ(written, expected) << bits << " bits at " << offset << " case " << int(where);
        EXPECT_EQ(sa.GetPosition(), written ? at + bits : at);
        EXPECT_EQ(sa.GetPosition(), sb.GetPosition());
        EXPECT_EQ(sa.GetLength(), sb.GetLength());
        EXPECT_FALSE(sa.HasFailed());
        EXPECT_EQ(Bytes(a, a + sizeof(a)), Bytes(b, b + sizeof(b))) << bits << " bits at " << offset << " case " << int(where);
      }
    }
  }
}

// A run of 32-bit fields, gathered or written as a block, against the same fields written one by one:
// at every offset, over stale bytes, appended and over data that follows, whether the run fills
// its gatherer (and flushes on its own) or not, appended to a buffer that ends with the run, and
// over data whose last bit shares the buffer's last byte with the run's end.
TEST(BitStreamLayout, RunsOfWordFieldsAreTheFieldsOneByOne) {
  KIV::uint32 values[23];
  for (unsigned k = 0; k < 23; ++k) values[k] = 0x9E3779B9u * (k + 1) ^ (k << 28);
  for (const unsigned count : {1u, 2u, 3u, 8u, 17u, 23u}) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      for (const int placement : {0, 1, 2, 3}) {
        const bool overData = placement == 1 || placement == 3;
        const KIV::uint32 end = offset + 32 * count;
        const KIV::uint32 room = placement == 2 ? (end + 7) / 8 : placement == 3 ? end / 8 + 1 : 128;
        KIV::uint8 expected[128], viaBlock[128], viaRun[128];
        std::memset(expected, 0xC3, sizeof(expected));
        std::memset(viaBlock, 0xC3, sizeof(viaBlock));
        std::memset(viaRun, 0xC3, sizeof(viaRun));
        BitStream one, block, run;
        for (auto [s, buffer] : {std::pair{&one, expected}, std::pair{&block, viaBlock}, std::pair{&run, viaRun}}) {
          s->SetBuffer(buffer, room);
          s->Reset();
          if (offset != 0) s->WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
          if (overData) {  // something written after, then the fields written over it
            for (unsigned k = 0; k < count; ++k) s->WriteUInt32(0xA5A5A5A5u);
            if (placement == 3) {
              s->WriteBit(true);
            } else {
              s->WriteUInt32(0xA5A5A5A5u);
            }
            s->SetPosition(offset);
          }
        }
        for (unsigned k = 0; k < count; ++k) ASSERT_TRUE(one.WriteUInt32(values[k]));
        ASSERT_TRUE(block.WriteUInt32s(values, count));
        {
          NET::FieldRun<7> gather(run);
          for (unsigned k = 0; k < count; ++k) gather.UInt32(values[k]);
        }
        const std::string where = std::to_string(count) + " fields at " + std::to_string(offset) +
                                  (placement == 1   ? " over data"
                                   : placement == 2 ? " at the buffer's end"
                                   : placement == 3 ? " over data at the buffer's end"
                                                    : " appended");
        EXPECT_EQ(Bytes(viaBlock, viaBlock + sizeof(viaBlock)), Bytes(expected, expected + sizeof(expected))) << where;
        EXPECT_EQ(Bytes(viaRun, viaRun + sizeof(viaRun)), Bytes(expected, expected + sizeof(expected))) << where;
        for (const BitStream* s : {&block, &run}) {
          EXPECT_EQ(s->GetPosition(), one.GetPosition()) << where;
          EXPECT_EQ(s->GetLength(), one.GetLength()) << where;
        }
      }
    }
  }
}

// Floats gathered a list or an array at a time against the same fields written one by one, at every
// offset: a list longer than what is left of its run flushes the run part way through.
TEST(BitStreamLayout, RunsOfFloatListsAreTheFieldsOneByOne) {
  const float nine[9] = {1.5f, -2.25f, 3.0e-7f, 4.0e9f, -0.0f, 6.125f, 7.0f, -8.5f, 9.75f};
  const float three[3] = {10.0f, -11.0f, 12.5f};
  for (unsigned offset = 0; offset < 8; ++offset) {
    KIV::uint8 expected[64], viaLists[64];
    std::memset(expected, 0xC3, sizeof(expected));
    std::memset(viaLists, 0xC3, sizeof(viaLists));
    BitStream one, lists;
    for (auto [s, buffer] : {std::pair{&one, expected}, std::pair{&lists, viaLists}}) {
      s->SetBuffer(buffer, sizeof(expected));
      s->Reset();
      if (offset != 0) s->WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
    }
    for (float v : nine) ASSERT_TRUE(one.WriteUInt32(std::bit_cast<KIV::uint32>(v)));
    for (float v : three) ASSERT_TRUE(one.WriteUInt32(std::bit_cast<KIV::uint32>(v)));
    {
      NET::FieldRun<4> run(lists);
      run.Reals(nine);  // more than the run holds
      run.Reals({three[0], three[1], three[2]});
    }
    EXPECT_EQ(Bytes(viaLists, viaLists + sizeof(viaLists)), Bytes(expected, expected + sizeof(expected))) << offset;
    EXPECT_EQ(lists.GetPosition(), one.GetPosition()) << offset;
    EXPECT_FALSE(lists.HasFailed()) << offset;
  }
}

// Flags written in one store against the same bits written one by one: at every offset, appended
// and over data that follows, and in a buffer too small to hold them all (where the bits that fit
// are written and the stream fails as the single writes would).
TEST(BitStreamLayout, FlagsAreTheBitsOneByOne) {
  const KIV::uint32 pattern = 0xB5C3E1A7u;
  for (const unsigned count : {1u, 3u, 8u, 12u, 25u, 32u}) {
    for (unsigned offset = 0; offset < 8; ++offset) {
      for (const unsigned room : {64u, 2u}) {
        for (const bool overData : {false, true}) {
          KIV::uint8 expected[64], viaFlags[64];
          std::memset(expected, 0xC3, sizeof(expected));
          std::memset(viaFlags, 0xC3, sizeof(viaFlags));
          BitStream one, flags;
          for (auto [s, buffer] : {std::pair{&one, expected}, std::pair{&flags, viaFlags}}) {
            s->SetBuffer(buffer, room);
            s->Reset();
            if (offset != 0) s->WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
            if (overData) {
              for (unsigned k = 0; k < room * 8 - offset; ++k) s->WriteBit(true);
              s->SetPosition(offset);
            }
          }
          const KIV::uint32 value = count == 32 ? pattern : pattern & ((1u << count) - 1);
          bool oneWritten = true;
          for (unsigned k = count; k-- > 0;) oneWritten = one.WriteBit(((value >> k) & 1u) != 0) && oneWritten;
          const std::string where = std::to_string(count) + " flags at " + std::to_string(offset) + " in " +
                                    std::to_string(room) + (overData ? " over data" : " appended");
          EXPECT_EQ(flags.WriteFlags(pattern, count), oneWritten) << where;
          EXPECT_EQ(Bytes(viaFlags, viaFlags + sizeof(viaFlags)), Bytes(expected, expected + sizeof(expected))) << where;
          EXPECT_EQ(flags.GetPosition(), one.GetPosition()) << where;
          EXPECT_EQ(flags.GetLength(), one.GetLength()) << where;
          EXPECT_EQ(flags.HasFailed(), one.HasFailed()) << where;
        }
      }
    }
  }
}

// Two fields in one store: the bytes, position, length and failure of the two writes in turn at every
// offset, appended and over data, with room for both, for the first alone and for neither. A bit then
// a 32-bit field, and a 24-bit field then a bit.
TEST(BitStreamLayout, PairedFieldsAreTheTwoWritesInTurn) {
  const KIV::uint32 word = 0xB5C3E1A7u;
  struct Pair {
    const char* name;
    std::function<bool(BitStream&, bool)> inTurn, paired;
    std::vector<unsigned> rooms;
  };
  const Pair pairs[] = {
      {"bit, word",
       [&](BitStream& s, bool bit) {
         const bool first = s.WriteBit(bit);
         return s.WriteUInt32(word) && first;
       },
       [&](BitStream& s, bool bit) { return s.WriteBitAndUInt32(bit, word); }, {64u, 5u, 4u, 1u}},
      {"24 bits, bit",
       [&](BitStream& s, bool bit) {
         const bool first = s.WriteUIntBits(word, 24);
         return s.WriteBit(bit) && first;
       },
       [&](BitStream& s, bool bit) { return s.WriteUIntBitsAndBit(word, 24, bit); }, {64u, 4u, 3u, 1u}},
  };
  for (const Pair& p : pairs) {
    for (const bool bit : {false, true}) {
      for (unsigned offset = 0; offset < 8; ++offset) {
        for (const unsigned room : p.rooms) {
          for (const bool overData : {false, true}) {
            KIV::uint8 expected[64], viaPair[64];
            std::memset(expected, 0xC3, sizeof(expected));
            std::memset(viaPair, 0xC3, sizeof(viaPair));
            BitStream one, pair;
            for (auto [s, buffer] : {std::pair{&one, expected}, std::pair{&pair, viaPair}}) {
              s->SetBuffer(buffer, room);
              s->Reset();
              if (offset != 0) s->WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
              if (overData) {
                for (unsigned k = 0; k < room * 8 - offset; ++k) s->WriteBit(true);
                s->SetPosition(offset);
              }
            }
            const bool oneWritten = p.inTurn(one, bit);
            const std::string where = std::string(p.name) + ": " + std::to_string(bit) + " at " +
                                      std::to_string(offset) + " in " + std::to_string(room) +
                                      (overData ? " over data" : " appended");
            EXPECT_EQ(p.paired(pair, bit), oneWritten) << where;
            EXPECT_EQ(Bytes(viaPair, viaPair + sizeof(viaPair)), Bytes(expected, expected + sizeof(expected))) << where;
            EXPECT_EQ(pair.GetPosition(), one.GetPosition()) << where;
            EXPECT_EQ(pair.GetLength(), one.GetLength()) << where;
            EXPECT_EQ(pair.HasFailed(), one.HasFailed()) << where;
          }
        }
      }
    }
  }
}

// A field of a record for the runs below, written by the stream's own writer or gathered by a run.
struct MixedField {
  enum Kind { kBit, kFlags, kUInt8, kUInt32, kReal, kUIntBits, kUInt32Block } kind;
  KIV::uint32 value;
  KIV::uint32 count;  // the flags' count or the field's width (0 and 32 or more: the whole value)

  // The block's five 32-bit fields, drawn from its value.
  static constexpr unsigned kBlockWords = 5;
  KIV::uint32 BlockWord(unsigned k) const { return value * (2 * k + 1) ^ (k << 29); }
};

// `count` fields of every kind and width, drawn from `seed`.
std::vector<MixedField> MixedFields(KIV::uint32 seed, unsigned count) {
  std::vector<MixedField> fields;
  KIV::uint32 x = seed * 2654435761u + 1;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  for (unsigned k = 0; k < count; ++k) {
    const auto kind = static_cast<MixedField::Kind>((next() >> 16) % 7);
    const KIV::uint32 value = next();
    KIV::uint32 width = 1 + (next() >> 24) % 32;
    if (kind == MixedField::kUIntBits) width = (next() >> 24) % 40;  // 0 and 32 up: the whole value
    fields.push_back({kind, value, width});
  }
  return fields;
}

bool WriteOneByOne(BitStream& s, const MixedField& f) {
  switch (f.kind) {
    case MixedField::kBit: return s.WriteBit((f.value & 1u) != 0);
    case MixedField::kFlags: return s.WriteFlags(f.value, f.count);
    case MixedField::kUInt8: return s.WriteUInt8(static_cast<KIV::uint8>(f.value));
    case MixedField::kUInt32: return s.WriteUInt32(f.value);
    case MixedField::kReal: return s.WriteUInt32(f.value);
    case MixedField::kUIntBits: return s.WriteUIntBits(f.value, f.count);
    case MixedField::kUInt32Block: {
      bool written = true;
      for (unsigned k = 0; k < MixedField::kBlockWords; ++k) written = s.WriteUInt32(f.BlockWord(k)) && written;
      return written;
    }
  }
  return false;
}

void Gather(NET::BitRun& run, const MixedField& f) {
  switch (f.kind) {
    case MixedField::kBit: return run.Bit((f.value & 1u) != 0);
    case MixedField::kFlags: return run.Flags(f.value, f.count);
    case MixedField::kUInt8: return run.UInt8(static_cast<KIV::uint8>(f.value));
    case MixedField::kUInt32: return run.UInt32(f.value);
    case MixedField::kReal: return run.Real(std::bit_cast<float>(f.value));
    case MixedField::kUIntBits: return run.UIntBits(f.value, f.count);
    case MixedField::kUInt32Block:
      return run.UInt32s({f.BlockWord(0), f.BlockWord(1), f.BlockWord(2), f.BlockWord(3), f.BlockWord(4)});
  }
}

// Fields of every width, and blocks of 32-bit fields, gathered by a run against the same fields written one by one, at every
// offset, over stale bytes: appended, over data that follows them, and over data that ends where
// they end, with stale bits after its end in its last byte. Each buffer is exactly its room, set by
// the fields (exactly theirs, half of them, a byte short: the fields that fit are written and the
// stream fails as the single writes would, one a byte short inside the fields' last byte) or by the
// window: exactly the room the first window needs and a byte short of it (no window opens, the
// single writes instead), around the second window's opening (where the first window's last bits
// end decides it), and room for every window of the long runs.
TEST(BitStreamLayout, RunsOfMixedFieldsAreTheFieldsOneByOne) {
  using NET::BitRun;
  enum Placement { kAppended, kOverData, kOverDataEndingWithThem };
  struct Room {
    const char* name;
    KIV::uint32 (*bytes)(KIV::uint32 fieldBytes);
  };
  const Room rooms[] = {
      {"the fields' bytes", [](KIV::uint32 b) { return b; }},
      {"half the fields' bytes", [](KIV::uint32 b) { return b / 2 + 1; }},
      {"a byte short of the fields' bytes", [](KIV::uint32 b) { return b - 1; }},
      {"a window's room", [](KIV::uint32) { return BitRun::kWindowRoom; }},
      {"a byte short of a window's room", [](KIV::uint32) { return BitRun::kWindowRoom - 1; }},
      {"a byte short of a second window", [](KIV::uint32) { return BitRun::kWindowBytes + BitRun::kWindowRoom - 1; }},
      {"a second window's room", [](KIV::uint32) { return BitRun::kWindowBytes + BitRun::kWindowRoom; }},
      {"room for a second window", [](KIV::uint32) { return BitRun::kWindowBytes + BitRun::kWindowRoom + 3; }},
      {"room for every window", [](KIV::uint32 b) { return b + BitRun::kWindowRoom; }},
  };
  for (const unsigned count : {1u, 2u, 5u, 24u, 150u, 600u}) {
    const std::vector<MixedField> fields = MixedFields(count, count);
    for (unsigned offset = 0; offset < 8; ++offset) {
      // The bits the fields take, measured on a roomy stream.
      BitStream measure;
      std::vector<KIV::uint8> scratch(8192);
      measure.SetBuffer(scratch.data(), static_cast<KIV::uint32>(scratch.size()));
      measure.Reset();
      for (const MixedField& f : fields) WriteOneByOne(measure, f);
      const KIV::uint32 bits = offset + measure.GetPosition();
      for (const Room& r : rooms) {
        const KIV::uint32 room = r.bytes((bits + 7) / 8);
        for (const Placement placement : {kAppended, kOverData, kOverDataEndingWithThem}) {
          std::vector<KIV::uint8> expected(room, 0xC3), viaRun(room, 0xC3);
          BitStream one, gathered;
          for (auto [s, buffer] : {std::pair{&one, expected.data()}, std::pair{&gathered, viaRun.data()}}) {
            s->SetBuffer(buffer, room);
            s->Reset();
            if (offset != 0) s->WriteUIntBits(0x55u & ((1u << offset) - 1), offset);
            if (placement == kAppended) continue;
            // Data up to where it ends (or the buffer does), then the fields written over it.
            const KIV::uint32 dataEnd = std::min(placement == kOverData ? bits + 40 : bits, room * 8);
            while (s->GetPosition() + 32 <= dataEnd) s->WriteUInt32(0xA5A5A5A5u);
            if (s->GetPosition() < dataEnd) s->WriteUIntBits(0x5A5A5A5Au, dataEnd - s->GetPosition());
            if (placement == kOverDataEndingWithThem && dataEnd == bits && bits % 8 != 0) {
              buffer[bits / 8] |= static_cast<KIV::uint8>(0xFFu >> (bits % 8));
            }
            s->SetPosition(offset);
          }
          for (const MixedField& f : fields) WriteOneByOne(one, f);
          const std::string where = std::to_string(count) + " fields at " + std::to_string(offset) + " in " +
                                    r.name + " (" + std::to_string(room) + ")" +
                                    (placement == kAppended   ? " appended"
                                     : placement == kOverData ? " over data"
                                                              : " over data ending with them");
          {
            BitRun run(gathered);
            EXPECT_EQ(run.IsGathering(), room >= BitRun::kWindowRoom) << where;
            for (const MixedField& f : fields) Gather(run, f);
          }
          EXPECT_EQ(viaRun, expected) << where;
          EXPECT_EQ(gathered.GetPosition(), one.GetPosition()) << where;
          EXPECT_EQ(gathered.GetLength(), one.GetLength()) << where;
          EXPECT_EQ(gathered.HasFailed(), one.HasFailed()) << where;
        }
      }
    }
  }
}

// A flushed run leaves the stream where the single writes would: the writes of the stream's own
// that follow land after its fields, and the next field gathers again from there, also where the
// run is flushed before its first field (at odd offsets). A run gathers from its making, stops at a
// flush and gathers again at the next field. A run on a failed stream writes nothing.
TEST(BitStreamLayout, AFlushedRunGathersOnFromTheStreamsPosition) {
  const std::vector<MixedField> fields = MixedFields(7, 40);
  for (unsigned offset = 0; offset < 8; ++offset) {
    KIV::uint8 expected[512], viaRun[512];
    std::memset(expected, 0xC3, sizeof(expected));
    std::memset(viaRun, 0xC3, sizeof(viaRun));
    BitStream one, gathered;
    for (auto [s, buffer] : {std::pair{&one, expected}, std::pair{&gathered, viaRun}}) {
      s->SetBuffer(buffer, sizeof(expected));
      s->Reset();
      if (offset != 0) s->WriteUIntBits(0x2Au & ((1u << offset) - 1), offset);
    }
    const bool writeFirst = offset % 2 == 1;
    if (writeFirst) one.WriteUIntBits(0x15u, 5);
    for (unsigned k = 0; k < fields.size(); ++k) {
      WriteOneByOne(one, fields[k]);
      if (k % 9 == 4) one.WriteUIntBits(k, 5);
    }
    {
      NET::BitRun run(gathered);
      EXPECT_TRUE(run.IsGathering()) << offset;
      if (writeFirst) {
        run.Flush();
        EXPECT_FALSE(run.IsGathering()) << offset;
        gathered.WriteUIntBits(0x15u, 5);
      }
      for (unsigned k = 0; k < fields.size(); ++k) {
        Gather(run, fields[k]);
        EXPECT_TRUE(run.IsGathering()) << offset << " field " << k;
        if (k % 9 == 4) {
          run.Flush();
          EXPECT_FALSE(run.IsGathering()) << offset << " field " << k;
          gathered.WriteUIntBits(k, 5);
        }
      }
    }
    EXPECT_EQ(Bytes(viaRun, viaRun + sizeof(viaRun)), Bytes(expected, expected + sizeof(expected))) << offset;
    EXPECT_EQ(gathered.GetPosition(), one.GetPosition()) << offset;
    EXPECT_EQ(gathered.GetLength(), one.GetLength()) << offset;
  }
  KIV::uint8 buffer[64] = {};
  BitStream failed;
  failed.SetBuffer(buffer, sizeof(buffer));
  failed.Reset();
  failed.MarkFailed();
  {
    NET::BitRun run(failed);
    for (const MixedField& f : fields) Gather(run, f);
  }
  EXPECT_EQ(failed.GetPosition(), 0u);
  EXPECT_EQ(Bytes(buffer, buffer + sizeof(buffer)), Bytes(sizeof(buffer), 0));
}

TEST(BitStreamLayout, SignedFieldsSignExtend) {
  // 11111 read as 5 bits: -1 signed, 31 unsigned.
  BitStream s;
  s.WriteUIntBits(0x1F, 5);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInt32Bits(5), -1);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadUIntBits(5), 31u);

  struct Case {
    KIV::int32 value;
    KIV::uint32 n;
  };
  for (Case c : {Case{-32, 6}, Case{31, 6}, Case{-1, 1}, Case{-1000, 11}, Case{-5000000, 24}, Case{123, 9}}) {
    BitStream t;
    t.WriteBit(false);
    t.WriteInt32Bits(c.value, c.n);
    t.SetPosition(1);
    EXPECT_EQ(t.ReadInt32Bits(c.n), c.value) << c.value << "/" << c.n;
  }
  for (KIV::int8 v : {KIV::int8(-4), KIV::int8(3), KIV::int8(-1), KIV::int8(0)}) {
    BitStream t;
    t.WriteUIntBits(1, 3);
    t.WriteInt8Bits(v, 3);
    t.SetPosition(3);
    EXPECT_EQ(t.ReadInt8Bits(3), v);
  }
}

TEST(BitStreamLayout, QuantizedFloats) {
  struct Case {
    float value;
    KIV::uint32 raw;
  };
  for (Case c : {Case{-1.0f, 0}, Case{0.0f, 0}, Case{0.5f, 127}, Case{0.999f, 254}, Case{1.0f, 255},
                 Case{7.0f, 255}}) {
    BitStream s;
    s.WriteQuantizedFloat(c.value, 0.0f, 1.0f, 8);
    EXPECT_EQ(StreamBytes(s), (Bytes{static_cast<KIV::uint8>(c.raw)})) << c.value;
    s.SetPosition(0);
    EXPECT_FLOAT_EQ(s.ReadQuantizedFloat(0.0f, 1.0f, 8), static_cast<float>(c.raw) / 255.0f) << c.value;
  }
  // Ranged over [-20000, 20000] in 24 bits at an odd offset; the reading is within one step.
  BitStream s;
  s.WriteBit(true);
  s.WriteQuantizedFloat(1234.5f, -20000.0f, 20000.0f, 24);
  EXPECT_EQ(s.GetLength(), 25u);
  s.SetPosition(1);
  EXPECT_NEAR(s.ReadQuantizedFloat(-20000.0f, 20000.0f, 24), 1234.5f, 40000.0f / 16777215.0f);
  // A NaN has no order with the range: it is written as the minimum.
  BitStream n;
  n.WriteQuantizedFloat(std::nanf(""), 0.0f, 1.0f, 8);
  EXPECT_EQ(StreamBytes(n), (Bytes{0x00}));
}

// Both directions are computed in extended precision: single-precision arithmetic gives one step
// more for these values and other last bits when reading, which peers and stored records would see.
TEST(BitStreamLayout, QuantizedFloatsUseExtendedPrecision) {
  struct Written {
    KIV::uint32 valueBits;
    float minValue, maxValue;
    KIV::uint32 n, quantized;
  };
  for (Written c : {Written{0xC69BA200u /* -19921 */, -20000.0f, 20000.0f, 24, 33134},
                    Written{0x3CCC60CCu /* 0.0249485 */, 0.0f, 1.0f, 16, 1634},
                    Written{0x45F60820u /* 7873.0156 */, 0.0f, 16000.0f, 6, 30}}) {
    BitStream s;
    s.WriteQuantizedFloat(std::bit_cast<float>(c.valueBits), c.minValue, c.maxValue, c.n);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUIntBits(c.n), c.quantized) << std::hex << c.valueBits;
  }
  struct Read {
    float minValue, maxValue;
    KIV::uint32 n, quantized, resultBits;
  };
  for (Read c : {Read{-1.0f, 1.0f, 16, 64, 0xBF7F7FFFu}, Read{-20000.0f, 20000.0f, 24, 123145, 0xC699F4CDu}}) {
    BitStream s;
    s.WriteUIntBits(c.quantized, c.n);
    s.SetPosition(0);
    EXPECT_EQ(std::bit_cast<KIV::uint32>(s.ReadQuantizedFloat(c.minValue, c.maxValue, c.n)), c.resultBits)
        << c.quantized;
  }
}

// A block of quantized values reads what the values read one by one read, at every bit offset, for
// widths from 1 to the full 32 bits, on buffers of every size up to the block's end (the last values
// near the end, or the stream failing partway through the block at the same value as one by one).
TEST(BitStreamLayout, QuantizedFloatBlocksReadTheSingleValues) {
  for (KIV::uint32 n : {1u, 7u, 8u, 13u, 16u, 24u, 31u, 32u, 0u}) {
    for (KIV::uint32 offset = 0; offset < 8; ++offset) {
      BitStream w;
      if (offset != 0) w.WriteUIntBits(0x5Au, offset);  // (a width of 0 would be the full 32 bits)
      const KIV::uint32 width = n == 0 ? 32 : n;
      for (KIV::uint32 k = 0; k < 7; ++k) w.WriteUInt64Bits(0x9E3779B97F4A7C15ull * (k + 1) >> (64 - width), width);
      const KIV::uint32 start = offset;
      const Bytes written = StreamBytes(w);
      for (KIV::uint32 size = 1; size <= written.size(); ++size) {
        const Bytes bytes(written.begin(), written.begin() + size);
        const KIV::uint32 length = size * 8;
        const BitStream one = BitStream::BitStreamOnBuffer(bytes.data(), size);
        const BitStream block = BitStream::BitStreamOnBuffer(bytes.data(), size);
        one.SetPosition(start);
        block.SetPosition(start);
        float expected[7];
        for (float& v : expected) v = one.ReadQuantizedFloat(-5.0f, 5.0f, n);
        float got[7];
        block.ReadQuantizedFloats(-5.0f, 5.0f, n, got, 3);
        block.ReadQuantizedFloats(-5.0f, 5.0f, n, got + 3, 4);
        for (int k = 0; k < 7; ++k) {
          EXPECT_EQ(std::bit_cast<KIV::uint32>(got[k]), std::bit_cast<KIV::uint32>(expected[k]))
              << "n " << n << " offset " << offset << " length " << length << " value " << k;
        }
        EXPECT_EQ(block.HasFailed(), one.HasFailed()) << "n " << n << " length " << length;
        EXPECT_EQ(block.GetPosition(), one.GetPosition()) << "n " << n << " length " << length;
      }
    }
  }
}

// A block of 16-bit steps over ranges of their own reads what the values read one by one read, bit
// for bit, at every bit offset and on buffers of every size; a buffer that ends inside the block (or a
// failed stream) reads nothing and keeps the position.
TEST(BitStreamLayout, Quantized16BlocksReadTheSingleValues) {
  const float ranges[] = {5.0f, 5.0f, 5.0f, 2.0f, 2.0f, 2.0f, 2.0f, 0.75f, 1e6f};
  constexpr KIV::uint32 kCount = sizeof(ranges) / sizeof(ranges[0]);
  const KIV::uint16 steps[kCount] = {0, 65535, 32767, 32768, 1, 65534, 0x1234, 0xA5C3, 0x00FF};
  for (KIV::uint32 offset = 0; offset < 8; ++offset) {
    BitStream w;
    if (offset != 0) w.WriteUIntBits(0x5Au, offset);
    for (KIV::uint16 step : steps) w.WriteUIntBits(step, 16);
    const Bytes written = StreamBytes(w);
    for (KIV::uint32 size = 1; size <= written.size(); ++size) {
      const Bytes bytes(written.begin(), written.begin() + size);
      const BitStream one = BitStream::BitStreamOnBuffer(bytes.data(), size);
      const BitStream block = BitStream::BitStreamOnBuffer(bytes.data(), size);
      one.SetPosition(offset);
      block.SetPosition(offset);
      float expected[kCount];
      for (KIV::uint32 k = 0; k < kCount; ++k) expected[k] = one.ReadQuantizedFloat(-ranges[k], ranges[k], 16);
      float got[kCount] = {};
      const bool read = block.ReadQuantized16(ranges, got, kCount);
      EXPECT_EQ(read, !one.HasFailed()) << "offset " << offset << " size " << size;
      if (!read) {
        EXPECT_EQ(block.GetPosition(), offset) << "offset " << offset << " size " << size;
        EXPECT_FALSE(block.HasFailed());
        continue;
      }
      for (KIV::uint32 k = 0; k < kCount; ++k) {
        EXPECT_EQ(std::bit_cast<KIV::uint32>(got[k]), std::bit_cast<KIV::uint32>(expected[k]))
            << "offset " << offset << " value " << k;
      }
      EXPECT_EQ(block.GetPosition(), one.GetPosition());
    }
  }
  // Every step over the records' ranges, a run of 256 at a time: the block's dequantization is
  // ReadQuantizedFloat's.
  for (float range : {5.0f, 2.0f}) {
    const std::vector<float> each(256u, range);
    for (KIV::uint32 first = 0; first <= 0xFFFFu; first += 256u) {
      BitStream w;
      w.WriteBit(true);
      for (KIV::uint32 q = first; q < first + 256u; ++q) w.WriteUIntBits(q, 16);
      const Bytes written = StreamBytes(w);
      const BitStream one = BitStream::BitStreamOnBuffer(written.data(), KIV::uint32(written.size()));
      const BitStream block = BitStream::BitStreamOnBuffer(written.data(), KIV::uint32(written.size()));
      one.SetPosition(1);
      block.SetPosition(1);
      std::vector<float> got(256u);
      ASSERT_TRUE(block.ReadQuantized16(each.data(), got.data(), 256u)) << "from step " << first;
      for (KIV::uint32 k = 0; k < 256u; ++k) {
        const float expected = one.ReadQuantizedFloat(-range, range, 16);
        ASSERT_EQ(std::bit_cast<KIV::uint32>(got[k]), std::bit_cast<KIV::uint32>(expected)) << "step " << first + k;
      }
    }
  }
  // A failed stream reads nothing.
  BitStream w;
  for (KIV::uint16 step : steps) w.WriteUIntBits(step, 16);
  const Bytes written = StreamBytes(w);
  const BitStream failed = BitStream::BitStreamOnBuffer(written.data(), KIV::uint32(written.size()));
  failed.SetPosition(KIV::uint32(written.size()) * 8);
  failed.ReadBit();
  ASSERT_TRUE(failed.HasFailed());
  failed.SetPosition(0);
  float got[kCount];
  EXPECT_FALSE(failed.ReadQuantized16(ranges, got, kCount));
}

// The step of every value is the extended-precision quotient truncated, whatever shortcut computes
// it: over the records' ranges and odd ones, every 65521st float pattern (for the main ranges), the
// values around each step's edge (a sample of them above 12 bits), and values whose quotient in doubles
// lands on or just above a whole step the extended one falls short of.
TEST(BitStreamLayout, QuantizeIsTheExtendedQuotientTruncated) {
  auto extended = [](float value, float minValue, float maxValue, KIV::uint32 bits) -> KIV::uint32 {
    const KIV::uint64 steps = (KIV::uint64(1) << bits) - 1;
    if (value <= minValue) return 0;
    if (value >= maxValue) return static_cast<KIV::uint32>(steps);
    const long double scaled = (static_cast<long double>(value) - static_cast<long double>(minValue)) *
                               static_cast<long double>(steps) /
                               (static_cast<long double>(maxValue) - static_cast<long double>(minValue));
    if (!(scaled >= 0.0L)) return 0;
    if (scaled >= static_cast<long double>(steps)) return static_cast<KIV::uint32>(steps);
    return static_cast<KIV::uint32>(scaled);
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  struct Range {
    float minValue, maxValue;
    KIV::uint32 bits;
    bool sweep = false;  // every 65521st float pattern too
  };
  const Range ranges[] = {
      {-5.0f, 5.0f, 16, true},   {-2.0f, 2.0f, 16},         {-4000.0f, 4000.0f, 16},
      {-500.0f, 500.0f, 16},     {-100.0f, 100.0f, 16},     {-20000.0f, 20000.0f, 24, true},
      {-10000.0f, 10000.0f, 24}, {0.0f, 1.0f, 8},           {0.0f, 1.0f, 1},
      {0.0f, 1.0f, 31},          {0.0f, 1.0f, 32, true},    {-3.5f, 1e6f, 20},
      {1.0f, 1.0000005f, 12},    {-big, big, 32, true},     {1e-30f, 3e-30f, 16},
      {1.0f, -1.0f, 16},         {-inf, 1.0f, 16},          {0.0f, inf, 16},
      {nan, 1.0f, 16},           {0.0f, nan, 16},
      // A step one unit wide: just above min the double of value - min rounds to the unit.
      {-1.0f, 14.0f, 4},         {-1.0f, 65534.0f, 16},     {-1.0f, 16777214.0f, 24},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(testing::Message() << "[" << r.minValue << ", " << r.maxValue << "] in " << r.bits << " bits");
    int wrong = 0;
    auto check = [&](float value) {
      const KIV::uint32 expected = extended(value, r.minValue, r.maxValue, r.bits);
      const KIV::uint32 got = BitStream::Quantize(value, r.minValue, r.maxValue, r.bits);
      if (got != expected && ++wrong <= 5) {
        ADD_FAILURE() << std::hex << std::bit_cast<KIV::uint32>(value) << std::dec << " (" << value << "): " << got
                      << " instead of " << expected;
      }
    };
    for (KIV::uint64 pattern = 0; r.sweep && pattern <= 0xFFFFFFFFull; pattern += 65521) {
      check(std::bit_cast<float>(static_cast<KIV::uint32>(pattern)));
    }
    for (float v : {0.0f, -0.0f, inf, -inf, nan, big, -big, std::numeric_limits<float>::denorm_min(),
                    -std::numeric_limits<float>::denorm_min(), r.minValue, r.maxValue, 0x1p-60f, -0x1p-60f,
                    0x1p-40f, -0x1p-40f, 0x1p-54f, -0x1p-54f, 0x1p-70f, -0x1p-70f, 1e-30f, -1e-30f}) {
      check(v);
      check(std::nextafter(v, inf));
      check(std::nextafter(v, -inf));
    }
    // Each step's lower edge (every one up to 12 bits, an even spread of 4095 above) and its neighbours.
    if (!(r.maxValue > r.minValue) || !std::isfinite(r.maxValue - r.minValue)) continue;
    const KIV::uint64 steps = (KIV::uint64(1) << r.bits) - 1;
    const KIV::uint64 stride = steps <= 0xFFF ? 1 : steps / 0xFFF;
    for (KIV::uint64 k = 0; k <= steps; k += stride) {
      const double edge = r.minValue + (static_cast<double>(r.maxValue) - r.minValue) * k / steps;
      float v = static_cast<float>(edge);
      check(v);
      float up = v, down = v;
      for (int i = 0; i < 2; ++i) {
        up = std::nextafter(up, inf);
        down = std::nextafter(down, -inf);
        check(up);
        check(down);
      }
    }
  }
  // The unit-wide steps above: exactly one unit after min in doubles, a hair short of it extended.
  EXPECT_EQ(BitStream::Quantize(-0x1p-60f, -1.0f, 14.0f, 4), 0u);
  EXPECT_EQ(BitStream::Quantize(0x1p-60f, -1.0f, 14.0f, 4), 1u);
  // Three roundings up in doubles (value - min, the product, the quotient) and one down (max - min)
  // put the quotient two units of its last place (2^-21) above a whole step the extended one is short of.
  const float value = 0x1.329ef6p+15f, minValue = -0x1.1c81c2p-38f, maxValue = 0x1.49f4eap+16f;
  const double scaled =
      (static_cast<double>(value) - minValue) * 4294967295.0 / (static_cast<double>(maxValue) - minValue);
  EXPECT_EQ(scaled - 1995605684.0, 0x1p-21);
  EXPECT_EQ(BitStream::Quantize(value, minValue, maxValue, 32), 1995605683u);
}

// The batched 16-bit steps are Quantize's, value by value, whichever values share a group of four:
// over the records' ranges and odd ones, a sweep of float patterns, every step's edge and its
// neighbours, and the values Quantize takes apart (outside, at the ends, NaN, infinities), placed
// beside ordinary ones so that over the two offsets they land in every lane of a group, with odd
// and even counts.
TEST(BitStreamLayout, Quantize16GivesQuantizesStepsInEveryLane) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values, ranges;
  for (float range : {5.0f, 2.0f, 1.0f, 4000.0f, 500.0f, 100.0f, 1e-30f, 3e38f, 0.0f, -1.0f, inf, nan}) {
    auto add = [&](float v) {
      values.push_back(v);
      ranges.push_back(range);
      // An ordinary value after each: at the two offsets below, the values fall in every lane.
      values.push_back(range * 0.3f);
      ranges.push_back(range);
    };
    for (KIV::uint64 pattern = 0; pattern <= 0xFFFFFFFFull; pattern += 0xFFF1 * 16) {
      add(std::bit_cast<float>(static_cast<KIV::uint32>(pattern)));
    }
    for (float v : {0.0f, -0.0f, inf, -inf, nan, range, -range, std::numeric_limits<float>::denorm_min()}) {
      add(v);
      add(std::nextafter(v, inf));
      add(std::nextafter(v, -inf));
    }
    if (!(range > 0.0f) || !std::isfinite(2.0f * range)) continue;
    for (KIV::uint32 k = 0; k <= 65535; k += 7) {
      const float edge = static_cast<float>(-range + 2.0 * range * k / 65535.0);
      for (float v : {edge, std::nextafter(edge, inf), std::nextafter(edge, -inf)}) add(v);
    }
  }
  for (KIV::uint32 skip : {0u, 1u}) {
    SCOPED_TRACE(skip);
    const KIV::uint32 count = static_cast<KIV::uint32>(values.size()) - skip - 1;  // odd, then even
    std::vector<KIV::uint16> steps(count);
    BitStream::Quantize16(values.data() + skip, ranges.data() + skip, steps.data(), count);
    int wrong = 0;
    for (KIV::uint32 k = 0; k < count; ++k) {
      const float v = values[skip + k], r = ranges[skip + k];
      const auto expected = static_cast<KIV::uint16>(BitStream::Quantize(v, -r, r, 16));
      if (steps[k] != expected && ++wrong <= 5) {
        ADD_FAILURE() << "value " << std::hex << std::bit_cast<KIV::uint32>(v) << " range "
                      << std::bit_cast<KIV::uint32>(r) << std::dec << " at " << k << ": " << steps[k]
                      << " instead of " << expected;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // Quotients within 2^-18 of a whole step, where the double's truncation may differ from the
  // extended one: each is Quantize's in every lane of a group of four.
  struct NearWhole {
    float value, range;
    KIV::uint16 step;
  };
  for (const NearWhole& c : {NearWhole{-0x1.29fffep-7f, 0x1.29fed4p+9f, 32766},
                             NearWhole{0x1.4a0002p-8f, 0x1.49feb8p+8f, 32767}}) {
    ASSERT_EQ(BitStream::Quantize(c.value, -c.range, c.range, 16), c.step);
    for (KIV::uint32 lane = 0; lane < 4; ++lane) {
      SCOPED_TRACE(lane);
      float group[4], groupRanges[4];
      for (KIV::uint32 k = 0; k < 4; ++k) {
        group[k] = k == lane ? c.value : c.range * 0.3f;
        groupRanges[k] = c.range;
      }
      KIV::uint16 steps[4];
      BitStream::Quantize16(group, groupRanges, steps, 4);
      EXPECT_EQ(steps[lane], c.step);
    }
  }
}

TEST(BitStreamRoundTrip, EveryWriterAndItsReaderAtAnOddOffset) {
  const float vec[3] = {1.5f, -2.25f, 1e30f};
  const KIV::uint8 block16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  KIV::uint8 block24[24];
  for (int i = 0; i < 24; ++i) block24[i] = static_cast<KIV::uint8>(0xF0 - i);
  const KIV::uint8 bits[2] = {0x5A, 0xC0};

  BitStream s;
  s.WriteUIntBits(5, 3);
  s.WriteBit(true);
  s.WriteUInt8(0xE7);
  s.WriteUInt16(0xBEEF);
  s.WriteUInt32(0xCAFEF00D);
  s.WriteUInt64(0x1122334455667788ull);
  s.WriteUInt32(std::bit_cast<KIV::uint32>(-0.1f));
  s.WriteBytes("text", 4);
  s.WriteBits(bits, 11);
  s.WriteUIntBits(0x1234, 17);
  s.WriteInt32Bits(-77, 9);
  s.WriteUInt16Bits(0x7FF, 11);
  s.WriteUInt8Bits(6, 3);
  s.WriteInt8Bits(-7, 5);
  s.WriteUInt64Bits(0x1FFFFFFFFFFull, 41);
  s.WriteQuantizedFloat(0.25f, 0.0f, 1.0f, 16);
  s.WriteBlock12(vec);
  s.Write16Bytes(block16);
  s.WriteBlock24(block24);
  s.WriteRaw16(0xABCD);
  s.WriteRaw32(0x01020304);
  s.WriteChar('Z');
  ASSERT_FALSE(s.HasFailed());

  s.SetPosition(0);
  const BitStream& r = s;  // reading works on a read-only view
  EXPECT_EQ(r.ReadUIntBits(3), 5u);
  EXPECT_TRUE(r.ReadBit());
  EXPECT_EQ(r.ReadUInt8(), 0xE7);
  EXPECT_EQ(r.ReadUInt16(), 0xBEEF);
  EXPECT_EQ(r.ReadUInt32(), 0xCAFEF00Du);
  EXPECT_EQ(r.ReadUInt64(), 0x1122334455667788ull);
  EXPECT_EQ(r.ReadFloat(), -0.1f);
  char text[4];
  EXPECT_TRUE(r.ReadBytes(text, 4));
  EXPECT_EQ(std::string(text, 4), "text");
  KIV::uint8 bitsBack[2] = {0xFF, 0xFF};
  EXPECT_TRUE(r.ReadBits(bitsBack, 11));
  EXPECT_EQ(bitsBack[0], 0x5A);
  EXPECT_EQ(bitsBack[1], 0xC0);  // the three bits, low bits cleared
  EXPECT_EQ(r.ReadUIntBits(17), 0x1234u);
  EXPECT_EQ(r.ReadInt32Bits(9), -77);
  EXPECT_EQ(r.ReadUInt16Bits(11), 0x7FF);
  EXPECT_EQ(r.ReadUInt8Bits(3), 6);
  EXPECT_EQ(r.ReadInt8Bits(5), -7);
  EXPECT_EQ(r.ReadUInt64Bits(41), 0x1FFFFFFFFFFull);
  EXPECT_NEAR(r.ReadQuantizedFloat(0.0f, 1.0f, 16), 0.25f, 1.0f / 65535.0f);
  float vecBack[3];
  EXPECT_TRUE(r.ReadBlock12(vecBack));
  EXPECT_EQ(std::memcmp(vec, vecBack, 12), 0);
  KIV::uint8 b16[16];
  EXPECT_TRUE(r.ReadBlock16(b16));
  EXPECT_EQ(std::memcmp(block16, b16, 16), 0);
  KIV::uint8 b24[24];
  EXPECT_TRUE(r.ReadBytes(b24, 24));
  EXPECT_EQ(std::memcmp(block24, b24, 24), 0);
  EXPECT_EQ(r.ReadRaw16(), 0xABCD);
  EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
  EXPECT_EQ(r.ReadChar(), 'Z');
  EXPECT_EQ(r.GetPosition(), r.GetLength());
  EXPECT_FALSE(r.HasFailed());
}

TEST(BitStreamRules, LengthAndPosition) {
  BitStream s;
  EXPECT_EQ(s.GetCapacity(), 1024u);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_FALSE(s.IsReadOnly());
  s.WriteUIntBits(1, 5);
  EXPECT_EQ(s.GetPosition(), 5u);
  EXPECT_EQ(s.GetLength(), 5u);
  // Moving back and writing less keeps the high-water mark and the data after the write.
  s.WriteUInt8(0xFF);
  s.SetPosition(1);
  s.WriteUIntBits(3, 2);
  EXPECT_EQ(s.GetPosition(), 3u);
  EXPECT_EQ(s.GetLength(), 13u);
  EXPECT_EQ(StreamBytes(s), (Bytes{0x6F, 0xF8}));

  // Aligning: reading moves the position only, writing raises the length too.
  s.SetPosition(9);
  s.AlignReadPosition();
  EXPECT_EQ(s.GetPosition(), 16u);
  EXPECT_EQ(s.GetLength(), 13u);
  s.SetPosition(13);
  EXPECT_TRUE(s.AlignWritePosition());
  EXPECT_EQ(s.GetPosition(), 16u);
  EXPECT_EQ(s.GetLength(), 16u);
  s.AlignWritePosition();  // already aligned: nothing moves
  EXPECT_EQ(s.GetPosition(), 16u);
  EXPECT_EQ(s.GetByteLength(), 2u);

  EXPECT_FALSE(s.SetPosition(1024 * 8 + 1));
  EXPECT_EQ(s.GetPosition(), 16u);

  s.Reset();
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_EQ(s.GetLength(), 0u);
}

TEST(BitStreamRules, SkippedBitsAreZeroNotStaleData) {
  BitStream s;
  s.WriteUInt16(0xFFFF);
  s.Reset();
  s.SetPosition(4);
  s.WriteBit(true);
  EXPECT_EQ(StreamBytes(s), (Bytes{0x08}));
  s.Reset();
  s.WriteUInt16(0xFFFF);
  s.Reset();
  s.SetPosition(3);
  s.AlignWritePosition();
  EXPECT_EQ(StreamBytes(s), (Bytes{0x00}));
}

TEST(BitStreamBuffers, OnBufferAndSetBuffer) {
  const KIV::uint8 data[10] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22};
  BitStream r = BitStream::BitStreamOnBuffer(data, sizeof(data));
  EXPECT_EQ(r.GetLength(), 80u);
  EXPECT_EQ(r.GetCapacity(), 10u);
  EXPECT_EQ(r.GetPosition(), 0u);
  EXPECT_TRUE(r.IsReadOnly());
  EXPECT_EQ(r.ReadUInt16(), 0x3412);
  EXPECT_FALSE(r.WriteBit(true));  // no write buffer
  EXPECT_TRUE(r.HasFailed());

  KIV::uint8 external[4] = {0xAA, 0xBB, 0xCC, 0xDD};
  BitStream s;
  s.WriteUInt8(1);
  s.SetBuffer(external, sizeof(external));
  EXPECT_EQ(s.GetLength(), 32u);
  EXPECT_EQ(s.GetCapacity(), 4u);
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_EQ(s.ReadUInt8(), 0xAA);
  s.SetPosition(8);
  s.WriteUInt8(0x01);  // writes land in the caller's buffer
  EXPECT_EQ(external[1], 0x01);
  EXPECT_EQ(external[2], 0xCC);
  EXPECT_FALSE(s.WriteUInt32(0));  // 24 bits left
  EXPECT_EQ(external[2], 0xCC);

  // Made straight on a writable buffer: the stream SetBuffer gives, for a usable buffer, none, or
  // an empty one.
  struct Case {
    bool buffer;
    KIV::uint32 size;
  };
  for (const Case c : {Case{true, 4}, Case{false, 4}, Case{true, 0}, Case{false, 0}}) {
    KIV::uint8 viaSet[4] = {0xAA, 0xBB, 0xCC, 0xDD}, made[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    BitStream set;
    set.SetBuffer(c.buffer ? viaSet : nullptr, c.size);
    BitStream direct = BitStream::BitStreamOnWritableBuffer(c.buffer ? made : nullptr, c.size);
    const std::string what = std::string(c.buffer ? "buffer" : "null") + " of " + std::to_string(c.size);
    EXPECT_EQ(direct.IsReadOnly(), set.IsReadOnly()) << what;
    EXPECT_EQ(direct.GetLength(), set.GetLength()) << what;
    EXPECT_EQ(direct.GetCapacity(), set.GetCapacity()) << what;
    EXPECT_EQ(direct.HasFailed(), set.HasFailed()) << what;
    EXPECT_EQ(direct.WriteUIntBits(5, 3), set.WriteUIntBits(5, 3)) << what;
    EXPECT_EQ(direct.WriteUInt16(0x1234), set.WriteUInt16(0x1234)) << what;
    EXPECT_EQ(direct.GetPosition(), set.GetPosition()) << what;
    EXPECT_EQ(Bytes(made, made + 4), Bytes(viaSet, viaSet + 4)) << what;
  }
}

TEST(BitStreamBuffers, SizedStreams) {
  BitStream s = BitStream::BitStreamSized(3);
  EXPECT_EQ(s.GetCapacity(), 3u);
  EXPECT_FALSE(s.HasFailed());
  EXPECT_TRUE(s.WriteUIntBits(0xABCDEF, 24));  // exactly the capacity
  EXPECT_FALSE(s.WriteBit(false));
  s.ReleaseHeapBuffer();
  EXPECT_EQ(s.GetCapacity(), 0u);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.GetData(), nullptr);

  BitStream none = BitStream::BitStreamSized(0);
  EXPECT_TRUE(none.HasFailed());
  EXPECT_EQ(none.GetCapacity(), 0u);
  EXPECT_FALSE(none.WriteBit(true));
}

TEST(BitStreamBuffers, CopyFrom) {
  BitStream source;
  source.WriteUIntBits(0xABCDE, 20);
  source.SetPosition(18);

  BitStream small = BitStream::BitStreamSized(2);
  EXPECT_FALSE(small.CopyFrom(source));  // truncated to the capacity
  EXPECT_EQ(small.GetLength(), 16u);
  EXPECT_EQ(small.GetPosition(), 16u);
  EXPECT_EQ(StreamBytes(small), (Bytes{0xDE, 0xBC}));

  BitStream full;
  EXPECT_TRUE(full.CopyFrom(source));
  EXPECT_EQ(full.GetLength(), 24u);
  EXPECT_EQ(full.GetPosition(), 18u);
  EXPECT_EQ(StreamBytes(full), StreamBytes(source));
  EXPECT_TRUE(full.CopyFrom(full));  // a stream copied onto itself keeps its bytes
  EXPECT_EQ(StreamBytes(full), StreamBytes(source));

  const KIV::uint8 data[2] = {1, 2};
  BitStream readOnly = BitStream::BitStreamOnBuffer(data, 2);
  EXPECT_FALSE(readOnly.CopyFrom(source));
  EXPECT_EQ(readOnly.GetLength(), 0u);
}

TEST(BitStreamFailure, FullStreamRefusesAWriteAndStaysUnchanged) {
  BitStream s = BitStream::BitStreamSized(2);
  ASSERT_TRUE(s.WriteUIntBits(0x5A5, 12));
  const Bytes before = StreamBytes(s);
  struct Attempt {
    const char* what;
    bool (*write)(BitStream&);
  };
  const Attempt attempts[] = {
      {"UInt8", [](BitStream& t) { return t.WriteUInt8(0xFF); }},
      {"UInt16", [](BitStream& t) { return t.WriteUInt16(0xFFFF); }},
      {"UInt32", [](BitStream& t) { return t.WriteUInt32(~0u); }},
      {"UInt64", [](BitStream& t) { return t.WriteUInt64(~0ull); }},
      {"UIntBits 5", [](BitStream& t) { return t.WriteUIntBits(0x1F, 5); }},
      {"Bytes", [](BitStream& t) { return t.WriteBytes("ab", 2); }},
      {"Bits 9", [](BitStream& t) { const KIV::uint8 b[2] = {0xFF, 0xFF}; return t.WriteBits(b, 9); }},
      {"UInt32s", [](BitStream& t) { const KIV::uint32 v[1] = {~0u}; return t.WriteUInt32s(v, 1); }},
      {"Quantized", [](BitStream& t) { return t.WriteQuantizedFloat(1.0f, 0.0f, 1.0f, 8); }},
  };
  for (const Attempt& a : attempts) {
    BitStream t = BitStream::BitStreamSized(2);
    t.WriteUIntBits(0x5A5, 12);
    EXPECT_FALSE(a.write(t)) << a.what;
    EXPECT_TRUE(t.HasFailed()) << a.what;
    EXPECT_EQ(t.GetPosition(), 12u) << a.what;
    EXPECT_EQ(t.GetLength(), 12u) << a.what;
    EXPECT_EQ(StreamBytes(t), before) << a.what;
    // Once failed, even what would fit is refused, until the stream is reset.
    EXPECT_FALSE(t.WriteBit(true)) << a.what;
    EXPECT_EQ(t.GetLength(), 12u) << a.what;
    t.Reset();
    EXPECT_TRUE(t.WriteUInt16(0x1234)) << a.what;
    EXPECT_FALSE(t.HasFailed()) << a.what;
  }

  // The inline buffer holds exactly 1024 bytes.
  BitStream inlineStream;
  std::vector<KIV::uint8> kilo(1024, 0x7E);
  EXPECT_TRUE(inlineStream.WriteBytes(kilo.data(), 1024));
  EXPECT_FALSE(inlineStream.WriteBit(true));
  EXPECT_EQ(inlineStream.GetLength(), 8192u);
}

// A stream with room for every write, failed in each way a stream fails, refuses the writers that
// store in place (and the block writers) until a reset, a new buffer or a copy clears the failure.
TEST(BitStreamFailure, FailureOfARoomyStreamStopsEveryWriterUntilCleared) {
  struct Failure {
    const char* what;
    void (*fail)(BitStream&);
  };
  const Failure failures[] = {
      {"marked", [](BitStream& t) { t.MarkFailed(); }},
      {"read past the length", [](BitStream& t) { t.ReadUInt32(); }},
      {"bytes from nowhere", [](BitStream& t) { t.WriteBytes(nullptr, 1); }},
      {"write past the capacity", [](BitStream& t) { const Bytes big(2000, 1); t.WriteBytes(big.data(), 2000); }},
  };
  struct Clear {
    const char* what;
    void (*clear)(BitStream&, KIV::uint8*);
  };
  const Clear clears[] = {
      {"Reset", [](BitStream& t, KIV::uint8*) { t.Reset(); }},
      {"SetBuffer", [](BitStream& t, KIV::uint8* other) {
         t.SetBuffer(other, 64);
         t.Reset();
       }},
      {"CopyFrom", [](BitStream& t, KIV::uint8*) {
         BitStream empty;
         t.CopyFrom(empty);
       }},
  };
  for (const Failure& f : failures) {
    for (const Clear& c : clears) {
      BitStream t;
      ASSERT_TRUE(t.WriteUIntBits(0x5, 3));
      t.SetPosition(3);
      f.fail(t);
      ASSERT_TRUE(t.HasFailed()) << f.what;
      const Bytes before = StreamBytes(t);
      const KIV::uint32 run[2] = {1, 2};
      EXPECT_FALSE(t.WriteBit(true)) << f.what;
      EXPECT_FALSE(t.WriteFlags(0x3, 2)) << f.what;
      EXPECT_FALSE(t.WriteUInt32(~0u)) << f.what;
      EXPECT_FALSE(t.WriteUInt64(~0ull)) << f.what;
      EXPECT_FALSE(t.WriteUIntBits(0x7F, 7)) << f.what;
      EXPECT_FALSE(t.WriteUInt32s(run, 2)) << f.what;
      EXPECT_FALSE(t.WriteBytes("ab", 2)) << f.what;
      EXPECT_EQ(t.GetPosition(), 3u) << f.what;
      EXPECT_EQ(t.GetLength(), 3u) << f.what;
      EXPECT_EQ(StreamBytes(t), before) << f.what;

      KIV::uint8 other[64] = {};
      c.clear(t, other);
      EXPECT_FALSE(t.HasFailed()) << f.what << ", " << c.what;
      EXPECT_TRUE(t.WriteUInt16(0x1234)) << f.what << ", " << c.what;
      EXPECT_TRUE(t.WriteBit(true)) << f.what << ", " << c.what;
      EXPECT_EQ(StreamBytes(t), (Bytes{0x34, 0x12, 0x80})) << f.what << ", " << c.what;
    }
  }
  // A read-only stream never takes a write, however large its buffer; a writable buffer set on it does.
  const Bytes data(64, 0xFF);
  BitStream readOnly = BitStream::BitStreamOnBuffer(data.data(), 64);
  readOnly.SetPosition(0);
  EXPECT_FALSE(readOnly.WriteUInt32(0));
  EXPECT_FALSE(readOnly.WriteBit(false));
  EXPECT_EQ(data, Bytes(64, 0xFF));
  KIV::uint8 writable[64] = {};
  readOnly.SetBuffer(writable, 64);
  readOnly.Reset();
  EXPECT_TRUE(readOnly.WriteUInt8(0xA5));
  EXPECT_EQ(writable[0], 0xA5);
}

TEST(BitStreamFailure, TruncatedStreamRefusesAReadAndYieldsZeros) {
  const KIV::uint8 data[3] = {0xFF, 0xFF, 0xFF};
  struct Attempt {
    const char* what;
    bool (*read)(const BitStream&);  // true when the value read is zero
  };
  const Attempt attempts[] = {
      {"UInt32", [](const BitStream& t) { return t.ReadUInt32() == 0; }},
      {"UInt64", [](const BitStream& t) { return t.ReadUInt64() == 0; }},
      {"Float", [](const BitStream& t) { return t.ReadFloat() == 0.0f; }},
      {"UIntBits 5", [](const BitStream& t) { return t.ReadUIntBits(5) == 0; }},
      {"Int32Bits 5", [](const BitStream& t) { return t.ReadInt32Bits(5) == 0; }},
      {"UInt16", [](const BitStream& t) { return t.ReadUInt16() == 0; }},
      {"UInt16Bits 9", [](const BitStream& t) { return t.ReadUInt16Bits(9) == 0; }},
      {"UInt64Bits 33", [](const BitStream& t) { return t.ReadUInt64Bits(33) == 0; }},
      {"Quantized", [](const BitStream& t) { return t.ReadQuantizedFloat(0.0f, 1.0f, 8) == 0.0f; }},
      {"Block12", [](const BitStream& t) {
         KIV::uint8 b[12];
         std::memset(b, 0xEE, sizeof(b));
         return !t.ReadBlock12(b) && b[0] == 0 && b[11] == 0;
       }},
      {"Bits 9", [](const BitStream& t) {
         KIV::uint8 b[2] = {0xEE, 0xEE};
         return !t.ReadBits(b, 9) && b[0] == 0 && b[1] == 0;
       }},
  };
  for (const Attempt& a : attempts) {
    BitStream t = BitStream::BitStreamOnBuffer(data, sizeof(data));
    t.SetPosition(20);  // 4 bits left
    EXPECT_TRUE(a.read(t)) << a.what;
    EXPECT_TRUE(t.HasFailed()) << a.what;
    EXPECT_EQ(t.GetPosition(), 20u) << a.what;
    EXPECT_FALSE(t.ReadBit()) << a.what;  // failed: even the bits that are there read as 0
  }
  // What remains is still readable up to the last bit.
  BitStream t = BitStream::BitStreamOnBuffer(data, sizeof(data));
  t.SetPosition(20);
  EXPECT_EQ(t.ReadUIntBits(4), 0xFu);
  EXPECT_FALSE(t.HasFailed());
  EXPECT_EQ(t.GetRemainingBits(), 0u);
}

TEST(BitStreamFailure, ReadsStopAtTheLengthNotTheCapacity) {
  BitStream s;  // 1024 bytes of capacity, 12 bits of data
  s.WriteUIntBits(0xABC, 12);
  s.SetPosition(8);
  EXPECT_EQ(s.ReadUInt8(), 0);
  EXPECT_TRUE(s.HasFailed());
}

TEST(BitStreamFailure, LengthReadFromTheStreamIsCheckedBeforeCopying) {
  // A record with a 32-bit count that claims far more bytes than follow.
  BitStream w;
  w.WriteUInt32(1000000);
  w.WriteBytes("abc", 3);
  const BitStream r = BitStream::BitStreamOnBuffer(w.GetData(), w.GetByteLength());
  const KIV::uint32 count = r.ReadUInt32();
  EXPECT_LT(r.GetRemainingBits() / 8, count);
  char small[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_FALSE(r.ReadBytes(small, 3 + 1));  // one byte more than the data
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[4], 'x');  // nothing beyond the requested count is touched
}

// A record as the game's records are: fields written in order, read back from a read-only stream.
class TestRecord : public NET::SerializableInterface {
 public:
  KIV::uint32 id = 0;
  bool flag = false;
  KIV::int32 delta = 0;
  void Serialize(BitStream& s) const override {
    s.WriteUInt32(id);
    s.WriteBit(flag);
    s.WriteInt32Bits(delta, 7);
  }
  void Deserialize(const BitStream& s) override {
    id = s.ReadUInt32();
    flag = s.ReadBit();
    delta = s.ReadInt32Bits(7);
  }
};

TEST(SerializableInterface, RecordsRoundTripAndReportTruncation) {
  TestRecord out;
  out.id = 0xA5A5F00D;
  out.flag = true;
  out.delta = -20;
  BitStream s;
  NET::NullSerializer().Serialize(s);
  EXPECT_EQ(s.GetLength(), 0u);
  out.Serialize(s);
  EXPECT_EQ(s.GetLength(), 40u);

  const BitStream r = BitStream::BitStreamOnBuffer(s.GetData(), s.GetByteLength());
  TestRecord in;
  NET::NullSerializer().Deserialize(r);
  in.Deserialize(r);
  EXPECT_FALSE(r.HasFailed());
  EXPECT_EQ(in.id, out.id);
  EXPECT_TRUE(in.flag);
  EXPECT_EQ(in.delta, -20);

  const BitStream cut = BitStream::BitStreamOnBuffer(s.GetData(), 4);
  TestRecord partial;
  partial.Deserialize(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_FALSE(partial.flag);
  EXPECT_EQ(partial.delta, 0);
}

}  // namespace
