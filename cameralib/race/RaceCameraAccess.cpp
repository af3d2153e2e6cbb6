/*
 * Answers the race's camera requests by finding the race camera manager of a viewport and
 * forwarding the call to it. Each request looks the manager up afresh through the race's views, so
 * nothing is cached between calls. Requests without a viewport argument that need a manager use
 * viewport 0. When the views, the manager or a needed camera set is absent, the request does
 * nothing or returns null, false, 0 or -1. Cameras cross the interface as void pointers, which
 * callers hand back unchanged.
 */
#include "cameralib/race/RaceCameraAccess.h"

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraSet.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"

using cameralib::CZL_Camera;
using cameralib::CZL_CameraSet;

void RaceCameraAccess::Install() {
  // A function-local static outlives the call, so the registered pointer stays good, and a second
  // Install registers the same object again.
  static RaceCameraAccess s_access;
  RaceServices::SetRaceCameraAccess(&s_access);
}

RaceCameraManager* RaceCameraAccess::Manager(CAbsRace& race, int viewport) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  return views != nullptr ? views->GetRaceManager(viewport) : nullptr;
}

bool RaceCameraAccess::SetNextCameraUpParents(CAbsRace& race, const char* cameraPath) {
  RaceCameraManager* manager = Manager(race, 0);
  // A missing manager and a null path both end as a null camera, so one test covers them and the
  // unknown path.
  CZL_Camera* camera = manager != nullptr && cameraPath != nullptr ? manager->FindByPath(cameraPath) : nullptr;
  if (camera == nullptr) return false;
  CZL_CameraSet::SelectInParents(camera);
  return true;
}

void RaceCameraAccess::FollowVehicle(CAbsRace& race, CZL_BaseVehicle& vehicle, bool resetView) {
  if (RaceCameraManager* manager = Manager(race, 0)) manager->FollowVehicle(&vehicle, resetView);
}

bool RaceCameraAccess::SetNextHighlightsCamera(CAbsRace& race, const CObjectId& cameraId) {
  // Only the first viewport's manager has its highlights set moved; the others keep their camera.
  RaceCameraManager* manager = Manager(race, 0);
  CZL_CameraSet* highlights = manager != nullptr ? manager->GetHighlightsSet() : nullptr;
  return highlights != nullptr && highlights->SetNextCameraById(cameraId);
}

int RaceCameraAccess::GetViewportCount(CAbsRace& race) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  return views != nullptr ? views->GetManagerCount() : 0;
}

void* RaceCameraAccess::FindCamera(CAbsRace& race, int viewport, const char* cameraPath) {
  RaceCameraManager* manager = Manager(race, viewport);
  // The CZL_Camera pointer becomes a void pointer here; PushCamera, PopCamera and SelectInParents
  // cast it back to exactly that type.
  return manager != nullptr && cameraPath != nullptr ? manager->FindByPath(cameraPath) : nullptr;
}

bool RaceCameraAccess::HasOverrideCamera(CAbsRace& race, int viewport) {
  // The race's override camera is the manager's special camera mode.
  RaceCameraManager* manager = Manager(race, viewport);
  return manager != nullptr && manager->GetSpecialCameraMode() != CObjectId();
}

bool RaceCameraAccess::IsInternalCameraCurrent(CAbsRace& race, int viewport) {
  RaceCameraManager* manager = Manager(race, viewport);
  return manager != nullptr && manager->IsInternalCameraCurrent();
}

void RaceCameraAccess::UseGameCameras(CAbsRace& race, int viewport) {
  if (RaceCameraManager* manager = Manager(race, viewport)) manager->UseGameCameras();
}

void RaceCameraAccess::PushCamera(CAbsRace& race, int viewport, void* camera) {
  RaceCameraManager* manager = Manager(race, viewport);
  // The camera must come from FindCamera: the cast restores a CZL_Camera pointer without any check
  // of what is behind it.
  if (manager != nullptr && camera != nullptr) manager->PushCamera(static_cast<CZL_Camera*>(camera));
}

