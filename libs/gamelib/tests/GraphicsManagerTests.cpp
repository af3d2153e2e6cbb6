// The vehicle graphic manager: modules from "Data/GraphicManager.xml", component registration,
// wheel items, the module clock, behaviour hooks and the drawn splines' centre.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <string>
#include <vector>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/graphics/GraphicsManagerServices.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/modules/GraphicModule.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "gamelib/world/GameWorld.h"
#include "renderlib/RenderTargetManager.h"
#include "renderlib/ThreadReflectionMatrix.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

// The graphic components of these tests: children, behaviours by group, tagged items. The manager
// hands them on as the graphic library's types without looking inside; only the access does.
namespace gfxfakes {
class Behaviour {
 public:
  explicit Behaviour(KIV::uint32 id) : classId(id) {}
  KIV::uint32 classId;
  std::vector<std::string> calls;
};
class GraphicItem {
 public:
  GraphicItem(const char* name, const char* tag) : name(name), tag(tag) {}
  std::string name;
  std::string tag;
};
class BehaviourInput {
 public:
  explicit BehaviourInput(int views) : views(views) {}
  int views;
  float time = -1.0f;
};
class GraphicComponentInterface {
 public:
  std::vector<GraphicComponentInterface*> children;
  std::vector<Behaviour*> behaviours;
  std::vector<GraphicItem*> items;
  std::vector<GraphicItem*> wheels;
  std::vector<KIV::CObject3d*> model;  // the "Vehicle" model's objects
  KIV::uint64 inputClass = 0;
  int updates = 0;
  int resets = 0;
};
}  // namespace gfxfakes

