#pragma once
// Script objects of the graphic definition lists: "KIV.GenericEntity" holds one entity of a rider,
// team, bike or helmet list (its methods "getId", the entity's name, and "getKey", its key as
// hexadecimal text), "KIV.GfxKivTable" a whole list. Both are pointer-sized user objects; the lists
// outlive every script, so nothing is released with them.
#include "gclib/gfxkiv/GfxKivXml.h"

struct lua_State;

namespace LuaForKiv {

inline constexpr const char* kGenericEntityMeta = "KIV.GenericEntity";
inline constexpr const char* kGfxKivTableMeta = "KIV.GfxKivTable";

// Creates the two types' metatables (done by the screens' script set-up; again is harmless).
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

}  // namespace LuaForKiv
