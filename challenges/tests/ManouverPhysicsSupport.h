#pragma once
// Manoeuvre fixtures over a tracked vehicle whose physics state the tests set by hand: wheels, pose,
// speed, drift angle; a test AI component for the target speed and a wrong-way flag to raise.
#include <gtest/gtest.h>

#include <vector>

#include "ai/AIComponent.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "challenges/tests/ChallengeTestSupport.h"
#include "physics/wheels/Wheel.h"

namespace challengetest {

// The target speed is whatever the test sets.
class TargetSpeedAI : public CZL_AIComponent {
 public:
  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {}
  float GetTargetSpeed(float, bool) const override { return target; }
  float target = 10.0f;  // m/s
};

// The vehicle's wrong-way flag, which the test raises and lowers; the play component owns it.
class WrongWay {
 public:
  explicit WrongWay(playtest::PlayVehicle<>& vehicle) : m_flag(MakeFlag(vehicle)), raised(m_flag->Raised) {}

 private:
  static WrongWayFlag* MakeFlag(playtest::PlayVehicle<>& vehicle) {
    static WrongWayFlag::Params params;
    params.Id = CObjectId("WrongWayFlag");
    auto* flag = static_cast<WrongWayFlag*>(params.CreateElement());
    flag->Init(vehicle.play.get(), vehicle.physics, nullptr, nullptr, &params);
    vehicle.play->PlayElements.PushBack(flag);
    vehicle.play->OnPlayElementsCreated();
    return flag;
  }
  WrongWayFlag* m_flag;

 public:
  bool& raised;
};

// Counts the calls of a parameterless observer list.
struct Calls {
  Calls() { handler.Bind(this, &Calls::On); }
  void On() { ++count; }
  MethodEventHandler<Calls, void> handler;
  int count = 0;
};

struct RegistryCalls {
  explicit RegistryCalls(const char* path) {
    handler.Bind(this, &RegistryCalls::On);
    handler.Subscribe(path);
  }
  void On() { ++count; }
  RegistryMethodHandler<RegistryCalls, void> handler;
  int count = 0;
};

inline ActionCounterSettings Phases(std::vector<ActionCounter::Phase> phases) {
  ActionCounterSettings s;
  for (const ActionCounter::Phase& p : phases) s.Phase.PushBack(p);
  return s;
}

// Two wheels on the ground at 10 m/s, unless the test changes them.
class ManouverPhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ai.SetOwner(m_v.vehicle.vehicle.get());
    m_v.ai = &m_ai;
    CZL_PhysicsComponent& p = Physics();
    p.m_wheels = Physics::Wheel::ConstructArray(m_wheelCount);
    p.m_numWheels = KIV::uint32(m_wheelCount);
    SetGround(true);
    p.m_fSpeed = 10.0f;
  }
  CZL_PhysicsComponent& Physics() { return *m_v.vehicle.physics; }
  void SetGround(bool onGround, float height = 0.0f) {
    for (KIV::uint32 i = 0; i < Physics().GetNumWheels(); ++i) {
      Physics::Wheel& w = *Physics().GetWheel(i);
      w.m_bOnGround = onGround;
      w.m_vPos = {0.0f, height, 0.0f};
      w.m_sContact.m_positionBump = {0.0f, 0.0f, 0.0f};
    }
  }
  void Frames(Manouver& m, int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) m.Update(dt);
  }
  void Damage(float quote) {
    DamageComponent::DamageEventParams params;
    params.m_fDamageQuote = quote;
    Raise("Race/Damage", DamageComponent::DamageEventParams::GetMetadata(), &params);
  }

  int m_wheelCount = 2;
  CurrentRace m_race;
  TrackedVehicle m_v;
  TargetSpeedAI m_ai;
  WrongWay m_wrongWay{m_v.vehicle};
};

}  // namespace challengetest
