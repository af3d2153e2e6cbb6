// Fuzz target of the race camera files: the input is cut into the nine files the race camera holder
// reads (main record, game cameras, split-screen game cameras, extra behaviours, TV near-plane
// adjuster, TV extra behaviours, extra cameras, smoothing rules, the track's TV file), each written as
// XML text (an empty part leaves its file out). The holder loads them for one or two views (the
// first byte's low bit), runs twelve frames on a world with its viewports' cameras, cycles the game
// cameras and switches to the replay cameras, and releases everything. Nothing may crash, hang or
// leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cameralib/race/RaceViewManager.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/Camera.h"
#include "renderlib/world/Base3dWorld.h"

namespace {

const char* const kRaceCameraFiles[] = {
    "Data/Cameras/RaceCameraManager.xml", "Data/Cameras/Cameras.xml",          "Data/Cameras/CamerasSplit.xml",
    "Data/Cameras/ExtraBehaviours.xml",   "Data/Cameras/TvNearPlaneAdjuster.xml", "Data/Cameras/TvExtraBehaviours.xml",
    "Data/Cameras/ExtraCameras.xml",      "Data/Cameras/RaceSmoothingRules.xml", "Data/Cameras/FuzzTrack_TvCameras.xml",
};
constexpr size_t kRaceCameraFileCount = sizeof(kRaceCameraFiles) / sizeof(kRaceCameraFiles[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTextFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_race_cameras_fuzz");
  if (!folder.ok()) return 0;
  const int views = (data[0] & 1) != 0 ? 2 : 1;
  const std::vector<std::string> parts = fuzzsupport::Split(data + 1, size - 1, kRaceCameraFileCount);
  for (size_t i = 0; i < kRaceCameraFileCount; ++i) fuzzsupport::WriteHostFile(kRaceCameraFiles[i], parts[i], true);
  {
    RenderLib::Base3dWorld world("FuzzRaceWorld");
    world.Initialize(views);
    KIV::CCamera cameras[2] = {KIV::CCamera(0), KIV::CCamera(0)};
    for (int v = 0; v < views; ++v) {
      cameras[v].SetViewport(0, 0, 640, 360, 0.0f, 1.0f);
      world.SetCurrentCamera(&cameras[v], v);
    }
    // The track's TV file comes through a scene descriptor, as in a race.
    fuzzsupport::WriteHostFile("Data/Cameras/FuzzTrack.scn", "[SceneDatabase]\nCamFile=FuzzTrack_TvCameras.xml\n");
    ResourceManagement::SceneFileTable files;
    files.AddLabel("CamFile", "cam");
    const bool scene = files.LoadFromScene("Data/Cameras/FuzzTrack.scn");
    CZL_RaceViewManger holder;
    holder.LoadRaceCameras(nullptr, views, nullptr, &world, scene ? &files : nullptr, "Data/Cameras/Cameras.xml");
    for (int frame = 0; frame < 12; ++frame) {
      if (RaceCameraManager* manager = holder.GetRaceManager(0)) {
        if (frame == 4) manager->CycleGameCamera();
        if (frame == 8) manager->UseReplayCameras();
        if (frame == 10) manager->NextReplayCamera();
      }
      holder.Update(static_cast<float>(frame) / 60.0f);
      holder.RunLateCameras();
    }
    holder.ReleaseRaceCameras();
    for (int v = 0; v < views; ++v) world.SetCurrentCamera(nullptr, v);
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
