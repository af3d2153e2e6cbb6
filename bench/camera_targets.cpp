// The vehicle camera targets of a full field: every frame each of the 22 riders' targets rebuilds its
// eight part frames (with its two joint-matrix registry queries), against only reading the 22 body
// matrices. The ratio is the price of the targets' frame over the bare read of the physics.
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "cameralib/CameraData.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Field owns the vehicles and their camera targets, and Move writes each bike's physics state
// directly in place of a simulation. Both benchmarks call Move once per frame inside the timed
// loop, so its cost is in both times and pulls the ratio towards 1. After that, one rebuilds every
// target's parts and reads a matrix back, while the other just copies each body matrix.
constexpr int kRiders = 22;

// A field of two-wheeled bikes spread along a straight, riding at 12 m/s.
struct Field {
  Field() {
    for (int i = 0; i < kRiders; ++i) {
      auto* vehicle = MemNew<CZL_BaseVehicle>();
      vehicle->SetIndex(i);
      vehicle->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("Bench"), false));
      CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
      // The wheel array and its count are set together, before the first Move, which writes to
      // wheels 0 and 1.
      physics->m_wheels = Physics::Wheel::ConstructArray(2);
      physics->m_numWheels = 2;
      vehicles.push_back(vehicle);
      targets.push_back(MemNew<cameralib::CZL_HvrCameraTarget>(vehicle));
    }
    // Gives every bike a valid position and contacts before a benchmark touches the field.
    Move(0);
  }
  // Targets go first because each was built on a vehicle pointer. The field deletes what its
  // vectors point to, so a copy of it would delete everything twice.
  ~Field() {
    for (auto* target : targets) MemDelete(target);
    for (auto* vehicle : vehicles) MemDelete(vehicle);
  }
  void Move(int frame) {
    for (int i = 0; i < kRiders; ++i) {
      CZL_PhysicsComponent* physics = vehicles[static_cast<size_t>(i)]->GetPhysicsComponent();
      // 0.2 per frame at 60 Hz is the 12 m/s set below, with 3 m between riders. Rider 5 at frame
      // 10 is at z = 2 + 15 = 17 and x = 0.5 * (5 % 4) = 0.5.
      const float z = 0.2f * static_cast<float>(frame) + 3.0f * static_cast<float>(i);
      const KIV::GVector3 at{0.5f * static_cast<float>(i % 4), 0.0f, z};
      physics->m_reference.m_position = at;
      physics->m_reference.m_linearVelocity = {0.3f, 0.0f, 12.0f};
      physics->m_fSpeed = 12.0f;
      // Contacts lie 0.7 ahead of and behind the body position, so the wheels are 1.4 apart.
      physics->GetWheel(0)->m_sContact.m_positionBump = {at.x, at.y, at.z + 0.7f};
      physics->GetWheel(1)->m_sContact.m_positionBump = {at.x, at.y, at.z - 0.7f};
      physics->GetWheel(0)->m_bOnGround = physics->GetWheel(1)->m_bOnGround = true;
    }
  }
  std::vector<CZL_BaseVehicle*> vehicles;
  std::vector<cameralib::CZL_HvrCameraTarget*> targets;
};

void BM_TargetsUpdateParts(benchmark::State& state) {
  Field field;
  cameralib::SZL_CameraData context;
  // Set once, as the same context serves all 22 targets in every frame.
  context.m_fTimeStep = 1.0f / 60.0f;
  int n = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    field.Move(n++);
    for (auto* target : field.targets) {
      target->UpdateParts(context);
      sum += target->GetMatrix(2).m[3][2];
    }
  }
  benchmark::DoNotOptimize(sum);
}

void BM_ReadBodyMatrices(benchmark::State& state) {
  Field field;
  int n = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    field.Move(n++);
    for (auto* vehicle : field.vehicles) {
      KIV::GMatrix m = vehicle->GetPhysicsComponent()->m_reference.m_pose;
      // Forces the whole matrix copy to happen; otherwise the compiler could load just the one
      // element added to sum.
      benchmark::DoNotOptimize(m);
      sum += m.m[3][2];
    }
  }
  benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(BM_TargetsUpdateParts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBodyMatrices)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double targets = reporter.Time("BM_TargetsUpdateParts");
  if (targets >= 0.0) {
    std::printf("\n22 camera targets per frame: %.2f us, %.3f%% of the 16.7 ms frame budget\n", targets,
                100.0 * targets / 16667.0);
  }
  reporter.PrintRatio("targets' parts / reading the body matrices", "BM_TargetsUpdateParts", "BM_ReadBodyMatrices");
  return 0;
}
