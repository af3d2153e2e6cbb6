#pragma once
// A field of sample bikes in one world on the test ground, ridden by a script: throttle, braking
// and steering phases that differ from bike to bike, at a fixed step. Every step adds the bikes'
// body, wheel, suspension, engine and rider states to a digest, so that two runs can be compared
// bit for bit. The phases of the vehicle model's step can be timed for the benchmark.
#include <chrono>
#include <memory>
#include <vector>

#include "physics/tests/support/VehicleRig.h"

namespace Physics {
class World;
}

namespace vehiclerig {

class BikeScenario {
 public:
  // Time spent in each phase, summed over all bikes and steps.
  struct Timings {
    double preStep = 0.0;
    double forces = 0.0;
    double integration = 0.0;
    double postStep = 0.0;
    double world = 0.0;
  };

  // count bikes of catalogId with the tuning, standing side by side across the ground near z.
  BikeScenario(const CObjectId& catalogId, Physics::Vehicle::DataProperties& tuning,
               const Physics::SuspensionGeometry& front, const Physics::SuspensionGeometry& rear,
               Physics::World* world, CollisionLib::Terrain* terrain, int count, float z = 60.0f);

  // One fixed step of the world's step length for every bike. A timed step adds nothing to the
  // digest.
  void Step(Timings* timings = nullptr);
  // The script's controls of bike i at time t.
  static Physics::Vehicle::Input ScriptedInput(int i, float t);

  KIV::uint64 GetDigest() const { return m_digest; }
  int GetCount() const { return static_cast<int>(m_rigs.size()); }
  Physics::Vehicle& GetBike(int i) { return m_rigs[static_cast<size_t>(i)]->GetVehicle(); }

 private:
  void AddToDigest(const void* data, size_t size);
  void AddStates(Physics::Vehicle& bike);

  std::vector<std::unique_ptr<VehicleRig>> m_rigs;
  Physics::World* m_world;
  float m_time = 0.0f;
  KIV::uint64 m_digest = 14695981039346656037ull;  // FNV-1a
};

}  // namespace vehiclerig
