#pragma once
// Byte-stream coder over a code tree of 258 symbols: the 256 byte values, a run symbol standing for
// four copies of the most frequent byte, and an end symbol closing every coded stream. The tree, its
// tie-breaks and the bit order are part of the stored motion format: the same table must give the
// same tree bit for bit.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace MCore {
class Stream;
}

namespace AnimKit {

class HuffmanCompressor {
 public:
  static constexpr uint16_t kNone = 0xFFFF;
  static constexpr uint32_t kNumSymbols = 258;
  static constexpr uint16_t kRunSymbol = 256;
  static constexpr uint16_t kEndSymbol = 257;
  static constexpr uint32_t kMaxNodes = 515;
  static constexpr uint32_t kInvalidSize = 0xFFFFFFFFu;
  static constexpr uint32_t kTableBytes = kNumSymbols * 4;
  // The fixed table the wavelet cache builds its coder from (symbols 0-257).
  static const uint32_t kDefaultFrequencies[kNumSymbols];

  struct Node {
    uint32_t frequency = 0;
    uint16_t left = kNone;
    uint16_t right = kNone;
    uint16_t parent = kNone;
    uint16_t value = 0;
    uint8_t isLeaf = 0;
  };
  struct Code {
    uint8_t value = 0;
    uint8_t length = 0;
    uint32_t bits = 0;  // bit k: the k-th branch from the leaf up, 1 for a right child
  };

  HuffmanCompressor();
  ~HuffmanCompressor();
  HuffmanCompressor(const HuffmanCompressor&) = delete;
  HuffmanCompressor& operator=(const HuffmanCompressor&) = delete;

  void Reset();
  void CountFrequencies(const uint8_t* data, uint32_t length);
  void BuildTree();
  void InitFromFrequencies(const uint32_t* table, uint32_t count);

  uint32_t CalcCompressedSize(const uint8_t* data, uint32_t length) const;
  // Allocates *out (kit allocator, category 0; the caller frees it). False without a tree.
  bool Compress(const uint8_t* data, uint32_t length, uint8_t** out, uint32_t* outSize, bool rebuildTree);
  // Decodes into out (capacity bytes). False without a tree, when the stream would write past the
  // capacity or ends before its end symbol; *outLength holds the bytes written either way.
  bool Decompress(const uint8_t* coded, uint32_t codedLength, uint8_t* out, uint32_t capacity,
                  uint32_t* outLength) const;
  // The bytes the stream decodes to; kInvalidSize when it has no end symbol (or there is no tree).
  uint32_t CalcDecompressedSize(const uint8_t* coded, uint32_t codedLength) const;

  // The code of a symbol by walking from its leaf to the root (bits past 32 are dropped).
  Code GetCode(uint16_t symbol) const;
  uint16_t FindMostFrequentByte() const;

  bool SaveFrequencies(MCore::Stream& stream) const;
  // Fails, leaving no tree, when the stream holds fewer than 1,032 bytes.
  bool LoadFrequencies(MCore::Stream& stream);
  void CountFrequenciesFromStream(MCore::Stream& stream, bool closeAfterwards);
  bool CountFrequenciesFromFile(const char* fileName);

  bool CompressFile(const char* sourceName, const char* destName, uint32_t* uncompressedSize,
                    uint32_t* compressedSize, bool rebuildTree);
  bool DecompressFile(const char* sourceName, const char* destName, uint32_t* compressedSize);

  bool HasTree() const { return m_root != kNone; }
  uint16_t GetRoot() const { return m_root; }
  uint16_t GetMostFrequentByte() const { return m_mostFrequentByte; }
  const MCore::Array<Node>& GetNodes() const { return m_nodes; }
  const MCore::Array<Code>& GetCodes() const { return m_codes; }

 private:
  bool IsRunAt(const uint8_t* data, uint32_t length, uint32_t i) const;
  uint32_t CodeLength(uint16_t symbol) const;

  MCore::Array<Node> m_nodes;
  MCore::Array<Code> m_codes;
  uint16_t m_root = kNone;
  uint16_t m_mostFrequentByte = kNone;
};

}  // namespace AnimKit
