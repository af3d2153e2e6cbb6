/*
 * Exposes the graphic definition lists to Lua through userdata that hold bare pointers to lists
 * and entities. A script gets a list by kind, then looks up one entity by key or steps through all
 * of them, and reads name, key or attributes from the entity it receives. The types must be
 * registered before anything is pushed, since the argument getters recognise a value by its
 * metatable. An iteration is the one userdata here that owns memory, so it alone has a __gc.
 */
#include "gamelibs/lua/LuaGfxKiv.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gamelibs/lua/LuaGmath.h"
#include "kiv/core/ObjectId.h"

namespace LuaForKiv {

namespace {

// What an iteration holds: the entities as they were when it began, and how far it went.
struct GfxKivIteration {
  // Pointers, not copies: the vector fixes which entities are visited and in what order, while
  // their contents are read live.
  std::vector<GfxKivXml::EntityNode*> entities;
  size_t position = 0;
};
constexpr const char* kGfxKivIterationMeta = "KIV.GfxKivIterator";

// The name argument's identifier: the empty name's for an empty or missing text. Attribute names
// are held in 32 characters, so a longer text names the attribute of its first 31.
CObjectId GfxKivNameArgument(lua_State* L, int index) {
  // One place is kept for the terminator, so snprintf cuts a 40-character name to 31. A number is
  // accepted too, since lua_isstring is true for it.
  char name[32] = {};
  if (lua_isstring(L, index)) std::snprintf(name, sizeof(name), "%s", lua_tostring(L, index));
  return CObjectId(name);
}

// The attribute's text; empty for an entity that keeps no attributes or lacks that one.
int GenericEntity_Query(lua_State* L) {
  GfxKivXml::EntityNode* entity = GetGenericEntityArgument(L, 1);
  const CObjectId attribute = GfxKivNameArgument(L, 2);
  // A failed cast gives null, which leads to the empty text instead of an error.
  const auto* generic = dynamic_cast<const GenericGfxKiv::GenericEntity*>(entity);
  const std::string text = generic != nullptr ? generic->GetString(attribute) : std::string();
  // Pushed with its length, so a zero byte inside the text does not cut it short.
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// table[key]: the key is the entity's identifier as a decimal number; no result when the text is
// not one or the list has no such entity.
int GfxKivTable_Index(lua_State* L) {
  GfxKivXml* table = GetGfxKivTableArgument(L, 1);
  KIV::uint64 key = 0;
  if (lua_type(L, 2) == LUA_TNUMBER || lua_type(L, 2) == LUA_TSTRING) {
    const char* text = lua_tostring(L, 2);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text has to be digits for the key to be taken: "12" gives 12, while "12a", "2.5"
    // and "-1" leave it at 0.
    if (end != text && *end == '\0' && text[0] != '-') key = value;
  }
  GfxKivXml::EntityNode* entity = table != nullptr ? table->FindEntry(CObjectId::FromUInt64(key)) : nullptr;
  if (entity == nullptr) return 0;
  PushGenericEntity(L, entity);
  return 1;
}

// Runs only the destructor, which frees the vector's storage; the block itself belongs to Lua.
int GfxKivIteration_Collect(lua_State* L) {
  auto* iteration = static_cast<GfxKivIteration*>(luaL_checkudata(L, 1, kGfxKivIterationMeta));
  iteration->~GfxKivIteration();
  return 0;
}

int GfxKivIteration_Step(lua_State* L) {
  // The upvalue is the userdata GfxKivTable_Iterator bound to this closure, so its type is not
  // checked again.
  auto* iteration = static_cast<GfxKivIteration*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Returning no value gives the for loop nil, which ends it; further calls keep doing the same.
  if (iteration == nullptr || iteration->position >= iteration->entities.size()) return 0;
  // A fresh userdata is made at each step, so two visits to one entity give Lua values that do not
  // compare equal.
  PushGenericEntity(L, iteration->entities[iteration->position++]);
  return 1;
}

int GfxKivTable_Iterator(lua_State* L) {
  GfxKivXml* table = GetGfxKivTableArgument(L, 1);
  void* block = lua_newuserdata(L, sizeof(GfxKivIteration));
  auto* iteration = new (block) GfxKivIteration();
  // Attached after construction, so __gc meets a built object, and before the vector is filled, so
  // collection frees its storage.
  luaL_setmetatable(L, kGfxKivIterationMeta);
  if (table != nullptr) iteration->entities = table->GetAllEntries();
  // The closure takes the userdata off the stack and keeps it alive for as long as the script
  // holds the closure.
  lua_pushcclosure(L, &GfxKivIteration_Step, 1);
  return 1;
}

int GfxKiv_GetTable(lua_State* L) {
  const char* name = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
  GfxKivXml* table = FindGfxKivTable(name);
  if (table == nullptr) return 0;
  PushGfxKivTable(L, table);
  return 1;
}

}  // namespace

void RegisterGfxKivTypes(lua_State* L) {
  static const luaL_Reg kEntityMethods[] = {{"getId", &GenericEntity_GetName},
                                            {"getKey", &GenericEntity_GetId},
                                            {"query", &GenericEntity_Query},
                                            {nullptr, nullptr}};
  // The result is ignored on purpose of the fill below: the functions are set again even when the
  // metatable already exists.
  luaL_newmetatable(L, kGenericEntityMeta);
  lua_newtable(L);
  luaL_setfuncs(L, kEntityMethods, 0);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  static const luaL_Reg kTableFunctions[] = {
      {"__index", &GfxKivTable_Index}, {"iterator", &GfxKivTable_Iterator}, {nullptr, nullptr}};
  // Here __index is a function, so reading any field of a list userdata runs the key lookup;
  // entities use a plain table of methods instead.
  luaL_newmetatable(L, kGfxKivTableMeta);
  luaL_setfuncs(L, kTableFunctions, 0);
  lua_pop(L, 1);
  if (luaL_newmetatable(L, kGfxKivIterationMeta) != 0) {
    lua_pushcfunction(L, &GfxKivIteration_Collect);
    lua_setfield(L, -2, "__gc");
  }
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
  // The key comes out in hexadecimal while list indexing reads decimal: an entity with key 255
  // shows "FF" here but is indexed with 255.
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

GfxKivXml* FindGfxKivTable(const char* name) {
  // Kinds are matched by comparing identifiers, not the texts themselves.
  const CObjectId id(name);
  if (id == CObjectId("Team")) return ZE_GfxKivTeamXml::GetInstance();
  if (id == CObjectId("Pilot")) return ZE_GfxKivPilotXml::GetInstance();
  if (id == CObjectId("Vehicle")) return ZE_GfxKivVehicleXml::GetInstance();
  if (id == CObjectId("Helmet")) return ZE_GfxKivHelmetXml::GetInstance();
  return nullptr;
}

int OpenGfxKivLibrary(lua_State* L) {
  RegisterGfxKivTypes(L);
  static const luaL_Reg kLibrary[] = {
      {"getTable", &GfxKiv_GetTable}, {"getIteratorFor", &GfxKivTable_Iterator}, {nullptr, nullptr}};
  luaL_newlib(L, kLibrary);
  return 1;
}

}  // namespace LuaForKiv
