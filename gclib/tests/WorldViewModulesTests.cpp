// The modules that tell the race world about the bikes: the followed bike's box, the wheels' water
// contacts and the player's vegetation bender, built by the graphics manager from its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/WiperItem.h"
#include "gclib/modules/BenderVolumeModule.h"
#include "gclib/modules/CameraObserverModule.h"
#include "gclib/modules/ObjectBox.h"
#include "gclib/modules/RealtimeScreenModule.h"
#include "renderlib/world/Base3dWorld.h"
#include "gclib/modules/WaterInteractionModule.h"
#include "gclib/modules/AttachablePartModule.h"
#include "gclib/modules/HeightMapDeformationModule.h"
#include "gclib/modules/WiperGraphicModule.h"
#include "gclib/component/DetachableItem.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/world/Object.h"
#include "renderlib/afx/ZL_DropManager.h"
#include "renderlib/passes/HeightmapPasses.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using GraphicModule::BenderVolumeModule;
using GraphicModule::CameraObserverModule;
using GraphicModule::WaterInteractionModule;

// The fixture builds a graphics manager from a module file written to a test folder, finds the
// modules under test in it by class id, and makes a game world for them to report to. A test hands
// the world over with SetWorld, makes bikes with Bike, adds them to the manager, sets wheel or
// body state by hand and calls a module's Update, then reads back what reached the world, the
// height-map pass or the drops. Bikes, configs, composites and scene objects stay in the fixture's
// lists until TearDown, so a test may remove a bike from the manager without freeing it.
class WorldViewModulesTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The module classes are registered before the manager is constructed, because the manager
    // creates them from the ClassId values in the file and the lookups below expect to find them
    // at once.
    CameraObserverModule::Register();
    WaterInteractionModule::Register();
    BenderVolumeModule::Register();
    GraphicModule::HeightMapDeformationModule::Register();
    GraphicModule::WiperGraphicModule::Register();
    GraphicModule::AttachablePartModule::Register();
    // The attributes are the numbers the tests count on: widths x3 and lengths x2 for the bender,
    // a 2 s fade, a 0.5 s delay and a squared distance of 25 for the wiper. Changing one here
    // means working out the expected values again in the tests that use it.
    Write("Data/GraphicManager.xml",
          "<GraphicManager>"
          "<Module ClassId=\"0x02A43DCF999C61AA\" Name=\"CameraObserver\"/>"
          "<Module ClassId=\"0xB2136B2CB5ED33E8\" Name=\"WaterInteraction\"/>"
          "<Module ClassId=\"0x520C6D0DCDC6A333\" Name=\"BenderVolume\" m_LengthScale=\"2\" m_WidthScale=\"3\" "
          "m_Offset=\"0,0.5,1\" m_DebugRender=\"true\"/>"
          "<Module ClassId=\"0x48300129CD34CD8F\" Name=\"HeightMapDeformation\"/>"
          "<Module ClassId=\"0x1DFBF0C9BF2C1716\" Name=\"Wiper\" m_FadingTime=\"2\" m_DelayStartWiper=\"0.5\" "
          "m_MaxWiperDuration=\"3\" m_MinDistanceBetweenDrops=\"25\"/>"
          "<Module ClassId=\"0xDB7B2A4D170038C7\" Name=\"AttachablePart\">"
          "<Link Anchor=\"\" ConnectedTo=\"Nothing\"/><Link Anchor=\"PLATE\" ConnectedTo=\"Plate\"/></Module>"
          "</GraphicManager>");
    manager = std::make_unique<CZL_GraphicsManager>(1);
    // FindByClassId returns a general module pointer, so each cast relies on the id and the class
    // named beside it belonging together. The pointers belong to the manager and are dead once
    // TearDown resets it.
    observer = static_cast<CameraObserverModule*>(manager->FindByClassId(GraphicModule::ClassIds::kCameraObserverModule));
    water = static_cast<WaterInteractionModule*>(manager->FindByClassId(GraphicModule::ClassIds::kWaterInteractionModule));
    bender = static_cast<BenderVolumeModule*>(manager->FindByClassId(GraphicModule::ClassIds::kBenderVolumeModule));
    ruts = static_cast<GraphicModule::HeightMapDeformationModule*>(
        manager->FindByClassId(GraphicModule::ClassIds::kHeightMapDeformationModule));
    wiper = static_cast<GraphicModule::WiperGraphicModule*>(manager->FindByClassId(GraphicModule::ClassIds::kWiperGraphicModule));
    parts = static_cast<GraphicModule::AttachablePartModule*>(
        manager->FindByClassId(GraphicModule::ClassIds::kAttachablePartModule));
    world = static_cast<CGameWorld*>(CGameWorld::Create());
  }
  void TearDown() override {
    // The manager lets go of its vehicles and its world and is destroyed first, while everything
    // the modules may still point at is alive. Composites, vehicles, configs, objects and the
    // world follow.
    manager->DetachAll();
    manager->SetWorld(nullptr);
    manager.reset();
    composites.clear();
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    for (CVehicleCfg* c : configs) MemDelete(c);
    for (KIV::CObject3d* o : objects) o->Release();
    world->Release();
    // The buffer controllers are synchronised after the objects and the world have been released,
    // and before the base class clears up.
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    xmltest::XmlFolderTest::TearDown();
  }
  // A bike of `wheels` wheels (none: no physics), its chassis box from (-0.4, 0, -1) to (0.4, 1.2, 1)
  // placed at `at`; without a "Vehicle" child when `withModel` is false.
  CZL_BaseVehicle* Bike(int wheels, bool withModel = true, bool human = false, const float at[3] = nullptr) {
    auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
    if (withModel) {
      auto* sub = static_cast<GCLib::GraphicComponentVehicle*>(GCLib::CreateGraphicComponent(
          GCLib::GraphicComponentVehicle::kClassId, GCLib::BehaviourInputVehicle::kClassId));
      auto* chassis = KIV::NewObject<KIV::CObject3d>("Chassis");
      objects.push_back(chassis);
      const float lo[3] = {-0.4f, 0.0f, -1.0f}, hi[3] = {0.4f, 1.2f, 1.0f};
      chassis->SetLocalBoundingBox(lo, hi);
      float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      // The translation sits in elements 12 to 14 of the flat matrix, so a bike placed at (5, 1,
      // -3) gives the world 5 in element 12 and -3 in element 14.
      if (at != nullptr) m[12] = at[0], m[13] = at[1], m[14] = at[2];
      chassis->SetLocalMatrix(m);
      sub->AddObject3d(chassis, "Chassis");
      const GCLib::GraphicItemObjectDesc desc[] = {{"Chassis", "BODY,CHASSIS", nullptr, 0}};
      sub->CreateGraphicItem("Chassis", desc, 1, "Chassis", GCLib::GraphicItem::kClassId);
      composite->AddChild(sub, KIV::Hash64("Vehicle"));
      // This changes when a model is built, so after a call with `withModel` false it still points
      // at the body of the bike before.
      lastBody = sub;
    }
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    if (wheels > 0) {
      auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
      physics->m_wheels = Physics::Wheel::ConstructArray(static_cast<KIV::uint32>(wheels));
      // The wheel count is kept apart from the array. A test may lower it to make a bike look as
      // if it had fewer wheels, but must not raise it above the number constructed here.
      physics->m_numWheels = static_cast<KIV::uint32>(wheels);
      // The rider is marked twice, in the physics flags here and in the config's flags below. A
      // bike of no wheels has no physics, so for it the config is the one place that says it is
      // the player's.
      physics->m_uiFlags = human ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI;
      v->SetPhysicsComponent(physics);
    }
    auto* config = MemNew<CVehicleCfg>();
    config->Flags = human ? CVehicleCfg::kFlagHuman : 0;
    configs.push_back(config);
    v->SetConfig(config);
    // The vehicle gets a plain pointer; the composite itself is owned by the fixture's list, where
    // composites.back() is the one of the bike made last.
    v->SetGraphicComponent(composite.get());
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  // A wiper item on the last bike's body, sweeping about a pivot object of the same name.
  void AddWiperItem(const char* name) {
    auto* pivot = KIV::NewObject<KIV::CObject3d>(name);
    objects.push_back(pivot);
    lastBody->AddObject3d(pivot, name);
    const GCLib::GraphicItemObjectDesc desc[] = {{name, "WIPER_PIVOT", nullptr, 0}};
    lastBody->CreateGraphicItem(name, desc, 1, "Wipers", GCLib::WiperItem::kClassId);
  }
  // Drops bound to the wiper module, and the player's first wheel on the ground in water at 2 m/s. The
  // test lets go of the drops (BindDrops(nullptr, -1, nullptr)) before they are freed.
  std::unique_ptr<RenderLib::CZL_DropManager> BindDropsAndWetWheel(CZL_BaseVehicle* player) {
    auto drops = std::make_unique<RenderLib::CZL_DropManager>();
    wiper->BindDrops(nullptr, 0, drops.get());
    CZL_PhysicsComponent* physics = player->GetPhysicsComponent();
    physics->GetWheel(0)->m_bOnGround = true;
    physics->GetWheel(0)->m_sContact.m_waterHeight = 0.25f;
    physics->m_fSpeed = 2.0f;
    return drops;
  }
  // Sets the contact point that both the water module and the rut module read. The bike must have
  // physics and more than `wheel` wheels.
  static void Contact(CZL_BaseVehicle* v, KIV::uint32 wheel, float x, float y, float z) {
    v->GetPhysicsComponent()->GetWheel(wheel)->m_sContact.m_positionNoBump = {x, y, z};
  }

  std::unique_ptr<CZL_GraphicsManager> manager;
  CameraObserverModule* observer = nullptr;
  WaterInteractionModule* water = nullptr;
  BenderVolumeModule* bender = nullptr;
  GraphicModule::HeightMapDeformationModule* ruts = nullptr;
  GraphicModule::WiperGraphicModule* wiper = nullptr;
  GraphicModule::AttachablePartModule* parts = nullptr;
  GCLib::GraphicComponentVehicle* lastBody = nullptr;  // the last bike's "Vehicle" child
  CGameWorld* world = nullptr;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  std::vector<CZL_BaseVehicle*> vehicles;
  std::vector<CVehicleCfg*> configs;
  std::vector<KIV::CObject3d*> objects;
};

