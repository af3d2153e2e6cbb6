// The start-game state on the game folder's data: it reads the sample resource sets and starts the
// resource worker; then a script on the main thread changes the set and is called back at the
// synchronisation point with the resource it asked for held by the set manager.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/ZL_App.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "gamelibs/loading/MenuWorldAccess.h"
#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/engine/Engine.h"
#include "kiv/files/FileSystem.h"
#include "kiv/tests/LogCapture.h"
#include "kiv/threads/ThreadManager.h"
#include "modules/InitPhaseMacroController.h"
#include "net/SteamAchievementWrapper.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

bool NoStep(CInitPhaseMacroController&) { return true; }
const CInitPhaseMacroController::StartGameStep kNoSteps[] = {{"nothing", &NoStep}};

class ResourceScriptStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    if (!m_mounted) return;
    m_previousAchievements = STEAM_AchievementWrapper::SetInstance(nullptr);
    // The application's resource managers and the shared worker live for the whole process, so the
    // engine they were given does too.
    static KIV::CEngine* engine = new KIV::CEngine();
    m_engine = engine;
    m_app.SetEngine(engine);
    CZL_App::SetApp(&m_app);
  }
  void TearDown() override {
    if (m_mounted) {
      // The start-up's resource sets go with the test: a later test's race must not preload its
      // riders into them.
      ResourceManagement::SetManager::GetInstance()->Terminate();
      CZL_App::SetApp(nullptr);
      STEAM_AchievementWrapper::SetInstance(m_previousAchievements);
    }
    startuptest::GameImagesTest::TearDown();
  }

  IAchievementWrapper* m_previousAchievements = nullptr;
  KIV::CEngine* m_engine = nullptr;
  CZL_App m_app;
};

TEST_F(ResourceScriptStartupTest, AScriptChangesToTheMenuSetAndIsCalledBackWithItsTexture) {
  CInitPhaseMacroController controller(nullptr);
  controller.SetStartGameSteps(kNoSteps);
  ASSERT_TRUE(controller.GetStartGame().OnEnter());
  ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
  ASSERT_TRUE(sets->IsInitialised()) << "the start-game state read Data/ResourceSetZe.xml";
  EXPECT_NE(sets->FindSet(CObjectId("MainMenu")), nullptr);
  const ResourceManagement::ResourceSet* race = sets->FindSet(CObjectId("Race"));
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->GetCountLimits(CObjectId("BikeOcclusion")), std::make_pair(0u, 64u)) << "2 per Bike, 0..32 bikes";
  WorkingThread* worker = WorkingThread::GetInstance();
  ASSERT_TRUE(worker->IsStarted());

  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  LuaForKiv::SetResourceRegistry(L, sets, CZL_App::GetGraphicResourceManager());
  LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
  LuaForKiv::OpenLibrary(L, "ResourceManager", LuaForKiv::OpenResourceManager);
  ASSERT_EQ(luaL_dostring(L, "ResourceManager.changeSet('Menu', {"
                             "  {resourceType = 'Texture', resourceParams = {TextureName = 'Default'}}},"
                             "  function(ok) done = ok end)"),
            LUA_OK)
      << lua_tostring(L, -1);

  // The callback comes at a synchronisation point, once the worker ran what the change queued.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool called = false;
  while (!called) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_engine->GetThreadManager()->RunSyncPoint();
    lua_getglobal(L, "done");
    called = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  ASSERT_EQ(luaL_dostring(L, "return done, ResourceManager.getResourcesByType('Texture')"), LUA_OK);
  ASSERT_EQ(lua_gettop(L), 2) << "one texture";
  EXPECT_TRUE(lua_toboolean(L, 1));
  const KIV::uint64* id = LuaForKiv::TestUInt64(L, 2);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(*id, CObjectId("Texture_Default").ToUInt64());
  EXPECT_EQ(sets->GetCurrentSetId(), CObjectId("Menu"));
  lua_close(L);
}

