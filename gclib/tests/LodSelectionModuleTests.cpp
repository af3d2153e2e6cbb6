// The level-of-detail module: per view, the nearest visible objects of the best wished level take
// the few detailed slots and the others fall back; objects out of view get no level; forced and
// priority objects keep their level; with two views each view is measured in a doubled frustum.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/SimpleBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gclib/modules/LodSelectionModule.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace lod_selection_tests {

using GCLib::BehaviourInput;
using GCLib::GraphicComponent;
using GCLib::LodSelectionBehaviour;
using GraphicModule::LodSelectionModule;

// A bike: a component whose "Body" is a model of three levels (from 0, 20 and 50 m), its sphere of
// 1 m, and its "LodSelection" behaviour on it.
struct Bike {
  std::unique_ptr<GraphicComponent> component = std::make_unique<GraphicComponent>(0, 0);
  KIV::CLODModel3d* body = KIV::NewObject<KIV::CLODModel3d>("Body");
  LodSelectionBehaviour* lod = nullptr;
  GCLib::RiderBehaviourInput input{2};  // a rider's input, so the animation module takes it too

  Bike(float x, float z, bool priority = false) {
    body->AddLevel(0.0f, nullptr);
    body->AddLevel(20.0f, nullptr);
    body->AddLevel(50.0f, nullptr);
    body->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
    body->SetLocalMatrix(m);
    component->AddObject3d(body, nullptr);
    lod = static_cast<LodSelectionBehaviour*>(component->AddBehaviour(LodSelectionBehaviour::kClassId, "LodSelection", nullptr, nullptr, 0));
    const GCLib::GraphicItemObjectDesc desc{"Body", "", nullptr, 0};
    component->CreateGraphicItem("Body", &desc, 1, "", GCLib::GraphicItem::kClassId);
    component->LinkBehaviourToGraphicItem(lod->GetId(), KIV::Hash64("Body"));
    lod->Attach(component.get());
    lod->Update(&input);  // collects the model
    component->SetCustomFlag(priority);
  }
  ~Bike() {
    component.reset();
    body->Release();
  }
};

class LodSelectionModuleTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    manager->Synchronise();
    manager->Synchronise();
    camera->SetProjPerspectiveDeg(90.0f, 1.0f, 0.5f, 1000.0f);  // looking along +z from the origin
    Configure(module);
  }
  // The bikes' body as the reference node, the default capacities.
  void Configure(LodSelectionModule& target) {
    CZL_XmlDoc* config = Parse("body.xml", R"(<Module><ReferenceObjId>Body</ReferenceObjId></Module>)");
    ASSERT_NE(config, nullptr);
    target.LoadConfig(config->GetRoot());
  }
  void TearDown() override {
    bikes.clear();
    manager->Synchronise();
    manager->Synchronise();
    KIV::SafeRelease(camera);
    KIV::SafeRelease(second);
    xmltest::XmlFolderTest::TearDown();
  }
  Bike& AddBike(float x, float z, bool priority = false) {
    bikes.push_back(std::make_unique<Bike>(x, z, priority));
    EXPECT_TRUE(module.Register(bikes.back()->component.get(), &bikes.back()->input));
    return *bikes.back();
  }
  // The levels written for view 0, in the order of the bikes.
  std::vector<int> Levels(int view = 0) const {
    std::vector<int> levels;
    for (const auto& bike : bikes) levels.push_back(bike->input.m_iRequestedLod[view]);
    return levels;
  }
  void Frame(int cameras = 1) {
    module.ComputeView(0, camera, cameras);
    module.AssignLevels(0);
  }

  GCLib::BufferControllersManager* manager = GCLib::BufferControllersManager::GetInstance();
  LodSelectionModule module;
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  KIV::CCamera* second = nullptr;
  std::vector<std::unique_ptr<Bike>> bikes;
};