// Readiness differs by module: the observer and the water module need just the world, while the
// bender also needs a player's bike. The config checks come before SetWorld, which shows that the
// attributes are read when the manager is built.
TEST_F(WorldViewModulesTest, TheManagerBuildsTheModulesFromItsFileAndTheyWaitForTheWorld) {
  ASSERT_NE(observer, nullptr);
  ASSERT_NE(water, nullptr);
  ASSERT_NE(bender, nullptr);
  EXPECT_FALSE(observer->IsReady());
  EXPECT_FALSE(water->IsReady());
  EXPECT_FLOAT_EQ(bender->GetConfig().m_LengthScale, 2.0f);
  EXPECT_FLOAT_EQ(bender->GetConfig().m_WidthScale, 3.0f);
  EXPECT_FLOAT_EQ(bender->GetConfig().m_Offset.z, 1.0f);
  EXPECT_TRUE(bender->GetConfig().m_DebugRender);
  manager->SetWorld(world);
  EXPECT_TRUE(observer->IsReady());
  EXPECT_TRUE(water->IsReady());
  EXPECT_FALSE(bender->IsReady()) << "no player's bike yet";
}

TEST_F(WorldViewModulesTest, TheWorldGetsTheFollowedBikesChassisMatrixBoxAndOccluderFactors) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bare = Bike(2, false);
  const float at[3] = {5.0f, 1.0f, -3.0f};
  CZL_BaseVehicle* bike = Bike(2, true, false, at);
  manager->AddVehicle(bare);
  manager->AddVehicle(bike);
  EXPECT_EQ(observer->GetEntryCount(), 1) << "a bike without a \"Vehicle\" model is not observed";

  // An override naming a bike that has no entry must leave the world untouched, so this is checked
  // while nothing has been handed over yet; after the next update the flag would already be set.
  observer->SetObservedOverride(bare);
  observer->Update(0.0f, 0.016f);
  EXPECT_FALSE(world->IsObservedVehicleSet()) << "following an unobserved bike hands nothing";

  observer->SetObservedOverride(bike);
  observer->Update(0.0f, 0.016f);
  ASSERT_TRUE(world->IsObservedVehicleSet());
  EXPECT_FLOAT_EQ(world->GetObservedMatrix()[12], 5.0f);
  EXPECT_FLOAT_EQ(world->GetObservedMatrix()[14], -3.0f);
  EXPECT_FLOAT_EQ(world->GetObservedBox().GetMax()[1], 1.2f);
  EXPECT_FLOAT_EQ(world->GetObservedBox().GetMin()[2], -1.0f);
  // The CameraObserver element in the file has no attributes for these, so 0.6, 0.7 and the offset
  // (0, -0.4, 0) are the values the module uses by itself.
  EXPECT_FLOAT_EQ(world->GetObservedRadiusScale(), 0.6f);
  EXPECT_FLOAT_EQ(world->GetObservedHeightScale(), 0.7f);
  EXPECT_FLOAT_EQ(world->GetObservedOffset()[0], 0.0f);
  EXPECT_FLOAT_EQ(world->GetObservedOffset()[1], -0.4f);
  EXPECT_FLOAT_EQ(world->GetObservedOffset()[2], 0.0f);

  // The world keeps its own box: bikes coming and going move the observer's list.
  for (int i = 0; i < 20; ++i) manager->AddVehicle(Bike(2));
  // One observed bike and twenty more make 21 entries, and taking out the followed one leaves 20.
  // Its entry is gone by now, so the box read below has to be the world's own copy; a pointer into
  // the list would no longer be good.
  manager->RemoveVehicle(bike);
  EXPECT_EQ(observer->GetEntryCount(), 20);
  EXPECT_FLOAT_EQ(world->GetObservedBox().GetMax()[1], 1.2f);
}

