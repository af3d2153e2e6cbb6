// The race elements that reach the race's cameras and GUI layers (the camera setter, the fall camera,
// the overprint) through fakes of the race's camera and GUI access, and the cut-scene state with the
// race world's objects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/CameraRaceElements.h"
#include "gamelib/elements/UI_OverprintRaceElement.h"
#include "gamelib/elements/states/CutSceneRaceState.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/tests/XmlTestSupport.h"
#include "physics/pilot/Rider.h"
#include "vehicle/VehicleServices.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace race_view_elements_tests {

// The fake managers' cameras: a name and the viewport that holds it.
struct FakeCamera {
  // FindCamera compares this with the element's CameraPath by exact text, case included, so a
  // config must spell the path as AddCamera did.
  std::string name;
  int viewport = 0;
};
// Cameras cross the access interface as void*, so the cast is unchecked: the pointer must come
// from FindCamera. A null one would be dereferenced here, so an element that passed on a camera it
// had not found would crash the test.
const std::string& CameraName(void* camera) { return static_cast<FakeCamera*>(camera)->name; }

using racetest::HeldRaceConfigs;
using racetest::TestRace;

constexpr KIV::uint8 kHuman = CVehicleCfg::kFlagHuman;
constexpr KIV::uint8 kAI = CVehicleCfg::kFlagAI;

// Camera managers that log every change: "push 0 Start", "follow 0 v1", "select Start", ...
class FakeCameras : public RaceServices::IRaceCameraAccess {
 public:
  // Both lists get one entry per viewport and are indexed without a bounds check, so a viewport
  // number has to stay below the count given here. GetViewportCount reports the same size.
  explicit FakeCameras(int viewports) : followed(viewports, nullptr), overrides(viewports, false) {}

  // Each camera is allocated on its own, so the pointers FindCamera has handed out stay valid when
  // the vector grows.
  void AddCamera(int viewport, const char* name) {
    auto camera = std::make_unique<FakeCamera>();
    camera->name = name;
    camera->viewport = viewport;
    cameras.push_back(std::move(camera));
  }
  // Names are keyed by the vehicle's address. Replacing the whole fake drops them, so it has to be
  // replaced before Make, which enters them.
  void Name(const CZL_BaseVehicle* vehicle, const std::string& name) { names[vehicle] = name; }

  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  int GetViewportCount(CAbsRace&) override { return static_cast<int>(followed.size()); }
  // Both the viewport and the name must match: a camera added for viewport 0 is not found from
  // viewport 1. A miss returns null, which the "camera not found" cases depend on.
  void* FindCamera(CAbsRace&, int viewport, const char* path) override {
    for (auto& c : cameras)
      if (c->viewport == viewport && c->name == path) return c.get();
    return nullptr;
  }
  bool HasOverrideCamera(CAbsRace&, int viewport) override { return overrides[viewport]; }
  bool IsInternalCameraCurrent(CAbsRace&, int) override { return internal; }
  void UseGameCameras(CAbsRace&, int viewport) override { log.push_back("game " + std::to_string(viewport)); }
  // Push and pop only write to the log; no stack is kept and nothing is checked for balance. The
  // expected logs are what pin down the order and pairing.
  void PushCamera(CAbsRace&, int viewport, void* camera) override {
    log.push_back("push " + std::to_string(viewport) + " " + CameraName(camera));
  }
  void PopCamera(CAbsRace&, int viewport, void* camera) override {
    log.push_back("pop " + std::to_string(viewport) + " " + CameraName(camera));
  }
  void SelectInParents(CAbsRace&, void* camera) override { log.push_back("select " + CameraName(camera)); }
  // Keeps the vehicle for GetFollowedObject as well as logging it, so tests can check either the
  // calls or the final state. A call without reset is marked in the log and would fail a
  // comparison with the plain text.
  void FollowObject(CAbsRace&, int viewport, CZL_BaseVehicle* vehicle, bool reset) override {
    followed[viewport] = vehicle;
    log.push_back("follow " + std::to_string(viewport) + " " + NameOf(vehicle) + (reset ? "" : " (no reset)"));
  }
  CZL_BaseVehicle* GetFollowedObject(CAbsRace&, int viewport) override { return followed[viewport]; }
  // The kind is logged as its number, so the expected "preload 0 1" means viewport 0 with
  // kStreamingPreloadCameraBased.
  void SetStreamingPreloading(CAbsRace&, int viewport, RaceServices::StreamingPreloadingKind kind) override {
    log.push_back("preload " + std::to_string(viewport) + " " + std::to_string(kind));
  }

  // A null vehicle reads "none", which is how the tests tell "follow nobody" from "no follow
  // call". "?" marks a vehicle that Make did not name.
  std::string NameOf(const CZL_BaseVehicle* vehicle) const {
    auto it = names.find(vehicle);
    return vehicle == nullptr ? "none" : it != names.end() ? it->second : "?";
  }

  std::vector<std::unique_ptr<FakeCamera>> cameras;
  std::vector<CZL_BaseVehicle*> followed;
  std::vector<bool> overrides;
  bool internal = false;
  std::map<const CZL_BaseVehicle*, std::string> names;
  std::vector<std::string> log;
};

