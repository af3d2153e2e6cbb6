// Fuzz target: motion set files through the importer, either the raw input or a well-formed file
// (a root, a child naming it, an orphan naming no set) written in either byte order and then mutated
// at input-chosen places; every set read is then destroyed through the motion manager.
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
  AnimKit::MotionSet* set =
      AnimKit::GetImporter()->LoadMotionSetFromMemory(file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()));
  if (set && set->GetParentSet()) {
    __builtin_trap();  // the result is always a root
  }
  AnimKit::GetMotionManager()->Clear(true);
  CheckFileType(file, "motion_set_fuzz.bin");
  return 0;
}