// Entries are reserved when a bike joins but filled afresh in each update. The bike without
// physics reserves four and writes none, and the third bike's contacts follow straight after the
// first's.
TEST_F(WorldViewModulesTest, EveryWheelContactReachesTheWorldWithItsBikesSpeedInBikeOrder) {
  manager->SetWorld(world);
  CZL_BaseVehicle* first = Bike(2);
  CZL_BaseVehicle* noPhysics = Bike(0);
  CZL_BaseVehicle* third = Bike(2);
  for (CZL_BaseVehicle* v : {first, noPhysics, third}) manager->AddVehicle(v);
  ASSERT_EQ(water->GetEntries().size(), 8u) << "two wheels, four reserved without physics, two wheels";
  Contact(first, 0, 1.0f, 2.0f, 3.0f);
  Contact(first, 1, 4.0f, 5.0f, 6.0f);
  Contact(third, 0, 7.0f, 8.0f, 9.0f);
  Contact(third, 1, 10.0f, 11.0f, 12.0f);
  // The speed goes into the fourth component of the points of that bike, so both of the first
  // bike's points carry 12.5 and both of the third's carry 3.
  first->GetPhysicsComponent()->m_fSpeed = 12.5f;
  third->GetPhysicsComponent()->m_fSpeed = 3.0f;
  water->Update(0.0f, 0.016f);

  const std::vector<KIV::GVector4>& got = world->GetWaterInteractionPoints();
  ASSERT_EQ(got.size(), 8u);
  // The points are packed: the third bike lands at 2 and 3, not at 6 and 7 where its reservation
  // would start. The array still has its full size of 8, and the four entries nobody filled are
  // zero.
  const float want[8][4] = {{1, 2, 3, 12.5f}, {4, 5, 6, 12.5f}, {7, 8, 9, 3}, {10, 11, 12, 3},
                            {0, 0, 0, 0},     {0, 0, 0, 0},     {0, 0, 0, 0}, {0, 0, 0, 0}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(got[i].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(got[i].z, want[i][2]) << i;
    EXPECT_FLOAT_EQ(got[i].w, want[i][3]) << i;
  }
}

// Removal gives back as many entries as the bike reserved, including the four of a bike without
// physics: 8 - 4 - 2 = 2. The third bike's second wheel then turns up at index 1, so the bikes
// behind a removed one move down.
TEST_F(WorldViewModulesTest, ARemovedBikeTakesItsEntriesWithItAndIsReadNoMore) {
  manager->SetWorld(world);
  CZL_BaseVehicle* first = Bike(2);
  CZL_BaseVehicle* noPhysics = Bike(0);
  CZL_BaseVehicle* third = Bike(2);
  for (CZL_BaseVehicle* v : {first, noPhysics, third}) manager->AddVehicle(v);
  manager->RemoveVehicle(noPhysics);
  manager->RemoveVehicle(first);
  ASSERT_EQ(water->GetEntries().size(), 2u) << "only the third bike's two wheels";
  Contact(third, 1, 10.0f, 11.0f, 12.0f);
  water->Update(0.0f, 0.016f);
  ASSERT_EQ(world->GetWaterInteractionPoints().size(), 2u);
  EXPECT_FLOAT_EQ(world->GetWaterInteractionPoints()[1].x, 10.0f);
}

// The reservation is made from the wheel count at joining and does not grow. A bike whose count
// rises later must be cut off at its reserved entries, or it would write past the end of the array
// or over the next bike's points.
TEST_F(WorldViewModulesTest, ABikeWithMoreWheelsThanItReservedWritesOnlyItsEntries) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = Bike(3);
  // Three wheels are really constructed, so raising the count again below stays within the wheel
  // array.
  bike->GetPhysicsComponent()->m_numWheels = 1;  // one wheel when it joins, three later
  manager->AddVehicle(bike);
  bike->GetPhysicsComponent()->m_numWheels = 3;
  Contact(bike, 0, 1.0f, 1.0f, 1.0f);
  water->Update(0.0f, 0.016f);
  ASSERT_EQ(world->GetWaterInteractionPoints().size(), 1u);
  EXPECT_FLOAT_EQ(world->GetWaterInteractionPoints()[0].x, 1.0f);
}

// The volume has two parts: half extents and a local centre, which are known as soon as the
// player's bike is added, and a world transform, which Update works out from the physics body and
// hands to the world.
TEST_F(WorldViewModulesTest, ThePlayersBenderVolumeFollowsTheBodyAndIsHandedEveryFrame) {
  manager->SetWorld(world);
  manager->AddVehicle(Bike(2));
  EXPECT_EQ(bender->GetVehicle(), nullptr) << "only the local player's bike";
  CZL_BaseVehicle* player = Bike(2, true, true);
  manager->AddVehicle(player);
  ASSERT_EQ(bender->GetVehicle(), player);
  ASSERT_TRUE(bender->IsReady());
  // Box 0.8 x 1.2 x 2 with widths x3 and lengths x2, halved; centre (0, 0.6, 0) + (0, 0.5, 1).
  EXPECT_FLOAT_EQ(bender->GetHalfExtents()[0], 1.2f);
  // The height takes no scale: 1.2 / 2 = 0.6. The width gives 0.8 x 3 / 2 = 1.2 and the length 2 x
  // 2 / 2 = 2.
  EXPECT_FLOAT_EQ(bender->GetHalfExtents()[1], 0.6f);
  EXPECT_FLOAT_EQ(bender->GetHalfExtents()[2], 2.0f);
  EXPECT_FLOAT_EQ(bender->GetLocalCentre().y, 1.1f);
  EXPECT_FLOAT_EQ(bender->GetLocalCentre().z, 1.0f);

  // The body turned a quarter about Y at (10, 0, 20), its centre of mass 0.5 m up.
  CZL_PhysicsComponent* physics = player->GetPhysicsComponent();
  physics->m_reference.m_position = {10.0f, 0.0f, 20.0f};
  physics->m_reference.m_pose = KIV::GMatrix::IDENTITY;
  // Each row of the pose is the image of one local axis: local X goes to world -Z and local Z to
  // world +X. The Y row keeps its identity value, as the turn is about Y.
  physics->m_reference.m_pose.m[0][0] = 0.0f;
  physics->m_reference.m_pose.m[0][2] = -1.0f;
  physics->m_reference.m_pose.m[2][0] = 1.0f;
  physics->m_reference.m_pose.m[2][2] = 0.0f;
  // The body's position is that of its centre of mass, so this offset is taken off again to reach
  // the model's origin. It lies along the turning axis, so the quarter turn does not change it.
  physics->m_vCM = {0.0f, 0.5f, 0.0f};
  bender->Update(0.0f, 0.016f);
  const CGameWorld::BenderVolume& volume = world->GetBenderVolume();
  EXPECT_TRUE(volume.enabled);
  // The scale handed to the world is the half extent, not the full length of 4.
  EXPECT_FLOAT_EQ(volume.scale[2], 2.0f);
  // Element 2 of the flat transform is row 0, column 2 of the pose, the -1 set above.
  EXPECT_FLOAT_EQ(volume.transform[2], -1.0f) << "the body's rotation rows";
  // (10, 0, 20) - (0, 0.5, 0) + R (0, 1.1, 1) with R's z row (1, 0, 0).
  EXPECT_FLOAT_EQ(volume.transform[12], 11.0f);
  // Height: 0 for the body, less 0.5 for the centre of mass, plus 1.1 for the local centre, is
  // 0.6. The local centre's 1 m along Z has turned into 1 m along X, which is why X is 11 and Z
  // stays at 20.
  EXPECT_FLOAT_EQ(volume.transform[13], 0.6f);
  EXPECT_FLOAT_EQ(volume.transform[14], 20.0f);
}

