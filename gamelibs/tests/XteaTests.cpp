// The XTEA block cipher and its buffer routines (padding, counter mode, partial blocks).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "gamelibs/util/Xtea.h"
#include "kiv/core/Allocator.h"

namespace {

using Block = std::array<uint8_t, 8>;
using Key = std::array<uint8_t, 16>;

Key SequenceKey() {
  Key key;
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

// Stores each word with its lowest byte first, the order in which the cipher reads the key:
// KeyOfWords(10, 0, 20, 0) puts 10 in byte 0, 20 in byte 8 and zeros elsewhere.
Key KeyOfWords(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3) {
  Key key;
  const uint32_t words[4] = {k0, k1, k2, k3};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) key[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
  return key;
}

// Owns a buffer handed out by the routines.
struct Output {
  // Filled in by the routine through a pointer to this member. Each call allocates a new buffer,
  // so every call needs its own Output; reusing one would lose the earlier buffer.
  uint8_t* data = nullptr;
  // The buffer has to go back to the allocator as an aligned block; delete or free wouldn't match.
  ~Output() { KIV::IAllocator::Instance()->FreeAligned(data, "", 0, "", KIV::kAllocAligned); }
  // The length isn't stored here, so the caller must ask for no more bytes than the routine
  // produced.
  std::vector<uint8_t> Bytes(uint32_t length) const { return std::vector<uint8_t>(data, data + length); }
  Block FirstBlock() const {
    Block block;
    std::memcpy(block.data(), data, 8);
    return block;
  }
};

// The cipher works in place, so the block is taken by value and the caller's plain text can be
// used again.
Block Enciphered(Block block, const Key& key) {
  XteaEncipherBlock(block.data(), key.data());
  return block;
}

}  // namespace

// The published vector is given on big-endian words: feeding the byte-swapped words through the
// little-endian routine must give the byte-swapped published result.
TEST(XteaBlockTest, AgreesWithThePublishedVector) {
  Key swappedKey;
  // Reverses the bytes within each four-byte word: i = 0 gives 3, i = 1 gives 2 and i = 4 gives 7,
  // so the key becomes 3, 2, 1, 0, 7, 6, 5, 4 and so on.
  for (int i = 0; i < 16; ++i) swappedKey[i] = static_cast<uint8_t>((i & ~3) + 3 - (i & 3));
  const Block swappedPlain = {0x44, 0x43, 0x42, 0x41, 0x48, 0x47, 0x46, 0x45};
  const Block swappedCipher = {0xD0, 0xF3, 0x7D, 0x49, 0xB5, 0x2C, 0x61, 0x72};  // 497DF3D0 72612CB5
  EXPECT_EQ(Enciphered(swappedPlain, swappedKey), swappedCipher);

  // The same key and block bytes read as little-endian words.
  const Block plain = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
  const Block cipher = {0xCA, 0xE7, 0x69, 0x7E, 0x00, 0x6E, 0xE9, 0x21};
  Block block = Enciphered(plain, SequenceKey());
  EXPECT_EQ(block, cipher);
  XteaDecipherBlock(block.data(), SequenceKey().data());
  EXPECT_EQ(block, plain);
}

TEST(XteaBufferTest, PaddingAndLengths) {
  const Key key = SequenceKey();
  const uint8_t text[13] = {'t', 'h', 'i', 'r', 't', 'e', 'e', 'n', ' ', 'b', 'y', 't', 'e'};
  Output out;
  // 13 bytes are rounded up to the next multiple of 8, which is 16.
  ASSERT_EQ(XteaEncipherBuffer(text, 13, key.data(), 0, &out.data), 16u);
  ASSERT_NE(out.data, nullptr);
  // The second block held bytes 8..12 followed by three zeros before it was enciphered.
  Block second;
  std::memcpy(second.data(), out.data + 8, 8);
  // In mode 0 every block uses the key unchanged, so the second block can be deciphered without
  // the first.
  XteaDecipherBlock(second.data(), key.data());
  EXPECT_EQ(second, (Block{' ', 'b', 'y', 't', 'e', 0, 0, 0}));

  Output empty;
  // A null input is accepted with length 0; the returned length is 0 as well.
  EXPECT_EQ(XteaEncipherBuffer(nullptr, 0, key.data(), 1, &empty.data), 0u);
  EXPECT_NE(empty.data, nullptr) << "an empty input still gets a buffer";

  Output whole;
  EXPECT_EQ(XteaEncipherBuffer(text, 8, key.data(), 0, &whole.data), 8u) << "whole blocks are not padded";
}

// 21 bytes become 24, and deciphering returns all 24 with the zeros still in place, so a caller
// has to keep the original length itself.
TEST(XteaBufferTest, RoundTripsOnlyInTheSameMode) {
  const Key key = SequenceKey();
  std::vector<uint8_t> input(21);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> padded = input;
  padded.resize(24, 0);
  // Mode 0x80 has its lowest bit clear and still doesn't open with mode 0, so the mode can't be a
  // flag in bit 0.
  for (uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{0x80}}) {
    Output sealed, opened, crossed;
    const uint32_t length = XteaEncipherBuffer(input.data(), 21, key.data(), mode, &sealed.data);
    ASSERT_EQ(length, 24u);
    XteaDecipherBuffer(sealed.data, length, key.data(), mode, &opened.data);
    EXPECT_EQ(opened.Bytes(24), padded) << "mode " << int(mode);
    XteaDecipherBuffer(sealed.data, length, key.data(), mode == 0 ? 1 : 0, &crossed.data);
    EXPECT_NE(crossed.Bytes(24), padded) << "mode " << int(mode);
  }
}

