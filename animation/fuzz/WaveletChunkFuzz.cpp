// Fuzz target: wavelet chunks as the importer hands them, with random layouts (samples per chunk,
// track counts, wavelet type, scales) and random coded data, through decompression, sampling and
// two byte-order swaps.
#include <cstdint>
#include <cstring>

#include "animation/actor/Transform.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Memory.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace {

// Copies part of the input, which belongs to the fuzzer, into a block from MCore's allocator. An
// empty part still gets a one-byte block.
uint8_t* CopyBlock(const uint8_t* data, uint32_t size) {
  auto* block = static_cast<uint8_t*>(MCore::Allocate(size ? size : 1, 0));
  if (block && size) std::memcpy(block, data, size);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Initialised on the first input only; if that fails, every input returns at once.
  static const bool ready = MCore::Initialize() && AnimKit::InitializeAnimKit();
  if (!ready || size < 12 || size > (1u << 16)) {
    return 0;
  }
  // Bytes 0 to 3 choose the layout, 4 to 11 are the two scales and the rest is coded data, hence
  // the minimum size of 12.
  const uint32_t samples = 1u << (data[0] % 7);  // 1..64
  const uint32_t rotationTracks = data[1] % 5;
  const uint32_t positionTracks = data[2] % 5;
  const uint32_t type = data[3] % 4;
  float scales[2];
  std::memcpy(scales, data + 4, sizeof(scales));
  const uint32_t rest = static_cast<uint32_t>(size - 12);
  // Divides the coded data between rotation and position. At 255 rotation gets all of it, so split
  // never passes rest: 100 bytes with data[11] = 51 give 20 and 80.
  const uint32_t split = rest ? data[11] * rest / 255u : 0;

  AnimKit::WaveletSkeletalMotion motion("Fuzz");
  motion.SetLayout(type, samples, 0.5f, rotationTracks, positionTracks, 1.0f + (data[3] >> 4), 1.0f);
  for (uint32_t i = 0; i < 4; ++i) {
    auto* sub = new AnimKit::SkeletalSubMotion("Node");
    motion.AddSubMotion(sub);
    AnimKit::WaveletSkeletalMotion::TrackIndices map;
    // Submotions beyond the track count get 0xFFFF: with 2 rotation tracks the four entries are 0,
    // 1, 0xFFFF, 0xFFFF.
    map.rotation = static_cast<uint16_t>(i < rotationTracks ? i : 0xFFFF);
    map.position = static_cast<uint16_t>(i < positionTracks ? i : 0xFFFF);
    motion.GetSubMotionMap().Add(map);
  }
  auto* chunk = new AnimKit::WaveletChunk;
  chunk->rotationScale = scales[0];
  chunk->positionScale = scales[1];
  chunk->SetRotationData(CopyBlock(data + 12, split), split);
  chunk->SetPositionData(CopyBlock(data + 12 + split, rest - split), rest - split);
  motion.AddChunk(chunk);
  motion.SetMaxTime(0.5f);

  AnimKit::DecompressedChunk out;
  motion.DecompressChunk(chunk, &out, 0);
  AnimKit::Transform t;
  // The last round asks for node 4, one past the four submotions, at 0.52, just past the maximum
  // time of 0.5.
  for (uint32_t i = 0; i < 5; ++i) {
    out.SampleNodeAtTime(i, 0.13f * static_cast<float>(i), t);
  }
  motion.SwapChunkDataEndian();
  motion.SwapChunkDataEndian();
  return 0;
}
