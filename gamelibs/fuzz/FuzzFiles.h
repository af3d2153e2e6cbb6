#pragma once
// The fuzz targets that read through the game's file system write each input into a file of one
// temporary folder, made (with the game's file system mounted) on first use.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"

namespace fuzzfiles {

// The input written to `name` in the folder; answers the file's path.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    // Removed again when the process ends.
    const std::string& made = fuzzsupport::ProcessTempFolder("zeph_resources_fuzz");
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    return !made.empty() ? made : std::string("/tmp");
  }();
  const std::string path = folder + "/" + name;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}

}  // namespace fuzzfiles
