#pragma once
// SZL_CameraData: the per-frame view state of a camera manager, handed to every camera and behaviour
// update of the frame. The manager resets it at the start of the frame (BeginFrame), fills it from
// the frame record, lets the current camera chain change it and writes it to the engine camera.
//
// Reflected as "CameraData" ("Transformation", "HelmetMatrix", "CurrentCameraMode").
#include <vector>

#include "cameralib/VcrTrack.h"
#include "cameralib/cameras/SmoothTransition.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

namespace KIV {
class CCamera;
class CInputManager;
class CObject3d;
class CWorld;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace CollisionLib {
class TerrainFollower;
}

namespace cameralib {

class CZL_Behaviour;
class CZL_BaseTarget;
class CZL_CameraMng;
class CZL_TargetProvider;

// What the followed target writes for the cameras every frame, and the visibility the cameras ask
// of it.
struct SZL_TargetFrame {
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;          // rows right, up, forward, position
  KIV::GMatrix m_PreviousMatrix = KIV::GMatrix::IDENTITY;  // last frame's
  float m_fSpeed = 0.0f;
  KIV::GVector3 m_vVelocity;
  CObjectId m_ModelHash;
  bool m_bShowTarget = true;
  bool m_bShowCockpit = false;
  bool m_bShowHelmet = false;
  bool m_bShowRider = true;
  // The matrix recorded camera tracks are local to: rebuilt from m_Matrix when stale.
  KIV::GMatrix m_ReferenceMatrix = KIV::GMatrix::IDENTITY;
  bool m_bReferenceStale = true;
  // Where the target is along the track (written by race targets; spline sets and after-effect
  // splines read it only while m_bHasTrackPosition is set).
  bool m_bHasTrackPosition = false;
  float m_fTrackDistance = 0.0f;
  float m_fTrackStartOffset = 0.0f;
  // The track-spline sample's TV camera index (negative: none) and the spline's length.
  int m_iTvCameraIndex = -1;
  float m_fTrackLength = 0.0f;
  // A direction and a value of the target's framing that a smooth transition blends back.
  KIV::GVector3 m_vDirection{0.0f, 0.0f, 1.0f};
  float m_fValue = 0.0f;
  // The ground follower of the target's body (not owned; null without a usable terrain): the
  // collision behaviours walk from where it stands.
  CollisionLib::TerrainFollower* m_pTerrainFollower = nullptr;

  // The frame moves on: the current matrix becomes the previous one, the local frame is stale.
  void SetTargetMatrix(const KIV::GMatrix& m) {
    m_PreviousMatrix = m_Matrix;
    m_Matrix = m;
    m_bReferenceStale = true;
  }
  void RefreshReference() {
    if (!m_bReferenceStale) return;
    m_ReferenceMatrix = m_Matrix;
    m_bReferenceStale = false;
  }
};

// The second target frame: the followed rider's head and what the on-bike cameras read of the
// rider and the bike (written by the race's camera manager with the followed vehicle).
struct SZL_HeadFrame {
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_PreviousMatrix = KIV::GMatrix::IDENTITY;
  bool m_bValid = false;
  float m_fDazement = 0.0f;
  float m_fTuck = 0.0f;  // the rider's posture: the negated tuck
  // The cockpit physics' motion and the damage amount (identity and 0 until their writer exists).
  KIV::GMatrix m_CockpitPhysics = KIV::GMatrix::IDENTITY;
  float m_fDamage = 0.0f;
};

// One race participant as the cameras see it: its body frame (rows right, up, forward, position)
// and whether it takes part this frame.
struct SZL_ParticipantRecord {
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  KIV::GVector3 m_vVelocity;  // metres per second
  bool m_bValid = false;
};

// A point the TV direction may frame: where it is, how it moves, how much it matters.
struct SZL_InterestPoint {
  KIV::GVector3 m_vPosition;
  KIV::GVector3 m_vVelocity;
  float m_fImportance = 0.0f;
};

struct SZL_CameraData {
  SZL_CameraData();

