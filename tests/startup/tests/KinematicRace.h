#pragma once
// Races whose test places the riders itself frame by frame: physics components without a
// simulation (no step moves them), and points along a sampled line of 1-unit samples.
#include <cmath>

#include "challenges/RacePhysicsAccess.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace startuptest {

// Answers for the race's physics while it lives.
class KinematicPhysics : public RacePhysicsAccess {
 public:

  CZL_PhysicsComponent* CreatePhysicsComponent(CZL_BaseVehicle& vehicle, const CVehicleCfg& config,
                                               const CAbsRaceSettings& settings) override {
    auto* component = MemNew<CZL_PhysicsComponent>(config.PhysicsVehicleProperties, settings.WetCondition);
    if (component == nullptr) return nullptr;
    component->SetOwner(&vehicle);
    component->m_uiFlags = config.IsLocalHuman() ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI;
    component->SetConfig(const_cast<CVehicleCfg*>(&config));
    vehicle.SetEventSender(component);
    return component;
  }
  void DestroyPhysicsComponent(CZL_PhysicsComponent* component) override { MemDelete(component); }
  void SetInWorld(CZL_BaseVehicle&, bool) override {}
  void ResetComponent(CZL_BaseVehicle&) override {}
  void InitSimulation(CZL_BaseVehicleManager&, CAbsRace*, float) override {}
  void Step(CZL_BaseVehicleManager&) override {}
  void PrepareStep(CZL_BaseVehicleManager&) override {}
  void PostStepVehicles(CZL_BaseVehicleManager&) override {}
  void StepSecondWorld(CZL_BaseVehicleManager&, float) override {}
  void EndFrame(CZL_BaseVehicleManager&) override {}
  // The vehicle stands where its grid put it, facing along it.
  void PlaceAtStart(CZL_BaseVehicle& vehicle) override {
    if (CZL_PhysicsComponent* component = vehicle.GetPhysicsComponent()) {
      component->PlaceAt(component->GetStartPosition(), component->GetStartDirection(), -1);
    }
  }
};

// The line's point a distance travelled from sample `from` (negative: backwards), wrapping round a
// closed line.
inline KIV::GVector3 PointAlong(const CZL_SampledSpline& line, int from, float travelled) {
  const int n = line.SampleCount;
  const float at = static_cast<float>(from) + travelled;
  const int i = static_cast<int>(std::floor(at));
  const float t = at - static_cast<float>(i);
  const KIV::GVector3& a = line.Sample[((i % n) + n) % n].Point;
  const KIV::GVector3& b = line.Sample[(((i + 1) % n) + n) % n].Point;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The body at a point, level, facing towards another.
inline void PlaceFacing(CZL_PhysicsComponent& body, const KIV::GVector3& at, const KIV::GVector3& towards) {
  KIV::GVector3 direction;
  towards.Subtract(at, direction);
  direction.y = 0.0f;
  const float length = direction.Length();
  if (length > 1e-4f) direction.SetComponents(direction.x / length, 0.0f, direction.z / length);
  body.PlaceAt(at, direction, -1);
}

// The body a distance travelled from sample `from` at its speed (negative: backwards), facing the way
// it rides; the point it stands on.
inline KIV::GVector3 RideAlong(const CZL_SampledSpline& line, CZL_PhysicsComponent& body, int from, float travelled,
                               float speed) {
  const KIV::GVector3 at = PointAlong(line, from, travelled);
  PlaceFacing(body, at, PointAlong(line, from, travelled + (speed < 0.0f ? -1.0f : 1.0f)));
  body.m_fSpeed = std::fabs(speed);
  return at;
}

// A rider riding a closed line at a constant speed from the sample nearest where the race put it.
struct LineRider {
  int from = -1;  // not set off yet
  float travelled = 0.0f;
  float speed = 0.0f;

  void SetOff(const CZL_SampledSpline& line, const CZL_PhysicsComponent& body) {
    from = line.IndexOf(line.FindNearestSample(body.m_reference.m_position));
    travelled = 0.0f;
  }
  // One step of the ride (the first sets off).
  void Ride(const CZL_SampledSpline& line, CZL_PhysicsComponent& body, float step) {
    if (from < 0) SetOff(line, body);
    travelled += speed * step;
    RideAlong(line, body, from, travelled, speed);
  }
};

}  // namespace startuptest
