// The bike input filler as a module of the race's graphic manager: an entry per vehicle whose slot-0
// component has a "Vehicle" sub-component with a vehicle input, and the fill of that input from the
// vehicle (visibility per view, the body matrix, the wheel records).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/modules/BikeInputFiller.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "libs/gamelib/tests/RaceTestSupport.h"
#include "physics/drivetrain/Engine.h"
#include "physics/data/Terrain.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using GCLib::BehaviourInputVehicle;

// Common ground for the tests: a graphics manager with the filler as its single module, a world
// with one camera, and builders for vehicles. A test hands the manager a world and vehicles,
// changes the physics, calls Update and reads the result back through InputOf. The fixture owns
// the composites, vehicles and graphic items, while vehicles and wheel records refer to them by
// raw pointer, so they must stay alive for as long as a test updates.
class BikeInputFillerTest : public xmltest::XmlFolderTest {
 protected:
  // The settings file must be written before the manager is constructed, because the filler looked
  // up straight afterwards is the module which that file lists.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("Data/GraphicManager.xml", R"(<GraphicManager><Module ClassId="0x4E86AD5924F3BA75" Name="BikeInputFiller"/></GraphicManager>)");
    manager = std::make_unique<CZL_GraphicsManager>(1);
    // Borrowed from the manager, so the pointer is valid until the manager is reset. The first
    // test asserts it is not null; the others rely on InputOf finding an input.
    filler = static_cast<GraphicModule::BikeInputFiller*>(manager->FindByClassId(GraphicModule::ClassIds::kBikeInputFiller));
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    // One camera means one view, which is why the tests read index 0 of the hide flags and the
    // cockpit test expects a view count of 1.
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    world->AddCamera(camera);
    // The test gives up its own reference once the camera has been added to the world.
    camera->Release();
  }
  // The manager lets go of its vehicles and world and is destroyed first, while the objects it
  // points at still exist.
  void TearDown() override {
    manager->DetachAll();
    manager->SetWorld(nullptr);
    manager.reset();
    composites.clear();
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    world->Release();
    // The buffer controllers are shared by all tests and keep their slots in two halves that swap
    // at each synchronisation. It takes two calls to empty both, otherwise objects stored here
    // would still be counted in the next test.
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    xmltest::XmlFolderTest::TearDown();
  }
  // A vehicle with physics whose slot 0 holds a composite; its "Vehicle" child has that input class
  // and two wheel records (none without a bike).
  CZL_BaseVehicle* Vehicle(bool withBike, KIV::uint64 inputClass = BehaviourInputVehicle::kClassId) {
    // Passing another input class gives a "Vehicle" child that exists but is not fed by a vehicle
    // input, the case the filler has to pass over.
    auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
    if (withBike) {
      auto* bike = static_cast<GCLib::GraphicComponentVehicle*>(
          GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, inputClass));
      bike->AddWheelRecord({0, nullptr, 0.3f});
      bike->AddWheelRecord({1, nullptr, 0.3f});
      composite->AddChild(bike, KIV::Hash64("Vehicle"));
    }
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    v->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false));
    v->SetGraphicComponent(composite.get());
    // The vehicle already has the raw pointer. Moving the unique_ptr into the list leaves the
    // composite at the same address, and the list then keeps it alive until TearDown.
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  // A vehicle of n wheels (2: fork and swing arm, else car struts), each with a graphic wheel item;
  // wheel 0 steers. Wheel j sits at (j, 0, 0), its side axis is +z and its tyre 0.2 wide; every hub
  // is at (0, 1, 0), a quarter above the handle.
  CZL_BaseVehicle* WheeledVehicle(int n) {
    auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
    auto* sub = static_cast<GCLib::GraphicComponentVehicle*>(
        GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, BehaviourInputVehicle::kClassId));
    for (int j = 0; j < n; ++j) {
      // The wheel records keep raw pointers to these items. Each item is allocated on its own, so
      // growth of the list does not move it.
      items.push_back(std::make_unique<GCLib::GraphicItem>());
      // The id tells the wheels apart: wheel 2 gets 102, and the placement test expects that
      // number in the third record of the input.
      items.back()->SetId(KIV::uint64(100 + j));
      sub->AddWheelRecord({j, items.back().get(), 0.3f});
    }
    composite->AddChild(sub, KIV::Hash64("Vehicle"));
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
    physics->m_wheels = Physics::Wheel::ConstructArray(n);
    // The count is set by hand together with the array, before GetWheel is used on it below.
    physics->m_numWheels = KIV::uint32(n);
    for (int j = 0; j < n; ++j) {
      Physics::Suspension* suspension = nullptr;
      // The suspension type is what makes the vehicle a bike or a car here, and the expected hub
      // depends on it. With the offsets below, a bike's hub comes out at 1 - 0.25 = 0.75 high, a
      // car's at 1 + 0.5 = 1.5, the 0.5 being the height in m_vCM.
      if (n != 2) {
        suspension = MemNew<Physics::CarVerticalSuspension>();
      } else if (j == 0) {
        suspension = MemNew<Physics::BikeFork>();
      } else {
        suspension = MemNew<Physics::BikeSwingArm>();
      }
      suspension->m_hubPosition = {0.0f, 1.0f, 0.0f};
      suspension->m_spokeToHandleOffset = {0.0f, 0.25f, 0.0f};
      physics->m_suspensions.PushBack(suspension);
      Physics::Wheel& wheel = *physics->GetWheel(KIV::uint32(j));
      wheel.m_vPos = {float(j), 0.0f, 0.0f};
      wheel.m_vSide = {0.0f, 0.0f, 1.0f};
      wheel.m_width = 0.2f;
      wheel.m_fWheelRadius = 0.35f;
      // Every brake shares the fixture's one set of properties, which outlives the vehicles
      // because TearDown deletes them before the members go.
      wheel.m_brake.Bind(&wheel, &brakeProperties, 0.35f);
    }
    physics->m_steeringWheels[0] = physics->GetWheel(0);
    physics->m_numSteeringWheels = 1;
    // Points at the fixture's member, not at a copy, so a test can change the largest steering
    // angle between two updates.
    physics->m_poProperties = &properties;
    physics->m_vCM = {0.0f, 0.5f, 0.3f};
    v->SetPhysicsComponent(physics);
    v->SetGraphicComponent(composite.get());
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  // Goes from the vehicle to its "Vehicle" child and from there to the manager's entry, giving
  // null if the child has no entry. The cast does not check the class, so call it for vehicles
  // built with the vehicle input class.
  BehaviourInputVehicle* InputOf(CZL_BaseVehicle* v) {
    CZL_GraphicsManager::ComponentEntry* entry = manager->FindEntry(v->GetComponentSlot0()->FindChildByRole(KIV::Hash64("Vehicle")));
    return entry != nullptr ? static_cast<BehaviourInputVehicle*>(entry->input) : nullptr;
  }

  std::unique_ptr<CZL_GraphicsManager> manager;
  GraphicModule::BikeInputFiller* filler = nullptr;
  CGameWorld* world = nullptr;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  // Held as raw pointers because they come from MemNew and have to be freed with MemDelete, which
  // TearDown does.
  std::vector<CZL_BaseVehicle*> vehicles;
  std::vector<std::unique_ptr<GCLib::GraphicItem>> items;
  Physics::Vehicle::Properties properties;
  Physics::Brake::Properties brakeProperties;
};

