#pragma once
// The scripts' view of the graphic definition lists. "KIV.GenericEntity" holds one entity of a rider,
// team, bike or helmet list (its methods "getId", the entity's name, "getKey", its key as hexadecimal
// text, and "query", an attribute by name); "KIV.GfxKivTable" a whole list (indexing by an entity's
// key as a decimal number, "iterator"). Both are pointer-sized user objects; the lists outlive every
// script, so nothing is released with them. The library "GfxKiv" adds "getTable" (a list by its kind:
// "Team", "Pilot", "Vehicle", "Helmet") and "getIteratorFor" (a closure stepping over a list).
//
//   local teams = GfxKiv.getTable("Team")
//   for team in GfxKiv.getIteratorFor(teams) do print(team:getId(), team:query("Colour")) end
#include "gclib/gfxkiv/GfxKivXml.h"

struct lua_State;

namespace LuaForKiv {

inline constexpr const char* kGenericEntityMeta = "KIV.GenericEntity";
inline constexpr const char* kGfxKivTableMeta = "KIV.GfxKivTable";

// Gives both types their functions, also when another set-up made a bare metatable of that name
// first (without them a script could neither index a list nor query an entity); again is harmless.
void RegisterGfxKivTypes(lua_State* L);

// A null entity or list pushes nil.
void PushGenericEntity(lua_State* L, GfxKivXml::EntityNode* entity);
// The entity of a "KIV.GenericEntity" argument (a script error for anything else).
GfxKivXml::EntityNode* GetGenericEntityArgument(lua_State* L, int index);
// Script methods of "KIV.GenericEntity"; each pushes one value.
int GenericEntity_GetName(lua_State* L);
int GenericEntity_GetId(lua_State* L);

void PushGfxKivTable(lua_State* L, GfxKivXml* table);
GfxKivXml* GetGfxKivTableArgument(lua_State* L, int index);

// The graphic list of that kind, or null for any other name.
GfxKivXml* FindGfxKivTable(const char* name);

// Opens the library "GfxKiv": registers both types and leaves the library's table on the stack, as
// a library opener does.
int OpenGfxKivLibrary(lua_State* L);

}  // namespace LuaForKiv
