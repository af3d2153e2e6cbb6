// Fuzz target: any bytes as a scene descriptor (".scn"): loaded with the race's labels, every path
// resolved, further keys read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/resources/SceneFileTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfiles::WriteInput("Track.scn", data, size);
  ResourceManagement::SceneFileTable table;
  const char* const labels[] = {"EnvFile", "AdjFile", "ScnFile0", "WorldSettings", "CamFile", "PhyFile"};
  for (const char* label : labels) table.AddLabel(label, "xml");
  table.SetGamePath("E:\\Game");
  if (table.LoadFromScene(path.c_str())) {
    char out[261];
    for (const char* label : labels) (void)table.GetPath(label);
    (void)table.GetSceneDatabaseEntry("SkyTexture", out, sizeof(out));
    (void)table.GetSceneDatabaseEntry("ScnFile0", out, 8);
  }
  return 0;
}
