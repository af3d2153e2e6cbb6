// The vehicle graphic manager: modules from "Data/GraphicManager.xml", component registration,
// wheel items, the module clock, behaviour hooks and the drawn splines' centre, on graphic components
// built from small documents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <map>
#include <memory>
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
#include "cameralib/CameraMng.h"
#include "gclib/behaviours/CameraBasedLodBehaviour.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/config/GraphicConfig.h"
#include "gclib/modules/GraphicModule.h"
#include "gclib/tests/support/BufferLockProbe.h"
#include "kiv/core/Hash.h"
#include "kiv/render/World.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/ThreadWorldData.h"
#include "gamelib/RaceServices.h"
#include "kiv/render/Camera.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/ThreadReflectionMatrix.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace graphicsmanager_tests {

using GComponent = GCLib::GraphicComponentInterface;
KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }
// The registry is keyed by the hash of the "ClassId" text, and a module answers its key.
constexpr KIV::uint64 kTestModuleClass = KIV::Hash64("Test");
constexpr KIV::uint64 kOtherModuleClass = KIV::Hash64("Other");
// A behaviour class of no link (the plain one of these tests).
constexpr KIV::uint32 kPlainBehaviour = 0x42u;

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

// What the behaviours of these tests' documents went through, by behaviour name.
std::map<std::string, std::vector<std::string>> g_behaviourCalls;

// A behaviour of one of the linked classes (or the plain one), recording the manager's calls.
template <KIV::uint32 Id>
class RecordingBehaviour : public GCLib::GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = Id;
  // Runs whatever the input and the views say.
  RecordingBehaviour() { SetExecutionFlags(0); }
  KIV::uint32 GetClassId() const override { return kClassId; }
  void SetGameObject(void* object) override { Log(object != nullptr ? "attach" : "attach null"); }
  void ClearGameObject() override { Log("detach"); }
  void Reset() override { Log("reset"); }
  void Update(GCLib::BehaviourInput*) override { Log("update"); }

 private:
  void Log(const char* call) { g_behaviourCalls[GetName().c_str()].push_back(call); }
};
using LightRecorder = RecordingBehaviour<CZL_GraphicsManager::kLightBehaviour>;
using LeverRecorder = RecordingBehaviour<CZL_GraphicsManager::kLeverBehaviour>;
using PlainRecorder = RecordingBehaviour<kPlainBehaviour>;
template <class T>
GCLib::GraphicBehaviourInterface* NewRecorder() {
  return new T();
}

