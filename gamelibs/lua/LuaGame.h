#pragma once
// The "Game" library of the game's script state: "getFrame", the engine's frame identifier. The
// engine is the light userdata the host stores in the registry under "KIV::Engine" (read at each
// call, so the library may be opened before the host stores it).
struct lua_State;

namespace LuaForKiv {

inline constexpr const char* kEngineKey = "KIV::Engine";

int OpenGame(lua_State* L);

}  // namespace LuaForKiv