// With the default capacities (0, 10, 14) no level-0 slot exists: a near bike that wishes level 0
// gets level 1. Of 25 bikes wishing level 1 (between 20 and 50 m), the ten nearest take level 1,
// the next fourteen level 2, the farthest none (level 3), whatever their order of registration.
TEST_F(LodSelectionModuleTest, TheNearestTakeTheDetailedSlotsAndTheOthersFallBack) {
  AddBike(0.0f, 5.0f);
  Frame();
  ASSERT_EQ(module.GetEntries(0).size(), 1u);
  EXPECT_EQ(module.GetEntries(0)[0].wished, 0);
  EXPECT_EQ(Levels(), std::vector<int>{1});
  module.Unregister(bikes.back()->component.get());
  EXPECT_TRUE(module.GetEntries(0).empty());
  bikes.clear();

  LodSelectionModule fresh;
  Configure(fresh);
  for (int i = 24; i >= 0; --i) {
    bikes.push_back(std::make_unique<Bike>(0.0f, 21.0f + static_cast<float>(i)));
    ASSERT_TRUE(fresh.Register(bikes.back()->component.get(), &bikes.back()->input));
  }
  fresh.ComputeView(0, camera, 1);
  fresh.AssignLevels(0);
  // bikes[24] is the nearest (21 m), bikes[0] the farthest (45 m).
  std::vector<int> expected;
  expected.push_back(3);
  for (int i = 0; i < 14; ++i) expected.push_back(2);
  for (int i = 0; i < 10; ++i) expected.push_back(1);
  EXPECT_EQ(Levels(), expected);
  EXPECT_EQ(fresh.GetPool(0).GetLevel(1).usedCount, 10);
  EXPECT_EQ(fresh.GetPool(0).GetLevel(2).usedCount, 14);
  // Every frame hands the slots out afresh.
  fresh.ComputeView(0, camera, 1);
  fresh.AssignLevels(0);
  EXPECT_EQ(Levels(), expected);
  for (const auto& bike : bikes) EXPECT_TRUE(bike->input.m_bInView[0]);
}

// Out of view (behind the camera) a bike gets its model's level count and no slot; a forced bike
// keeps its forced level at any distance; the local player's bike is forced to level 0 when it
// registers; a bike far beyond the last level's distance keeps its wished level 2 without a slot.
TEST_F(LodSelectionModuleTest, HiddenForcedAndPriorityBikesKeepTheirOwnLevels) {
  Bike& behind = AddBike(0.0f, -10.0f);
  Bike& forced = AddBike(0.0f, 300.0f);
  forced.lod->SetForcedLod(2, false);
  Bike& player = AddBike(0.0f, 90.0f, true);
  AddBike(0.0f, 8.0f);
  Frame();
  EXPECT_FALSE(behind.input.m_bInView[0]);
  EXPECT_EQ(behind.input.m_iRequestedLod[0], 3);
  EXPECT_EQ(forced.input.m_iRequestedLod[0], 2);
  EXPECT_TRUE(player.lod->GetLodInfo().m_bForceLodLevel);
  EXPECT_EQ(player.input.m_iRequestedLod[0], 0);
  EXPECT_EQ(Levels()[3], 1);
  // The forced and out-of-view bikes took no slot: only the near one did.
  EXPECT_EQ(module.GetPool(0).GetLevel(1).usedCount, 1);
}

// With two cameras each view's frustum is measured with doubled extents: a bike just outside the
// camera's 90-degree view is seen. With one camera only view 0 is measured.
TEST_F(LodSelectionModuleTest, TwoCamerasMeasureEachViewInADoubledFrustum) {
  Bike& aside = AddBike(15.0f, 10.0f);  // 56 degrees off the axis, its sphere wholly outside 45
  Frame(1);
  EXPECT_FALSE(aside.input.m_bInView[0]);
  Frame(2);
  EXPECT_TRUE(aside.input.m_bInView[0]);
  EXPECT_EQ(aside.input.m_iRequestedLod[0], 1);

  // Through the world: one camera writes view 0 only; a second camera writes view 1 too.
  RenderLib::Base3dWorld world("W");
  ASSERT_TRUE(world.AddCamera(camera));
  module.SetWorld(&world);
  EXPECT_TRUE(module.IsReady());
  aside.input.m_iRequestedLod[1] = -7;
  module.Update(0.0f, 1.0f / 60.0f);
  EXPECT_FALSE(aside.input.m_bInView[0]);
  EXPECT_EQ(aside.input.m_iRequestedLod[1], -7);
  second = KIV::CCameraManager::Create(0, 0);
  second->SetProjPerspectiveDeg(90.0f, 1.0f, 0.5f, 1000.0f);
  ASSERT_TRUE(world.AddCamera(second));
  module.Update(0.0f, 1.0f / 60.0f);
  EXPECT_TRUE(aside.input.m_bInView[0]);
  EXPECT_TRUE(aside.input.m_bInView[1]);
  EXPECT_EQ(aside.input.m_iRequestedLod[1], 1);
  module.SetWorld(nullptr);
}