namespace graphicsmanager_tests {

using Component = gfxfakes::GraphicComponentInterface;
using GComponent = GCLib::GraphicComponentInterface;
using GInput = GCLib::BehaviourInput;
using GItem = GCLib::GraphicItem;
using GBehaviour = GCLib::GraphicBehaviourInterface;
GComponent* G(Component* c) { return reinterpret_cast<GComponent*>(c); }
Component* F(GComponent* c) { return reinterpret_cast<Component*>(c); }
gfxfakes::BehaviourInput* F(GInput* i) { return reinterpret_cast<gfxfakes::BehaviourInput*>(i); }
gfxfakes::GraphicItem* F(GItem* i) { return reinterpret_cast<gfxfakes::GraphicItem*>(i); }
GItem* G(gfxfakes::GraphicItem* i) { return reinterpret_cast<GItem*>(i); }
gfxfakes::Behaviour* F(GBehaviour* b) { return reinterpret_cast<gfxfakes::Behaviour*>(b); }
GBehaviour* G(gfxfakes::Behaviour* b) { return reinterpret_cast<GBehaviour*>(b); }
// The registry is keyed by the hash of the "ClassId" text, and a module answers its key.
constexpr KIV::uint64 kTestModuleClass = KIV::Hash64("Test");
constexpr KIV::uint64 kOtherModuleClass = KIV::Hash64("Other");

struct ModuleLog {
  std::vector<std::string> calls;
  std::vector<int> notifications;
  std::vector<float> times, steps;
};
ModuleLog g_log;

class TestModule : public GraphicModule::IGraphicModule {
 public:
  bool IsReady() const override { return true; }
  KIV::uint64 GetClassId() const override { return kTestModuleClass; }
  void LoadConfig(CZL_XmlElement*) override { g_log.calls.push_back("load"); }
  void OnNotify(const GraphicModule::HandleParams& params) override { g_log.notifications.push_back(params.m_iCode); }
  void Update(float time, float step) override {
    g_log.calls.push_back("update");
    g_log.times.push_back(time);
    g_log.steps.push_back(step);
  }
  void PostUpdate(float, float) override { g_log.calls.push_back("post"); }
  void Reset() override { g_log.calls.push_back("reset"); }
};
class OtherModule : public TestModule {
 public:
  KIV::uint64 GetClassId() const override { return kOtherModuleClass; }
};

class TestAccess : public GraphicsManagerServices::IGraphicsManagerAccess {
 public:
  int GetChildCount(GComponent* c) override { return static_cast<int>(F(c)->children.size()); }
  GComponent* GetChild(GComponent* c, int i) override { return G(F(c)->children[static_cast<size_t>(i)]); }
  KIV::uint64 GetInputClassId(GComponent* c) override { return F(c)->inputClass; }
  GInput* CreateBehaviourInput(KIV::uint64, int views) override {
    return reinterpret_cast<GInput*>(new gfxfakes::BehaviourInput(views));
  }
  void DestroyBehaviourInput(GInput* input) override { delete F(input); }
  int SetBehaviourGroup(GComponent*, const CObjectId& group, int state) override {
    groups.push_back({group, state});
    return state;
  }
  void ResetComponent(GComponent* c) override { ++F(c)->resets; }
  void UpdateInput(GInput* input, float time, float, KIV::CCamera* const*, int) override { F(input)->time = time; }
  void UpdateComponent(GComponent* c, GInput*) override { ++F(c)->updates; }
  int GetBehaviourCount(GComponent* c, const CObjectId&) override { return static_cast<int>(F(c)->behaviours.size()); }
  GBehaviour* GetBehaviour(GComponent* c, const CObjectId&, int i) override { return G(F(c)->behaviours[static_cast<size_t>(i)]); }
  KIV::uint32 GetBehaviourClassId(GBehaviour* b) override { return F(b)->classId; }
  void AttachBehaviour(GBehaviour* b, CZL_BaseVehicle&) override { F(b)->calls.push_back("attach"); }
  void LinkBehaviour(GBehaviour* b, KIV::uint32, CZL_BaseVehicle&, CZL_GraphicsManager&) override { F(b)->calls.push_back("link"); }
  void DetachBehaviour(GBehaviour* b) override { F(b)->calls.push_back("detach"); }
  void ClearBehaviourLinks(GBehaviour* b, KIV::uint32) override { F(b)->calls.push_back("clear"); }
  int GetItemCount(GComponent* c) override { return static_cast<int>(F(c)->items.size()); }
  GItem* GetItem(GComponent* c, int i) override { return G(F(c)->items[static_cast<size_t>(i)]); }
  bool ItemHasTag(GItem* item, const char* tag) override { return F(item)->tag == tag; }
  void StoreRiderBones(CZL_BaseVehicle&, GComponent*) override {}
  void ClearWheelList(GComponent* c) override { F(c)->wheels.clear(); }
  void AddWheelBinding(GComponent* c, GraphicsManagerServices::WheelBinding& binding, bool) override {
    F(c)->wheels.push_back(F(binding.item));
  }
  void HandWheelBindings(CZL_BaseVehicle&, const GraphicsManagerServices::WheelBinding*, int count) override {
    handed = count;
  }
  int GetWheelCount(CZL_BaseVehicle&) override { return wheelCount; }
  bool IsWheelSteering(CZL_BaseVehicle&, int wheel) override { return wheel == 0; }
  bool GetVehiclePosition(CZL_BaseVehicle&, float out[3]) override {
    out[0] = 10.0f;
    out[1] = 0.0f;
    out[2] = 5.0f;
    return true;
  }
  bool HasRaceCamera(CAbsRace&) override { return true; }
  CZL_BaseVehicle* GetFollowedVehicle(CAbsRace&) override { return followed; }
  int GetCameraKind(CAbsRace&) override { return cameraKind; }
  void CollectModelObjects(GComponent* c, const char* model, std::vector<KIV::CObject3d*>& objects) override {
    if (std::string(model) == "Vehicle") objects = F(c)->model;
  }

  std::vector<std::pair<CObjectId, int>> groups;
  int wheelCount = -1;
  int handed = -1;
  CZL_BaseVehicle* followed = nullptr;
  int cameraKind = 0;
};

class GraphicsManagerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    GraphicModule::ModuleRegistry::Instance().Register(kTestModuleClass, []() -> GraphicModule::IGraphicModule* { return new TestModule(); });
    GraphicModule::ModuleRegistry::Instance().Register(kOtherModuleClass, []() -> GraphicModule::IGraphicModule* { return new OtherModule(); });
    GraphicsManagerServices::SetGraphicsManagerAccess(&access);
    g_log = ModuleLog();
  }
  void TearDown() override {
    GraphicsManagerServices::SetGraphicsManagerAccess(nullptr);
    GraphicModule::ModuleRegistry::Instance().Unregister(kTestModuleClass);
    GraphicModule::ModuleRegistry::Instance().Unregister(kOtherModuleClass);
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    xmltest::XmlFolderTest::TearDown();
  }
  void WriteModules(const std::string& modules) { Write("Data/GraphicManager.xml", "<GraphicManager>" + modules + "</GraphicManager>"); }
  CZL_BaseVehicle* Vehicle(Component* component) {
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    v->SetGraphicComponent(G(component));
    vehicles.push_back(v);
    return v;
  }
  TestAccess access;
  std::vector<CZL_BaseVehicle*> vehicles;
};