// The manager's neighbours besides the components: class links, the named model's objects, race
// camera 0 and the followed vehicle's position.
class TestAccess : public GraphicsManagerServices::IGraphicsManagerAccess {
 public:
  void LinkBehaviour(GCLib::GraphicBehaviourInterface* b, KIV::uint32, CZL_BaseVehicle&, CZL_GraphicsManager&) override {
    g_behaviourCalls[b->GetName().c_str()].push_back("link");
  }
  void ClearBehaviourLinks(GCLib::GraphicBehaviourInterface* b, KIV::uint32) override {
    g_behaviourCalls[b->GetName().c_str()].push_back("clear");
  }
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
    if (std::string(model) == "Vehicle" && models.count(c) != 0) objects = models[c];
  }

  std::map<GComponent*, std::vector<KIV::CObject3d*>> models;  // the "Vehicle" model's objects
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
    GCLib::GraphicBehaviourRegistry::Instance().Register(LightRecorder::kClassId, &NewRecorder<LightRecorder>);
    GCLib::GraphicBehaviourRegistry::Instance().Register(LeverRecorder::kClassId, &NewRecorder<LeverRecorder>);
    GCLib::GraphicBehaviourRegistry::Instance().Register(PlainRecorder::kClassId, &NewRecorder<PlainRecorder>);
    GCLib::RegisterVehicleInputs();
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    GraphicsManagerServices::SetGraphicsManagerAccess(&access);
    g_log = ModuleLog();
    g_behaviourCalls.clear();
  }
  void TearDown() override {
    GraphicsManagerServices::SetGraphicsManagerAccess(nullptr);
    GraphicModule::ModuleRegistry::Instance().Unregister(kTestModuleClass);
    GraphicModule::ModuleRegistry::Instance().Unregister(kOtherModuleClass);
    GCLib::GraphicBehaviourRegistry::Instance().Unregister(LightRecorder::kClassId);
    GCLib::GraphicBehaviourRegistry::Instance().Unregister(LeverRecorder::kClassId);
    GCLib::GraphicBehaviourRegistry::Instance().Unregister(PlainRecorder::kClassId);
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    components.clear();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
  void WriteModules(const std::string& modules) { Write("Data/GraphicManager.xml", "<GraphicManager>" + modules + "</GraphicManager>"); }

  // A component of that class built from a model-names document naming these objects (each a 3D
  // object of the model world) and a behaviour document of that body.
  GComponent* Build(const char* classId, const std::vector<std::string>& objects, const std::string& behaviours,
                    const char* inputClass = nullptr) {
    const std::string stem = "Part" + std::to_string(++m_built);
    std::string names = std::string("<GraphicConfig m_szGraphicComponentName=\"") + stem + "\" m_uiCLassId=\"" + classId + "\">";
    KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    for (const std::string& object : objects) {
      names += "<m_pObjsInfoList m_szObject3dName=\"" + object + "\" m_szObjectLogicalName=\"" + object + "\"/>";
      KIV::CObject3d* o = KIV::NewObject<KIV::CObject3d>(object.c_str());
      world->GetObjects().Add(o);
      o->Release();
    }
    names += "</GraphicConfig>";
    std::string document = "<BehaviourConfig m_BehaviourConfigurationName=\"" + stem + "\"";
    if (inputClass != nullptr) document += std::string(" InputClassId=\"") + inputClass + "\"";
    document += ">" + behaviours + "</BehaviourConfig>";
    Write(stem + "_GraphicConfig.xml", names);
    Write(stem + "_BehaviourConfig.xml", document);
    GComponent* component = GCLib::CreateComponentFromFiles((stem + "_GraphicConfig.xml").c_str(),
                                                            (stem + "_BehaviourConfig.xml").c_str(), nullptr, world, nullptr);
    world->Release();
    EXPECT_NE(component, nullptr) << stem;
    return component;
  }
  // A plain component without items or behaviours, owned by the test.
  GComponent* Plain() { return Own(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)); }
  GComponent* Own(GComponent* component) {
    components.emplace_back(component);
    return component;
  }
  CZL_BaseVehicle* Vehicle(GComponent* component) {
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    v->SetGraphicComponent(component);
    vehicles.push_back(v);
    return v;
  }
  // The catalog's bike (two wheels, the front one steering) and car (four, the front ones steering).
  void LoadVehicleCatalog() {
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml",
                          "<VehiclePropertiesCollection><vehicle numWheels=\"2\"><physics id=\"MX250\"/></vehicle>"
                          "<vehicle numWheels=\"4\"><physics id=\"Buggy\"/></vehicle></VehiclePropertiesCollection>"));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml"));
  }
  static std::vector<std::string> Calls(const char* behaviour) { return g_behaviourCalls[behaviour]; }

  TestAccess access;
  std::vector<CZL_BaseVehicle*> vehicles;
  std::vector<std::unique_ptr<GComponent>> components;

 private:
  int m_built = 0;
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
  CZL_BaseVehicle* unknown = Vehicle(Plain());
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
  // A composite (with the bike input) holding a composite that holds a built component whose one
  // behaviour runs in its "Race" group.
  GComponent* grandchild = Build("0xAEDF2B08", {}, R"(<m_pBehaviourEntry m_szBehaviourName="Counter" m_uiClassId="0x00000042"/>
      <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="Counter"/></m_pGroup>)");
  ASSERT_NE(grandchild, nullptr);
  auto* child = new GCLib::GraphicComponentComposite();
  child->AddChild(grandchild, Id("Part"));
  auto* root = static_cast<GCLib::GraphicComponentComposite*>(Own(new GCLib::GraphicComponentComposite()));
  root->SetInputClassId(GCLib::BehaviourInputVehicle::kClassId);
  root->AddChild(child, Id("Vehicle"));
  CZL_GraphicsManager manager(2);
  racetest::TestRace race;
  manager.SetRace(&race);
  CZL_BaseVehicle* vehicle = Vehicle(root);
  manager.AddVehicle(vehicle);
  manager.AddVehicle(vehicle);
  manager.AddVehicle(nullptr);
  EXPECT_EQ(manager.GetVehicles().Count(), 1);
  EXPECT_EQ(manager.GetRegisteredCount(), 3);
  EXPECT_EQ(std::count(g_log.notifications.begin(), g_log.notifications.end(), 0), 1);
  EXPECT_EQ(std::count(g_log.notifications.begin(), g_log.notifications.end(), 2), 3);
  ASSERT_NE(manager.FindEntry(root), nullptr);
  GCLib::BehaviourInput* input = manager.FindEntry(root)->input;
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetClassId(), GCLib::BehaviourInputVehicle::kClassId);
  EXPECT_EQ(input->m_iViewCount, 2);
  EXPECT_EQ(manager.FindEntry(child)->input, nullptr);
  manager.SetBehaviourGroups(0, 0);
  race.ActualFrameCount = 3;
  manager.Update();
  EXPECT_FLOAT_EQ(input->m_fTime, 3 * GetLogicPeriod());
  // Every registered component was attached before its update, and the nested one ran its group.
  EXPECT_TRUE(root->AreBehavioursAttached());
  EXPECT_EQ(Calls("Counter"), (std::vector<std::string>{"update"}));
  manager.RemoveVehicle(vehicle);
  EXPECT_EQ(manager.GetVehicles().Count(), 0);
  // The slot-0 component and its direct children go; a grandchild stays registered.
  EXPECT_EQ(manager.GetEntryCount(), 1);
  ASSERT_NE(manager.FindEntry(grandchild), nullptr);
  EXPECT_EQ(manager.FindEntry(grandchild)->component, grandchild);
  EXPECT_EQ(std::count(g_log.notifications.begin(), g_log.notifications.end(), 3), 2);
}

