// The sample bike built from the game's catalog entry and its tuning file, set up by the vehicle rig
// on the test ground and stepped: it settles on its springs, holds on its brakes, rolls down the
// ramp, rides over the ridge and into the mud, in a world without rigid bodies and in the
// rigid-body world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ZL_App.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/Terrain.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "physics/tests/TerrainTestSupport.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"

namespace bike_rig_tests {

using namespace Physics;
using vehiclerig::VehicleRig;

struct PlainWorldBuilder : WorldBuilder {
  World* CreateWorld(ResourceManager* resources, int, int) override {
    return new World(resources, &resources->GetTyresCatalogCollection(), 0);
  }
};

std::string TestData(const char* name) {
  const char* root = std::getenv("ZEPH_TEST_DATA");
  return std::string(root != nullptr ? root : "data") + "/" + name;
}

class BikeRigTest : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    ASSERT_TRUE(app.LoadMaterials());
    m_factory = std::make_unique<WorldFactory>();
    m_factory->SetBuilder(new PlainWorldBuilder());
    ASSERT_FALSE(m_factory->LoadData());
    ASSERT_TRUE(VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml"));
    m_ground = vehiclerig::BuildTestGround();
    ASSERT_NE(m_ground, nullptr);
    // The test's own files lie outside the game's archives.
    const int device = GetDefaultFileDevice();
    SetDefaultFileDevice(kFileDeviceFolders);
    ASSERT_TRUE(vehiclerig::ReadRecord(TestData("vehicles/MX250.xml").c_str(), &m_tuning,
                                       Vehicle::DataProperties::GetMetadata()));
    ASSERT_TRUE(vehiclerig::ReadRecord(TestData("vehicles/MX250FrontGeometry.xml").c_str(), &m_front,
                                       SuspensionGeometry::GetMetadata()));
    ASSERT_TRUE(vehiclerig::ReadRecord(TestData("vehicles/MX250RearGeometry.xml").c_str(), &m_rear,
                                       SuspensionGeometry::GetMetadata()));
    SetDefaultFileDevice(device);
  }
  void TearDown() override {
    m_rig.reset();
    // The rigid-body world comes from the engine allocator, the factory's plain one from new.
    if (m_rigidBodies) {
      MemDeleteTagged(m_world, 0, "", 0, "");
    } else {
      delete m_world;
    }
    m_world = nullptr;
    m_ground.reset();
    VehiclePropertiesCatalog::GetInstance().Clear();
    m_factory.reset();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    GameFolderTest::TearDown();
  }

  void Build(bool rigidBodies = false, CollisionLib::Terrain* terrain = nullptr) {
    if (terrain == nullptr) terrain = m_ground.get();
    m_rigidBodies = rigidBodies;
    if (rigidBodies) {
      BulletWorld* world = BulletWorld::Builder::Create(m_factory->GetResourceManager(), 1000, 1000);
      world->SetTerrain(terrain);
      m_world = world;
    } else {
      m_world = m_factory->CreateWorld();
    }
    ASSERT_NE(m_world, nullptr);
    m_rig = std::make_unique<VehicleRig>(CObjectId("MX250"), m_tuning, m_front, m_rear, m_world, terrain);
    // The terrain bumps would make every run depend on its own path; the rig rides the bare ground.
    Bike().m_uiFlags |= Vehicle::kFlagStandardTuning;
  }
  Vehicle& Bike() { return m_rig->GetVehicle(); }
  Suspension& Fork() { return *Bike().GetSuspension(0); }
  Suspension& Arm() { return *Bike().GetSuspension(1); }
  float Z() { return Bike().m_reference.m_position.z; }
  float Compression(Suspension& s) { return s.m_backupable.m_compression - s.m_restCompression; }
  void StepFor(float seconds) {
    for (int i = 0; i < int(seconds * 60.0f); ++i) m_rig->Step();
  }
  void ExpectNoWheelBelowGround(float tolerance) {
    for (KIV::uint32 i = 0; i < Bike().GetNumWheels(); ++i) {
      EXPECT_GE(Bike().GetWheel(i)->m_groundDistance, -tolerance) << "wheel " << i;
    }
  }

  std::unique_ptr<WorldFactory> m_factory;
  std::unique_ptr<CollisionLib::Terrain> m_ground;
  Vehicle::DataProperties m_tuning;
  SuspensionGeometry m_front, m_rear;
  World* m_world = nullptr;
  bool m_rigidBodies = false;
  std::unique_ptr<VehicleRig> m_rig;
};

