// Fuzz target: animation projects. The input holds a project's start script and the bytes of the
// kit files it may list (an actor, three motions, a motion set, a blend setup), each part a 32-bit
// little-endian length and its bytes; a part cut short takes what is left and missing parts write
// no file. The project is read and loaded in the kit (with the actor as master actor when the first
// byte is odd), then cleared.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimationKit.h"

namespace {

const char* const kFiles[] = {"P/Rider.xac", "P/Stand.xsm", "P/RideCenter.xsm", "P/Fall.xsm", "P/Rider.mos", "P/Rider.xbs"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

std::vector<std::string> Parts(const uint8_t* data, size_t size) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (parts.size() < kFileCount + 1 && at + 4 <= size) {
    uint32_t length = 0;
    std::memcpy(&length, data + at, 4);
    at += 4;
    const size_t take = length < size - at ? length : size - at;
    parts.emplace_back(reinterpret_cast<const char*>(data + at), take);
    at += take;
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    fuzzsupport::TempFolderScope folder("zeph_akp_fuzz");
    fuzzsupport::StartFileLayer();
    return GCLib::InitAnimationKit(1024 * 1024);
  }();
  if (!started || size > (1u << 20)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_akp_fuzz");
  if (!folder.ok()) return 0;
  const std::vector<std::string> parts = Parts(data, size);
  const std::string script = parts.empty() ? std::string() : parts[0];
  fuzzsupport::WriteHostFile("P/p.akp", "[General]\nstartScript = " + script + "\n");
  for (size_t i = 0; i < kFileCount; ++i) {
    fuzzsupport::WriteHostFile(kFiles[i], i + 1 < parts.size() ? parts[i + 1] : std::string(), true);
  }
  GCLib::AKITProject project;
  if (project.ReadProjectFile("P\\p.akp", nullptr)) {
    project.Load((data[0] & 1) != 0 ? "rider.XAC" : nullptr);  // with or without a master actor
  }
  project.Clear();
  fuzzsupport::ResetFileLayer();
  return 0;
}