// Base fixture with one race configuration and a fake camera access. A test adds its element
// records to m_config first, then calls Make, which builds and starts the race, and then fetches
// the live elements with Find.
class RaceViewElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_config = &m_configs.Add(CObjectId());
    RaceServices::SetRaceCameraAccess(&m_cameras);
  }
  void TearDown() override {
    // The race goes before the settings it was initialised with. The access pointers are cleared
    // last, so the race can still reach the fakes while it is torn down, and no pointer to a
    // fixture member outlives the fixture.
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    RaceServices::SetRaceCameraAccess(nullptr);
    RaceServices::SetRaceGuiAccess(nullptr);
  }

  // The riders' vehicles are named v0, v1, ... for the camera log.
  TestRace& Make(const std::vector<racetest::Rider>& riders) {
    // The race keeps working with these settings after Init, so the fixture holds them until the
    // race is gone. The race is already started when this returns, so later changes to the records
    // come too late for its set-up.
    m_settings = racetest::MakeSettings(riders);
    m_race = std::make_unique<TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK", true);
    // Names follow the order of the riders given: {{kAI}, {kHuman, 0}} makes the AI v0 and the
    // human v1.
    for (int i = 0; i < m_race->GetVehicleManager()->GetVehicleCount(); ++i)
      m_cameras.Name(m_race->GetVehicleManager()->GetItem(i), "v" + std::to_string(i));
    return *m_race;
  }
  // For the next case of a table: no race, no element records.
  void ClearRace() {
    // Same order as in TearDown: race, then settings. On the first case of a table both are still
    // null. The records are cleared too, or the next AddSetter would leave two elements named
    // "Setter".
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    HeldRaceConfigs::ClearElements(*m_config);
  }
  template <class Element>
  Element* Find(const char* name) {
    // The cast is unchecked, so the caller must name the class that belongs to the record added
    // under this name. An unknown name stays null through the cast.
    return static_cast<Element*>(m_race->GetRaceFsm()->GetElements().FindElement(CObjectId(name)));
  }
  // Returns the record so that a test can change more of it, which has to happen before Make.
  CameraSetterRaceElement::Config* AddSetter(const char* name, const char* camera) {
    auto* config = HeldRaceConfigs::AddElement<CameraSetterRaceElement::Config>(*m_config, name);
    config->CameraPath = camera;
    return config;
  }

  // Tests assign a new FakeCameras to this member instead of installing another object, so the
  // address given to SetRaceCameraAccess in SetUp stays right.
  FakeCameras m_cameras{1};
  HeldRaceConfigs m_configs;
  RaceConfig* m_config = nullptr;
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<TestRace> m_race;
};

// ---- the camera setter