TEST_F(BikeInputFillerTest, OnlyVehiclesWithAVehicleInputGetAnEntryUntilTheyAreRemoved) {
  ASSERT_NE(filler, nullptr);
  EXPECT_FALSE(filler->IsReady());
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
  // Neither of these two may get an entry: the first has no "Vehicle" child at all, the second has
  // one with a plain behaviour input. Three vehicles added therefore leave a count of 1.
  manager->AddVehicle(Vehicle(false));
  manager->AddVehicle(Vehicle(true, GCLib::BehaviourInput::kClassId));
  ASSERT_EQ(filler->GetEntryCount(), 1);
  EXPECT_EQ(filler->GetEntry(0).vehicle, bike);
  ASSERT_NE(InputOf(bike), nullptr);
  EXPECT_EQ(InputOf(bike)->m_Wheels.Count(), 2) << "one fresh record per wheel of the vehicle component";
  EXPECT_FALSE(filler->IsReady()) << "no world yet";
  manager->SetWorld(world);
  EXPECT_TRUE(filler->IsReady());
  manager->RemoveVehicle(bike);
  EXPECT_EQ(filler->GetEntryCount(), 0);
}

TEST_F(BikeInputFillerTest, TheInputGetsTheBodyMatrixLessTheRotatedCentreOfMassAndTheVisibility) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = Vehicle(true);
  CVehicleCfg config;
  bike->SetConfig(&config);
  manager->AddVehicle(bike);
  CZL_PhysicsComponent& physics = *bike->GetPhysicsComponent();
  // A quarter turn about y: side = -z, up = y, forward = x.
  physics.m_reference.m_pose = KIV::GMatrix::IDENTITY;
  const float rows[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) physics.m_reference.m_pose.m[r][k] = rows[r][k];
  }
  physics.m_reference.m_position = {10.0f, 1.0f, 5.0f};
  // The offset is in body axes and must be turned with the body before it is subtracted: its 0.3
  // along forward ends up on world x. Left unturned it would give (10, 0.5, 4.7) instead of (9.7,
  // 0.5, 5).
  physics.m_vCM = {0.0f, 0.5f, 0.3f};
  manager->Update();
  BehaviourInputVehicle* input = InputOf(bike);
  ASSERT_NE(input, nullptr);
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[0][2], -1.0f);
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[2][0], 1.0f);
  // position - (0.5 * up + 0.3 * forward) = (10 - 0.3, 1 - 0.5, 5)
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[3][0], 9.7f);
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[3][1], 0.5f);
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[3][2], 5.0f);
  EXPECT_EQ(input->m_iStatus, 1);
  EXPECT_FALSE(input->m_bHide[0]);

  bike->SetVisible(false);
  manager->Update();
  EXPECT_TRUE(input->m_bHide[0]);
  // A frozen input keeps its visibility; a remote vehicle shows its external matrix.
  input->m_uiFreeze = 1;
  // The vehicle is visible again, yet the hide flag set by the previous update has to survive,
  // which shows that the freeze stops the visibility from being written. The matrix is still
  // filled while frozen.
  bike->SetVisible(true);
  config.Flags = CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;
  // A height the physics could not give here, since the body matrix comes out at 0.5, so reading
  // 42 proves the external matrix was taken.
  input->m_ExternalMatrix.m[3][1] = 42.0f;
  manager->Update();
  EXPECT_TRUE(input->m_bHide[0]);
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[3][1], 42.0f);
  // The config is a local of this test and is gone before TearDown runs, so the vehicle must drop
  // its pointer first.
  bike->SetConfig(nullptr);
}

