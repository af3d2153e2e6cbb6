// The behaviour base (execution flags, parameters, input) and the simple behaviours: visibility per
// view, the physics position and the level-of-detail selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "gclib/behaviours/SimpleBehaviours.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/tests/support/ControllerChanges.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"

namespace behaviour_tests {

using GCLib::BehaviourInput;
using GCLib::BufferControllersManager;
using GCLib::GraphicBehaviourInterface;
using GCLib::GraphicComponent;

KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }

class BehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager->Synchronise();
    manager->Synchronise();
    component = std::make_unique<GraphicComponent>(0, 0);
  }
  void TearDown() override {
    component.reset();
    manager->Synchronise();
    manager->Synchronise();
    for (KIV::CObject3d* object : objects) object->Release();
  }
  template <class T = KIV::CObject3d>
  T* Object(const char* name) {
    T* object = KIV::NewObject<T>(name);
    objects.push_back(object);
    component->AddObject3d(object, nullptr);
    return object;
  }
  // An item named after its one object, linked to the behaviour.
  GCLib::GraphicItem* Item(GraphicBehaviourInterface* behaviour, const char* objectName) {
    const GCLib::GraphicItemObjectDesc desc{objectName, "", nullptr, 0};
    component->CreateGraphicItem(objectName, &desc, 1, "", GCLib::GraphicItem::kClassId);
    component->LinkBehaviourToGraphicItem(behaviour->GetId(), Id(objectName));
    return component->FindGraphicItem(Id(objectName));
  }
  GraphicBehaviourInterface* Add(KIV::uint32 classId, const char* name, const char* flags = nullptr) {
    const KIV::uint64 ids[] = {GCLib::kExecutionFlagParam};
    const char* values[] = {flags};
    return component->AddBehaviour(classId, name, ids, values, flags != nullptr ? 1 : 0);
  }
  // Runs the behaviour's draw of both views after the synchronisation and answers the hidden bit.
  bool HiddenInView(KIV::CObject3d* object, int view) {
    manager->ApplyHiddenView(view);
    return (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
  }

  BufferControllersManager* manager = BufferControllersManager::GetInstance();
  std::unique_ptr<GraphicComponent> component;
  std::vector<KIV::CObject3d*> objects;
};

