// The menu world, taken by the 3D resources module, joins the engine's worlds and leaves them.
#include <gtest/gtest.h>

#include <vector>

#include "app/AppWorldRenderList.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/world/Base3dWorld.h"

namespace app_world_list_tests {

TEST(AppWorldRenderListTest, TheMenuWorldIsRunByTheEngineWhileTheModuleHoldsIt) {
  KIV::CEngine engine;
  auto* first = KIV::NewObject<RenderLib::Base3dWorld>("MenuWorldA");
  auto* second = KIV::NewObject<RenderLib::Base3dWorld>("MenuWorldB");
  {
    CZL_AppWorldRenderList list(&engine);
    list.Install();
    ASSERT_EQ(Resources3d::GetWorldRenderListAccess(), &list);
    Resources3dModule module;
    module.SetMenuWorld(first);
    EXPECT_EQ(engine.GetWorldCount(), 0) << "worlds join only at the synchronisation point";
    engine.GetThreadManager()->RunSyncPoint();
    ASSERT_EQ(engine.GetWorldCount(), 1);
    EXPECT_EQ(engine.GetWorldAt(0), first);

    // A replacement: the old world leaves, the new one joins, and nothing of the old is held.
    module.SetMenuWorld(second);
    engine.GetThreadManager()->RunSyncPoint();
    ASSERT_EQ(engine.GetWorldCount(), 1);
    EXPECT_EQ(engine.GetWorldAt(0), second);
    EXPECT_EQ(first->GetRefCount(), 1) << "only the test's own reference is left";

    // Let go: the world is taken off, even though the module let go of it before the sync ran.
    module.SetMenuWorld(nullptr);
    EXPECT_GE(second->GetRefCount(), 2) << "the pending removal keeps the world alive";
    engine.GetThreadManager()->RunSyncPoint();
    EXPECT_EQ(engine.GetWorldCount(), 0);
    EXPECT_EQ(second->GetRefCount(), 1);
  }
  EXPECT_EQ(Resources3d::GetWorldRenderListAccess(), nullptr) << "the list takes itself out when it goes";
  first->Release();
  second->Release();
}

// What a script waiting for the menu world hears: one "MenuWorld/WorldRunning" per world that joined,
// raised when the engine already runs it, none for a world that leaves.
struct RunningListener {
  explicit RunningListener(KIV::CEngine* engine) : engine(engine) {
    handler.Subscribe(CZL_AppWorldRenderList::kWorldRunningEvent);
    handler.Bind(this, &RunningListener::OnRunning);
  }
  void OnRunning() { seen.push_back(engine->GetWorldCount() > 0 ? engine->GetWorldAt(0) : nullptr); }
  KIV::CEngine* engine;
  std::vector<KIV::CWorld*> seen;
  RegistryMethodHandler<RunningListener, void> handler;
};

TEST(AppWorldRenderListTest, AWorldThatJoinedIsAnnouncedOnceTheEngineRunsIt) {
  KIV::CEngine engine;
  RunningListener listener(&engine);
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("MenuWorldD");
  {
    CZL_AppWorldRenderList list(&engine);
    list.Install();
    Resources3dModule module;
    module.SetMenuWorld(world);
    EXPECT_TRUE(listener.seen.empty()) << "not before the synchronisation point";
    engine.GetThreadManager()->RunSyncPoint();
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], world) << "the engine runs the world when it is announced";
    engine.GetThreadManager()->RunSyncPoint();
    module.SetMenuWorld(nullptr);
    engine.GetThreadManager()->RunSyncPoint();
    EXPECT_EQ(listener.seen.size(), 1u) << "a world that leaves is not announced";
  }
  world->Release();
}

TEST(AppWorldRenderListTest, WithoutAnEngineTheWorldIsOnlyHeld) {
  auto* world = KIV::NewObject<RenderLib::Base3dWorld>("MenuWorldC");
  {
    CZL_AppWorldRenderList list(nullptr);
    list.Install();
    Resources3dModule module;
    module.SetMenuWorld(world);
    EXPECT_EQ(module.GetMenuWorld(), world);
    EXPECT_EQ(world->GetRefCount(), 2);
  }
  EXPECT_EQ(world->GetRefCount(), 1);
  world->Release();
}

}  // namespace app_world_list_tests
