// The graphic scripts' 3D objects and animators: matrix methods through the buffer controller,
// visibility and level of detail, the hierarchy, the animator's play window and blending.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "gamelibs/lua/LuaGmath.h"
#include "gclib/component/BufferController.h"
#include "gclib/script/LuaObject3d.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"

namespace lua_object_tests {

using GCLib::BufferControllersManager;

// These tests run short Lua chunks against a fresh state whose globals root and child wrap two
// real scene objects, then check the objects from C++. Script calls on objects go through buffer
// controllers, so a test must call Synchronise, and for level or visibility also apply the view,
// before it looks at the result.
class LuaObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager->Synchronise();
    manager->Synchronise();
    L = luaL_newstate();
    luaL_openlibs(L);
    LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
    GCLib::LuaRegisterObject3d(L);
    GCLib::LuaRegisterAnimator(L);
    root = KIV::NewObject<KIV::CLODModel3d>("root");
    child = KIV::NewObject<KIV::CObject3d>("child");
    root->AddChild(child);
    Global("root", root);
    Global("child", child);
  }
  void TearDown() override {
    // Closing the state finalises its userdata, which drops the references scripts held. The count
    // below is only meaningful after that.
    lua_close(L);
    manager->Synchronise();
    manager->Synchronise();
    EXPECT_EQ(root->GetRefCount(), 1) << "every script reference went with the state";
    child->Release();
    root->Release();
  }
  void Global(const char* name, KIV::CObject3d* object) {
    GCLib::LuaPushObject3d(L, object);
    lua_setglobal(L, name);
  }
  // Runs the chunk; an empty answer for success, else the error message.
  std::string Run(const char* chunk) {
    if (luaL_dostring(L, chunk) == LUA_OK) return "";
    // The message is copied before the pop, since Lua may collect the string once it leaves the
    // stack. Popping also keeps the stack empty between chunks.
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }
  const float* Synced(KIV::CObject3d* object) {
    manager->Synchronise();
    return object->GetLocalMatrix();
  }

  BufferControllersManager* manager = BufferControllersManager::GetInstance();
  lua_State* L = nullptr;
  KIV::CLODModel3d* root = nullptr;
  KIV::CObject3d* child = nullptr;
};

TEST_F(LuaObjectTest, TranslateAndRotateKeepEachOther) {
  ASSERT_EQ(Run("root:translate(Gmath.Vec3(1, 2, 3)) root:rotate(Gmath.Vec3(0, 1, 0), 90)"), "");
  // Both calls share one pending matrix for root.
  EXPECT_EQ(manager->GetPendingMatrixCount(), 1);
  const float* m = Synced(root);
  // The position sits in elements 12 to 14. Had the rotation turned it too, x and z would no
  // longer be 1 and 3.
  EXPECT_FLOAT_EQ(m[12], 1.0f);
  EXPECT_FLOAT_EQ(m[14], 3.0f);
  EXPECT_NEAR(m[0], 0.0f, 1e-6f);
  // Rotating, then translating, keeps the rotation.
  ASSERT_EQ(Run("child:rotate(Gmath.Vec3(0, 0, 2), 90) child:translate(Gmath.Vec3(5, 0, 0))"), "");
  const float* c = Synced(child);
  // The axis has length 2, yet the element is sin 90 = 1, so the axis length does not scale the
  // result.
  EXPECT_NEAR(c[1], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c[12], 5.0f);
}

TEST_F(LuaObjectTest, ScaleByANumberOrPerRowAndScalesMultiply) {
  ASSERT_EQ(Run("root:scale(2)"), "");
  const float* m = Synced(root);
  EXPECT_FLOAT_EQ(m[0], 2.0f);
  EXPECT_FLOAT_EQ(m[5], 2.0f);
  EXPECT_FLOAT_EQ(m[10], 2.0f);
  // Scales build on the synchronised matrix: 2, 2, 2 times 1, 2, 3 gives 2, 4, 6, and times 1, 1,
  // 2 gives 2, 4, 12.
  ASSERT_EQ(Run("root:scale(Gmath.Vec3(1, 2, 3)) root:scale(Gmath.Vec3(1, 1, 2))"), "");
  m = Synced(root);
  EXPECT_FLOAT_EQ(m[0], 2.0f);
  EXPECT_FLOAT_EQ(m[5], 4.0f);
  EXPECT_FLOAT_EQ(m[10], 12.0f);
  EXPECT_FLOAT_EQ(m[15], 1.0f);
}