// The bender looks for the player again in Update while it has none, so a flag set after joining
// is enough. The config's flag stays 0 throughout, so the physics flags alone can mark the player.
TEST_F(WorldViewModulesTest, ABikeMarkedAsThePlayersAfterItJoinedIsTakenAtTheNextUpdate) {
  manager->SetWorld(world);
  CZL_BaseVehicle* player = Bike(2);
  manager->AddVehicle(player);
  bender->Update(0.0f, 0.016f);
  EXPECT_EQ(bender->GetVehicle(), nullptr);
  // Both flags together must be refused: the human flag counts only when the AI flag is clear.
  player->GetPhysicsComponent()->m_uiFlags = CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagAI;
  bender->Update(0.0f, 0.016f);
  EXPECT_EQ(bender->GetVehicle(), nullptr) << "a rider the AI drives is not the player";
  player->GetPhysicsComponent()->m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
  bender->Update(0.0f, 0.016f);
  EXPECT_EQ(bender->GetVehicle(), player);
  // The update that finds the bike also hands over its volume, with no frame in between; 1.2 is
  // the same half width as in the test above.
  EXPECT_TRUE(world->GetBenderVolume().enabled);
  EXPECT_FLOAT_EQ(world->GetBenderVolume().scale[0], 1.2f);
  manager->RemoveVehicle(player);
  EXPECT_EQ(bender->GetVehicle(), nullptr);
}

// With no body to follow there is no transform to give. The module still has to write an inactive
// volume each time, because the world would otherwise go on using the last one it was given.
TEST_F(WorldViewModulesTest, WithoutPhysicsThePlayersVolumeIsInactiveWithUnitExtents) {
  manager->SetWorld(world);
  CZL_BaseVehicle* player = Bike(0, true, true);
  manager->AddVehicle(player);
  // The world is filled with values that differ from the expected ones, so the checks below pass
  // only if Update really writes over them.
  CGameWorld::BenderVolume stale;
  stale.enabled = true;
  stale.scale[0] = 7.0f;
  world->SetBenderVolume(stale);
  bender->Update(0.0f, 0.016f);
  EXPECT_FALSE(world->GetBenderVolume().enabled);
  EXPECT_FLOAT_EQ(world->GetBenderVolume().scale[0], 1.0f);
  EXPECT_FLOAT_EQ(world->GetBenderVolume().transform[12], 0.0f);
}

// ---- ruts, drops and wipers, parts that come off ------------------------------------------------

// A wheel on the ground draws its rut; in the air its brush lifts; a landing beyond the longest step
// lifts it again rather than drawing a long stroke; a move under the shortest step adds nothing.
TEST_F(WorldViewModulesTest, EachWheelsRutBrushFollowsItOnTheGroundAndLiftsOffIt) {
  manager->SetWorld(world);
  CZL_BaseVehicle* first = Bike(2);
  manager->AddVehicle(first);
  ruts->Update(0.0f, 0.016f);
  EXPECT_EQ(ruts->GetBrushCount(), 0) << "no height-map pass: nothing to draw with";
  RenderLib::HeightmapGenRenderSectionGPU pass;
  // Brushes belong to the pass, so there are none before a section is set, and the wheels get
  // theirs in the next Update rather than here.
  ruts->SetSection(&pass);
  ASSERT_TRUE(ruts->IsReady());
  ruts->Update(0.0f, 0.016f);
  ASSERT_EQ(ruts->GetBrushCount(), 2);
  // A bike that joins after the first update gets its own brushes, not the first bike's.
  CZL_BaseVehicle* later = Bike(2);
  manager->AddVehicle(later);
  ruts->Update(0.0f, 0.016f);
  ASSERT_EQ(ruts->GetBrushCount(), 4);
  EXPECT_EQ(pass.GetDeformator().GetBrushCount(), 4);

  // Brushes are numbered by bike and then by wheel: 0 and 1 are the first bike's, 2 and 3 the
  // later one's. The later bike's wheel 1 therefore draws with brush 3.
  Physics::Wheel* rear = later->GetPhysicsComponent()->GetWheel(1);
  rear->m_width = 0.2f;
  // The load gives the depth: 2250 comes out as 0.5 below, so the normaliser in force without
  // world settings is 4500.
  rear->m_fLoad = 2250.0f;
  KIV::Brush* brush = ruts->GetBrush(3);
  // One frame of the wheel and the totals expected after it. Points and strokes add up over the
  // whole table, so the rows depend on their order.
  struct Step {
    float x;
    bool ground;
    int points, strokes;
    bool down;
  };
  const Step steps[] = {
      {0.0f, true, 1, 1, true},    // lands: the stroke starts
      {0.05f, true, 1, 1, true},   // under the shortest step (0.1 m): nothing
      {1.0f, true, 2, 1, true},    // a step: the stroke goes on
      {1.0f, false, 2, 1, false},  // in the air: lifted
      {2.0f, true, 3, 2, true},    // lands: a new stroke
      {9.0f, true, 3, 2, false},   // 7 m in one frame (the longest step is 5 m): lifted
      {9.5f, true, 4, 3, true},    // and down again where it is
  };
  // The last row lands 7.5 m from the last point drawn, at x 2, and still starts a stroke: a
  // lifted brush is not held to the longest step from that point. The lifting frame at x 9 adds no
  // point of its own.
  for (const Step& step : steps) {
    rear->m_bOnGround = step.ground;
    rear->m_sContact.m_positionNoBump = {step.x, 0.0f, 4.0f};
    ruts->Update(0.0f, 0.016f);
    EXPECT_EQ(brush->GetPointCount(), step.points) << "at x " << step.x;
    EXPECT_EQ(brush->GetStrokeCount(), step.strokes) << "at x " << step.x;
    EXPECT_EQ(brush->IsOnGround(), step.down) << "at x " << step.x;
  }
  EXPECT_FLOAT_EQ(brush->GetPosition()[0], 9.5f);
  // The brush works on the ground plane, so its second coordinate is the contact's Z, here 4, and
  // the height is left out.
  EXPECT_FLOAT_EQ(brush->GetPosition()[1], 4.0f);
  EXPECT_FLOAT_EQ(brush->GetLastPoint().width, 0.1f) << "half the tyre's width";
  EXPECT_FLOAT_EQ(brush->GetLastPoint().depth, 0.5f) << "the load over the normaliser";
  // The other three wheels are never put on the ground, so their brushes must stay empty; a point
  // in one of them would mean that wheels and brushes had been mixed up.
  for (int other : {0, 1, 2}) EXPECT_EQ(ruts->GetBrush(other)->GetPointCount(), 0) << other;

  // The world's own settings: a longer step allowed and a smaller normaliser (the depth stays in [-1, 1]).
  CGameWorld::TerrainDeformationSettings settings;
  settings.maxDistance = 20.0f;
  settings.normaliser = 1000.0f;
  world->SetTerrainDeformationSettings(&settings);
  // From 9.5 to 19 is 9.5 m, which is beyond the usual 5 m but within the 20 m now allowed, so the
  // stroke goes on with a fifth point. The depth would be 2250 / 1000 = 2.25 and is cut to 1.
  rear->m_sContact.m_positionNoBump = {19.0f, 0.0f, 4.0f};
  ruts->Update(0.0f, 0.016f);
  EXPECT_TRUE(brush->IsOnGround());
  EXPECT_EQ(brush->GetPointCount(), 5);
  EXPECT_FLOAT_EQ(brush->GetLastPoint().depth, 1.0f);
  // The pass is a local of this test and ends before TearDown destroys the module, so the module
  // has to let go of it here.
  ruts->SetSection(nullptr);
  EXPECT_EQ(ruts->GetBrushCount(), 0) << "the brushes went with their pass";
}

