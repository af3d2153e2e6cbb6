#pragma once
// The play components of the race elements' riders, and a scripted AI side whose values the caller
// sets and whose calls it reads back (tests and fuzz targets).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlayTestSupport.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/VehicleData.h"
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

// The riders' motocross play components, put on the race's vehicles (no splines: the riders stand
// on the line at lap 0): the race elements read and write their lap counters and distances, the tests
// set them.
class RacePlay {
 public:
  RacePlay() = default;
  RacePlay(const RacePlay&) = delete;
  RacePlay& operator=(const RacePlay&) = delete;
  ~RacePlay() { Detach(); }

  void Attach(CAbsRace& race) {
    for (int i = 0; i < race.GetParticipantCount(); ++i) {
      CAbsVehicleData* data = race.GetVehicleData(i);
      if (data == nullptr || data->Vehicle == nullptr) continue;
      auto component = std::make_unique<CZL_MotoXPlayComponent>();
      component->Init(data->Vehicle, data->Results, data->Vehicle->GetPhysicsComponent());
      component->SetLaps(0, 0);  // the riders stand on the line
      data->Vehicle->m_poPlayComponent = component.get();
      m_vehicles.push_back(data->Vehicle);
      m_components.push_back(std::move(component));
    }
  }
  void Detach() {
    for (size_t i = 0; i < m_vehicles.size(); ++i) {
      if (m_vehicles[i]->m_poPlayComponent == m_components[i].get()) m_vehicles[i]->m_poPlayComponent = nullptr;
    }
    m_vehicles.clear();
    m_components.clear();
  }
  int Count() const { return static_cast<int>(m_components.size()); }
  CZL_MotoXPlayComponent& operator[](int v) { return *m_components[v]; }
  int Lap(int v) const { return m_components[v]->GetLap(); }
  int Highest(int v) const { return m_components[v]->GetHighestLap(); }

  // The race's main spline: a straight line of that length (none for 0).
  static void SetMainLength(CAbsRace& race, float length) {
    CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
    if (play == nullptr) return;
    play->m_iNOfSplines = length > 0.0f ? 1 : 0;
    if (CZL_SampledSpline* main = play->GetSpline(0)) {
      playtest::BuildSpline(*main, playtest::LinePoints(11, length / 10.0f), false, "AIGuidanceSpline");
    }
  }

 private:
  std::vector<CZL_BaseVehicle*> m_vehicles;
  std::vector<std::unique_ptr<CZL_MotoXPlayComponent>> m_components;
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
