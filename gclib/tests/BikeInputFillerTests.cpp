// The bike input filler as a module of the race's graphic manager: an entry per vehicle whose slot-0
// component has a "Vehicle" sub-component with a vehicle input, and the fill of that input from the
// vehicle (visibility per view, the body matrix, the wheel records).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/modules/BikeInputFiller.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using GCLib::BehaviourInputVehicle;

class BikeInputFillerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("Data/GraphicManager.xml", R"(<GraphicManager><Module ClassId="0x4E86AD5924F3BA75" Name="BikeInputFiller"/></GraphicManager>)");
    manager = std::make_unique<CZL_GraphicsManager>(1);
    filler = static_cast<GraphicModule::BikeInputFiller*>(manager->FindByClassId(GraphicModule::ClassIds::kBikeInputFiller));
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    world->AddCamera(camera);
    camera->Release();
  }
  void TearDown() override {
    manager->DetachAll();
    manager->SetWorld(nullptr);
    manager.reset();
    composites.clear();
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    world->Release();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    xmltest::XmlFolderTest::TearDown();
  }
  // A vehicle with physics whose slot 0 holds a composite; its "Vehicle" child has that input class
  // and two wheel records (none without a bike).
  CZL_BaseVehicle* Vehicle(bool withBike, KIV::uint64 inputClass = BehaviourInputVehicle::kClassId) {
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
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  BehaviourInputVehicle* InputOf(CZL_BaseVehicle* v) {
    CZL_GraphicsManager::ComponentEntry* entry = manager->FindEntry(v->GetComponentSlot0()->FindChildByRole(KIV::Hash64("Vehicle")));
    return entry != nullptr ? static_cast<BehaviourInputVehicle*>(entry->input) : nullptr;
  }

  std::unique_ptr<CZL_GraphicsManager> manager;
  GraphicModule::BikeInputFiller* filler = nullptr;
  CGameWorld* world = nullptr;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  std::vector<CZL_BaseVehicle*> vehicles;
};

TEST_F(BikeInputFillerTest, OnlyVehiclesWithAVehicleInputGetAnEntryUntilTheyAreRemoved) {
  ASSERT_NE(filler, nullptr);
  EXPECT_FALSE(filler->IsReady());
  CZL_BaseVehicle* bike = Vehicle(true);
  manager->AddVehicle(bike);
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
  bike->SetVisible(true);
  config.Flags = CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;
  input->m_ExternalMatrix.m[3][1] = 42.0f;
  manager->Update();
  EXPECT_TRUE(input->m_bHide[0]);
  EXPECT_FLOAT_EQ(input->m_PhysicsMatrix.m[3][1], 42.0f);
  bike->SetConfig(nullptr);
}

}  // namespace
