/*
 * Binds the engine's worlds and their contents to Lua: lookups wrap one item as userdata or return
 * nothing, and moves hand whole managers from one world to another. A lookup resolves its world
 * with GworldCheckWorld and the item with GworldFindByKey. A move turns its flag bits into manager
 * pointers in GworldSelect, and GworldMove then picks the queued or the immediate call. Each
 * material userdata owns one counted reference, taken in PushMaterial and given back by __gc.
 * Worlds given by name are searched in the engine stored in the registry, so it has to be there
 * before a name can match.
 */
#include "gamelibs/lua/LuaGworld.h"

#include <lua.hpp>

#include <cstring>

#include "gamelibs/lua/LuaEngineObjects.h"
#include "gamelibs/lua/LuaGame.h"
#include "gamelibs/lua/LuaGmath.h"
#include "gclib/script/LuaObject3d.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/world/Base3dWorld.h"

namespace LuaForKiv {

namespace {

// ---- "KIV.Material"

KIV::Material* GworldCheckMaterial(lua_State* L) {
  // The userdata block holds just a pointer, which __gc sets to null. A script can reach "__gc" as
  // an ordinary method through __index, so a null slot has to raise an error here rather than be
  // dereferenced later.
  auto** slot = static_cast<KIV::Material**>(luaL_checkudata(L, 1, kMaterialMeta));
  if (*slot == nullptr) luaL_argerror(L, 1, "released material");
  return *slot;
}

int GworldMaterialGc(lua_State* L) {
  // Tests the type instead of checking it, so a finalizer call with another value does nothing and
  // raises nothing. Clearing the slot turns a second call into a no-op, which keeps the reference
  // from being given back twice.
  if (auto** slot = static_cast<KIV::Material**>(luaL_testudata(L, 1, kMaterialMeta))) {
    if (*slot != nullptr) (*slot)->Release();
    *slot = nullptr;
  }
  return 0;
}

int GworldMaterialSetParam(lua_State* L) {
  KIV::Material* material = GworldCheckMaterial(L);
  const char* name = luaL_checkstring(L, 2);
  // Drops the top bit of the hash, so a name hashing to 0x80000001 is looked up as 1. The registry
  // and the material are both asked with this 31-bit value.
  const KIV::uint32 semantic = KIV::Hash32(name) & 0x7FFFFFFFu;
  KIV::MaterialParamsRegistry* registry = KIV::MaterialParamsRegistry::Instance();
  switch (lua_type(L, 3)) {
    // Passing nil or no value unbinds the resource. A name without a resource slot gives a
    // negative index and is ignored.
    case LUA_TNIL:
    case LUA_TNONE: {
      const int slot = material->GetResourceIndex(semantic);
      if (slot >= 0) material->SetResourceByIndex(slot, nullptr);
      break;
    }
    case LUA_TNUMBER:
    case LUA_TSTRING: {
      constexpr int kMaxValues = 16;
      // Every argument from the third on is one float: material:setParam("c", 1, 0, 0) has a stack
      // top of 5, so count is 3 and bytes is 12. Values after the sixteenth are dropped, and one
      // that does not convert to a number becomes 0.
      int count = lua_gettop(L) - 2;
      if (count > kMaxValues) count = kMaxValues;
      float values[kMaxValues] = {};
      for (int i = 0; i < count; ++i) values[i] = static_cast<float>(lua_tonumber(L, 3 + i));
      const auto bytes = static_cast<KIV::uint32>(sizeof(float) * static_cast<size_t>(count));
      // A byte count the registry does not accept for this parameter leaves the material
      // unchanged, and the script gets no error.
      if (registry->AcceptsSize(semantic, bytes)) material->SetParamRaw(semantic, values, bytes);
      break;
    }
    case LUA_TUSERDATA:
      // Each test returns null for another type, so the first match decides. Userdata of a further
      // type fall through without effect.
      if (const float* v3 = TestVector3(L, 3)) {
        if (registry->AcceptsSize(semantic, 12) && material->HasParam(semantic)) material->SetParamRaw(semantic, v3, 12);
      } else if (const float* v4 = TestVector4(L, 3)) {
        if (registry->AcceptsSize(semantic, 16)) material->SetParamRaw(semantic, v4, 16);
      } else if (KIV::ITexture* texture = TestTexture(L, 3)) {
        const int slot = material->GetResourceIndex(semantic);
        if (slot >= 0) material->SetResourceByIndex(slot, texture);
      }
      break;
    default:
      break;
  }
  return 0;
}

int GworldMaterialGetParam(lua_State* /*L*/) { return 0; }

int GworldMaterialSetTechnique(lua_State* L) {
  KIV::Material* material = GworldCheckMaterial(L);
  material->SetTechniqueByName(luaL_checkstring(L, 2));
  return 0;
}

int GworldMaterialTechniqueNumber(lua_State* L) {
  KIV::Material* material = GworldCheckMaterial(L);
  const KIV::EffectWrapper* effect = material->GetEffect();
  // A material without an effect reports 0 techniques.
  lua_pushnumber(L, effect != nullptr ? effect->GetTechniqueCount() : 0);
  return 1;
}

int GworldMaterialTechniqueName(lua_State* L) {
  KIV::Material* material = GworldCheckMaterial(L);
  const lua_Number index = luaL_optnumber(L, 2, 0);
  // Technique numbers count from 1 for scripts, so a missing index or 0 is free to mean the
  // material's own name.
  if (index < 1) {
    lua_pushstring(L, material->GetName());
    return 1;
  }
  const KIV::EffectWrapper* effect = material->GetEffect();
  // The index is compared as a Lua number before the cast, so a huge value or NaN fails here and
  // never reaches the conversion to int. With three techniques, 3 reads position 2 and 4 returns
  // nothing.
  const char* name = effect != nullptr && index <= effect->GetTechniqueCount()
                         ? effect->GetTechniqueNameAt(static_cast<int>(index) - 1)
                         : nullptr;
  if (name == nullptr) return 0;
  lua_pushstring(L, name);
  return 1;
}

// ---- the library

KIV::CWorld* GworldCheckWorld(lua_State* L, int index) {
  // FindWorld raises an error instead of returning null, which is why callers use the result
  // without a check.
  if (KIV::CWorld* world = TestWorld(L, index)) return world;
  return FindWorld(L, luaL_checkstring(L, index));
}

// The item of a world's manager by key: a text is hashed, a number n counts from 1.
template <class T>
T* GworldFindByKey(lua_State* L, KIV::TManager<T>& manager, int index) {
  // lua_type does not treat numbers as strings the way lua_isstring does: 3 is a position, while
  // "3" is hashed as a name.
  if (lua_type(L, index) == LUA_TSTRING) {
    const char* key = lua_tostring(L, index);
    return manager.Find(key[0] != '\0' ? KIV::Hash64(key) : KIV::kEmptyNameHash64);
  }
  const lua_Number n = luaL_checknumber(L, index);
  // Written as a negated comparison so that NaN is rejected too. With five items, 5 reads position
  // 4 and 6 gives null.
  if (!(n >= 1) || n > manager.GetSize()) return nullptr;
  return manager.GetAt(static_cast<int>(n) - 1);
}

int GworldGetObjectCount(lua_State* L) {
  lua_pushnumber(L, GworldCheckWorld(L, 1)->GetObjects().GetSize());
  return 1;
}

int GworldFindObject(lua_State* L) {
  KIV::CObject3d* object = GworldFindByKey(L, GworldCheckWorld(L, 1)->GetObjects(), 2);
  // Returning no value reads as nil in the script. The other find functions report a miss the same
  // way.
  if (object == nullptr) return 0;
  GCLib::LuaPushObject3d(L, object);
  return 1;
}

int GworldFindAnimator(lua_State* L) {
  KIV::CAnimator* animator = GworldFindByKey(L, GworldCheckWorld(L, 1)->GetAnimators(), 2);
  if (animator == nullptr) return 0;
  GCLib::LuaPushAnimator(L, animator);
  return 1;
}

int GworldFindMaterial(lua_State* L) {
  KIV::Material* material = GworldFindByKey(L, GworldCheckWorld(L, 1)->GetMaterials(), 2);
  if (material == nullptr) return 0;
  PushMaterial(L, material);
  return 1;
}

int GworldFindTexture(lua_State* L) {
  KIV::ITexture* texture = GworldFindByKey(L, GworldCheckWorld(L, 1)->GetTextures(), 2);
  if (texture == nullptr) return 0;
  PushTexture(L, texture);
  return 1;
}

// The source's managers that the flags hand over (skeletons never).
struct GworldManagers {
  // A member stays null when its flag bit is clear, and GworldMove passes that null on in the
  // manager's place.
  KIV::CManagerBase* objects = nullptr;
  KIV::CManagerBase* objects2 = nullptr;
  KIV::CManagerBase* meshes = nullptr;
  KIV::CManagerBase* materials = nullptr;
  KIV::CManagerBase* textures = nullptr;
  KIV::CManagerBase* animations = nullptr;
  KIV::CManagerBase* animators = nullptr;
};

GworldManagers GworldSelect(KIV::CWorld* source, lua_Integer flags) {
  GworldManagers m;
  // Bit 1 covers two object managers, the other bits one manager each. Flags of 12 (4 + 8) select
  // materials and textures, and the default of 255 includes all six bits.
  if ((flags & 1) != 0) {
    m.objects = source->GetManager(KIV::kPackObjects);
    m.objects2 = source->GetManager(KIV::kPackObjects2);
  }
  if ((flags & 2) != 0) m.meshes = source->GetManager(KIV::kPackMeshes);
  if ((flags & 4) != 0) m.materials = source->GetManager(KIV::kPackMaterials);
  if ((flags & 8) != 0) m.textures = source->GetManager(KIV::kPackTextures);
  if ((flags & 16) != 0) m.animations = source->GetManager(KIV::kPackAnimations);
  if ((flags & 32) != 0) m.animators = source->GetManager(KIV::kPackAnimators);
  return m;
}

void GworldMove(KIV::CWorld* source, KIV::CWorld* destination, lua_Integer flags, bool async, bool remove) {
  // Moving a world onto itself stops here, before any manager is handed over.
  if (source == destination) return;
  const GworldManagers m = GworldSelect(source, flags);
  // The queued calls belong to Base3dWorld. For a destination of another class the cast gives
  // null, and the move runs at once even if async was asked for.
  auto* rendered = async ? dynamic_cast<RenderLib::Base3dWorld*>(destination) : nullptr;
  if (rendered != nullptr) {
    if (remove) {
      rendered->RemoveResourcesAsync(m.objects, m.objects2, m.meshes, m.materials, m.textures, m.animations,
                                     m.animators, nullptr);
    } else {
      rendered->TransferResourcesAsync(m.objects, m.objects2, m.meshes, m.materials, m.textures, m.animations,
                                       m.animators, nullptr);
    }
    return;
  }
  // A world that queues nothing of its own moves them at once.
  if (remove) {
    destination->RemoveResources(m.objects, m.objects2, m.meshes, m.materials, m.textures, m.animations, m.animators,
                                 nullptr);
  } else {
    destination->TransferResources(m.objects, m.objects2, m.meshes, m.materials, m.textures, m.animations,
                                   m.animators, nullptr);
  }
}

int GworldTransfer(lua_State* L) {
  KIV::CWorld* source = GworldCheckWorld(L, 1);
  KIV::CWorld* destination = GworldCheckWorld(L, 2);
  // This variant is always immediate; the two scenegraph functions let the script choose.
  GworldMove(source, destination, luaL_optinteger(L, 3, 255), false, false);
  return 0;
}

int GworldToScenegraph(lua_State* L, bool remove) {
  KIV::CWorld* source = GworldCheckWorld(L, 1);
  // The destination has to be a name here, since luaL_checkstring refuses a world userdata. The
  // source may still be either.
  KIV::CWorld* destination = FindWorld(L, luaL_checkstring(L, 2));
  const lua_Integer flags = luaL_optinteger(L, 3, 255);
  // A missing fourth argument counts as false and gives the immediate move.
  const bool async = lua_toboolean(L, 4) != 0;
  GworldMove(source, destination, flags, async, remove);
  return 0;
}

int GworldTransferToScenegraph(lua_State* L) { return GworldToScenegraph(L, false); }
int GworldRemoveFromScenegraph(lua_State* L) { return GworldToScenegraph(L, true); }

}  // namespace

KIV::CWorld* FindWorld(lua_State* L, const char* name) {
  // A missing key yields nil, from which lua_touserdata returns null, and the search then ends in
  // the "World not found" error. The engine pointer stays usable after the pop because Lua does
  // not own it.
  lua_getfield(L, LUA_REGISTRYINDEX, kEngineKey);
  auto* engine = static_cast<KIV::CEngine*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  const KIV::uint64 id = name != nullptr && name[0] != '\0' ? KIV::Hash64(name) : KIV::kEmptyNameHash64;
  if (engine != nullptr) {
    for (int i = 0; i < engine->GetWorldCount(); ++i) {
      KIV::CWorld* world = engine->GetWorldAt(i);
      if (world != nullptr && world->GetNameId() == id) return world;
    }
  }
  luaL_error(L, "World not found");
  return nullptr;
}

void RegisterMaterialMeta(lua_State* L) {
  const luaL_Reg fields[] = {{"setParam", GworldMaterialSetParam},
                             {"getParam", GworldMaterialGetParam},
                             {"setTechnique", GworldMaterialSetTechnique},
                             {"getTechniqueNumber", GworldMaterialTechniqueNumber},
                             {"getTechniqueName", GworldMaterialTechniqueName},
                             {"__gc", GworldMaterialGc},
                             {nullptr, nullptr}};
  // An existing metatable is pushed just like a new one, so the single pop at the end balances
  // both cases and repeated calls are harmless.
  if (luaL_newmetatable(L, kMaterialMeta) != 0) {
    luaL_setfuncs(L, fields, 0);
    // The metatable serves as its own __index, which is how material:setParam finds its function.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
}

void PushMaterial(lua_State* L, KIV::Material* material) {
  RegisterMaterialMeta(L);
  auto** slot = static_cast<KIV::Material**>(lua_newuserdata(L, sizeof(KIV::Material*)));
  *slot = nullptr;
  luaL_setmetatable(L, kMaterialMeta);
  // Taken after the Lua calls that can raise an error, so a failed allocation cannot leave a
  // reference that nobody gives back. Until then the slot is null and __gc would skip it.
  material->AddRef();
  *slot = material;
}

int OpenGworld(lua_State* L) {
  GCLib::LuaRegisterObject3d(L);
  GCLib::LuaRegisterAnimator(L);
  RegisterMaterialMeta(L);
  RegisterTextureMeta(L);
  RegisterWorldMeta(L);
  const luaL_Reg functions[] = {{"getObjectCount", GworldGetObjectCount},
                                {"findObject", GworldFindObject},
                                {"findAnimator", GworldFindAnimator},
                                {"findMaterial", GworldFindMaterial},
                                {"findTexture", GworldFindTexture},
                                {"transfer", GworldTransfer},
                                {"transferToScenegraph", GworldTransferToScenegraph},
                                {"removeFromScenegraph", GworldRemoveFromScenegraph},
                                {nullptr, nullptr}};
  // The 8 is a size hint matching the eight functions below the header row of the list; more
  // entries would still fit.
  lua_createtable(L, 0, 8);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

}  // namespace LuaForKiv
