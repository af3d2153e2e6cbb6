// The rider input filler: which vehicles get an entry, and what a fill copies from the bike's
// physics into the rider's input.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/modules/RiderInputFiller.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"
#include "kiv/core/Singleton.h"
#include "physics/pilot/Rider.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/world/Object.h"

namespace {

using GCLib::RiderBehaviourInput;

// Gives each test a graphics manager with one filler module, a world with one camera, and helpers
// that build vehicles. Ownership is split: the manager owns the filler, composites own the graphic
// components, and vehicles holds raw pointers that TearDown frees.
class RiderInputFillerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The module file has to be written before the manager is made, because the filler is looked
    // up in the manager straight after its construction.
    Write("Data/GraphicManager.xml", R"(<GraphicManager><Module ClassId="0x2C53ADBD140F95FE" Name="RiderInputFiller"/></GraphicManager>)");
    manager = std::make_unique<CZL_GraphicsManager>(1);
    filler = static_cast<GraphicModule::RiderInputFiller*>(manager->FindByClassId(GraphicModule::ClassIds::kRiderInputFiller));
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    world->AddCamera(camera);
    // Gives up the reference that Create returned; the fixture keeps no pointer to the camera.
    camera->Release();
    manager->SetWorld(world);
  }
  void TearDown() override {
    // The manager goes first, while the vehicles and composites its entries refer to still exist.
    // Freeing those earlier would leave the manager detaching dead objects.
    manager->DetachAll();
    manager->SetWorld(nullptr);
    manager.reset();
    composites.clear();
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    world->Release();
    // Two calls, because the buffer manager works with two halves and each can hold on to graphic
    // objects; a single call would let go of only one half.
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    xmltest::XmlFolderTest::TearDown();
  }
  // A vehicle whose "Driver" child takes the given input class.
  CZL_BaseVehicle* Vehicle(bool withDriver, KIV::uint64 inputClass = RiderBehaviourInput::kClassId) {
    auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
    if (withDriver) {
      GCLib::GraphicComponentInterface* driver = GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, inputClass);
      // The role hash is the link between the helpers: InputOf searches for the same "Driver"
      // hash.
      composite->AddChild(driver, KIV::Hash64("Driver"));
    }
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    v->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false));
    // The vehicle gets a plain pointer. Moving the unique_ptr into composites afterwards does not
    // move the composite itself, so the pointer stays valid even when the vector grows.
    v->SetGraphicComponent(composite.get());
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  // Goes from the vehicle's composite to its driver child, then to the manager's entry for that
  // child, and answers null when there is no entry. The cast is right only for vehicles built with
  // the default input class.
  RiderBehaviourInput* InputOf(CZL_BaseVehicle* v) {
    CZL_GraphicsManager::ComponentEntry* entry = manager->FindEntry(v->GetComponentSlot0()->FindChildByRole(KIV::Hash64("Driver")));
    return entry != nullptr ? static_cast<RiderBehaviourInput*>(entry->input) : nullptr;
  }

  std::unique_ptr<CZL_GraphicsManager> manager;
  // Borrowed from the manager, so it must not be used after manager.reset().
  GraphicModule::RiderInputFiller* filler = nullptr;
  CGameWorld* world = nullptr;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  std::vector<CZL_BaseVehicle*> vehicles;
};

TEST_F(RiderInputFillerTest, OnlyVehiclesWithARiderInputGetAnEntry) {
  ASSERT_NE(filler, nullptr);
  CZL_BaseVehicle* rider = Vehicle(true);
  manager->AddVehicle(rider);
  // The two vehicles that must be left out fail in different ways: this one has no driver child at
  // all, the next has a driver whose input is of another class.
  manager->AddVehicle(Vehicle(false));
  manager->AddVehicle(Vehicle(true, GCLib::BehaviourInputVehicle::kClassId));
  ASSERT_EQ(filler->GetEntryCount(), 1);
  EXPECT_EQ(filler->GetEntry(0).vehicle, rider);
  EXPECT_TRUE(filler->IsReady());
  EXPECT_FALSE(filler->HasStarted());
  // Being ready and having started are separate states: an entry is enough for the first, while
  // the second needs an update.
  manager->Update();
  EXPECT_TRUE(filler->HasStarted());
  manager->RemoveVehicle(rider);
  EXPECT_EQ(filler->GetEntryCount(), 0);
}