  float m_fViewportWidth = 1.0f;
  float m_fViewportHeight = 1.0f;
  SZL_SmoothTransitionState m_SmoothTransition;
  CZL_CameraMng* m_pManager = nullptr;
  KIV::GVector3 m_vPosition{-1.0f, 0.0f, -1.0f};
  KIV::GVector3 m_vInterest{0.0f, 0.0f, 0.0f};
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  // The engine camera is placed by its parent object (identity local matrix) instead of by position,
  // interest and up.
  bool m_bAttached = false;
  KIV::CObject3d* m_pParentObject = nullptr;
  float m_fFov = 1.0471976f;        // radians (60 degrees)
  float m_fAfxFovOverride = -1.0f;  // degrees; -1: none (reset every frame)
  float m_fPreviousAfxFovOverride = -1.0f;
  float m_fZoomFactor = 1.0f;
  float m_fTimeStep = 0.0f;      // game time, 0 while frozen
  float m_fRealTimeStep = 0.0f;  // unscaled time, 0 while frozen
  bool m_bClockBackwards = false;  // the race clock runs backwards (a rewinding replay)
  unsigned char m_uCutCounter = 0;
  bool m_bReset = false;  // a cut: behaviours restart their smoothing
  float m_fNear = 1.0f;
  float m_fFar = 3000.0f;
  float m_fPreviousNear = -1.0f;
  float m_fPreviousFar = -1.0f;
  float m_fAspectRatio = 1.7777778f;
  // The view's velocity: the frame displacement is the pending velocity of the frame, the previous
  // frame's displacement the velocity cameras read (zeroed whenever the view jumps).
  KIV::GVector3 m_vFrameDisplacement;  // moves by SetPosition during this frame
  KIV::GVector3 m_vPreviousFrameDisplacement;
  KIV::GVector3 m_vTargetForward{0.0f, 0.0f, 1.0f};
  KIV::GVector3 m_vTargetPosition;
  float m_fTargetSpeed = 0.0f;
  KIV::GVector3 m_vTargetVelocity;
  KIV::CInputManager* m_pInputManager = nullptr;
  bool m_bInputEnabled = true;  // camera inputs are read this frame
  // The largest |value| a camera input gave this frame (reset after the cameras ran), and the time
  // since an input last moved (advanced by the manager each frame, restarted by the inputs).
  float m_fPeakInputMagnitude = 0.0f;
  float m_fIdleTime = 0.0f;
  void* m_pCollisionWorld = nullptr;
  bool m_bCollisionOff = false;
  // The race's participants (filled by the race camera manager every frame).
  std::vector<SZL_ParticipantRecord> m_Participants;
  float m_fHeightAboveTerrain = 0.0f;
  // Quick-watch arbitration: this frame's candidate and its value, last frame's winner.
  const CZL_Behaviour* m_pQuickWatchCandidate = nullptr;
  float m_fQuickWatchValue = 0.0f;
  const CZL_Behaviour* m_pQuickWatchWinner = nullptr;
  // A camera switch takes the leaf camera down and up round a change of target: the controls of
  // user-driven behaviours keep their state across it.
  bool m_bSwitchInProgress = false;
  // The interest is a fixed world point this frame (an animated position aiming at the world): the
  // replay zoom leaves the view alone.
  bool m_bInterestFixed = false;
  // The view does not aim at the target this frame (a TV camera looking along a fixed rotation).
  bool m_bTargetIgnored = false;
  // How fast the player's camera controls turn and move (the developer cheats change it; never
  // below 0.2). Not reset by BeginFrame.
  float m_fInputSpeedMultiplier = 1.0f;
  float m_fPlaybackPosition = 0.0f;
  float m_fCameraTime = 0.0f;
  CZL_BaseTarget* m_pTarget = nullptr;
  CZL_BaseTarget* m_pPendingTarget = nullptr;
  CZL_TargetProvider* m_pTargetProvider = nullptr;  // the provider of the camera that ran last
  // The reflected view values.
  KIV::GMatrix m_Transformation = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_HelmetMatrix = KIV::GMatrix::IDENTITY;
  int m_iCurrentCameraMode = 0;

