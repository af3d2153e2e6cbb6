#pragma once
// A scripted race side for tests and benchmarks, standing in for the race states and the play
// elements through the race's access interfaces.
//
// The states: a machine of three states ("BeforeSemaphore" 1, "Game" 3, "Finished" 4) holding a real
// session element found as "RaceSession"; "Game" starts the race, the end of the race switches to
// "Finished". The play side: each vehicle takes its grid marker and rides along the main spline at
// its scripted speed; crossing a checkpoint distance reports code 104, crossing the finish line 115
// then 100 with the lap counter; lap counters and standings come from the distances; a vehicle is
// finished once it has 3 counted laps.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/track/Markers.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace racetest {

// Race time first (a finished rider's time stands still), then more laps.
inline bool ScriptedStandings(const CAbsVehicleData* a, const CAbsVehicleData* b) {
  if (a->Results->fRaceTime != b->Results->fRaceTime) return a->Results->fRaceTime < b->Results->fRaceTime;
  return a->Results->iLap > b->Results->iLap;
}

class ScriptedStates : public RaceServices::IRaceStatesAccess {
 public:
  static constexpr int kBeforeSemaphore = 0;
  static constexpr int kGame = 1;
  static constexpr int kFinished = 2;

  ScriptedStates() { m_config.Name = CObjectId("RaceSession"); }

  RaceConfig* FindRaceConfig(const CAbsRaceSettings&) override { return reinterpret_cast<RaceConfig*>(this); }
  RaceFsm* CreateFsm(RaceConfig*, CAbsRace* owner) override {
    m_race = owner;
    m_session = std::make_unique<SessionRaceElement>();
    m_session->Init(&m_config, nullptr, owner);
    return reinterpret_cast<RaceFsm*>(this);
  }
  void DestroyFsm(RaceFsm*) override {}
  void Start(RaceFsm*, CAbsRace*) override {
    if (!m_active) {
      m_session->Activate(nullptr);
      m_session->SetStandingsComparison(&ScriptedStandings);
      m_active = true;
    }
    SwitchTo(kBeforeSemaphore);
  }
  void DetachStateChangeHandler(RaceFsm*, CAbsRace*) override {}
  void Shutdown(RaceFsm*) override { Release(); }
  void Update(RaceFsm*, float) override {}
  void PrePhysicsUpdate(RaceFsm*, float period) override {
    if (!m_active) return;
    RaceElement::StepInfo step;
    step.fDeltaTime = period;
    step.pRace = m_race;
    m_session->Update(&step);
    if (m_state == kBeforeSemaphore && ++m_waited >= kStepsBeforeGame) SwitchTo(kGame);
    if (m_state == kGame && m_race->EndRace) SwitchTo(kFinished);
  }
  void Restart(RaceFsm*) override { SwitchTo(kBeforeSemaphore); }
  bool SetState(RaceFsm*, const CObjectId& name) override {
    for (int i = 0; i < 3; ++i) {
      if (CObjectId(kNames[i]) == name) {
        SwitchTo(i);
        return true;
      }
    }
    return false;
  }
  CObjectId GetCurrentStateName(const RaceFsm*) override { return CObjectId(kNames[m_state]); }
  int GetCurrentOldState(const RaceFsm*) override { return kOld[m_state]; }
  void* FindElementByName(RaceFsm*, const CObjectId& name) override {
    return name == CObjectId("RaceSession") ? m_session.get() : nullptr;
  }
  void* FindElementByConfigClass(RaceFsm*, const CObjectId&) override { return nullptr; }
  void ResetElements(RaceFsm*) override {}
  bool WriteElementStates(RaceFsm*, NET::BitStream&) override { return true; }
  bool ReadElementStates(RaceFsm*, NET::BitStream&) override { return true; }
  void FinishVehicle(void* session, int index) override {
    CAbsVehicleData* data = m_race != nullptr ? m_race->GetVehicleData(index) : nullptr;
    if (session != nullptr && data != nullptr) static_cast<SessionRaceElement*>(session)->FinishVehicle(data->Vehicle);
  }
  void GetSemaphoreInfo(void*, float&, int&, int&) override {}
  void SetSemaphoreInfo(void*, float, int, int) override {}
  const KIV::Metadata::Class* GetFsmConfigClass() override { return nullptr; }
  const KIV::Metadata::Class* GetFsmClass() override { return nullptr; }
  void* GetFsmConfig(RaceConfig*) override { return nullptr; }
  int GetStateCount(const RaceFsm*) override { return 3; }
  CObjectId GetStateName(const RaceFsm*, int i) override { return CObjectId(kNames[i]); }
  int GetStateOldState(const RaceFsm*, int i) override { return kOld[i]; }

