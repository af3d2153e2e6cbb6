#pragma once
// Challenge fixtures: a race vehicle with its play component and results (the play side's fixture), a
// current offline race, and a manoeuvre tracker built from Params and Settings records made in code.
#include <memory>
#include <vector>

#include "challenges/ChallengePlayAccess.h"
#include "challenges/ManouverTracker.h"
#include "gamelib/AbsRace/Race.h"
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

// The current race while it lives.
struct CurrentRace {
  CurrentRace() {
    race = std::make_unique<CRace>();
    race->MakeCurrent();
  }
  ~CurrentRace() {
    race.reset();
    SetCurrentRace(nullptr);
  }
  std::unique_ptr<CRace> race;
};

// One vehicle with a tracker over the records given (the fixture owns records and tracker).
struct TrackedVehicle {
  explicit TrackedVehicle(int index = 0) : vehicle(index) {}
  ~TrackedVehicle() { tracker.reset(); }

  ManouverTracker& Build() {
    tracker = std::make_unique<ManouverTracker>();
    tracker->Init(vehicle.play.get(), vehicle.physics.get(), ai, &settings, &params);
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

// The race's challenge element, as the test sets it, while it lives.
class ChallengeElement : public IChallengeRaceAccess {
 public:
  ChallengeElement() { SetChallengeRaceAccess(this); }
  ~ChallengeElement() override { SetChallengeRaceAccess(nullptr); }
  bool GetChallengeElement(ChallengeElementState& state) override {
    state.remainingTime = remaining;
    state.timedOut = timedOut;
    return present;
  }
  float remaining = 0.0f;
  bool timedOut = false;
  bool present = true;
};

inline void Raise(const char* path, const KIV::Metadata::Class* cls = nullptr, void* params = nullptr) {
  EventRegistry::GetInstance()->RaiseEvent(path, cls, params);
}

}  // namespace challengetest
