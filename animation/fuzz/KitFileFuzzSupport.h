#pragma once
// What the kit-file fuzz targets share: the kit started once with its log silenced, the input taken
// as it is or as a well-formed file mutated at input-chosen places, and the file-type probe.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "kiv/files/FileSystem.h"

namespace kitfuzz {

using WellFormedFile = std::vector<uint8_t> (*)(bool big, uint32_t variant);

class Quiet : public MCore::LogCallback {
 public:
  void Log(const char*, MCore::LogLevel) override {}
};

inline void Start() {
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
inline std::vector<uint8_t> Input(const uint8_t* data, size_t size, WellFormedFile WellFormed) {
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

inline void CheckFileType(const std::vector<uint8_t>& file, const char* path) {
  if (FILE* f = std::fopen(path, "wb")) {
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    AnimKit::GetImporter()->DetermineFileType(path);
    std::remove(path);
  }
}

}  // namespace kitfuzz