void RaceCameraAccess::PopCamera(CAbsRace& race, int viewport, void* camera) {
  RaceCameraManager* manager = Manager(race, viewport);
  if (manager != nullptr && camera != nullptr) manager->PopCamera(static_cast<const CZL_Camera*>(camera));
}

void RaceCameraAccess::SelectInParents(CAbsRace& race, void* camera) {
  (void)race;
  if (camera != nullptr) CZL_CameraSet::SelectInParents(static_cast<CZL_Camera*>(camera));
}

void RaceCameraAccess::FollowObject(CAbsRace& race, int viewport, CZL_BaseVehicle* vehicle, bool resetView) {
  RaceCameraManager* manager = Manager(race, viewport);
  // A null vehicle is ignored here, since passing it on would make the manager's FollowVehicle
  // request an empty target.
  if (manager != nullptr && vehicle != nullptr) manager->FollowVehicle(vehicle, resetView);
}

CZL_BaseVehicle* RaceCameraAccess::GetFollowedObject(CAbsRace& race, int viewport) {
  RaceCameraManager* manager = Manager(race, viewport);
  return manager != nullptr ? manager->GetFollowedVehicle() : nullptr;
}

void RaceCameraAccess::SetStreamingPreloading(CAbsRace& race, int viewport, RaceServices::StreamingPreloadingKind kind) {
  if (RaceCameraManager* manager = Manager(race, viewport)) {
    // The value is carried over by number, so both enums must keep their enumerators in the same
    // order with the same values.
    manager->SetStreamingPreloading(static_cast<RaceCameraManager::StreamingPreloadingKind>(kind));
  }
}

bool RaceCameraAccess::GetCurrentCameraPosition(CAbsRace& race, KIV::GVector3& position) {
  RaceCameraManager* manager = Manager(race, 0);
  // On failure the caller's position is left untouched, so it must look at the result before using
  // it.
  if (manager == nullptr) return false;
  position = manager->GetCameraData().m_vPosition;
  return true;
}

void RaceCameraAccess::UseWarmupCameras(CAbsRace& race) {
  RaceCameraManager* manager = Manager(race, 0);
  if (manager == nullptr) return;
  CZL_CameraSet* warmup = manager->GetWarmupSet();
  // The lap starts again at the set's first camera.
  if (warmup != nullptr && warmup->GetChildCount() > 0) warmup->SetNextCamera(warmup->GetChild(0));
  manager->UseWarmupCameras();
  // This has to follow UseWarmupCameras, which goes through UseSpecialSet and writes "Warmup" as
  // the special mode; in the other order that mode would remain set and HasOverrideCamera would
  // report it.
  manager->ClearSpecialCameraMode();
  if (warmup != nullptr) warmup->SelectNextChild();
  CameraLibLog().Info("%s: the warm-up cameras", manager->GetName());
}

void RaceCameraAccess::ClearSpecialCameraMode(CAbsRace& race) {
  if (RaceCameraManager* manager = Manager(race, 0)) manager->ClearSpecialCameraMode();
}

void RaceCameraAccess::SelectNextWarmupCamera(CAbsRace& race) {
  RaceCameraManager* manager = Manager(race, 0);
  CZL_CameraSet* warmup = manager != nullptr ? manager->GetWarmupSet() : nullptr;
  if (warmup != nullptr) warmup->SelectNextChild();
}

void* RaceCameraAccess::FindTvCameraSet(CAbsRace& race) {
  RaceCameraManager* manager = Manager(race, 0);
  CZL_Camera* tv = manager != nullptr ? manager->FindByPath("Tv Cameras") : nullptr;
  // The dynamic_cast yields null when the path is missing or names another kind of camera. The
  // pointer leaves as a CZL_SplineCameraSet, the type FindTvCameraAt casts it back to.
  return dynamic_cast<cameralib::CZL_SplineCameraSet*>(tv);
}

int RaceCameraAccess::FindTvCameraAt(CAbsRace& race, void* tvSet, int hint) {
  (void)race;
  const auto* set = static_cast<const cameralib::CZL_SplineCameraSet*>(tvSet);
  // The set's own current parameter is the place searched; -1 stands for no set.
  return set != nullptr ? set->FindChildAt(set->GetParameter(), hint) : -1;
}
