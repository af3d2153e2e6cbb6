#pragma once
// The play and AI components of the race elements' riders (tests and fuzz targets).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlayTestSupport.h"
#include "TestAIComponent.h"

#include "ai/AIParameters.h"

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

// The riders' AI components, put on the race's vehicles as the race set-up does: the shared test
// component with the machine states the race elements ask for.
class RaceAI {
 public:
  RaceAI() = default;
  RaceAI(const RaceAI&) = delete;
  RaceAI& operator=(const RaceAI&) = delete;
  ~RaceAI() { Detach(); }

  void Attach(CAbsRace& race) {
    for (int i = 0; i < race.GetParticipantCount(); ++i) {
      CAbsVehicleData* data = race.GetVehicleData(i);
      if (data == nullptr || data->Vehicle == nullptr) continue;
      auto component = std::make_unique<aitest::TestAIComponent>();
      component->SetOwner(data->Vehicle);
      component->AddStates({"FollowSpline", "ApproachStart", "Race", "InBox"});
      data->Vehicle->SetAIComponent(component.get());
      m_vehicles.push_back(data->Vehicle);
      m_components.push_back(std::move(component));
    }
  }
  void Detach() {
    for (size_t i = 0; i < m_vehicles.size(); ++i) {
      if (m_vehicles[i]->GetAIComponent() == m_components[i].get()) m_vehicles[i]->SetAIComponent(nullptr);
    }
    m_vehicles.clear();
    m_components.clear();
    m_params.reset();
  }
  aitest::TestAIComponent& operator[](int v) { return *m_components[v]; }
  // One parameter record for every rider's component (none until asked for).
  AI_Parameters& Params() {
    if (!m_params) {
      m_params = std::make_unique<AI_Parameters>();
      for (auto& component : m_components) component->m_poAIParams = m_params.get();
    }
    return *m_params;
  }

 private:
  std::vector<CZL_BaseVehicle*> m_vehicles;
  std::vector<std::unique_ptr<aitest::TestAIComponent>> m_components;
  std::unique_ptr<AI_Parameters> m_params;
};

}  // namespace elementtest
