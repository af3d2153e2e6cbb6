#pragma once
// The "Metadata" library: scripts run metadata queries over the program's reflected objects and
// read or write what they match ("getNumResults", "query", "set"). A property's type is told by
// its type handler; values convert as the engine's value types (numbers, texts, "KIV.Vector3",
// "KIV.Vector4", "KIV.UInt64", colours as tables of four bytes).
struct lua_State;

namespace LuaForKiv {

// Pushes the "Metadata" table (a lua_CFunction).
int OpenMetadata(lua_State* L);

}  // namespace LuaForKiv
