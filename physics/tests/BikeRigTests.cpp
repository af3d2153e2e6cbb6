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
#include "genericlib/events/Subscriber.h"
#include "genericlib/files/FileLayer.h"
#include "net/BitStream.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/Terrain.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "physics/tests/TerrainTestSupport.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"

namespace bike_rig_tests {

using namespace Physics;
using vehiclerig::VehicleRig;

// Stands in for the factory's own builder so that a test gets a plain World. The object comes from
// plain new and the two integers are ignored, which is why TearDown frees this world with delete
// and not with MemDelete.
struct PlainWorldBuilder : WorldBuilder {
  World* CreateWorld(ResourceManager* resources, int, int) override {
    return new World(resources, &resources->GetTyresCatalogCollection(), 0);
  }
};

// ZEPH_TEST_DATA names the folder of the test's own files. When it is not set, the path starts at
// "data", relative to the directory the tests run in.
std::string TestData(const char* name) {
  const char* root = std::getenv("ZEPH_TEST_DATA");
  return std::string(root != nullptr ? root : "data") + "/" + name;
}

// The bike's own handlers steer through their rider models; this one turns the steering demand
// into the steering limit and leaves the rest to the bike handler.
class TestBikeHandler : public BikeInputHandler {
 public:
  // The record creates its own kind of handler, which is how the handler gets into the bike: the
  // test puts this record into the tuning's elements, and building the bike calls CreateElement.
  // When the allocation fails, the result is null.
  class Properties : public BikeInputHandler::Properties {
   public:
    VehicleElement* CreateElement(Vehicle* vehicle) override {
      auto* handler = MemNew<TestBikeHandler>();
      if (handler != nullptr) {
        // Attach comes before Reset, so that the handler already knows its vehicle and its record
        // when its state is set up.
        handler->Attach(vehicle, this);
        handler->Reset();
      }
      return handler;
    }
    // Copies as this type, so that a copied record still creates a TestBikeHandler.
    VehicleElement::Properties* Clone() const override { return MemNew<Properties>(*this); }
  };
  // Steer holds the shaped demand on entry and the steering angle on return. It is scaled in
  // place, so a second call on the same demand would apply the limit twice. A demand of 0.7 ends
  // as 0.7 of m_fMaxSteer.
  void UpdateSteering() override { m_actions->Steer *= m_vehicle->m_fMaxSteer; }
};

// A test first edits m_tuning or calls AddHandler, then calls Build, and after that may use Bike,
// Handler and the other helpers, which all reach through m_rig. SetUp loads the data but builds
// neither world nor bike, so each test decides what the bike is made from.
class BikeRigTest : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    // A skip or a fatal failure inside the base SetUp leaves only that function. Without this
    // check the loading below would run without the game folder.
    if (IsSkipped() || HasFatalFailure()) return;
    // Dropped here and again in TearDown, so that the materials are loaded into a fresh catalog
    // and none carry over from one test to the next.
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    ASSERT_TRUE(app.LoadMaterials());
    m_factory = std::make_unique<WorldFactory>();
    m_factory->SetBuilder(new PlainWorldBuilder());
    // Mind the sense of the result: the setup goes on when LoadData returns false, while the
    // loaders around it have to return true.
    ASSERT_FALSE(m_factory->LoadData());
    ASSERT_TRUE(VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml"));
    m_ground = vehiclerig::BuildTestGround();
    ASSERT_NE(m_ground, nullptr);
    // The test's own files lie outside the game's archives.
    const int device = GetDefaultFileDevice();
    SetDefaultFileDevice(kFileDeviceFolders);
    ASSERT_TRUE(vehiclerig::ReadRecord(TestData("vehicles/MX250.xml").c_str(), &m_tuning,
                                       Vehicle::DataProperties::GetMetadata()));
    // These tests ride the bare bike: its own handler and rider stay out.
    for (int i = m_tuning.m_elements.Count(); i-- > 0;) {
      // The record is freed before its slot is erased, because the pointer is gone afterwards.
      // Going from the last index down, an erased slot shifts none of the elements still to be
      // visited.
      MemDelete(m_tuning.m_elements[i]);
      m_tuning.m_elements.EraseAt(i);
    }
    ASSERT_TRUE(vehiclerig::ReadRecord(TestData("vehicles/MX250FrontGeometry.xml").c_str(), &m_front,
                                       SuspensionGeometry::GetMetadata()));
    ASSERT_TRUE(vehiclerig::ReadRecord(TestData("vehicles/MX250RearGeometry.xml").c_str(), &m_rear,
                                       SuspensionGeometry::GetMetadata()));
    // Back to the device that was the default before, so that later reads find the game's own
    // files again.
    SetDefaultFileDevice(device);
  }
  void TearDown() override {
    // The rig goes first, since its bike lives in the world and rides on the ground. The world
    // follows, then the ground, and the factory last of these, as its resource manager was handed
    // to the world.
    m_rig.reset();
    // The rigid-body world comes from the engine allocator, the factory's plain one from new.
    if (m_rigidBodies) {
      MemDelete(m_world);
    } else {
      // Deleting null does nothing, so a test that has already deleted its plain world and cleared
      // m_world passes through here unharmed.
      delete m_world;
    }
    m_world = nullptr;
    m_ground.reset();
    VehiclePropertiesCatalog::GetInstance().Clear();
    m_factory.reset();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    GameFolderTest::TearDown();
  }

