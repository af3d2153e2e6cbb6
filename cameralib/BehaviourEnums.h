#pragma once
// The enumerations that behaviour records name in the camera files, and the behaviour manager's own
// record. The values are data: camera files give the item names.
#include "cameralib/CameraModes.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace filters {

// How a blend between two frames moves the position and the rotation.
enum EInterpolationType : int {
  eLinearInterpolation = 1,
  eCylindricalInterpolation = 2,
  eSphericalInterpolation = 3,
};
// "filters::EInterpolationType".
const KIV::Metadata::Enum* GetEnumMetadata(EInterpolationType);

}  // namespace filters

namespace cameralib {

// What the proximity shaker does when a rider passes close (registered under the shaker's name,
// "cameralib::CZL_BehavProximityShaker::ShakeType").
enum EZL_ProximityShakeType : int {
  Vibrate = 0,
  Roll = 1,
};
const KIV::Metadata::Enum* GetEnumMetadata(EZL_ProximityShakeType);

enum EZL_VibrationType : int {
  eSawTooth = 1,
  eTriangular = 2,
  eWave = 3,
  ePerlinNoise = 4,
  eWhiteNoise = 5,
};
const KIV::Metadata::Enum* GetEnumMetadata(EZL_VibrationType);

// How an effect joins the value it modifies (the name is the camera files').
enum EZL_ComibineOperation : int {
  eAdditive = 1,
  eMultiplicative = 2,
  eDirectEffect = 3,
};
const KIV::Metadata::Enum* GetEnumMetadata(EZL_ComibineOperation);

// "cameralib::EZL_Mode": "MODE_COCKPIT" stands before "MODE_INSIDE".
const KIV::Metadata::Enum* GetEnumMetadata(EZL_Mode);

// The behaviour manager's record ("CZL_BehaviourManagerParams"): one unused flag, not creatable.
struct CZL_BehaviourManagerParams {
  bool m_bUselessBoolean = false;
  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace cameralib
