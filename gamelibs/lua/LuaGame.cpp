#include "gamelibs/lua/LuaGame.h"

#include <lua.hpp>

#include "kiv/engine/Engine.h"

namespace LuaForKiv {

namespace {

// The frame identifier as a number; no result while no engine is stored.
int LuaGameGetFrame(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kEngineKey);
  auto* engine = static_cast<KIV::CEngine*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (engine == nullptr) return 0;
  lua_pushnumber(L, static_cast<lua_Number>(engine->GetFrameId()));
  return 1;
}

}  // namespace

int OpenGame(lua_State* L) {
  const luaL_Reg functions[] = {{"getFrame", LuaGameGetFrame}, {nullptr, nullptr}};
  lua_createtable(L, 0, 1);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

}  // namespace LuaForKiv