// The game's Lua state as the scripts see it: files come from the game's file system.
class GameFileLuaModule : public ILuaModule {
 public:
  GameFileLuaModule() : L(luaL_newstate()) { luaL_openlibs(L); }
  ~GameFileLuaModule() override { lua_close(L); }
  bool RunLoaded() override { return Done(lua_pcall(L, 0, 0, 0)); }
  bool LoadString(const char* text) override { return Done(luaL_loadstring(L, text)); }
  bool LoadFile(const char* path) override {
    KIV::GFile* file = KIV::fopen(path, KIV::kFileRead);
    if (file == nullptr) return false;
    std::string text(static_cast<size_t>(KIV::fsize(file)), '\0');
    const size_t read = KIV::fread(text.data(), 1, text.size(), file);
    KIV::fclose(file);
    return Done(luaL_loadbuffer(L, text.data(), read, path));
  }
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
  void SetRegistryValue(const char* name, void* value) override {
    lua_pushlightuserdata(L, value);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
  }
  bool Done(int status) {
    if (status == LUA_OK) return true;
    errors.push_back(lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
  }
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  lua_State* L;
  std::vector<std::string> errors;
};
const ClassID GameFileLuaModule::s_ClassID("ResourceScriptStartupLua", &ILuaModule::s_ClassID);

class ShownMenuWorld : public Resources3d::IMenuWorldAccess {
 public:
  bool HasMenuWorld() override { return true; }
  void SetState(KIV::int32 value) override { calls.push_back("state " + std::to_string(value)); }
  void QueueEnableAll(KIV::int32 value) override { calls.push_back("enable " + std::to_string(value)); }
  void SetupTargets(const char*) override {}
  bool HasCameraManager() override { return false; }
  void SelectCamera(const KIV::uint64*, int) override {}
  CameraLookup FindCamera(const char*) override { return CameraLookup::NotFound; }
  void SetCameraTarget(const char*, KIV::CObject3d*) override {}
  std::vector<std::string> calls;
};

TEST_F(ResourceScriptStartupTest, TheStartGameStateRunsTheShippedGraphicStartupScript) {
  ShownMenuWorld world;
  Resources3d::IMenuWorldAccess* previous = Resources3d::SetMenuWorldAccess(&world);
  GameFileLuaModule lua;
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.AddModule(&lua));
  controller.SetStartGameSteps(kNoSteps);
  ASSERT_TRUE(controller.GetStartGame().OnEnter());
  EXPECT_TRUE(controller.GetResources3d().IsInitialised());
  EXPECT_TRUE(lua.errors.empty()) << lua.errors.front();
  EXPECT_EQ(world.calls, (std::vector<std::string>{"state 0", "enable 3"})) << "the menu world is shown";
  controller.RemoveModule(&lua);
  Resources3d::SetMenuWorldAccess(previous);
}