TEST_F(BehaviourTest, ExecutionFlagWordsAddTheirBits) {
  struct Case {
    const char* value;
    KIV::uint32 added;
  };
  const Case cases[] = {{"IF_VISIBLE|IF_INSIDE_HORIZ_FOV", 12},
                        {"IF_BEHAVIOUR_INPUT_EXISTS", 1},
                        {"ALWAYS", 0},
                        {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    GraphicBehaviourInterface* behaviour = Add(GCLib::LodBehaviourDebug::kClassId, c.value, c.value);
    ASSERT_NE(behaviour, nullptr);
    ASSERT_TRUE(behaviour->Attach(component.get()));
    EXPECT_EQ(behaviour->GetExecutionFlags(), c.added);
  }
  // A second attach reads nothing again, and attached behaviours take no more parameters.
  GraphicBehaviourInterface* hidden = Add(GCLib::HiddenBehaviour::kClassId, "Hidden", "IF_VISIBLE");
  ASSERT_TRUE(hidden->Attach(component.get()));
  EXPECT_EQ(hidden->GetExecutionFlags(), 9u);
  EXPECT_FALSE(hidden->AddParameter(GCLib::kExecutionFlagParam, "IF_INSIDE_HORIZ_FOV"));
  EXPECT_TRUE(hidden->Attach(component.get()));
  EXPECT_EQ(hidden->GetExecutionFlags(), 9u);
  EXPECT_FALSE(Add(GCLib::LodSelectionBehaviour::kClassId, "Null")->Attach(nullptr));
}

TEST_F(BehaviourTest, VisibilityBehavioursHideTheirItemsPerView) {
  struct Case {
    KIV::uint32 classId;
    bool ownerActive;
    bool hidden[2];
  };
  // Hide conditions: view 0 true, view 1 false.
  const Case cases[] = {
      {GCLib::HiddenBehaviour::kClassId, true, {true, false}},
      {GCLib::VisibleBehaviour::kClassId, true, {false, true}},
      {GCLib::AlwaysHiddenBehaviour::kClassId, true, {true, true}},
      {GCLib::AlwaysVisibleBehaviour::kClassId, true, {false, false}},
      {GCLib::VisibleAndActiveBehaviour::kClassId, false, {true, true}},
      {GCLib::VisibleAndActiveBehaviour::kClassId, true, {false, true}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    char name[16];
    std::snprintf(name, sizeof name, "b%d", n);
    char objectName[16];
    std::snprintf(objectName, sizeof objectName, "o%d", n++);
    GraphicBehaviourInterface* behaviour = Add(c.classId, name);
    ASSERT_NE(behaviour, nullptr);
    KIV::CObject3d* object = Object(objectName);
    Item(behaviour, objectName);
    ASSERT_TRUE(behaviour->Attach(component.get()));
    BehaviourInput input(2);
    input.m_bHide[0] = true;
    input.m_bHide[1] = false;
    input.m_bOwnerActive = c.ownerActive;
    behaviour->Update(&input);
    manager->Synchronise();
    EXPECT_EQ(HiddenInView(object, 0), c.hidden[0]);
    EXPECT_EQ(HiddenInView(object, 1), c.hidden[1]);
    manager->Synchronise();
  }
}

TEST_F(BehaviourTest, SimpleBehavioursWaitForAnInput) {
  GraphicBehaviourInterface* hidden = Add(GCLib::AlwaysHiddenBehaviour::kClassId, "Hidden");
  KIV::CObject3d* object = Object("Object");
  Item(hidden, "Object");
  component->AddGroup("");
  component->AddBehaviourToGroup(hidden->GetId(), GCLib::kEmptyNameId, 1);
  component->SetAllGroupsActive(0);
  component->AttachBehaviours();
  component->Update(nullptr);
  manager->Synchronise();
  EXPECT_FALSE(HiddenInView(object, 0));
  BehaviourInput input(1);
  component->Update(&input);
  manager->Synchronise();
  EXPECT_TRUE(HiddenInView(object, 0));
}

TEST_F(BehaviourTest, PhysicPositionMovesEveryObjectOfEveryItem) {
  GraphicBehaviourInterface* position = Add(GCLib::SetPhysicPositionBehaviour::kClassId, "Position");
  EXPECT_EQ(position->GetClassId(), 0x50EA5734u);
  KIV::CObject3d* a = Object("A");
  KIV::CObject3d* b = Object("B");
  Item(position, "A");
  Item(position, "B");
  ASSERT_TRUE(position->Attach(component.get()));
  BehaviourInput input(1);
  KIV::GMatrix pose = KIV::GMatrix::IDENTITY;
  pose.m[3][1] = 4.0f;
  input.SetPhysicsMatrix(pose, 0);
  position->Update(&input);
  manager->Synchronise();
  EXPECT_FLOAT_EQ(a->GetLocalMatrix()[13], 4.0f);
  EXPECT_FLOAT_EQ(b->GetLocalMatrix()[13], 4.0f);
  // A locked matrix word keeps lower priorities from writing.
  input.m_uiMatrixLock = 2;
  pose.m[3][1] = 8.0f;
  input.SetPhysicsMatrix(pose, 0);
  EXPECT_FLOAT_EQ(input.m_PhysicsMatrix.m[3][1], 4.0f);
  input.SetPhysicsMatrix(pose, 2);
  EXPECT_FLOAT_EQ(input.m_PhysicsMatrix.m[3][1], 8.0f);
}

TEST_F(BehaviourTest, LodSelectionWritesRequestedForcedOrAutomaticLevels) {
  auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, "Lod"));
  auto* model = Object<KIV::CLODModel3d>("Model");
  model->AddLevel(0.0f, nullptr);
  model->AddLevel(20.0f, nullptr);
  model->AddLevel(50.0f, nullptr);
  auto* child = KIV::NewObject<KIV::CLODModel3d>("Child");
  model->AddChild(child);
  child->Release();
  EXPECT_EQ(lod->GetNumLods(), -1);
  EXPECT_EQ(lod->GetLodLevelBySquareDistance(900.0f, 1.0f), -1);
  Item(lod, "Model");
  ASSERT_TRUE(lod->Attach(component.get()));
  BehaviourInput input(2);
  input.m_iRequestedLod[0] = -1;
  input.m_iRequestedLod[1] = 1;
  lod->Update(&input);
  EXPECT_EQ(lod->GetModelCount(), 1);
  EXPECT_EQ(lod->GetNumLods(), 3);
  EXPECT_EQ(lod->GetLodLevelBySquareDistance(900.0f, 1.0f), 1);
  manager->Synchronise();
  manager->ApplyLodView(0);
  EXPECT_EQ(model->GetActiveLOD(), KIV::CLODModel3d::LODLEVEL_AUTO);
  manager->ApplyLodView(1);
  EXPECT_EQ(model->GetActiveLOD(), 1);
  EXPECT_EQ(child->GetActiveLOD(), 1) << "recursive: the child model follows";

  lod->SetForcedLod(2, false);
  lod->Update(&input);
  manager->Synchronise();
  for (int view : {0, 1}) {
    manager->ApplyLodView(view);
    EXPECT_EQ(model->GetActiveLOD(), 2);
  }
  // Without an input, or back on automatic with no level-of-detail object, nothing is written.
  lod->SetForcedLod(0, true);
  EXPECT_FALSE(lod->GetLodInfo().m_bForceLodLevel);
  const int before = manager->GetLodCount(manager->GetLodWriteHalf());
  lod->Update(nullptr);
  EXPECT_EQ(manager->GetLodCount(manager->GetLodWriteHalf()), before);
}

