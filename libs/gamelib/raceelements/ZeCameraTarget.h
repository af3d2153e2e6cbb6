#pragma once
// ZeCameraTarget: the motocross camera target. It follows one race vehicle and publishes four state
// variables for the race cameras: the scrub turbo, the energy drink, a falling rider and the turbo
// times the speed in km/h. The vehicle camera target it extends belongs to the camera subsystem,
// not built yet: until then the target is the four variables over its vehicle, found by name.
#include "genericlib/CObjectId.h"

class CZL_BaseVehicle;
class PlayElement;
class ScrubVehicleElement;

class ZeCameraTarget {
 public:
  static constexpr int kStateVariableCount = 4;
  // "Turbo", "EnergyDrink", "RiderFalling", "KmhVelocityAndTurbo", in the order they are added.
  static const char* const kStateVariableNames[kStateVariableCount];

  explicit ZeCameraTarget(CZL_BaseVehicle* vehicle) : m_pVehicle(vehicle) {}

  CZL_BaseVehicle* GetVehicle() const { return m_pVehicle; }
  // The scrub element's turbo; 0 without a "Scrub" element.
  float GetTurbo();
  // 1 while the stamina's energy drink runs, else 0 (also without a "Stamina" play element).
  float GetEnergyDrink();
  // 1 while the rider is down.
  float GetRiderFalling() const;
  // The turbo times the vehicle's speed in km/h.
  float GetKmhVelocityAndTurbo();
  // The value of the state variable of that name; false for another name.
  bool GetStateVariable(const CObjectId& name, float& value);

 private:
  CZL_BaseVehicle* m_pVehicle;            // not owned
  ScrubVehicleElement* m_pScrub = nullptr;  // found on first use, not owned
  PlayElement* m_pStamina = nullptr;        // found on first use, not owned
};

// Makes the motocross target of a vehicle.
class ZeCameraTargetBuilder {
 public:
  // A new target (the caller owns it), or null without a vehicle.
  ZeCameraTarget* CreateTarget(CZL_BaseVehicle* vehicle) const;
};