  // Without a terrain the bike rides the test ground. m_world is simply overwritten, so a test
  // that builds twice has to drop the rig and free the world in between. A terrain passed in must
  // outlive the rig.
  void Build(bool rigidBodies = false, CollisionLib::Terrain* terrain = nullptr) {
    if (terrain == nullptr) terrain = m_ground.get();
    m_rigidBodies = rigidBodies;
    if (rigidBodies) {
      BulletWorld* world = BulletWorld::Builder::Create(m_factory->GetResourceManager(), 1000, 1000);
      // The rigid-body world is given the terrain itself. The plain world is not, and there the
      // ground reaches the bike through the rig alone.
      world->SetTerrain(terrain);
      m_world = world;
    } else {
      m_world = m_factory->CreateWorld();
    }
    ASSERT_NE(m_world, nullptr);
    // The rig keeps working from m_tuning: a test may change the tuning after this and call
    // Configure on the rig to apply it to the same bike.
    m_rig = std::make_unique<VehicleRig>(CObjectId("MX250"), m_tuning, m_front, m_rear, m_world, terrain);
    // The terrain bumps would make every run depend on its own path; the rig rides the bare ground.
    Bike().m_uiFlags |= Vehicle::kFlagStandardTuning;
  }
  // The test handler joins the tuning's elements; the next Build creates it.
  TestBikeHandler::Properties& AddHandler() {
    // The record belongs to the tuning's element list once it is pushed. The returned reference
    // stays useful after Build, because the handler reads its settings from this record: tests
    // switch them between calls of ProcessInput.
    auto* record = MemNew<TestBikeHandler::Properties>();
    record->id = CObjectId("InputHandler");
    m_tuning.m_elements.PushBack(record);
    return *record;
  }
  // Finds the handler by the id that AddHandler gave its record, so it needs AddHandler before
  // Build.
  TestBikeHandler& Handler() {
    auto* handler = dynamic_cast<TestBikeHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
    EXPECT_NE(handler, nullptr);
    return *handler;
  }
  Vehicle& Bike() { return m_rig->GetVehicle(); }
  // A rolling start with the clutch open: the bike coasts.
  void Coast(float speed) {
    // The clutch is set after the starting speed, so that 1, fully open, is what remains. The
    // engine then neither drives the rear wheel nor slows it.
    m_rig->SetInitialSpeed(speed);
    Bike().GetEngine().m_sData.clutch = 1.0f;
  }
  // The body moving forward at speed, the gear left as it is.
  void Roll(float speed) {
    const KIV::GVector3& forward = Bike().m_reference.GetAxis(2);
    Bike().m_reference.m_linearVelocity = {forward.x * speed, forward.y * speed, forward.z * speed};
    // The bike's speed and direction of travel are derived from the body's velocity. They are
    // refreshed here because several tests call ProcessInput right after Roll, with no step in
    // between to do it.
    Bike().UpdateMotionFrame();
  }
  Suspension& Fork() { return *Bike().GetSuspension(0); }
  Suspension& Arm() { return *Bike().GetSuspension(1); }
  float Z() { return Bike().m_reference.m_position.z; }
  // Measured from the compression under the bike's own weight: 0 at rest, positive when pressed
  // deeper, negative when the spring is lighter loaded.
  float Compression(Suspension& s) { return s.m_backupable.m_compression - s.m_restCompression; }
  void StepFor(float seconds) {
    // Counts steps at 60 per second and drops any fraction: 0.5 s gives 30 steps and 1.5 s gives
    // 90.
    for (int i = 0; i < int(seconds * 60.0f); ++i) m_rig->Step();
  }
  void ExpectNoWheelBelowGround(float tolerance) {
    for (KIV::uint32 i = 0; i < Bike().GetNumWheels(); ++i) {
      // A negative ground distance means that the wheel has sunk in. A tolerance of 0.02 therefore
      // allows 2 cm below the ground, while any height above it passes.
      EXPECT_GE(Bike().GetWheel(i)->m_groundDistance, -tolerance) << "wheel " << i;
    }
  }