TEST_F(BikeInputFillerTest, EachWheelRecordIsPlacedByTheVehicleKind) {
  manager->SetWorld(world);
  struct Case {
    int wheels;
    // A car's wheels are shifted by half the tyre width, 0.2 / 2 = 0.1, with the first two going
    // against the side axis and the last two along it. A bike's wheels stay on their centre line.
    float lateral[4];  // the drawn position's shift along the side axis
    float hub[3];
  };
  // A bike's hub hangs from its handle; a car's is measured from the body's origin.
  const Case cases[] = {
      {2, {0.0f, 0.0f}, {0.0f, 0.75f, 0.0f}},
      {4, {-0.1f, -0.1f, 0.1f, 0.1f}, {0.0f, 1.5f, 0.3f}},
  };
  // The bike stays registered while the car is added and updated, so the second pass also runs
  // with two entries of different kinds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wheels);
    CZL_BaseVehicle* v = WheeledVehicle(c.wheels);
    manager->AddVehicle(v);
    Physics::Wheel& front = *v->GetPhysicsComponent()->GetWheel(0);
    front.m_sContact.m_positionNoBump = {0.0f, -0.35f, 0.0f};
    front.m_sContact.m_normal = {0.0f, 0.8f, 0.6f};
    front.m_sContact.m_wetPercentage = 0.25f;
    front.m_brake.m_sData.temperature = 555.0f;  // half-way from the optimal to the largest heat
    manager->Update();
    BehaviourInputVehicle* input = InputOf(v);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->m_Wheels.Count(), c.wheels);
    for (int j = 0; j < c.wheels; ++j) {
      const GCLib::VehicleWheelInput& w = input->m_Wheels[j];
      EXPECT_FLOAT_EQ(w.m_Position[0], float(j)) << j;
      EXPECT_FLOAT_EQ(w.m_Position[2], c.lateral[j]) << j;
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(w.m_Hub[k], c.hub[k]) << j << "," << k;
      EXPECT_EQ(w.m_uiGraphicItemId, KIV::uint64(100 + j));
      EXPECT_FLOAT_EQ(w.m_fRadius, 0.35f);
    }
    const GCLib::VehicleWheelInput& w = input->m_Wheels[0];
    EXPECT_FLOAT_EQ(w.m_ContactPosition[1], -0.35f);
    EXPECT_FLOAT_EQ(w.m_ContactNormal[2], 0.6f);
    EXPECT_FLOAT_EQ(w.m_fWetness, 0.25f);
    EXPECT_FLOAT_EQ(w.m_fBrakeGlow, 0.5f);
    EXPECT_FLOAT_EQ(input->m_Wheels[1].m_fBrakeGlow, 0.0f) << "a cold disc does not glow";
  }
}

