#pragma once
// A scripted race side for tests and benchmarks: race configurations assembled in memory or read from
// the game folder, and the play elements through the race's access interface.
//
// The play side: each vehicle takes its grid marker and rides along the main spline at
// its scripted speed; crossing a checkpoint distance reports code 104, crossing the finish line 115
// then 100 with the lap counter (the first pass is lap 0, so the counter follows the counted laps);
// lap counters, distances and standings come from the distances, and each rider's play component is
// told the distance still to ride to the session's end. The race's own session and ranking decide who
// has finished and in which order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace racetest {

// The race settings' lap session record ("RaceSession"), owned by the settings.
inline void AddLapSession(CAbsRaceSettings& settings, int laps) {
  auto* session = MemNew<LapSessionRaceElement::Settings>();
  session->Id = CObjectId("RaceSession");
  session->Laps = laps;
  settings.AddRaceElement(session);
}

// Race configurations assembled in memory, held by the configuration manager while this lives.
class HeldRaceConfigs {
 public:
  HeldRaceConfigs() {
    m_set = MemNew<RaceConfSet>();
    RaceConfigManager::GetInstance()->Adopt(m_set);
  }
  ~HeldRaceConfigs() {
    RaceConfigManager::GetInstance()->Adopt(nullptr);
    RaceConfSet::Destroy(m_set);
  }
  HeldRaceConfigs(const HeldRaceConfigs&) = delete;
  HeldRaceConfigs& operator=(const HeldRaceConfigs&) = delete;

  // A configuration of the mode, without states or elements.
  RaceConfig& Add(const CObjectId& mode) {
    m_set->Configs.PushBack(RaceConfig());
    RaceConfig& config = m_set->Configs.Back();
    config.Mode = mode;
    return config;
  }
  // A state configuration of the class (a RaceState::Config) appended to the configuration.
  template <class StateConfig = RaceState::Config>
  static StateConfig* AddState(RaceConfig& config, const char* name, EOldRaceState old) {
    auto* state = MemNew<StateConfig>();
    state->Name = CObjectId(name);
    state->m_oldState = old;
    config.FSM.State.PushBack(state);
    return state;
  }
  template <class ElementConfig>
  static ElementConfig* AddElement(RaceConfig& config, const char* name) {
    auto* element = MemNew<ElementConfig>();
    element->Name = CObjectId(name);
    config.FSM.Element.PushBack(element);
    return element;
  }
  // Frees the configuration's state records (with their elements), or its global element records,
  // and empties the list, so that a test can build them again.
  static void ClearStates(RaceConfig& config) {
    for (RaceState::Config* state : config.FSM.State) {
      if (state == nullptr) continue;
      for (RaceElement::Config* element : state->Element) MemDeleteTagged(element, 0, "", 0, "");
      state->Element.Clear();
      MemDeleteTagged(state, 0, "", 0, "");
    }
    config.FSM.State.Clear();
  }
  static void ClearElements(RaceConfig& config) {
    for (RaceElement::Config* element : config.FSM.Element) MemDeleteTagged(element, 0, "", 0, "");
    config.FSM.Element.Clear();
  }

 private:
  RaceConfSet* m_set = nullptr;
};

// The game folder's race configurations, held by the configuration manager while this lives.
class LoadedRaceConfigs {
 public:
  LoadedRaceConfigs() { m_loaded = RaceConfigManager::GetInstance()->Load(RaceConfigManager::kFileName); }
  ~LoadedRaceConfigs() {
    RaceConfSet::Destroy(RaceConfigManager::GetInstance()->GetSet());
    RaceConfigManager::GetInstance()->Adopt(nullptr);
  }
  LoadedRaceConfigs(const LoadedRaceConfigs&) = delete;
  LoadedRaceConfigs& operator=(const LoadedRaceConfigs&) = delete;
  bool IsLoaded() const { return m_loaded; }

 private:
  bool m_loaded = false;
};

