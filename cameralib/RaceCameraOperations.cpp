/*
 * Looks up the current race's camera manager afresh on each call, so no manager pointer is kept
 * from one race to the next. The preview walks from the third-person camera up its parent chain,
 * pushing each camera into its parent and switching its smoothing off; the pop walks the same
 * chain and reverses both. Each first compares with the leaf camera, so a repeated push, or a pop
 * while another camera is shown, changes nothing.
 */
#include "cameralib/RaceCameraOperations.h"

#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "gamelib/AbsRace/AbsRace.h"

namespace cameralib {

namespace {

CZL_CameraMng* RaceCameras() {
  CAbsRace* race = GetCurrentRace();
  return race != nullptr ? race->GetRaceCameraManager() : nullptr;
}

// The camera's first "BehavSmorzer" record is enabled or not.
void EnableSmoothing(CZL_Camera& camera, bool enabled) {
  if (camera.GetParams() == nullptr) return;
  const CObjectId& smorzer = GetCameraTypeId(ECameraType::BehavSmorzer);
  if (CZL_Behaviour::SZL_Params* record = camera.GetParams()->FindBehaviourRecord(smorzer)) record->m_bEnabled = enabled;
}

}  // namespace

bool SelectCameraByPath(const char* path) {
  CZL_CameraMng* manager = RaceCameras();
  return manager != nullptr && manager->SelectByPath(path);
}

bool PushThirdPersonCamera() {
  CZL_CameraMng* manager = RaceCameras();
  if (manager == nullptr) return false;
  CZL_Camera* leaf = manager->GetLeafCamera();
  CZL_Camera* camera = manager->FindByPath(kThirdPersonCameraPath);
  if (camera == nullptr || camera == leaf) return false;
  CameraLibLog().Info("camera options: previewing %s", kThirdPersonCameraPath);
  // The walk stops at the outermost camera: without a parent it is neither pushed nor has its
  // smoothing changed.
  for (CZL_Camera* c = camera; c != nullptr && c->GetParent() != nullptr; c = c->GetParent()) {
    c->GetParent()->PushCamera(c, &manager->GetCameraData());
    EnableSmoothing(*c, false);
  }
  return true;
}

void PopThirdPersonCamera() {
  CZL_CameraMng* manager = RaceCameras();
  if (manager == nullptr) return;
  CZL_Camera* camera = manager->FindByPath(kThirdPersonCameraPath);
  if (camera == nullptr || camera != manager->GetLeafCamera()) return;
  for (CZL_Camera* c = camera; c != nullptr && c->GetParent() != nullptr; c = c->GetParent()) {
    c->GetParent()->PopCamera(c);
    EnableSmoothing(*c, true);
  }
}

}  // namespace cameralib
