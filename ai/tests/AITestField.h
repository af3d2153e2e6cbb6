#pragma once
// A vehicle for AI component tests: physics, play and AI component of one type, linked as the
// vehicle set-up links them, on wheels that touch the ground.
#include <cmath>
#include <memory>
#include <vector>

#include "SplineWriter.h"

#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/SessionBehaviours.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"

#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "gamelib/play/PlayComponent.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace aitest {

inline KIV::GVector3 Polar(float r, float t) { return {r * std::cos(t), 0.0f, r * std::sin(t)}; }

// The index of the record's sample nearest to p (on the ground plane).
inline int NearestSample(const trackmake::SplineOut& s, const KIV::GVector3& p) {
  int best = 0;
  float bestD = 1e30f;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const float dx = s.samples[i].point[0] - p.x, dz = s.samples[i].point[2] - p.z;
    if (dx * dx + dz * dz < bestD) {
      bestD = dx * dx + dz * dz;
      best = int(i);
    }
  }
  return best;
}

template <class AI>
struct FieldVehicle {
  explicit FieldVehicle(int index, int wheels = 4) {
    vehicle.SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TV"), false));
    physics = vehicle.GetPhysicsComponent();
    physics->Index = index;
    vehicle.SetConfig(&config);
    physics->SetOwner(&vehicle);
    vehicle.m_poPlayComponent = &play;
    play.Init(&vehicle, nullptr, physics);
    vehicle.SetAIComponent(&ai);
    ai.SetOwner(&vehicle);
    physics->m_wheels = Physics::Wheel::ConstructArray(wheels);
    physics->m_numWheels = KIV::uint32(wheels);
    Ground(true);
  }
  ~FieldVehicle() {
    vehicle.m_poPlayComponent = nullptr;
    vehicle.SetConfig(nullptr);
  }
  void Ground(bool onGround) {
    for (KIV::uint32 w = 0; w < physics->GetNumWheels(); ++w) physics->GetWheel(w)->m_bOnGround = onGround;
  }
  // At p heading along +z at speed u.
  void Put(const KIV::GVector3& p, float u) {
    physics->PlaceAt(p, {0.0f, 0.0f, 1.0f}, -1);
    physics->m_fSpeed = u;
    physics->m_reference.m_linearVelocity = {0.0f, 0.0f, u};
    physics->m_velocityDirection = {0.0f, 0.0f, 1.0f};
    Ground(true);
  }
  CVehicleCfg config;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent* physics = nullptr;  // the vehicle's
  CZL_PlayComponent play;
  AI ai;
};

// A race weekend: the race machine holds the weekend behaviour.
class WeekendRace : public racetest::TestRace {
 public:
  WeekendRace() {
    m_behaviour.Name = CObjectId("WeekendSessionBehaviour");
    m_config.Element.PushBack(&m_behaviour);
    m_fsm.Init(&m_config, this);
    m_pRaceFsm = &m_fsm;
    RaceStarted = true;
  }
  ~WeekendRace() override {
    m_fsm.Release(this);
    m_pRaceFsm = nullptr;
    m_pSettings = nullptr;
  }
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }

 private:
  WeekendSessionBehaviour::Config m_behaviour;
  RaceFsm::Config m_config;
  RaceFsm m_fsm;
};

}  // namespace aitest
