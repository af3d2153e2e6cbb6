/*
 * Hands render worlds and textures to Lua as userdata that hold one counted reference apiece. A
 * push makes sure the metatable exists and then fills a pointer slot; collection releases the
 * reference and empties the slot. The Test functions return what the slot holds, while the texture
 * methods share one check that raises a script error for a wrong type or an emptied slot.
 */
#include "gamelibs/lua/LuaEngineObjects.h"

#include <lua.hpp>

#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace LuaForKiv {

namespace {

template <class T>
T** Slot(lua_State* L, int index, const char* meta) {
  return static_cast<T**>(luaL_testudata(L, index, meta));
}

// The slot is emptied after the release, so a second run on the same userdata finds null and gives
// nothing back twice.
template <class T>
int ReleaseHeld(lua_State* L, const char* meta) {
  if (T** slot = Slot<T>(L, 1, meta)) {
    if (*slot != nullptr) (*slot)->Release();
    *slot = nullptr;
  }
  return 0;
}

int WorldGc(lua_State* L) { return ReleaseHeld<KIV::CWorld>(L, kWorldMeta); }
int TextureGc(lua_State* L) { return ReleaseHeld<KIV::ITexture>(L, kTextureMeta); }

KIV::ITexture* CheckTexture(lua_State* L) {
  auto** slot = static_cast<KIV::ITexture**>(luaL_checkudata(L, 1, kTextureMeta));
  if (*slot == nullptr) luaL_argerror(L, 1, "released texture");
  return *slot;
}

int TextureWidth(lua_State* L) {
  lua_pushnumber(L, CheckTexture(L)->GetWidth());
  return 1;
}
int TextureHeight(lua_State* L) {
  lua_pushnumber(L, CheckTexture(L)->GetHeight());
  return 1;
}
// The engine's textures here are flat: one slice.
int TextureDepth(lua_State* L) {
  CheckTexture(L);
  lua_pushnumber(L, 1);
  return 1;
}

void MakeMeta(lua_State* L, const char* name, const luaL_Reg* fields) {
  // The table is pushed whether it is new or already registered, so the pop at the end is needed
  // either way.
  if (luaL_newmetatable(L, name) != 0) {
    luaL_setfuncs(L, fields, 0);
    // The table becomes its own __index, which is how texture:getWidth() finds its function.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
}

// The object must not be null. Allocation can raise a Lua error, so the reference is added only
// once the userdata exists with its __gc; until then the slot stays null.
template <class T>
void PushHeld(lua_State* L, T* object, const char* meta) {
  auto** slot = static_cast<T**>(lua_newuserdata(L, sizeof(T*)));
  *slot = nullptr;
  luaL_setmetatable(L, meta);
  object->AddRef();
  *slot = object;
}

}  // namespace

void RegisterWorldMeta(lua_State* L) {
  const luaL_Reg fields[] = {{"__gc", WorldGc}, {nullptr, nullptr}};
  MakeMeta(L, kWorldMeta, fields);
}

void RegisterTextureMeta(lua_State* L) {
  const luaL_Reg fields[] = {{"getWidth", TextureWidth},
                             {"getHeight", TextureHeight},
                             {"getDepth", TextureDepth},
                             {"__gc", TextureGc},
                             {nullptr, nullptr}};
  MakeMeta(L, kTextureMeta, fields);
}

void PushWorld(lua_State* L, KIV::CWorld* world) {
  RegisterWorldMeta(L);
  PushHeld(L, world, kWorldMeta);
}

void PushTexture(lua_State* L, KIV::ITexture* texture) {
  RegisterTextureMeta(L);
  PushHeld(L, texture, kTextureMeta);
}

KIV::CWorld* TestWorld(lua_State* L, int index) {
  KIV::CWorld** slot = Slot<KIV::CWorld>(L, index, kWorldMeta);
  return slot != nullptr ? *slot : nullptr;
}

KIV::ITexture* TestTexture(lua_State* L, int index) {
  KIV::ITexture** slot = Slot<KIV::ITexture>(L, index, kTextureMeta);
  return slot != nullptr ? *slot : nullptr;
}

}  // namespace LuaForKiv
