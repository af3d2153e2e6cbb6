// The menu world, taken by the 3D resources module, joins the engine's worlds and leaves them.
#include <gtest/gtest.h>

#include "app/AppWorldRenderList.h"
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
