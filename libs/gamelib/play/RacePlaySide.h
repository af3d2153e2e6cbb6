#pragma once
// The play side of the race vehicles and of the race: the play manager of each vehicle manager and
// the vehicles' play components answer what the vehicle manager, the vehicles' physics and the race
// ask of their play side. Installed once at start-up; tests that drive the race their own way install
// theirs in its place.
#include "challenges/ChallengePlayAccess.h"
#include "gamelib/RaceServices.h"
#include "vehicle/VehicleServices.h"

class CZL_PlayComponent;
class CZL_PlayManager;

class RacePlaySide : public VehicleServices::IPlayAccess,
                     public RaceServices::IRacePlayAccess,
                     public IChallengePlayAccess {
 public:
  static RacePlaySide& Instance();
  // The accesses point here.
  static void Install();

  // ---- vehicles ----
  void Update(CZL_BaseVehicleManager& manager, float period, float accumulatedTime) override;
  bool GetStandings(CZL_BaseVehicleManager& manager, int* positions, int count) override;
  int GetLapCounter(CZL_BaseVehicle& vehicle) override;
  void SetFinishLineCount(CZL_BaseVehicleManager& manager, int count) override;
  void SetFinishLine(CZL_BaseVehicleManager& manager, int index, const Marker& line) override;
  int GetCheckpointDistances(CZL_BaseVehicleManager& manager, float* out, int capacity) override;
  const CZL_SampledSpline* GetTrackSpline(CZL_BaseVehicleManager& manager, int index) override;
  void ApplyGridPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) override;

  // ---- the race ----
  void FinishPlayComponent(CZL_BaseVehicle& vehicle) override;

  // ---- the race elements ----
  bool GetLapCounters(CZL_BaseVehicle& vehicle, int& counter, int& highest) override;
  void SetLapCounters(CZL_BaseVehicle& vehicle, int counter, int highest) override;
  float GetRaceDistance(CZL_BaseVehicle& vehicle) override;
  float GetDistanceFromFinishLine(CZL_BaseVehicle& vehicle) override;
  float GetMainSplineLength(CAbsRace& race) override;
  void SetStartingPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) override;
  bool IsChequeredFlagRaised(CAbsRace& race) override;

  // ---- the challenge manoeuvres ----
  bool IsWrongWayRaised(const CZL_PlayComponent& component) override;

 private:
  RacePlaySide() = default;
};
