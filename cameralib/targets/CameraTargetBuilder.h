#pragma once
// Makes the camera target of a race vehicle. The game installs one builder for the process at start
// (its own targets); without one a vehicle gets the plain vehicle target.
class CZL_BaseVehicle;

namespace cameralib {

class CZL_HvrCameraTarget;

class CZL_CameraTargetBuilder {
 public:
  virtual ~CZL_CameraTargetBuilder() = default;
  // A new target of the vehicle (the caller owns it), or null without a vehicle.
  virtual CZL_HvrCameraTarget* CreateTarget(CZL_BaseVehicle* vehicle) const;

  // The process-wide builder (not owned; null: none installed).
  static void Install(const CZL_CameraTargetBuilder* builder);
  static const CZL_CameraTargetBuilder* GetInstalled();
  // Through the installed builder, else a plain vehicle target; null without a vehicle.
  static CZL_HvrCameraTarget* BuildTarget(CZL_BaseVehicle* vehicle);
};

}  // namespace cameralib