TEST_F(GraphicsManagerTest, WheelsBindToTaggedItemsInOrder) {
  LoadVehicleCatalog();
  // The steering wheel's item lacks the "WHEEL" tag: a car finds one wheel item too few.
  const std::string items = R"(
      <m_pGraphicItemEntry m_szItemName="body" m_szTag="BODY"><m_pObjsInfo m_szObjLogicalName="Body"/></m_pGraphicItemEntry>
      <m_pGraphicItemEntry m_szItemName="w1" m_szTag="WHEEL"><m_pObjsInfo m_szObjLogicalName="W1"/></m_pGraphicItemEntry>
      <m_pGraphicItemEntry m_szItemName="steer" m_szTag="STEERING_WHEEL"><m_pObjsInfo m_szObjLogicalName="Steer"/></m_pGraphicItemEntry>
      <m_pGraphicItemEntry m_szItemName="w2" m_szTag="WHEEL"><m_pObjsInfo m_szObjLogicalName="W2"/></m_pGraphicItemEntry>
      <m_pGraphicItemEntry m_szItemName="w3" m_szTag="WHEEL"><m_pObjsInfo m_szObjLogicalName="W3"/></m_pGraphicItemEntry>)";
  // Each wheel takes the first unused item of its tag in the component's item order; a wheel left
  // without one gets an empty record. Order n picks the nth "WHEEL" item of that order.
  struct Case {
    const char* vehicle;
    int wheels;
    std::vector<int> expected;  // -1: the steering item, -2: none
  };
  const Case cases[] = {
      {"MX250", 2, {-1, 0}},
      {"Buggy", 4, {0, 1, 2, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    CZL_GraphicsManager manager(1);
    // The bike's part is the "Vehicle" child of the slot-0 composite.
    auto* bike = static_cast<GCLib::GraphicComponentVehicle*>(
        Build("0x51A72CF5", {"Body", "W1", "Steer", "W2", "W3"}, items));
    ASSERT_NE(bike, nullptr);
    // A stale record from before goes.
    bike->AddWheelRecord({7, nullptr, 1.0f});
    GComponent* root = Own(new GCLib::GraphicComponentComposite());
    root->AddChild(bike, Id("Vehicle"));
    CZL_BaseVehicle* vehicle = Vehicle(root);
    vehicle->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId(c.vehicle), false));
    ASSERT_EQ(vehicle->GetPhysicsComponent()->GetNumWheels(), static_cast<KIV::uint32>(c.wheels));
    manager.AddVehicle(vehicle);
    manager.SetupWheelItems();
    std::vector<GCLib::GraphicItem*> wheelItems;
    GCLib::GraphicItem* steering = nullptr;
    for (int i = 0; i < bike->GetGraphicItemCount(); ++i) {
      GCLib::GraphicItem* item = bike->GetGraphicItem(i);
      if (item->HasTag(Id("WHEEL"))) wheelItems.push_back(item);
      if (item->HasTag(Id("STEERING_WHEEL"))) steering = item;
    }
    ASSERT_EQ(wheelItems.size(), 3u);
    ASSERT_NE(steering, nullptr);
    ASSERT_EQ(bike->GetWheelRecordCount(), static_cast<int>(c.expected.size()));
    for (int i = 0; i < bike->GetWheelRecordCount(); ++i) {
      const GCLib::GraphicComponentVehicle::WheelRecord* record = bike->GetWheelRecord(i);
      const int want = c.expected[static_cast<size_t>(i)];
      EXPECT_EQ(record->wheel, i);
      EXPECT_EQ(record->item, want == -1   ? steering
                              : want == -2 ? nullptr
                                           : wheelItems[static_cast<size_t>(want)])
          << i;
    }
  }
  // Without a physics vehicle nothing is bound.
  CZL_GraphicsManager manager(1);
  auto* bike = static_cast<GCLib::GraphicComponentVehicle*>(Own(Build("0x51A72CF5", {"W1"}, items)));
  bike->AddWheelRecord({0, nullptr, 1.0f});
  manager.AddVehicle(Vehicle(bike));
  manager.SetupWheelItems();
  EXPECT_EQ(bike->GetWheelRecordCount(), 1);
}

