#pragma once
// What the race reaches of the subsystems that are built on top of it: the play elements, sound,
// cameras, vehicle graphics and the collidable objects.
//
// Each neighbour installs its side here when it comes to exist. With nothing installed the step is
// skipped, as the race does for a missing component: nothing is drawn, heard or collided with; the
// race's own clock, data, states, events and notifications work all the same.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CAbsRace;
class CZL_SampledSpline;
class UI_OverprintRaceElement;
class CZL_SplineInfo;
class CAbsRaceSettings;
class CZL_BaseVehicle;
class CZL_PhysicsComponent;
class CVehicleCfg;
class InputPeripheral;
class MarkerSection;

namespace NET {
class BitStream;
}
namespace KIV {
struct GMatrix;
struct GVector3;
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

namespace RaceServices {

// The offline race's neighbours of the track set-up: race cameras, sounds, the game world and the
// on-screen information view.
class IRaceTrackAccess {
 public:
  virtual ~IRaceTrackAccess() = default;
  // The race cameras from "Data/Cameras/Cameras.xml" (camera set-up of the configuration).
  virtual void SetupRaceCameras(CAbsRace& race, void* configuration) = 0;
  // The game world's loaded step; false when it was loaded already.
  virtual bool LoadWorld(CAbsRace& race) = 0;
  virtual void InitDirt(CAbsRace& race) = 0;
  // Race cameras: their count, the vehicle each follows (or null); the cameras that follow the
  // vehicle are flagged for a reset and their motion zeroed.
  virtual int GetCameraCount(CAbsRace& race) = 0;
  virtual CZL_BaseVehicle* GetCameraVehicle(CAbsRace& race, int camera) = 0;
  virtual void ResetCamerasOf(CAbsRace& race, CZL_BaseVehicle& vehicle) = 0;
  // The on-screen information view: whether there is one, and its text operation.
  virtual bool HasInfoView() = 0;
  virtual void ShowInfoText(const char16_t* text) = 0;
};

// The checkpoint gates: the play manager's checkpoint data and the gate objects of the loading
// system's resource set.
class IRaceCheckpointsAccess {
 public:
  virtual ~IRaceCheckpointsAccess() = default;
  // The play manager refreshes its checkpoint data from the track.
  virtual void RefreshCheckpoints() = 0;
  virtual int GetCheckpointCount() = 0;
  // The main-spline sample of checkpoint c, or null.
  virtual const CZL_SplineInfo* GetCheckpointSample(int c) = 0;
  virtual const CZL_SampledSpline* GetMainSpline() = 0;
  // Entry n of the gate set, or null; the object's world transform.
  virtual void* FindGateObject(void* gateSet, int entry) = 0;
  virtual void SetGateTransform(void* gateObject, const KIV::GMatrix& transform) = 0;
};

// The race cameras, the vehicle graphics and the game world.
class IRacePresentationAccess {
 public:
  virtual ~IRacePresentationAccess() = default;
  // The frame's presentation: the world's thread data marked updated; when moving (the pause table's
  // presentation column, after the vehicle graphic manager's update) the cameras, the vehicles'
  // presentation and the world's camera data; then the race camera bound to the world's camera, the vehicle view step
  // and the race's graphic modules. The interpolation is never below 0.
  virtual void UpdatePresentation(CAbsRace& race, float time, float frameTime, float interpolation,
                                  bool moving) = 0;
  // Every race camera flagged for a reset, its motion zeroed.
  virtual void ResetCameras(CAbsRace& race) = 0;
};

// What the race camera manager preloads for the streaming of the track (the camera-setting race
// element copies its choice into the main manager).
enum StreamingPreloadingKind : KIV::int32 {
  kStreamingPreloadNone = 0,
  kStreamingPreloadCameraBased = 1,
  kStreamingPreloadHumanStartPosition = 2,
};
// Reflected as "RaceCameraManager::StreamingPreloadingKind".
const KIV::Metadata::Enum* GetEnumMetadata(StreamingPreloadingKind);

// The race's camera managers, one per viewport (viewport 0 holds the main manager), as the race
// states, the highlight reel and the camera elements use them. A camera is the camera subsystem's
// own object: the race only holds it (opaque) and hands it back.
class IRaceCameraAccess {
 public:
  virtual ~IRaceCameraAccess() = default;
  // The camera of that path in the main camera manager becomes the next camera of its set, that set
  // the next camera of its own parent, and so on up the chain; false when there is no such camera.
  virtual bool SetNextCameraUpParents(CAbsRace& race, const char* cameraPath) = 0;
  // The highlight reel: the race camera manager follows the vehicle (with resetView its offset is
  // zeroed and no transition is made), and the camera set "Highlights" makes its child camera of that
  // identifier pending (false when none matched).
  virtual void FollowVehicle(CAbsRace& race, CZL_BaseVehicle& vehicle, bool resetView) {
    (void)race;
    (void)vehicle;
    (void)resetView;
  }
  virtual bool SetNextHighlightsCamera(CAbsRace& race, const CObjectId& cameraId) {
    (void)race;
    (void)cameraId;
    return false;
  }
  // The camera elements (nothing is switched unless the camera side gives them its managers).
  virtual int GetViewportCount(CAbsRace& race) {
    (void)race;
    return 0;
  }
  // The camera of that path in the viewport's manager, or null.
  virtual void* FindCamera(CAbsRace& race, int viewport, const char* cameraPath) {
    (void)race;
    (void)viewport;
    (void)cameraPath;
    return nullptr;
  }
  // The manager's override camera id is not the empty name.
  virtual bool HasOverrideCamera(CAbsRace& race, int viewport) {
    (void)race;
    (void)viewport;
    return false;
  }
  // The current camera is the internal one ("InternalCamera").
  virtual bool IsInternalCameraCurrent(CAbsRace& race, int viewport) {
    (void)race;
    (void)viewport;
    return false;
  }
  // The main set and the game camera set become pending.
  virtual void UseGameCameras(CAbsRace& race, int viewport) {
    (void)race;
    (void)viewport;
  }
  // Onto / off the manager's camera history (6 deep).
  virtual void PushCamera(CAbsRace& race, int viewport, void* camera) {
    (void)race;
    (void)viewport;
    (void)camera;
  }
  virtual void PopCamera(CAbsRace& race, int viewport, void* camera) {
    (void)race;
    (void)viewport;
    (void)camera;
  }
  // The camera becomes the next camera of its set, that set the next camera of its own parent, and
  // so on up to the root.
  virtual void SelectInParents(CAbsRace& race, void* camera) {
    (void)race;
    (void)camera;
  }
  // The viewport's manager follows the vehicle (null: nothing); with resetView no transition is made.
  virtual void FollowObject(CAbsRace& race, int viewport, CZL_BaseVehicle* vehicle, bool resetView) {
    (void)race;
    (void)viewport;
    (void)vehicle;
    (void)resetView;
  }
  virtual CZL_BaseVehicle* GetFollowedObject(CAbsRace& race, int viewport) {
    (void)race;
    (void)viewport;
    return nullptr;
  }
  virtual void SetStreamingPreloading(CAbsRace& race, int viewport, StreamingPreloadingKind kind) {
    (void)race;
    (void)viewport;
    (void)kind;
  }
  // The main manager's current camera position; false without one.
  virtual bool GetCurrentCameraPosition(CAbsRace& race, KIV::GVector3& position) {
    (void)race;
    (void)position;
    return false;
  }
  // The warm-up lap: the main manager switches to its warm-up cameras (the warm-up set starts again
  // at its first camera, nothing pending), leaves its special camera mode, moves the warm-up set on.
  virtual void UseWarmupCameras(CAbsRace& race) { (void)race; }
  virtual void ClearSpecialCameraMode(CAbsRace& race) { (void)race; }
  virtual void SelectNextWarmupCamera(CAbsRace& race) { (void)race; }
  // The main manager's set "Tv Cameras" when it is a spline camera set, else null.
  virtual void* FindTvCameraSet(CAbsRace& race) {
    (void)race;
    return nullptr;
  }
  // The set's camera covering the manager's position along the TV-camera spline (hint: the camera
  // found last), or -1.
  virtual int FindTvCameraAt(CAbsRace& race, void* tvSet, int hint) {
    (void)race;
    (void)tvSet;
    (void)hint;
    return -1;
  }
};

// The race's GUI layers, as the overprint element uses them: the elements of its page list, their
// two display flags, and the buffered values of the GUI render object of its render section.
class IRaceGuiAccess {
 public:
  virtual ~IRaceGuiAccess() = default;
  // Appends the identifiers of the GUI elements the element's page list names, from the layer of its
  // render section ("GUI_NO_ZBUFFER" when it names none); returns their count.
  virtual int CollectGuiLayerElements(CAbsRace& race, const UI_OverprintRaceElement& element,
                                      KIV::CGrowableArray<CObjectId>& ids) = 0;
  // Both display flags of the first element of that id in any layer; false when there is none.
  virtual bool SetGuiElementShown(CAbsRace& race, const CObjectId& id, bool shown) = 0;
  // Out of the first layer that holds it.
  virtual void RemoveGuiElement(CAbsRace& race, const CObjectId& id) = 0;
  // The buffered value of a channel of the GUI render object of the element's render section (the
  // race's map makes the entry when it is missing).
  virtual void SetSectionBufferedValue(CAbsRace& race, const UI_OverprintRaceElement& element, int channel,
                                       int value) = 0;
};

// The installed sides, or null.
IRaceTrackAccess* GetRaceTrackAccess();
void SetRaceTrackAccess(IRaceTrackAccess* access);
IRaceCheckpointsAccess* GetRaceCheckpointsAccess();
void SetRaceCheckpointsAccess(IRaceCheckpointsAccess* access);
IRacePresentationAccess* GetRacePresentationAccess();
void SetRacePresentationAccess(IRacePresentationAccess* access);
IRaceCameraAccess* GetRaceCameraAccess();
void SetRaceCameraAccess(IRaceCameraAccess* access);
IRaceGuiAccess* GetRaceGuiAccess();
void SetRaceGuiAccess(IRaceGuiAccess* access);

}  // namespace RaceServices