// A source whose value and availability are set separately, so a test can hold a value ready while
// the race does not offer it yet.
struct FakeDeformationSource : GraphicModule::IDeformationDataSource {
  float GetValue() override { return value; }
  bool IsAvailable() override { return available; }
  float value = 0.0f;
  bool available = false;
};

// The module asks its source in each Update until it is available, hands the value over once and
// then stops. No world and no bike are set here, so this path depends on neither of them.
TEST_F(WorldViewModulesTest, TheRacesTrackDeformationReachesThePassOnceAndOnlyWhenTheRaceHasIt) {
  RenderLib::HeightmapGenRenderSectionGPU pass;
  ruts->SetSection(&pass);
  auto owned = std::make_unique<FakeDeformationSource>();
  // The module takes ownership of the source in the next line. The plain pointer is kept so that
  // the test can go on changing it, and is good as long as the module holds the source.
  FakeDeformationSource* source = owned.get();
  ruts->SetDataSource(std::move(owned));
  source->value = 0.4f;
  for (int i = 0; i < 3; ++i) ruts->Update(0.0f, 0.016f);
  EXPECT_EQ(ruts->GetHandedDeformation(), GraphicModule::HeightMapDeformationModule::kNotHanded) << "no element yet";
  EXPECT_FLOAT_EQ(pass.GetManager().GetHeightMapDeformRange(), 0.0f);
  source->available = true;
  ruts->Update(0.0f, 0.016f);
  EXPECT_FLOAT_EQ(ruts->GetHandedDeformation(), 0.4f);
  // The pass gets the value negated, while the module remembers it as it came: 0.4 from the source
  // is -0.4 in the pass.
  EXPECT_FLOAT_EQ(pass.GetManager().GetHeightMapDeformRange(), -0.4f);
  source->value = 0.9f;
  ruts->Update(0.0f, 0.016f);
  EXPECT_FLOAT_EQ(pass.GetManager().GetHeightMapDeformRange(), -0.4f) << "handed once";
  // A race that has no such element never hands it.
  GraphicModule::DeformationDataSource none(nullptr);
  // A source made without an element reports itself unavailable, and its value is a plain 0 rather
  // than a read through null.
  EXPECT_FALSE(none.IsAvailable());
  EXPECT_FLOAT_EQ(none.GetValue(), 0.0f);
  ruts->SetSection(nullptr);
}

