// The start-game state on the game folder's data: it reads the sample resource sets and starts the
// resource worker; then a script on the main thread changes the set and is called back at the
// synchronisation point with the resource it asked for held by the set manager.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <thread>

#include "app/ZL_App.h"
#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/engine/Engine.h"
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

}  // namespace
