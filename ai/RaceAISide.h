#pragma once
// The AI side of the race: what the race, its session and its elements ask of the vehicles' AI
// components. Installed once at start-up; tests that drive the race their own way install theirs.
#include "gamelib/RaceServices.h"

class CZL_AIComponent;

class RaceAISide : public RaceServices::IRaceAIAccess {
 public:
  static RaceAISide& Instance();
  static void Install();

  // The vehicle's AI component, or null when it has none.
  static CZL_AIComponent* ComponentOf(CZL_BaseVehicle& vehicle);

  bool HasAIComponent(CZL_BaseVehicle& vehicle) override;
  // The component's start hooks (see CZL_AIComponent::SetStartMode).
  bool GetStartFlag(CZL_BaseVehicle& vehicle) override;
  void SetStartMode(CZL_BaseVehicle& vehicle, int mode) override;
  void OnBox(CZL_BaseVehicle& vehicle) override;
  void RaiseVehicleEvent(CZL_BaseVehicle& vehicle) override;
  // After the race's parameters were loaded: the component takes the new set (the track record is
  // part of it); the old set is gone by then.
  void SetTrackAIConfig(CZL_BaseVehicle& vehicle, Track_AIConfig* config) override;
  bool IsInBox(CZL_BaseVehicle& vehicle) override;
  bool IsInBoxOrPitLane(CZL_BaseVehicle& vehicle) override;
  void SendToBox(CZL_BaseVehicle& vehicle) override;
  bool GetQualifyingTimesOnTrack(CZL_BaseVehicle& vehicle, float& minTime, float& maxTime) override;
  bool GetCurrentState(CZL_BaseVehicle& vehicle, CObjectId& state) override;
  void RequestState(CZL_BaseVehicle& vehicle, const CObjectId& state) override;
  void SetSpeedMultiplier(CZL_BaseVehicle& vehicle, float multiplier) override;
  const CZL_SplineInfo* GetCurrentSample(CZL_BaseVehicle& vehicle) override;
  bool GetIdealSpeeds(CZL_BaseVehicle& vehicle, const CObjectId& splineId, const float*& speeds, int& count) override;
  bool GetIdealSpeedFactor(CZL_BaseVehicle& vehicle, bool wet, float& factor) override;
};