// Block i is enciphered with both counters advanced by i + 1; equal blocks therefore differ.
TEST(XteaBufferTest, CounterModeAdvancesBothCountersPerBlock) {
  const Key key = KeyOfWords(10, 0, 20, 0);
  const Block plain = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t input[16];
  std::memcpy(input, plain.data(), 8);
  std::memcpy(input + 8, plain.data(), 8);
  Output out;
  ASSERT_EQ(XteaEncipherBuffer(input, 16, key.data(), 1, &out.data), 16u);
  Block first, second;
  std::memcpy(first.data(), out.data, 8);
  std::memcpy(second.data(), out.data + 8, 8);
  EXPECT_NE(first, second);
  // Words 0 and 1 form one 64-bit counter and words 2 and 3 the other, low word first. Both are
  // advanced before the first block too, so 10 and 20 become 11 and 21 for block 0 and 12 and 22
  // for block 1.
  EXPECT_EQ(first, Enciphered(plain, KeyOfWords(11, 0, 21, 0)));
  EXPECT_EQ(second, Enciphered(plain, KeyOfWords(12, 0, 22, 0)));
  EXPECT_EQ(key, KeyOfWords(10, 0, 20, 0)) << "the caller's key is left alone";

  Output plainMode;
  XteaEncipherBuffer(input, 16, key.data(), 0, &plainMode.data);
  // Mode 0 leaves the counters alone: the first block is enciphered with the key exactly as given.
  EXPECT_EQ(plainMode.FirstBlock(), Enciphered(plain, key));
}

// A single block is enough, since the counters advance before it. In the second case, low word
// 0xFFFFFFFF with high word 7 becomes 0 with 8; in the first, all 64 bits are set and wrap to zero
// without carrying into the other counter, which only goes from 5 to 6.
TEST(XteaBufferTest, CountersCarryAndWrapApart) {
  const Block plain = {9, 8, 7, 6, 5, 4, 3, 2};
  struct Case {
    Key start;
    Key firstBlockKey;
  };
  const Case cases[] = {
      {KeyOfWords(0xFFFFFFFF, 0xFFFFFFFF, 5, 6), KeyOfWords(0, 0, 6, 6)},  // low wraps, high untouched by it
      {KeyOfWords(0xFFFFFFFF, 7, 0xFFFFFFFF, 9), KeyOfWords(0, 8, 0, 10)},  // carries into the high words
      {KeyOfWords(1, 2, 0xFFFFFFFF, 0xFFFFFFFF), KeyOfWords(2, 2, 0, 0)},   // high wraps, low untouched
  };
  for (const Case& c : cases) {
    Output out;
    XteaEncipherBuffer(plain.data(), 8, c.start.data(), 1, &out.data);
    EXPECT_EQ(out.FirstBlock(), Enciphered(plain, c.firstBlockKey));
  }
}

// 20 bytes are two whole blocks and four left over. The blocks are checked against the
// single-block routine, and bytes 16 to 19 have to come out as they went in.
TEST(XteaBufferTest, DecipherLeavesAPartialBlockAsItIs) {
  const Key key = SequenceKey();
  uint8_t input[20];
  for (int i = 0; i < 20; ++i) input[i] = static_cast<uint8_t>(0xA0 + i);
  Output out;
  XteaDecipherBuffer(input, 20, key.data(), 0, &out.data);
  ASSERT_NE(out.data, nullptr);
  for (int block = 0; block < 2; ++block) {
    Block expected;
    std::memcpy(expected.data(), input + block * 8, 8);
    XteaDecipherBlock(expected.data(), key.data());
    EXPECT_EQ(0, std::memcmp(out.data + block * 8, expected.data(), 8)) << "block " << block;
  }
  EXPECT_EQ(0, std::memcmp(out.data + 16, input + 16, 4));
}