// The records are filled in place frame after frame: a value taken from a contact that has gone
// must not stay behind.
TEST_F(BikeInputFillerTest, AWheelLeavingItsGroundLosesTheGroundsSurface) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = WheeledVehicle(2);
  manager->AddVehicle(bike);
  // A local that the contact points at, so the pointer has to be cleared before the test ends,
  // which the second half does anyway.
  Physics::Terrain dirt;
  dirt.material.id = CObjectId("DIRT");
  Physics::Wheel& front = *bike->GetPhysicsComponent()->GetWheel(0);
  front.m_sContact.m_terrain = &dirt;
  manager->Update();
  EXPECT_EQ(InputOf(bike)->m_Wheels[0].m_uiSurfaceId, CObjectId("DIRT").ToUInt64());
  EXPECT_EQ(InputOf(bike)->m_Wheels[1].m_uiSurfaceId, KIV::kEmptyNameHash64);
  front.m_sContact.m_terrain = nullptr;
  manager->Update();
  EXPECT_EQ(InputOf(bike)->m_Wheels[0].m_uiSurfaceId, KIV::kEmptyNameHash64);
}

TEST_F(BikeInputFillerTest, AWheelLosingItsSuspensionGetsTheRestingMountBack) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = WheeledVehicle(2);
  manager->AddVehicle(bike);
  CZL_PhysicsComponent* physics = bike->GetPhysicsComponent();
  // A value other than zero, so that the reset checked later cannot pass on a field that was never
  // filled.
  physics->GetSuspension(1)->m_spokeToSuspensionOffset = {0.1f, 0.2f, 0.3f};
  manager->Update();
  const GCLib::VehicleWheelInput& rear = InputOf(bike)->m_Wheels[1];
  ASSERT_FLOAT_EQ(rear.m_SuspensionOffset[2], 0.3f);
  ASSERT_FLOAT_EQ(rear.m_Hub[1], 0.75f);
  ASSERT_FLOAT_EQ(rear.m_SuspensionMatrix.m[3][1], 0.75f);
  // The list holds plain pointers, so the suspension is deleted while the list can still reach it.
  // The rear wheel stays, leaving two wheels with one suspension.
  MemDelete(physics->m_suspensions[1]);
  physics->m_suspensions.PopBack();
  manager->Update();
  const GCLib::VehicleWheelInput& cleared = InputOf(bike)->m_Wheels[1];
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(cleared.m_SuspensionOffset[k], 0.0f) << k;
    EXPECT_EQ(cleared.m_Hub[k], 0.0f) << k;
  }
  for (int r = 0; r < 4; ++r) {
    // Compared exactly, not within a tolerance, because a cleared matrix is expected to be the
    // identity itself.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cleared.m_SuspensionMatrix.m[r][c], KIV::GMatrix::IDENTITY.m[r][c]) << r << "," << c;
  }
  EXPECT_FLOAT_EQ(InputOf(bike)->m_Wheels[0].m_Hub[1], 0.75f) << "the front keeps its fork";
}

