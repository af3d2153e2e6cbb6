#pragma once
// ZeCameraTarget: the motocross camera target. On the vehicle camera target it publishes four more
// state variables for the race cameras: the scrub turbo, the energy drink, a falling rider and the
// turbo times the speed in km/h.
#include "cameralib/targets/CameraTargetBuilder.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "genericlib/CObjectId.h"

class CZL_BaseVehicle;
class PlayElement;
class ScrubVehicleElement;

class ZeCameraTarget : public cameralib::CZL_HvrCameraTarget {
 public:
  static constexpr int kStateVariableCount = 4;
  // "Turbo", "EnergyDrink", "RiderFalling", "KmhVelocityAndTurbo", in the order they are added.
  static const char* const kStateVariableNames[kStateVariableCount];

  explicit ZeCameraTarget(CZL_BaseVehicle* vehicle);

  // The scrub element's turbo; 0 without a "Scrub" element.
  float GetTurbo() const;
  // 1 while the stamina's energy drink runs, else 0 (also without a "Stamina" play element).
  float GetEnergyDrink() const;
  // 1 while the rider is down.
  float GetRiderFalling() const;
  // The turbo times the vehicle's speed in km/h.
  float GetKmhVelocityAndTurbo() const;
  // The value of the state variable of that name; false for another name.
  bool GetStateVariable(const CObjectId& name, float& value) const;

 private:
  mutable ScrubVehicleElement* m_pScrub = nullptr;  // found on first use, not owned
  mutable PlayElement* m_pStamina = nullptr;        // found on first use, not owned
};

// Makes the motocross target of a vehicle.
class ZeCameraTargetBuilder : public cameralib::CZL_CameraTargetBuilder {
 public:
  // A new target (the caller owns it), or null without a vehicle.
  ZeCameraTarget* CreateTarget(CZL_BaseVehicle* vehicle) const override;
};
