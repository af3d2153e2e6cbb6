// Camera paths from the input through a race-shaped camera tree: lookups, selections, the
// third-person preview and frames in any order must neither crash nor leave the tree inconsistent.
//
// The input is a list of commands separated by '\n'. A command's first byte picks the operation,
// the rest is a path in which the bytes 1 to 8 stand for the tree's names and the backslash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cameralib/CameraMng.h"
#include "cameralib/GameCamera.h"
#include "cameralib/RaceCameraOperations.h"
#include "gamelib/AbsRace/Race.h"
#include "genericlib/MemoryHelpers.h"

namespace {

using namespace cameralib;

void Add(CZL_CameraSet& parent, CZL_Camera* camera, CZL_Camera::SZL_Params* record, const char* name) {
  record->SetNameId(name);
  camera->SetParams(record);
  if (auto* parentRecord = dynamic_cast<CZL_CameraSet::SZL_Params*>(parent.GetParams())) parentRecord->AddCamera(record);
  parent.AddChild(camera);
}

CZL_CameraSet& AddSet(CZL_CameraSet& parent, const char* name) {
  auto* set = MemNew<CZL_CameraSet>();
  Add(parent, set, MemNew<CZL_CameraSet::SZL_Params>(), name);
  return *set;
}

CZL_GameCamera& AddCamera(CZL_CameraSet& parent, const char* name) {
  auto* camera = MemNew<CZL_GameCamera>();
  Add(parent, camera, MemNew<CZL_GameCamera::SZL_Params>(), name);
  return *camera;
}

struct Tree {
  Tree() {
    manager.SetParams(&record);
    CZL_CameraSet& gameplay = AddSet(manager, "GameplayCameras");
    CZL_GameCamera& third = AddCamera(gameplay, "CAM_3RD_PERS");
    static_cast<CZL_GameCamera::SZL_Params*>(third.GetParams())->m_LookBackCamera = "GameplayCameras\\CAM_REAR";
    AddCamera(gameplay, "CAM_1ST_PERS");
    AddCamera(gameplay, "CAM_REAR");
    AddCamera(manager, "CrashCamera");
    CZL_CameraSet& highlights = AddSet(manager, "Highlights");
    for (const char* name : {"HL_Gate", "HL_Helicopter", "HL_TrackSide", "HL_Chase"}) AddCamera(highlights, name);
    CZL_CameraSet& nested = AddSet(highlights, "Nested");
    AddCamera(nested, "CAM_3RD_PERS");
    manager.SetManager(&manager, &manager);
    manager.AttachBehaviours(&manager);
    race.MakeCurrent();
    race.SetRaceCameraManager(&manager);
  }
  CZL_CameraSet::SZL_Params record;
  CZL_CameraMng manager;
  CRace race;
};

Tree& TheTree() {
  static Tree* tree = new Tree();  // kept to the end of the process, as the race's cameras are
  return *tree;
}

const char* const kNames[] = {"GameplayCameras", "CAM_3RD_PERS", "CAM_1ST_PERS", "CrashCamera",
                              "Highlights",      "HL_Chase",     "Nested",       "\\"};

std::string Expand(const uint8_t* data, size_t size) {
  std::string path;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] >= 1 && data[i] <= 8) {
      path += kNames[data[i] - 1];
    } else {
      path += static_cast<char>(data[i]);
    }
  }
  return path;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree& tree = TheTree();
  CZL_CameraMng& manager = tree.manager;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    if (end > start) {
      const uint8_t op = data[start] % 7;
      const std::string path = Expand(data + start + 1, end - start - 1);
      switch (op) {
        case 0: {
          CZL_Camera* found = manager.FindByPath(path.c_str());
          // What a path finds lies in the tree: its parent chain ends at the manager.
          int depth = 0;
          for (CZL_Camera* c = found; c != nullptr && c != &manager && depth < 16; c = c->GetParent()) ++depth;
          Check(found == nullptr || depth < 16);
          break;
        }
        case 1:
          SelectCameraByPath(path.c_str());
          break;
        case 2:
          PushThirdPersonCamera();
          break;
        case 3:
          PopThirdPersonCamera();
          break;
        case 4:
          if (auto* set = dynamic_cast<CZL_CameraSet*>(manager.FindByPath(path.c_str()))) set->SelectNextChild();
          break;
        case 5:
          if (auto* set = dynamic_cast<CZL_CameraSet*>(manager.FindByPath(path.c_str()))) set->SelectPreviousChild();
          break;
        default:
          manager.GetCameraData().BeginFrame();
          CZL_Camera::Run(&manager, manager.GetCameraData());
          Check(manager.GetLeafCamera() != nullptr);
          break;
      }
    }
    start = end + 1;
  }
  // Every input ends on a shown camera of the tree.
  manager.GetCameraData().BeginFrame();
  CZL_Camera::Run(&manager, manager.GetCameraData());
  Check(manager.GetLeafCamera() != nullptr);
  return 0;
}