TEST_F(GraphicsManagerTest, ModulesOfOneNameAndClassAreOneAndOnlyStandardOnesRun) {
  WriteModules(R"(<Module ClassId="Test" Name="A"/><Module ClassId="Test" Name="A"/>
                  <Module ClassId="Other" Name="A"/><Module ClassId="Unknown" Name="B"/>
                  <Module ClassId="Other" Name="C" Attribute="Special"/><Other ClassId="Test" Name="D"/>)");
  CZL_GraphicsManager manager(1);
  ASSERT_EQ(manager.GetModuleCount(), 2);
  EXPECT_EQ(manager.GetModule(0)->GetName(), CObjectId("A"));
  EXPECT_EQ(manager.GetModule(1)->GetAttribute(), CObjectId("Special"));
  EXPECT_EQ(std::count(g_log.calls.begin(), g_log.calls.end(), "load"), 3);
  ASSERT_EQ(manager.GetStandardModules().Count(), 1);
  EXPECT_EQ(manager.FindByClassId(kOtherModuleClass), manager.GetModule(1));
  g_log.calls.clear();
  manager.Update();
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"update", "post"}));
}

TEST_F(GraphicsManagerTest, AModuleOfAnotherAttributeHearsEverythingAndResetsButIsNeverUpdated) {
  // The class written as its hex literal is the class itself.
  char classText[32];
  std::snprintf(classText, sizeof classText, "0x%016llX", static_cast<unsigned long long>(kTestModuleClass));
  WriteModules(std::string("<Module ClassId=\"") + classText + "\" Name=\"A\" Attribute=\"Special\"/>");
  CZL_GraphicsManager manager(1);
  ASSERT_EQ(manager.GetModuleCount(), 1);
  EXPECT_EQ(manager.GetStandardModules().Count(), 0);
  Component root;
  CZL_BaseVehicle* unknown = Vehicle(&root);
  manager.RemoveVehicle(unknown);
  manager.AddVehicle(unknown);
  manager.Update();
  manager.Reset();
  EXPECT_EQ(g_log.notifications, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"load", "reset"}));
}

TEST_F(GraphicsManagerTest, MissingOrBrokenFileLeavesNoModules) {
  {
    CZL_GraphicsManager manager(1);
    EXPECT_EQ(manager.GetModuleCount(), 0);
  }
  WriteModules("<Module ClassId=\"Test\"");
  CZL_GraphicsManager manager(1);
  EXPECT_EQ(manager.GetModuleCount(), 0);
}

TEST_F(GraphicsManagerTest, VehicleAddedTwiceRegistersOnceWithChildrenAndRemovalUndoesIt) {
  WriteModules(R"(<Module ClassId="Test" Name="A"/>)");
  CZL_GraphicsManager manager(2);
  Component root, child, grandchild;
  root.inputClass = 7;
  root.children = {&child};
  child.children = {&grandchild};
  CZL_BaseVehicle* vehicle = Vehicle(&root);
  manager.AddVehicle(vehicle);
  manager.AddVehicle(vehicle);
  manager.AddVehicle(nullptr);
  EXPECT_EQ(manager.GetVehicles().Count(), 1);
  EXPECT_EQ(manager.GetRegisteredCount(), 3);
  EXPECT_EQ(std::count(g_log.notifications.begin(), g_log.notifications.end(), 0), 1);
  EXPECT_EQ(std::count(g_log.notifications.begin(), g_log.notifications.end(), 2), 3);
  ASSERT_NE(manager.FindEntry(G(&root)), nullptr);
  ASSERT_NE(manager.FindEntry(G(&root))->input, nullptr);
  EXPECT_EQ(F(manager.FindEntry(G(&root))->input)->views, 2);
  EXPECT_EQ(manager.FindEntry(G(&child))->input, nullptr);
  manager.Update();
  EXPECT_EQ(root.updates, 1);
  EXPECT_EQ(grandchild.updates, 1);
  manager.RemoveVehicle(vehicle);
  EXPECT_EQ(manager.GetVehicles().Count(), 0);
  // The slot-0 component and its direct children go; a grandchild stays registered.
  EXPECT_EQ(manager.GetEntryCount(), 1);
  EXPECT_EQ(manager.FindEntry(G(&grandchild))->component, G(&grandchild));
  EXPECT_EQ(std::count(g_log.notifications.begin(), g_log.notifications.end(), 3), 2);
}