TEST_F(RaceViewElementsTest, TheSetterMakesItsCameraPendingAndUndoesAStackedOne) {
  using C = CameraSetterRaceElement::Config;
  // Each row gives the exact calls expected from one Activate and one Deactivate. With StackMode
  // the camera is pushed and later popped; without it, it is selected in its parents and nothing
  // is undone. An internal camera on show matters only together with OnlyWithExnetralCameras: then
  // the game cameras are used, and the pop still follows. An override or a missing camera
  // suppresses everything, the follow and the preload included.
  struct Case {
    const char* name;
    bool stack;
    bool onlyExternal;
    bool internal;
    bool overrideCamera;
    const char* camera;
    std::vector<std::string> activate;
    std::vector<std::string> deactivate;
  } cases[] = {
      {"stacked", true, false, false, false, "Start", {"push 0 Start", "follow 0 v1", "preload 0 1"}, {"pop 0 Start"}},
      {"up the parents", false, false, false, false, "Start", {"select Start", "follow 0 v1", "preload 0 1"}, {}},
      {"internal camera shown", true, true, true, false, "Start", {"game 0"}, {"pop 0 Start"}},
      {"internal camera, any cameras", true, false, true, false, "Start", {"push 0 Start", "follow 0 v1", "preload 0 1"},
       {"pop 0 Start"}},
      {"override in force", true, false, false, true, "Start", {}, {}},
      {"camera not found", true, false, false, false, "Missing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRace();
    // A fresh fake also clears the log, the flags and the vehicle names of the previous row. It
    // must come before Make, which names the new vehicles.
    m_cameras = FakeCameras(1);
    m_cameras.AddCamera(0, "Start");
    C* config = AddSetter("Setter", c.camera);
    config->StackMode = c.stack;
    config->OnlyWithExnetralCameras = c.onlyExternal;
    config->StreamingPreloading = RaceServices::kStreamingPreloadCameraBased;
    // The AI comes first on purpose: "follow 0 v1" then shows that the human was picked by kind
    // and not as the first vehicle.
    Make({{kAI}, {kHuman, 0}});
    // Set after Make, so the race starts with neither flag and they bear on the explicit Activate
    // and Deactivate below.
    m_cameras.internal = c.internal;
    m_cameras.overrides[0] = c.overrideCamera;
    auto* setter = Find<CameraSetterRaceElement>("Setter");
    ASSERT_NE(setter, nullptr);
    // Drops whatever the race's start logged, so the comparison covers this one call.
    m_cameras.log.clear();
    setter->Activate(nullptr);
    EXPECT_EQ(m_cameras.log, c.activate);
    m_cameras.log.clear();
    setter->Deactivate(nullptr);
    EXPECT_EQ(m_cameras.log, c.deactivate);
  }
}

TEST_F(RaceViewElementsTest, TheSetterChoosesWhomTheCamerasFollow) {
  using C = CameraSetterRaceElement::Config;
  // The rider's second number is matched with the viewport. In the first row v1 has 1 and v2 has
  // 0, so viewport 0 follows v2 and viewport 1 follows v1. In the second row the human has 5,
  // which no viewport matches, so viewport 0 falls back to v1, the first AI. "No target" does call
  // FollowObject, with null, while "do not change" makes no call.
  struct Case {
    const char* name;
    C::TargetType target;
    std::vector<racetest::Rider> riders;
    int viewports;
    std::vector<std::string> follows;
  } cases[] = {
      {"human per viewport", C::Human, {{kAI}, {kHuman, 1}, {kHuman, 0}}, 2, {"follow 0 v2", "follow 1 v1"}},
      {"human without one: the first AI", C::Human, {{kHuman, 5}, {kAI}, {kAI}}, 1, {"follow 0 v1"}},
      {"AI", C::AI, {{kHuman, 0}, {kAI}}, 2, {"follow 0 v1"}},
      {"no target", C::NoTarget, {{kHuman, 0}}, 1, {"follow 0 none"}},
      {"do not change", C::DontChange, {{kHuman, 0}}, 1, {}},
      {"random without participants", C::Random, {}, 1, {"follow 0 none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRace();
    m_cameras = FakeCameras(c.viewports);
    // Just viewport 0 has the camera, yet the first row expects a follow for viewport 1 too.
    m_cameras.AddCamera(0, "Start");
    AddSetter("Setter", "Start")->m_TargetType = c.target;
    Make(c.riders);
    m_cameras.log.clear();
    Find<CameraSetterRaceElement>("Setter")->Activate(nullptr);
    std::vector<std::string> follows;
    // rfind with position 0 is a starts-with test. It drops the push and preload entries and keeps
    // the order of the viewports.
    for (const std::string& e : m_cameras.log)
      if (e.rfind("follow", 0) == 0) follows.push_back(e);
    EXPECT_EQ(follows, c.follows);
  }
}

TEST_F(RaceViewElementsTest, ARandomTargetRepeatsFromTheSharedSeed) {
  m_cameras.AddCamera(0, "Start");
  AddSetter("Setter", "Start")->m_TargetType = CameraSetterRaceElement::Config::Random;
  Make({{kAI}, {kAI}, {kAI}, {kAI}, {kAI}});
  // No local human: seed 0.
  KIV::int32 state = 0;
  // Repeats the element's draw by hand: one number from state 0, modulo the five riders. The cast
  // to unsigned comes before the modulo, since a negative number would otherwise give a negative
  // index.
  const int expected = static_cast<int>(static_cast<KIV::uint32>(Ran0Random::NextInt(state)) % 5u);
  auto* setter = Find<CameraSetterRaceElement>("Setter");
  // The second run has to land on the same rider, so an activation must start again from the seed
  // and not continue the sequence of the first run.
  for (int run = 0; run < 2; ++run) {
    m_cameras.log.clear();
    setter->Activate(nullptr);
    EXPECT_EQ(m_cameras.followed[0], m_race->VehicleData[expected]->Vehicle) << run;
    setter->Deactivate(nullptr);
  }
}

TEST_F(RaceViewElementsTest, TheTargetSwitchWaitsFourFramesThenAlternates) {
  m_cameras.AddCamera(0, "Start");
  CameraSetterRaceElement::Config* config = AddSetter("Setter", "Start");
  // With AI as the target the activation picks v0, so the first switch has to move to the human,
  // v1. The switch goes through all vehicles, not just those of the target type.
  config->m_TargetType = CameraSetterRaceElement::Config::AI;
  config->TargetSwitchEventName = "Test/NextTarget";
  Make({{kAI}, {kHuman, 0}});
  auto* setter = Find<CameraSetterRaceElement>("Setter");
  setter->Activate(nullptr);
  ASSERT_EQ(m_cameras.NameOf(m_cameras.followed[0]), "v0");
  // The event goes through the global registry, the same way the element subscribes, so the text
  // must equal TargetSwitchEventName.
  auto next = [] { EventRegistry::GetInstance()->RaiseEvent("Test/NextTarget", nullptr, nullptr); };
  // The event comes before each FrameUpdate, so it is tried after 0, 1, 2 and 3 frames and ignored
  // each time. After the fourth update the next one counts.
  for (int frame = 0; frame < 4; ++frame) {
    next();
    EXPECT_EQ(m_cameras.NameOf(m_cameras.followed[0]), "v0") << frame;
    setter->FrameUpdate(0.016f);
  }
  std::vector<std::string> seen;
  // No FrameUpdate runs between these events: the wait counts from the activation and does not
  // begin again after a switch. With two vehicles the target goes v1, v0, v1.
  for (int i = 0; i < 3; ++i) {
    next();
    seen.push_back(m_cameras.NameOf(m_cameras.followed[0]));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"v1", "v0", "v1"}));
  // Left at deactivation.
  setter->Deactivate(nullptr);
  // The last switch left v1, so a subscription that survived the deactivation would show up here
  // as v0.
  next();
  EXPECT_EQ(m_cameras.NameOf(m_cameras.followed[0]), "v1");
}

TEST_F(RaceViewElementsTest, TheTargetSwitchWithOneVehicleDoesNothing) {
  m_cameras.AddCamera(0, "Start");
  CameraSetterRaceElement::Config* config = AddSetter("Setter", "Start");
  config->TargetSwitchEventName = "Test/NextTarget";
  Make({{kHuman, 0}});
  auto* setter = Find<CameraSetterRaceElement>("Setter");
  setter->Activate(nullptr);
  // The four frames get the wait out of the way first; otherwise the event would be ignored for
  // that reason and the test would prove nothing about the single vehicle.
  for (int frame = 0; frame < 4; ++frame) setter->FrameUpdate(0.016f);
  m_cameras.log.clear();
  EventRegistry::GetInstance()->RaiseEvent("Test/NextTarget", nullptr, nullptr);
  EXPECT_TRUE(m_cameras.log.empty());
}

TEST_F(RaceViewElementsTest, SwitchEventsSelectTheirCamerasAndMissingOnesStayUnsubscribed) {
  m_cameras.AddCamera(0, "Start");
  m_cameras.AddCamera(0, "Crowd");
  CameraSetterRaceElement::Config* config = AddSetter("Setter", "Start");
  // The first camera exists and the second does not. A select with a null camera would crash in
  // CameraName, so the second event must not reach SelectInParents at all.
  config->CameraSwitchEvents.PushBack({"Test/ToCrowd", "Crowd"});
  config->CameraSwitchEvents.PushBack({"Test/ToNowhere", "Nowhere"});
  Make({{kHuman, 0}});
  m_cameras.log.clear();
  // The test does not activate the setter itself: the subscriptions are already in place once Make
  // has returned.
  EventRegistry::GetInstance()->RaiseEvent("Test/ToCrowd", nullptr, nullptr);
  EventRegistry::GetInstance()->RaiseEvent("Test/ToNowhere", nullptr, nullptr);
  EXPECT_EQ(m_cameras.log, (std::vector<std::string>{"select Crowd"}));
}

TEST_F(RaceViewElementsTest, CameraFilesAreRegisteredOnceWithTheRace) {
  CameraSetterRaceElement::Config* a = AddSetter("A", "Start");
  // A and B name the same file in different letter case and must give one entry, with A's
  // spelling, key and override camera because A comes first. C has a key and no file name, which
  // is enough for an entry of its own. With D adding none, the count is 2.
  a->FileName = "Data\\Cameras\\Box.xml";
  a->SceneFileKey = "BoxKey";
  a->OverrideCameraName = CObjectId("BoxCam");
  AddSetter("B", "Start")->FileName = "data\\cameras\\BOX.xml";
  AddSetter("C", "Start")->SceneFileKey = "OnlyKey";
  AddSetter("D", "Start");  // neither: nothing registered
  TestRace& race = Make({{kHuman, 0}});
  const auto& files = race.GetCameraFiles();
  ASSERT_EQ(files.Count(), 2);
  EXPECT_STREQ(files[0].fileName.c_str(), "Data\\Cameras\\Box.xml");
  EXPECT_STREQ(files[0].sceneKey.c_str(), "BoxKey");
  EXPECT_EQ(files[0].overrideCamera, CObjectId("BoxCam"));
  EXPECT_STREQ(files[1].fileName.c_str(), "");
  EXPECT_STREQ(files[1].sceneKey.c_str(), "OnlyKey");
}

TEST_F(RaceViewElementsTest, WithoutCameraAccessNothingIsSwitched) {
  // Undoes what SetUp installed, and before Make, so that set-up, start, events and frames all run
  // without an access. The fake stays alive just to show that its log is empty.
  RaceServices::SetRaceCameraAccess(nullptr);
  CameraSetterRaceElement::Config* config = AddSetter("Setter", "Start");
  config->TargetSwitchEventName = "Test/NextTarget";
  config->CameraSwitchEvents.PushBack({"Test/ToCrowd", "Crowd"});
  HeldRaceConfigs::AddElement<FallCameraRaceElement::Config>(*m_config, "Fall")->CameraPath = "Fall";
  Make({{kHuman, 0}, {kAI}});
  Find<CameraSetterRaceElement>("Setter")->Activate(nullptr);
  EventRegistry::GetInstance()->RaiseEvent("Test/ToCrowd", nullptr, nullptr);
  // Gives the fall camera a frame as well, since it does its work in the FSM's frame update.
  m_race->GetRaceFsm()->FrameUpdate(0.016f);
  Find<CameraSetterRaceElement>("Setter")->Deactivate(nullptr);
  EXPECT_TRUE(m_cameras.log.empty());
}

// ---- the fall camera

// The rider's reflected fall state, as the physics sets it.
void SetFallen(Physics::Rider& rider, bool fallen) {
  // The property is looked up by its reflected name, so renaming it breaks this helper and not the
  // build. A failed ASSERT_NE returns from this helper alone; the calling test goes on.
  const KIV::Metadata::Property* property = Physics::Rider::GetMetadata()->GetProperty("IsFallen");
  ASSERT_NE(property, nullptr);
  *static_cast<bool*>(property->GetDataPtr(&rider, 0)) = fallen;
}

// Two viewports, each following a human whose physics points at a rider owned by the fixture.
// Tests change the riders' fall state and let the race's FSM pass the frames to the element.
class FallCameraTest : public RaceViewElementsTest {
 protected:
  void SetUp() override {
    RaceViewElementsTest::SetUp();
    m_cameras = FakeCameras(2);
  }
  void TearDown() override {
    // The riders are members of the fixture, so the vehicles must let go of them before the base
    // TearDown destroys the race. The null check covers a test that ended before it made one.
    for (int i = 0; m_race != nullptr && i < m_race->GetVehicleManager()->GetVehicleCount(); ++i)
      m_race->GetVehicleManager()->GetItem(i)->GetPhysicsComponent()->Rider = nullptr;
    RaceViewElementsTest::TearDown();
  }
  FallCameraRaceElement* MakeFall() {
    HeldRaceConfigs::AddElement<FallCameraRaceElement::Config>(*m_config, "Fall")->CameraPath = "Fall";
    Make({{kHuman, 0}, {kHuman, 1}});
    for (int i = 0; i < 2; ++i) {
      CZL_PhysicsComponent* physics = m_race->GetVehicleManager()->GetItem(i)->GetPhysicsComponent();
      // ASSERT_NE needs a function returning void, so the check is an EXPECT and the null case is
      // guarded by hand on the next line.
      EXPECT_NE(physics, nullptr);
      if (physics != nullptr) physics->Rider = &m_riders[i];
      // No camera setter exists in these tests, so the followed vehicle is entered directly.
      // GetFollowedObject then answers vehicle i for viewport i.
      m_cameras.followed[i] = m_race->GetVehicleManager()->GetItem(i);
    }
    return Find<FallCameraRaceElement>("Fall");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_race->GetRaceFsm()->FrameUpdate(0.016f);
  }

  Physics::Rider m_riders[2];
};

TEST_F(FallCameraTest, PushedOncePerFallAndPoppedWhenTheRiderIsUp) {
  m_cameras.AddCamera(0, "Fall");
  m_cameras.AddCamera(1, "Fall");
  FallCameraRaceElement* fall = MakeFall();
  ASSERT_NE(fall, nullptr);
  Frames(2);
  EXPECT_TRUE(m_cameras.log.empty());
  // Rider 1 stays down for three frames and gives one push, not three. Then rider 1 gets up and
  // rider 0 falls before the same frame, and viewport 0 is handled first: "push 0" comes ahead of
  // "pop 1".
  SetFallen(m_riders[1], true);
  Frames(3);
  SetFallen(m_riders[1], false);
  SetFallen(m_riders[0], true);
  Frames(3);
  // Viewports in order within a frame.
  EXPECT_EQ(m_cameras.log, (std::vector<std::string>{"push 1 Fall", "push 0 Fall", "pop 1 Fall"}));
  EXPECT_TRUE(fall->IsPushed(0));
  // An override camera blocks every change; the deactivation pops what is pushed.
  m_cameras.log.clear();
  // Rider 0 is up now and would be popped, but the override holds that back, so the camera stays
  // pushed.
  m_cameras.overrides[0] = true;
  SetFallen(m_riders[0], false);
  Frames(1);
  EXPECT_TRUE(m_cameras.log.empty());
  // No frame runs between lifting the override and the deactivation, so the one pop in the log has
  // to come from Deactivate.
  m_cameras.overrides[0] = false;
  fall->Deactivate(nullptr);
  EXPECT_EQ(m_cameras.log, (std::vector<std::string>{"pop 0 Fall"}));
  EXPECT_FALSE(fall->IsPushed(0));
}

TEST_F(FallCameraTest, AViewportWithoutItsCameraStopsTheLaterOnes) {
  m_cameras.AddCamera(1, "Fall");  // viewport 0 has none
  MakeFall();
  // Both riders are down and viewport 1 does have its camera, yet nothing is pushed: the pass over
  // the viewports ends at the first one whose camera is missing.
  SetFallen(m_riders[0], true);
  SetFallen(m_riders[1], true);
  Frames(2);
  EXPECT_TRUE(m_cameras.log.empty());
}

// ---- the overprint

// GUI layers holding named elements with their display state; the page list names "A", "B", "Gone".
class FakeGui : public RaceServices::IRaceGuiAccess {
 public:
  // Appends three ids although "Gone" has no entry in shownById, so the element holds an id that
  // the layers do not know. The counter shows whether a later Setup collects again.
  int CollectGuiLayerElements(CAbsRace&, const UI_OverprintRaceElement&, KIV::CGrowableArray<CObjectId>& ids) override {
    ++collections;
    for (const char* name : {"A", "B", "Gone"}) ids.PushBack(CObjectId(name));
    return 3;
  }
  bool SetGuiElementShown(CAbsRace&, const CObjectId& id, bool shown) override {
    // Uses find and not operator[], which would create the missing element and hide the case that
    // "Gone" stands for.
    auto it = shownById.find(id.ToUInt64());
    if (it == shownById.end()) return false;
    it->second = shown;
    return true;
  }
  // Erasing an id that is not there does nothing, so removing "Gone" has no effect.
  void RemoveGuiElement(CAbsRace&, const CObjectId& id) override { shownById.erase(id.ToUInt64()); }
  void SetSectionBufferedValue(CAbsRace&, const UI_OverprintRaceElement&, int channel, int value) override {
    writes.push_back(std::to_string(channel) + "=" + std::to_string(value));
  }

  // Both elements start as shown, so finding them hidden after Make proves that the set-up hid
  // them.
  std::map<KIV::uint64, bool> shownById = {{CObjectId("A").ToUInt64(), true}, {CObjectId("B").ToUInt64(), true}};
  int collections = 0;
  std::vector<std::string> writes;
};

class OverprintTest : public RaceViewElementsTest {
 protected:
  void SetUp() override {
    RaceViewElementsTest::SetUp();
    // The base TearDown clears this access again, after the race has been destroyed.
    RaceServices::SetRaceGuiAccess(&m_gui);
  }
  // at() throws for an element that has been removed, so this may be asked only before the
  // overprint's Release.
  bool Shown(const char* name) { return m_gui.shownById.at(CObjectId(name).ToUInt64()); }
  // Runs the FSM's Update, a different path from the FrameUpdate used for the fall camera. The
  // step has to carry the race.
  void StepElements(int n) {
    for (int i = 0; i < n; ++i) {
      RaceElement::StepInfo step;
      step.pRace = m_race.get();
      m_race->GetRaceFsm()->Update(&step);
    }
  }

  FakeGui m_gui;
};

TEST_F(OverprintTest, ShowsItsElementsOnlyWhileActiveAndRemovesThemAtRelease) {
  HeldRaceConfigs::AddElement<UI_OverprintRaceElement::Config>(*m_config, "Overprint");
  Make({{kHuman, 0}});
  auto* overprint = Find<UI_OverprintRaceElement>("Overprint");
  ASSERT_NE(overprint, nullptr);
  // The race's set-up collected them and hid the two that exist; the missing one is skipped.
  EXPECT_EQ(overprint->GetElementCount(), 3);
  // Nothing has been activated by the test yet; the hiding comes from the set-up inside Make.
  EXPECT_FALSE(Shown("A"));
  EXPECT_FALSE(Shown("B"));
  overprint->Activate(nullptr);
  EXPECT_TRUE(Shown("A"));
  EXPECT_TRUE(Shown("B"));
  overprint->Deactivate(nullptr);
  EXPECT_FALSE(Shown("A"));
  // A second set-up keeps the collection.
  overprint->Setup(m_race.get());
  EXPECT_EQ(m_gui.collections, 1);
  // Release takes the elements out of the GUI instead of just hiding them, which leaves the fake's
  // map empty, and it forgets the collected ids.
  overprint->Release(m_race.get());
  EXPECT_TRUE(m_gui.shownById.empty());
  EXPECT_EQ(overprint->GetElementCount(), 0);
}

TEST_F(OverprintTest, TheScreenSwitchWritesBothChannelsOnEveryUpdate) {
  // HideScreen is the channel that gets 1, and it is written first; the other one gets 0. For 0,
  // one update writes "0=1" and "1=0", and two updates give the four entries. -1 means no switch,
  // and 2 is outside the two channels.
  struct Case {
    int hideScreen;
    bool switched;
    std::vector<std::string> writes;
  } cases[] = {
      {-1, false, {}},
      {0, true, {"0=1", "1=0", "0=1", "1=0"}},
      {1, true, {"1=1", "0=0", "1=1", "0=0"}},
      {2, false, {}},  // no such channel: refused at Init
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hideScreen);
    ClearRace();
    // ClearRace leaves the GUI fake as it is, so the writes are dropped here. This comes before
    // Make, so a write during set-up or start would also fail the comparison.
    m_gui.writes.clear();
    HeldRaceConfigs::AddElement<UI_OverprintRaceElement::Config>(*m_config, "Overprint")->HideScreen = c.hideScreen;
    Make({{kHuman, 0}});
    EXPECT_EQ(Find<UI_OverprintRaceElement>("Overprint")->HasScreenSwitch(), c.switched);
    StepElements(2);
    EXPECT_EQ(m_gui.writes, c.writes);
  }
}

