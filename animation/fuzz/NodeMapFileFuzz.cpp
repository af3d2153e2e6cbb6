// Fuzz target: node map files through the importer, either the raw input or a well-formed map
// written in either byte order and then mutated at input-chosen places; a map that loads is saved
// again and read back, which must give the same entries.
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
#include <cstring>

#include "animation/actor/NodeMap.h"

namespace {

std::vector<uint8_t> WellFormed(bool big, uint32_t) {
  AnimKit::KitFileWriter w(big);
  w.NodeMapHeader();
  AnimKit::WriteNodeMapChunk(w, "", {{"L_Arm", "R_Arm"}, {"Head", ""}, {"", "Tail"}});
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
  AnimKit::NodeMapSettings settings;
  settings.loadSourceActor = false;  // a mutated name would only name a missing file
  AnimKit::NodeMap* map = AnimKit::GetImporter()->LoadNodeMapFromMemory(
      file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()), &settings);
  if (map) {
    const char* path = "node_map_fuzz_saved.bin";
    if (map->Save(path, size > 0 && (data[size - 1] & 1))) {
      AnimKit::NodeMap* back = AnimKit::GetImporter()->LoadNodeMapFromFile(path, &settings);
      if (!back || back->GetNumEntries() != map->GetNumEntries() ||
          std::strcmp(back->GetSourceActorFileName(), map->GetSourceActorFileName()) != 0) {
        __builtin_trap();
      }
      for (uint32_t i = 0; i < map->GetNumEntries(); ++i) {
        if (std::strcmp(back->GetFirstName(i), map->GetFirstName(i)) != 0 ||
            std::strcmp(back->GetSecondName(i), map->GetSecondName(i)) != 0) {
          __builtin_trap();
        }
      }
      delete back;
      std::remove(path);
    }
    delete map;
  }
  CheckFileType(file, "node_map_fuzz.bin");
  return 0;
}
