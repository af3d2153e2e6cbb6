// The Huffman coder: the built-in tree, coding sizes and bit order, counting, tie-breaks, the
// frequency table and file layout, and the refusals on bad coded input.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "animation/mcore/Memory.h"
#include "animation/mcore/Stream.h"
#include "animation/wavelet/HuffmanCompressor.h"
#include "platform/kiv/files/FileSystem.h"
#include "platform/kiv/tests/TempFolderTest.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::HuffmanCompressor;
using AnimKitSamples::KitScope;

// Owned copy of one coded stream, so a test can alter or cut the bytes after the coder's own
// buffer has been freed.
struct Coded {
  std::vector<uint8_t> bytes;
};

// Compress hands back a buffer that the caller owns, so the bytes are copied out and the buffer is
// released with MCore::Free. Pass rebuild as true when the coder has no tree yet; with false a
// coder without a tree fails. EXPECT_TRUE does not stop the helper, so after a failure it goes on
// with whatever out and size hold, which start as null and 0.
Coded CompressWith(HuffmanCompressor& coder, const std::vector<uint8_t>& data, bool rebuild = false) {
  uint8_t* out = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(coder.Compress(data.data(), static_cast<uint32_t>(data.size()), &out, &size, rebuild));
  Coded c;
  c.bytes.assign(out, out + size);
  MCore::Free(out);
  return c;
}

std::vector<uint8_t> DecompressWith(const HuffmanCompressor& coder, const std::vector<uint8_t>& coded,
                                    uint32_t capacity) {
  // One spare byte keeps out.data() a real address when capacity is 0. Decompress is still told
  // the true capacity, so it may not use that byte.
  std::vector<uint8_t> out(capacity ? capacity : 1);
  uint32_t written = 0;
  EXPECT_TRUE(coder.Decompress(coded.data(), static_cast<uint32_t>(coded.size()), out.data(), capacity, &written));
  // Trimming to the written count lets a comparison with the input check the length as well as the
  // values.
  out.resize(written);
  return out;
}

// The kit is declared before the coder, so it is constructed first and destroyed last, and the
// coder lives wholly inside its scope.
class BuiltInCoder : public ::testing::Test {
 protected:
  // The 258 symbols are the 256 byte values, then 256 for a run of four of the most frequent byte,
  // then 257 for the end of the stream.
  void SetUp() override { coder.InitFromFrequencies(HuffmanCompressor::kDefaultFrequencies, 258); }
  KitScope kit;
  HuffmanCompressor coder;
};

TEST_F(BuiltInCoder, TreeHasItsFixedShapeAndCodeLengths) {
  // Joining 258 leaves pairwise takes 257 parents, 515 nodes in all. Parents are appended after
  // the leaves, so the root comes last, at index 514.
  EXPECT_EQ(coder.GetNodes().GetLength(), 515u);
  EXPECT_EQ(coder.GetRoot(), 514);
  EXPECT_EQ(coder.GetMostFrequentByte(), 0);
  EXPECT_EQ(coder.GetCodes()[0].length, 3);
  EXPECT_EQ(coder.GetCodes()[256].length, 3);
  EXPECT_EQ(coder.GetCodes()[256].value, 0);
  EXPECT_EQ(coder.GetCodes()[257].length, 11);
  // 99 lies above the code lengths expected here, so the first code replaces it.
  uint32_t shortest = 99, longest = 0;
  for (const auto& c : coder.GetCodes()) {
    shortest = std::min<uint32_t>(shortest, c.length);
    longest = std::max<uint32_t>(longest, c.length);
  }
  EXPECT_EQ(shortest, 3u);
  EXPECT_EQ(longest, 11u);
  // Both arrays move to their category once the coder is reset.
  EXPECT_EQ(coder.GetNodes().GetMemoryCategory(), 25);
  EXPECT_EQ(MCore::GetBlockCategory(coder.GetCodes().GetPtr()), 25);
  // Rebuilding from the same table gives the same tree.
  HuffmanCompressor again;
  again.InitFromFrequencies(HuffmanCompressor::kDefaultFrequencies, 258);
  for (uint32_t s = 0; s < 258; ++s) {
    EXPECT_EQ(again.GetCodes()[s].bits, coder.GetCodes()[s].bits) << s;
  }
}