class Loaded : public IResources3dCallback {
 public:
  void OnResourcesDone(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

// A player-made rider races in the suit the game makes for him: before the race's resources load,
// the 3D resources module composes his suit from the sample artwork, his nickname and his number,
// and compresses it into his suit texture; the race's set follows, and the suit is not made twice.
TEST_F(ResourceScriptStartupTest, APlayerMadeRiderGetsHisSuitBeforeTheRaceLoads) {
  CInitPhaseMacroController controller(nullptr);
  controller.SetStartGameSteps(kNoSteps);
  ASSERT_TRUE(controller.GetStartGame().OnEnter());
  ResourceManagement::GraphicResourceManagerBase* manager = CZL_App::GetGraphicResourceManager();
  ASSERT_NE(manager, nullptr);
  KIV::CRenderDevice* device = m_engine->GetRenderDevice();
  ASSERT_NE(device, nullptr);
  device->ClearDrawLog();

  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(2);
  CVehicleCfg& player = *settings->Partecipant[0];
  player.GfxTeam = CObjectId("GFX_TEAM_ORSK");
  CVehicleCfg::CustomRiderDetails& custom = player.m_CustomRider;
  custom.m_bCustom = true;
  custom.m_RaceNumber = 77;
  custom.m_Red = 255;
  custom.m_Green = 128;
  custom.m_Font = CObjectId("CustomFont002");
  const char16_t nick[] = u"Rookie";
  std::copy(std::begin(nick), std::end(nick), custom.m_NickName);

  Resources3dModule& module = controller.GetResources3d();
  module.SetRaceSetup(*settings, RenderLib::WorldSelection());
  Loaded loaded;
  kivtest::LogCapture writers("/GAME/MODULES/RESOURCES3D/GRAPHICS,/UI/FONTS");
  module.LoadRaceAsync(&loaded);
  EXPECT_TRUE(module.IsCustomizing()) << "the suit comes first";
  EXPECT_EQ(module.GetCustomizationCount(), 1);
  EXPECT_TRUE(loaded.statuses.empty()) << "the race waits for the suit";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (loaded.statuses.empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_engine->GetThreadManager()->RunSyncPoint();
  }
  EXPECT_EQ(loaded.statuses, std::vector<int>{0});
  // Written in the font he chose, not the first one: its small face for the nickname, its large
  // face for the number, every character of each.
  const std::string written = writers.Take();
  EXPECT_NE(written.find("NickWriter.xml\": font \"Octin_College_Free26\""), std::string::npos) << written;
  EXPECT_NE(written.find("NumberWriter.xml\": font \"Octin_College_Free350\""), std::string::npos) << written;
  EXPECT_NE(written.find("text written into 256x64: 6 of 6 character(s)"), std::string::npos) << written;
  EXPECT_NE(written.find("text written into 128x128: 2 of 2 character(s)"), std::string::npos) << written;
  EXPECT_EQ(written.find("SerpentineSerifEF"), std::string::npos) << written;
  EXPECT_FALSE(module.IsCustomizing());
  EXPECT_EQ(module.GetCustomizationCount(), 0) << "the records go once the race's set is applied";

  // His suit, kept for the races that follow.
  ResourceManagement::ResourceParam suit;
  ASSERT_TRUE(Ze_LoadingStep::BuildCustomRiderParam(player, &suit, true));
  EXPECT_STREQ(suit.GetAttribute(CObjectId("Nickname")).c_str(), "Rookie");
  EXPECT_STREQ(suit.GetAttribute(CObjectId("Color")).c_str(), "FF8000");
  auto* held = ResourceManagement::ResourceCast<ResourceManagement::TextureResource>(
      manager->FindCreatedResource(manager->MakeResourceId(CObjectId("CompressedSuitTexture"), &suit, 0)));
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->GetObject(), nullptr);
  EXPECT_EQ(held->GetObject()->GetWidth(), 1024u);
  // ... composed over the working texture and compressed into it, once.
  int conversions = 0;
  for (const KIV::CRenderDevice::DrawCall& call : device->GetDrawLog()) {
    if (call.call != "ConvertTexture" || call.targetName != "CustomSuitTexture") continue;
    ++conversions;
    EXPECT_EQ(call.target, held->GetObject());
  }
  EXPECT_EQ(conversions, 1);

  // The next race of the same rider finds his suit made.
  std::vector<ResourceManagement::ResourceParam> suits;
  EXPECT_EQ(Resources3dModule::CollectSuitRequests(*settings, *manager, suits), 1);
  EXPECT_TRUE(suits.empty());
  Loaded unloaded;
  module.UnloadRaceAsync(&unloaded);
  CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
  racetest::DeleteSettings(settings);
}

// Before a race is built its riders and bikes are loaded on their own, the menus' world still there;
// the race's loading step adds the track and its sounds to the same riders and bikes and lets the
// menus' world go; the weekend's next session keeps the whole race's set while it preloads again.
TEST_F(ResourceScriptStartupTest, TheRidersAndBikesArePreloadedAndTheRacesSetKeepsThem) {
  CInitPhaseMacroController controller(nullptr);
  controller.SetStartGameSteps(kNoSteps);
  ASSERT_TRUE(controller.GetStartGame().OnEnter());
  ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
  ResourceManagement::GraphicResourceManagerBase* manager = CZL_App::GetGraphicResourceManager();
  ASSERT_NE(manager, nullptr);
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(2);
  // Two riders of the sample field on the sample bikes.
  const char* const looks[2][2] = {{"GFX_PIL_01", "GFX_VEH_VORTA_450"}, {"GFX_PIL_02", "GFX_VEH_KESTREL_450"}};
  for (int i = 0; i < 2; ++i) {
    settings->Partecipant[i]->GfxPilot = CObjectId(looks[i][0]);
    settings->Partecipant[i]->GfxVehicle = CObjectId(looks[i][1]);
  }
  Resources3dModule& module = controller.GetResources3d();
  module.SetRaceSetup(*settings, RenderLib::WorldSelection());
  // The start-game state asked for the menus' set: its world is built first.
  const auto built = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (module.GetMenuWorld() == nullptr && std::chrono::steady_clock::now() < built) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_engine->GetThreadManager()->RunSyncPoint();
  }

