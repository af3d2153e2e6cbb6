#include "gamelibs/lua/LuaGfxKiv.h"

#include <lua.hpp>

#include "gamelibs/lua/LuaGmath.h"

namespace LuaForKiv {

void RegisterGfxKivTypes(lua_State* L) {
  if (luaL_newmetatable(L, kGenericEntityMeta) != 0) {
    static const luaL_Reg kMethods[] = {{"getId", &GenericEntity_GetName}, {"getKey", &GenericEntity_GetId}, {nullptr, nullptr}};
    lua_newtable(L);
    luaL_setfuncs(L, kMethods, 0);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  luaL_newmetatable(L, kGfxKivTableMeta);
  lua_pop(L, 1);
}

void PushGenericEntity(lua_State* L, GfxKivXml::EntityNode* entity) {
  if (entity == nullptr) {
    lua_pushnil(L);
    return;
  }
  *static_cast<GfxKivXml::EntityNode**>(lua_newuserdata(L, sizeof(GfxKivXml::EntityNode*))) = entity;
  luaL_setmetatable(L, kGenericEntityMeta);
}

GfxKivXml::EntityNode* GetGenericEntityArgument(lua_State* L, int index) {
  return *static_cast<GfxKivXml::EntityNode**>(luaL_checkudata(L, index, kGenericEntityMeta));
}

int GenericEntity_GetName(lua_State* L) {
  lua_pushstring(L, GetGenericEntityArgument(L, 1)->m_Name.c_str());
  return 1;
}

int GenericEntity_GetId(lua_State* L) {
  PushHash64(L, GetGenericEntityArgument(L, 1)->m_Key.ToUInt64());
  return 1;
}

void PushGfxKivTable(lua_State* L, GfxKivXml* table) {
  if (table == nullptr) {
    lua_pushnil(L);
    return;
  }
  *static_cast<GfxKivXml**>(lua_newuserdata(L, sizeof(GfxKivXml*))) = table;
  luaL_setmetatable(L, kGfxKivTableMeta);
}

GfxKivXml* GetGfxKivTableArgument(lua_State* L, int index) {
  return *static_cast<GfxKivXml**>(luaL_checkudata(L, index, kGfxKivTableMeta));
}

}  // namespace LuaForKiv