// The player's wheels throw water up: drops at once, the wiper after its delay; the drops fade over
// the fading time and their pass goes off, and a sweep that has begun still finishes.
TEST_F(WorldViewModulesTest, WaterThrownUpBringsDropsThatFadeAndTheWiperSweepsThem) {
  manager->SetWorld(world);
  manager->AddVehicle(Bike(2));
  CZL_BaseVehicle* player = Bike(2, true, true);
  AddWiperItem("Wiper");
  manager->AddVehicle(player);
  ASSERT_EQ(wiper->GetVehicle(), player) << "the local player's vehicle only";
  ASSERT_EQ(wiper->GetWiperCount(), 1);
  GCLib::WiperItem* item = wiper->GetWiper(0).item;
  ASSERT_NE(item->GetPivot(), nullptr) << "set up when collected";
  // The angle runs to 1 radian at 2 per second, so it takes 0.5 s out and 0.5 s back, followed by
  // a pause of 0.5 s.
  item->SetSweep(1.0f, 2.0f, 0.5f, true);
  EXPECT_FALSE(wiper->IsReady()) << "no drops bound";
  const auto drops = BindDropsAndWetWheel(player);
  ASSERT_TRUE(wiper->IsReady());

  CZL_PhysicsComponent* physics = player->GetPhysicsComponent();
  EXPECT_FLOAT_EQ(wiper->ComputeEmission(), 0.65f);
  physics->GetWheel(0)->m_bOnGround = false;
  EXPECT_FLOAT_EQ(wiper->ComputeEmission(), 0.0f) << "in the air";
  physics->GetWheel(0)->m_bOnGround = true;

  float t = 0.0f;
  const float dt = 0.1f;
  wiper->Update(t, dt);
  EXPECT_TRUE(wiper->AreDropsActive());
  // The update that starts a burst asks for the whole emission with full visibility and all
  // sixteen mask bits set. The following updates ask for a splash of 0, so the drops are not added
  // again each frame.
  EXPECT_FLOAT_EQ(drops->m_fRequestedSplash, 0.65f);
  EXPECT_EQ(drops->m_RequestedMask, 0xFFFFu);
  EXPECT_FLOAT_EQ(drops->m_fRequestedVisibility, 1.0f);
  EXPECT_FALSE(wiper->IsWiping()) << "before the delay";
  // The wheel leaves the water so that no second burst can begin, and the fade can be timed from
  // the first one alone.
  physics->GetWheel(0)->m_sContact.m_waterHeight = 0.0f;
  // The drops are wiped by the wiper's blade, which sweeps out and back with it.
  ASSERT_EQ(wiper->GetBladeCount(), 1);
  EXPECT_EQ(drops->GetWiper(0), &wiper->GetBlade(0));
  EXPECT_EQ(drops->GetWiper(1), nullptr);
  EXPECT_EQ(wiper->GetBlade(0).item, item);
  bool wiped = false, ended = false, out = false, back = false;
  while (t < 4.0f) {
    t += dt;
    // The angle is noted before the update, so the blade's direction can be compared with the way
    // the item really moved in this frame.
    const float before = item->m_fAngle;
    wiper->Update(t, dt);
    EXPECT_EQ(wiper->GetBlade(0).angle, item->m_fAngle);
    if (item->m_fAngle > before) out = out || wiper->GetBlade(0).direction > 0.0f;
    if (item->m_fAngle < before) back = back || wiper->GetBlade(0).direction < 0.0f;
    if (wiper->IsWiping()) {
      wiped = true;
      EXPECT_GT(t, 0.5f) << "the wiper waits for its delay";
      EXPECT_FLOAT_EQ(drops->m_fRequestedSplash, 0.0f) << "one burst of new drops";
    }
    // Checked once, in the first frame without drops. The tolerance of 0.11 s is one step of 0.1 s
    // and a little for rounding. The loop runs on to 4 s because the sweep may still be under way
    // when the drops have faded.
    if (!ended && !wiper->AreDropsActive()) {
      ended = true;
      EXPECT_NEAR(t, 2.0f, 0.11f) << "faded over the fading time";
      EXPECT_EQ(drops->m_RequestedMask, 0u);
      EXPECT_TRUE(drops->m_bReset);
    }
  }
  EXPECT_TRUE(wiped);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(out);
  EXPECT_TRUE(back);
  EXPECT_TRUE(wiper->GetBlade(0).active);
  EXPECT_FALSE(wiper->IsWiping());
  EXPECT_FLOAT_EQ(item->m_fAngle, 0.0f) << "the sweep went back to rest";

  // Still in the water, a new burst begins only once the bike is 5 m (25 squared) from the last one's start.
  physics->GetWheel(0)->m_sContact.m_waterHeight = 0.25f;
  wiper->Update(t += dt, dt);
  // The bike has not moved since the first burst, yet a new one begins: the distance counts only
  // while drops are still active, and the earlier ones have ended.
  ASSERT_TRUE(wiper->AreDropsActive());
  physics->m_reference.m_position = {3.0f, 0.0f, 0.0f};
  // The distances are compared squared: 3 m gives 9, below 25, so the burst goes on, and 6 m gives
  // 36, above 25, so a new one starts.
  wiper->Update(t += dt, dt);
  EXPECT_FLOAT_EQ(drops->m_fRequestedSplash, 0.0f) << "3 m: the same burst";
  physics->m_reference.m_position = {6.0f, 0.0f, 0.0f};
  wiper->Update(t += dt, dt);
  EXPECT_FLOAT_EQ(drops->m_fRequestedSplash, 0.65f) << "6 m: a new burst";
  // Once the player's vehicle goes, the drops are wiped by no blade.
  manager->RemoveVehicle(player);
  EXPECT_EQ(drops->GetWiper(0), nullptr);
  EXPECT_EQ(wiper->GetBladeCount(), 0);
  wiper->BindDrops(nullptr, -1, nullptr);  // the test's drops go first
}

// Wipers and blades behave differently on removal. The wiper list closes up, while the blades keep
// their places, because the drops hold pointers to the individual blades.
TEST_F(WorldViewModulesTest, AWiperItemItsBodyRemovesIsLetGoWhileTheOtherKeepsSweeping) {
  manager->SetWorld(world);
  CZL_BaseVehicle* player = Bike(2, true, true);
  AddWiperItem("Left");
  AddWiperItem("Right");
  manager->AddVehicle(player);
  ASSERT_EQ(wiper->GetWiperCount(), 2);
  ASSERT_EQ(wiper->GetBladeCount(), 2);
  for (int i = 0; i < 2; ++i) wiper->GetWiper(i).item->SetSweep(1.0f, 2.0f, 0.0f, true);
  const auto drops = BindDropsAndWetWheel(player);

  float t = 0.0f;
  const float dt = 0.1f;
  while (!wiper->IsWiping() && t < 2.0f) wiper->Update(t += dt, dt);
  ASSERT_TRUE(wiper->IsWiping());
  // The second item is noted before the removal, as it moves from index 1 to index 0 in the wiper
  // list afterwards.
  GCLib::WiperItem* kept = wiper->GetWiper(1).item;
  ASSERT_TRUE(lastBody->RemoveGraphicItem(wiper->GetWiper(0).item->GetId()));
  const float before = kept->m_fAngle;
  wiper->Update(t += dt, dt);
  ASSERT_EQ(wiper->GetWiperCount(), 1) << "the removed item is freed and must not be swept";
  EXPECT_EQ(wiper->GetWiper(0).item, kept);
  // Blade 0 is emptied in place and blade 1 still belongs to the kept item, although that item is
  // now wiper 0. Code that matches the two lists by index would go wrong here.
  EXPECT_EQ(wiper->GetBlade(0).item, nullptr);
  EXPECT_FALSE(wiper->GetBlade(0).active) << "the drops would still wipe with and draw the removed blade";
  EXPECT_EQ(wiper->GetBlade(1).item, kept);
  EXPECT_NE(kept->m_fAngle, before) << "the other wiper still sweeps";
  EXPECT_EQ(wiper->GetBlade(1).angle, kept->m_fAngle);

  // The kept blade follows the item's sweep, not the one taken when it was collected.
  kept->SetSweep(1.0f, 2.0f, 0.0f, false);
  wiper->Update(t += dt, dt);
  EXPECT_FALSE(wiper->GetBlade(1).active);
  wiper->BindDrops(nullptr, -1, nullptr);
}

