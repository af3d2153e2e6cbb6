// Track-map descriptions from any bytes: the input becomes the body of the "TrackMap" section of the
// map file a track map reads (first byte: 0 writes it raw, else after a "[TrackMap]" header), then
// the map is set up and placed for a few frames over a race of three riders at fixed points. Nothing
// may crash or hang, and no dot may be placed at a position that is no number.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/MixerFileSystem.h"
#include "widgets/hud/TrackMapBehaviour.h"
#include "widgets/tests/HudTestSupport.h"

namespace {
bool g_ready = false;
// The map file, in a folder of its own (the working folder stays where the fuzzer keeps its corpus).
std::string g_mapFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  // Removed again when the process ends.
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_trackmap_fuzz");
  if (folder.empty()) std::abort();
  g_mapFile = folder + "/Map.ini";
  g_ready = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_ready) LLVMFuzzerInitialize(nullptr, nullptr);
  if (size == 0) return 0;
  {
    std::ofstream out(g_mapFile, std::ios::binary | std::ios::trunc);
    if (data[0] != 0) out << "[TrackMap]\n";
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  hudtest::HudRace race(3);
  race.SetLocalHuman(0);
  for (int i = 0; i < 3; ++i) race.vehicles[i]->MoveTo({100.0f * float(i), 3.0f, -50.0f * float(i)});
  Widgets::Widget widget("Map", nullptr);
  for (const char* name : {"MOV_Dot_00", "MOV_Dot_01", "MOV_Dot_02"}) widget.AddChild(new Widgets::Widget(name, nullptr));
  auto* map = new Widgets::TrackMapBehaviour("map", nullptr);
  if (!widget.AddChild(map)) {
    delete map;
    return 0;
  }
  map->SetOpponentColoured((data[0] & 1) != 0);
  map->mapFile.Set(g_mapFile.c_str());
  for (int frame = 0; frame < 4; ++frame) map->Update(1.0f / 60.0f);
  for (int i = 0; i < map->GetDotCount(); ++i) {
    const KIV::GVector2 p = map->GetDot(i)->GetPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
  }
  return 0;
}
