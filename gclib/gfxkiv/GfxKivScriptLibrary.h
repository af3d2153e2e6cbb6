#pragma once
// The scripts' view of the graphic definition lists: the library "GfxKiv" with "getTable" (a list by
// its name: "Team", "Pilot", "Vehicle", "Helmet") and "getIteratorFor" (a closure that steps over a
// list's entities), the list objects ("KIV.GfxKivTable": indexing by an entity's key as a decimal
// number, "iterator") and the entity objects ("KIV.GenericEntity": "getId" the entity's name, "getKey"
// its key as hexadecimal text, "query" an attribute by name).
//
//   local teams = GfxKiv.getTable("Team")
//   for team in GfxKiv.getIteratorFor(teams) do print(team:getId(), team:query("Colour")) end
struct lua_State;
class GfxKivXml;

namespace LuaForKiv {

inline constexpr const char* kGfxKivTableType = "KIV.GfxKivTable";
inline constexpr const char* kGenericEntityType = "KIV.GenericEntity";

// Opens the library: gives both object types their functions and leaves the library's table on the
// stack, as a library opener does.
int OpenGfxKivLibrary(lua_State* L);

// A new "KIV.GfxKivTable" object over the list (not owned; the lists live for the program).
void PushGfxKivList(lua_State* L, GfxKivXml* table);
// The list of the argument; raises Lua's argument error for anything else.
GfxKivXml* GfxKivListArgument(lua_State* L, int index);

// The graphic list of that kind, or null for any other name.
GfxKivXml* FindGfxKivTable(const char* name);

}  // namespace LuaForKiv
