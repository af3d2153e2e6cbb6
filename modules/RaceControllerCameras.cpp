/*
 * Steps the game camera of one race viewport and reports which camera is now chosen.
 * SelectNextGameCamera goes from the race to its views, to the viewport's manager, and asks that
 * manager to cycle. Install must run before the race controller can reach this code; repeated
 * calls register the same object.
 */
#include "modules/RaceControllerCameras.h"

#include "cameralib/Camera.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraSet.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "vehicle/ZL_BaseVehicle.h"

void RaceControllerCameras::Install() {
  static RaceControllerCameras s_access;
  SetRaceControllerAccess(&s_access);
}

bool RaceControllerCameras::SelectNextGameCamera(CAbsRace& race, int viewport, CObjectId& camera, bool& inPit) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  if (views == nullptr || viewport < 0 || viewport >= views->GetManagerCount()) return false;
  RaceCameraManager* manager = views->GetRaceManager(viewport);
  // A view that follows no bike (or a bike without its body) has no game camera to step.
  CZL_BaseVehicle* vehicle = manager != nullptr ? manager->GetFollowedVehicle() : nullptr;
  if (vehicle == nullptr || vehicle->GetComponentSlot0() == nullptr) return false;
  manager->CycleGameCamera();
  // Read after the step, so the caller gets the camera the step has left pending. A false return
  // here does not undo the step.
  cameralib::CZL_Camera* leaf = manager->GetPendingLeafCamera();
  if (leaf == nullptr) return false;
  camera = leaf->GetNameId();
  inPit = manager->IsInPit();
  // For the log line alone; it stays -1 when the leaf is no direct child of the game set.
  int index = -1;
  if (cameralib::CZL_CameraSet* game = manager->GetGameSet()) {
    for (int i = 0; i < game->GetChildCount(); ++i) {
      if (game->GetChild(static_cast<unsigned>(i)) == leaf) index = i;
    }
  }
  CameraLibLog().Info("%s: the camera button selects game camera %d%s", manager->GetName(), index,
                                 inPit ? " (held in the pit)" : "");
  return true;
}
