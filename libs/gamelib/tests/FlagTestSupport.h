#pragma once
// Flag fixtures: a rider on a straight track along +z with a started race, a log of the flag events
// and an AI component whose answers the test sets.
#include <memory>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "RaceTestSupport.h"
#include "TestAIComponent.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace flagtest {

using playtest::V3;

// Every event under "Race/Vehicle/Flags" as the last part of its path, with the vehicle index.
class FlagEventLog {
 public:
  explicit FlagEventLog(std::vector<std::string> names) : m_names(std::move(names)) {
    m_handler.Bind(this, &FlagEventLog::OnEvent);
    m_handler.Subscribe("Race/Vehicle/Flags");
  }
  void OnEvent(EventRegistry::EventNode* node) {
    for (const std::string& name : m_names) {
      if (node->PathId == CObjectId(("Race/Vehicle/Flags/" + name).c_str())) events.push_back(name);
    }
  }
  std::vector<std::string> events;

 private:
  std::vector<std::string> m_names;
  RegistryMethodHandlerMultiple<FlagEventLog> m_handler;
};

// An AI component whose answers the test sets; counts the calls that change something.
using FakeFlagAI = aitest::TestAIComponent;

// A rider at index on a straight spline of 200 samples 1 unit apart along +z, started race.
struct FlagRider {
  explicit FlagRider(int index = 0, KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman) : bike(index, flags) {
    playtest::BuildSpline(spline, playtest::LinePoints(200, 1.0f), false, "Line");
    bike.play->VehicleIndex = index;
    MoveTo({0.0f, 0.0f, 50.0f});
    race.RaceStarted = true;
  }
  void MoveTo(const V3& p) {
    bike.MoveTo(p);
    bike.play->GetFollower().Attach(&spline, nullptr, p);
  }
  // The bike's forward axis (row 2 of its pose).
  void Face(const V3& forward) {
    KIV::GMatrix& pose = bike.physics->m_reference.m_pose;
    pose.m[2][0] = forward.x;
    pose.m[2][1] = forward.y;
    pose.m[2][2] = forward.z;
  }
  // A flag of the params' class, owned by the rider's play component.
  template <class F>
  F* MakeFlag(const typename F::Params& params, GameObjectComponent* ai = nullptr) {
    auto* flag = static_cast<F*>(params.CreateElement());
    flag->Init(bike.play.get(), bike.physics, ai, nullptr, &params);
    bike.play->PlayElements.PushBack(flag);
    bike.play->OnPlayElementsCreated();
    return flag;
  }
  racetest::TestRace race;
  CZL_SampledSpline spline;
  playtest::PlayVehicle<> bike;
};

}  // namespace flagtest
