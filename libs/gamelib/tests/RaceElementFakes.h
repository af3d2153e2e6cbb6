#pragma once
// Scripted play and AI components for the race elements: fakes whose values the caller sets and
// whose calls it reads back (tests and fuzz targets).
#include <utility>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace elementtest {

constexpr KIV::uint8 kHuman = CVehicleCfg::kFlagHuman;
constexpr KIV::uint8 kAI = CVehicleCfg::kFlagAI;
constexpr int kSlots = 29;

inline int IndexOf(const CZL_BaseVehicle& vehicle) {
  const int i = vehicle.GetIndex();
  return i >= 0 && i < kSlots ? i : 0;
}

class FakePlay : public VehicleServices::IPlayAccess, public RaceServices::IRacePlayAccess {
 public:
  // ---- the vehicles' side ----
  int GetLapCounter(CZL_BaseVehicle& vehicle) override { return counter[IndexOf(vehicle)]; }

  // ---- the race's side ----
  bool GetLapCounters(CZL_BaseVehicle& vehicle, int& lapCounter, int& highestLap) override {
    lapCounter = counter[IndexOf(vehicle)];
    highestLap = highest[IndexOf(vehicle)];
    return true;
  }
  void SetLapCounters(CZL_BaseVehicle& vehicle, int lapCounter, int highestLap) override {
    counter[IndexOf(vehicle)] = lapCounter;
    highest[IndexOf(vehicle)] = highestLap;
  }
  float GetRaceDistance(CZL_BaseVehicle& vehicle) override { return raceDistance[IndexOf(vehicle)]; }
  float GetDistanceFromFinishLine(CZL_BaseVehicle& vehicle) override { return fromFinish[IndexOf(vehicle)]; }
  float GetMainSplineLength(CAbsRace&) override { return mainLength; }
  void SetStartingPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) override {
    startingPosition[IndexOf(vehicle)] = position;
    ++placements[IndexOf(vehicle)];
  }
  bool IsChequeredFlagRaised(CAbsRace&) override { return chequered; }
  void FinishPlayComponent(CZL_BaseVehicle& vehicle) override { finishedPlay.push_back(IndexOf(vehicle)); }

  int counter[kSlots] = {};
  int highest[kSlots] = {};
  float raceDistance[kSlots] = {};
  float fromFinish[kSlots] = {};
  int placements[kSlots] = {};
  KIV::GVector3 startingPosition[kSlots];
  std::vector<int> finishedPlay;
  float mainLength = 0.0f;
  bool chequered = false;
};

class FakeAI : public RaceServices::IRaceAIAccess {
 public:
  bool HasAIComponent(CZL_BaseVehicle&) override { return true; }
  bool GetStartFlag(CZL_BaseVehicle&) override { return false; }
  void SetStartMode(CZL_BaseVehicle&, int) override {}
  void OnBox(CZL_BaseVehicle&) override {}
  void RaiseVehicleEvent(CZL_BaseVehicle&) override {}
  bool IsInBox(CZL_BaseVehicle& vehicle) override { return inBox[IndexOf(vehicle)]; }
  bool IsInBoxOrPitLane(CZL_BaseVehicle& vehicle) override { return inBox[IndexOf(vehicle)] || inPit[IndexOf(vehicle)]; }
  void SendToBox(CZL_BaseVehicle& vehicle) override { sentToBox.push_back(IndexOf(vehicle)); }
  bool GetQualifyingTimesOnTrack(CZL_BaseVehicle&, float& minTime, float& maxTime) override {
    minTime = minOnTrack;
    maxTime = maxOnTrack;
    return true;
  }
  bool GetCurrentState(CZL_BaseVehicle& vehicle, CObjectId& current) override {
    current = state[IndexOf(vehicle)];
    return hasState;
  }
  void RequestState(CZL_BaseVehicle& vehicle, const CObjectId& requested) override {
    requests.emplace_back(IndexOf(vehicle), requested);
    state[IndexOf(vehicle)] = requested;
  }
  void SetSpeedMultiplier(CZL_BaseVehicle& vehicle, float multiplier) override {
    speedMultiplier[IndexOf(vehicle)] = multiplier;
  }

  bool inBox[kSlots] = {};
  bool inPit[kSlots] = {};
  std::vector<int> sentToBox;
  float minOnTrack = 0.0f;
  float maxOnTrack = 0.0f;
  bool hasState = true;
  CObjectId state[kSlots];
  std::vector<std::pair<int, CObjectId>> requests;
  float speedMultiplier[kSlots] = {};
};

}  // namespace elementtest