TEST_F(BuiltInCoder, CodedSizesFollowTheRunRule) {
  struct Case {
    uint32_t zeros;
    uint32_t bits;  // run symbols and byte symbols at 3 bits each, plus the end symbol's 11
  };
  // Four zeros code smaller than three: one run symbol and the end make 14 bits, or 2 bytes, while
  // three byte symbols and the end make 20 bits, or 3 bytes. Empty input still costs the end
  // symbol's 11 bits, which is 2 bytes.
  const Case cases[] = {{0, 11}, {3, 3 * 3 + 11}, {4, 3 + 11}, {5, 3 + 3 + 11}, {8, 3 + 3 + 11}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> data(c.zeros, 0);
    // Rounds up to whole bytes: 17 bits for five zeros give (17 + 7) / 8 = 3.
    const uint32_t bytes = (c.bits + 7) / 8;
    EXPECT_EQ(coder.CalcCompressedSize(data.data(), c.zeros), bytes) << c.zeros;
    const Coded coded = CompressWith(coder, data);
    EXPECT_EQ(coded.bytes.size(), bytes) << c.zeros;
    EXPECT_EQ(coder.CalcDecompressedSize(coded.bytes.data(), bytes), c.zeros);
    EXPECT_EQ(DecompressWith(coder, coded.bytes, c.zeros), data);
  }
}

TEST_F(BuiltInCoder, BitsGoRootFirstFromTheLowBitAndPaddingIsIgnored) {
  const Coded coded = CompressWith(coder, {0});
  const HuffmanCompressor::Code zero = coder.GetCode(0);
  const HuffmanCompressor::Code end = coder.GetCode(257);
  uint32_t expected = 0, pos = 0;
  // Bit length - 1 of a code is the branch taken at the root, and it goes to the lowest free bit
  // of the stream. The byte's 3 bits fill positions 0 to 2 and the end symbol's 11 fill 3 to 13.
  // The counter k is signed so that the loop can stop below 0.
  for (int k = zero.length - 1; k >= 0; --k) expected |= ((zero.bits >> k) & 1u) << pos++;
  for (int k = end.length - 1; k >= 0; --k) expected |= ((end.bits >> k) & 1u) << pos++;
  ASSERT_EQ(coded.bytes.size(), 2u);
  EXPECT_EQ(coded.bytes[0] | (coded.bytes[1] << 8), expected);
  // The end symbol closes decoding mid-byte: the remaining high bits do not matter.
  std::vector<uint8_t> padded = coded.bytes;
  // Stream bits 14 and 15 are bits 6 and 7 of the second byte, hence the mask 0xC0.
  padded[1] |= 0xC0;  // bits 14 and 15
  EXPECT_EQ(DecompressWith(coder, padded, 1), std::vector<uint8_t>{0});
}

TEST_F(BuiltInCoder, DecodingRefusesOverflowTruncationAndAMissingTree) {
  // 7 is not the most frequent byte of the built-in tree, which is 0, so these are 40 separate
  // symbols with no runs. A capacity of 39 is therefore exactly one byte short.
  const std::vector<uint8_t> data(40, 7);
  const Coded coded = CompressWith(coder, data);
  std::vector<uint8_t> out(64);
  uint32_t written = 0;
  EXPECT_FALSE(coder.Decompress(coded.bytes.data(), uint32_t(coded.bytes.size()), out.data(), 39, &written));
  // A refused call may already have decoded part of the data. The test requires just that the
  // count stays within the capacity.
  EXPECT_LE(written, 39u);
  // Without its last byte the stream has no end symbol.
  const uint32_t shorter = uint32_t(coded.bytes.size() - 1);
  EXPECT_EQ(coder.CalcDecompressedSize(coded.bytes.data(), shorter), HuffmanCompressor::kInvalidSize);
  EXPECT_FALSE(coder.Decompress(coded.bytes.data(), shorter, out.data(), 64, &written));
  EXPECT_EQ(coder.CalcDecompressedSize(nullptr, 0), HuffmanCompressor::kInvalidSize);

  HuffmanCompressor empty;
  uint8_t* buffer = nullptr;
  // With rebuild false there is no tree to code with. The call must fail without allocating, so
  // there is nothing to free here.
  EXPECT_FALSE(empty.Compress(data.data(), 40, &buffer, nullptr, false));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_FALSE(empty.Decompress(coded.bytes.data(), uint32_t(coded.bytes.size()), out.data(), 64, &written));
  EXPECT_EQ(empty.CalcDecompressedSize(coded.bytes.data(), uint32_t(coded.bytes.size())),
            HuffmanCompressor::kInvalidSize);
}