  void Release() {
    if (!m_session) return;
    if (m_active) m_session->Deactivate(nullptr);
    m_active = false;
    m_session->Release(m_race);
    m_session.reset();
  }
  SessionRaceElement* GetSession() const { return m_session.get(); }
  int GetState() const { return m_state; }

 private:
  static constexpr int kStepsBeforeGame = 3;
  static constexpr const char* kNames[3] = {"BeforeSemaphore", "Game", "Finished"};
  static constexpr int kOld[3] = {1, 3, 4};

  void SwitchTo(int state) {
    const int previous = m_state;
    m_state = state;
    m_waited = 0;
    m_race->OnRaceStateChanged();
    RaceFsm::RaceFsmEventParams params{CObjectId(kNames[state]), CObjectId(kNames[previous])};
    EventRegistry::GetInstance()->RaiseEvent("Race/FSM/StateChanged", nullptr, &params);
    if (state == kGame && previous != kGame) m_race->StartRace();
  }

  SessionRaceElement::Config m_config;
  std::unique_ptr<SessionRaceElement> m_session;
  CAbsRace* m_race = nullptr;
  bool m_active = false;
  int m_state = kBeforeSemaphore;
  int m_waited = 0;
};

class ScriptedPlay : public VehicleServices::IPlayAccess {
 public:
  static constexpr int kLapsToFinish = 3;

  ScriptedPlay(CRace& race, const CZL_SampledSpline& spline, std::vector<float> checkpoints, std::vector<float> speeds)
      : m_race(race), m_spline(spline), m_checkpoints(std::move(checkpoints)), m_speeds(std::move(speeds)) {
    m_riders.resize(m_speeds.size());
  }

  void SetStartFlag(CZL_BaseVehicleManager&, bool) override {}
  void SetupSplines(CZL_BaseVehicleManager&, const CAbsRaceSettings&) override {}
  void ResetForStart(CZL_BaseVehicleManager&) override {}
  void ResetVehicle(CZL_BaseVehicle&, void*, bool) override {}
  void InitStandings(CZL_BaseVehicleManager&) override {}
  void Update(CZL_BaseVehicleManager&, float period, float) override {
    if (!m_race.RaceStarted || m_race.EndRace) return;
    if (!m_started) {
      m_started = true;
      OnGameStart();
    }
    for (size_t i = 0; i < m_riders.size(); ++i) Advance(static_cast<int>(i), period);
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
  int GetVehicleAtPlace(CZL_BaseVehicleManager&, int) override { return -1; }
  void StoreFinalResults(CZL_BaseVehicle&) override {}
  int GetLapCounter(CZL_BaseVehicle& vehicle) override {
    const int i = vehicle.GetIndex();
    return i >= 0 && i < static_cast<int>(m_riders.size()) ? m_riders[i].lapCounter : 0;
  }
  void SetFinishLineCount(CZL_BaseVehicleManager&, int count) override { m_finishLineCount = count; }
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
    int lapCounter = 0;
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
      if (auto* session = static_cast<SessionRaceElement*>(m_race.GetSessionElement())) session->UpdateStandings();
      CAbsVehicleData* data = m_race.GetVehicleData(i);
      if (data != nullptr && data->Results != nullptr && data->Results->iLap >= kLapsToFinish) {
        r.finished = true;
        m_race.FinishVehicle(i);
      }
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
