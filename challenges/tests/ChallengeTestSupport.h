#pragma once
// Challenge fixtures: a race vehicle with its play component and results (the play side's fixture), a
// current offline race, and a manoeuvre tracker built from Params and Settings records made in code.
#include <memory>
#include <vector>

#include "challenges/ManouverTracker.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"

namespace challengetest {

// A plain manoeuvre that counts what the framework calls.
class CountingManouver : public Manouver {
 public:
  void Update(float) override { ++updates; }
  void OnActivation() override { ++activations; }
  void Commit() override {
    ++commits;
    Manouver::Commit();
  }
  int updates = 0;
  int activations = 0;
  int commits = 0;
};

class CountingParams : public Manouver::Params {
 public:
  Manouver* CreateManouver() const override { return MemNew<CountingManouver>(); }
};

// Params and settings records of the kind P / S with that Id (engine allocator: the tracker's
// records own them).
template <class P = CountingParams>
P* MakeParams(const char* id, bool realTime = false, bool exclusive = false) {
  P* params = MemNew<P>();
  params->Id = CObjectId(id);
  params->RealTime = realTime;
  params->AbortPreviousManouver = exclusive;
  return params;
}
template <class S = Manouver::Settings>
S* MakeSettings(const char* id, float damageThreshold = -1.0f) {
  S* settings = MemNew<S>();
  settings->Id = CObjectId(id);
  settings->DamageThreshold = damageThreshold;
  return settings;
}

// An offline race that a test may lend settings and a race machine (it takes them back before the
// race goes).
class TestRace : public CRace {
 public:
  void Lend(CAbsRaceSettings* settings, RaceFsm* fsm) {
    m_pSettings = settings;
    m_pRaceFsm = fsm;
  }
};

// The current race while it lives.
struct CurrentRace {
  CurrentRace() {
    race = std::make_unique<TestRace>();
    race->MakeCurrent();
  }
  ~CurrentRace() {
    race.reset();
    SetCurrentRace(nullptr);
  }
  std::unique_ptr<TestRace> race;
};

// One vehicle with a tracker over the records given (the fixture owns records and tracker).
struct TrackedVehicle {
  explicit TrackedVehicle(int index = 0) : vehicle(index) {}
  ~TrackedVehicle() { tracker.reset(); }

  ManouverTracker& Build() {
    tracker = std::make_unique<ManouverTracker>();
    tracker->Init(vehicle.play.get(), vehicle.physics, ai, &settings, &params);
    tracker->Reset();
    return *tracker;
  }
  template <class M = Manouver>
  M* At(int i) const {
    return dynamic_cast<M*>(tracker->GetManouvers()[i]);
  }
  float Points(const char* id) const {
    for (CustomVehicleResults* r : vehicle.results.m_CustomResults) {
      if (r->GetId() == CObjectId(id)) return static_cast<ManouverResults*>(r)->Points;
    }
    return -1.0f;
  }

  playtest::PlayVehicle<> vehicle;
  GameObjectComponent* ai = nullptr;  // not owned
  ManouverTracker::Params params;
  ManouverTrackerSettings settings;
  std::unique_ptr<ManouverTracker> tracker;
};

// The race's "ChallengeRaceElement" with a time limit of kTimeout, in the "Game" state of a machine
// lent to the race while it lives. The test sets the time left through the race time, times the
// element out by a step at the limit, or leaves the state for one without the element.
class ChallengeElement {
 public:
  static constexpr float kTimeout = 100.0f;

  explicit ChallengeElement(TestRace& race) : m_race(race) {
    auto* challenge = MemNew<ChallengeRaceElementSettings>();
    challenge->Id = CObjectId("ChallengeRaceElement");
    challenge->Timeout = kTimeout;
    m_settings.AddRaceElement(challenge);
    m_element.Name = CObjectId("ChallengeRaceElement");
    m_waiting.Name = CObjectId("BeforeSemaphore");
    m_game.Name = CObjectId("Game");
    m_game.Element.PushBack(&m_element);
    m_machine.State.PushBack(&m_waiting);
    m_machine.State.PushBack(&m_game);
    m_race.Lend(&m_settings, &m_fsm);
    m_fsm.Init(&m_machine, &m_race);
    SetPresent(true);
  }
  ~ChallengeElement() {
    m_fsm.Release(&m_race);
    m_race.Lend(nullptr, nullptr);
  }
  // Entering the "Game" state starts the element afresh (not timed out).
  void SetPresent(bool present) {
    m_fsm.SetStateByName(CObjectId(present ? "BeforeSemaphore" : "Game"));
    m_fsm.SetStateByName(CObjectId(present ? "Game" : "BeforeSemaphore"));
  }
  void SetRemaining(float remaining) { m_race.RaceTime = kTimeout - remaining; }
  void SetTimedOut(bool timedOut) {
    SetPresent(true);
    if (!timedOut) return;
    m_race.RaceTime = kTimeout;
    RaceElement::StepInfo step;
    step.pRace = &m_race;
    m_fsm.Update(&step);
  }

 private:
  TestRace& m_race;
  CAbsRaceSettings m_settings;
  ChallengeRaceElement::Config m_element;
  RaceState::Config m_waiting;
  RaceState::Config m_game;
  RaceFsm::Config m_machine;
  RaceFsm m_fsm;
};

inline void Raise(const char* path, const KIV::Metadata::Class* cls = nullptr, void* params = nullptr) {
  EventRegistry::GetInstance()->RaiseEvent(path, cls, params);
}

}  // namespace challengetest
