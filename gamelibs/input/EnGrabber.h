#pragma once
// The free-camera grabber of a render world: a development camera that detaches the view from the
// game camera and flies it with its own action map ("Media\ActionMaps\KIV_EnGrabberActionMap.xml",
// map "FPSCameraActions"). "TOGGLE_ENGRABBER" switches it over (at most once a second), "CAM_FAST"
// and "CAM_FASTER" speed it up. While started it is published as "World.EnGrabber".
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"

namespace KIV {
class CCamera;
class CFPSCamera;
class CInputManager;
class CObject3d;
class CRenderDevice;
class CWorld;
template <class T>
class TManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

class CEnGrabber {
 public:
  static constexpr const char* kActionMapFile = "Media\\ActionMaps\\KIV_EnGrabberActionMap.xml";
  static constexpr const char* kRegistryName = "World.EnGrabber";

  explicit CEnGrabber(KIV::CInputManager* input = nullptr);
  CEnGrabber(const CEnGrabber&) = delete;
  CEnGrabber& operator=(const CEnGrabber&) = delete;
  ~CEnGrabber();

  // Keeps the world, enables the grabber, asks for the action map (at the first start, and later
  // unless the last load failed) and publishes the grabber.
  void Start(KIV::CWorld* world);
  // Withdraws the grabber and lets the first-person camera go.
  void Stop();
  // Inactive, no toggle request, no cool-down.
  void Reset();
  void Update(KIV::CCamera* gameCamera, float dt);
  // Draws the grabber's own 3D objects with its fixed render states.
  void Draw(KIV::CRenderDevice* device);

  // Positive: switch on at the next update; negative: off; 0: none.
  void RequestToggle(KIV::int32 request) { m_iToggleRequest = request; }
  bool IsActive() const { return m_bActive; }
  bool IsActiveThisFrame() const { return m_bActiveThisFrame; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsActionMapLoaded() const { return m_bActionMapLoaded; }
  float GetToggleCooldown() const { return m_fToggleCooldown; }
  KIV::CFPSCamera* GetFPSCamera() const { return m_pFPSCamera; }
  KIV::CWorld* GetWorld() const { return m_pWorld; }
  // The grabber's own 3D objects (debug markers), made on the first start.
  KIV::TManager<KIV::CObject3d>* GetObjects() const { return m_pObjects; }
  // The game camera's world matrix and frustum as the last active update saw them.
  const KIV::GMatrix& GetGameCameraWorld() const { return m_GameCameraWorld; }
  const float* GetGameCameraFrustum() const { return m_fGameCameraFrustum; }

  // The first-person camera's world matrix (identity without one).
  const KIV::GMatrix& GetMatrix();
  // That matrix relative to the reference matrix.
  const KIV::GMatrix& GetLocalMatrix();

  static KIV::Metadata::Class* GetMetadata();

  KIV::CInputManager* m_pInputManager = nullptr;
  KIV::CFPSCamera* m_pFPSCamera = nullptr;
  bool m_bActionMapLoaded = false;
  bool m_bActiveThisFrame = false;
  bool m_bEnabled = false;
  float m_fToggleCooldown = -1.0f;
  KIV::GMatrix m_GameCameraMatrix;
  bool m_bReloadActionMap = false;
  KIV::GMatrix m_ReferenceMatrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_LocalMatrix;
  bool m_bAllowRaceUpdate = false;
  KIV::int32 m_iToggleRequest = 0;
  bool m_bActive = false;

 private:
  void SwitchTo(bool active);

  KIV::CWorld* m_pWorld = nullptr;
  KIV::TManager<KIV::CObject3d>* m_pObjects = nullptr;
  bool m_bStartedOnce = false;
  bool m_bLoadFailed = false;
  bool m_bSwitchedOnThisFrame = false;
  KIV::GMatrix m_Matrix;
  KIV::GMatrix m_GameCameraWorld;
  float m_fGameCameraFrustum[6] = {};
};