TEST_F(RiderInputFillerTest, TheBikesStateReachesTheInputAndASidewaysSlideIsAQuarterTurn) {
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
  CZL_PhysicsComponent& physics = *bike->GetPhysicsComponent();
  physics.m_fSpeed = 12.0f;
  physics.m_fFrontBrake = 0.25f;
  physics.m_fRearBrake = 0.75f;
  physics.m_fWheelRaise = 0.1f;
  // With an identity pose the bike's axes are the world's, so vx below is purely sideways speed
  // and vz purely forward speed.
  physics.m_reference.m_pose = KIV::GMatrix::IDENTITY;
  // The expected angle is that of the velocity away from the forward axis, signed by the side:
  // (12, 0) gives +pi/2, (-12, 0) gives -pi/2 and (0, 12) gives 0. The last row also slides fully
  // sideways, but at speed 0.5 the angle is held at 0, since a nearly standing bike has no useful
  // direction.
  const struct {
    float speed, vx, vz, slide;
  } cases[] = {{12.0f, 12.0f, 0.0f, 1.5707964f}, {12.0f, -12.0f, 0.0f, -1.5707964f}, {12.0f, 0.0f, 12.0f, 0.0f},
               {0.5f, 0.5f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    physics.m_fSpeed = c.speed;
    physics.m_reference.m_linearVelocity = {c.vx, 0.0f, c.vz};
    manager->Update();
    RiderBehaviourInput* input = InputOf(bike);
    ASSERT_NE(input, nullptr);
    EXPECT_FLOAT_EQ(input->m_fSlideAngle, c.slide) << c.vx << "," << c.vz << " at " << c.speed;
    EXPECT_FLOAT_EQ(input->m_fBikeSpeed, c.speed);
  }
  // The brakes and the wheel raise were set once before the loop, so they must still be there
  // after four updates.
  RiderBehaviourInput* input = InputOf(bike);
  EXPECT_FLOAT_EQ(input->m_fFrontBrake, 0.25f);
  EXPECT_FLOAT_EQ(input->m_fRearBrake, 0.75f);
  EXPECT_FLOAT_EQ(input->m_fWheelRaise, 0.1f);
  EXPECT_TRUE(input->m_bSet);
  EXPECT_EQ(input->m_iCounter, 0);
  // Without a rider element: the neutral rider values.
  if (physics.Rider == nullptr) {
    // On-track is 0 here because there is no rider at all. A rider that merely lacks a ground
    // record counts as on the track, as the terrain test further down shows.
    EXPECT_FALSE(input->m_bFallen);
    EXPECT_EQ(input->m_iOnTrack, 0);
    EXPECT_EQ(input->m_uiFallKind, KIV::kEmptyNameHash64);
  }
}

TEST_F(RiderInputFillerTest, ARiderIsHiddenInItsOwnViewOnlyWhileItsVehicleIsInactive) {
  CZL_BaseVehicle* bike = Vehicle(true);
  CVehicleCfg config;
  // Player index 0 ties the bike to view 0, which makes m_bHide[0] the rider's own view and
  // m_bHide[1] the other player's.
  config.PlayerIndex = 0;
  bike->SetConfig(&config);
  manager->AddVehicle(bike);
  KIV::CCamera* second = KIV::CCameraManager::Create(1, 0);
  world->AddCamera(second);  // a split screen: view 0 is this rider's own
  second->Release();
  RiderBehaviourInput* input = InputOf(bike);
  ASSERT_NE(input, nullptr);
  // The rows follow one rule: a view hides the rider if the vehicle is invisible, or if the view
  // is the rider's own and the vehicle is inactive. So inactive but visible gives {true, false},
  // and invisible gives {true, true} even while active.
  const struct {
    bool active, visible, hideOwn, hideOther;
  } cases[] = {{true, true, false, false}, {false, true, true, false}, {true, false, true, true}};
  for (const auto& c : cases) {
    bike->IsActive = c.active;
    bike->IsVisible = c.visible;
    manager->Update();
    EXPECT_EQ(input->m_bHide[0], c.hideOwn) << c.active << c.visible;
    EXPECT_EQ(input->m_bHide[1], c.hideOther) << c.active << c.visible;
    EXPECT_EQ(input->m_bOwnerActive, c.active);
  }
  // The configuration is a local that ends with this test, while the bike lives until TearDown, so
  // the bike must let go of it here.
  bike->SetConfig(nullptr);
}

TEST_F(RiderInputFillerTest, TheFirstThreeFinishersKnowTheirPlaceAndTheOthersNone) {
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
  CAbsVehicleResults record;
  CZL_PlayComponent play;
  play.Results = &record;
  bike->m_poPlayComponent = &play;
  CAbsVehicleResults* results = bike->GetPlayResults();
  // Confirms that the bike reaches the record through the play component; otherwise the places
  // below would be read from something else.
  ASSERT_EQ(results, &record);
  bike->GetPhysicsComponent()->m_uiFlags |= 0x100;
  results->bFinish = true;
  results->m_bFinishedOnTrack = true;
  // Positions count from 0 and places from 1, with 0 meaning no place: position 0 gives place 1,
  // position 2 gives place 3, and position 3 is past the first three and gives 0.
  const std::pair<int, int> cases[] = {{0, 1}, {2, 3}, {3, 0}};
  for (const auto& c : cases) {
    results->iPos = c.first;
    manager->Update();
    EXPECT_EQ(InputOf(bike)->m_iFinishPlace, c.second) << "position " << c.first;
  }
  // Position 0 gave place 1 in the loop, so the 0 expected now can come only from the cleared
  // on-track flag.
  results->iPos = 0;
  results->m_bFinishedOnTrack = false;
  manager->Update();
  EXPECT_EQ(InputOf(bike)->m_iFinishPlace, 0) << "not finished on the track";
  // Both the record and the play component are locals, so they are unhooked before TearDown
  // deletes the bike.
  play.Results = nullptr;
  bike->m_poPlayComponent = nullptr;
}

// A ground record that stands on one material.
class OneMaterialGround : public CollisionLib::TerrainFollower {
 public:
  explicit OneMaterialGround(const CollisionLib::Material* material) { m_pMaterial = material; }
  // The overrides from here on are inert. No call moves the record or loads a state into it, so
  // the material given to the constructor stays in place through the updates.
  bool MoveTo(const KIV::GVector3&) override { return false; }
  bool Locate(const KIV::GVector3&) override { return false; }
  void WriteState(NET::BitStream&) const override {}
  void ReadState(const NET::BitStream&) override {}
  void WriteCompressed(NET::BitStream&) const override {}
  void ReadCompressed(const NET::BitStream&) override {}
  CollisionLib::TerrainFollowerState& SaveState(CollisionLib::TerrainFollowerState& state) const override { return state; }
  void LoadState(const CollisionLib::TerrainFollowerState&) override {}
  void CopyFrom(const CollisionLib::TerrainFollower&) override {}
  bool IsOnTerrain() const override { return true; }
  void Reset() override {}
  void Initalize(const KIV::GVector3&, int) override {}
  int GetTriangleIndex() const override { return 0; }
  void MoveTowardsTriangleCentre() override {}
};

TEST_F(RiderInputFillerTest, ARiderIsOnTheTrackUnlessItsGroundIsOutsideTheTrackTerrains) {
  // The catalog is shared by the whole process. Starting from a new one keeps out groups and
  // materials that other tests added, above all a "TrackTerrains" group, which the first row needs
  // to be absent.
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  CollisionLib::MaterialsCatalog& catalog = *CollisionLib::MaterialsCatalog::GetInstance();
  const CollisionLib::Material* dirt = catalog.AddMaterial(CObjectId("DIRT"));
  const CollisionLib::Material* grass = catalog.AddMaterial(CObjectId("GRASS"));
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
  Physics::Rider rider;
  bike->GetPhysicsComponent()->Rider = &rider;
  struct Case {
    bool group;
    const CollisionLib::Material* ground;  // null: no ground record
    int onTrack;
  };
  // The order of the rows matters, because the group stays in the catalog once a row has added it.
  // Without the group even grass counts as track; with it, a missing ground record still counts,
  // dirt is a member, and only grass gives 0.
  const Case cases[] = {{false, grass, 1}, {true, nullptr, 1}, {true, dirt, 1}, {true, grass, 0}};
  for (const Case& c : cases) {
    if (c.group && catalog.FindGroup(CObjectId("TrackTerrains")) == nullptr) {
      // The members are a mask of material bits. Only dirt's bit is set, which leaves grass
      // outside the group.
      catalog.AddGroup(CObjectId("TrackTerrains"))->members = dirt->bit;
    }
    delete rider.m_terrainFollower;
    rider.m_terrainFollower = c.ground != nullptr ? new OneMaterialGround(c.ground) : nullptr;
    manager->Update();
    EXPECT_EQ(InputOf(bike)->m_iOnTrack, c.onTrack) << c.group << " " << (c.ground != nullptr ? c.ground->index : -1);
  }
  // The rider is a local, so the physics component must drop its pointer before the rider goes out
  // of scope.
  bike->GetPhysicsComponent()->Rider = nullptr;
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

}  // namespace

namespace {

// The rider input follows the physics object's graphic flag as the bike's does: one counter step
// and a new diffuse alpha per change.
TEST_F(RiderInputFillerTest, EachChangeOfThePhysicsObjectsFlagStepsTheCounterAndSetsTheAlpha) {
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
  CZL_PhysicsComponent& physics = *bike->GetPhysicsComponent();
  struct Case {
    int flags;  // -1: no physics object
    int counter;
    float alpha;
  };
  // The counter carries over from row to row. The first object with 0x200 steps it to 1 although
  // the alpha is already 1, and the same flag again changes nothing. Clearing the flag steps to 2
  // and halves the alpha. Losing the object keeps both values, and the flag's return steps to 3.
  const Case cases[] = {{-1, 0, 1.0f}, {0x200, 1, 1.0f}, {0x200, 1, 1.0f}, {0, 2, 0.5f}, {-1, 2, 0.5f}, {0x200, 3, 1.0f}};
  for (const Case& c : cases) {
    if (c.flags < 0) {
      MemDelete(physics.m_physicsObject);
      physics.m_physicsObject = nullptr;
    } else {
      if (physics.m_physicsObject == nullptr) physics.m_physicsObject = MemNew<Physics::Object>();
      physics.m_physicsObject->SetFlagWord(KIV::uint32(c.flags));
    }
    manager->Update();
    ASSERT_NE(InputOf(bike), nullptr);
    EXPECT_EQ(InputOf(bike)->m_iChangeCounter, c.counter) << std::hex << c.flags;
    EXPECT_FLOAT_EQ(InputOf(bike)->m_Diffuse[3], c.alpha) << std::hex << c.flags;
  }
  // The test made this object, so it frees it and clears the pointer, leaving the physics
  // component nothing stale for TearDown.
  MemDelete(physics.m_physicsObject);
  physics.m_physicsObject = nullptr;
}

}  // namespace
