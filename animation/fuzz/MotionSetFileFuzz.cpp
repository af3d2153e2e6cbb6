// Fuzz target: motion set files through the importer, either the raw input or a well-formed file
// (a root, a child naming it, an orphan naming no set) written in either byte order and then mutated
// at input-chosen places; every set read is then destroyed through the motion manager.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "kiv/files/FileSystem.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"

namespace {

std::vector<uint8_t> WellFormed(bool big, uint32_t) {
  AnimKit::KitFileWriter w(big);
  w.MotionSetHeader();
  AnimKit::WriteMotionSetChunk(w, {{"A", "", {{"Walk.xsm", "Walk"}, {"Run.xsm", ""}}},
                                   {"B", "a", {{"Fall.xsm", "Fall"}}},
                                   {"C", "Nobody", {}}});
  return w.Data();
}

class Quiet : public MCore::LogCallback {
 public:
  void Log(const char*, MCore::LogLevel) override {}
};

void Start() {
  static bool started = false;
  static Quiet quiet;
  if (!started) {
    KIV::IFileSystem::MountDefaultFileSystem();
    MCore::Initialize();
    MCore::GetLogManager()->RemoveAllCallbacks();
    MCore::GetLogManager()->AddCallback(&quiet, false);
    AnimKit::InitializeAnimKit();
    started = true;
  }
}

// The input itself, or (first byte odd) a well-formed file mutated at input-chosen places and
// possibly cut short.
std::vector<uint8_t> Input(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  if (size > 0 && (data[0] & 1)) {
    file = WellFormed((data[0] & 2) != 0, data[0] >> 2);
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t pos = (static_cast<size_t>(data[i]) | static_cast<size_t>(data[i + 1]) << 8) % file.size();
      file[pos] = data[i + 2];
    }
    if (size > 1 && (data[1] & 0x80)) {
      file.resize(file.size() - data[1] % file.size());
    }
  } else {
    file.assign(data, data + size);
  }
  return file;
}

void CheckFileType(const std::vector<uint8_t>& file, const char* path) {
  if (FILE* f = std::fopen(path, "wb")) {
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    AnimKit::GetImporter()->DetermineFileType(path);
    std::remove(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  if (size > (1 << 16)) {
    return 0;
  }
  const std::vector<uint8_t> file = Input(data, size);
  AnimKit::MotionSet* set =
      AnimKit::GetImporter()->LoadMotionSetFromMemory(file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()));
  if (set && set->GetParentSet()) {
    __builtin_trap();  // the result is always a root
  }
  AnimKit::GetMotionManager()->Clear(true);
  CheckFileType(file, "motion_set_fuzz.bin");
  return 0;
}