TEST_F(BikeInputFillerTest, APausedRaceStopsTheWheelsSpinWhileTheirAngleFollows) {
  racetest::TestRace race;
  manager->SetRace(&race);
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = WheeledVehicle(2);
  manager->AddVehicle(bike);
  Physics::Wheel& rear = *bike->GetPhysicsComponent()->GetWheel(1);
  rear.m_sData.fRotSpeed = 7.0f;
  rear.m_sData.fAngle = 1.2f;
  manager->Update();
  EXPECT_FLOAT_EQ(InputOf(bike)->m_Wheels[1].m_fRotationSpeed, 7.0f);
  race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  ASSERT_TRUE(race.IsPaused());
  // The physics keeps its speed of 7 during the pause, so the 0 read below comes from the filler,
  // while the new angle must still pass through.
  rear.m_sData.fAngle = 1.4f;
  manager->Update();
  EXPECT_FLOAT_EQ(InputOf(bike)->m_Wheels[1].m_fRotationSpeed, 0.0f);
  EXPECT_FLOAT_EQ(InputOf(bike)->m_Wheels[1].m_fRotationAngle, 1.4f);
  // The race is a local that is destroyed before TearDown, so the manager must not keep pointing
  // at it.
  manager->SetRace(nullptr);
}

TEST_F(BikeInputFillerTest, TheSteeringWheelAngleIsScaledToTheLargestWheelAngle) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = WheeledVehicle(2);
  manager->AddVehicle(bike);
  CZL_PhysicsComponent& physics = *bike->GetPhysicsComponent();
  physics.m_fMaxSteer = 0.5f;
  struct Case {
    float largest, steer, expected;
  };
  // A largest angle of exactly 1 takes the raw angle, clamped; any other scales steer / m_fMaxSteer.
  const Case cases[] = {{1.0f, 1.7f, 1.0f}, {1.0f, -0.3f, -0.3f}, {2.0f, 1.0f, 2.0f}, {2.0f, 0.25f, 1.0f}, {2.0f, -3.0f, -2.0f}};
  // With a largest angle of 2 and m_fMaxSteer of 0.5, a steer of 0.25 gives 0.25 / 0.5 * 2 = 1,
  // while 1.0 gives a ratio of 2 that is held at 1 and so yields 2. With a largest angle of 1 the
  // steer of -0.3 stays as it is; scaling would have made it -0.6.
  for (const Case& c : cases) {
    properties.maxSteeringWheelAngle = c.largest;
    physics.GetWheel(0)->m_sData.fSteer = c.steer;
    manager->Update();
    EXPECT_FLOAT_EQ(InputOf(bike)->m_fSteeringWheelAngle, c.expected) << c.largest << " " << c.steer;
    EXPECT_FLOAT_EQ(InputOf(bike)->m_fMaxSteeringWheelAngle, c.largest);
  }
}

}  // namespace

namespace {

// The physics object's graphic flag: each change (and only a change) steps the change counter and
// sets the diffuse alpha, 1 for set and 0.5 for clear; no object reads as clear.
TEST_F(BikeInputFillerTest, EachChangeOfThePhysicsObjectsFlagStepsTheCounterAndSetsTheAlpha) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
  CZL_PhysicsComponent& physics = *bike->GetPhysicsComponent();
  ASSERT_EQ(physics.GetPhysicsObject(), nullptr);
  struct Case {
    int flags;  // -1: no physics object
    int counter;
    float alpha;
  };
  // The input starts with counter 0 and alpha 1 and the flag counted as clear, so the first two
  // frames change nothing and alpha stays 1 although the flag is clear. 0x1FF has every bit below
  // 0x200 set but not that one, so it counts as a change to clear. Removing the object after 0x201
  // is a change too.
  const Case cases[] = {{-1, 0, 1.0f},     {0, 0, 1.0f},  {0x200, 1, 1.0f}, {0x200, 1, 1.0f},
                        {0x1FF, 2, 0.5f},  {0, 2, 0.5f},  {0x201, 3, 1.0f}, {-1, 4, 0.5f}};
  for (const Case& c : cases) {
    if (c.flags < 0) {
      MemDelete(physics.m_physicsObject);
      physics.m_physicsObject = nullptr;
    } else {
      if (physics.m_physicsObject == nullptr) physics.m_physicsObject = MemNew<Physics::Object>();
      physics.m_physicsObject->SetFlagWord(KIV::uint32(c.flags));
    }
    manager->Update();
    BehaviourInputVehicle* input = InputOf(bike);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_iChangeCounter, c.counter) << std::hex << c.flags;
    EXPECT_FLOAT_EQ(input->m_Diffuse[3], c.alpha) << std::hex << c.flags;
    // The flag touches the alpha alone; the colour keeps its starting value.
    EXPECT_FLOAT_EQ(input->m_Diffuse[0], 1.0f);
  }
}

}  // namespace