TEST(HuffmanCounting, RunsOfTheMostFrequentByteBecomeTheRunSymbol) {
  KitScope kit;
  HuffmanCompressor coder;
  coder.Reset();
  const uint8_t data[] = {65, 65, 65, 65, 66};
  // The four 65s become one run symbol, so byte 65 itself ends at frequency 0. The end symbol is
  // counted once although it is not in the data.
  coder.CountFrequencies(data, 5);
  EXPECT_EQ(coder.GetMostFrequentByte(), 65);
  EXPECT_EQ(coder.GetNodes()[65].frequency, 0u);
  EXPECT_EQ(coder.GetNodes()[66].frequency, 1u);
  EXPECT_EQ(coder.GetNodes()[256].frequency, 1u);
  EXPECT_EQ(coder.GetNodes()[257].frequency, 1u);
  // Among bytes reaching the same count the first to reach it wins.
  coder.Reset();
  // Both values occur twice, but 3 reaches two at the third byte and 9 at the fourth.
  const uint8_t tie[] = {9, 3, 3, 9};
  coder.CountFrequencies(tie, 4);
  EXPECT_EQ(coder.GetMostFrequentByte(), 3);
  coder.Reset();
  coder.CountFrequencies(nullptr, 0);
  EXPECT_EQ(coder.GetMostFrequentByte(), HuffmanCompressor::kNone);
}

// Tie-breaking has to be fixed because the saved table holds frequencies and no tree: a reader
// that joined equal nodes in another order would get other codes for the same table.
TEST(HuffmanCounting, EqualFrequenciesPutTheLowerIndexLeft) {
  KitScope kit;
  HuffmanCompressor coder;
  coder.Reset();
  coder.BuildTree();
  // All bytes at 0, the end symbol at 1: the first parent joins leaves 0 and 1.
  const auto& nodes = coder.GetNodes();
  EXPECT_EQ(nodes.GetLength(), 515u);
  // Index 258 is the first one after the leaves, so it is the first parent made.
  EXPECT_EQ(nodes[258].left, 0);
  EXPECT_EQ(nodes[258].right, 1);
  EXPECT_EQ(nodes[0].parent, 258);
  EXPECT_EQ(nodes[258].isLeaf, 0);
  // Every symbol has a code, zero frequency or not.
  for (uint32_t s = 0; s < 258; ++s) EXPECT_GT(coder.GetCodes()[s].length, 0) << s;
}

TEST(HuffmanCounting, RandomDataRoundTripsWithARebuiltTree) {
  KitScope kit;
  // The fixed seed makes mt19937 give the same data on each run.
  std::mt19937 random(85);
  for (uint32_t length : {1u, 255u, 256u, 4096u}) {
    std::vector<uint8_t> data(length);
    // About one byte in seven is forced to zero, which skews the frequencies and gives runs of
    // zeros a chance in the longest input.
    for (auto& b : data) b = static_cast<uint8_t>(random() % 7 == 0 ? 0 : random());
    HuffmanCompressor coder;
    const Coded coded = CompressWith(coder, data, true);
    // The size can be calculated here because CompressWith has just built the coder's tree from
    // this data.
    EXPECT_EQ(coded.bytes.size(), coder.CalcCompressedSize(data.data(), length));
    EXPECT_EQ(DecompressWith(coder, coded.bytes, length), data) << length;
  }
}

TEST(HuffmanTable, SavesBigEndianAndLoadRebuildsTheSameTree) {
  KitScope kit;
  HuffmanCompressor coder;
  coder.InitFromFrequencies(HuffmanCompressor::kDefaultFrequencies, 258);
  MCore::MemoryStream stream;
  ASSERT_TRUE(coder.SaveFrequencies(stream));
  // 258 frequencies of 4 bytes each.
  ASSERT_EQ(stream.GetFileSize(), 1032u);
  const uint8_t* bytes = stream.GetData();
  // 213661 is 0x0003429D, so the file starts with the bytes 00 03 42 9D, highest first.
  EXPECT_EQ(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3], 213661);
  EXPECT_EQ(bytes[1031], 1);  // the end symbol's frequency, last and lowest byte
  // Saving leaves the position at the end of the stream, so it must go back before loading.
  stream.Seek(0);
  HuffmanCompressor loaded;
  ASSERT_TRUE(loaded.LoadFrequencies(stream));
  EXPECT_EQ(loaded.GetRoot(), 514);
  EXPECT_EQ(loaded.GetMostFrequentByte(), 0);
  for (uint32_t s = 0; s < 258; ++s) EXPECT_EQ(loaded.GetCodes()[s].bits, coder.GetCodes()[s].bits);

  MCore::MemoryStream shortStream;
  shortStream.Write(bytes, 1031);
  shortStream.Seek(0);
  EXPECT_FALSE(loaded.LoadFrequencies(shortStream));
  // This coder held a complete tree from the load above. A failed load must drop it, so that later
  // calls cannot code with a stale table.
  EXPECT_FALSE(loaded.HasTree());
}