  std::unique_ptr<WorldFactory> m_factory;
  std::unique_ptr<CollisionLib::Terrain> m_ground;
  Vehicle::DataProperties m_tuning;
  SuspensionGeometry m_front, m_rear;
  World* m_world = nullptr;
  // Remembers which kind of world Build made, since the two kinds have to be freed in different
  // ways.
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
  // The front gets 0.6 of the total of 4000, which is 2400.
  EXPECT_FLOAT_EQ(m_tuning.m_front.brake.brakeForce, 0.6f * 4000.0f);
  EXPECT_FLOAT_EQ(m_tuning.m_rear.brake.parkingBrakeForce, 4000.0f);
  const float weight = 9.81f * 98.0f;
  // The weight is shared by the lever rule. The centre of mass lies 0.7 m ahead of the rear hub
  // and 0.75 m behind the front one, so of 961.38 N the fork carries 0.7 / 1.45, about 464.1 N,
  // and the arm 0.75 / 1.45, about 497.3 N. At 12000 N/m the fork then rests about 3.9 cm
  // compressed.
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
  // Checked before the first step too: placing alone must already stand the wheels on the ground,
  // without a step to push them out.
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
  // The ramp falls 0.1 m per metre, so its normal is (0, 1, 0.1) divided by its length, the root
  // of 1.01. That makes about 0.995 for y and 0.0995 for z.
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
  // The second of the three angles is the yaw. The velocity set above has to be gone afterwards,
  // as a placed bike starts at rest.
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
  // The offset asks for 1 m up and 10 m along z. The distance along the ground is kept, but the
  // height comes from the ground at the new place.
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
    // The comparison is exact: a wheel held by its brake stands still and does not creep. Being an
    // ASSERT, it ends the test at the first step that breaks this.
    for (KIV::uint32 w = 0; w < 2; ++w) ASSERT_EQ(Bike().GetWheel(w)->m_sData.fRotSpeed, 0.0f) << "step " << i;
  }
  EXPECT_LT(std::fabs(Z() - start), 0.05f) << "the rest hold keeps it where it stood";
  EXPECT_LT(Bike().m_fSpeed, 0.05f);
  // Released at rest and not driven, it stays on the slope too.
  const float held = Z();
  StepFor(2.0f);
  EXPECT_LT(std::fabs(Z() - held), 0.05f);

  // Standing still, the bike would be held on the slope, so it needs a push. The open clutch keeps
  // the engine from holding it back.
  Coast(2.0f);
  int steps = 0;
  // The limit of 3600 steps, one minute of riding, turns a bike that gets stuck into a failed
  // check below instead of an endless loop.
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
  // No handler is added in this test, so nothing shifts or works the clutch for the rider. The
  // gear is asked for directly here, and the clutch is opened by hand further down.
  ASSERT_TRUE(engine.RequestGear(1, true));
  Vehicle::Input full{};
  full.cThrottle = 127;
  float top = 0.0f;
  for (int i = 0; i < 120; ++i) {
    m_rig->Step(full);
    top = std::max(top, engine.m_sData.fRps);
  }
  EXPECT_GT(bike.m_fSpeed, 3.0f);
  EXPECT_LE(top, engine.m_rpsOverRev);
  EXPECT_GT(engine.m_sData.fRps, engine.m_rpsIdle);
  // Clutch closed: the engine turns at the rear wheel's speed through the first gear's ratio.
  const Wheel& rear = *bike.GetWheel(1);
  // With the clutch closed the two turn rigidly together: engine speed equals gear ratio times
  // wheel speed. The 5 % leave room for the slip left while still accelerating.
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
  Coast(5.0f);
  float peak[2] = {0.0f, 0.0f};
  int peakStep[2] = {-1, -1};
  for (int i = 0; i < 240; ++i) {
    m_rig->Step();
    for (int s = 0; s < 2; ++s) {
      const float c = Compression(*Bike().GetSuspension(s));
      // The peaks start at 0, so a spring counts once it is pressed beyond its rest compression.
      // The strict comparison keeps the first step at which the highest value was reached.
      if (c > peak[s]) {
        peak[s] = c;
        peakStep[s] = i;
      }
    }
  }
  EXPECT_GT(Z(), vehiclerig::kRidge + 3.0f);
  EXPECT_GT(peak[0], 0.01f);
  EXPECT_GT(peak[1], 0.01f);
  // The wheels are 1.45 m apart, so at about 5 m/s the rear meets the ridge some 0.29 s, or 17
  // steps, after the front.
  EXPECT_LT(peakStep[0], peakStep[1]) << "the front wheel meets the ridge first";
  StepFor(3.0f);
  EXPECT_NEAR(Compression(Fork()), 0.0f, 0.01f);
  EXPECT_NEAR(Compression(Arm()), 0.0f, 0.01f);
  EXPECT_TRUE(Bike().AreAllWheelsOnGround());
}

TEST_F(BikeRigTest, InTheMudTheWheelChangesTerrainAndTyreRecord) {
  Build();
  m_rig->Place(128.0f, vehiclerig::kMudStart - 4.0f);
  Coast(4.0f);
  // One step lets the wheels look up the ground under them before the terrain is read.
  m_rig->Step();
  Wheel& front = *Bike().GetWheel(0);
  ASSERT_NE(front.m_terrain, nullptr);
  EXPECT_EQ(front.m_terrain->material.id, CObjectId("DIRT"));
  // The pointer is kept to show later that the wheel has switched to another record, whatever
  // values that one holds.
  const TyreProperties::TerrainSpecificProperties* dirtRecord = front.m_dryTyreProperties;
  int steps = 0;
  // The bike needs about a second for the 4 m to the mud. The 240 steps are a bound, and the
  // ASSERT after the loop tells whether the mud was reached.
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
  // The map ends at z = 20. The front wheel starts 0.75 m ahead of the bike, near 16.75, and at 6
  // m/s gets to the border in little more than half a second of the two simulated.
  m_rig->Place(10.0f, 16.0f);
  Coast(6.0f);
  float furthest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    m_rig->Step();
    furthest = std::max(furthest, Bike().GetWheel(0)->m_vNeutralContactPos.z);
  }
  // At 6 m/s one step covers 0.1 m, so 0.2 m leaves a margin of twice that. The later check for
  // more than 19 shows that the wheel did get to the border and was not stopped early.
  EXPECT_LT(furthest, 20.0f + 0.2f) << "one step's travel past the border at most";
  EXPECT_LE(Bike().m_reference.m_linearVelocity.z, 0.2f) << "6 m/s into the border are gone";
  EXPECT_GT(Bike().GetWheel(0)->m_vNeutralContactPos.z, 19.0f);
  // The map is local to this test and is gone before TearDown runs, so the rig riding on it has to
  // go first.
  m_rig.reset();
}