namespace {

// A bike whose pair carries the rider's hands ("Cockpit", fed by a cockpit input) gets that input
// filled from its engine and controls, seen where the bike is; each gear change asks for one shift.
TEST_F(BikeInputFillerTest, ACockpitSubComponentGetsTheEnginesGearSpeedAndControlsWithAShiftAtEachChange) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = WheeledVehicle(2);
  GCLib::GraphicComponentInterface* hands =
      GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, GCLib::CockpitBehaviourInput::kClassId);
  ASSERT_NE(hands, nullptr);
  hands->SetOwnerId(77);
  // The hands must be in the composite before the vehicle is added, because the filler's entry
  // already holds the cockpit input before the first update.
  bike->GetComponentSlot0()->AddChild(hands, KIV::Hash64("Cockpit"));
  manager->AddVehicle(bike);
  manager->AddVehicle(Vehicle(true));
  ASSERT_EQ(filler->GetEntryCount(), 2);
  EXPECT_EQ(filler->GetEntry(1).cockpit, nullptr) << "a bike without hands fills no cockpit input";
  CZL_GraphicsManager::ComponentEntry* entry = manager->FindEntry(hands);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->input, nullptr);
  // The class is checked first because the cast below would accept an input of another class
  // without complaint.
  ASSERT_EQ(entry->input->GetClassId(), GCLib::CockpitBehaviourInput::kClassId);
  auto* cockpit = static_cast<GCLib::CockpitBehaviourInput*>(entry->input);
  EXPECT_EQ(filler->GetEntry(0).cockpit, cockpit);

  CZL_PhysicsComponent& physics = *bike->GetPhysicsComponent();
  Physics::Engine& engine = physics.GetEngine();
  // A round limit that makes the rev light fraction easy to follow: 700 gives 0.7, and 1200 gives
  // 1.2, held at 1.
  engine.m_rpsLimiter = 1000.0f;
  struct Frame {
    int gear;
    float rps, clutch, throttle, brake;
    bool visible, shift;
  };
  // The first frame sets the gear seen; a later change asks for a shift once.
  const Frame frames[] = {{1, 500.0f, 0.0f, 0.8f, 0.0f, true, false},
                          {1, 1200.0f, 0.0f, 1.0f, 0.0f, true, false},
                          {2, 700.0f, 0.6f, 0.4f, 0.0f, true, true},
                          {2, 700.0f, 0.0f, 0.0f, 0.9f, false, false},
                          {1, 400.0f, 0.3f, 0.0f, 0.9f, true, true}};
  // The frames run in order on one input, as each shift request depends on the gear of the frame
  // before. Going 1 to 2 asks for a shift, the next frame in gear 2 must take the request back,
  // and dropping to 1 asks again, so changes down count as well.
  for (const Frame& f : frames) {
    engine.m_sData.iGear = static_cast<std::int8_t>(f.gear);
    engine.m_sData.fRps = f.rps;
    engine.m_sData.clutch = f.clutch;
    physics.m_fThrottle = f.throttle;
    physics.m_fFrontBrake = f.brake;
    physics.m_fSpeed = 12.5f;
    bike->SetVisible(f.visible);
    manager->Update();
    const std::string at = "gear " + std::to_string(f.gear) + " at " + std::to_string(f.rps);
    EXPECT_EQ(cockpit->m_iGear, f.gear) << at;
    EXPECT_EQ(cockpit->m_bShiftRequest, f.shift) << at;
    EXPECT_FLOAT_EQ(cockpit->m_fEngineSpeed, f.rps * Physics::Engine::kRpsToRpm) << at;
    EXPECT_FLOAT_EQ(cockpit->m_fRevLightFraction, std::min(f.rps / 1000.0f, 1.0f)) << at;
    EXPECT_FLOAT_EQ(cockpit->m_fClutch, f.clutch) << at;
    EXPECT_FLOAT_EQ(cockpit->m_fThrottle, f.throttle) << at;
    EXPECT_FLOAT_EQ(cockpit->m_fBrake, f.brake) << at;
    EXPECT_FLOAT_EQ(cockpit->m_fRoadSpeed, 12.5f) << at;
    EXPECT_EQ(cockpit->m_bHide[0], !f.visible) << at;
    EXPECT_EQ(cockpit->m_iViewCount, 1) << at;
  }
}

}  // namespace