// Places the object of that tag in the named item: a translation, a pitch of its z axis and, when
// half sizes are given, a box around its origin.
void PlaceWheelObject(GCLib::GraphicComponentInterface* component, const char* itemName, const char* tag,
                      const KIV::GVector3& at, float pitch = 0.0f, const float* half = nullptr) {
  for (int i = 0; i < component->GetGraphicItemCount(); ++i) {
    GCLib::GraphicItem* item = component->GetGraphicItem(i);
    if (std::strcmp(item->GetName().c_str(), itemName) != 0) continue;
    KIV::CObject3d* object = item->FindObject3dById(KIV::Hash64(tag));
    if (object == nullptr) break;
    float m[16] = {1, 0, 0, 0, 0, std::cos(pitch), std::sin(pitch), 0, 0, -std::sin(pitch), std::cos(pitch), 0,
                   at.x, at.y, at.z, 1};
    object->SetLocalMatrix(m);
    if (half != nullptr) {
      const float lo[3] = {-half[0], -half[1], -half[2]};
      object->SetLocalBoundingBox(lo, half);
    }
    return;
  }
  ADD_FAILURE() << "no object tagged " << tag << " in " << itemName;
}

TEST_F(GraphicsManagerTest, TheWheelBindingsCarryTheMountsMeasuredFromTheWheelItems) {
  LoadVehicleCatalog();
  const std::string items = R"(
      <m_pGraphicItemEntry m_szItemName="front" m_szTag="WHEEL,STEERING_WHEEL">
        <m_pObjsInfo m_szObjLogicalName="Head" m_szTag="HANDLE"/><m_pObjsInfo m_szObjLogicalName="Hub" m_szTag="TYRE"/>
        <m_pObjsInfo m_szObjLogicalName="Size" m_szTag="RADIUS"/></m_pGraphicItemEntry>
      <m_pGraphicItemEntry m_szItemName="rear" m_szTag="WHEEL">
        <m_pObjsInfo m_szObjLogicalName="Pivot" m_szTag="RAKE"/><m_pObjsInfo m_szObjLogicalName="RearHub" m_szTag="HUB"/>
        <m_pObjsInfo m_szObjLogicalName="RearSize" m_szTag="SIZE"/></m_pGraphicItemEntry>)";
  for (const bool rearMeasured : {true, false}) {
    SCOPED_TRACE(rearMeasured ? "both wheels measured" : "the rear item lacks its hub and size");
    std::string tagged = items;
    if (rearMeasured) {
      tagged.replace(tagged.find("\"HUB\""), 5, "\"TYRE\"");
      tagged.replace(tagged.find("\"SIZE\""), 6, "\"RADIUS\"");
    }
    CZL_GraphicsManager manager(1);
    auto* bike = static_cast<GCLib::GraphicComponentVehicle*>(
        Own(Build("0x51A72CF5", {"Head", "Hub", "Size", "Pivot", "RearHub", "RearSize"}, tagged)));
    ASSERT_NE(bike, nullptr);
    const float frontHalf[3] = {0.045f, 0.3f, 0.3f}, rearHalf[3] = {0.055f, 0.31f, 0.31f};
    PlaceWheelObject(bike, "front", "HANDLE", {0.1f, 0.95f, 1.137f}, -0.45f);
    PlaceWheelObject(bike, "front", "TYRE", {0.05f, -0.72f, 0.0f});
    PlaceWheelObject(bike, "front", "RADIUS", {0.0f, 0.3f, 1.45f}, 0.0f, frontHalf);
    PlaceWheelObject(bike, "rear", "RAKE", {0.02f, 0.4f, 0.55f});
    if (rearMeasured) {
      PlaceWheelObject(bike, "rear", "TYRE", {0.0f, -0.09f, -0.55f});
      PlaceWheelObject(bike, "rear", "RADIUS", {0.0f, 0.31f, 0.0f}, 0.0f, rearHalf);
    }
    CZL_BaseVehicle* vehicle = Vehicle(bike);
    vehicle->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false));
    CZL_PhysicsComponent& physics = *vehicle->GetPhysicsComponent();
    const Physics::SuspensionGeometry before = physics.GetSuspension(1)->GetGeometry();
    manager.AddVehicle(vehicle);
    manager.SetupWheelItems();

    // The set-up hands the measured records to the physics vehicle, which is configured over them.
    // The fork: the head's translation without x and its pitch, the hub's signed height.
    const Physics::SuspensionGeometry& front = physics.GetSuspension(0)->GetGeometry();
    EXPECT_NEAR(front.radius, 0.3f, 1e-5f);
    EXPECT_NEAR(front.width, 0.09f, 1e-5f);
    EXPECT_FLOAT_EQ(front.handleToChassisOffset.x, 0.0f);
    EXPECT_NEAR(front.handleToChassisOffset.y, 0.95f, 1e-5f);
    EXPECT_NEAR(front.handleToChassisOffset.z, 1.137f, 1e-5f);
    EXPECT_NEAR(front.rake, -0.45f, 1e-5f);
    EXPECT_NEAR(front.armLength, -0.72f, 1e-5f);
    EXPECT_FLOAT_EQ(front.maxCompression, 0.0f);
    const Physics::Suspension& fork = *physics.GetSuspension(0);
    EXPECT_NEAR(fork.m_handleToChassisOffset.z, 1.137f, 1e-5f);
    EXPECT_NEAR(fork.m_rake, -0.45f, 1e-5f);
    EXPECT_NEAR(physics.GetWheel(0)->m_fWheelRadius, 0.3f, 1e-5f);
    ASSERT_EQ(bike->GetWheelRecordCount(), 2);
    EXPECT_NEAR(bike->GetWheelRecord(0)->radius, 0.3f, 1e-5f);
    const Physics::Suspension& arm = *physics.GetSuspension(1);
    if (rearMeasured) {
      // The swing arm: the pivot with its x, the arm's length to the hub, no rake.
      const Physics::SuspensionGeometry& rear = arm.GetGeometry();
      EXPECT_NEAR(rear.radius, 0.31f, 1e-5f);
      EXPECT_NEAR(rear.handleToChassisOffset.x, 0.02f, 1e-6f);
      EXPECT_NEAR(rear.handleToChassisOffset.z, 0.55f, 1e-5f);
      EXPECT_NEAR(rear.armLength, std::sqrt(0.09f * 0.09f + 0.55f * 0.55f), 1e-5f);
      EXPECT_FLOAT_EQ(rear.rake, 0.0f);
      EXPECT_NEAR(arm.m_handleToChassisOffset.x, 0.02f, 1e-6f);
      EXPECT_NEAR(physics.GetWheel(1)->m_fWheelRadius, 0.31f, 1e-5f);
      EXPECT_NEAR(bike->GetWheelRecord(1)->radius, 0.31f, 1e-5f);
    } else {
      // Nothing to measure the size by: the wheel keeps its mount, never a radius of -1.
      EXPECT_FLOAT_EQ(arm.GetGeometry().radius, before.radius);
      EXPECT_FLOAT_EQ(arm.GetGeometry().handleToChassisOffset.z, before.handleToChassisOffset.z);
      EXPECT_FLOAT_EQ(physics.GetWheel(1)->m_fWheelRadius, before.radius);
      EXPECT_FLOAT_EQ(bike->GetWheelRecord(1)->radius, 1.0f);
    }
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
  // The child's behaviours: a light and a lever (both linked classes) and a plain one, all racing;
  // "Pause" holds only the light.
  GComponent* child = Build("0xAEDF2B08", {}, R"(
      <m_pBehaviourEntry m_szBehaviourName="Light" m_uiClassId="0x37391895"/>
      <m_pBehaviourEntry m_szBehaviourName="Lever" m_uiClassId="0xB33715A4"/>
      <m_pBehaviourEntry m_szBehaviourName="Plain" m_uiClassId="0x00000042"/>
      <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="Light"/>
        <m_pBehaviourInfo m_szBehaviourName="Lever"/><m_pBehaviourInfo m_szBehaviourName="Plain"/></m_pGroup>
      <m_pGroup m_szGroupName="Pause"><m_pBehaviourInfo m_szBehaviourName="Light"/></m_pGroup>)");
  ASSERT_NE(child, nullptr);
  GComponent* root = Own(new GCLib::GraphicComponentComposite());
  root->AddChild(child, Id("Vehicle"));
  manager.AddVehicle(Vehicle(root));
  manager.HookBehaviours();
  EXPECT_EQ(Calls("Light"), (std::vector<std::string>{"attach", "link"}));
  EXPECT_EQ(Calls("Lever"), (std::vector<std::string>{"attach", "link"}));
  EXPECT_EQ(Calls("Plain"), (std::vector<std::string>{"attach"}));
  // "Race" alone on, "Pause" off: the result is the last group change's.
  EXPECT_EQ(manager.SetBehaviourGroups(2, 1), 1);
  EXPECT_TRUE(child->FindGroup(Id("Race"))->active);
  EXPECT_FALSE(child->FindGroup(Id("Pause"))->active);
  EXPECT_EQ(manager.SetBehaviourGroups(1, 0), 1);
  EXPECT_FALSE(child->FindGroup(Id("Race"))->active);
  EXPECT_TRUE(child->FindGroup(Id("Pause"))->active);
  g_behaviourCalls.clear();
  manager.DetachAll();
  // Unhooked (through the composite and as an entry of its own) and reset; every detach of a light
  // clears its links, a lever's links stay, and nothing is hooked again.
  const std::vector<std::string> light = Calls("Light"), lever = Calls("Lever");
  ASSERT_FALSE(light.empty());
  EXPECT_EQ(light.front(), "detach");
  for (size_t i = 0; i < light.size(); ++i) {
    if (light[i] == "detach") {
      ASSERT_LT(i + 1, light.size());
      EXPECT_EQ(light[i + 1], "clear") << i;
    }
  }
  EXPECT_GT(std::count(light.begin(), light.end(), "reset"), 0);
  EXPECT_EQ(std::count(light.begin(), light.end(), "attach"), 0);
  EXPECT_GT(std::count(lever.begin(), lever.end(), "detach"), 0);
  EXPECT_EQ(std::count(lever.begin(), lever.end(), "clear"), 0);
  const std::vector<std::string> plain = Calls("Plain");
  EXPECT_GT(std::count(plain.begin(), plain.end(), "detach"), 0);
  EXPECT_EQ(manager.GetVehicles().Count(), 0);
}

