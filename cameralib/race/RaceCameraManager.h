#pragma once
// RaceCameraManager: the camera manager of one viewport of a race. Its tree is the race's main camera
// record (the sets "Cameras" with "Game Cameras", "Highlights", "Warmup" and "Replay"); it follows a
// race vehicle through that vehicle's camera target, writes the followed bike into the cameras'
// target frames every frame, and hands the render world what it needs of the view.
#include "cameralib/CameraMng.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SplineRangeMapper.h"

class CAbsRace;
class CZL_BaseVehicle;
class CZL_HvrTargetList;
namespace cameralib {
class CZL_HvrCameraTarget;
}
class CZL_SampledSpline;
namespace CollisionLib {
class TerrainFollower;
}
namespace KIV {
class CInputManager;
class CWorld;
}  // namespace KIV
namespace RenderLib {
class Base3dWorld;
}

class RaceCameraManager : public cameralib::CZL_CameraMng {
 public:
  // Reflected as "RaceCameraManager::StreamingPreloadingKind".
  enum StreamingPreloadingKind : int { None = 0, CameraBased = 1, HumanStartPosition = 2 };

  RaceCameraManager(const char* name, int viewport, CZL_HvrTargetList* targets);
  ~RaceCameraManager() override;

  // Binds the manager to the race: the tree attached, the race sets found, the initial game camera
  // from this viewport's camera settings, the game cameras in use following the first human's bike.
  void Setup(CAbsRace* race, const CZL_SampledSpline* trackSpline);
  // One frame on the world's view: the followed bike into the target frames, the cameras, the
  // followed bike's visibility, the viewport's ground and camera-kind record in the render world.
  void FrameUpdate(float time, float step, KIV::CWorld* world, KIV::CInputManager* input);
  // The followed bike's body frame, model, pit state, speed and velocity, and where it is along the
  // track: distance, the spline's length and the TV camera index of its sample (-1: none).
  void FillTargetFrame();
  void FillHeadFrame();
  // Every participant's body frame, valid while its bike has a camera target and is shown.
  void FillParticipants();

  // 0 previous in race order, 1 next, 2 the first human participant, 3 random; a vehicle that is not
  // visible is passed over (as many tries as participants). Null without participants.
  CZL_BaseVehicle* ChooseVehicle(CZL_BaseVehicle* start, int selection);

  void UseGameCameras();
  void UseHighlightsCameras();
  void UseWarmupCameras();
  void UseReplayCameras();
  void ClearSpecialCameraMode() { m_SpecialCameraMode = CObjectId(); }
  const CObjectId& GetSpecialCameraMode() const { return m_SpecialCameraMode; }
  // The player's camera change: the next game camera (nothing while the pit forces the helmet view;
  // from the start camera "SemaphoreCamera" to the second game camera).
  void CycleGameCamera();
  void NextReplayCamera();
  int GetGameCameraIndex() const;
  void SetGameCameraIndex(int index);
  bool IsInternalCameraCurrent() const;
  bool IsPendingLeafOffSpline();

  // The vehicle's camera target becomes the pending target (with reset a change is a cut).
  void FollowVehicle(CZL_BaseVehicle* vehicle, bool reset);
  CZL_BaseVehicle* GetFollowedVehicle() const;
  bool IsInPit() const { return m_bInPit; }
  void SetStreamingPreloading(StreamingPreloadingKind kind) { m_eStreamingPreloading = kind; }
  StreamingPreloadingKind GetStreamingPreloading() const { return m_eStreamingPreloading; }

  cameralib::CZL_CameraSet* GetMainSet() const { return m_pMainSet; }
  cameralib::CZL_CameraSet* GetGameSet() const { return m_pGameSet; }
  cameralib::CZL_CameraSet* GetReplaySet() const { return m_pReplaySet; }
  cameralib::CZL_CameraSet* GetHighlightsSet() const { return m_pHighlightsSet; }
  cameralib::CZL_CameraSet* GetWarmupSet() const { return m_pWarmupSet; }
  CAbsRace* GetRace() const { return m_pRace; }