  auto load = [&] {
    Loaded loaded;
    module.LoadRaceAsync(&loaded);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loaded.statuses.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      m_engine->GetThreadManager()->RunSyncPoint();
    }
    EXPECT_EQ(loaded.statuses, std::vector<int>{0});
  };
  // What a rider sees of a race: its riders and bikes, its track and sounds, and the menus' world.
  auto counts = [&] {
    std::vector<unsigned> out;
    for (const char* type : {"BikeAndRider", "Track", "EventSounds", "MenuWorld"}) out.push_back(sets->CountOfType(CObjectId(type)));
    return out;
  };
  ASSERT_EQ(sets->CountOfType(CObjectId("MenuWorld")), 1u) << "the menus' world is up before the race";

  load();
  EXPECT_EQ(sets->GetCurrentSetId(), CObjectId("PreLoadTrack"));
  EXPECT_EQ(counts(), (std::vector<unsigned>{2, 0, 0, 1}));
  Ze_LoadingStep::RaceRequests requests;
  Ze_LoadingStep::BuildRaceRequests(*settings, 0, *manager, requests);
  ASSERT_EQ(requests.participants.size(), 2u);
  std::vector<ResourceManagement::Resource*> pairs;
  for (const auto& [participant, id] : requests.participants) {
    pairs.push_back(manager->FindCreatedResource(id));
    EXPECT_NE(pairs.back(), nullptr) << "participant " << participant << "'s pair is built";
  }

  // The race's loading step: the whole race's set on the step's thread, the preloaded pairs kept.
  Ze_LoadingStep step;
  EXPECT_FALSE(step.ApplyRaceSet(*sets)) << "no requests handed over, nothing applied";
  EXPECT_EQ(sets->GetCurrentSetId(), CObjectId("PreLoadTrack"));
  step.SetRaceRequests(requests);
  ASSERT_TRUE(step.ApplyRaceSet(*sets));
  EXPECT_EQ(sets->GetCurrentSetId(), CObjectId("Race"));
  EXPECT_EQ(counts(), (std::vector<unsigned>{2, 1, 1, 0}));
  EXPECT_NE(manager->FindCreatedResource(requests.trackResourceId), nullptr);
  size_t i = 0;
  for (const auto& entry : requests.participants) {
    EXPECT_EQ(manager->FindCreatedResource(entry.second), pairs[i++]) << "the pair is the preloaded one";
  }
  EXPECT_FALSE(step.ApplyRaceSet(*sets)) << "the list is freed once applied";

  // The next session preloads the same riders and keeps the track and its sounds.
  load();
  EXPECT_EQ(sets->GetCurrentSetId(), CObjectId("PreLoadTrack"));
  EXPECT_EQ(counts(), (std::vector<unsigned>{2, 1, 1, 0}));
  EXPECT_NE(manager->FindCreatedResource(requests.trackResourceId), nullptr);

  Loaded unloaded;
  module.UnloadRaceAsync(&unloaded);
  CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
  racetest::DeleteSettings(settings);
}

}  // namespace
