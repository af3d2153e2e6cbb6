#pragma once
// The race's camera operations over its own camera holder: the race states, the highlight reel, the
// warm-up lap and the camera elements reach the viewports' race camera managers through it.
#include "gamelib/RaceServices.h"

class CAbsRace;
class RaceCameraManager;

class RaceCameraAccess : public RaceServices::IRaceCameraAccess {
 public:
  // The access of the race's camera holder becomes the race services' camera access.
  static void Install();

  bool SetNextCameraUpParents(CAbsRace& race, const char* cameraPath) override;
  void FollowVehicle(CAbsRace& race, CZL_BaseVehicle& vehicle, bool resetView) override;
  bool SetNextHighlightsCamera(CAbsRace& race, const CObjectId& cameraId) override;
  int GetViewportCount(CAbsRace& race) override;
  void* FindCamera(CAbsRace& race, int viewport, const char* cameraPath) override;
  bool HasOverrideCamera(CAbsRace& race, int viewport) override;
  bool IsInternalCameraCurrent(CAbsRace& race, int viewport) override;
  void UseGameCameras(CAbsRace& race, int viewport) override;
  void PushCamera(CAbsRace& race, int viewport, void* camera) override;
  void PopCamera(CAbsRace& race, int viewport, void* camera) override;
  void SelectInParents(CAbsRace& race, void* camera) override;
  void FollowObject(CAbsRace& race, int viewport, CZL_BaseVehicle* vehicle, bool resetView) override;
  CZL_BaseVehicle* GetFollowedObject(CAbsRace& race, int viewport) override;
  void SetStreamingPreloading(CAbsRace& race, int viewport, RaceServices::StreamingPreloadingKind kind) override;
  bool GetCurrentCameraPosition(CAbsRace& race, KIV::GVector3& position) override;
  void UseWarmupCameras(CAbsRace& race) override;
  void ClearSpecialCameraMode(CAbsRace& race) override;
  void SelectNextWarmupCamera(CAbsRace& race) override;
  void* FindTvCameraSet(CAbsRace& race) override;
  int FindTvCameraAt(CAbsRace& race, void* tvSet, int hint) override;

 private:
  static RaceCameraManager* Manager(CAbsRace& race, int viewport);
};