// ---- the records as race configurations give them

class RaceViewConfigsFileTest : public xmltest::XmlFolderTest {};

TEST_F(RaceViewConfigsFileTest, TheElementsAndTheCutSceneStateReadFromARaceConfiguration) {
  // In the raw string a backslash stands for itself, so Data\Box.xml here equals "Data\\Box.xml"
  // in the checks below. The values differ from the defaults where there is one, such as
  // StackMode="false", so an attribute that was not read would be noticed.
  ASSERT_TRUE(MakeImage("Configs.xml", R"(<?xml version="1.0"?>
<RaceConfSet>
  <RaceConfig Mode="QuickRace">
    <FSM InitialState="Box">
      <State ClassID="CutSceneRaceStateConfig" Name="Box" m_oldState="ERaceState_InBox" CutSceneConfigFileName="Data\Box.xml">
        <Element ClassID="CameraSetterRaceElementConfig" Name="BoxCameras" CameraPath="Box/Bench" FileName="Data\Cameras\Box.xml"
                 SceneFileKey="BoxKey" OverrideCameraName="BoxOverride" StackMode="false" OnlyWithExnetralCameras="true"
                 TargetType="Random" TargetSwitchEventName="Input/NextRider" StreamingPreloading="HumanStartPosition">
          <CameraSwitchEvents Event="Box/Leave" Camera="Box/Door"/>
          <CameraSwitchEvents Event="Box/Sit" Camera="Box/Bench"/>
        </Element>
        <Element ClassID="UI_OverprintRaceElementConfig" Name="BoxOverprint" HideScreen="1"/>
      </State>
      <Element ClassID="FallCameraRaceElementConfig" Name="FallCamera" CameraPath="CrashCamera"/>
    </FSM>
  </RaceConfig>
</RaceConfSet>
)"));
  XmlMetadataReader reader;
  // The result is untyped; the cast holds because the metadata passed in describes the same class.
  auto* set = static_cast<RaceConfSet*>(reader.ReadFile("Configs.xml", nullptr, RaceConfSet::GetMetadata()));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Configs.Count(), 1);
  const RaceFsm::Config& fsm = set->Configs[0].FSM;
  ASSERT_EQ(fsm.State.Count(), 1);
  // The lists hold base records, so the dynamic_cast checks that ClassID led to the right concrete
  // class.
  const auto* box = dynamic_cast<const CutSceneRaceState::Config*>(fsm.State[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->CutSceneConfigFileName.c_str(), "Data\\Box.xml");
  ASSERT_EQ(box->Element.Count(), 2);
  const auto* setter = dynamic_cast<const CameraSetterRaceElement::Config*>(box->Element[0]);
  ASSERT_NE(setter, nullptr);
  EXPECT_STREQ(setter->CameraPath.c_str(), "Box/Bench");
  EXPECT_STREQ(setter->FileName.c_str(), "Data\\Cameras\\Box.xml");
  EXPECT_STREQ(setter->SceneFileKey.c_str(), "BoxKey");
  EXPECT_EQ(setter->OverrideCameraName, CObjectId("BoxOverride"));
  EXPECT_FALSE(setter->StackMode);
  EXPECT_TRUE(setter->OnlyWithExnetralCameras);
  EXPECT_EQ(setter->m_TargetType, CameraSetterRaceElement::Config::Random);
  EXPECT_STREQ(setter->TargetSwitchEventName.c_str(), "Input/NextRider");
  EXPECT_EQ(setter->StreamingPreloading, RaceServices::kStreamingPreloadHumanStartPosition);
  // A repeated child element fills the list in file order, so index 1 is the "Box/Sit" entry.
  ASSERT_EQ(setter->CameraSwitchEvents.Count(), 2);
  EXPECT_STREQ(setter->CameraSwitchEvents[1].Event.c_str(), "Box/Sit");
  EXPECT_STREQ(setter->CameraSwitchEvents[1].Camera.c_str(), "Box/Bench");
  const auto* overprint = dynamic_cast<const UI_OverprintRaceElement::Config*>(box->Element[1]);
  ASSERT_NE(overprint, nullptr);
  EXPECT_EQ(overprint->HideScreen, 1);
  // The fall camera stands outside the State element, so it must land in the FSM's own list and
  // not in the two of the state.
  ASSERT_EQ(fsm.Element.Count(), 1);
  const auto* fall = dynamic_cast<const FallCameraRaceElement::Config*>(fsm.Element[0]);
  ASSERT_NE(fall, nullptr);
  EXPECT_STREQ(fall->CameraPath.c_str(), "CrashCamera");
  // The defaults of a record read without its properties.
  const CameraSetterRaceElement::Config plain;
  EXPECT_TRUE(plain.StackMode);
  EXPECT_EQ(plain.m_TargetType, CameraSetterRaceElement::Config::Human);
  EXPECT_EQ(UI_OverprintRaceElement::Config().HideScreen, -1);
  // box, setter, overprint, fall and fsm all point into this set, so it is destroyed after the
  // last check.
  RaceConfSet::Destroy(set);
}

// ---- the cut-scene state

class CutSceneStateTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The cut-scene files written by these tests hold their values as element text, such as
    // <Id>Box</Id>, and not as attributes, so the XML manager has to parse text.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_config = &m_configs.Add(CObjectId());
    m_world = static_cast<CGameWorld*>(CGameWorld::Create());
  }
  void TearDown() override {
    // The race was given the world and the settings, so it goes first and both are still valid
    // while it releases its states.
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_world->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  CutSceneRaceState* Make(const char* fileName) {
    // Unlike the other fixture's Make, this one does not start the race. The state exists but is
    // not current, and the tests drive it by the world event and direct updates.
    auto* box = HeldRaceConfigs::AddState<CutSceneRaceState::Config>(*m_config, "Box", ERaceState_InBox);
    box->CutSceneConfigFileName = fileName;
    m_settings = racetest::MakeSettings({{kHuman, 0}});
    m_race = std::make_unique<TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->SetWorld(m_world);
    // The dynamic_cast gives null both for a missing state and for one of another class, so the
    // tests check the result first.
    return dynamic_cast<CutSceneRaceState*>(m_race->GetRaceFsm()->FindState(CObjectId("Box")));
  }
  void AddObject(const char* name, float x) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    // Identity with the translation in the fourth row: x is entry 12 of the flat array, which is
    // m[3][0] in the target's Transformation.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    object->SetLocalMatrix(m);
    m_world->GetObjects(0).Add(object);
    // Gives up the reference from NewObject; from here on the world's list keeps the object.
    object->Release();
  }
  // The state listens for this event by name, so raising it stands in for a real world load.
  static void WorldLoaded() { EventRegistry::GetInstance()->RaiseEvent("GameWorld/WorldLoaded", nullptr, nullptr); }

  HeldRaceConfigs m_configs;
  RaceConfig* m_config = nullptr;
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<TestRace> m_race;
  CGameWorld* m_world = nullptr;
};