  // ---- the camera manager's questions ----
  cameralib::CZL_BaseTarget* GetFollowedTarget() override;
  cameralib::CZL_BaseTarget* GetTargetByIndex(int index) override;
  bool FollowTarget(cameralib::CZL_BaseTarget* target) override;
  // The camera switch's rider steps: the next (0) or previous (1) rider in race order.
  cameralib::CZL_BaseTarget* GetNeighbourTarget(int direction) override { return GetTargetByIndex(direction == 0 ? 1 : 0); }
  bool GetSmoothTransition(cameralib::CZL_Camera* from, cameralib::CZL_Camera* to,
                           SZL_SmoothTransition& transition) override;
  // The cameras' collision query: the race's ground and its borders, and the solid objects of the
  // followed bike's physics world (collision mask 64), the nearer hit. No hit for rays shorter than
  // 0.001 or not finite.
  bool RayQuery(const KIV::GVector3& start, const KIV::GVector3& end, KIV::GVector3& hitPoint,
                KIV::GVector3& hitNormal) override;
  // The race's track spline the spline cameras run along; null without one.
  const curvelib::AbstractParametricCurve<KIV::GVector3>* GetTrackSpline() const override {
    return m_TrackSplineCurve.Spline != nullptr ? &m_TrackSplineCurve : nullptr;
  }

  // The name the highlighted vehicle is published under for a viewport ("Physics.Vehicles.Highlighed",
  // then "...Highlighed2" for viewport 1).
  static KIV::GString HighlightedEntryName(int viewport);

 private:
  void UseSpecialSet(const char* mode, cameralib::CZL_CameraSet* set);
  void PublishHighlighted(CZL_BaseVehicle* vehicle);
  void FillTrackPosition(CZL_BaseVehicle& vehicle, const cameralib::CZL_HvrCameraTarget& target);
  void WriteViewportRecord(KIV::CWorld* world);
  // The viewport's focus for the render world: the followed bike, the view's direction, the bike's velocity.
  void HandViewportFocus(RenderLib::Base3dWorld& world);

  CAbsRace* m_pRace = nullptr;
  CZL_BaseVehicle* m_pHighlighted = nullptr;
  bool m_bInPit = false;
  bool m_bPublished = false;
  cameralib::CZL_CameraSet* m_pMainSet = nullptr;
  cameralib::CZL_CameraSet* m_pGameSet = nullptr;
  cameralib::CZL_CameraSet* m_pReplaySet = nullptr;
  cameralib::CZL_CameraSet* m_pHighlightsSet = nullptr;
  cameralib::CZL_CameraSet* m_pWarmupSet = nullptr;
  CObjectId m_SpecialCameraMode;
  CObjectId m_ModelHash;
  const CZL_SampledSpline* m_pTrackSpline = nullptr;
  curvelib::SampledSplineWrapper m_TrackSplineCurve;
  // A copy of the followed vehicle's track follower, moved to the body each frame.
  CZL_CurveFollower m_TrackFollower;
  int m_iLoggedTvIndex = -1;
  StreamingPreloadingKind m_eStreamingPreloading = None;
  unsigned m_uRandom = 1;
  unsigned m_uFrames = 0;
  // The camera the view showed at the last frame and its kind (for the log of the view's changes;
  // the camera is only compared, never read: it may be gone).
  const void* m_pShownCamera = nullptr;
  const char* m_szShownKind = nullptr;
  // The ground walker of RayQuery (owned; made on the race's terrain when first asked).
  CollisionLib::TerrainFollower* m_pRayFollower = nullptr;
  // The ground under the eye (owned; made on the race's terrain when first needed) and the least
  // height of the eye above it since the last view line (frames with the eye over the ground only).
  CollisionLib::TerrainFollower* m_pEyeFollower = nullptr;
  float m_fLowestEyeClearance = 1e30f;
  // The camera whose eye the lowest clearance was measured on: another camera taking the view starts afresh.
  const void* m_pClearanceCamera = nullptr;
  void MeasureEyeClearance();
  bool TerrainRay(const KIV::GVector3& start, const KIV::GVector3& end, KIV::GVector3& hitPoint, KIV::GVector3& hitNormal);
};