TEST_F(BikeRigTest, TheTuningFileSetsUpTheBike) {
  Build();
  Vehicle& bike = Bike();
  ASSERT_EQ(bike.GetNumWheels(), 2u);
  EXPECT_FLOAT_EQ(bike.m_reference.m_mass, 98.0f);
  EXPECT_FLOAT_EQ(bike.m_wheelbase, 1.45f);
  EXPECT_FLOAT_EQ(m_tuning.m_vehicle.fRearBrakeForce, 4000.0f) << "a negative rear force takes the total";
  EXPECT_FLOAT_EQ(m_tuning.m_front.brake.brakeForce, 0.6f * 4000.0f);
  EXPECT_FLOAT_EQ(m_tuning.m_rear.brake.parkingBrakeForce, 4000.0f);
  const float weight = 9.81f * 98.0f;
  EXPECT_NEAR(Fork().m_restLoad, weight * 0.7f / 1.45f, 1e-2f);
  EXPECT_NEAR(Arm().m_restLoad, weight * 0.75f / 1.45f, 1e-2f);
  EXPECT_NEAR(Fork().m_restCompression, Fork().m_restLoad / 12000.0f, 1e-6f);
  EXPECT_NE(Fork().GetDamper(), nullptr);
  const Wheel& front = *bike.GetWheel(0);
  EXPECT_FLOAT_EQ(front.m_fWheelRadius, 0.30f);
  EXPECT_EQ(front.m_oTyreType, CObjectId("MXSoft"));
  EXPECT_EQ(front.m_wheelGroupIdx, 1);
  EXPECT_EQ(bike.GetWheel(1)->m_wheelGroupIdx, 2);
  EXPECT_FLOAT_EQ(front.m_sContact.m_maxWaterLevel, 0.5f);
  // The hubs sit where the geometry puts them, relative to the centre of mass.
  EXPECT_NEAR(Fork().m_wheelNeutralPosition.z, 1.45f - 0.7f, 1e-3f);
  EXPECT_NEAR(Arm().m_wheelNeutralPosition.z, -0.7f, 1e-3f);
  EXPECT_NEAR(Arm().m_wheelNeutralPosition.y, 0.31f - 0.55f, 1e-3f);
  EXPECT_EQ(bike.GetPhysicsObject(), nullptr) << "no rigid bodies, no object";
}

TEST_F(BikeRigTest, SettlesNearRestCompressionOnTheFlat) {
  Build();
  m_rig->Place(128.0f, 200.0f);
  ExpectNoWheelBelowGround(1e-3f);
  StepFor(5.0f);
  EXPECT_TRUE(Bike().AreAllWheelsOnGround());
  EXPECT_NEAR(Compression(Fork()), 0.0f, 0.01f);
  EXPECT_NEAR(Compression(Arm()), 0.0f, 0.01f);
  EXPECT_LT(Bike().m_fSpeed, 0.05f);
  EXPECT_NEAR(Z(), 200.0f, 0.2f);
  ExpectNoWheelBelowGround(0.02f);
}

TEST_F(BikeRigTest, PlacedOnTheRampItStandsOnTheSlope) {
  Build();
  m_rig->Place(128.0f, 20.0f);
  ExpectNoWheelBelowGround(1e-3f);
  const KIV::GVector3& up = Bike().m_reference.GetAxis(1);
  const float n = 1.0f / std::sqrt(1.01f);
  EXPECT_NEAR(up.y, n, 1e-3f);
  EXPECT_NEAR(up.z, 0.1f * n, 1e-3f) << "the ground falls along +z";
  EXPECT_TRUE(Bike().AreAllWheelsOnGround());
}