// The recursive store keeps the models it found under an object from one update to the next: a model
// hung under the hierarchy, taken out of it or dropped with its parent's children in between must be
// reached, or left alone, as a fresh walk would.
TEST_F(BehaviourTest, LodSelectionFollowsEveryHierarchyChangeBetweenUpdates) {
  auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, "Lod"));
  auto* model = Object<KIV::CLODModel3d>("Model");
  auto* plain = KIV::NewObject<KIV::CObject3d>("Plain");
  model->AddChild(plain);
  plain->Release();
  Item(lod, "Model");
  ASSERT_TRUE(lod->Attach(component.get()));
  BehaviourInput input(1);
  KIV::int32 level = 0;
  // The models written in this period, after one update at the next level; each reads it in view 0.
  auto update = [&](std::vector<KIV::CLODModel3d*> reached, std::vector<KIV::CLODModel3d*> untouched) {
    input.m_iRequestedLod[0] = ++level;
    for (KIV::CLODModel3d* m : untouched) m->SetActiveLOD(KIV::CLODModel3d::LODLEVEL_AUTO);
    lod->Update(&input);
    EXPECT_EQ(manager->GetLodCount(manager->GetLodWriteHalf()), static_cast<int>(reached.size()));
    manager->Synchronise();
    manager->ApplyLodView(1);
    manager->ApplyLodView(0);
    for (KIV::CLODModel3d* m : reached) EXPECT_EQ(m->GetActiveLOD(), level) << m->GetName();
    for (KIV::CLODModel3d* m : untouched) EXPECT_EQ(m->GetActiveLOD(), KIV::CLODModel3d::LODLEVEL_AUTO) << m->GetName();
  };
  update({model}, {});
  update({model}, {});
  auto* late = KIV::NewObject<KIV::CLODModel3d>("Late");
  auto* leaf = KIV::NewObject<KIV::CLODModel3d>("Leaf");
  {
    SCOPED_TRACE("a model hung under a leaf after the walk");
    plain->AddChild(late);
    update({model, late}, {});
    model->AddChild(leaf);
    leaf->Release();
    update({model, late, leaf}, {});
  }
  {
    SCOPED_TRACE("a detached model");
    late->Detach();  // our reference keeps it
    update({model, leaf}, {late});
    plain->AddChild(late);
    update({model, late, leaf}, {});
  }
  {
    SCOPED_TRACE("every child dropped");
    // The children are held here, so that only the drop itself, not a child's destruction, tells of
    // the change.
    plain->AddRef();
    leaf->AddRef();
    model->RemoveAllChildren();
    update({model}, {late, leaf});
    leaf->Release();
    plain->Release();
  }
  late->Release();
}

// The behaviour keeps each model's buffer controller from its collection: a model that replaced or
// dropped it since must still get its levels, through the controller it has now.
TEST_F(BehaviourTest, LodSelectionStoresThroughTheControllerAModelHasAfterOneIsReplacedOrRemoved) {
  int n = 0;
  for (const gclibtest::ControllerChange& c : gclibtest::kControllerChanges) {
    SCOPED_TRACE(c.name);
    char name[16];
    std::snprintf(name, sizeof name, "m%d", n++);
    auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, name));
    auto* model = Object<KIV::CLODModel3d>(name);
    Item(lod, name);
    ASSERT_TRUE(lod->Attach(component.get()));
    BehaviourInput input(1);
    input.m_iRequestedLod[0] = 1;
    lod->Update(&input);
    ASSERT_EQ(lod->GetModelCount(), 1);
    manager->Synchronise();

    c.change(model);
    input.m_iRequestedLod[0] = 2;
    lod->Update(&input);
    // The model's own controller now, not only the slot the model finds by itself, holds the level.
    GCLib::BufferController* now = GCLib::GetBufferController(model);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->m_uiLodSlot, GCLib::BufferController::kNoSlot);
    EXPECT_EQ(manager->GetLodCount(manager->GetLodWriteHalf()), 1);
    manager->Synchronise();
    manager->ApplyLodView(0);
    EXPECT_EQ(model->GetActiveLOD(), 2);
  }
}