TEST_F(GraphicsManagerTest, WheelsBindToTaggedItemsInOrder) {
  struct Case {
    int wheels;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {2, {"steer", "w1"}},
      {4, {"w1", "w2", "w3", "w4"}},
      {5, {"w1", "w2", "w3", "w4", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wheels);
    CZL_GraphicsManager manager(1);
    gfxfakes::GraphicItem body("body", "BODY"), w1("w1", "WHEEL"), steer("steer", "STEERING_WHEEL"), w2("w2", "WHEEL"),
        w3("w3", "WHEEL"), w4("w4", "WHEEL");
    Component root;
    root.items = {&body, &w1, &steer, &w2, &w3, &w4};
    manager.AddVehicle(Vehicle(&root));
    access.wheelCount = c.wheels;
    manager.SetupWheelItems();
    ASSERT_EQ(root.wheels.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(root.wheels[i] != nullptr ? root.wheels[i]->name : std::string(), c.expected[i]);
    }
    EXPECT_EQ(access.handed, c.wheels);
  }
}

TEST_F(GraphicsManagerTest, ModuleClockHasNoJumpBackAtTheStart) {
  WriteModules(R"(<Module ClassId="Test" Name="A"/>)");
  CZL_GraphicsManager manager(1);
  racetest::TestRace race;
  manager.SetRace(&race);
  const float period = GetLogicPeriod();
  for (int frame = 1; frame <= 3; ++frame) {
    race.ActualFrameCount = frame;
    manager.Update();
  }
  EXPECT_FLOAT_EQ(g_log.times.back(), 3 * period);
  EXPECT_FLOAT_EQ(manager.GetTimeOffset(), 3 * period);
  race.RaceStarted = true;
  race.RaceTime = 0.0f;
  manager.Update();
  EXPECT_FLOAT_EQ(g_log.times.back(), 3 * period);
  EXPECT_FLOAT_EQ(g_log.steps.back(), 0.0f);
  race.RaceTime = 0.5f;
  manager.Update();
  EXPECT_FLOAT_EQ(g_log.times.back(), 3 * period + 0.5f);
  manager.Reset();
  EXPECT_FLOAT_EQ(manager.GetTimeOffset(), 0.0f);
  EXPECT_EQ(g_log.calls.back(), "reset");
}

TEST_F(GraphicsManagerTest, BehavioursHookWithLinksAndUnhookClearsOnlyLinkedClasses) {
  CZL_GraphicsManager manager(1);
  gfxfakes::Behaviour light(CZL_GraphicsManager::kLightBehaviour), lever(CZL_GraphicsManager::kLeverBehaviour),
      plain(0x42u);
  Component root, child;
  root.children = {&child};
  child.behaviours = {&light, &lever, &plain};
  manager.AddVehicle(Vehicle(&root));
  manager.HookBehaviours();
  EXPECT_EQ(light.calls, (std::vector<std::string>{"attach", "link"}));
  EXPECT_EQ(lever.calls, (std::vector<std::string>{"attach", "link"}));
  EXPECT_EQ(plain.calls, (std::vector<std::string>{"attach"}));
  manager.SetBehaviourGroups(2, 1);
  ASSERT_EQ(access.groups.size(), 4u);
  EXPECT_EQ(access.groups[0].first, CObjectId("Race"));
  EXPECT_EQ(access.groups[1], std::make_pair(CObjectId("Pause"), 1));
  manager.DetachAll();
  EXPECT_EQ(light.calls.back(), "clear");
  EXPECT_EQ(lever.calls.back(), "detach");
  EXPECT_EQ(root.resets, 1);
  EXPECT_EQ(manager.GetVehicles().Count(), 0);
}

TEST_F(GraphicsManagerTest, DrawnSplinesFollowTheVehicleAndCameraKindOneHidesThem) {
  CZL_SampledSpline spline;
  spline.Setup("Main", 100.0f, true);
  ASSERT_TRUE(spline.Allocate(100));
  // The followed rider's play component is at sample 42.
  CZL_PlayComponent play;
  play.GetFollower().AttachAtSample(&spline, spline.GetSample(42), nullptr, spline.GetSample(42)->Point);
  KIV::CRenderDevice device;
  DeviceResourceSource source(&device);
  CZL_GraphicsManager manager(1);
  racetest::TestRace race;
  manager.SetRace(&race);
  KIV::CZL_DrawableSpline* line = manager.AddDrawableSpline(&source, spline, false, 0, 0, 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetTint(), 0x80FFFFFFu);
  Component root;
  access.followed = Vehicle(&root);
  access.followed->m_poPlayComponent = &play;
  manager.Update();
  EXPECT_EQ(line->GetCentre(), 42);
  EXPECT_FALSE(line->IsHidden());
  access.cameraKind = 1;
  manager.Update();
  EXPECT_TRUE(line->IsHidden());
  manager.SetSplineColour(spline.Id, 0x96112233u);
  EXPECT_EQ(line->GetTint(), 0x96112233u);
  access.followed->m_poPlayComponent = nullptr;
}

}  // namespace graphicsmanager_tests

