// Fuzz target: wavelet motion files through the importer, either the raw input or a well-formed
// wavelet motion (compressed from a keyframed one by the kit) written in either byte order and then
// mutated at input-chosen places; what loads is then sampled, which decodes its chunks.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animation/importer/Importer.h"
#include "animation/fuzz/KitFileFuzzSupport.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "kiv/files/FileSystem.h"
#include "animation/actor/Transform.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace {

// Builds a keyframed motion in memory, loads it, compresses it and writes the result as a wavelet
// file. The outcome depends only on byte order and wavelet type, so each of the six combinations
// is made once and kept. Callers get a copy, so mutating it leaves the cached file as it was.
std::vector<uint8_t> WellFormed(bool big, uint32_t variant) {
  static std::vector<uint8_t> files[2][3];
  const uint32_t type = variant % 3;
  std::vector<uint8_t>& cached = files[big ? 1 : 0][type];
  if (!cached.empty()) {
    return cached;
  }
  // This intermediate file uses the writer's default byte order; only the final one follows big.
  AnimKit::KitFileWriter keys;
  keys.MotionHeader(false);
  AnimKit::KitSubMotion a;
  a.name = "Hips";
  a.positionKeys = {{0.0f, {0, 1, 0}}, {1.0f, {0, 2, 0.5f}}};
  a.rotationKeys = {{0.0f, {0, 0, 0, 1}}, {1.0f, {0, 0.6f, 0, 0.8f}}};
  AnimKit::KitSubMotion b;
  b.name = "Spine";
  b.rotationKeys = {{0.0f, {0.1f, 0, 0, 0.99f}}, {0.7f, {0, 0, 0, 1}}};
  AnimKit::WriteSubMotionsChunk(keys, 2, {a, b});
  AnimKit::SkeletalMotion* source = AnimKit::GetImporter()->LoadSkeletalMotionFromMemory(
      keys.Data().data(), static_cast<uint32_t>(keys.Data().size()));
  AnimKit::WaveletSkeletalMotion wavelet("fuzz");
  AnimKit::WaveletCompressionSettings s;
  s.waveletType = type;
  wavelet.InitFromSkeletalMotion(source, &s);
  // No longer needed once compressed: the chunk below is written from wavelet alone.
  delete source;
  AnimKit::KitFileWriter w(big);
  w.MotionHeader(true);
  AnimKit::WriteWaveletChunk(w, wavelet);
  cached = w.Data();
  return cached;
}

std::vector<uint8_t> Input(const uint8_t* data, size_t size) { return kitfuzz::Input(data, size, &WellFormed); }
using kitfuzz::CheckFileType;
using kitfuzz::Start;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  if (size > (1 << 16)) {
    return 0;
  }
  // With an empty input vector the loader is handed a null pointer and size 0, so that case is
  // exercised too.
  const std::vector<uint8_t> file = Input(data, size);
  AnimKit::SkeletalMotionSettings settings;
  settings.forceLoading = true;
  AnimKit::SkeletalMotion* m = AnimKit::GetImporter()->LoadSkeletalMotionFromMemory(
      file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()), &settings);
  if (m) {
    // The loader returns the base type and the input may hold a keyframed motion instead, so the
    // type is checked before the downcast.
    if (m->GetType() == 3) {
      // Decoding every chunk as playback would.
      auto* w = static_cast<AnimKit::WaveletSkeletalMotion*>(m);
      for (uint32_t c = 0; c < w->GetNumChunks(); ++c) {
        AnimKit::DecompressedChunk out;
        // A chunk that does not decompress is passed over, since damaged data is expected here;
        // only decoded chunks are sampled, at their own start time.
        if (w->DecompressChunk(w->GetChunk(c), &out, 0)) {
          AnimKit::Transform t;
          for (uint32_t s = 0; s < w->GetNumSubMotions(); ++s) {
            out.SampleNodeAtTime(s, w->GetChunk(c)->startTime, t);
          }
        }
      }
    }
    delete m;
  }
  // Runs whether or not the motion loaded.
  CheckFileType(file, "wavelet_motion_fuzz.bin");
  return 0;
}