class ScriptedPlay : public VehicleServices::IPlayAccess, public RaceServices::IRacePlayAccess {
 public:
  ScriptedPlay(CRace& race, const CZL_SampledSpline& spline, std::vector<float> checkpoints, std::vector<float> speeds)
      : m_race(race), m_spline(spline), m_checkpoints(std::move(checkpoints)), m_speeds(std::move(speeds)) {
    m_riders.resize(m_speeds.size());
  }
  void Update(CZL_BaseVehicleManager&, float period, float) override {
    if (m_race.RaceStarted && !m_race.EndRace) {
      if (!m_started) {
        m_started = true;
        OnGameStart();
      }
      for (size_t i = 0; i < m_riders.size(); ++i) Advance(static_cast<int>(i), period);
    }
    TellDistancesToTheEnd();
  }
  bool GetStandings(CZL_BaseVehicleManager&, int* positions, int count) override {
    std::vector<int> order(m_riders.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return Run(a) > Run(b); });
    for (size_t p = 0; p < order.size(); ++p) {
      if (order[p] < count) positions[order[p]] = static_cast<int>(p);
    }
    return true;
  }
  int GetLapCounter(CZL_BaseVehicle& vehicle) override {
    const int i = vehicle.GetIndex();
    return i >= 0 && i < static_cast<int>(m_riders.size()) ? m_riders[i].lapCounter : 0;
  }
  void SetFinishLineCount(CZL_BaseVehicleManager&, int count) override { m_finishLineCount = count; }
  const CZL_SampledSpline* GetTrackSpline(CZL_BaseVehicleManager&, int index) override {
    return index == 0 ? &m_spline : nullptr;
  }
  void SetFinishLine(CZL_BaseVehicleManager&, int index, const Marker& line) override {
    if (index == 0) m_finishDistance = AlongSpline(line.Position);
  }
  void ApplyGridPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) override {
    const int i = vehicle.GetIndex();
    if (i < 0 || i >= static_cast<int>(m_riders.size())) return;
    Rider& r = m_riders[i];
    r = Rider();
    r.grid = position;
    r.placed = true;
    r.position = AlongSpline(position);
  }

  // ---- what the race and its elements read ----
  bool GetLapCounters(CZL_BaseVehicle& vehicle, int& counter, int& highest) override {
    if (!Valid(vehicle)) return false;
    counter = highest = m_riders[vehicle.GetIndex()].lapCounter;
    return true;
  }
  void SetLapCounters(CZL_BaseVehicle& vehicle, int counter, int) override {
    if (Valid(vehicle)) m_riders[vehicle.GetIndex()].lapCounter = counter;
  }
  float GetRaceDistance(CZL_BaseVehicle& vehicle) override { return Valid(vehicle) ? Run(vehicle.GetIndex()) : 0.0f; }
  // The distance to the next pass of the line.
  float GetDistanceFromFinishLine(CZL_BaseVehicle& vehicle) override {
    if (!Valid(vehicle)) return 0.0f;
    const float run = Run(vehicle.GetIndex());
    const float lap = m_spline.Length;
    return run < 0.0f ? -run : lap - std::fmod(run, lap);
  }
  float GetMainSplineLength(CAbsRace&) override { return m_spline.Length; }
  void SetStartingPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) override {
    ApplyGridPosition(vehicle, position);
  }
  // A finished rider stops.
  void FinishPlayComponent(CZL_BaseVehicle& vehicle) override {
    if (Valid(vehicle)) m_riders[vehicle.GetIndex()].finished = true;
  }

  // The race at its start: no lap is valid before the first pass of the line.
  void OnGameStart() {
    for (int i = 0; i < m_race.GetParticipantCount(); ++i) {
      if (CAbsVehicleData* data = m_race.GetVehicleData(i)) data->ValidLap = false;
    }
  }

  struct Rider {
    KIV::GVector3 grid;
    bool placed = false;
    float position = 0.0f;  // along the spline, not wrapped
    int lapCounter = -1;  // the grid is behind the line: its first pass is lap 0
    int crossings = 0;
    int nextCheckpoint = 0;
    bool finished = false;
  };
  const Rider& GetRider(int i) const { return m_riders[i]; }
  float GetLapLength() const { return m_spline.Length; }
  float GetFinishDistance() const { return m_finishDistance; }
  int GetFinishLineCount() const { return m_finishLineCount; }

 private:
  float AlongSpline(const KIV::GVector3& p) const {
    const CZL_SplineInfo* sample = m_spline.FindNearestSample(p);
    return sample != nullptr ? m_spline.Length - sample->EndDistance : 0.0f;
  }
  // The distance run past the first line pass (negative before it).
  float Run(int i) const { return m_riders[i].position - m_finishDistance; }
  bool Valid(const CZL_BaseVehicle& vehicle) const {
    return vehicle.GetIndex() >= 0 && vehicle.GetIndex() < static_cast<int>(m_riders.size());
  }

  // The distance from each placed rider to the session's end (0 past it), on his play component.
  void TellDistancesToTheEnd() {
    const SessionRaceElement* session = m_race.GetSessionElement();
    if (session == nullptr) return;
    for (size_t i = 0; i < m_riders.size(); ++i) {
      const CAbsVehicleData* data = m_riders[i].placed ? m_race.GetVehicleData(static_cast<int>(i)) : nullptr;
      CZL_PlayComponent* play = data != nullptr && data->Vehicle != nullptr ? CZL_PlayComponent::Of(*data->Vehicle) : nullptr;
      if (play != nullptr) {
        play->RealDistanceFromFinishLine = std::max(0.0f, session->GetLengthFromStartToFinishLine() - Run(static_cast<int>(i)));
      }
    }
  }

  void Code(int i, int code, int argument) {
    m_race.OnVehicleEvent(m_race.GetVehicleData(i), code, reinterpret_cast<const void*>(static_cast<std::intptr_t>(argument)));
  }

  void Advance(int i, float period) {
    Rider& r = m_riders[i];
    if (r.finished || !r.placed) return;
    const float before = Run(i);
    r.position += m_speeds[i] * period;
    const float after = Run(i);
    const float lap = m_spline.Length;
    // Checkpoints of the lap being ridden (laps begin at the line).
    if (r.crossings > 0) {
      const float lapStart = static_cast<float>(r.crossings - 1) * lap;
      while (r.nextCheckpoint < static_cast<int>(m_checkpoints.size())) {
        const float at = lapStart + m_checkpoints[r.nextCheckpoint] - m_finishDistance;
        if (after < at) break;
        Code(i, CAbsRace::kVehicleCheckpoint, r.nextCheckpoint);
        ++r.nextCheckpoint;
      }
    }
    const float nextLine = static_cast<float>(r.crossings) * lap;
    if (before < nextLine && after >= nextLine) {
      ++r.crossings;
      ++r.lapCounter;
      r.nextCheckpoint = 0;
      Code(i, CAbsRace::kVehicleNewLap, r.lapCounter);
      Code(i, CAbsRace::kVehicleLapCompleted, r.lapCounter);
    }
  }

  CRace& m_race;
  const CZL_SampledSpline& m_spline;
  std::vector<float> m_checkpoints;
  std::vector<float> m_speeds;
  std::vector<Rider> m_riders;
  float m_finishDistance = 0.0f;
  int m_finishLineCount = 0;
  bool m_started = false;
};

}  // namespace racetest