TEST_F(BikeRigTest, PlacedAtAPoseAndTranslatedAlongTheGround) {
  Build();
  Vehicle& bike = Bike();
  bike.m_reference.m_linearVelocity = {1.0f, 2.0f, 3.0f};
  const float quarter = 1.5707964f;
  bike.PlaceAt({100.0f, 0.6f, 150.0f}, {0.0f, quarter, 0.0f}, nullptr);
  EXPECT_FLOAT_EQ(bike.m_reference.m_position.x, 100.0f);
  EXPECT_FLOAT_EQ(bike.m_reference.m_linearVelocity.z, 0.0f);
  EXPECT_NEAR(std::fabs(bike.m_reference.GetAxis(2).x), 1.0f, 1e-5f) << "a quarter turn of yaw";
  // The wheels' contacts come from the ground under them.
  for (KIV::uint32 i = 0; i < 2; ++i) {
    const Wheel& wheel = *bike.GetWheel(i);
    EXPECT_NEAR(wheel.m_sContact.m_positionNoBump.y, 0.0f, 1e-3f) << i;
    EXPECT_NEAR(wheel.m_sContact.m_positionNoBump.x, wheel.m_vNeutralContactPos.x, 1e-4f) << i;
  }

  m_rig->Place(128.0f, 200.0f);
  bike.Translate({0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(Z(), 210.0f, 1e-3f);
  ExpectNoWheelBelowGround(1e-3f);
  EXPECT_TRUE(bike.AreAllWheelsOnGround());
  EXPECT_NEAR(bike.m_reference.m_position.y, 0.55f, 0.05f) << "stood on the ground, not left a metre up";
}

TEST_F(BikeRigTest, BrakedOnTheRampItHoldsReleasedItStaysPushedItRollsOntoTheFlat) {
  Build();
  m_rig->Place(128.0f, 20.0f);
  const float start = Z();
  Vehicle::Input braked{};
  braked.cFrontBrake = braked.cRearBrake = 127;
  for (int i = 0; i < 120; ++i) {
    m_rig->Step(braked);
    for (KIV::uint32 w = 0; w < 2; ++w) ASSERT_EQ(Bike().GetWheel(w)->m_sData.fRotSpeed, 0.0f) << "step " << i;
  }
  EXPECT_LT(std::fabs(Z() - start), 0.05f) << "the rest hold keeps it where it stood";
  EXPECT_LT(Bike().m_fSpeed, 0.05f);
  // Released at rest and not driven, it stays on the slope too.
  const float held = Z();
  StepFor(2.0f);
  EXPECT_LT(std::fabs(Z() - held), 0.05f);

  m_rig->SetInitialSpeed(2.0f);
  int steps = 0;
  while (Z() < vehiclerig::kRampEnd + 10.0f && steps < 60 * 60) {
    m_rig->Step(Vehicle::Input{});
    ++steps;
  }
  EXPECT_GT(Z(), vehiclerig::kRampEnd + 10.0f) << "rolled down and out onto the flat";
  EXPECT_GT(Bike().m_fSpeed, 1.0f);
  EXPECT_GT(Bike().GetWheel(0)->m_sData.fRotSpeed, 1.0f) << "rolling forward";
  EXPECT_TRUE(Bike().AreAllWheelsOnGround());
  EXPECT_GT(Bike().m_sData.fDistance, 20.0f);
}

TEST_F(BikeRigTest, TheEngineDrivesTheRearWheelThroughTheClutch) {
  Build();
  Vehicle& bike = Bike();
  auto* root = dynamic_cast<WheelTransmissionPart*>(bike.GetTransmission());
  ASSERT_NE(root, nullptr) << "a bike without a transmission record drives its rear wheel";
  EXPECT_EQ(root->GetWheel(), bike.GetWheel(1));
  Engine& engine = bike.GetEngine();
  EXPECT_EQ(engine.GetNumGears(), 5);
  EXPECT_FALSE(m_tuning.m_engine.hasReverse);
  EXPECT_EQ(engine.m_turboCharger, nullptr);

  m_rig->Place(128.0f, 100.0f);
  StepFor(1.0f);
  ASSERT_TRUE(engine.RequestGear(1, true));
  Vehicle::Input full{};
  full.cThrottle = 127;
  float top = 0.0f;
  for (int i = 0; i < 120; ++i) {
    m_rig->Step(full);
    top = std::max(top, engine.m_sData.fRps);
  }
  EXPECT_GT(bike.m_fSpeed, 2.0f);
  EXPECT_GT(bike.GetWheel(1)->m_sData.fRotSpeed, 2.0f * bike.GetWheel(0)->m_sData.fRotSpeed) << "full throttle spins the rear";
  EXPECT_LE(top, engine.m_rpsOverRev);
  EXPECT_GT(engine.m_sData.fRps, engine.m_rpsIdle);
  // Clutch closed: the engine turns at the rear wheel's speed through the first gear's ratio.
  const Wheel& rear = *bike.GetWheel(1);
  EXPECT_NEAR(engine.m_sData.fRps, engine.m_fGearRatio * rear.m_sData.fRotSpeed, 0.05f * engine.m_sData.fRps);
  EXPECT_GT(rear.m_sData.fRotSpeed, 0.0f);

  // Clutch open and fully braked, it stops.
  Vehicle::Input braked{};
  braked.cFrontBrake = braked.cRearBrake = 127;
  engine.m_sData.clutch = 1.0f;
  for (int i = 0; i < 60 * 5 && bike.m_fSpeed > 0.05f; ++i) m_rig->Step(braked);
  EXPECT_LT(bike.m_fSpeed, 0.05f);
}

TEST_F(BikeRigTest, OverTheRidgeFrontThenRearCompressAndRecover) {
  Build();
  m_rig->Place(128.0f, vehiclerig::kRidge - 8.0f);
  m_rig->SetInitialSpeed(5.0f);
  float peak[2] = {0.0f, 0.0f};
  int peakStep[2] = {-1, -1};
  for (int i = 0; i < 240; ++i) {
    m_rig->Step();
    for (int s = 0; s < 2; ++s) {
      const float c = Compression(*Bike().GetSuspension(s));
      if (c > peak[s]) {
        peak[s] = c;
        peakStep[s] = i;
      }
    }
  }
  EXPECT_GT(Z(), vehiclerig::kRidge + 3.0f);
  EXPECT_GT(peak[0], 0.01f);
  EXPECT_GT(peak[1], 0.01f);
  EXPECT_LT(peakStep[0], peakStep[1]) << "the front wheel meets the ridge first";
  StepFor(3.0f);
  EXPECT_NEAR(Compression(Fork()), 0.0f, 0.01f);
  EXPECT_NEAR(Compression(Arm()), 0.0f, 0.01f);
  EXPECT_TRUE(Bike().AreAllWheelsOnGround());
}

TEST_F(BikeRigTest, InTheMudTheWheelChangesTerrainAndTyreRecord) {
  Build();
  m_rig->Place(128.0f, vehiclerig::kMudStart - 4.0f);
  m_rig->SetInitialSpeed(4.0f);
  m_rig->Step();
  Wheel& front = *Bike().GetWheel(0);
  ASSERT_NE(front.m_terrain, nullptr);
  EXPECT_EQ(front.m_terrain->material.id, CObjectId("DIRT"));
  const TyreProperties::TerrainSpecificProperties* dirtRecord = front.m_dryTyreProperties;
  int steps = 0;
  while (front.m_terrain->material.id != CObjectId("MUD") && steps < 240) {
    m_rig->Step();
    ++steps;
  }
  ASSERT_EQ(front.m_terrain->material.id, CObjectId("MUD"));
  m_rig->Step();  // the closing pass blends for the new ground
  EXPECT_NE(front.m_dryTyreProperties, dirtRecord);
  // MXSoft's own mud record.
  EXPECT_FLOAT_EQ(front.GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, 0.95f);
  EXPECT_EQ(Bike().GetWheel(1)->m_terrain->material.id, CObjectId("DIRT")) << "the rear wheel is not there yet";
}

// The followers of a triangle map stop at its border: a wheel driven into it pushes the bike back.
TEST_F(BikeRigTest, TheMapBorderPushesTheBikeBack) {
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(20, 20, 1.0f, terraintest::Flat)));
  Build(false, &map);
  m_rig->Place(10.0f, 16.0f);
  m_rig->SetInitialSpeed(6.0f);
  float furthest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    m_rig->Step();
    furthest = std::max(furthest, Bike().GetWheel(0)->m_vNeutralContactPos.z);
  }
  EXPECT_LT(furthest, 20.0f + 0.2f) << "one step's travel past the border at most";
  EXPECT_LE(Bike().m_reference.m_linearVelocity.z, 0.2f) << "6 m/s into the border are gone";
  EXPECT_GT(Bike().GetWheel(0)->m_vNeutralContactPos.z, 19.0f);
  m_rig.reset();
}

TEST_F(BikeRigTest, RollsDownTheRampInTheRigidBodyWorld) {
  Build(true);
  Vehicle& bike = Bike();
  ASSERT_NE(bike.GetPhysicsObject(), nullptr);
  EXPECT_TRUE(bike.IsInWorld());
  m_rig->Place(128.0f, 20.0f);
  ExpectNoWheelBelowGround(1e-3f);
  // At rest it would be held on the slope: it starts rolling.
  m_rig->SetInitialSpeed(2.0f);
  int steps = 0;
  while (Z() < vehiclerig::kRampEnd + 10.0f && steps < 60 * 60) {
    m_rig->Step(Vehicle::Input{});
    ++steps;
  }
  EXPECT_GT(Z(), vehiclerig::kRampEnd + 10.0f);
  EXPECT_GT(bike.m_fSpeed, 1.0f);
  EXPECT_TRUE(bike.AreAllWheelsOnGround());
  ExpectNoWheelBelowGround(0.05f);
}

}  // namespace bike_rig_tests
