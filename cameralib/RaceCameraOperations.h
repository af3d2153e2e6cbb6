#pragma once
// The game's operations on the current race's cameras (its outermost camera set): selection by path,
// and the preview of the third-person camera while the camera options page is open. Without a race,
// or before the race has its cameras, they do nothing and answer false.
namespace cameralib {

// The path to the third-person camera of the race cameras.
inline constexpr const char* kThirdPersonCameraPath = "GameplayCameras\\CAM_3RD_PERS";

// Every set along path makes the next component pending; true when every component was found.
bool SelectCameraByPath(const char* path);
// Shows the third-person camera through the camera history, with its smoothing off; false when it
// is missing or already shown.
bool PushThirdPersonCamera();
// Takes the preview back (only while the third-person camera is the one shown) and turns its
// smoothing on again.
void PopThirdPersonCamera();

}  // namespace cameralib
