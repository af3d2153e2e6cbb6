// The "Resource3dModule" script library over a recording menu world, and the 3D resources module's
// start of the graphic scripts through a Lua module.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cameralib/tests/CameraTreeSupport.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/loading/MenuWorldAccess.h"
#include "gamelibs/loading/Resource3dModuleScripts.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/Resource.h"
#include "gamelibs/tests/LuaTestSupport.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "gclib/script/LuaObject3d.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "modules/Module.h"

namespace {

using Resources3d::IMenuWorldAccess;

// Stands behind the script library in place of a real menu world. Most operations append a short
// text to one shared list, so a test can check both which calls a script caused and their order.
class RecordingMenuWorld : public IMenuWorldAccess {
 public:
  bool HasMenuWorld() override { return loaded; }
  void SetState(KIV::int32 value) override { calls.push_back("state " + std::to_string(value)); }
  void QueueEnableAll(KIV::int32 value) override { calls.push_back("enable " + std::to_string(value)); }
  void SetupTargets(const char* text) override { calls.push_back(std::string("targets ") + text); }
  bool HasCameraManager() override { return cameras; }
  // The identifiers are copied because the path is a bare pointer and a count. A new selection
  // overwrites the last one, so the selected list holds the most recent path and not a history.
  void SelectCamera(const KIV::uint64* path, int count) override {
    selected.assign(path, path + count);
    calls.push_back("select");
  }
  // The answers are fixed by name and cover the three outcomes of a lookup: Orbit is a camera of
  // the wanted class, Fixed exists with another class, and every other name is not found.
  CameraLookup FindCamera(const char* name) override {
    const std::string n(name);
    if (n == "Orbit") return CameraLookup::SimpleAnimated;
    if (n == "Fixed") return CameraLookup::OtherClass;
    return CameraLookup::NotFound;
  }
  // The target is kept as a plain pointer without a reference, null included, so a test must keep
  // the object alive for as long as it looks at the list.
  void SetCameraTarget(const char* name, KIV::CObject3d* target) override {
    calls.push_back(std::string("target ") + name);
    targets.push_back(target);
  }