TEST_F(LuaObjectTest, VisibilityAndLevelGoToViewZeroOfTheNextPeriod) {
  struct Case {
    const char* chunk;
    int level;
  };
  // The cases share root, so setLod(2) starts from active level 1 and must bring it back to 0, not
  // merely be ignored.
  for (const Case& c : {Case{"root:setLod(1)", 1}, Case{"root:setLod(2)", 0}, Case{"root:setLod(-1)", 0}}) {
    SCOPED_TRACE(c.chunk);
    ASSERT_EQ(Run(c.chunk), "");
    manager->Synchronise();
    manager->ApplyLodView(0);
    EXPECT_EQ(root->GetActiveLOD(), c.level);
  }
  ASSERT_EQ(Run("child:setVisibility(false)"), "");
  manager->Synchronise();
  manager->ApplyHiddenView(0);
  EXPECT_NE(child->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  ASSERT_EQ(Run("child:setVisibility(1)"), "");
  manager->Synchronise();
  manager->ApplyHiddenView(0);
  EXPECT_EQ(child->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
}

TEST_F(LuaObjectTest, HierarchyMethodsAnswerWhatIsThere) {
  // Children count from 1. A missing child or parent returns no value at all, which select('#')
  // tells apart from a returned nil.
  ASSERT_EQ(Run("assert(root:getChildrenNum() == 1)"
                "assert(select('#', root:getChild(0)) == 0)"
                "assert(select('#', root:getChild(2)) == 0)"
                "assert(root:getChild(1):getParent():getChildrenNum() == 1)"
                "assert(select('#', root:getParent()) == 0)"),
            "");
  ASSERT_EQ(Run("root:removeChild(child) assert(root:getChildrenNum() == 0) assert(child:getParent() == nil)"), "");
  EXPECT_EQ(child->GetParent(), nullptr);
  ASSERT_EQ(Run("root:addChild(child)"), "");
  EXPECT_EQ(child->GetParent(), root);
}

TEST_F(LuaObjectTest, WrongArgumentsRaiseLuaErrors) {
  const char* chunks[] = {"root:translate(3)",          "root.translate(5, Gmath.Vec3(1,2,3))",
                          "root:rotate(Gmath.Vec3(0,1,0))", "root:scale('big')",
                          "root:setLod()",               "root:getChild('x')",
                          "root:addChild(nil)",          "local a = root.play"};
  for (const char* chunk : chunks) {
    SCOPED_TRACE(chunk);
    // Reading an absent field is plain nil in Lua and raises nothing; only calling it fails, as
    // the animator test checks with root.play(root).
    if (std::string(chunk) == "local a = root.play") {
      EXPECT_EQ(Run(chunk), "");
      continue;
    }
    EXPECT_NE(Run(chunk), "");
  }
  // Each failed chunk popped its message, so index 1 is empty and the lookup answers null instead
  // of raising.
  EXPECT_EQ(GCLib::LuaToObject3d(L, 1), nullptr);
  lua_getglobal(L, "root");
  EXPECT_EQ(GCLib::LuaToObject3d(L, -1), GCLib::GetBufferController(root));
  lua_pop(L, 1);
}

TEST_F(LuaObjectTest, AnimatorPlaysItsWindowAndBlendsOneAnimation) {
  auto* animator = KIV::NewObject<KIV::CAnimator>("crowd");
  auto* clip = KIV::NewObject<KIV::CAnimation>("wave", 4.0f, 0);
  animator->SetAnimation(clip);
  // The same clip fills blend places 0 to 2, so the factors alone show which one is chosen.
  for (int i = 0; i < 3; ++i) animator->AddBlendedAnimation(clip);
  clip->Release();
  GCLib::LuaPushAnimator(L, animator);
  lua_setglobal(L, "anim");
  // The duration is that of the window, 3.5 - 1 = 2.5, not the clip's 4 seconds. Unlike getChild,
  // set_cur_anim counts from 0.
  ASSERT_EQ(Run("anim:set_startTime(1) anim:set_endTime(3.5) anim:play(1)"
                "assert(anim:get_duration() == 2.5) assert(anim:get_startTime() == 1)"
                "anim:set_curTime(2) assert(anim:get_curTime() == 2) anim:set_cur_anim(2)"),
            "");
  EXPECT_TRUE(animator->IsPlaying());
  EXPECT_TRUE(animator->IsLooping());
  EXPECT_FLOAT_EQ(animator->GetAnimBlendingFactor(0), 0.0f);
  EXPECT_FLOAT_EQ(animator->GetAnimBlendingFactor(1), 0.0f);
  EXPECT_FLOAT_EQ(animator->GetAnimBlendingFactor(2), 1.0f);
  // An argument that is not a number raises no error here and selects animation 0.
  ASSERT_EQ(Run("anim:pause() anim:set_cur_anim('x')"), "");
  EXPECT_EQ(animator->GetState(), 2);
  EXPECT_FLOAT_EQ(animator->GetAnimBlendingFactor(0), 1.0f);
  ASSERT_EQ(Run("anim:stop()"), "");
  // Stopping rewinds from 2 to the window's start, 1, not to 0.
  EXPECT_FLOAT_EQ(animator->GetPlayCurTime(), 1.0f);
  EXPECT_NE(Run("anim:set_curTime()"), "");
  EXPECT_NE(Run("root.play(root)"), "");
  // With the global cleared, a full collection finalises the userdata, leaving only the test's own
  // reference.
  lua_pushnil(L);
  lua_setglobal(L, "anim");
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(animator->GetRefCount(), 1);
  animator->Release();
}

TEST_F(LuaObjectTest, RegisteringTwiceKeepsTheFirstMetatable) {
  luaL_getmetatable(L, GCLib::kObject3dMeta);
  const void* first = lua_topointer(L, -1);
  lua_pop(L, 1);
  // SetUp has already registered once. A replaced metatable would differ from the one that
  // existing userdata carry.
  GCLib::LuaRegisterObject3d(L);
  luaL_getmetatable(L, GCLib::kObject3dMeta);
  EXPECT_EQ(lua_topointer(L, -1), first);
  // The metatable is its own __index, so methods are looked up in it directly.
  lua_getfield(L, -1, "__index");
  EXPECT_EQ(lua_topointer(L, -1), first);
  lua_pop(L, 2);
}

}  // namespace lua_object_tests