// The module is not told that the body has left the vehicle. It has to find out in Update, before
// it touches an item, since the items may have been freed along with their body.
TEST_F(WorldViewModulesTest, TheBodyGoingBeforeTheVehicleTakesItsWipersAndBladesWithIt) {
  manager->SetWorld(world);
  CZL_BaseVehicle* player = Bike(2, true, true);
  AddWiperItem("Left");
  manager->AddVehicle(player);
  ASSERT_EQ(wiper->GetWiperCount(), 1);
  wiper->GetWiper(0).item->SetSweep(1.0f, 2.0f, 0.0f, true);
  const auto drops = BindDropsAndWetWheel(player);
  wiper->Update(0.1f, 0.1f);
  // The blade is active 0.1 s in, well before the 0.5 s delay, so this flag follows the item's
  // sweep setting and does not mean that wiping has begun.
  ASSERT_TRUE(wiper->GetBlade(0).active);

  // The body is its own resource's: it is taken out of the vehicle, which stays, and may be freed
  // (here it stays alive so that the graphics manager, which still knows it, can let it go).
  ASSERT_TRUE(composites.back()->RemoveChild(lastBody->GetOwnerId()));
  wiper->Update(0.2f, 0.1f);
  EXPECT_EQ(wiper->GetWiperCount(), 0) << "a wiper of a body the vehicle no longer holds is gone";
  EXPECT_EQ(wiper->GetBlade(0).item, nullptr);
  EXPECT_FALSE(wiper->GetBlade(0).active);
  wiper->BindDrops(nullptr, -1, nullptr);
  composites.back()->AddChild(lastBody, KIV::Hash64("Vehicle"));  // the vehicle's again, to free it
}

// The fade must not divide by its time when that is 0: the intensity goes straight to 0 and the
// drops end in the same update that would have started them. The wheel is set deep in water at
// speed, so a missing emission is not the reason.
TEST_F(WorldViewModulesTest, AFadingTimeOfZeroEndsTheDropsAtOnce) {
  Write("Data/GraphicManager.xml",
        "<GraphicManager><Module ClassId=\"0x1DFBF0C9BF2C1716\" Name=\"Wiper\" m_FadingTime=\"0\" m_SpeedEmissionFactor=\"x\"/>"
        "</GraphicManager>");
  // A second manager reads the file just written over; the fixture's own manager was built from
  // the earlier text and keeps its settings.
  CZL_GraphicsManager other(1);
  auto* module = static_cast<GraphicModule::WiperGraphicModule*>(other.FindByClassId(GraphicModule::ClassIds::kWiperGraphicModule));
  ASSERT_NE(module, nullptr);
  EXPECT_FLOAT_EQ(module->GetConfig().m_SpeedEmissionFactor, 1.3f) << "not a number: the default";
  CZL_BaseVehicle* player = Bike(2, true, true);
  module->AddVehicle(player);
  RenderLib::CZL_DropManager drops;
  module->BindDrops(nullptr, 0, &drops);
  player->GetPhysicsComponent()->GetWheel(1)->m_bOnGround = true;
  player->GetPhysicsComponent()->GetWheel(1)->m_sContact.m_waterHeight = 1.0f;
  player->GetPhysicsComponent()->m_fSpeed = 10.0f;
  module->Update(0.0f, 0.016f);
  EXPECT_FALSE(module->AreDropsActive());
  EXPECT_FLOAT_EQ(module->GetIntensity(), 0.0f);
  module->RemoveVehicle(player);
}

// A physics body standing in for a part that came off.
struct LoosePart : Physics::Object {
  void GetMatrix(KIV::GMatrix& out) const override { out = pose; }
  KIV::GMatrix pose = KIV::GMatrix::IDENTITY;
};

// A link joins two names: its Anchor is matched with an item's group, \"PLATE\", and its
// ConnectedTo with a part's id, \"Plate\". The item follows the part's physics body once the part
// is off.
TEST_F(WorldViewModulesTest, ADetachableItemFollowsItsPartOnceItComesOffAndAMissingPartIsLookedForAgain) {
  EXPECT_EQ(parts->GetLinkCount(), 1) << "a link without its anchor is skipped";
  CZL_BaseVehicle* bike = Bike(2);
  KIV::CObject3d* plateObject = nullptr;
  for (const char* name : {"Anchor0", "Plate0", "Guard0"}) {
    auto* object = KIV::NewObject<KIV::CObject3d>(name);
    objects.push_back(object);
    lastBody->AddObject3d(object, name);
    // The plate's object is kept because its matrix is what shows, at the end, that the item
    // followed its part.
    if (std::string(name) == "Plate0") plateObject = object;
  }
  const GCLib::GraphicItemObjectDesc plate[] = {{"Anchor0", "Anchor", nullptr, 0}, {"Plate0", "Dummy", nullptr, 0}};
  const GCLib::GraphicItemObjectDesc guard[] = {{"Anchor0", "Anchor", nullptr, 0}, {"Guard0", "Dummy", nullptr, 0}};
  lastBody->CreateGraphicItem("NumberPlate", plate, 2, "PLATE", GCLib::DetachableItem::kClassId);
  lastBody->CreateGraphicItem("Mudguard", guard, 2, "GUARD", GCLib::DetachableItem::kClassId);
  manager->AddVehicle(bike);
  EXPECT_EQ(parts->GetObserverCount(), 2) << "every detachable item listens";
  ASSERT_EQ(parts->GetAttachmentCount(), 1) << "only the item carrying a link's anchor follows a part";
  // This is a reference to the module's own record, so the part filled in by a later Update can be
  // seen through it.
  const auto& attachment = parts->GetAttachment(0);
  EXPECT_EQ(attachment.part, nullptr) << "the vehicle has not made it yet";
  auto* item = attachment.item;
  ASSERT_TRUE(item->Setup());
  parts->Update(0.0f, 0.016f);
  EXPECT_EQ(attachment.part, nullptr);

  CZL_PhysicsComponent* physics = bike->GetPhysicsComponent();
  auto* part = MemNew<Physics::DetachablePart>(nullptr, nullptr, nullptr, &physics->GetDetachablePartPublisher());
  part->m_id = CObjectId("Plate");
  // The part is added after the vehicle has joined. An attachment whose part is null searches this
  // list again in Update, so the order in which vehicle and parts are made does not matter.
  physics->m_detachableParts.PushBack(part);
  parts->Update(0.0f, 0.016f);
  EXPECT_EQ(attachment.part, part) << "looked for again";
  EXPECT_FALSE(item->IsDetached());

  auto* body = MemNew<LoosePart>();
  body->pose.m[3][0] = 3.0f;
  body->pose.m[3][2] = 7.0f;
  // The part gets its loose body and is marked as off before the observers are notified, so
  // whoever reacts to the event finds the part in its final state.
  part->m_body = body;
  part->m_attached = false;
  physics->GetDetachablePartPublisher().Notify([](Physics::DetachablePartObserver& o) { o.OnPartDetached(CObjectId("Plate")); });
  // The event names one part but goes to each observer of the publisher, so the count rises for
  // the mudguard too, which has no link and no attachment.
  EXPECT_EQ(parts->GetDetachedCount(), 2) << "both items' observers heard it";
  parts->Update(0.0f, 0.016f);
  EXPECT_TRUE(item->IsDetached());
  // Update places the object from the part's pose, and the matrix is read after the buffers are
  // synchronised. Row 3 of the pose is the translation, so m[3][0] arrives in element 12 and
  // m[3][2] in element 14.
  item->Update(KIV::GMatrix::IDENTITY);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_FLOAT_EQ(plateObject->GetLocalMatrix()[12], 3.0f) << "the plate at its part";
  EXPECT_FLOAT_EQ(plateObject->GetLocalMatrix()[14], 7.0f);

  manager->RemoveVehicle(bike);
  EXPECT_EQ(parts->GetAttachmentCount(), 0);
  EXPECT_EQ(parts->GetObserverCount(), 0);
}