TEST_F(GraphicsManagerTest, ACameraBasedLevelOfDetailHearsTheRacesCamerasUntilTheBikeLeaves) {
  GCLib::GraphicBehaviourRegistry::Instance().Register(
      GCLib::CameraBasedLodBehaviour::kClassId, []() -> GCLib::GraphicBehaviourInterface* { return new GCLib::CameraBasedLodBehaviour(); });
  CZL_GraphicsManager manager(1);
  racetest::TestRace race;
  cameralib::CZL_CameraMng cameras;
  race.SetRaceCameraManager(&cameras);
  manager.SetRace(&race);
  GComponent* child = Build("0xAEDF2B08", {}, R"(
      <m_pBehaviourEntry m_szBehaviourName="CameraLod" m_uiClassId="0x7572536A"/>
      <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="CameraLod"/></m_pGroup>)");
  ASSERT_NE(child, nullptr);
  auto* lod = static_cast<GCLib::CameraBasedLodBehaviour*>(child->FindBehaviour(Id("CameraLod")));
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->GetClassId(), GCLib::CameraBasedLodBehaviour::kClassId);
  GComponent* root = Own(new GCLib::GraphicComponentComposite());
  root->AddChild(child, Id("Vehicle"));
  manager.AddVehicle(Vehicle(root));
  manager.HookBehaviours();
  EXPECT_EQ(lod->GetBoundManager(), &cameras);
  EXPECT_EQ(cameras.GetListeners().Count(), 1);
  manager.HookBehaviours();
  EXPECT_EQ(cameras.GetListeners().Count(), 1) << "hooking again subscribes once";
  manager.DetachAll();
  EXPECT_EQ(lod->GetBoundManager(), nullptr);
  EXPECT_EQ(cameras.GetListeners().Count(), 0) << "a bike that left hears no camera switch";
  race.SetRaceCameraManager(nullptr);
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
  access.followed = Vehicle(Plain());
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
  RenderLib::PrivateRenderTargetManager targets;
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
  GComponent* shiny = Plain();
  GComponent* plain = Plain();
  access.models[shiny] = {body};
  access.models[plain] = {dull};
  WriteModules("");
  const int syncs = engine.GetThreadManager()->GetSyncCount();
  const int bodyRefs = body->GetRefCount();
  const int tankRefs = tank->GetRefCount();
  {
    CZL_GraphicsManager manager(1);
    CZL_BaseVehicle* first = Vehicle(shiny);
    manager.AddVehicle(Vehicle(plain));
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
    // The world's table changes at its synchronisation point.
    EXPECT_EQ(world->GetDynamicReflectionCount(), 0);
    world->SyncRenderState();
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
    world->SyncRenderState();
    EXPECT_EQ(world->GetDynamicReflectionCount(), 0);
    EXPECT_EQ(engine.GetThreadManager()->GetSyncCount(), syncs);
    // Registered again, the manager's destruction removes them as well.
    manager.SetWorld(world);
    manager.AddDynamicReflections();
    world->SyncRenderState();
    EXPECT_EQ(world->GetDynamicReflectionCount(), 2);
    manager.DetachAll();
  }
  world->SyncRenderState();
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