  bool loaded = true;
  bool cameras = true;
  std::vector<std::string> calls;
  std::vector<KIV::uint64> selected;
  std::vector<KIV::CObject3d*> targets;
};

// Runs script chunks against the library with the recording world installed. The access object is
// global to the process, so the previous one is remembered in SetUp and put back in TearDown.
class MenuScriptTest : public ::testing::Test, public luatest::LuaRunner {
 protected:
  // The metatables for resources and 3D objects are registered before any chunk runs, since tests
  // push such values. The library table is then filled from a list that ends at a null name: each
  // setfield pops the function and leaves the table on top, and setglobal pops the table.
  void SetUp() override {
    OpenState();
    LuaForKiv::RegisterResourceMeta(L);
    GCLib::LuaRegisterObject3d(L);
    lua_newtable(L);
    for (const ILuaModule::Function* f = Resources3d::GetScriptFunctions(); f->name != nullptr; ++f) {
      lua_pushcfunction(L, f->function);
      lua_setfield(L, -2, f->name);
    }
    lua_setglobal(L, "Resource3dModule");
    m_previous = Resources3d::SetMenuWorldAccess(&world);
  }
  // The state is closed while the recording world is still installed, and only then is the
  // previous access restored. Some tests close the state themselves first, so CloseState has to
  // accept a second call here.
  void TearDown() override {
    CloseState();
    Resources3d::SetMenuWorldAccess(m_previous);
  }
  // What the "/Lua" log printed while the chunk ran.
  std::string LuaLogOf(const std::string& chunk) {
    // The log filter is read from the environment on reload, so the variable is set before the
    // reload and the capture starts after it. Both are undone before the result is checked, which
    // keeps the setting from reaching later tests.
    setenv("ZEPH_LOG", "/Lua", 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
    const std::string error = Exec(chunk);
    std::string out = testing::internal::GetCapturedStderr();
    unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    // The chunk itself must succeed: the failures looked for through this helper are written to
    // the log and do not stop the script.
    EXPECT_EQ(error, "");
    return out;
  }

  RecordingMenuWorld world;
  IMenuWorldAccess* m_previous = nullptr;
};

// Enabling takes two steps in a fixed order, state 0 and then enable 3, while disabling is the
// single step state 3. The list is compared whole, so an extra call or a swapped order fails the
// test.
TEST_F(MenuScriptTest, TheMenuWorldIsShownWithItsObjectsEnabledOrHidden) {
  ASSERT_EQ(Exec("Resource3dModule.enableMenuWorld(true)"), "");
  ASSERT_EQ(Exec("Resource3dModule.enableMenuWorld(false)"), "");
  ASSERT_EQ(Exec("Resource3dModule.setupTargets('Riders')"), "");
  EXPECT_EQ(world.calls, (std::vector<std::string>{"state 0", "enable 3", "state 3", "targets Riders"}));
}

TEST_F(MenuScriptTest, WithoutTheMenuWorldOnlySelectCameraComplains) {
  world.loaded = false;
  EXPECT_EQ(Exec("Resource3dModule.enableMenuWorld(true) Resource3dModule.setupTargets('x')"), "");
  // The message is compared for equality and not searched for, so it must reach the caller without
  // a chunk name or line position in front of it.
  EXPECT_EQ(Exec("Resource3dModule.selectCamera('Orbit')"),
            "Menu world not found: if you want to select camera in race, call selectRaceCamera");
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(MenuScriptTest, ACameraPathDescendsPartByPartAndAnEmptyLastPartIsTheEmptyIdentifier) {
  const KIV::uint64 empty = CObjectId().ToUInt64();
  struct Case {
    const char* path;
    std::vector<KIV::uint64> ids;
  };
  // Each separator passes through two levels of escaping: four backslashes here are two in the Lua
  // source and one in the string Lua passes on. The second case thus gives three identifiers, and
  // the third, ending in a separator, gives Garage followed by the empty identifier.
  const Case cases[] = {
      {"Orbit", {CObjectId("Orbit").ToUInt64()}},
      {"Garage\\\\Bike\\\\Wheel", {CObjectId("Garage").ToUInt64(), CObjectId("Bike").ToUInt64(), CObjectId("Wheel").ToUInt64()}},
      {"Garage\\\\", {CObjectId("Garage").ToUInt64(), empty}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Exec(std::string("Resource3dModule.selectCamera('") + c.path + "')"), "") << c.path;
    EXPECT_EQ(world.selected, c.ids) << c.path;
  }
}

TEST_F(MenuScriptTest, ACameraOfAnotherClassOrNoneGetsNoTargetAndTheFailureIsLogged) {
  struct Case {
    const char* name;
    const char* logged;
  };
  const Case cases[] = {
      {"Fixed", "GetSimpleAnimatedCamera failed : camera Fixed exists but the type is not SimpleAnimatedCamera"},
      {"Nowhere", "GetSimpleAnimatedCamera failed : Nowhere not found"},
  };
  for (const Case& c : cases) {
    // The target is nil on purpose: a lookup that wrongly succeeded would still record a null
    // target, and the check at the end that the list is empty would catch it.
    const std::string log = LuaLogOf(std::string("Resource3dModule.setParentToCamera('") + c.name + "', nil)");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
  world.loaded = false;
  EXPECT_NE(LuaLogOf("Resource3dModule.setParentToCamera('Orbit', nil)").find("GetMenuCameraManager: Menu world not found"),
            std::string::npos);
  EXPECT_TRUE(world.targets.empty()) << "no camera changed";
}

// An object becomes the camera's target, and a value that is no object, here 12, clears it. The
// second call still reaches the camera with null, so two targets are recorded and not one.
TEST_F(MenuScriptTest, TheSimpleAnimatedCameraFollowsTheObjectOrNothing) {
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  KIV::CObject3d* rider = KIV::NewObject<KIV::CObject3d>("rider");
  GCLib::LuaPushObject3d(L, rider);
  lua_setglobal(L, "rider");
  ASSERT_EQ(Exec("Resource3dModule.setParentToCamera('Orbit', rider)"), "");
  ASSERT_EQ(Exec("Resource3dModule.setParentToCamera('Orbit', 12)"), "");
  EXPECT_EQ(world.targets, (std::vector<KIV::CObject3d*>{rider, nullptr}));
  // The state goes first, taking the script's hold on the rider with it, and the test drops its
  // own reference last. The rider therefore outlives both the script global and the pointer
  // comparison above.
  CloseState();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  rider->Release();
}

// Keeps what the last input it was updated with showed for view 0.
class InputRecordingBehaviour : public GCLib::GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x7E5700A1u;
  InputRecordingBehaviour() { m_uiExecutionFlags = 0; }
  KIV::uint32 GetClassId() const override { return kClassId; }
  // The counter rises before the null check, so an update without an input still counts while the
  // values of the previous input stay. Index 0 picks the first view from the per-view arrays.
  void Update(GCLib::BehaviourInput* input) override {
    ++updates;
    if (input == nullptr) return;
    inputClass = input->GetClassId();
    lod = input->m_iRequestedLod[0];
    hidden = input->m_bHide[0];
    inView = input->m_bInView[0];
  }
  int updates = 0;
  KIV::uint64 inputClass = 0;
  int lod = 0;
  bool hidden = false, inView = false;
};

TEST_F(MenuScriptTest, AScriptUpdatesAComponentOnceWithAnInputOfItsOwnClass) {
  using ComponentResource = ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>;
  GCLib::GraphicBehaviourRegistry::Instance().Register(InputRecordingBehaviour::kClassId,
                                                       []() -> GCLib::GraphicBehaviourInterface* { return new InputRecordingBehaviour(); });
  struct Made {
    GCLib::GraphicComponentInterface* component;
    ComponentResource* resource;
  };
  // Builds a component with the given input class, wraps it in a resource and publishes that
  // resource as a Lua global of the same name. Both pointers are returned, because the test works
  // on the component directly and must release the resource at the end.
  auto make = [&](const char* name, KIV::uint64 inputClass) {
    GCLib::GraphicComponentInterface* component = GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, inputClass);
    auto* resource = MemNew<ComponentResource>(CObjectId(name), nullptr, nullptr);
    resource->SetObject(component);
    LuaForKiv::PushResource(L, resource);
    lua_setglobal(L, name);
    return Made{component, resource};
  };
  Made bike = make("bike", GCLib::BehaviourInput::kClassId);
  auto* recorder = static_cast<InputRecordingBehaviour*>(
      static_cast<GCLib::GraphicComponent*>(bike.component)->AddBehaviour(InputRecordingBehaviour::kClassId, "Recorder", nullptr, nullptr, 0));
  ASSERT_NE(recorder, nullptr);
  bike.component->AddGroup("Showroom");
  // The recorder must belong to a group of the component, and it is looked up there by its own
  // identifier and the hash of the group's name. Nothing is attached yet, so the first scripted
  // update has to do that itself.
  static_cast<GCLib::GraphicComponent*>(bike.component)->AddBehaviourToGroup(recorder->GetId(), KIV::Hash64("Showroom"), 1);
  bike.component->SetAllGroupsActive(0);
  ASSERT_FALSE(bike.component->AreBehavioursAttached());

  // The three known keys are carried into the input, and the unknown key Other is passed over
  // without an error. The values differ from what an empty table gives for the level, so the next
  // call can show that nothing is carried over.
  ASSERT_EQ(Exec("Resource3dModule.updateGraphicComponent(bike, {LodLevel = 2, IsHidden = true, IsInsideFov = false, Other = 5})"), "");
  EXPECT_TRUE(bike.component->AreBehavioursAttached()) << "attached on its first update";
  EXPECT_EQ(recorder->updates, 1);
  EXPECT_EQ(recorder->inputClass, GCLib::BehaviourInput::kClassId);
  EXPECT_EQ(recorder->lod, 2);
  EXPECT_TRUE(recorder->hidden);
  EXPECT_FALSE(recorder->inView);
  ASSERT_EQ(Exec("Resource3dModule.updateGraphicComponent(bike, {})"), "");
  EXPECT_EQ(recorder->updates, 2);
  EXPECT_EQ(recorder->lod, -1) << "a fresh input each time";
  // The flags an empty table produces are remembered here, so the next check compares against the
  // input's own defaults without fixing what those defaults are.
  const bool hiddenAlone = recorder->hidden, inViewAlone = recorder->inView;
  // Only booleans set the flags (in a script 0 and "yes" are true); a numeric text is a level.
  ASSERT_EQ(Exec("Resource3dModule.updateGraphicComponent(bike, {IsHidden = 0, IsInsideFov = 'yes', LodLevel = '3'})"), "");
  EXPECT_EQ(recorder->hidden, hiddenAlone);
  EXPECT_EQ(recorder->inView, inViewAlone);
  EXPECT_EQ(recorder->lod, 3);

  // These two components cover the failing input classes: bare has none, and odd asks for
  // 0x7E5700A2, for which no input can be created. That number is 2119631010 in decimal, which is
  // how the expected message shows it.
  Made bare = make("bare", 0);
  Made odd = make("odd", 0x7E5700A2ull);
  const struct {
    const char* chunk;
    const char* error;
  } failures[] = {
      {"Resource3dModule.updateGraphicComponent(12, {})", "Error: the resource passed as parameter is not a graphicComponent"},
      {"Resource3dModule.updateGraphicComponent(bare, {})",
       "Warning: graphicComponent has no InputClassId. Unable to create behaviour input, update skipped."},
      {"Resource3dModule.updateGraphicComponent(odd, {})", "Error: Create BehaviourInput with inputClassId 2119631010"},
  };
  for (const auto& f : failures) EXPECT_NE(Exec(f.chunk).find(f.error), std::string::npos) << f.chunk;
  // Three calls succeeded above and three failed, so a count of 3 shows that no failing call
  // reached the recorder.
  EXPECT_EQ(recorder->updates, 3);
  CloseState();
  for (const Made& m : {bike, bare, odd}) m.resource->Release();
}

TEST_F(MenuScriptTest, ABehaviourGroupIsActivatedAloneByItsNameOrTheEmptyIdentifier) {
  using ComponentResource = ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>;
  GCLib::GraphicComponentInterface* component = GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0);
  ASSERT_NE(component, nullptr);
  component->AddGroup("Idle");
  component->AddGroup("Showroom");
  // A group may have an empty name; it is then found under the empty identifier, which is also
  // what a script gets when it passes an empty name or none.
  component->AddGroup("");
  component->SetAllGroupsActive(0);
  auto* resource = MemNew<ComponentResource>(CObjectId("Bike"), nullptr, nullptr);
  resource->SetObject(component);
  LuaForKiv::PushResource(L, resource);
  lua_setglobal(L, "bike");
  // Returns the flags in the order Idle, Showroom, empty name, so one comparison shows both that
  // the wanted group is on and that the others are off. The found group is dereferenced at once,
  // so all three must have been added before.
  auto active = [&]() {
    std::vector<bool> out;
    for (const char* name : {"Idle", "Showroom", ""}) out.push_back(component->FindGroup(CObjectId(name).ToUInt64())->active);
    return out;
  };
  ASSERT_EQ(Exec("Resource3dModule.setBehaviourGroup(bike, 'Showroom')"), "");
  EXPECT_EQ(active(), (std::vector<bool>{false, true, false}));
  ASSERT_EQ(Exec("Resource3dModule.setBehaviourGroup(bike, '')"), "");
  EXPECT_EQ(active(), (std::vector<bool>{false, false, true}));
  // Idle is activated first so that the call without a name has something to change. The empty
  // group was already active from the step before, and without this the check would pass even if
  // the second call did nothing.
  ASSERT_EQ(Exec("Resource3dModule.setBehaviourGroup(bike, 'Idle') Resource3dModule.setBehaviourGroup(bike)"), "");
  EXPECT_EQ(active(), (std::vector<bool>{false, false, true})) << "a missing name is the empty identifier";
  // Something without a graphic component changes nothing.
  ASSERT_EQ(Exec("Resource3dModule.setBehaviourGroup(12, 'Idle') Resource3dModule.setBehaviourGroup(nil)"), "");
  EXPECT_EQ(active(), (std::vector<bool>{false, false, true}));
  CloseState();
  resource->Release();
}

// The race functions work on the current race's camera manager: the current camera's index is read,
// an index or a name makes a camera the next one, and each missing piece is said on "/Lua".
TEST_F(MenuScriptTest, TheRaceFunctionsSelectAndReadTheRacesCurrentCamera) {
  // No race exists yet. Reading the camera gives nil and selecting does nothing, but neither
  // raises a script error, since the helper expects the chunk to finish; the reasons appear in the
  // log.
  std::string log = LuaLogOf("assert(Resource3dModule.getRaceCamera() == nil) Resource3dModule.selectRaceCamera(1)");
  EXPECT_NE(log.find("luaGetRaceCamera failed : there is no current camera"), std::string::npos) << log;
  EXPECT_NE(log.find("Race not found: if you want to select camera in menu, call selectCamera"), std::string::npos) << log;

  // From here a race exists but has no camera manager, which is a separate case with its own
  // message.
  racetest::TestRace race;
  log = LuaLogOf("Resource3dModule.selectRaceCamera(0)");
  EXPECT_NE(log.find("Camera manager not found in race this should not happen"), std::string::npos) << log;

  // The manager is declared after the race and is destroyed before it, so the race's pointer to it
  // is cleared at the end of the test.
  cameralib::CZL_CameraMng manager;
  cameratree::TreeBuilder tree(manager);
  tree.AddCamera(manager, "CAM_A");
  tree.AddCamera(manager, "CAM_B");
  tree.AddCamera(manager, "CAM_C");
  race.SetRaceCameraManager(&manager);
  log = LuaLogOf("assert(Resource3dModule.getRaceCamera() == nil)");
  EXPECT_NE(log.find("there is no current camera"), std::string::npos) << "nothing shown yet: " << log;
  // Selecting a camera only marks it as pending; this step makes the pending one current. The
  // first use, with nothing selected by a script, brings up the camera at index 0.
  const auto show = [&manager]() { manager.ApplyPendingCamera(manager.GetCameraData()); };
  show();
  EXPECT_EQ(Exec("assert(Resource3dModule.getRaceCamera() == 0)"), "");

  ASSERT_EQ(Exec("Resource3dModule.selectRaceCamera(2)"), "");
  EXPECT_EQ(manager.GetPendingIndex(), 2u);
  EXPECT_EQ(Exec("assert(Resource3dModule.getRaceCamera() == 0)"), "") << "the current camera until the switch";
  show();
  EXPECT_EQ(Exec("assert(Resource3dModule.getRaceCamera() == 2)"), "");
  ASSERT_EQ(Exec("Resource3dModule.selectRaceCamera('CAM_B')"), "");
  // A name is resolved to the camera's index in the order of adding: CAM_A is 0, CAM_B is 1 and
  // CAM_C is 2.
  EXPECT_EQ(manager.GetPendingIndex(), 1u);
  // Unknown cameras leave the next camera as it was.
  log = LuaLogOf("Resource3dModule.selectRaceCamera('CAM_Z') Resource3dModule.selectRaceCamera(3) "
                 "Resource3dModule.selectRaceCamera(-1)");
  // With three cameras, 3 is the first index past the end, and -1 must be refused as a negative
  // number instead of being converted to a large unsigned one. The pending index stays 1 from
  // CAM_B through all three attempts.
  EXPECT_NE(log.find("selectRaceCamera failed : CAM_Z not found"), std::string::npos) << log;
  EXPECT_NE(log.find("selectRaceCamera failed : camera 3 not found"), std::string::npos) << log;
  EXPECT_NE(log.find("selectRaceCamera failed : camera -1 not found"), std::string::npos) << log;
  EXPECT_EQ(manager.GetPendingIndex(), 1u);
  race.SetRaceCameraManager(nullptr);
}

TEST_F(MenuScriptTest, ABehaviourIsSwitchedByItsNameAndAMissingOneIsAScriptError) {
  using ComponentResource = ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>;
  GCLib::GraphicBehaviourRegistry::Instance().Register(InputRecordingBehaviour::kClassId,
                                                       []() -> GCLib::GraphicBehaviourInterface* { return new InputRecordingBehaviour(); });
  GCLib::GraphicComponentInterface* component = GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0);
  ASSERT_NE(component, nullptr);
  GCLib::GraphicBehaviourInterface* recorder =
      static_cast<GCLib::GraphicComponent*>(component)->AddBehaviour(InputRecordingBehaviour::kClassId, "Recorder", nullptr, nullptr, 0);
  ASSERT_NE(recorder, nullptr);
  auto* resource = MemNew<ComponentResource>(CObjectId("Bike"), nullptr, nullptr);
  resource->SetObject(component);
  LuaForKiv::PushResource(L, resource);
  lua_setglobal(L, "bike");
  ASSERT_EQ(Exec("Resource3dModule.setBehaviourActive(bike, 'Recorder', false)"), "");
  EXPECT_FALSE(recorder->IsActive());
  ASSERT_EQ(Exec("Resource3dModule.setBehaviourActive(bike, 'Recorder', true)"), "");
  EXPECT_TRUE(recorder->IsActive());
  // A behaviour that cannot be found raises a script error, unlike setBehaviourGroup, which passes
  // silently over a value without a component. A number in place of the resource ends in the same
  // kind of error.
  EXPECT_NE(Exec("Resource3dModule.setBehaviourActive(bike, 'Wheels', false)").find("luaSetBehaviourActive error: behaviour Wheels not found "),
            std::string::npos);
  EXPECT_NE(Exec("Resource3dModule.setBehaviourActive(12, 'Recorder', false)").find("behaviour Recorder not found"), std::string::npos)
      << "no graphic component holds it";
  EXPECT_TRUE(recorder->IsActive());
  CloseState();
  resource->Release();
}

