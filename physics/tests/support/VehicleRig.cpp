/*
 * Builds the test ground, reads tuning records and sets up a single vehicle that tests can place
 * and step. The constructor joins the vehicle to its world, hands out terrain and suspension
 * geometry, and then lets Configure derive wheelbase, centre of mass, brake shares and rest loads
 * from the tuning. Place relies on the same height function that the ground was sampled from. Step
 * turns raw input into control values and runs the vehicle's phases around the world step.
 */
#include "physics/tests/support/VehicleRig.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "physics/vehicle/TuningCheck.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/World.h"
#include "tools/trackmake/TerrainWriter.h"
#include "xmllib/ZL_XmlDoc.h"

namespace vehiclerig {

using namespace physics_math;

using Physics::Suspension;
using Physics::Vehicle;
using Physics::Wheel;

// The ground falls by 0.1 per unit of z up to kRampEnd, then is flat except for a triangular ridge
// 0.1 high and 0.25 to each side. At 0.1 from the ridge line the height is 0.1 * (1 - 0.4) = 0.06.
// Negative z counts as 0.
float GroundHeight(float z) {
  if (z < kRampEnd) return 0.1f * (kRampEnd - std::max(z, 0.0f));
  const float fromRidge = std::fabs(z - kRidge);
  if (fromRidge < 0.25f) return 0.1f * (1.0f - fromRidge / 0.25f);
  return 0.0f;
}

std::unique_ptr<CollisionLib::Terrain> BuildTestGround() {
  trackmake::HeightGrid grid;
  grid.materials = {{"dirt", "DIRT"}, {"mud", "MUD"}};
  grid.materialBits = 1;
  grid.width = 8;
  grid.depth = 8000;
  grid.boxMin[0] = 0.0f;
  grid.boxMin[1] = -1.0f;
  grid.boxMin[2] = 0.0f;
  grid.boxMax[0] = 256.0f;
  grid.boxMax[1] = 7.0f;
  grid.boxMax[2] = 1000.0f;
  // 1000 over 8000 rows gives a row every 0.125, so each flank of the ridge spans two rows. A much
  // coarser grid could miss the ridge.
  const float dz = (grid.boxMax[2] - grid.boxMin[2]) / float(grid.depth);
  const float range = grid.boxMax[1] - grid.boxMin[1];
  grid.samples.resize(size_t(grid.width) * grid.depth);
  for (uint32_t j = 0; j < grid.depth; ++j) {
    const float z = float(j) * dz;
    const float h = GroundHeight(z);
    // Heights fill the lower 15 bits: height 0 becomes 1 / 8 * 32767, rounded to 4096. Heights
    // must stay within the box of -1 to 7, or they would run into the material bit.
    uint16_t sample = uint16_t(std::lround((h - grid.boxMin[1]) / range * 32767.0f));
    // The top bit is the material index, so 1 selects the second entry of the materials list, the
    // mud.
    if (z >= kMudStart && z < kMudEnd) sample |= 0x8000;
    for (uint32_t i = 0; i < grid.width; ++i) grid.samples[size_t(j) * grid.width + i] = sample;
  }
  auto terrain = std::make_unique<CollisionLib::HeighMapTerrain>();
  const std::vector<uint8_t> bytes = trackmake::WriteHmt(grid);
  if (!terrain->LoadFromBuffer(bytes.data(), bytes.size())) return nullptr;
  return terrain;
}

bool ReadRecord(const char* hostPath, void* record, KIV::Metadata::Class* metadata) {
  // The file is text, whatever the manager reads otherwise.
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  // The XML manager is a shared instance, so its options are saved here and put back on both
  // routes. Otherwise later reads would also treat their files as text.
  const KIV::uint32 options = xml->GetOptions();
  if (metadata != nullptr && metadata->IsA(Physics::Vehicle::DataProperties::GetMetadata())) {
    // Tunings go through the model's own reading, which checks them.
    xml->SetOptions(options | CZL_AbsXmlMng::kOptionParseText);
    const bool read = Physics::ReadTuningFile(hostPath, record, metadata);
    xml->SetOptions(options);
    return read;
  }
  xml->SetOptions(options | CZL_AbsXmlMng::kOptionParseText);
  CZL_XmlDoc* doc = xml->OpenDocument(hostPath, true);
  xml->SetOptions(options);
  if (doc == nullptr) return false;
  bool ok = xml->ParseDocument(doc, false) && doc->GetRoot() != nullptr;
  if (ok) {
    XmlMetadataReader reader;
    // ReadElement hands back the record it was given when it succeeds, so any other result counts
    // as a failure. The document is closed in either case.
    ok = reader.ReadElement(doc->GetRoot(), record, metadata) == record;
  }
  CZL_XmlMng::GetInstance()->Close(doc);
  return ok;
}

VehicleRig::VehicleRig(const CObjectId& catalogId, Vehicle::DataProperties& tuning,
                       const Physics::SuspensionGeometry& front, const Physics::SuspensionGeometry& rear,
                       Physics::World* world, CollisionLib::Terrain* terrain)
    : m_vehicle(catalogId), m_tuning(tuning), m_world(world) {
  // The tyres come from the world's catalog: the vehicle joins the world before its tyres are bound.
  m_vehicle.SetWorld(world, nullptr);
  for (KIV::uint32 i = 0; i < m_vehicle.GetNumWheels(); ++i) m_vehicle.GetWheel(i)->AttachTerrainFollower(terrain);
  for (int i = 0; i < m_vehicle.GetNumSuspensions(); ++i) {
    // Even indices are front and odd ones rear, for two wheels as for four. Configure and Step use
    // the same rule.
    m_vehicle.GetSuspension(i)->SetGeometry(i % 2 == 0 ? front : rear);
  }
  Configure();
  m_vehicle.RepairDamage();
  m_vehicle.ResetState();
}

// The order matters: geometry gives the wheelbase, the wheelbase gives the centre of mass, and
// offsets and rest loads need both. Missing or too small entries are filled in within the tuning
// record itself, so ApplyProperties at the end sees the completed values.
void VehicleRig::Configure() {
  Vehicle& v = m_vehicle;
  Vehicle::Properties& p = m_tuning.m_vehicle;
  const int n = v.GetNumSuspensions();
  const bool bike = n == 2;
  v.m_bPropertiesModified = true;
  auto axle = [&](int i) -> Wheel::Properties& { return i % 2 == 0 ? m_tuning.m_front : m_tuning.m_rear; };
  for (int i = 0; i < n; ++i) v.GetSuspension(i)->SetProperties(&axle(i).suspension);
  // A negative rear brake force stands for "not given" and takes the general brake force.
  if (p.fRearBrakeForce < 0.0f) p.fRearBrakeForce = p.fBrakeForce;
  v.SetMassAndInertia(p.fMass, {p.fInertiaX, p.fInertiaY, p.fInertiaZ});
  if (bike) p.fSteerLinearity = std::max(p.fSteerLinearity, 0.001f);
  for (int i = 0; i < n; ++i) v.GetSuspension(i)->ApplyGeometry();

  float wheelbase = p.fWheelbase;
  // Written as a negation so that NaN also leads to the computed wheelbase, the distance in z
  // between the front and rear wheel positions.
  if (!(wheelbase > 0.0f) && n >= 2) {
    const Suspension& f = *v.GetSuspension(0);
    const Suspension& r = *v.GetSuspension(1);
    const KIV::GVector3& s = f.m_spokeToHandleOffset;
    wheelbase = f.m_handleToChassisOffset.z + s.y * std::sin(f.m_rake) + s.z * std::cos(f.m_rake) -
                (r.m_handleToChassisOffset.z + r.m_spokeToHandleOffset.z);
  }
  v.m_wheelbase = wheelbase;
  // A front weight share between 0 and 1 overrides the given position. A share of 0.6 on a
  // wheelbase of 1.5 puts the centre 0.9 ahead of the rear axle, and the rest loads below get 0.6
  // back from it.
  if (p.fWeightDPFront >= 0.0f && p.fWeightDPFront <= 1.0f) p.fCGPosition = p.fWeightDPFront * wheelbase;
  v.m_vCM = {0.0f, p.fCGHeight, p.fCGPosition};
  auto offsetsToCM = [&](Suspension& s) {
    s.SetHandleToCMOffset(s.m_handleToChassisOffset - v.m_vCM);
    s.SetSpokeToCMOffset(s.m_spokeToHandleOffset + s.m_handleToCMOffset);
  };
  if (bike) {
    for (int i = 0; i < n; ++i) offsetsToCM(*v.GetSuspension(i));
  }
  // The radii are raised to at least 0.1 before they are used as divisors for the steering limits.
  p.fMinSteerRadius = std::max(p.fMinSteerRadius, 0.1f);
  p.fMinBackSteerRadius = std::max(p.fMinBackSteerRadius, 0.1f);
  v.m_fMaxSteer = p.fMaxSteerAngle >= 0.0f ? p.fMaxSteerAngle : wheelbase / p.fMinSteerRadius;
  v.m_fBackMaxSteer = p.fMaxBackSteerAngle >= 0.0f ? p.fMaxBackSteerAngle : wheelbase / p.fMinBackSteerRadius;

  // An axle's share is spread over its wheels: the factor is 1 for two wheels and 0.5 for four.
  // With balance 0.6 and force 1000, four wheels get 300 each in front and 200 each behind, 1000
  // in total.
  const float k = n > 0 ? 2.0f / float(n) : 0.0f;
  m_tuning.m_front.brake.brakeForce = p.fBrakeBalance * k * p.fBrakeForce;
  m_tuning.m_rear.brake.brakeForce = (1.0f - p.fBrakeBalance) * k * p.fBrakeForce;
  m_tuning.m_front.brake.parkingBrakeForce = 0.0f;
  m_tuning.m_rear.brake.parkingBrakeForce = k * p.fRearBrakeForce;
  const float f = wheelbase > 0.0f ? p.fCGPosition / wheelbase : 0.5f;
  const float weight = v.GetGravity() * p.fMass * k;
  for (int i = 0; i < n; ++i) v.GetSuspension(i)->SetRestLoad(i % 2 == 0 ? f * weight : (1.0f - f) * weight);

  const float ratio = v.m_fTotalDistance > 1.0f ? v.m_fLapLength / v.m_fTotalDistance : 1.0f;
  for (int i = 0; i < n; ++i) v.GetWheel(KIV::uint32(i))->Bind(&axle(i), ratio, i % 2 == 0 ? 1 : 2);
  for (int i = 0; i < n; ++i) {
    Suspension& s = *v.GetSuspension(i);
    Wheel& wheel = *v.GetWheel(KIV::uint32(i));
    const Wheel::Properties& record = axle(i);
    if (!bike) {
      if (record.fRadius > 0.0f) wheel.SetRadius(record.fRadius);
      // Indices 0 and 1 are on the positive side, 2 and 3 on the negative one. A track of 1.6 puts
      // the wheels at 0.8 and -0.8.
      const float side = i < 2 ? 1.0f : -1.0f;
      if (record.track > 0.0f) s.m_handleToChassisOffset.x = side * record.track / 2.0f;
      if (record.spacerWidth > 0.0f) {
        s.m_spokeToSuspensionOffset.x = side * record.spacerWidth;
        s.SetSpokeToSuspensionArm(record.spacerWidth);
        s.m_spokeToHandleOffset = s.m_suspensionToHandleOffset + s.m_spokeToSuspensionOffset;
        s.m_spokeToWheelOffset = s.m_spokeToSuspensionOffset;
        s.m_spokeToWheelOffset.x += side * 0.5f * wheel.m_width;
      }
      // For a car the offsets to the centre of mass wait until track and spacer have moved the
      // wheel. A bike has neither step, so its offsets were set earlier.
      offsetsToCM(s);
    }
    wheel.SetFlatRadius(record.fFlatRadius);
  }
  // This comes after all wheels have their final offsets and rest loads.
  for (int i = 0; i < n; ++i) v.GetSuspension(i)->ComputeNeutralPosition();
  v.ApplyProperties(m_tuning);
}

void VehicleRig::Place(float x, float z) {
  // The vehicle starts from a point 1 above the ground height at z, facing along positive z.
  m_vehicle.PlaceOnGround({x, GroundHeight(z) + 1.0f, z}, {0.0f, 0.0f, 1.0f});
}

void VehicleRig::SetInitialSpeed(float speed) { m_vehicle.SetInitialSpeed(speed); }

void VehicleRig::Step(const Vehicle::Input& input, float dt) {
  Vehicle& v = m_vehicle;
  m_input = input;
  v.m_sInput = input;
  // An input of 127 is full control, and negative values count as none.
  v.m_fThrottle = std::clamp(input.cThrottle / 127.0f, 0.0f, 1.0f);
  v.m_fFrontBrake = std::clamp(input.cFrontBrake / 127.0f, 0.0f, 1.0f);
  v.m_fRearBrake = std::clamp(input.cRearBrake / 127.0f, 0.0f, 1.0f);
  for (KIV::uint32 i = 0; i < v.GetNumWheels(); ++i) {
    Wheel& wheel = *v.GetWheel(i);
    wheel.m_brake.Apply(i % 2 == 0 ? v.m_fFrontBrake : v.m_fRearBrake, 0.0f);
    // The clamp also covers -128, which would otherwise give slightly more than full lock.
    if (wheel.m_bIsSteering) wheel.SetSteer(std::clamp(input.cSteer / 127.0f, -1.0f, 1.0f) * v.m_fMaxSteer);
  }
  const bool rigidBodies = m_world != nullptr && m_world->SimulatesRigidBodies();
  v.PreStep();
  v.ApplyForces();
  if (rigidBodies) m_world->Step(dt, true);
  // Without a world, or with one that does not simulate rigid bodies, the flag is true and the
  // world step above was skipped.
  v.IntegrateStep(dt, !rigidBodies);
  v.PostStep();
}

}  // namespace vehiclerig