namespace graphicsmanager_tests {

// Where the track side saw the vehicle: the translation of its input's matrix at each update.
std::vector<KIV::GVector3> g_trackSightings;
constexpr KIV::uint32 kSightingBehaviour = 0x43u;
class SightingBehaviour : public GCLib::GraphicBehaviourInterface {
 public:
  SightingBehaviour() { SetExecutionFlags(0); }
  KIV::uint32 GetClassId() const override { return kSightingBehaviour; }
  void Update(GCLib::BehaviourInput* input) override {
    if (input == nullptr) return;
    const KIV::GMatrix& m = input->m_PhysicsMatrix;
    g_trackSightings.push_back(KIV::GVector3{m.m[3][0], m.m[3][1], m.m[3][2]});
  }
};

TEST_F(GraphicsManagerTest, TrackComponentsSeeTheFollowedVehicleEveryFrameAndGoWithTheRace) {
  GCLib::GraphicBehaviourRegistry::Instance().Register(
      kSightingBehaviour, []() -> GCLib::GraphicBehaviourInterface* { return new SightingBehaviour(); });
  g_trackSightings.clear();
  const char* sighting = R"(<m_pBehaviourEntry m_szBehaviourName="Sighting" m_uiClassId="0x00000043"/>
      <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="Sighting"/></m_pGroup>)";
  {
    CZL_GraphicsManager manager(1);
    racetest::TestRace race;
    manager.SetRace(&race);
    // The crowd component is the manager's from here on (not owned by the test).
    GComponent* crowd = Build("0xAEDF2B08", {}, sighting, "0x26CC29E3E1A8FA73");
    ASSERT_NE(crowd, nullptr);
    manager.AddTrackComponent(crowd);
    manager.AddTrackComponent(crowd);
    EXPECT_EQ(manager.GetTrackComponentCount(), 1);
    EXPECT_EQ(manager.GetRegisteredCount(), 1);
    manager.SetBehaviourGroups(2, 1);
    // Nobody on show yet: the input keeps its matrix.
    manager.Update();
    ASSERT_EQ(g_trackSightings.size(), 1u);
    EXPECT_FLOAT_EQ(g_trackSightings[0].x, 0.0f);
    access.followed = Vehicle(Plain());
    manager.Update();
    ASSERT_EQ(g_trackSightings.size(), 2u);
    EXPECT_FLOAT_EQ(g_trackSightings[1].x, 10.0f);
    EXPECT_FLOAT_EQ(g_trackSightings[1].z, 5.0f);
    // The race's end takes the track's components with it.
    manager.DetachAll();
    EXPECT_EQ(manager.GetTrackComponentCount(), 0);
    EXPECT_EQ(manager.GetEntryCount(), 0);
    manager.Update();
    EXPECT_EQ(g_trackSightings.size(), 2u);
    // One left at the manager's end is destroyed with it (the leak checker of the sanitizer build
    // sees it otherwise).
    manager.AddTrackComponent(Build("0xAEDF2B08", {}, sighting, "0x26CC29E3E1A8FA73"));
    EXPECT_EQ(manager.GetTrackComponentCount(), 1);
  }
  GCLib::GraphicBehaviourRegistry::Instance().Unregister(kSightingBehaviour);
  access.followed = nullptr;
}