namespace graphicsmanager_tests {

TEST_F(GraphicsManagerTest, FlaggedObjectsOfTheVehicleModelReflectWithOneMatrixPerVehicleUntilTheWorldGoes) {
  KIV::CEngine engine;
  RenderLib::RenderTargetManager targets;
  auto* world = static_cast<CGameWorld*>(CGameWorld::Create());
  ASSERT_NE(world, nullptr);
  world->Attach(&engine, &targets);
  // A bike whose flagged body has a flagged child under an unflagged one, a bike with nothing
  // flagged, and a vehicle without graphic component.
  auto object = [](const char* name, KIV::uint32 flags) {
    KIV::CObject3d* o = KIV::NewObject<KIV::CObject3d>(name);
    o->SetFlags(flags);
    return o;
  };
  KIV::CObject3d* body = object("Body", 0x200001u);
  KIV::CObject3d* frame = object("Frame", 0);
  KIV::CObject3d* tank = object("Tank", CZL_GraphicsManager::kDynamicReflectionFlag);
  KIV::CObject3d* dull = object("Dull", 0x1u);
  body->AddChild(frame);
  frame->AddChild(tank);
  Component shiny, plain;
  shiny.model = {body};
  plain.model = {dull};
  WriteModules("");
  const int syncs = engine.GetThreadManager()->GetSyncCount();
  const int bodyRefs = body->GetRefCount();
  const int tankRefs = tank->GetRefCount();
  {
    CZL_GraphicsManager manager(1);
    CZL_BaseVehicle* first = Vehicle(&shiny);
    manager.AddVehicle(Vehicle(&plain));
    manager.AddVehicle(Vehicle(nullptr));
    manager.AddVehicle(first);
    // Without a world nothing is registered.
    manager.AddDynamicReflections();
    EXPECT_EQ(manager.GetReflectionCount(), 0);
    manager.SetWorld(world);
    manager.StartForRace(nullptr);
    ASSERT_EQ(manager.GetReflectionCount(), 1);
    EXPECT_EQ(manager.GetReflection(0).vehicle, first);
    RenderLib::CThreadReflectionMatrix* matrix = manager.GetReflection(0).matrix;
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetSyncId(), RenderLib::CThreadReflectionMatrix::kKind);
    EXPECT_TRUE(engine.GetThreadManager()->Contains(matrix));
    EXPECT_EQ(world->GetDynamicReflectionCount(), 2);
    EXPECT_EQ(world->FindDynamicReflection(body), matrix);
    EXPECT_EQ(world->FindDynamicReflection(tank), matrix);
    EXPECT_EQ(world->FindDynamicReflection(frame), nullptr);
    EXPECT_EQ(world->FindDynamicReflection(dull), nullptr);
    // What the game side writes reaches the render side at the synchronisation point.
    matrix->GetMatrix(matrix->GetSourceIndex()).m[3][1] = 2.0f;
    engine.GetThreadManager()->RunSyncPoint();
    EXPECT_EQ(matrix->GetMatrix(matrix->GetDestinationIndex()).m[3][1], 2.0f);
    // The world let go: its table is empty and the matrix is off the thread manager.
    manager.SetWorld(nullptr);
    EXPECT_EQ(manager.GetReflectionCount(), 0);
    EXPECT_EQ(world->GetDynamicReflectionCount(), 0);
    EXPECT_EQ(engine.GetThreadManager()->GetSyncCount(), syncs);
    // Registered again, the manager's destruction removes them as well.
    manager.SetWorld(world);
    manager.AddDynamicReflections();
    EXPECT_EQ(world->GetDynamicReflectionCount(), 2);
    manager.DetachAll();
  }
  EXPECT_EQ(engine.GetThreadManager()->GetSyncCount(), syncs);
  EXPECT_EQ(world->GetDynamicReflectionCount(), 0);
  // The world's table gave back the references it took.
  EXPECT_EQ(body->GetRefCount(), bodyRefs);
  EXPECT_EQ(tank->GetRefCount(), tankRefs);
  dull->Release();
  tank->Release();
  frame->Release();
  body->Release();
  world->Release();
}

}  // namespace graphicsmanager_tests
