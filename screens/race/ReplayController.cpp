#include "screens/race/ReplayController.h"

#include <cmath>
#include <cstring>

#include "cameralib/Camera.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/race/FinishlineCamera.h"
#include "flow/layers/LayerManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/raceelements/RaceController.h"
#include "modules/ModuleInterfaces.h"
#include "modules/replay/ReplayModules.h"
#include "sound/game/ZL_SoundManager.h"
#include "widgets/dataview/IModel.h"

namespace {

bool ReplayPageActionIs(const ViewController::ActionName& name, const char* expected) {
  return std::strcmp(name.c_str(), expected) == 0;
}

// One replay second at the fixed 60 Hz step.
constexpr KIV::uint32 kReplayLogFrames = 300;
constexpr float kSlowMotionSpeed = 0.15f;

}  // namespace

const ClassID& ReplayControllerClassId() {
  static const ClassID id("ReplayController", &ViewControllerClassId());
  return id;
}

const KIV::LogContext& ReplayPageLog() {
  static const KIV::LogContext log("/UI/RACE/REPLAY");
  return log;
}

ReplayController::ReplayController(const ViewControllerCreationArgs& args) : ViewController(args) {
  TakeRaceModule();
  if (m_pReplay != nullptr && !m_pReplay->IsPlaying()) m_iPlayState = kPaused;
}

void ReplayController::TakeRaceModule() {
  if (m_bOwnModule) return;
  // The race controller's module goes with the race, which the flow may leave while the page is
  // still updated on its way out: it is looked up again rather than kept.
  RaceController* race = RaceController::GetInstance();
  m_pReplay = race != nullptr ? race->GetReplayModule() : nullptr;
}

void ReplayController::SetReplayModule(IReplayModule* replay) {
  m_bOwnModule = true;
  m_pReplay = replay;
  m_iPlayState = m_pReplay != nullptr && !m_pReplay->IsPlaying() ? kPaused : kPlaying;
}

const cameralib::CZL_Camera* ReplayController::NamedCamera(const cameralib::CZL_Camera* camera) {
  for (const cameralib::CZL_Camera* at = camera; at != nullptr; at = at->GetParent()) {
    if (!at->GetNameId().IsEmpty()) return at;
  }
  return nullptr;
}

const cameralib::CZL_Camera* ReplayController::ShownLeaf(const cameralib::CZL_Camera* camera) {
  // Sets inside the replay set (the reel, the TV cameras' reference) show one child at a time; a
  // set deeper than any sample's ends the walk.
  for (int depth = 0; depth < 8 && camera != nullptr; ++depth) {
    const auto* set = dynamic_cast<const cameralib::CZL_CameraSet*>(camera);
    if (set == nullptr) break;
    const cameralib::CZL_Camera* child = set->GetCurrentChild();
    if (child == nullptr) break;
    camera = child;
  }
  return camera;
}

const char* ReplayController::CameraKind(const cameralib::CZL_Camera* camera) {
  using cameralib::ECameraType;
  camera = ShownLeaf(camera);
  if (camera == nullptr) return "none";
  const CObjectId& type = camera->GetClassID();
  struct Kind {
    ECameraType type;
    const char* name;
  };
  static const Kind kKinds[] = {
      {ECameraType::VcrPlayerCamera, "flyby"},
      {ECameraType::OrbitCamera, "orbit"},      {ECameraType::FixedCamera, "fixed"},
      {ECameraType::FreezeCamera, "freeze"},    {ECameraType::SplineTVCamera, "spline-TV"},
      {ECameraType::StillCamera, "still"},      {ECameraType::PanCamera, "pan"},
  };
  for (const Kind& kind : kKinds) {
    if (type == cameralib::GetCameraTypeId(kind.type)) return kind.name;
  }
  // The race's own cameras, which the game's factory makes.
  if (type == cameralib::FinishlineCamera::TypeId()) return "finish-line";
  if (camera->IsTvCamera()) return "tv";
  for (int i = 0; i < static_cast<int>(ECameraType::Count); ++i) {
    if (type == cameralib::GetCameraTypeId(static_cast<ECameraType>(i))) {
      return cameralib::GetCameraTypeName(static_cast<ECameraType>(i));
    }
  }
  return "camera";
}

