#pragma once
// EZL_Mode: what kind of view a game camera gives (the HUD and the cameras' options read it).
// The values are data: camera files name them, saves keep them.
namespace cameralib {

enum EZL_Mode : int {
  MODE_NONE = 0,
  MODE_TV = 1,
  MODE_REAR_NEAR = 2,
  MODE_REAR_FAR = 3,
  MODE_INSIDE = 4,
  MODE_COCKPIT = 5,
  MODE_RIDER_FELL = 6,
  MODE_COUNT = 9,
};

}  // namespace cameralib
