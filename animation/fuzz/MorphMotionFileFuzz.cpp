// Fuzz target: progressive morph motion files through the importer, either the raw input or a
// well-formed motion (information, date, both submotion chunks, an event table) written in either
// byte order and then mutated at input-chosen places; with input-chosen load settings.
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/fuzz/KitFileFuzzSupport.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/motion/PMorphMotion.h"

namespace {

std::vector<uint8_t> WellFormed(bool big, uint32_t variant) {
  AnimKit::KitFileWriter w(big);
  w.MorphMotionHeader();
  AnimKit::WriteMorphMotionInfoChunk(w, 30, "App", "face.max", "Mar 3 2005", "Talk");
  AnimKit::WriteExportDateChunk(w, 2006, 1, 2, 3, 4, 5);
  AnimKit::KitMorphSubMotion a;
  a.name = "Smile";
  a.phonemeSets = variant & 3;
  a.minWeight = variant & 4 ? -1.0f : 0.5f;
  a.keys = {{0.25f, 0}, {1.0f, 65535}, {0.5f, 300}};
  AnimKit::KitMorphSubMotion b;
  b.name = "Blink";
  AnimKit::WriteMorphSubMotionChunk(w, a);
  AnimKit::WriteMorphSubMotionChunk(w, b);
  AnimKit::WriteMorphSubMotionsChunk(w, {b, a, a});
  AnimKit::KitEventTrack t;
  t.events = {{0.5f, 0.6f, "Say", "aa"}};
  AnimKit::WriteEventTableChunk(w, 3, {t});
  AnimKit::WriteMorphSubMotionChunk(w, a);
  return w.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kitfuzz::Start();
  if (size > (1 << 16)) {
    return 0;
  }
  const std::vector<uint8_t> file = kitfuzz::Input(data, size, &WellFormed);
  AnimKit::ProgressiveMorphMotionSettings settings;
  settings.forceLoading = true;
  if (size > 1) {
    settings.loadMotionEvents = (data[size - 1] & 1) != 0;
    settings.autoRegisterEvents = (data[size - 1] & 2) != 0;
    settings.loadMotionInformation = (data[size - 1] & 4) != 0;
    settings.storeFileInformation = (data[size - 1] & 8) != 0;
  }
  AnimKit::PMorphMotion* m = AnimKit::GetImporter()->LoadProgressiveMorphMotionFromMemory(
      file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()), &settings);
  if (m) {
    // What playback relies on: every submotion present, finite times, a finite length.
    for (uint32_t i = 0; i < m->GetNumSubMotions(); ++i) {
      const AnimKit::PMorphSubMotion* s = m->GetSubMotion(i);
      if (!s) __builtin_trap();
      for (uint32_t k = 0; k < s->GetNumKeys(); ++k) {
        if (!std::isfinite(s->GetKey(k).time)) __builtin_trap();
      }
      s->SampleWeight(0.3f);
    }
    if (!std::isfinite(m->GetMaxTime())) __builtin_trap();
    delete m;
  }
  kitfuzz::CheckFileType(file, "morph_motion_file_fuzz.bin");
  return 0;
}