Widgets::DataView::IModel* ReplayController::DataView() const {
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  return layers != nullptr ? layers->FindSharedDataViewOf(CObjectId("ReplayDataView")) : nullptr;
}

void ReplayController::OnEnter() {
  TakeRaceModule();
  if (Widgets::DataView::IModel* view = DataView()) {
    const float cursor = m_pReplay != nullptr ? static_cast<float>(m_pReplay->GetCurrentFrame()) : 0.0f;
    const unsigned length = m_pReplay != nullptr ? m_pReplay->GetFrameCount() : 0u;
    view->SetValueAt<float>("ReplayCursorPosition", &cursor);
    view->SetValueAt<unsigned>("MaxReplayLenght", &length);
    m_fLastCursor = cursor;
    view->Commit();
  }
  RefreshPlayButton();
  UpdateCameraInfo();
  if (m_pReplay == nullptr) ReplayPageLog().Info("replay page: the race has no replay");
}

void ReplayController::RefreshPlayButton() {
  Widgets::DataView::IModel* view = DataView();
  if (view == nullptr) return;
  view->SetBoolAt("IsPlaying", m_iPlayState != kPaused);
  view->Commit();
}

void ReplayController::UpdateCameraInfo() {
  const cameralib::CZL_Camera* camera = ShownLeaf(m_pReplay != nullptr ? m_pReplay->GetCurrentCamera() : nullptr);
  // Only compared from here on: the camera may go with the race.
  if (camera != m_pLastCamera) {
    m_pLastCamera = camera;
    m_szLastKind = CameraKind(camera);
    if (m_pReplay != nullptr) {
      ReplayPageLog().Info("replay camera shows: %s camera at frame %u of %u", m_szLastKind,
                           static_cast<unsigned>(m_pReplay->GetCurrentFrame()), static_cast<unsigned>(m_pReplay->GetFrameCount()));
    }
  }
}

// What the page says of the race under it when it has no replay to play.
void ReplayController::LogRaceStanding(const char* what) {
  const CAbsRace* race = GetCurrentRace();
  ReplayPageLog().Info("%s; the race stands at %.3f s (%s)", what, race != nullptr ? static_cast<double>(race->RaceTime) : 0.0,
                       race != nullptr && race->IsPaused() ? "paused" : "running");
}

void ReplayController::Update(float frameTime) {
  (void)frameTime;
  TakeRaceModule();
  if (m_pReplay == nullptr) return;
  if (!m_bEntryLogged) {
    // At the first frame the page's state has started the replay (its main controller enters last).
    m_bEntryLogged = true;
    ReplayPageLog().Info("replay page: %u frame(s) recorded, %s at frame %u", static_cast<unsigned>(m_pReplay->GetFrameCount()),
                         m_pReplay->IsPlaying() ? "playing" : "not playing", static_cast<unsigned>(m_pReplay->GetCurrentFrame()));
    if (!m_pReplay->IsReady()) LogRaceStanding("replay page: the race was not recorded, nothing to play");
  }
  const float cursor = static_cast<float>(m_pReplay->GetCurrentFrame());
  if (std::fabs(cursor - m_fLastCursor) > 0.001f) {
    m_fLastCursor = cursor;
    if (Widgets::DataView::IModel* view = DataView()) {
      view->SetValueAt<float>("ReplayCursorPosition", &cursor);
      view->Commit();
    }
  }
  // A timed camera set moves on by itself: the page follows what is shown.
  UpdateCameraInfo();
  const KIV::uint32 frame = m_pReplay->GetCurrentFrame();
  if (frame >= m_uLastLoggedFrame + kReplayLogFrames || frame + kReplayLogFrames < m_uLastLoggedFrame) {
    m_uLastLoggedFrame = frame;
    ReplayPageLog().Info("replay cursor: frame %u of %u, %s camera", static_cast<unsigned>(frame),
                         static_cast<unsigned>(m_pReplay->GetFrameCount()), m_szLastKind);
  }
}