  SZL_TargetFrame m_TargetFrame;
  SZL_HeadFrame m_HeadFrame;
  bool m_bLookBack = false;  // a change from one frame to the next is a cut
  // What the shakes add this frame (zero at the start of every frame; nothing applies them).
  KIV::GVector3 m_vTargetShakeOffset;
  KIV::GVector3 m_vCameraShakeOffset;
  float m_fTotalTime = 0.0f;  // real time the manager has run
  // The after-effect settings of the view, handed to the render world, and the extra blocks of the
  // camera that ran last (null when it has none).
  RenderLib::CZL_AfterEffectsConfig m_AfterEffects;
  const KIV::CGrowableArray<RenderLib::CZL_AfterEffectsConfig>* m_pCameraAfterEffects = nullptr;
  // Which user-driven behaviours acted this frame: 1 move, 2 rotate, 4 zoom, 8 roll.
  unsigned m_uInputUsage = 0;
  // The fraction (0 to 1) of the current timed camera's duration that has passed, and that duration
  // in seconds; written by every timed camera before its behaviours run (spline sets write where the
  // target stands in its child's stretch before the child runs).
  float m_fTimedFraction = -1.0f;
  float m_fTimedDuration = 1.0f;
  // Every recorded camera track loaded for this manager's cameras (owned).
  VcrTrackRegistry m_TrackRegistry;
  // Race time in seconds, written every frame by the race's camera manager; 0 in menus.
  float m_fRaceClock = 0.0f;
  // The frame record's flag and owner, kept for the cameras.
  bool m_bFrameFlag = false;
  void* m_pFrameOwner = nullptr;
  // The riders a multiple-target behaviour offers the TV direction this frame, the sum of their
  // importances and the index of the followed one (kept from frame to frame).
  KIV::CGrowableArray<SZL_InterestPoint> m_InterestPoints;
  float m_fTotalInterestImportance = 0.0f;
  int m_iMainInterestPoint = 0;
  // Appends the point and adds its importance to the total.
  void AddInterestPoint(const KIV::GVector3& position, const KIV::GVector3& velocity, float importance) {
    if (m_InterestPoints.PushBack(SZL_InterestPoint{position, velocity, importance})) {
      m_fTotalInterestImportance += importance;
    }
  }

  // The view jumps this frame: filters restart, the running transition ends, the velocity is 0.
  void MarkCut() {
    m_bReset = true;
    m_vPreviousFrameDisplacement.SetZero();
  }

  // d = p - position; the frame displacement and the interest move by d; position = p.
  void SetPosition(const KIV::GVector3& p);
  // up = axis cos(angle) + unit(axis x view) sin(angle). Looking along the axis leaves up as it is.
  void SetUpFromAxisRoll(const KIV::GVector3& axis, float angle);
  // A point of an animated camera's curve in the world, by its target frame kind (EZL_AnimTargetType):
  // the world (0, and any unknown kind), the target turned about the vertical only with the rider's
  // offset (0, 1.65, 0.5) (1 vehicle, 3 rider), the target's track frame (2), the manager's custom
  // target of that name (4). Without the frame it needs, the point itself.
  KIV::GVector3 ToWorld(const KIV::GVector3& point, int kind, const CObjectId& customTarget) const;
  // The same about the world Y axis.
  void SetRoll(float angle);
  // The same about the given axis (the rotation and roll behaviours' up axis).
  void SetRoll(const KIV::GVector3& axis, float angle) { SetUpFromAxisRoll(axis, angle); }
  // The roll SetRoll gave: asin(unit up . n), n the horizontal side axis unit(Y x view); +-pi/2
  // beyond +-0.9999. 0 for a vertical or empty view.
  float GetRoll() const;
  // The values alone, without moving the frame displacement.
  void SetPositionRaw(const KIV::GVector3& p) { m_vPosition = p; }
  void SetInterestRaw(const KIV::GVector3& p) { m_vInterest = p; }
  void SetUpRaw(const KIV::GVector3& u) { m_vUp = u; }
  // The developer cheats of "CameraData": collisions off and on (the new state), controls faster or
  // slower by 0.2 (not below 0.2).
  bool CheatDisableCollisions() {
    m_bCollisionOff = !m_bCollisionOff;
    return m_bCollisionOff;
  }
  void CheatInputFaster() { m_fInputSpeedMultiplier += 0.2f; }
  void CheatInputSlower() {
    const float slower = m_fInputSpeedMultiplier - 0.2f;
    m_fInputSpeedMultiplier = slower > 0.2f ? slower : 0.2f;
  }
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
  SZL_CameraFrame() = default;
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
  void* m_pOwner = nullptr;  // kept in the context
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
