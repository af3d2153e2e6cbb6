#pragma once
// PhotoModeController: the photo mode page over the paused race. It switches the free photo camera
// on when the page starts, tells the page's behaviours when the camera starts and stops moving
// ("MODIFY_CAMERA_START", "HOLD_CAMERA_START"), asks for a snapshot ("TAKE_SNAPSHOT": the exit is
// locked from then on) and on "EXIT" switches the camera off, puts the image effects back and
// returns to the pause flow ("BACK").
#include "flow/controllers/ViewController.h"

class IFreeCameraModule;
namespace cameralib {
class CZL_CameraMng;
}

const ClassID& PhotoModeControllerClassId();  // "PhotoModeController", parent "ViewController"

class PhotoModeController : public ViewController {
 public:
  explicit PhotoModeController(const ViewControllerCreationArgs& args) : ViewController(args) {}

  const ClassID& GetClassID() const override { return PhotoModeControllerClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool IsSnapshotRequested() const { return m_bSnapshotRequested; }
  IFreeCameraModule* GetFreeCamera() const { return m_pFreeCamera; }
  // Where the movement value comes from when no race runs (tests); the race's first camera manager
  // otherwise.
  void SetCameraManager(cameralib::CZL_CameraMng* manager) { m_pCameraManager = manager; }

 private:
  IFreeCameraModule* m_pFreeCamera = nullptr;
  bool m_bSnapshotRequested = false;
  cameralib::CZL_CameraMng* m_pCameraManager = nullptr;
  float m_fLastMovement = 0.0f;
};