// With the level table full, the model's own store is refused and leaves no slot, so the walk
// stores it again: each refused store of the model and of the model below it is counted.
TEST_F(BehaviourTest, LodSelectionCountsEveryRefusedStoreWhenTheTableIsFull) {
  auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, "Lod"));
  auto* model = Object<KIV::CLODModel3d>("Model");
  auto* below = KIV::NewObject<KIV::CLODModel3d>("Below");
  model->AddChild(below);
  below->Release();
  Item(lod, "Model");
  ASSERT_TRUE(lod->Attach(component.get()));
  // Every slot of the write half taken by one filler (no hint takes a new slot each time).
  KIV::CObject3d* filler = Object("Filler");
  for (int i = 0; i < BufferControllersManager::kLodSlots; ++i) {
    manager->StoreLod(filler, GCLib::BufferController::kNoSlot, 0, 0);
  }
  const KIV::uint64 dropped = manager->GetDroppedCount();
  BehaviourInput input(1);
  input.m_iRequestedLod[0] = 1;
  lod->Update(&input);
  EXPECT_EQ(GCLib::GetBufferController(model)->m_uiLodSlot, GCLib::BufferController::kNoSlot);
  EXPECT_EQ(manager->GetDroppedCount(), dropped + 3);
}

// A removed object leaves the items of the component: a behaviour linked to one must neither store
// through the object it collected before nor read its levels when asked before the next update
// (freed here, caught by the address sanitizer).
TEST_F(BehaviourTest, RemovingAnObjectMakesItsItemsBehavioursCollectAgain) {
  auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, "Lod"));
  auto* model = KIV::NewObject<KIV::CLODModel3d>("Gone");
  model->AddLevel(0.0f, nullptr);
  model->AddLevel(20.0f, nullptr);
  component->AddObject3d(model, nullptr);
  model->Release();  // the component holds the only reference
  Item(lod, "Gone");
  ASSERT_TRUE(lod->Attach(component.get()));
  BehaviourInput input(1);
  lod->Update(&input);
  ASSERT_EQ(lod->GetModelCount(), 1);
  manager->Synchronise();
  manager->Synchronise();  // both halves let the model go
  EXPECT_FALSE(lod->HaveItemsChanged());
  ASSERT_EQ(lod->GetNumLods(), 2);
  ASSERT_EQ(lod->GetLodLevelBySquareDistance(900.0f, 1.0f), 1);
  ASSERT_TRUE(component->RemoveObject3d(Id("Gone")));
  EXPECT_TRUE(lod->HaveItemsChanged());
  EXPECT_EQ(lod->GetNumLods(), -1);
  EXPECT_EQ(lod->GetLodLevelBySquareDistance(900.0f, 1.0f), -1);
  lod->Update(&input);
  EXPECT_EQ(lod->GetModelCount(), 0);
  EXPECT_EQ(manager->GetLodCount(manager->GetLodWriteHalf()), 0);
}

TEST_F(BehaviourTest, AnItemAddedAfterAttachIsCollectedAtTheNextUpdate) {
  auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, "Lod"));
  Object("Plain");
  Item(lod, "Plain");
  ASSERT_TRUE(lod->Attach(component.get()));
  BehaviourInput input(1);
  lod->Update(&input);
  EXPECT_EQ(lod->GetModelCount(), 0);
  EXPECT_EQ(manager->GetLodCount(manager->GetLodWriteHalf()), 0);
  Object<KIV::CLODModel3d>("Late");
  Item(lod, "Late");
  EXPECT_TRUE(lod->HaveItemsChanged());
  lod->Update(&input);
  EXPECT_EQ(lod->GetModelCount(), 1);
  EXPECT_FALSE(lod->HaveItemsChanged());
}