// A bike graphic whose chassis object the test places.
class ChassisComponent : public GCLib::GraphicComponent {
 public:
  ChassisComponent() : GCLib::GraphicComponent(0, 0) {}
  ~ChassisComponent() override { KIV::SafeRelease(m_chassis); }
  KIV::CObject3d* GetChassisObject() override { return m_chassis; }
  void Place(float x, float y, float z) {
    if (m_chassis == nullptr) m_chassis = KIV::NewObject<KIV::CObject3d>("CHASSIS");
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    m_chassis->SetLocalMatrix(m);
  }

 private:
  KIV::CObject3d* m_chassis = nullptr;
};

// Race camera views that follow the vehicles the test names.
class FollowingCameras : public RaceServices::IRaceCameraAccess {
 public:
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  CZL_BaseVehicle* GetFollowedObject(CAbsRace&, int viewport) override {
    return viewport >= 0 && viewport < 3 ? followed[viewport] : nullptr;
  }
  CZL_BaseVehicle* followed[3] = {nullptr, nullptr, nullptr};
};

// Each frame the game-side buffer of the world's thread data gets one record per followed view of
// the first two: the view's camera, the point where the environment map is captured (the bike's
// chassis, or its physics position when the bike has no chassis object) and its yaw frame.
TEST_F(GraphicsManagerTest, TheVehicleViewsOfTheFrameCarryTheFollowedBikesCaptureAndYaw) {
  LoadVehicleCatalog();
  FollowingCameras cameras;
  RaceServices::IRaceCameraAccess* previous = RaceServices::GetRaceCameraAccess();
  RaceServices::SetRaceCameraAccess(&cameras);
  auto* world = static_cast<CGameWorld*>(CGameWorld::Create());
  CThreadWorldData* data = world->EnsureThreadWorldData();
  ASSERT_NE(data, nullptr);
  KIV::CCamera* views[3] = {};
  for (KIV::CCamera*& camera : views) {
    camera = KIV::CCameraManager::Create(1, 0);
    world->AddCamera(camera);
    camera->Release();
  }
  {
    CZL_GraphicsManager manager(3);
    racetest::TestRace race;
    manager.SetRace(&race);
    manager.SetWorld(world);
    // The first bike's graphics: a composite whose "Vehicle" child has the chassis.
    auto* chassis = new ChassisComponent();
    chassis->Place(3.0f, 1.0f, 4.0f);
    GComponent* root = Own(new GCLib::GraphicComponentComposite());
    root->AddChild(chassis, Id("Vehicle"));
    CZL_BaseVehicle* first = Vehicle(root);
    CZL_BaseVehicle* second = Vehicle(Plain());
    for (CZL_BaseVehicle* bike : {first, second}) bike->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false));
    second->GetPhysicsComponent()->m_reference.m_position = {20.0f, 2.0f, -7.0f};
    const int buffer = static_cast<int>(data->GameIndex());

    cameras.followed[0] = first;
    cameras.followed[1] = second;
    cameras.followed[2] = first;  // a third view is not recorded
    manager.Update();
    ASSERT_EQ(data->GetRecordCount(buffer), 2u);
    const struct {
      KIV::CCamera* camera;
      float point[3];
    } expected[] = {{views[0], {3.0f, 1.0f, 4.0f}}, {views[1], {20.0f, 2.0f, -7.0f}}};
    for (int n = 0; n < 2; ++n) {
      const CThreadWorldData::VehicleViewRecord& record = data->GetVehicleView(buffer, n);
      EXPECT_EQ(record.camera, expected[n].camera) << n;
      for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(record.capturePoint[a], expected[n].point[a]) << n << " axis " << a;
      KIV::GMatrix yaw;
      (n == 0 ? first : second)->GetPhysicsComponent()->GetYawMatrix(yaw);
      EXPECT_EQ(std::memcmp(record.renderData, &yaw, sizeof yaw), 0) << n;
    }

    // A view that follows nobody leaves no gap: the next followed view takes its record.
    cameras.followed[0] = nullptr;
    manager.Update();
    ASSERT_EQ(data->GetRecordCount(buffer), 1u);
    EXPECT_EQ(data->GetVehicleView(buffer, 0).camera, views[1]);
    EXPECT_FLOAT_EQ(data->GetVehicleView(buffer, 0).capturePoint[0], 20.0f);
    // A bike thrown out of the world gives no capture point.
    second->GetPhysicsComponent()->m_reference.m_position = {std::nanf(""), 0.0f, 0.0f};
    manager.Update();
    EXPECT_EQ(data->GetRecordCount(buffer), 0u);
    manager.SetWorld(nullptr);
  }
  RaceServices::SetRaceCameraAccess(previous);
  world->Release();
}