// A component without the reference node or without the "LodSelection" behaviour is not
// registered; unregistering takes the bike out of both views.
TEST_F(LodSelectionModuleTest, RegistrationNeedsTheReferenceNodeAndTheBehaviour) {
  Bike& kept = AddBike(0.0f, 5.0f);
  GraphicComponent bare(0, 0);
  EXPECT_FALSE(module.Register(&bare, nullptr));
  EXPECT_FALSE(module.Register(nullptr, nullptr));
  LodSelectionModule other;
  CZL_XmlDoc* config = Parse("chassis.xml", R"(<Module><ReferenceObjId>Chassis</ReferenceObjId></Module>)");
  ASSERT_NE(config, nullptr);
  other.LoadConfig(config->GetRoot());
  EXPECT_FALSE(other.Register(kept.component.get(), &kept.input)) << "no \"Chassis\" node";
  EXPECT_EQ(module.GetEntries(0).size(), 1u);
  EXPECT_EQ(module.GetEntries(1).size(), 1u);
  module.Unregister(kept.component.get());
  EXPECT_TRUE(module.GetEntries(0).empty());
  EXPECT_TRUE(module.GetEntries(1).empty());
}

// The element gives the pools' capacities, the reference node and the offset.
TEST_F(LodSelectionModuleTest, TheElementSetsBothViewsCapacitiesAndTheReferenceNode) {
  CZL_XmlDoc* config = Parse("lod.xml",
      R"(<Module><GraphicSlot lod0Slot="2" lod1Slot="3" lod2Slot="4" lod1UsedSlot="9"/>)"
      R"(<ReferenceObjId>Body</ReferenceObjId><ModelPositionOffset>0.5</ModelPositionOffset></Module>)");
  ASSERT_NE(config, nullptr);
  module.LoadConfig(config->GetRoot());
  EXPECT_EQ(module.GetConfig().ReferenceObjId, CObjectId("Body"));
  EXPECT_FLOAT_EQ(module.GetConfig().ModelPositionOffset, 0.5f);
  EXPECT_EQ(module.GetConfig().GraphicSlot.lod1UsedSlot, 9);
  for (int view : {0, 1}) {
    EXPECT_EQ(module.GetPool(view).GetLevel(0).capacity, 2);
    EXPECT_EQ(module.GetPool(view).GetLevel(1).capacity, 3);
    EXPECT_EQ(module.GetPool(view).GetLevel(2).capacity, 4);
  }
  for (int i = 0; i < 10; ++i) AddBike(0.0f, 2.0f + static_cast<float>(i));
  Frame();
  EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 2, 3}));
  // The offset moves each sphere half a metre along the camera's axis.
  ASSERT_EQ(module.GetEntries(0).size(), 10u);
  EXPECT_FLOAT_EQ(module.GetEntries(0)[0].distance2, 2.5f * 2.5f);
}

// The animation module takes only riders (components with a rider's input) and gives each rider of
// view 0 an animation level from its own pool: the finest drawn levels take the pool's slots from
// level 0 (for a rider drawn at 0) or 1 up; without a slot level 3; a rider drawn at its model's
// level count or beyond animates at that count; the player's rider always at 0; the level-one switch
// puts every other rider at 1.
TEST_F(LodSelectionModuleTest, RidersAnimateAtTheLevelsTheirOwnPoolAllows) {
  GraphicModule::AnimLodSelectionModule anim;
  CZL_XmlDoc* config = Parse("anim.xml", R"(<Module><ReferenceObjId>Body</ReferenceObjId>)"
                                         R"(<AnimSlot lod0Slot="1" lod1Slot="2" lod2Slot="0"/></Module>)");
  ASSERT_NE(config, nullptr);
  anim.LoadConfig(config->GetRoot());
  EXPECT_EQ(anim.GetAnimPool().GetLevel(0).capacity, 1);
  EXPECT_EQ(anim.GetAnimPool().GetLevel(1).capacity, 2);
  EXPECT_EQ(anim.GetPool(0).GetLevel(1).capacity, 10) << "the drawing pools keep their own capacities";

  // Registration goes through the graphics manager's entries; a plain input is not a rider's.
  for (int i = 0; i < 6; ++i) bikes.push_back(std::make_unique<Bike>(0.0f, 5.0f + static_cast<float>(i), i == 5));
  for (const auto& bike : bikes) {
    CZL_GraphicsManager::ComponentEntry entry;
    entry.component = bike->component.get();
    entry.input = &bike->input;
    anim.OnNotify(GraphicModule::NotifyParams<2>(nullptr, reinterpret_cast<std::uintptr_t>(&entry)));
  }
  GCLib::BehaviourInput plain(2);
  Bike other(0.0f, 20.0f);
  CZL_GraphicsManager::ComponentEntry notRider;
  notRider.component = other.component.get();
  notRider.input = &plain;
  anim.OnNotify(GraphicModule::NotifyParams<2>(nullptr, reinterpret_cast<std::uintptr_t>(&notRider)));
  ASSERT_EQ(anim.GetEntries(0).size(), 6u) << "the plain input's component is left out";

  // Drawn at 0, 0, 1, 2, 3 and the player's.
  const int drawn[6] = {0, 0, 1, 2, 3, 2};
  for (int i = 0; i < 6; ++i) {
    bikes[size_t(i)]->input.m_iRequestedLod[0] = drawn[i];
    bikes[size_t(i)]->input.m_iRequestedLod[1] = drawn[i];
  }
  anim.AssignAnimationLevels();
  std::vector<int> levels;
  for (const auto& bike : bikes) levels.push_back(bike->input.m_iLod);
  // The first rider at 0 takes the one level-0 slot, the second falls to level 1; the one drawn at 1
  // takes the last level-1 slot; the one drawn at 2 finds none; the one at 3 animates at 3.
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 3, 3, 0}));
  anim.SetLevelOne(true);
  anim.AssignAnimationLevels();
  levels.clear();
  for (const auto& bike : bikes) levels.push_back(bike->input.m_iLod);
  EXPECT_EQ(levels, (std::vector<int>{1, 1, 1, 1, 3, 0}));
  for (const auto& bike : bikes) anim.Unregister(bike->component.get());
}

