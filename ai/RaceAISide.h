#pragma once
// The AI side of the race: what the race, its session and its elements ask of the vehicles' AI
// components. A vehicle without an AI component answers no, nothing and null.
#include "genericlib/CObjectId.h"

class CZL_AIComponent;
class CZL_BaseVehicle;
class CZL_SplineInfo;

class RaceAISide {
 public:
  // The vehicle's AI component, or null when it has none.
  static CZL_AIComponent* ComponentOf(CZL_BaseVehicle& vehicle);

  static bool HasAIComponent(CZL_BaseVehicle& vehicle);
  // The component's start flag, and the start mode it is told (0 before the lights, 1 standing,
  // 2 running; see CZL_AIComponent::SetStartMode).
  static bool GetStartFlag(CZL_BaseVehicle& vehicle);
  static void SetStartMode(CZL_BaseVehicle& vehicle, int mode);
  // The race entered the box state.
  static void OnBox(CZL_BaseVehicle& vehicle);
  // After the race's parameters were loaded: the component takes the new set (the track record is
  // part of it); the old set is gone by then.
  static void SetTrackAIConfig(CZL_BaseVehicle& vehicle);
  // The vehicle is in the box, or in the box or the pit lane.
  static bool IsInBox(CZL_BaseVehicle& vehicle);
  static bool IsInBoxOrPitLane(CZL_BaseVehicle& vehicle);
  // The component goes to the box.
  static void SendToBox(CZL_BaseVehicle& vehicle);
  // The "QualifyingBehaviour" times on track before a time is generated; false without them.
  static bool GetQualifyingTimesOnTrack(CZL_BaseVehicle& vehicle, float& minTime, float& maxTime);
  // The state machine's current state (false without one), a state request, the speed multiplier.
  static bool GetCurrentState(CZL_BaseVehicle& vehicle, CObjectId& state);
  static void RequestState(CZL_BaseVehicle& vehicle, const CObjectId& state);
  static void SetSpeedMultiplier(CZL_BaseVehicle& vehicle, float multiplier);
  // The current sample of the component's follower, or null.
  static const CZL_SplineInfo* GetCurrentSample(CZL_BaseVehicle& vehicle);
  // The dry ideal speeds of that spline, one per sample, when it is the component's current guidance
  // spline and its speed table exists; false otherwise.
  static bool GetIdealSpeeds(CZL_BaseVehicle& vehicle, const CObjectId& splineId, const float*& speeds, int& count);
  // The multiplier of those speeds: the speed reduction (the wet one when wet and set above 0) times
  // the ideal-speed multiplier of the brake help (the AI's when the AI drives, else the player's);
  // false without a parameter record.
  static bool GetIdealSpeedFactor(CZL_BaseVehicle& vehicle, bool wet, float& factor);
};