using gclibtest::BufferLockFreeElsewhere;

// A component of no lock of its own that notes, at its attach and at each update, whether another
// thread could take the buffers' lock then.
class LockProbe : public GCLib::GraphicComponentComposite {
 public:
  bool AttachBehaviours() override {
    attached = true;
    attachSawFree.push_back(BufferLockFreeElsewhere());
    return true;
  }
  bool AreBehavioursAttached() const override { return attached; }
  void Update(GCLib::BehaviourInput*) override { updateSawFree.push_back(BufferLockFreeElsewhere()); }

  bool attached = false;
  std::vector<bool> attachSawFree, updateSawFree;
};

TEST_F(GraphicsManagerTest, TheComponentsPassHoldsTheBufferLockThroughoutButAttachesOutsideIt) {
  CZL_GraphicsManager manager(1);
  racetest::TestRace race;
  manager.SetRace(&race);
  // The manager's from here on; between them a built component whose behaviour runs.
  auto* first = new LockProbe();
  auto* last = new LockProbe();
  manager.AddTrackComponent(first);
  manager.AddTrackComponent(Build("0xAEDF2B08", {}, R"(<m_pBehaviourEntry m_szBehaviourName="Counter" m_uiClassId="0x00000042"/>
      <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="Counter"/></m_pGroup>)"));
  manager.AddTrackComponent(last);
  manager.SetBehaviourGroups(0, 0);
  for (int frame = 0; frame < 2; ++frame) manager.Update();
  EXPECT_EQ(Calls("Counter"), (std::vector<std::string>{"update", "update"}));
  // A first attach may load: it runs with the lock free, also after a component updated under it.
  EXPECT_EQ(first->attachSawFree, (std::vector<bool>{true}));
  EXPECT_EQ(last->attachSawFree, (std::vector<bool>{true}));
  // A component that takes no lock itself still updates under the pass's one.
  EXPECT_EQ(first->updateSawFree, (std::vector<bool>{false, false}));
  EXPECT_EQ(last->updateSawFree, (std::vector<bool>{false, false}));
  EXPECT_TRUE(BufferLockFreeElsewhere()) << "the hold ends with the pass";
}

}  // namespace graphicsmanager_tests