// A view's entries are handed their levels in order: visible ones first, then by wished level, then
// nearest first, equal entries in the order they were in. Each case pushes entries (tagged by their
// place) and sorts them twice, the second time after the distances changed, as frames do; a distance
// that is not a number sorts as the library's stable sort sorts it.
TEST_F(LodSelectionModuleTest, EntriesSortByViewLevelAndDistanceKeepingTiesInOrder) {
  struct Key {
    bool visible;
    int wished;
    float distance2;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<int> order;  // the places, first to last
    std::vector<float> next;  // the distances of the second sort, by place
    std::vector<int> nextOrder;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"already in order", {{true, 0, 1.0f}, {true, 0, 2.0f}, {true, 1, 0.5f}, {false, 0, 0.1f}}, {0, 1, 2, 3},
       {3.0f, 2.0f, 0.5f, 0.1f}, {1, 0, 2, 3}},
      {"reversed", {{false, 2, 9.0f}, {true, 2, 8.0f}, {true, 1, 7.0f}, {true, 1, 6.0f}, {true, 0, 5.0f}}, {4, 3, 2, 1, 0},
       {9.0f, 8.0f, 7.0f, 8.0f, 5.0f}, {4, 2, 3, 1, 0}},
      {"ties keep their order", {{true, 1, 4.0f}, {true, 1, 0.0f}, {true, 1, 4.0f}, {true, 1, -0.0f}, {true, 1, 4.0f}},
       {1, 3, 0, 2, 4}, {4.0f, 4.0f, 4.0f, 4.0f, 4.0f}, {1, 3, 0, 2, 4}},
      {"a distance not a number", {{true, 0, 3.0f}, {true, 0, nan}, {true, 0, 1.0f}, {true, 0, 2.0f}, {false, 0, 0.0f}},
       {}, {nan, 3.0f, 2.0f, 1.0f, nan}, {}},
  };
  const auto library = [](std::vector<LodSelectionModule::LodEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), &LodSelectionModule::EntryPrecedes);
    return entries;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LodSelectionModule sorting;
    std::vector<LodSelectionModule::LodEntry> pushed;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      LodSelectionModule::LodEntry entry;
      entry.key = &c.keys[i];
      entry.visible = c.keys[i].visible;
      entry.wished = c.keys[i].wished;
      entry.distance2 = c.keys[i].distance2;
      sorting.PushEntry(0, entry);
      pushed.push_back(entry);
    }
    const auto places = [&c](const std::vector<LodSelectionModule::LodEntry>& entries) {
      std::vector<int> out;
      for (const auto& entry : entries) out.push_back(static_cast<int>(static_cast<const Key*>(entry.key) - c.keys.data()));
      return out;
    };
    sorting.AssignLevels(0);
    EXPECT_EQ(places(sorting.GetEntries(0)), c.order.empty() ? places(library(pushed)) : c.order);
    // The second sort starts from the first one's order, as the next frame does.
    std::vector<LodSelectionModule::LodEntry> kept = sorting.GetEntries(0);
    LodSelectionModule again;
    for (auto& entry : kept) {
      entry.distance2 = c.next[static_cast<size_t>(static_cast<const Key*>(entry.key) - c.keys.data())];
      again.PushEntry(0, entry);
    }
    again.AssignLevels(0);
    EXPECT_EQ(places(again.GetEntries(0)), c.nextOrder.empty() ? places(library(kept)) : c.nextOrder);
  }
}

}  // namespace lod_selection_tests