// A Lua module over a plain state; files are read from the host.
class HostLuaModule : public ILuaModule {
 public:
  HostLuaModule() : L(luaL_newstate()) { luaL_openlibs(L); }
  ~HostLuaModule() override { lua_close(L); }
  // Runs the chunk that a successful load left on top of the stack. The call consumes it and asks
  // for no results, and a failure's message is stored and popped, so the stack is level again on
  // both paths.
  bool RunLoaded() override {
    if (lua_pcall(L, 0, 0, 0) == LUA_OK) return true;
    errors.push_back(lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
  }
  bool LoadString(const char* text) override { return Loaded(luaL_loadstring(L, text)); }
  // The path is appended to the root folder as it stands, so the root must end with a slash. A
  // missing file is reported by Lua as a load error and takes the same way as a syntax error.
  bool LoadFile(const char* path) override { return Loaded(luaL_loadfile(L, (root + path).c_str())); }
  // luaL_requiref leaves a copy of the module on the stack, which has to be popped to keep the
  // stack level.
  void RequireLibrary(const char* name, NativeFunction opener, bool global) override {
    luaL_requiref(L, name, opener, global ? 1 : 0);
    lua_pop(L, 1);
  }
  void RegisterLibrary(const char* name, const Function* functions) override {
    lua_newtable(L);
    for (; functions->name != nullptr; ++functions) {
      lua_pushcfunction(L, functions->function);
      lua_setfield(L, -2, functions->name);
    }
    lua_setglobal(L, name);
  }
  void RegisterFunction(const char* name, NativeFunction function) override {
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
  }
  // The value is stored as light userdata: Lua neither owns nor frees it, so the pointed-to object
  // must live as long as scripts may use it.
  void SetRegistryValue(const char* name, void* value) override {
    lua_pushlightuserdata(L, value);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
  }

  // On success the compiled chunk stays on the stack for RunLoaded, which must follow. On failure
  // the message takes its place and is moved to the error list.
  bool Loaded(int status) {
    if (status == LUA_OK) return true;
    errors.push_back(lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
  }
  lua_State* L;
  std::string root;
  std::vector<std::string> errors;
};

class ModuleList : public IModuleHandler {
 public:
  // Just the Lua module can be found, and setting the pointer to null makes the handler answer as
  // if there were none. The two remove functions report success without removing anything.
  IModule* FindModule(const ClassID& id) override { return id.GetId() == ILuaModule::s_ClassID.GetId() ? lua : nullptr; }
  bool RemoveModule(IModule*) override { return true; }
  bool RemoveModuleInterfaces(const ClassID&) override { return true; }
  ILuaModule* lua = nullptr;
};

// Joins a real resources module to a host Lua state through the module list. The module is
// declared last and so destroyed first, before the list and the Lua module it refers to.
class GraphicStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/zeph_startup_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    lua.root = std::string(folder) + "/";
    std::system(("mkdir -p " + lua.root + "data/graphic/scripts").c_str());
    list.lua = &lua;
    module.handler = &list;
    m_previous = Resources3d::SetMenuWorldAccess(&world);
  }
  void TearDown() override {
    module.handler = nullptr;
    Resources3d::SetMenuWorldAccess(m_previous);
    std::system(("rm -rf " + lua.root).c_str());
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the module reads it.
  void WriteStartup(const char* text) { std::ofstream(lua.root + Resources3dModule::kStartupScript) << text; }

  HostLuaModule lua;
  ModuleList list;
  RecordingMenuWorld world;
  IMenuWorldAccess* m_previous = nullptr;
  Resources3dModule module;
};

TEST_F(GraphicStartupTest, TheStartupScriptRunsWithTheLibrariesOpen) {
  WriteStartup("assert(Gmath and Metadata and Event and ResourceManager)\n"
               "Resource3dModule.enableMenuWorld(true)\n");
  module.Init();
  // The message after the check is evaluated only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(lua.errors.empty()) << lua.errors.front();
  EXPECT_EQ(world.calls, (std::vector<std::string>{"state 0", "enable 3"}));
  lua_getfield(lua.L, LUA_REGISTRYINDEX, LuaForKiv::kSetManagerKey);
  EXPECT_NE(lua_touserdata(lua.L, -1), nullptr) << "the set manager is there for the resource library";
  lua_pop(lua.L, 1);
}

TEST_F(GraphicStartupTest, AMissingOrFailingStartupScriptLeavesTheModuleInitialised) {
  EXPECT_FALSE(module.OpenScripts(lua)) << "no file";
  WriteStartup("Resource3dModule.selectCamera('Orbit')");
  world.loaded = false;
  EXPECT_FALSE(module.OpenScripts(lua));
  ASSERT_FALSE(lua.errors.empty());
  EXPECT_NE(lua.errors.back().find("Menu world not found"), std::string::npos);
  // The script still fails during Init, because the menu world is still marked as missing, and yet
  // the module must end up initialised.
  module.Init();
  EXPECT_TRUE(module.IsInitialised());
  EXPECT_EQ(lua_gettop(lua.L), 0) << "nothing left on the stack";
}

TEST_F(GraphicStartupTest, WithoutALuaModuleNoScriptRuns) {
  // The script is present and would record calls if it ran, so an empty list shows that it was the
  // missing Lua module that stopped it.
  WriteStartup("Resource3dModule.enableMenuWorld(true)");
  list.lua = nullptr;
  module.Init();
  EXPECT_TRUE(module.IsInitialised());
  EXPECT_TRUE(world.calls.empty());
}

}  // namespace
