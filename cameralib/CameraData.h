#pragma once
// SZL_CameraData: the per-frame view state of a camera manager, handed to every camera and behaviour
// update of the frame. The manager resets it at the start of the frame (BeginFrame), fills it from
// the frame record, lets the current camera chain change it and writes it to the engine camera.
//
// Reflected as "CameraData" ("Transformation", "HelmetMatrix", "CurrentCameraMode").
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV {
class CCamera;
class CInputManager;
class CObject3d;
class CWorld;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace cameralib {

class CZL_Behaviour;
class CZL_BaseTarget;
class CZL_CameraMng;
class CZL_TargetProvider;

struct SZL_CameraData {
  float m_fViewportWidth = 0.0f;
  float m_fViewportHeight = 0.0f;
  CZL_CameraMng* m_pManager = nullptr;
  KIV::GVector3 m_vPosition;
  KIV::GVector3 m_vInterest{0.0f, 0.0f, 1.0f};
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  // The engine camera is placed by its parent object (identity local matrix) instead of by position,
  // interest and up.
  bool m_bAttached = false;
  KIV::CObject3d* m_pParentObject = nullptr;
  float m_fFov = 1.0f;              // radians
  float m_fAfxFovOverride = -1.0f;  // degrees; -1: none (reset every frame)
  float m_fPreviousAfxFovOverride = -1.0f;
  float m_fZoomFactor = 1.0f;
  float m_fTimeStep = 0.0f;      // game time, 0 while frozen
  float m_fRealTimeStep = 0.0f;  // unscaled time, 0 while frozen
  unsigned char m_uCutCounter = 0;
  bool m_bReset = false;  // a cut: behaviours restart their smoothing
  float m_fNear = 1.0f;
  float m_fFar = 1000.0f;
  float m_fPreviousNear = 1.0f;
  float m_fPreviousFar = 1000.0f;
  float m_fAspectRatio = 1.7777778f;
  KIV::GVector3 m_vFrameDisplacement;  // moves by SetPosition during this frame
  KIV::GVector3 m_vPreviousFrameDisplacement;
  KIV::GVector3 m_vTargetForward{0.0f, 0.0f, 1.0f};
  KIV::GVector3 m_vTargetPosition;
  float m_fTargetSpeed = 0.0f;
  KIV::GVector3 m_vTargetVelocity;
  KIV::CInputManager* m_pInputManager = nullptr;
  bool m_bInputEnabled = false;
  void* m_pCollisionWorld = nullptr;
  bool m_bCollisionOff = false;
  float m_fHeightAboveTerrain = 0.0f;
  // Quick-watch arbitration: this frame's candidate and its value, last frame's winner.
  const CZL_Behaviour* m_pQuickWatchCandidate = nullptr;
  float m_fQuickWatchValue = 0.0f;
  const CZL_Behaviour* m_pQuickWatchWinner = nullptr;
  bool m_bTargetSwitch = false;
  float m_fPlaybackPosition = 0.0f;
  float m_fCameraTime = 0.0f;
  CZL_BaseTarget* m_pTarget = nullptr;
  CZL_BaseTarget* m_pPendingTarget = nullptr;
  CZL_TargetProvider* m_pTargetProvider = nullptr;  // the provider of the camera that ran last
  // The reflected view values.
  KIV::GMatrix m_Transformation = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_HelmetMatrix = KIV::GMatrix::IDENTITY;
  int m_iCurrentCameraMode = 0;

  // d = p - position; the frame displacement and the interest move by d; position = p.
  void SetPosition(const KIV::GVector3& p);
  // up = axis cos(angle) + unit(axis x view) sin(angle). Looking along the axis leaves up as it is.
  void SetUpFromAxisRoll(const KIV::GVector3& axis, float angle);
  // The same about the world Y axis.
  void SetRoll(float angle);
  bool SetPendingTarget(CZL_BaseTarget* target) {
    m_pPendingTarget = target;
    return true;
  }
  void SetInputManager(KIV::CInputManager* manager) { m_pInputManager = manager; }
  // A larger |value| than this frame's makes behaviour the candidate; true (value kept) when it won
  // last frame, else value becomes 0 and false.
  bool OfferQuickWatch(const CZL_Behaviour* behaviour, float& value);
  void EndQuickWatchFrame();
  // The start-of-frame reset.
  void BeginFrame();

  static KIV::Metadata::Class* GetMetadata();
};

// The target matrix cameras aim at: the installed provider's, else the current target's frame 0
// (identity without either).
void GetCameraTargetMatrix(const SZL_CameraData& context, KIV::GMatrix& out);

// What the manager's Update receives for one frame, filled from the world's view.
struct SZL_CameraFrame {
  SZL_CameraFrame(KIV::CWorld* world, int view, float timeStep);
  SZL_CameraFrame(KIV::CWorld* world, int view, float realTimeStep, float gameTimeStep, bool frameFlag);

  // Engine camera, planes and render value from the world's view data; aspect ratio 16:9 and no
  // input manager when the world has none for that view.
  void SetFromWorld(KIV::CWorld* world, int view);

  KIV::CCamera* m_pEngineCamera = nullptr;
  float m_fNear = 0.0f;  // above 0: overrides the context's
  float m_fFar = 0.0f;
  float m_fRenderValue = 0.0f;
  float m_fRealTimeStep = 0.0f;
  float m_fGameTimeStep = 0.0f;
  float m_fAspectRatio = 1.7777778f;
  bool m_bFrameFlag = false;
  KIV::CWorld* m_pWorld = nullptr;
  KIV::CInputManager* m_pInputManager = nullptr;
};

// One way-point of a camera path.
struct SZL_CameraPathKey {
  SZL_CameraPathKey() = default;
  SZL_CameraPathKey(const KIV::GVector3& position, const KIV::GVector3& interest, float time)
      : m_vPosition(position), m_vInterest(interest), m_fTime(time) {}
  KIV::GVector3 m_vPosition;
  KIV::GVector3 m_vInterest;
  float m_fTime = 0.0f;
};

}  // namespace cameralib