void ReplayController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  TakeRaceModule();
  if (ReplayPageActionIs(name, "EXIT")) {
    // The replay plays on under the next page until the race is left.
    if (m_pReplay != nullptr && m_pReplay->IsReady()) {
      m_pReplay->Play();
      m_iPlayState = kPlaying;
      ReplayPageLog().Info("replay page left at frame %u", static_cast<unsigned>(m_pReplay->GetCurrentFrame()));
    } else if (m_pReplay != nullptr) {
      // Playing would run the live race on under the results: it keeps standing.
      LogRaceStanding("replay page left without a replay");
    }
    // The race's sounds start afresh; what the player heard before the replay (the track's ambience,
    // or the music a page's tag chose) plays on: the replay page never changed it.
    if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->ResetSounds();
    SendAction("BACK");
    return;
  }
  // A race whose recording could not be kept has nothing to play: the page stays inert, as for a
  // race that does not record.
  if (m_pReplay == nullptr || !m_pReplay->IsReady()) return;
  bool speedAction = true;
  if (ReplayPageActionIs(name, "BACKWARD")) {
    if (m_iPlayState == kPlayingBackward) {
      m_pReplay->Pause();
      m_iPlayState = kPaused;
    } else {
      m_pReplay->PlayBackward(1.0f);
      m_iPlayState = kPlayingBackward;
    }
  } else if (ReplayPageActionIs(name, "FORWARD")) {
    if (m_iPlayState == kFastForward) {
      m_pReplay->Pause();
      m_iPlayState = kPaused;
    } else {
      m_pReplay->PlayForward(1.0f);
      m_iPlayState = kFastForward;
    }
  } else if (ReplayPageActionIs(name, "SLOW_MOTION")) {
    if (m_iPlayState == kSlowMotion) {
      m_pReplay->Pause();
      m_iPlayState = kPaused;
    } else {
      m_pReplay->PlayForward(kSlowMotionSpeed);
      m_iPlayState = kSlowMotion;
    }
  } else if (ReplayPageActionIs(name, "PLAY_PAUSE")) {
    if ((m_pReplay->IsPlaying() && !m_pReplay->IsPaused()) || m_iPlayState == kPlayingBackward) {
      m_pReplay->Pause();
      m_iPlayState = kPaused;
    } else {
      m_pReplay->Play();
      m_iPlayState = kPlaying;
    }
  } else if (ReplayPageActionIs(name, "RESTART_REPLAY")) {
    m_pReplay->Restart();
    m_iPlayState = kPlaying;
  } else if (ReplayPageActionIs(name, "PHOTO_MODE")) {
    m_pReplay->Pause();
    m_iPlayState = kPaused;
    SendAction("PHOTO_MODE");
  } else {
    speedAction = false;
  }
  if (speedAction) {
    RefreshPlayButton();
    return;
  }
  if (ReplayPageActionIs(name, "CHANGE_CAMERA")) {
    m_pReplay->NextCamera();
    UpdateCameraInfo();
  } else if (ReplayPageActionIs(name, "UPDATE_CAMERA_INFO")) {
    UpdateCameraInfo();
  } else if (ReplayPageActionIs(name, "NEXT_RIDER") || ReplayPageActionIs(name, "PREVIOUS_RIDER")) {
    CAbsRace* race = GetCurrentRace();
    cameralib::CZL_CameraMng* cameras = race != nullptr ? race->GetRaceCameraManager() : nullptr;
    if (cameras == nullptr) return;
    cameralib::CZL_BaseTarget* target = cameras->GetNeighbourTarget(ReplayPageActionIs(name, "NEXT_RIDER") ? 0 : 1);
    if (target != nullptr) cameras->GetCameraData().m_pPendingTarget = target;
  }
}
