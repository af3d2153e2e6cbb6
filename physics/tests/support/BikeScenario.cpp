/*
 * Rides a row of scripted bikes through a shared world and folds their states into one running
 * hash. Step gives each bike its scripted input, then takes all bikes through one phase before the
 * next phase starts, with a single world step between forces and integration. It then either adds
 * to the caller's timings or feeds the states to the digest. Input depends only on bike index and
 * scenario time, so equal runs see equal controls.
 */
#include "physics/tests/support/BikeScenario.h"

#include <algorithm>
#include <cmath>

#include "physics/pilot/Rider.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"

namespace vehiclerig {

using Physics::Vehicle;

BikeScenario::BikeScenario(const CObjectId& catalogId, Vehicle::DataProperties& tuning,
                           const Physics::SuspensionGeometry& front, const Physics::SuspensionGeometry& rear,
                           Physics::World* world, CollisionLib::Terrain* terrain, int count, float z)
    : m_world(world) {
  m_rigs.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto rig = std::make_unique<VehicleRig>(catalogId, tuning, front, rear, world, terrain);
    // The bumps would only add noise to what is compared; the bikes ride the bare ground.
    rig->GetVehicle().m_uiFlags |= Vehicle::kFlagStandardTuning;
    // Bikes stand 10 apart in x and are staggered in z by 0, 2 and 4 in turn. The ground from
    // BuildTestGround ends at x = 256, so a 25th bike, at x = 260, would stand beyond it.
    rig->Place(20.0f + 10.0f * static_cast<float>(i), z + 2.0f * static_cast<float>(i % 3));
    m_rigs.push_back(std::move(rig));
  }
}

Vehicle::Input BikeScenario::ScriptedInput(int i, float t) {
  Vehicle::Input input{};
  // The script repeats every 10 s and each bike runs 0.37 s ahead of the one before. Bike 3 at t =
  // 9 is at 10.11, which wraps to 0.11 and means full throttle.
  const float phase = std::fmod(t + 0.37f * static_cast<float>(i), 10.0f);
  if (phase < 4.0f) {
    input.cThrottle = 127;
  } else if (phase < 7.0f) {
    input.cThrottle = 80;
    input.cSteer = static_cast<KIV::int8>(i % 2 == 0 ? 70 : -70);
  } else if (phase < 8.5f) {
    input.cFrontBrake = input.cRearBrake = 100;
  } else {
    input.cThrottle = 60;
    input.cSteer = static_cast<KIV::int8>(i % 3 == 0 ? -40 : 40);
    input.cWeight = static_cast<KIV::int8>(i % 2 == 0 ? 60 : -60);
  }
  // The rider's position is fixed per bike and runs through -20, -10, 0, 10 and 20 by index.
  input.cDriver = static_cast<KIV::int8>((i % 5) * 10 - 20);
  return input;
}

void BikeScenario::AddToDigest(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    // The xor comes before the multiplication, and the product wraps at 64 bits. The result
    // depends on the order of the bytes, so adding the same states in another order gives another
    // digest.
    m_digest ^= bytes[i];
    m_digest *= 1099511628211ull;
  }
}

void BikeScenario::AddStates(Vehicle& bike) {
  const CIReference& body = bike.m_reference;
  AddToDigest(&body.m_pose, sizeof(body.m_pose));
  AddToDigest(&body.m_position, sizeof(body.m_position));
  AddToDigest(&body.m_linearVelocity, sizeof(body.m_linearVelocity));
  AddToDigest(&body.m_angularVelocity, sizeof(body.m_angularVelocity));
  for (KIV::uint32 w = 0; w < bike.GetNumWheels(); ++w) {
    const Physics::Wheel& wheel = *bike.GetWheel(w);
    // Selected values are copied into a plain float array, so that no padding bytes, whose content
    // is undefined, reach the digest.
    const float values[6] = {wheel.m_sData.fRotSpeed, wheel.m_sData.fSteer, wheel.m_fSlip, wheel.m_fLoad,
                             wheel.m_sContact.m_positionBump.y, wheel.m_bOnGround ? 1.0f : 0.0f};
    AddToDigest(values, sizeof(values));
  }
  for (int s = 0; s < bike.GetNumSuspensions(); ++s) {
    const Physics::Suspension::Backupable& state = bike.GetSuspension(s)->m_backupable;
    const float values[2] = {state.m_compression, state.m_compressionSpeed};
    AddToDigest(values, sizeof(values));
  }
  const Physics::Engine& engine = bike.GetEngine();
  const float engineValues[3] = {engine.m_sData.fRps, engine.m_sData.clutch, static_cast<float>(engine.GetGear())};
  AddToDigest(engineValues, sizeof(engineValues));
  // A bike without this rider element adds nothing here, and the digest covers the rest.
  if (const auto* rider = dynamic_cast<const Physics::Rider*>(bike.FindElementById(CObjectId("Rider")))) {
    AddToDigest(&rider->m_position, sizeof(rider->m_position));
    AddToDigest(&rider->m_speed, sizeof(rider->m_speed));
    const float riderValues[4] = {rider->m_tuckedIn, rider->m_leanReduction, rider->IsFallen() ? 1.0f : 0.0f,
                                  static_cast<float>(rider->m_fallKind)};
    AddToDigest(riderValues, sizeof(riderValues));
  }
}

void BikeScenario::Step(Timings* timings) {
  using Clock = std::chrono::steady_clock;
  const float dt = m_world->GetFixedTimeStep();
  const bool rigidBodies = m_world->SimulatesRigidBodies();
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  auto t0 = Clock::now();
  for (size_t i = 0; i < m_rigs.size(); ++i) {
    Vehicle& v = m_rigs[i]->GetVehicle();
    const Vehicle::Input input = ScriptedInput(static_cast<int>(i), m_time);
    v.m_sInput = input;
    v.PreStep();
  }
  auto t1 = Clock::now();
  for (auto& rig : m_rigs) rig->GetVehicle().ApplyForces();
  auto t2 = Clock::now();
  if (rigidBodies) m_world->StepFixed();
  auto t3 = Clock::now();
  // The flag is true only when the world does not simulate rigid bodies, so the vehicle knows
  // whether the world step above has already dealt with its body.
  for (auto& rig : m_rigs) rig->GetVehicle().IntegrateStep(dt, !rigidBodies);
  auto t4 = Clock::now();
  for (auto& rig : m_rigs) rig->GetVehicle().PostStep();
  auto t5 = Clock::now();
  if (timings != nullptr) {
    timings->preStep += seconds(t0, t1);
    timings->forces += seconds(t1, t2);
    timings->world += seconds(t2, t3);
    timings->integration += seconds(t3, t4);
    timings->postStep += seconds(t4, t5);
  } else {
    for (auto& rig : m_rigs) AddStates(rig->GetVehicle());
  }
  // Time advances after all bikes have been stepped, so they all read the script at the same
  // moment.
  m_time += dt;
}

}  // namespace vehiclerig