TEST_F(CutSceneStateTest, TheWorldsObjectsBecomeTargetsAndTheStateIsTheBoxUntilReleased) {
  AddObject("Bench", 3.0f);
  AddObject("Door", 7.0f);
  // Three elements are listed but the world has no object named "Nothing", so this one must be
  // dropped without affecting the other two.
  Write("Box.xml",
        "<CutSceneManagerConfig><Id>Box</Id>"
        "<Elements><Object3dName>Bench</Object3dName><Id>Bench</Id></Elements>"
        "<Elements><Object3dName>Door</Object3dName><Id>Door</Id></Elements>"
        "<Elements><Object3dName>Nothing</Object3dName><Id>Nothing</Id></Elements>"
        "<CurrentElementChangedEventName>Test/BoxTarget</CurrentElementChangedEventName></CutSceneManagerConfig>");
  CutSceneRaceState* box = Make("Box.xml");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(*box->GetClassID(), CObjectId::ValueOfName("CutSceneRaceState"));
  // Making the race is not enough: the entry appears when the world has loaded.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.Box"), nullptr);
  // Loaded with the world, though the state is not current.
  WorldLoaded();
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Race.Box");
  ASSERT_NE(entry, nullptr);
  // The registry holds an untyped pointer. It has to be the address as a CutSceneRaceState, since
  // that of a base class could differ.
  EXPECT_EQ(entry->m_pObject, static_cast<void*>(box));
  const SceneTargetManager& targets = box->GetSceneTargets();
  ASSERT_EQ(targets.GetElements().Count(), 2);  // the two found (two roots: no common ancestor)
  EXPECT_EQ(targets.GetElements()[1].Id, CObjectId("Door"));
  // Without a selection the first element found is the current one.
  EXPECT_EQ(targets.GetCurrentElement().Id, CObjectId("Bench"));
  // A selection asked for through the registry applies in the next update.
  box->GetSceneTargets().SetElementToSelect(CObjectId("Door"));
  RaceElement::StepInfo step;
  step.pRace = m_race.get();
  box->Update(&step);
  EXPECT_EQ(targets.GetCurrentElement().Id, CObjectId("Door"));
  // The 7 is the x given to AddObject for "Door", so the target took its transformation from the
  // object in the world.
  EXPECT_FLOAT_EQ(targets.GetCurrentElement().Transformation.m[3][0], 7.0f);
  m_race.reset();  // the race's end releases its states
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.Box"), nullptr);
}

TEST_F(CutSceneStateTest, AnUnreadableFileLeavesNoTargetsButTheBoxIsRegistered) {
  // No file of this name was written. Loading fails, but the registration must not depend on it,
  // and the race's end must still remove the entry.
  CutSceneRaceState* box = Make("Missing.xml");
  ASSERT_NE(box, nullptr);
  WorldLoaded();
  EXPECT_EQ(box->GetSceneTargets().GetElements().Count(), 0);
  EXPECT_NE(KIV::MetadataRegistry::GetEntry("Race.Box"), nullptr);
  m_race.reset();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.Box"), nullptr);
}

}  // namespace race_view_elements_tests
