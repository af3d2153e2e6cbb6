// Fuzz target: random bytes as a coded stream (sizing and decoding with the built-in tree, into an
// output of a capacity taken from the input), as a frequency table, and as a compressed file.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Stream.h"
#include "animation/wavelet/HuffmanCompressor.h"
#include "platform/kiv/files/FileSystem.h"

namespace {

const std::string& WorkFolder() {
  // Removed again when the process ends.
  static const std::string folder = [] {
    const std::string& made = fuzzsupport::ProcessTempFolder("zeph_huffman_fuzz");
    return !made.empty() ? made : std::string("/tmp");
  }();
  return folder;
}

const AnimKit::HuffmanCompressor& BuiltIn() {
  static AnimKit::HuffmanCompressor* coder = [] {
    auto* c = new AnimKit::HuffmanCompressor;
    c->InitFromFrequencies(AnimKit::HuffmanCompressor::kDefaultFrequencies, AnimKit::HuffmanCompressor::kNumSymbols);
    return c;
  }();
  return *coder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = MCore::Initialize() && KIV::IFileSystem::MountDefaultFileSystem();
  if (!ready || size < 1 || size > (1u << 16)) {
    return 0;
  }
  const uint32_t length = static_cast<uint32_t>(size - 1);
  const uint8_t* coded = data + 1;
  const AnimKit::HuffmanCompressor& coder = BuiltIn();

  const uint32_t decodedSize = coder.CalcDecompressedSize(coded, length);
  // Capacity: the sized length, or a random one below or above it.
  const uint32_t capacity = data[0] < 128 && decodedSize != AnimKit::HuffmanCompressor::kInvalidSize
                                ? decodedSize
                                : static_cast<uint32_t>(data[0]) * 64u;
  std::vector<uint8_t> out(capacity + 1);
  uint32_t written = 0;
  const bool decoded = coder.Decompress(coded, length, out.data(), capacity, &written);
  if (written > capacity || (decoded && written != decodedSize)) {
    abort();
  }

  AnimKit::HuffmanCompressor loaded;
  MCore::MemoryStream table(const_cast<uint8_t*>(coded), length);
  if (loaded.LoadFrequencies(table)) {
    const uint32_t rest = table.GetBytesLeft();
    const uint8_t* tail = coded + table.GetPos();
    const uint32_t restSize = loaded.CalcDecompressedSize(tail, rest);
    if (restSize != AnimKit::HuffmanCompressor::kInvalidSize && restSize <= (1u << 22)) {
      std::vector<uint8_t> back(restSize + 1);
      loaded.Decompress(tail, rest, back.data(), restSize, &written);
    }
  }

  const std::string source = WorkFolder() + "/input.huf";
  const std::string dest = WorkFolder() + "/output.bin";
  std::ofstream(source, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(coded), length);
  AnimKit::HuffmanCompressor fileCoder;
  uint32_t codedSize = 0;
  fileCoder.DecompressFile(source.c_str(), dest.c_str(), &codedSize);
  return 0;
}
