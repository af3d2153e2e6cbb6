/*
 * Passes the race pages' camera questions and requests on to the race's camera managers. Calls
 * that name a race and a player find one manager through Manager, the player number being the
 * view's index. The mode switches and the input lock name no race, so they run over the current
 * race's views through ForEachView. No camera state is kept here: each answer is read from the
 * managers at the time of the call.
 */
#include "modules/RaceHudCameras.h"

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraSet.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"

using cameralib::CZL_Camera;
using cameralib::CZL_CameraSet;

namespace {

// Calls f at once for each existing manager of the current race, in view order. Without a race or
// its views nothing is called, so the page requests built on this need no checks of their own.
template <typename F>
void ForEachView(F&& f) {
  CAbsRace* race = GetCurrentRace();
  CZL_RaceViewManger* views = race != nullptr ? race->GetRaceViews() : nullptr;
  if (views == nullptr) return;
  for (int i = 0; i < views->GetManagerCount(); ++i) {
    if (RaceCameraManager* manager = views->GetRaceManager(i)) f(*manager);
  }
}

}  // namespace

void RaceHudCameras::Install() {
  static RaceHudCameras s_access;
  RaceHud::SetRaceHudCameraAccess(&s_access);
}

// Null for a player outside 0 to count - 1, and possibly for one inside it, so callers test the
// result before use.
RaceCameraManager* RaceHudCameras::Manager(const CAbsRace& race, int player) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  if (views == nullptr || player < 0 || player >= views->GetManagerCount()) return nullptr;
  return views->GetRaceManager(player);
}

int RaceHudCameras::GetLocalCameraSetCount(const CAbsRace& race) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  const int count = views != nullptr ? views->GetManagerCount() : 0;
  CameraLibLog().Info("RaceHudCameras: the race pages see %d camera set(s)", count);
  return count;
}

bool RaceHudCameras::HasCameraSet(const CAbsRace& race, int player) {
  RaceCameraManager* manager = Manager(race, player);
  return manager != nullptr && manager->GetMainSet() != nullptr;
}

bool RaceHudCameras::IsPendingLeafCamera(const CAbsRace& race, int player, const CObjectId& camera) {
  RaceCameraManager* manager = Manager(race, player);
  CZL_Camera* leaf = manager != nullptr ? manager->GetPendingLeafCamera() : nullptr;
  if (leaf == nullptr) return false;
  // The pages ask by camera kind ("InternalCamera" is the rider's-eye camera's class) or by name.
  const CZL_Camera::SZL_Params* record = leaf->GetParams();
  // Either match is enough: asked for "InternalCamera", a leaf with another name still answers
  // true if its parameter record has that class. A leaf without a record can match by name alone.
  return leaf->GetNameId() == camera || (record != nullptr && record->GetClassID() == camera);
}

void RaceHudCameras::SetPendingCamera(const CAbsRace& race, int player, const char* path) {
  RaceCameraManager* manager = Manager(race, player);
  if (manager == nullptr || path == nullptr) return;
  // A path from the manager, else one inside the player's main set.
  CZL_Camera* camera = manager->FindByPath(path);
  if (camera == nullptr && manager->GetMainSet() != nullptr) camera = manager->GetMainSet()->FindByPath(path);
  // An unknown path leaves the present selection as it was; the warning is the one sign of it,
  // since the caller gets no result.
  if (camera == nullptr) {
    CameraLibLog().Warning("%s: no camera \"%s\" to show", manager->GetName(), path);
    return;
  }
  CZL_CameraSet::SelectInParents(camera);
}

void RaceHudCameras::UseHighlightsCameras() {
  ForEachView([](RaceCameraManager& manager) {
    manager.UseHighlightsCameras();
    CameraLibLog().Info("%s: the highlights cameras", manager.GetName());
  });
}

void RaceHudCameras::UseReplayCameras() {
  ForEachView([](RaceCameraManager& manager) {
    manager.UseReplayCameras();
    CameraLibLog().Info("%s: the replay cameras", manager.GetName());
  });
}

void RaceHudCameras::ClearSpecialCameraMode() {
  ForEachView([](RaceCameraManager& manager) { manager.ClearSpecialCameraMode(); });
}

void RaceHudCameras::SetCameraManagerEnabled(bool enabled) {
  // The flag is written straight into each manager's camera data, so a view created after this
  // call is not covered by it.
  ForEachView([enabled](RaceCameraManager& manager) { manager.GetCameraData().m_bInputEnabled = enabled; });
}