// A body placed from outside and refreshed from its reference state (as a replay's sample places it)
// rides on from where it was placed, even when the straight way there from where the wheels last
// touched the ground crosses a hole in the map: the followers used to walk from the old place, stop
// at the hole's border, and the next step held the bike there, metres from the sample.
TEST_F(BikeRigTest, ABodyPlacedAcrossAHoleInTheMapStaysWhereItWasPlaced) {
  CZL_AdjMap map;
  // 20 by 20 cells of 1 m; the cells 8 to 11 across x, from z 2 to 17, are left out.
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(20, 20, 1.0f, terraintest::Flat, {}, 0,
                                                               [](int x, int z) { return !(x >= 8 && x < 12 && z >= 2 && z < 18); })));
  Build(false, &map);
  m_rig->Place(4.0f, 10.0f);
  StepFor(0.5f);
  ASSERT_NEAR(Bike().m_reference.m_position.x, 4.0f, 0.1f);
  // Over the hole and back again: at z = 10 the straight line between x = 4 and x = 16 crosses the
  // missing cells, x from 8 to 12, both ways.
  for (const float x : {16.0f, 4.0f}) {
    CIReference& body = Bike().m_reference;
    body.m_position.x = x;
    // Placed at rest, so that any drift in the steps below comes from the wheels' contacts and not
    // from speed left over.
    body.m_linearVelocity = body.m_angularVelocity = {};
    body.Refresh();
    // The position was written straight into the body. Refresh brings the body's derived values up
    // to date first, and then the vehicle takes its own state and its wheels' contacts from the
    // body.
    Bike().UpdateFromReferenceState(true);
    for (int i = 0; i < 30; ++i) {
      m_rig->Step();
      EXPECT_NEAR(Bike().m_reference.m_position.x, x, 0.1f) << "step " << i;
      EXPECT_NEAR(Bike().m_reference.m_position.z, 10.0f, 0.1f) << "step " << i;
    }
  }
  m_rig.reset();
}

// A walk that gives up leaves a follower on the centroid of the triangle it gave up in, not under
// the point: a body moved past such a place (a replay's sample, a teleport) stands on the ground
// where it was put, 1 m higher than where the walks are lost.
TEST_F(BikeRigTest, ABodyMovedPastWhereTheWalkIsLostStandsOnTheGroundThere) {
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::StepWithLosingLinks()));
  struct Case {
    const char* move;
    bool teleport;
  };
  for (const Case& c : {Case{"a replay's sample", false}, Case{"a teleport", true}}) {
    SCOPED_TRACE(c.move);
    Build(false, &map);
    m_rig->Place(4.0f, 10.0f);
    StepFor(1.5f);
    // The expected place is counted from where the bike has settled, so the little it sinks or
    // drifts on its springs does not enter the comparison.
    const KIV::GVector3 settled = Bike().m_reference.m_position;
    ASSERT_NEAR(settled.x, 4.0f, 0.1f);
    // From x = 4 on the low ground to x = 16 on the ground 1 m higher. Both ways of moving have to
    // end at the same place.
    const KIV::GVector3 offset{12.0f, 1.0f, 0.0f};
    if (c.teleport) {
      Bike().Translate(offset, {0.0f, 0.0f, 1.0f});
    } else {
      CIReference& body = Bike().m_reference;
      body.m_position = {settled.x + offset.x, settled.y + offset.y, settled.z + offset.z};
      body.m_linearVelocity = body.m_angularVelocity = {};
      body.Refresh();
      Bike().UpdateFromReferenceState(true);
    }
    for (int i = 0; i < 30; ++i) {
      m_rig->Step();
      EXPECT_NEAR(Bike().m_reference.m_position.x, settled.x + offset.x, 0.1f) << "step " << i;
      EXPECT_NEAR(Bike().m_reference.m_position.y, settled.y + offset.y, 0.1f) << "step " << i << ": on the high ground";
    }
    EXPECT_TRUE(Bike().AreAllWheelsOnGround());
    // Each case builds its own world. Build would overwrite the pointer, so the rig and then the
    // plain world are released here before the next round.
    m_rig.reset();
    delete m_world;
    m_world = nullptr;
  }
}

