#pragma once
// A vehicle set up and stepped the way the game's vehicle component does it, for the tests and the
// benchmarks until that component exists: tuning read from a reflected tuning file, the set-up in
// the component's order, world membership, repair, reset and placement, then fixed steps driven by
// scripted input bytes.
//
// Also the test ground: a height-map terrain of a "DIRT" field 1 km long (z) and 256 m wide (x)
// with a ramp, a ridge and a "MUD" strip across it.
#include <memory>

#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"

namespace CollisionLib {
class Terrain;
}

namespace vehiclerig {

// The test ground, along z: a ramp falling from 5 m at z = 0 to the flat at z = kRampEnd (slope
// 0.1), flat dirt, a ridge 0.1 m high and 0.5 m wide centred at z = kRidge, and mud from kMudStart
// to kMudEnd. The ground is level across x.
constexpr float kRampEnd = 50.0f;
constexpr float kRidge = 300.0f;
constexpr float kMudStart = 500.0f;
constexpr float kMudEnd = 520.0f;
float GroundHeight(float z);
// The terrain built from a height grid written in the height-map file layout; null when it does
// not load. Its materials resolve in the materials catalogue, which must hold "DIRT" and "MUD".
std::unique_ptr<CollisionLib::Terrain> BuildTestGround();

// A reflected record read from an XML file of the host (its root element); false when the file
// cannot be read or parsed.
bool ReadRecord(const char* hostPath, void* record, KIV::Metadata::Class* metadata);

class VehicleRig {
 public:
  // The vehicle of the catalog entry catalogId on terrain in world: followers attached, the
  // geometry records handed to the suspensions (front for 0 and 2, rear for 1 and 3), the tuning
  // configured and applied, damage repaired and the state reset.
  VehicleRig(const CObjectId& catalogId, Physics::Vehicle::DataProperties& tuning,
             const Physics::SuspensionGeometry& front, const Physics::SuspensionGeometry& rear,
             Physics::World* world, CollisionLib::Terrain* terrain);

  // The component's set-up: masses, wheelbase, centre of mass, mount offsets, steering limits,
  // brake split, rest loads, wheel binding, neutral positions, then ApplyProperties.
  void Configure();
  // Stands the vehicle on the ground under (x, z), facing +z.
  void Place(float x, float z);
  // The body moving forward at speed, its wheels rolling with it.
  void SetInitialSpeed(float speed);
  // One fixed step with these controls (throttle, brakes 0..127, steering -127..127).
  void Step(const Physics::Vehicle::Input& input, float dt = 1.0f / 60.0f);
  void Step(float dt = 1.0f / 60.0f) { Step(m_input, dt); }

  Physics::Vehicle& GetVehicle() { return m_vehicle; }
  Physics::Vehicle::Input& Input() { return m_input; }

 private:
  Physics::Vehicle m_vehicle;
  Physics::Vehicle::DataProperties& m_tuning;
  Physics::World* m_world;
  Physics::Vehicle::Input m_input{};
};

}  // namespace vehiclerig
