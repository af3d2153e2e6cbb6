#pragma once
// Flag fixtures: a rider on a straight track along +z with a started race, a log of the flag events
// and an AI access whose answers the test sets.
#include <memory>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "RaceTestSupport.h"
#include "gamelib/play/flags/FlagAIAccess.h"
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

// Answers set by the test; counts the calls that change something.
class FakeFlagAI : public IFlagAIAccess {
 public:
  FakeFlagAI() : m_previous(GetFlagAIAccess()) { SetFlagAIAccess(this); }
  ~FakeFlagAI() override { SetFlagAIAccess(m_previous); }
  bool IsInPits(GameObjectComponent&) override { return inPits; }
  bool IsInPitLane(GameObjectComponent&) override { return inPitLane; }
  void SetInPitLane(GameObjectComponent&, bool value) override {
    inPitLane = value;
    ++pitLaneSets;
  }
  bool MayRespawn(GameObjectComponent&) override { return mayRespawn; }
  bool MayRespawnHere(GameObjectComponent&, bool a, bool b) override { return mayRespawnHere && a && b; }
  void RequestRespawn(GameObjectComponent&, const CZL_SplineInfo* sample, int displacement) override {
    requests.push_back({sample, displacement});
  }
  const CZL_CurveFollower* GetFollower(GameObjectComponent&) override { return follower; }
  float GetVehicleSize(GameObjectComponent&) override { return vehicleSize; }
  bool GetSpeedProfile(GameObjectComponent&, const CZL_SampledSpline&, const float*& dry, const float*& wet,
                       int& count) override {
    if (profile.empty()) return false;
    dry = profile.data();
    wet = wetProfile.size() == profile.size() ? wetProfile.data() : profile.data();
    count = int(profile.size());
    return true;
  }
  struct Request {
    const CZL_SplineInfo* sample;
    int displacement;
  };
  bool inPits = false, inPitLane = false, mayRespawn = false, mayRespawnHere = false;
  const CZL_CurveFollower* follower = nullptr;
  float vehicleSize = 2.0f;
  std::vector<float> profile;     // the dry row
  std::vector<float> wetProfile;  // the wet row when as long as the dry one, else the dry row serves
  int pitLaneSets = 0;
  std::vector<Request> requests;

 private:
  IFlagAIAccess* m_previous;
};

// A component standing in for the vehicle's AI component (only its address is handed around).
class StandInAI : public GameObjectComponent {
 public:
  const KIV::uint64& GetClassID() const override {
    static const KIV::uint64 s_id = 0x5354414e44ull;
    return s_id;
  }
};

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
    flag->Init(bike.play.get(), bike.physics.get(), ai, nullptr, &params);
    bike.play->PlayElements.PushBack(flag);
    bike.play->OnPlayElementsCreated();
    return flag;
  }
  racetest::TestRace race;
  CZL_SampledSpline spline;
  playtest::PlayVehicle<> bike;
};

}  // namespace flagtest
