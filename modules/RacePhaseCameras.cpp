/*
 * Hands the first viewport's camera manager to the photo mode's module.
 */
#include "modules/RacePhaseCameras.h"

#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "modules/game/FreeCameraModule.h"

void RacePhaseCameras::Install() {
  static RacePhaseCameras s_access;
  SetRacePhaseAccess(&s_access);
}

void RacePhaseCameras::BindFreeCamera(CAbsRace& race, FreeCameraModule& module) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  // The count is tested before view 0 is asked for; with no view the module is still called, with
  // null.
  RaceCameraManager* manager = views != nullptr && views->GetManagerCount() > 0 ? views->GetRaceManager(0) : nullptr;
  module.LoadPhotoModeCameras(manager);
}