// The box is chosen in order: the object's own, then that of its meshes, then an empty one. A null
// object also gives an empty box, so callers can test IsEmpty instead of checking the pointer.
TEST(ObjectLocalBox, AModelWithoutABoxOfItsOwnIsBoundByItsLevelMeshes) {
  auto* object = KIV::NewObject<KIV::CObject3d>("Chassis");
  EXPECT_TRUE(GraphicModule::ObjectLocalBox(object).IsEmpty());
  EXPECT_TRUE(GraphicModule::ObjectLocalBox(nullptr).IsEmpty());
  auto* mesh = KIV::NewObject<KIV::CMesh>("Body", 10u);
  const float lo[3] = {-0.4f, 0.25f, -1.05f}, hi[3] = {0.4f, 1.2f, 1.05f};
  mesh->GetBoundingBox().Set(lo, hi);
  object->SetMesh(mesh);
  const KIV::CAABoundingBox fromMesh = GraphicModule::ObjectLocalBox(object);
  ASSERT_FALSE(fromMesh.IsEmpty());
  EXPECT_FLOAT_EQ(fromMesh.GetMin()[1], 0.25f);
  EXPECT_FLOAT_EQ(fromMesh.GetMax()[2], 1.05f);
  // A box of the object's own comes first.
  const float ownLo[3] = {-1, -1, -1}, ownHi[3] = {1, 1, 1};
  object->SetLocalBoundingBox(ownLo, ownHi);
  EXPECT_FLOAT_EQ(GraphicModule::ObjectLocalBox(object).GetMax()[2], 1.0f);
  mesh->Release();
  object->Release();
}

}  // namespace

namespace {

// The scale is one over the columns and one over the rows of the grid: six cameras in 2 x 3 give
// 0.5 and 0.333. No cameras count as one, which also avoids dividing by 0.
TEST(RealtimeScreenModule, TheScreensPictureIsScaledToTheSplitScreenGrid) {
  struct Case {
    int cameras;
    float columns, rows;
  };
  // One camera: no split; three: 3 x 1 (2 does not divide 3); four: 2 x 2; two: 1 x 2.
  for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 1, 2}, Case{3, 3, 1}, Case{4, 2, 2}, Case{6, 2, 3}}) {
    // Filled with -1 so that a component ComputeScale leaves unwritten shows up, the last two
    // included, which must be 0.
    float scale[4] = {-1, -1, -1, -1};
    GraphicModule::RealtimeScreenModule::ComputeScale(c.cameras, scale);
    EXPECT_FLOAT_EQ(scale[0], 1.0f / c.columns) << c.cameras;
    EXPECT_FLOAT_EQ(scale[1], 1.0f / c.rows) << c.cameras;
    EXPECT_EQ(scale[2], 0.0f);
    EXPECT_EQ(scale[3], 0.0f);
  }
}

// Having a world is not enough for this module: the world must also have the screen pass. Without
// it, Update has to do nothing and leave the applied state at 0.
TEST(RealtimeScreenModule, AWorldWithoutTheScreenPassLeavesTheModuleNotReady) {
  GraphicModule::RealtimeScreenModule module;
  EXPECT_FALSE(module.IsReady());
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("NoScreens");
  module.SetWorld(world);
  EXPECT_FALSE(module.IsReady());
  module.Update(0.0f, 0.016f);  // nothing bound: nothing happens
  EXPECT_EQ(module.GetAppliedState(), 0);
  world->Release();
}

}  // namespace

namespace {

// A 60-degree wiper at speed 2 with a pause of 1 s: up to 60 degrees at 0.5236 s, back at 1.0472 s,
// at rest until 2.047 s, then the next sweep.
TEST(WiperSweep, TheBladeRisesFallsAndRestsForItsPause) {
  auto* pivot = KIV::NewObject<KIV::CObject3d>("Pivot");
  {
    // The wiper lives in an inner block so that it is gone before the buffers are synchronised and
    // the pivot it turns is released.
    GCLib::WiperItem wiper;
    wiper.AddObject(pivot, "WIPER_PIVOT", nullptr, 0);
    ASSERT_TRUE(wiper.Setup());
    // 60 degrees is 1.0472 radians, and at 2 radians per second the blade needs 0.5236 s for each
    // way.
    const float max = 60.0f * 3.14159265f / 180.0f;
    wiper.SetSweep(max, 2.0f, 1.0f, true);
    struct Step {
      float until, angle;
    };
    float t = 0.0f;
    // The last row is 0.1 s into the second sweep: the pause ends at 2.047 s, and 0.1 s at speed 2
    // makes 0.2 radians.
    for (const Step& step : {Step{0.5236f, 1.0472f}, Step{1.0472f, 0.0f}, Step{1.5f, 0.0f}, Step{2.0f, 0.0f}, Step{2.147f, 0.2f}}) {
      // The small margin stops rounding in t from causing one more tiny step.
      while (t + 1e-4f < step.until) {
        // The last step is shortened to end exactly at the row's time. A full step moves the blade
        // about 0.0033 radians, well inside the tolerance of 0.01.
        const float dt = std::min(1.0f / 600.0f, step.until - t);
        wiper.Advance(dt);
        t += dt;
      }
      EXPECT_NEAR(wiper.m_fAngle, step.angle, 0.01f) << "at " << step.until << " s";
    }
    // A speed of 0 would sweep for ever: the blade stays where it is.
    wiper.SetSweep(max, 0.0f, 1.0f, true);
    // The blade is part-way through a sweep here, at about 0.2 radians, so staying put cannot be
    // confused with resting at 0. The value holds through the later SetSweep too, which changes
    // the settings but not the angle.
    const float held = wiper.m_fAngle;
    for (int i = 0; i < 100; ++i) wiper.Advance(0.05f);
    EXPECT_FLOAT_EQ(wiper.m_fAngle, held);
    // An inactive wiper does not move either.
    wiper.SetSweep(max, 2.0f, 1.0f, false);
    wiper.Advance(0.3f);
    EXPECT_FLOAT_EQ(wiper.m_fAngle, held);
  }
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  pivot->Release();
}

}  // namespace