TEST(HuffmanTable, StreamCountingDetectsRunsOnlyInsideBlocks) {
  KitScope kit;
  // A run of four zeros across the block boundary at 256 is counted as bytes.
  std::vector<uint8_t> data(300, 1);
  // Zeros sit at 0, 1, 254 and 255 in the first block and at 256 and 257 in the second, so neither
  // block has four in a row and all six count as single bytes.
  data[254] = data[255] = data[256] = data[257] = 0;
  data[0] = data[1] = 0;  // zero leads the first block's counts... still fewer than ones
  MCore::MemoryStream stream(data.data(), uint32_t(data.size()));
  HuffmanCompressor coder;
  coder.Reset();
  coder.CountFrequenciesFromStream(stream, false);
  uint64_t total = 0;
  for (uint32_t s = 0; s < 256; ++s) total += coder.GetNodes()[s].frequency;
  // A run symbol stands for four bytes, so single counts plus four times the runs must account for
  // all 300 bytes, however they were split.
  EXPECT_EQ(total + 4 * coder.GetNodes()[256].frequency, 300u);
  EXPECT_EQ(coder.GetNodes()[0].frequency, 6u);
  EXPECT_EQ(coder.GetMostFrequentByte(), 1);
  EXPECT_GT(coder.GetNodes()[256].frequency, 0u);  // runs of ones inside the blocks
}

class HuffmanFiles : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on the
    // mounted file system.
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    EnterTempFolder("/tmp/zeph_huffman_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }
  KitScope kit;
};

TEST_F(HuffmanFiles, FileLayoutIsTableLengthAndStream) {
  std::string content;
  // Neighbouring bytes always differ, so no runs form and the table holds plain byte counts.
  for (int i = 0; i < 1000; ++i) content.push_back(static_cast<char>(i % 13 == 0 ? 0 : 'a' + i % 5));
  Write("plain.bin", content);
  HuffmanCompressor coder;
  uint32_t plainSize = 0, codedSize = 0;
  ASSERT_TRUE(coder.CompressFile("plain.bin", "coded.bin", &plainSize, &codedSize, true));
  EXPECT_EQ(plainSize, 1000u);
  const std::string coded = ReadHost("coded.bin");
  // The reported coded size is four bytes less than the file's size; DecompressFile reports the
  // same figure below.
  ASSERT_EQ(coded.size(), codedSize + 4u);
  // Read as unsigned, so that bytes of 0x80 and above are not sign-extended in the shifts.
  const auto* b = reinterpret_cast<const uint8_t*>(coded.data());
  EXPECT_EQ(uint32_t(b[1032] << 24 | b[1033] << 16 | b[1034] << 8 | b[1035]), 1000u);
  // The entry for 'a' (97) starts at byte 388. Its 184 occurrences fit in the low two bytes, at
  // 390 and 391.
  EXPECT_EQ(uint32_t(b[4 * 'a' + 3] | b[4 * 'a' + 2] << 8), coder.GetNodes()['a'].frequency);

  HuffmanCompressor reader;
  uint32_t readSize = 0;
  ASSERT_TRUE(reader.DecompressFile("coded.bin", "back.bin", &readSize));
  EXPECT_EQ(readSize, codedSize);
  EXPECT_EQ(ReadHost("back.bin"), content);
}

TEST_F(HuffmanFiles, DecompressingRefusesBadFiles) {
  Write("plain.bin", std::string(200, 'x'));
  HuffmanCompressor coder;
  ASSERT_TRUE(coder.CompressFile("plain.bin", "coded.bin", nullptr, nullptr, true));
  std::string coded = ReadHost("coded.bin");
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string bigLength = coded;
  // The stored length is 200, so the new top byte turns it into 0x7F0000C8, over two billion,
  // while the stream itself stays intact.
  bigLength[1032] = '\x7f';  // a stored length the stream cannot produce
  std::string truncated = coded.substr(0, coded.size() - 1);
  // A stream cut before its end symbol sizes as "invalid" (all ones): a stored length of all ones
  // must not pass for it (it would ask for a 4 GB buffer).
  std::string allOnesLength = truncated;
  for (int i = 1032; i < 1036; ++i) allOnesLength[i] = '\xff';
  const Case cases[] = {{"length", bigLength},
                        {"truncated", truncated},
                        {"truncated, all-ones length", allOnesLength},
                        {"table only", coded.substr(0, 1032)},
                        {"short table", coded.substr(0, 100)}};
  for (const Case& c : cases) {
    Write("bad.bin", c.bytes);
    // A fresh reader for each case, so no tree from an earlier file can help it.
    HuffmanCompressor reader;
    EXPECT_FALSE(reader.DecompressFile("bad.bin", "out.bin", nullptr)) << c.name;
  }
  EXPECT_FALSE(coder.DecompressFile("missing.bin", "out.bin", nullptr));
  EXPECT_FALSE(coder.CompressFile("missing.bin", "out2.bin", nullptr, nullptr, true));
}

}  // namespace
