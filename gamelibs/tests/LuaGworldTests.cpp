// The "Gworld" library over the engine's worlds: lookups by name and by position, material
// parameters and techniques, and resource moves between worlds.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <string>

#include "LuaTestSupport.h"
#include "gamelibs/lua/LuaEngineObjects.h"
#include "gamelibs/lua/LuaGame.h"
#include "gamelibs/lua/LuaGworld.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/RenderTargets.h"
#include "kiv/render/World.h"
#include "renderlib/world/Base3dWorld.h"

namespace lua_gworld_tests {

// Clears the top bit of the name's hash, so 0x80000005 would become 5. The parameters are
// registered under this number while scripts pass the plain name, so the binding has to arrive at
// the same value.
KIV::uint32 SemanticOf(const char* name) { return KIV::Hash32(name) & 0x7FFFFFFFu; }

// Gives each test two worlds: "Scene", which starts empty and has command queues, and "Pack",
// which holds two objects, a material, a texture and an animator. The fixture keeps its own
// references to the material and the texture until TearDown, so tests may use those pointers
// whatever happens to the worlds. The objects and the animator are left to Pack alone.
class LuaGworldTest : public luatest::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    LuaForKiv::OpenLibrary(L, "Gworld", LuaForKiv::OpenGworld);
    // The library finds the engine, and through it the worlds, under this registry key. A light
    // userdata owns nothing, so the engine has to outlive the Lua state.
    lua_pushlightuserdata(L, &m_engine);
    lua_setfield(L, LUA_REGISTRYINDEX, LuaForKiv::kEngineKey);

    m_scene = KIV::NewObject<RenderLib::Base3dWorld>("Scene");
    m_scene->Attach(nullptr, nullptr);  // its command queues: asynchronous moves wait for its sync
    m_pack = KIV::NewObject<KIV::CWorld>("Pack");
    ASSERT_TRUE(m_engine.AddWorld(m_scene));
    ASSERT_TRUE(m_engine.AddWorld(m_pack));
    for (const char* name : {"Box", "Ramp"}) {
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
      m_pack->GetObjects().Add(object);
      // Drops the creating reference; from here the manager in Pack keeps the object alive.
      object->Release();
    }
    m_material = KIV::NewObject<KIV::Material>("Paint");
    m_pack->GetMaterials().Add(m_material);
    m_texture = KIV::CTextureManager::Create(KIV::kTextureType2d);
    m_texture->SetName("");  // the empty name's identifier
    m_pack->GetTextures().Add(m_texture);
    KIV::CAnimator* animator = KIV::NewObject<KIV::CAnimator>("Spin");
    m_pack->GetAnimators().Add(animator);
    animator->Release();
  }
  void TearDown() override {
    CloseState();  // the userdata let go of their references first
    // The engine lets go of both worlds before the fixture gives up its own references to them.
    m_engine.RemoveWorld(m_scene);
    m_engine.RemoveWorld(m_pack);
    m_material->Release();
    m_texture->Release();
    m_scene->Release();
    m_pack->Release();
    // The registry is one instance for the whole process, so parameters registered by one test
    // would otherwise still be there in the next.
    KIV::MaterialParamsRegistry::Instance()->Clear();
  }

  KIV::CEngine m_engine;
  RenderLib::Base3dWorld* m_scene = nullptr;
  KIV::CWorld* m_pack = nullptr;
  KIV::Material* m_material = nullptr;
  KIV::ITexture* m_texture = nullptr;
};