TEST_F(BehaviourTest, LodDebugForcesTheComponentsLodBehavioursAndPlacesItsRoots) {
  auto* lod = static_cast<GCLib::LodSelectionBehaviour*>(Add(GCLib::LodSelectionBehaviour::kClassId, "Lod"));
  auto* debug = static_cast<GCLib::LodBehaviourDebug*>(Add(GCLib::LodBehaviourDebug::kClassId, "Debug"));
  KIV::CObject3d* root = Object("Root");
  KIV::CObject3d* target = KIV::NewObject<KIV::CObject3d>("Target");
  ASSERT_TRUE(debug->Attach(component.get()));
  EXPECT_EQ(debug->GetRootObjectCount(), 1);
  debug->SetTarget(target);
  debug->SetPlacement(5.0f, 90.0f);
  debug->Update(nullptr);
  EXPECT_FALSE(lod->GetLodInfo().m_bForceLodLevel) << "the debug switch is off";
  debug->SetDebug(true);
  debug->SetForcedLevel(true, 3);
  debug->Update(nullptr);
  EXPECT_TRUE(lod->GetLodInfo().m_bForceLodLevel);
  EXPECT_EQ(lod->GetLodInfo().m_uiForcedLodLevel, 3u);
  // Five along the target's third axis, then turned a quarter about the vertical.
  manager->Synchronise();
  const float* placed = root->GetLocalMatrix();
  EXPECT_NEAR(placed[14], 5.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(placed[0]), 0.0f, 1e-5f);
  target->Release();
}

// The roots placed are the ones the component had when the debugging was attached, each counted: one
// the component removes (and would free) is still placed, one put under a parent since (an occluder)
// too, and a root added later is not; the tools may let the target go while it is set.
TEST_F(BehaviourTest, LodDebugPlacesTheRootsTakenAtAttachFromATargetTheToolsLetGo) {
  auto* debug = static_cast<GCLib::LodBehaviourDebug*>(Add(GCLib::LodBehaviourDebug::kClassId, "Debug"));
  KIV::CObject3d* removed = Object("Removed");
  KIV::CObject3d* parented = Object("Parented");
  KIV::CObject3d* parent = Object("Parent");
  ASSERT_TRUE(debug->Attach(component.get()));
  EXPECT_EQ(debug->GetRootObjectCount(), 3);
  parent->AddChild(parented);
  KIV::CObject3d* late = Object("Late");
  KIV::CObject3d* target = KIV::NewObject<KIV::CObject3d>("Target");
  debug->SetTarget(target);
  target->Release();
  ASSERT_EQ(objects[0], removed);
  objects.erase(objects.begin());  // the fixture's count of the removed root goes now
  ASSERT_TRUE(component->RemoveObject3d(Id("Removed")));
  debug->SetDebug(true);
  debug->SetPlacement(5.0f, 0.0f);
  debug->Update(nullptr);
  manager->Synchronise();
  EXPECT_EQ(debug->GetRootObjectCount(), 3);
  EXPECT_NEAR(removed->GetLocalMatrix()[14], 5.0f, 1e-5f);
  EXPECT_NEAR(parented->GetLocalMatrix()[14], 5.0f, 1e-5f);
  EXPECT_NEAR(parent->GetLocalMatrix()[14], 5.0f, 1e-5f);
  EXPECT_NEAR(late->GetLocalMatrix()[14], 0.0f, 1e-5f) << "added after the attach";
  removed->Release();  // the debugging's count keeps it until the component goes
  parented->Detach();
}

TEST(BehaviourInputTest, ViewsAreCountedAndTheFinestLevelComparesUnsigned) {
  BehaviourInput input(5);
  EXPECT_EQ(input.m_iViewCount, 2);
  EXPECT_EQ(input.GetFinestLod(), -1);
  input.m_iRequestedLod[1] = 3;
  EXPECT_EQ(input.GetFinestLod(), 3);
  EXPECT_FALSE(input.IsHiddenInAllViews());
  input.m_bHide[0] = input.m_bHide[1] = true;
  EXPECT_TRUE(input.IsHiddenInAllViews());
  auto* a = KIV::NewObject<KIV::CCamera>(1u);
  auto* b = KIV::NewObject<KIV::CCamera>(1u);
  KIV::CCamera* views[] = {a, b};
  input.SetViews(views, 2);
  EXPECT_EQ(a->GetRefCount(), 2);
  KIV::CCamera* swapped[] = {b, a, a};
  input.SetViews(swapped, 3);
  EXPECT_EQ(input.m_iViewCount, 2);
  EXPECT_EQ(input.m_pViews[0], b);
  EXPECT_EQ(a->GetRefCount(), 2);
  {
    std::unique_ptr<BehaviourInput> made(GCLib::CreateBehaviourInput(BehaviourInput::kClassId, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_iViewCount, 1);
    EXPECT_EQ(GCLib::CreateBehaviourInput(0x1234ull, 1), nullptr);
  }
  input.SetViews(nullptr, 0);
  a->Release();
  b->Release();
}

}  // namespace behaviour_tests
