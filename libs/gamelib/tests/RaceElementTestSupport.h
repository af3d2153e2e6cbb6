#pragma once
// A started race of scripted riders for the race-element tests: the play components and the AI
// components are fakes whose values the test sets and whose calls it reads back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceElement.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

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
  void SetStartFlag(CZL_BaseVehicleManager&, bool) override {}
  void SetupSplines(CZL_BaseVehicleManager&, const CAbsRaceSettings&) override {}
  void ResetForStart(CZL_BaseVehicleManager&) override {}
  void ResetVehicle(CZL_BaseVehicle&, void*, bool) override {}
  void InitStandings(CZL_BaseVehicleManager&) override {}
  void Update(CZL_BaseVehicleManager&, float, float) override {}
  bool GetStandings(CZL_BaseVehicleManager&, int*, int) override { return false; }
  int GetVehicleAtPlace(CZL_BaseVehicleManager&, int) override { return -1; }
  void StoreFinalResults(CZL_BaseVehicle&) override { ++finalResults; }
  int GetLapCounter(CZL_BaseVehicle& vehicle) override { return counter[IndexOf(vehicle)]; }

  // ---- the race's side ----
  const void* GetCurrentCheckpointRecord(CZL_BaseVehicle&) override { return nullptr; }
  float GetDistanceRun(CZL_BaseVehicle&) override { return 0.0f; }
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
  float GetStartPosDistanceFromFinish(CZL_BaseVehicle& vehicle) override { return startFromFinish[IndexOf(vehicle)]; }
  int GetOnExitPitLapsDone(CZL_BaseVehicle& vehicle) override { return exitPitLaps[IndexOf(vehicle)]; }
  float GetMainSplineLength(CAbsRace&) override { return mainLength; }
  // The main spline runs along +X from the origin.
  bool FindSampleAhead(CZL_BaseVehicle& vehicle, float distance, KIV::GVector3& point,
                       KIV::GVector3& direction) override {
    if (!(mainLength > 0.0f)) return false;
    point = {startDistance[IndexOf(vehicle)] + distance, 0.0f, 0.0f};
    direction = {1.0f, 0.0f, 0.0f};
    return true;
  }
  void SetStartingPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) override {
    startingPosition[IndexOf(vehicle)] = position;
    ++placements[IndexOf(vehicle)];
  }
  void SetGridSlot(CZL_BaseVehicle& vehicle, int slot) override { gridSlot[IndexOf(vehicle)] = slot; }
  void SetSkipPlayRules(CZL_BaseVehicle& vehicle, bool skip) override { skipRules[IndexOf(vehicle)] = skip; }
  bool IsChequeredFlagRaised(CAbsRace&) override { return chequered; }
  void FinishPlayComponent(CZL_BaseVehicle& vehicle) override { finishedPlay.push_back(IndexOf(vehicle)); }

  int counter[kSlots] = {};
  int highest[kSlots] = {};
  float raceDistance[kSlots] = {};
  float fromFinish[kSlots] = {};
  float startFromFinish[kSlots] = {};
  float startDistance[kSlots] = {};
  int exitPitLaps[kSlots] = {};
  int gridSlot[kSlots] = {};
  int placements[kSlots] = {};
  bool skipRules[kSlots] = {};
  KIV::GVector3 startingPosition[kSlots];
  std::vector<int> finishedPlay;
  float mainLength = 0.0f;
  bool chequered = false;
  int finalResults = 0;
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

// A started race of the riders with the fakes installed; elements added by the test are released and
// freed at the end, last first.
class ElementRaceTest : public ::testing::Test {
 protected:
  void TearDown() override { Clear(); }

  void Clear() {
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
      (*it)->Deactivate(nullptr);
      (*it)->Release(m_race.get());
      MemDeleteTagged(*it, 0, "", 0, "");
    }
    m_elements.clear();
    VehicleServices::SetPlayAccess(nullptr);
    RaceServices::SetRacePlayAccess(nullptr);
    RaceServices::SetRaceAIAccess(nullptr);
    m_recorder.reset();
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    m_play = FakePlay();
    m_ai = FakeAI();
  }

  racetest::TestRace& Make(const std::vector<racetest::Rider>& riders) {
    m_settings = racetest::MakeSettings(riders);
    m_settings->MaxRaceTime = -1.0f;
    m_settings->MaxRaceExtraTime = -1.0f;
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    VehicleServices::SetPlayAccess(&m_play);
    RaceServices::SetRacePlayAccess(&m_play);
    RaceServices::SetRaceAIAccess(&m_ai);
    m_recorder = std::make_unique<racetest::RaceRecorder>(*m_race);
    return *m_race;
  }

  // The element of the configuration, initialised (not set up or activated).
  template <class Element>
  Element& Add(RaceElement::Config& config, RaceElement::Settings* settings) {
    RaceElement* element = config.CreateElement();
    element->Init(&config, settings, m_race.get());
    m_elements.push_back(element);
    return *static_cast<Element*>(element);
  }

  CAbsVehicleData& D(int v) { return *m_race->VehicleData[v]; }
  CAbsVehicleResults& R(int v) { return *m_race->VehicleData[v]->Results; }
  CZL_BaseVehicle& V(int v) { return *m_race->VehicleData[v]->Vehicle; }

  // The vehicle's lap ends with its lap counter at counter after a lap of lapTime seconds.
  void Pass(int v, int counter, float lapTime) {
    R(v).fLapTime = lapTime;
    m_play.counter[v] = counter;
    if (counter > m_play.highest[v]) m_play.highest[v] = counter;
    m_race->OnVehicleEvent(m_race->VehicleData[v], CAbsRace::kVehicleLapCompleted,
                           reinterpret_cast<const void*>(static_cast<std::intptr_t>(counter)));
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  std::unique_ptr<racetest::RaceRecorder> m_recorder;
  FakePlay m_play;
  FakeAI m_ai;
  std::vector<RaceElement*> m_elements;
};

}  // namespace elementtest