TEST_F(BikeRigTest, RollsDownTheRampInTheRigidBodyWorld) {
  Build(true);
  Vehicle& bike = Bike();
  ASSERT_NE(bike.GetPhysicsObject(), nullptr);
  EXPECT_TRUE(bike.IsInWorld());
  m_rig->Place(128.0f, 20.0f);
  ExpectNoWheelBelowGround(1e-3f);
  // At rest it would be held on the slope: it starts rolling.
  Coast(2.0f);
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

// ---- The bike driven through its input handler

TEST_F(BikeRigTest, TheDefaultShiftTableForARadiusOfThirtyCentimetres) {
  // Replaces the engine data from the tuning file, so that the table below follows from the
  // defaults and the wheel radius alone.
  m_tuning.m_engine.SetDefaults();
  AddHandler();
  Build();
  TestBikeHandler& handler = Handler();
  ASSERT_FLOAT_EQ(Bike().GetWheel(0)->m_fWheelRadius, 0.30f);
  ASSERT_EQ(handler.GetShiftSpeedCount(), 7);
  // Six gears give seven entries, as index 0 is neutral. The last gear has nothing above it, and
  // its 10000 is a speed the bike does not reach.
  const float up[7] = {0.0f, 25.73f, 36.03f, 54.04f, 71.11f, 81.27f, 10000.0f};
  for (int g = 0; g < 7; ++g) EXPECT_NEAR(handler.GetUpShiftSpeed(g), up[g], 0.01f) << g;
  EXPECT_EQ(handler.GetDownShiftSpeed(1), 5.0f);
  EXPECT_EQ(handler.GetShiftSpeed(1)->downWithThrottle, 0.0f);
  // Into gear 2 at 0.99 of the limiter in first; with no throttle point, the same.
  const float k1 = 0.3f / (4.2f * 2.1f);
  EXPECT_NEAR(handler.GetDownShiftSpeed(2), k1 * 890.1179f * 0.99f, 0.01f);
  EXPECT_EQ(handler.GetShiftSpeed(2)->downWithThrottle, handler.GetDownShiftSpeed(2));
  EXPECT_EQ(handler.GetShiftSpeed(0)->up, 0.0f);

  // A re-tuning with another gear count gets a table of its own size.
  m_tuning.m_engine.iNumGears = 2;
  // Applies the changed tuning to the bike already built. The handler stays the same object, so
  // the reference taken above still holds while its table changes size.
  m_rig->Configure();
  EXPECT_EQ(handler.GetShiftSpeedCount(), 3);
  EXPECT_EQ(handler.GetUpShiftSpeed(2), 10000.0f);
  m_tuning.m_engine.iNumGears = 6;
  m_rig->Configure();
  EXPECT_EQ(handler.GetShiftSpeedCount(), 7);
  EXPECT_NEAR(handler.GetUpShiftSpeed(5), 81.27f, 0.01f);
}

TEST_F(BikeRigTest, ManualShiftingChangesOneGearPerPress) {
  AddHandler().AutomaticTransmission = false;
  Build();
  m_rig->Place(128.0f, 100.0f);
  Engine& engine = Bike().GetEngine();
  Vehicle::Input input{};
  input.bShiftUp = 1;
  for (int i = 0; i < 60; ++i) m_rig->Step(input);
  EXPECT_EQ(engine.GetGear(), 1) << "held for a second: one gear";
  input.bShiftUp = 0;
  // One step with the button up is needed between two presses. The handler shifts when the button
  // goes down, not while it is held.
  m_rig->Step(input);
  input.bShiftUp = 1;
  for (int i = 0; i < 30; ++i) m_rig->Step(input);
  EXPECT_EQ(engine.GetGear(), 2);
  input.bShiftUp = 0;
  for (int i = 0; i < 30; ++i) m_rig->Step(input);
  input.bShiftDown = 1;
  for (int i = 0; i < 30; ++i) m_rig->Step(input);
  EXPECT_EQ(engine.GetGear(), 1);
}

TEST_F(BikeRigTest, NeutralBlockAndReverseDependOnTheSpeed) {
  struct Case {
    const char* what;
    bool block;
    int from;
    float speed;
    int gear;
  };
  // The limit is set to 5 m/s below, so 8 counts as fast and 3 as slow. Leaving first for neutral
  // is refused only when fast and blocked; reverse is refused when fast even without the block.
  const Case cases[] = {{"down from first, fast, blocked", true, 1, 8.0f, 1},
                        {"down from first, fast, not blocked", false, 1, 8.0f, 0},
                        {"down from first, slow, blocked", true, 1, 3.0f, 0},
                        {"reverse from neutral, slow", false, 0, 3.0f, -1},
                        {"reverse from neutral, fast", false, 0, 8.0f, 0}};
  TestBikeHandler::Properties& record = AddHandler();
  record.AutomaticTransmission = false;
  record.NeutralGearMaxSpeed = 5.0f;
  m_tuning.m_engine.hasReverse = true;
  Build();
  TestBikeHandler& handler = Handler();
  Vehicle& bike = Bike();
  for (const Case& c : cases) {
    record.EnableNeutralGearBlock = c.block;
    m_rig->Place(128.0f, 100.0f);
    // Order matters: the reset clears what the previous case left behind, so the gear and the
    // speed of this case are set after it.
    bike.ResetState();
    bike.GetEngine().EngageGear(c.from);
    Roll(c.speed);
    Vehicle::Input input{};
    input.bShiftDown = 1;
    // Called directly instead of through a step, so the physics cannot change the speed before the
    // handler decides.
    handler.ProcessInput(input, 1.0f / 60.0f);
    EXPECT_EQ(bike.GetEngine().GetGear(), c.gear) << c.what;
  }
}

TEST_F(BikeRigTest, AutomaticShiftingRules) {
  TestBikeHandler::Properties& record = AddHandler();
  Build();
  TestBikeHandler& handler = Handler();
  Vehicle& bike = Bike();
  Engine& engine = bike.GetEngine();
  // Puts the bike into a known state for one decision: at rest on the flat, reset, in the given
  // gear, the engine at twice its idle speed and the body rolling at the given speed.
  auto at = [&](int gear, float speed) {
    m_rig->Place(128.0f, 100.0f);
    bike.ResetState();
    engine.EngageGear(gear);
    engine.m_sData.fRps = engine.m_rpsIdle * 2.0f;
    Roll(speed);
  };
  // First gear slower than its down-shift speed drops to neutral only without throttle.
  record.ChangeDownSpeedThreshold = -10.0f;
  struct Case {
    KIV::uint8 throttle;
    int gear;
  };
  // The throttle that still counts as closed lies between 15 / 127, about 0.12, which lets the
  // bike drop to neutral, and 30 / 127, about 0.24, which keeps it in first.
  for (const Case& c : {Case{0, 0}, Case{15, 0}, Case{30, 1}}) {
    at(1, 2.0f);
    Vehicle::Input input{};
    input.cThrottle = c.throttle;
    handler.ProcessInput(input, 1.0f / 60.0f);
    EXPECT_EQ(engine.GetGear(), c.gear) << int(c.throttle);
  }
  record.ChangeDownSpeedThreshold = 15.0f;
  // Accelerating past the up-shift speed shifts up; a shift button overrides for a while.
  at(1, handler.GetUpShiftSpeed(1));
  Vehicle::Input input{};
  input.cThrottle = 127;
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_EQ(engine.GetGear(), 2);
  at(2, 12.0f);
  input.bShiftDown = 1;
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_EQ(engine.GetGear(), 1) << "the button shifts by hand";
  // The press starts the override time, and the same call already takes its own 1/60 s off it.
  EXPECT_NEAR(handler.m_gearChangeTimer, m_tuning.m_engine.automaticGearOverrideTime - 1.0f / 60.0f, 1e-5f);
  EXPECT_FALSE(handler.IsAutomaticIdle());
  input.bShiftDown = 0;
  // Ends the running gear change at once. What keeps the bike in first in the next call is then
  // the override and not a busy gearbox.
  engine.m_sData.fShiftTime = 0.0f;
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_EQ(engine.GetGear(), 1) << "the selection waits for the override";
  handler.m_gearChangeTimer = 0.0f;
  Roll(handler.GetUpShiftSpeed(1));
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_EQ(engine.GetGear(), 2) << "automatic again";
}

TEST_F(BikeRigTest, BrakesAreJoinedAndHeldInNeutral) {
  AddHandler();
  Build();
  TestBikeHandler& handler = Handler();
  Vehicle& bike = Bike();
  m_rig->Place(128.0f, 100.0f);
  Vehicle::Input input{};
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_EQ(bike.m_fFrontBrake, 1.0f) << "standing in neutral holds both brakes";
  EXPECT_EQ(bike.m_fRearBrake, 1.0f);
  bike.GetEngine().EngageGear(1);
  Roll(10.0f);
  input.cFrontBrake = input.cRearBrake = 127;
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_EQ(bike.m_fFrontBrake, 1.0f);
  EXPECT_EQ(bike.m_fRearBrake, 0.0f) << "above 0.95 both demands join on the front modifier";
  // 100 / 127 is about 0.79 and below 0.95, so the rear demand is passed on by itself instead of
  // being joined to the front one.
  input.cRearBrake = 100;
  handler.ProcessInput(input, 1.0f / 60.0f);
  EXPECT_NEAR(bike.m_fRearBrake, 100.0f / 127.0f, 1e-6f);
}

TEST_F(BikeRigTest, FootPushBackBelowSevenKilometresAnHour) {
  AddHandler();
  Build();
  Vehicle& bike = Bike();
  m_rig->Place(128.0f, 100.0f);
  StepFor(1.0f);
  Vehicle::Input input{};
  // Standing in neutral, the front brake held down is the request to push the bike backwards by
  // foot.
  input.cFrontBrake = 127;
  float fastest = 0.0f;
  for (int i = 0; i < 180; ++i) {
    m_rig->Step(input);
    fastest = std::max(fastest, bike.m_fSpeed);
  }
  EXPECT_TRUE(bike.m_isBeingPushedBack);
  EXPECT_LT(bike.m_reference.m_linearVelocity.z, -0.5f) << "pushed backwards";
  EXPECT_LT(fastest, 1.9444444f + 0.5f) << "the push stops at 7 km/h";
  input.cFrontBrake = 0;
  m_rig->Step(input);
  EXPECT_FALSE(bike.m_isBeingPushedBack);
  EXPECT_EQ(bike.m_fFrontBrake, 1.0f) << "rolling back without pushing brakes";

  // Out of a gear with the brake held the push waits half a second.
  bike.ResetState();
  m_rig->Place(128.0f, 100.0f);
  bike.GetEngine().EngageGear(1);
  input.cFrontBrake = 127;
  // One step in gear with the brake held, so that the handler has seen the gear before it is taken
  // out.
  m_rig->Step(input);
  bike.GetEngine().EngageGear(0);
  int waited = 0;
  while (!bike.m_isBeingPushedBack && waited < 120) {
    m_rig->Step(input);
    ++waited;
  }
  // Half a second is 30 steps at 60 per second. The range leaves a step or two for where the timer
  // starts and for rounding.
  EXPECT_GE(waited, 29);
  EXPECT_LE(waited, 32);
}

TEST_F(BikeRigTest, TheHandlerSkipsTheBrokenGear) {
  AddHandler().AutomaticTransmission = false;
  Build();
  Vehicle& bike = Bike();
  Engine& engine = bike.GetEngine();
  m_rig->Place(128.0f, 100.0f);
  engine.EngageGear(1);
  engine.SetBlockedGear(2);
  // Counts the notices of a skipped gear. It is declared before the subscription, so the
  // subscription, which points to it, is destroyed first.
  struct Skips : GearboxEventsObserver {
    void OnGearSkipped() override { ++count; }
    int count = 0;
  } skips;
  SubscriberHelper<GearboxEventsObserver> subscription{&skips};
  subscription.Subscribe(&engine.GetGearboxPublisher());
  Vehicle::Input input{};
  input.bShiftUp = 1;
  m_rig->Step(input);
  EXPECT_EQ(engine.GetGear(), 0) << "thrown into neutral";
  EXPECT_EQ(skips.count, 1);
  // Gear 2 is blocked on the way up from 1, so the handler remembers 3 as the gear still to come.
  // It goes back to 0, nothing pending, once that gear is in.
  EXPECT_EQ(Handler().m_desiredGear, 3);
  // Released, so that third gear comes from the remembered request and not from another press.
  input.bShiftUp = 0;
  for (int i = 0; i < 30 && engine.GetGear() != 3; ++i) m_rig->Step(input);
  EXPECT_EQ(engine.GetGear(), 3) << "the next gear up once the gearbox is free";
  EXPECT_EQ(Handler().m_desiredGear, 0);
  EXPECT_EQ(skips.count, 1);
}

TEST_F(BikeRigTest, RiderDemandsAndSteeringAreShaped) {
  TestBikeHandler::Properties& record = AddHandler();
  Build();
  TestBikeHandler& handler = Handler();
  Vehicle& bike = Bike();
  m_rig->Place(128.0f, 100.0f);
  struct Case {
    const char* what;
    bool modulation;
    KIV::int8 steer, driver;
    float expected;
  };
  // Steering and rider movement share a circle of radius 1: the rider keeps at most the root of 1
  // - steer². A steering of 76 / 127, about 0.6, leaves about 0.8, with the sign of the rider's
  // own demand.
  const Case cases[] = {{"full steering leaves no room", true, 127, 127, 0.0f},
                        {"steering 0.6 leaves 0.8", true, 76, 127, std::sqrt(1.0f - (76.0f / 127.0f) * (76.0f / 127.0f))},
                        {"backwards the same", true, 76, -127, -std::sqrt(1.0f - (76.0f / 127.0f) * (76.0f / 127.0f))},
                        {"without modulation", false, 127, 127, 1.0f}};
  // A smoothing of 0 lets each case reach its value in a single call, whatever the case before
  // left.
  record.DriverSmorzer = 0.0f;
  for (const Case& c : cases) {
    record.EnableDriverModulation = c.modulation;
    Vehicle::Input input{};
    input.cSteer = c.steer;
    input.cDriver = c.driver;
    handler.ProcessInput(input, 1.0f / 60.0f);
    EXPECT_NEAR(handler.BikeActions().Driver, c.expected, 1e-5f) << c.what;
  }
  // The tuck button pulls the position towards its setting through the smoothing.
  record.DriverSmorzer = 0.6f;
  handler.m_riderElevation = 0.0f;
  Vehicle::Input tucked{};
  tucked.bAssisted = 1;
  handler.ProcessInput(tucked, 1.0f / 60.0f);
  // Each call keeps 0.6 of the distance to the target of -0.8. From 0 the first call gives -0.8 +
  // 0.8 * 0.6 = -0.32, and the second -0.8 + 0.48 * 0.6 = -0.512.
  EXPECT_NEAR(handler.m_riderElevation, -0.8f * 0.4f, 1e-5f);
  handler.ProcessInput(tucked, 1.0f / 60.0f);
  EXPECT_NEAR(handler.m_riderElevation, -0.8f + (-0.32f + 0.8f) * 0.6f, 1e-5f);

  // Sliding across the heading beyond the lean limit takes 30 % of the steering.
  bike.m_reference.m_linearVelocity = {10.0f, 0.0f, 0.0f};
  bike.UpdateMotionFrame();
  Vehicle::Input steer{};
  steer.cSteer = 127;
  handler.ProcessInput(steer, 1.0f / 60.0f);
  EXPECT_NEAR(handler.m_speedDirectionAngle, 1.5707964f, 1e-4f);
  EXPECT_FLOAT_EQ(handler.m_originalSteer, 1.0f);
  // The full demand of 1 loses 30 % and is then scaled by the steering limit, while
  // m_originalSteer above still holds the unreduced demand.
  EXPECT_NEAR(bike.GetWheel(0)->m_sData.fSteer, 0.7f * bike.m_fMaxSteer, 1e-5f);

  // Hard braking above the limiter speed caps the throttle; the default threshold 0 never does.
  Roll(10.0f);
  Vehicle::Input both{};
  both.cThrottle = both.cFrontBrake = 127;
  handler.ProcessInput(both, 1.0f / 60.0f);
  EXPECT_EQ(bike.m_fThrottle, 1.0f);
  // Now both conditions hold: 10 m/s is above 5 and the full front brake is above 0.5. The same
  // input that gave full throttle before is cut to 0.3.
  record.ThrottleLimiterSpeedThreshold = 5.0f;
  record.BrakeThreshold = 0.5f;
  record.ThrottleLimiter = 0.3f;
  handler.ProcessInput(both, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(bike.m_fThrottle, 0.3f);
}

TEST_F(BikeRigTest, HandlerStateTravels) {
  AddHandler();
  Build();
  TestBikeHandler& handler = Handler();
  handler.m_canChange = false;
  handler.m_desiredGear = -1;
  handler.m_gearChangeTimer = 1.5f;
  handler.m_riderElevation = 0.5f;
  handler.m_riderLean = -1.0f;
  handler.m_pushBackDelay = 0.25f;
  handler.m_isAirborne = true;
  NET::BitStream full, compact;
  handler.WriteNetState(full);
  handler.WriteCompactNetState(compact);
  // The length is in bits: 1 for m_canChange and 16 each for the rider's elevation and lean. The
  // compact form carries nothing else.
  EXPECT_EQ(compact.GetLength(), 33u);
  full.SetPosition(0);
  compact.SetPosition(0);
  // Wipes the values written above, so that what is checked next can only have come from the
  // stream. The airborne flag is cleared separately for the same reason.
  handler.Reset();
  handler.m_isAirborne = false;
  handler.ReadNetState(full);
  ASSERT_FALSE(full.HasFailed());
  EXPECT_FALSE(handler.m_canChange);
  EXPECT_EQ(handler.m_desiredGear, -1) << "the 8-bit gear is sign-extended";
  EXPECT_EQ(handler.m_gearChangeTimer, 1.5f);
  EXPECT_EQ(handler.m_pushBackDelay, 0.25f);
  EXPECT_TRUE(handler.m_isAirborne);
  // Set to the opposite of what was written, since the full state has already restored it and the
  // compact read would otherwise prove nothing.
  handler.m_canChange = true;
  handler.ReadCompactNetState(compact);
  EXPECT_FALSE(handler.m_canChange);
  // The range from -1 to 1 is spread over 65535 steps: 0.5 becomes 49151.25 and is cut to 49151.
  // Read back, it is about 8e-6 short of 0.5, more than the tolerance, so the value left by the
  // full state would not pass. The lean uses -2.5 to 2.5 in the same way, -1 becoming 19660.
  EXPECT_NEAR(handler.m_riderElevation, 49151.0f * 2.0f / 65535.0f - 1.0f, 1e-6f);
  EXPECT_NEAR(handler.m_riderLean, 19660.0f * 5.0f / 65535.0f - 2.5f, 1e-6f);
}

TEST_F(BikeRigTest, WithoutADrivenWheelTheDrivingClutchStaysWhereItIs) {
  m_tuning.m_front.bTractive = m_tuning.m_rear.bTractive = false;
  AddHandler();
  Build();
  Engine& engine = Bike().GetEngine();
  // In gear, so that the unchanged clutch is due to the missing driven wheel and not to neutral.
  engine.EngageGear(2);
  engine.m_sData.clutch = 0.4f;
  EXPECT_EQ(Handler().ComputeDrivingClutch(1.0f / 60.0f), 0.4f);
}

// Full throttle on the flat through the automatic box, then full braking; braked on the ramp it
// stays. In the plain world and the rigid-body world.
TEST_F(BikeRigTest, RiddenFlatOutItShiftsUpAndBrakesToAStop) {
  // Added once for both worlds: the record stays in the tuning, and each Build creates a new
  // handler from it.
  AddHandler();
  for (bool rigidBodies : {false, true}) {
    Build(rigidBodies);
    Vehicle& bike = Bike();
    Engine& engine = bike.GetEngine();
    m_rig->Place(128.0f, 60.0f);
    StepFor(0.5f);
    Vehicle::Input input{};
    input.cThrottle = 127;
    int highest = 0;
    float top = 0.0f;
    // Ends as soon as fourth gear is reached, or after 40 s at the latest.
    for (int i = 0; i < 60 * 40 && highest < 4; ++i) {
      m_rig->Step(input);
      highest = std::max(highest, engine.GetGear());
      top = std::max(top, engine.m_sData.fRps);
    }
    EXPECT_GE(highest, 4) << rigidBodies << ": at least three up-shifts";
    EXPECT_LE(top, engine.m_rpsOverRev) << rigidBodies;
    EXPECT_GT(bike.m_fSpeed, 10.0f) << rigidBodies;
    input.cThrottle = 0;
    input.cFrontBrake = input.cRearBrake = 127;
    for (int i = 0; i < 60 * 20 && bike.m_fSpeed > 0.05f; ++i) m_rig->Step(input);
    EXPECT_LT(bike.m_fSpeed, 0.05f) << rigidBodies;
    EXPECT_LE(engine.GetGear(), 1) << rigidBodies << ": shifted down on the way";

    m_rig->Place(128.0f, 20.0f);
    // Clears gear and handler state left from the ride. The input still holds both brakes from the
    // stop above.
    bike.ResetState();
    for (int i = 0; i < 120; ++i) m_rig->Step(input);
    // Taken after two seconds on the ramp, so that settling on the springs is not counted as
    // slipping.
    const float held = Z();
    for (int i = 0; i < 120; ++i) m_rig->Step(input);
    EXPECT_LT(std::fabs(Z() - held), 0.02f) << rigidBodies << ": braked on the ramp it stays";
    m_rig.reset();
    // The same choice as in TearDown, made here because the next Build would overwrite the pointer
    // to this world.
    if (m_rigidBodies) {
      MemDelete(m_world);
    } else {
      delete m_world;
    }
    m_world = nullptr;
  }
}

}  // namespace bike_rig_tests
