#pragma once
// ReplayController: the page controller of the replay viewer over a recorded race. Its actions play,
// pause, slow down, wind forward and backward, restart the replay, step the replay cameras and the
// followed rider, and leave the page; the page's "ReplayDataView" shows the cursor, the length and
// whether the replay plays. Without a race controller, or for a race that is not
// recorded, the page stays inert and "EXIT" still sends "BACK".
//
// Log "/UI/RACE/REPLAY": the page's entry (frames recorded, the cursor), every camera change, a
// cursor line every five seconds of replay and the exit.
#include "flow/controllers/ViewController.h"
#include "kiv/core/LogContext.h"

class IReplayModule;
namespace cameralib {
class CZL_Camera;
}
namespace Widgets::DataView {
class IModel;
}

const ClassID& ReplayControllerClassId();  // "ReplayController", parent "ViewController"
const KIV::LogContext& ReplayPageLog();

class ReplayController : public ViewController {
 public:
  enum EPlayState { kPaused = 0, kSlowMotion = 1, kPlaying = 2, kPlayingBackward = 3, kFastForward = 4 };

  explicit ReplayController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return ReplayControllerClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  int GetPlayState() const { return m_iPlayState; }
  IReplayModule* GetReplayModule() const { return m_pReplay; }
  // For tests: a module of their own in place of the race controller's.
  void SetReplayModule(IReplayModule* replay);

  // The nearest camera, from this one up its parents, whose name is not empty, and the short kind of the camera the replay shows ("tv", "flyby", ...).
  static const cameralib::CZL_Camera* NamedCamera(const cameralib::CZL_Camera* camera);
  // The camera a replay camera shows: down the current children of the sets it is made of.
  static const cameralib::CZL_Camera* ShownLeaf(const cameralib::CZL_Camera* camera);
  static const char* CameraKind(const cameralib::CZL_Camera* camera);

 private:
  Widgets::DataView::IModel* DataView() const;
  void RefreshPlayButton();
  void UpdateCameraInfo();
  static void LogRaceStanding(const char* what);
  void TakeRaceModule();

  IReplayModule* m_pReplay = nullptr;  // the race controller's, or the test's own
  bool m_bOwnModule = false;
  int m_iPlayState = kPlaying;
  float m_fLastCursor = -1.0f;
  KIV::uint32 m_uLastLoggedFrame = 0;
  bool m_bEntryLogged = false;
  const cameralib::CZL_Camera* m_pLastCamera = nullptr;  // compared only, never followed
  const char* m_szLastKind = "none";
};
