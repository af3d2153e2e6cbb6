#pragma once
// Play element fixtures: a race with a small state machine (before the lights, the lights, the race),
// riders on a straight track along +z, a recorder of the race's notifications and an AI access for
// the play elements whose answers the test sets.
#include <memory>
#include <string>
#include <vector>

#include "FlagTestSupport.h"
#include "PlayTestSupport.h"
#include "RaceTestSupport.h"
#include "gamelib/elements/RaceFsm.h"
#include "TestAIComponent.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace elementtest {

using playtest::V3;

// The rider's reflected "IsFallen" (it has no setter).
inline void SetFallen(Physics::Rider& rider, bool fallen) {
  const KIV::Metadata::Property* property = Physics::Rider::GetMetadata()->GetProperty("IsFallen");
  if (property != nullptr) *static_cast<bool*>(property->GetDataPtr(&rider, 0)) = fallen;
}

// An AI component whose answers the test sets; records what the elements asked for.
using FakeElementAI = aitest::TestAIComponent;

// A race whose machine has the states "BeforeSemaphore", "SemaphoreCounting" and "Game"; the race's
// notifications are recorded.
class ElementRace : public racetest::TestRace {
 public:
  ElementRace() {
    const EOldRaceState old[3] = {ERaceState_BeforeSemaphore, ERaceState_SemaphoreCounting, ERaceState_RaceStarted};
    for (int i = 0; i < 3; ++i) {
      m_states[i].Name = CObjectId(kStates[i]);
      m_states[i].m_oldState = old[i];
      m_config.State.PushBack(&m_states[i]);
    }
    m_fsm.Init(&m_config, this);
    m_pRaceFsm = &m_fsm;
    AddObserver(&notifications);
  }
  ~ElementRace() override {
    m_pVehicleManager = nullptr;
    RemoveObserver(&notifications);
    m_fsm.Release(this);
    m_pRaceFsm = nullptr;
  }
  void Enter(const char* state) { m_fsm.SetStateByName(CObjectId(state)); }
  // The vehicle manager's accumulated time (a manager is made on first use).
  void SetClock(float seconds) {
    if (m_manager == nullptr) {
      m_manager = std::make_unique<CZL_BaseVehicleManager>();
      m_pVehicleManager = m_manager.get();
    }
    m_manager->InterpolateAccumulatedTime(seconds, seconds, 0.0f);
  }
  // Not owned; null before the settings are freed.
  void SetSettingsForTests(CAbsRaceSettings* settings) { m_pSettings = settings; }
  RaceState* State(const char* name) const { return m_fsm.FindState(CObjectId(name)); }
  // The codes of the race's notifications, in order.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const playtest::CodeRecorder::Code& c : notifications.codes) codes.push_back(c.code);
    return codes;
  }

  static constexpr const char* kStates[3] = {"BeforeSemaphore", "SemaphoreCounting", "Game"};
  playtest::CodeRecorder notifications;

 private:
  std::unique_ptr<CZL_BaseVehicleManager> m_manager;
  RaceState::Config m_states[3];
  RaceFsm::Config m_config;
  RaceFsm m_fsm;
};

// A rider on a straight spline of 200 samples 1 unit apart along +z, with a vehicle configuration of
// the given flags (a local human by default) and a play component of class C.
template <class C = CZL_PlayComponent>
struct ElementRider {
  explicit ElementRider(int index = 0, KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman,
                        KIV::uint8 configFlags = CVehicleCfg::kFlagHuman)
      : bike(index, flags) {
    playtest::BuildSpline(spline, playtest::LinePoints(200, 1.0f), false, "AIGuidanceSpline");
    bike.play->VehicleIndex = index;
    config.Flags = configFlags;
    bike.physics->Config = &config;
    MoveTo({0.0f, 0.0f, 50.0f});
  }
  ~ElementRider() { bike.physics->Config = nullptr; }
  void MoveTo(const V3& p) {
    bike.MoveTo(p);
    bike.play->GetFollower().Attach(&spline, nullptr, p);
  }
  // Two wheels on the vehicle (the bare test vehicle has none).
  void AddWheels() {
    bike.physics->m_wheels = Physics::Wheel::ConstructArray(2);
    bike.physics->m_numWheels = 2;
  }
  // An element of the params' class, owned by the rider's play component.
  template <class E>
  E* Make(const typename E::Params& params, GameObjectComponent* ai = nullptr,
          const PlayElement::Settings* settings = nullptr) {
    auto* element = static_cast<E*>(params.CreateElement());
    element->Init(bike.play.get(), bike.physics, ai, settings, &params);
    bike.play->PlayElements.PushBack(element);
    bike.play->OnPlayElementsCreated();
    return element;
  }
  CVehicleCfg config;
  CZL_SampledSpline spline;
  playtest::PlayVehicle<C> bike;
};

}  // namespace elementtest
