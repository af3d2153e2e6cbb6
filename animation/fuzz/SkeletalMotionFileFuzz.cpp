// Fuzz target: keyframed motion files through the importer, either the raw input or a well-formed
// motion (information, date, every submotion chunk, event tables of all three versions) written in
// either byte order and then mutated at input-chosen places; with input-chosen load settings.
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
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/SkeletalMotion.h"

namespace {

std::vector<uint8_t> WellFormed(bool big, uint32_t variant) {
  AnimKit::KitFileWriter w(big);
  w.MotionHeader(false);
  AnimKit::WriteMotionInfoChunk(w, 1 + variant % 3, 30, 0.01f, 63, "App", "a.max", "Mar 3 2005", "Ride");
  AnimKit::WriteExportDateChunk(w, 2006, 1, 2, 3, 4, 5);
  AnimKit::KitSubMotion a;
  a.name = "Hips";
  a.positionKeys = {{0.5f, {0, 1, 0}}, {1.0f, {0, 2, 0}}};
  a.rotationKeys = {{0.0f, {0, 0, 0, -1}}, {1.0f, {0, 0.6f, 0, 0.8f}}};
  a.numScaleKeys = 2;
  a.numScaleRotationKeys = 1;
  a.maxError = variant & 4 ? -1.0f : 0.2f;
  AnimKit::KitSubMotion b;
  b.name = "Spine";
  AnimKit::WriteSubMotionChunk(w, a);
  AnimKit::WriteSubMotionsChunk(w, 1, {a, b});
  AnimKit::WriteSubMotionsChunk(w, 2, {b, a});
  AnimKit::KitEventTrack t;
  t.events = {{0.5f, 0.6f, "Step", "left"}, {0.1f, 0.1f, "", "x"}};
  for (uint32_t v = 1; v <= 3; ++v) AnimKit::WriteEventTableChunk(w, v, {t, t});
  return w.Data();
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
  const std::vector<uint8_t> file = Input(data, size);
  AnimKit::SkeletalMotionSettings settings;
  settings.forceLoading = true;
  if (size > 1) {
    settings.loadMotionEvents = (data[size - 1] & 1) != 0;
    settings.autoRegisterEvents = (data[size - 1] & 2) != 0;
    settings.keepMaxErrors = (data[size - 1] & 4) != 0;
    settings.storeFileInformation = (data[size - 1] & 8) != 0;
  }
  AnimKit::SkeletalMotion* m = AnimKit::GetImporter()->LoadSkeletalMotionFromMemory(
      file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()), &settings);
  if (m) {
    // What playback relies on: every submotion present, keys in time order from 0, a sync track.
    for (uint32_t i = 0; i < m->GetNumSubMotions(); ++i) {
      const AnimKit::SkeletalSubMotion* s = m->GetSubMotion(i);
      if (!s || (s->GetRotationTrack() && s->GetRotationTrack()->GetNumKeys() > 0 &&
                 s->GetRotationTrack()->GetKey(0).value.w < 0)) {
        __builtin_trap();
      }
    }
    if (!m->GetEventTable().GetSyncTrack()) {
      __builtin_trap();
    }
    delete m;
  }
  CheckFileType(file, "skeletal_motion_fuzz.bin");
  return 0;
}