TEST_F(LuaGworldTest, LookupsByNameAndByPositionFromOne) {
  struct Case {
    const char* expression;
    const char* value;
  };
  // select('#', ...) counts the results, which tells "returns nothing" apart from "returns nil".
  // Positions run from 1 to the count, so with two objects both 0 and 3 give no result, while an
  // unknown world raises an error.
  const Case cases[] = {
      {"Gworld.getObjectCount('Pack')", "2"},
      {"Gworld.getObjectCount('Scene')", "0"},
      {"Gworld.findObject('Pack', 1) ~= nil", "true"},
      {"Gworld.findObject('Pack', 2):getChildrenNum()", "0"},
      {"select('#', Gworld.findObject('Pack', 0))", "0"},
      {"select('#', Gworld.findObject('Pack', 3))", "0"},
      {"select('#', Gworld.findObject('Pack', 'Box'))", "1"},
      {"select('#', Gworld.findObject('Pack', 'Crate'))", "0"},
      {"Gworld.findMaterial('Pack', 'Paint'):getTechniqueName()", "Paint"},
      {"select('#', Gworld.findTexture('Pack', ''))", "1"},
      {"Gworld.findTexture('Pack', 1):getDepth()", "1"},
      {"select('#', Gworld.findAnimator('Pack', 'Spin'))", "1"},
      {"Gworld.getObjectCount('Nowhere')", "error: World not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  // A found object is held by its userdata until Lua lets it go.
  KIV::CObject3d* box = m_pack->GetObjects().Find(KIV::Hash64("Box"));
  // The lookups above left userdata behind that may still hold Box. They are collected first, or
  // the count taken next would include them and drop later for the wrong reason.
  ASSERT_EQ(Exec("collectgarbage()"), "");
  const int before = box->GetRefCount();
  ASSERT_EQ(Exec("held = Gworld.findObject('Pack', 'Box')"), "");
  EXPECT_EQ(box->GetRefCount(), before + 1);
  // Clearing the variable does not release the object by itself; the reference goes when the
  // collector finalizes the userdata.
  ASSERT_EQ(Exec("held = nil; collectgarbage()"), "");
  EXPECT_EQ(box->GetRefCount(), before);
}

TEST_F(LuaGworldTest, TransfersHandOverTheManagersTheFlagsSelect) {
  // A world userdata is taken as well as a name; flags 12 are materials and textures only.
  lua_settop(L, 0);
  LuaForKiv::PushWorld(L, m_pack);
  lua_setglobal(L, "pack");
  // 12 is 4 + 8, so the bit for objects, 1, is clear and Pack's two objects stay out of Scene. The
  // checks follow without a synchronisation, as this transfer takes effect at once.
  ASSERT_EQ(Exec("Gworld.transfer(pack, 'Scene', 12)"), "");
  EXPECT_TRUE(m_scene->GetMaterials().ContainsObject(m_material));
  EXPECT_TRUE(m_scene->GetTextures().ContainsObject(m_texture));
  EXPECT_TRUE(m_scene->GetObjects().IsEmpty());
  EXPECT_TRUE(m_scene->GetAnimators().IsEmpty());
  EXPECT_TRUE(m_pack->GetMaterials().ContainsObject(m_material)) << "the source keeps its own";

  // Queued: nothing moves until the world's synchronisation.
  ASSERT_EQ(Exec("Gworld.transferToScenegraph('Pack', 'Scene', 1, true)"), "");
  EXPECT_TRUE(m_scene->GetObjects().IsEmpty());
  m_scene->SyncRenderState();
  EXPECT_EQ(m_scene->GetObjects().GetSize(), 2);

  // The default flags take everything; a removal takes it all out again.
  ASSERT_EQ(Exec("Gworld.transferToScenegraph('Pack', 'Scene')"), "");
  EXPECT_EQ(m_scene->GetAnimators().GetSize(), 1);
  ASSERT_EQ(Exec("Gworld.removeFromScenegraph('Pack', 'Scene')"), "");
  EXPECT_TRUE(m_scene->GetObjects().IsEmpty());
  EXPECT_TRUE(m_scene->GetMaterials().IsEmpty());
  EXPECT_TRUE(m_scene->GetAnimators().IsEmpty());
  EXPECT_EQ(Exec("Gworld.transferToScenegraph('Pack', 'Elsewhere')"), "World not found");
}

// A value is stored only if its byte size matches the registered one. A mismatch raises no script
// error, so the tests look at the material itself to see whether anything was written.
TEST_F(LuaGworldTest, MaterialParametersAreWrittenOnlyInTheSizesTheRegistryAccepts) {
  KIV::MaterialParamsRegistry* registry = KIV::MaterialParamsRegistry::Instance();
  const KIV::uint32 tint = SemanticOf("Tint");
  const KIV::uint32 wide = SemanticOf("Wide");
  const KIV::uint32 albedo = SemanticOf("Albedo");
  // Three floats take 12 bytes and the wide parameter 64; the material declares the same sizes.
  registry->RegisterParam(tint, KIV::MaterialParamsRegistry::kTypeFloat3);
  registry->Register(wide, wide, 64);
  m_material->DeclareParam(tint, 12);
  m_material->DeclareParam(wide, 64);
  m_material->DeclareResource(albedo);
  m_material->SetResource(albedo, m_texture);
  ASSERT_EQ(Exec("m = Gworld.findMaterial('Pack', 'Paint')"), "");

  ASSERT_EQ(Exec("m:setParam('Tint', Gmath.Vec4(1, 2, 3, 4))"), "");
  // Four floats are 16 bytes against the registered 12, so the parameter stays unset instead of
  // being cut to fit.
  EXPECT_EQ(m_material->GetParamRaw(tint), nullptr) << "a four-vector does not fit three floats";
  ASSERT_EQ(Exec("m:setParam('Tint', Gmath.Vec3(1, 2, 3))"), "");
  ASSERT_NE(m_material->GetParamRaw(tint), nullptr);
  float values[16] = {};
  std::memcpy(values, m_material->GetParamRaw(tint)->data(), 12);
  EXPECT_EQ(values[2], 3.0f);

  // Twenty numbers are passed and the first sixteen are kept: 16 * 4 = 64 bytes, just the
  // registered size. The last value stored is therefore 16, not 20.
  ASSERT_EQ(Exec("m:setParam('Wide', 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)"), "");
  ASSERT_NE(m_material->GetParamRaw(wide), nullptr);
  ASSERT_EQ(m_material->GetParamRaw(wide)->size(), 64u) << "at most sixteen values";
  std::memcpy(values, m_material->GetParamRaw(wide)->data(), 64);
  EXPECT_EQ(values[15], 16.0f);

  ASSERT_EQ(m_material->GetTexture(albedo), m_texture);
  // For a resource parameter nil is a value of its own: it empties the slot, and a texture
  // userdata fills it again.
  ASSERT_EQ(Exec("m:setParam('Albedo', nil)"), "");
  EXPECT_EQ(m_material->GetResourceByIndex(m_material->GetResourceIndex(albedo)), nullptr);
  ASSERT_EQ(Exec("m:setParam('Albedo', Gworld.findTexture('Pack', ''))"), "");
  EXPECT_EQ(m_material->GetResourceByIndex(m_material->GetResourceIndex(albedo)), m_texture);
  EXPECT_EQ(Exec("m:setParam('Tint', {})"), "") << "another kind of value does nothing";
  // Reading back is checked by the number of results: the call gives none, even though Tint was
  // written above.
  EXPECT_EQ(Results("return m:getParam('Tint')"), 0);
}

TEST_F(LuaGworldTest, TechniquesAreCountedAndNamedInTheEffectsOrder) {
  EXPECT_EQ(Eval("Gworld.findMaterial('Pack', 'Paint'):getTechniqueNumber()"), "0") << "no effect";
  KIV::EffectWrapper* effect = KIV::NewObject<KIV::EffectWrapper>();
  // The param line between the techniques takes no position, so Glow is technique 2.
  ASSERT_TRUE(effect->Parse("technique Opaque 1\nparam Glow\ntechnique Glow 2\ntechnique Shadow 1\n"));
  m_material->BindEffect(effect, 0);
  // The material holds the effect from the binding on, so the test can drop its own reference.
  effect->Release();
  struct Case {
    const char* expression;
    const char* value;
  };
  // Positions run from 1 to 3, and 4 gives no result. Position 0 gives the material's current
  // technique name, which is still "Paint" because binding an effect does not change it.
  const Case cases[] = {
      {"m:getTechniqueNumber()", "3"},
      {"m:getTechniqueName(1)", "Opaque"},
      {"m:getTechniqueName(2)", "Glow"},
      {"m:getTechniqueName(3)", "Shadow"},
      {"select('#', m:getTechniqueName(4))", "0"},
      {"m:getTechniqueName(0)", "Paint"},
  };
  ASSERT_EQ(Exec("m = Gworld.findMaterial('Pack', 'Paint')"), "");
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  ASSERT_EQ(Exec("m:setTechnique('Shadow')"), "");
  // Read through the C++ object, to show that the script changed the material and not just a copy.
  EXPECT_EQ(m_material->GetTechniqueName(), "Shadow");
}

}  // namespace lua_gworld_tests
