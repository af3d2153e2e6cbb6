/*
 * Drives the free photo camera and reports when it starts or stops moving. OnEnter finds the
 * camera module and the race's first camera manager, Update compares that manager's movement value
 * with the previous frame's, and OnAction handles the snapshot and the exit. Either pointer may
 * stay null, and the steps that need it are then skipped.
 */
#include "screens/race/PhotoModeController.h"

#include <cstring>

#include "cameralib/CameraMng.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"

namespace {

const KIV::LogContext& PhotoLog() {
  static const KIV::LogContext log("/UI/RACE/PHOTO");
  return log;
}

// No float widened to double equals this value exactly, so the strict comparisons in Update leave
// no gap between moving and still.
constexpr double kMovementThreshold = 0.0001;

}  // namespace

const ClassID& PhotoModeControllerClassId() {
  static const ClassID id("PhotoModeController", &ViewControllerClassId());
  return id;
}

void PhotoModeController::OnEnter() {
  m_pFreeCamera = Screens::FindPageModule<IFreeCameraModule>(GetMacroController());
  if (m_pFreeCamera != nullptr) m_pFreeCamera->SetMode(1);
  if (CAbsRace* race = GetCurrentRace()) {
    CZL_RaceViewManger* views = race->GetRaceViews();
    // Assigned only when the race has a manager; otherwise one given through SetCameraManager
    // stays in use.
    if (views != nullptr && views->GetManagerCount() > 0) m_pCameraManager = views->GetRaceManager(0);
  }
  PhotoLog().Info("photo mode page: the free camera %s", m_pFreeCamera != nullptr ? "is on" : "is missing");
}

void PhotoModeController::Update(float frameTime) {
  (void)frameTime;
  if (m_pCameraManager == nullptr) return;
  const float v = m_pCameraManager->GetMovementValue();
  // Only a crossing counts: 0 to 0.5 is a start, 0.5 to 0.3 nothing, 0.3 to 0 a stop.
  const bool started = double(m_fLastMovement) < kMovementThreshold && double(v) > kMovementThreshold;
  const bool stopped = double(m_fLastMovement) > kMovementThreshold && double(v) < kMovementThreshold;
  if (started || stopped) {
    ActionRequest request = QueryDefaultProvider(CObjectId("SendBehaviourAction"));
    if (request.IsValid()) {
      KIV::GVariant id;
      id.SetId(CObjectId(started ? "MODIFY_CAMERA_START" : "HOLD_CAMERA_START"));
      request.AddArgument(id);
      request.Send();
    }
  }
  // Stored even when no request could be sent, so a missed crossing is not repeated.
  m_fLastMovement = v;
}

void PhotoModeController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (std::strcmp(name.c_str(), "TAKE_SNAPSHOT") == 0) {
    m_bSnapshotRequested = true;
    if (m_pFreeCamera != nullptr) m_pFreeCamera->SetMode(2);
    PhotoLog().Info("photo mode page: a snapshot is asked for");
    return;
  }
  // Once a snapshot is requested, "EXIT" is ignored and the camera stays in mode 2.
  if (std::strcmp(name.c_str(), "EXIT") != 0 || m_bSnapshotRequested) return;
  if (m_pFreeCamera != nullptr) {
    m_pFreeCamera->SetMode(0);
    m_pFreeCamera->ResetEffects();
  }
  PhotoLog().Info("photo mode page: left");
  SendAction("BACK");
}
