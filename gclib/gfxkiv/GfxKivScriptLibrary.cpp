#include "gclib/gfxkiv/GfxKivScriptLibrary.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gamelibs/lua/LuaGmath.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "kiv/core/ObjectId.h"

namespace LuaForKiv {

namespace {

// What an iteration holds: the entities as they were when it began, and how far it went.
struct GfxKivIteration {
  std::vector<GfxKivXml::EntityNode*> entities;
  size_t position = 0;
};
constexpr const char* kGfxKivIterationType = "KIV.GfxKivIterator";

void PushGfxKivEntity(lua_State* L, GfxKivXml::EntityNode* entity) {
  auto** block = static_cast<GfxKivXml::EntityNode**>(lua_newuserdata(L, sizeof(GfxKivXml::EntityNode*)));
  *block = entity;
  luaL_setmetatable(L, kGenericEntityType);
}

GfxKivXml::EntityNode* GfxKivEntityArgument(lua_State* L, int index) {
  return *static_cast<GfxKivXml::EntityNode**>(luaL_checkudata(L, index, kGenericEntityType));
}

// The name argument's identifier: the empty name's for an empty or missing text.
CObjectId GfxKivNameArgument(lua_State* L, int index) {
  const char* name = lua_isstring(L, index) ? lua_tostring(L, index) : "";
  return CObjectId(name);
}

int GfxKivEntityGetName(lua_State* L) {
  GfxKivXml::EntityNode* entity = GfxKivEntityArgument(L, 1);
  lua_pushstring(L, entity != nullptr ? entity->m_Name.c_str() : "");
  return 1;
}

int GfxKivEntityGetKey(lua_State* L) {
  GfxKivXml::EntityNode* entity = GfxKivEntityArgument(L, 1);
  PushHash64(L, entity != nullptr ? entity->m_Key.ToUInt64() : CObjectId().ToUInt64());
  return 1;
}

// The attribute's text; empty for an entity that keeps no attributes or lacks that one.
int GfxKivEntityQuery(lua_State* L) {
  GfxKivXml::EntityNode* entity = GfxKivEntityArgument(L, 1);
  const CObjectId attribute = GfxKivNameArgument(L, 2);
  const auto* generic = dynamic_cast<const GenericGfxKiv::GenericEntity*>(entity);
  const std::string text = generic != nullptr ? generic->GetString(attribute) : std::string();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// table[key]: the key is the entity's identifier as a decimal number; no result when the text is
// not one or the list has no such entity.
int GfxKivTableIndex(lua_State* L) {
  GfxKivXml* table = GfxKivListArgument(L, 1);
  KIV::uint64 key = 0;
  if (lua_type(L, 2) == LUA_TNUMBER || lua_type(L, 2) == LUA_TSTRING) {
    const char* text = lua_tostring(L, 2);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end != text && *end == '\0' && text[0] != '-') key = value;
  }
  GfxKivXml::EntityNode* entity = table != nullptr ? table->FindEntry(CObjectId::FromUInt64(key)) : nullptr;
  if (entity == nullptr) return 0;
  PushGfxKivEntity(L, entity);
  return 1;
}

int GfxKivIterationCollect(lua_State* L) {
  auto* iteration = static_cast<GfxKivIteration*>(luaL_checkudata(L, 1, kGfxKivIterationType));
  iteration->~GfxKivIteration();
  return 0;
}

int GfxKivIterationStep(lua_State* L) {
  auto* iteration = static_cast<GfxKivIteration*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (iteration == nullptr || iteration->position >= iteration->entities.size()) return 0;
  PushGfxKivEntity(L, iteration->entities[iteration->position++]);
  return 1;
}

int GfxKivTableIterator(lua_State* L) {
  GfxKivXml* table = GfxKivListArgument(L, 1);
  void* block = lua_newuserdata(L, sizeof(GfxKivIteration));
  auto* iteration = new (block) GfxKivIteration();
  luaL_setmetatable(L, kGfxKivIterationType);
  if (table != nullptr) iteration->entities = table->GetAllEntries();
  lua_pushcclosure(L, &GfxKivIterationStep, 1);
  return 1;
}

int GfxKivGetTable(lua_State* L) {
  const char* name = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
  GfxKivXml* table = FindGfxKivTable(name);
  if (table == nullptr) return 0;
  PushGfxKivList(L, table);
  return 1;
}

// Both types get their functions even when another set-up made the metatable first (without them a
// script could neither index a list nor query an entity); refilling is harmless.
void RegisterGfxKivScriptTypes(lua_State* L) {
  static const luaL_Reg methods[] = {
      {"getId", &GfxKivEntityGetName}, {"getKey", &GfxKivEntityGetKey}, {"query", &GfxKivEntityQuery}, {nullptr, nullptr}};
  luaL_newmetatable(L, kGenericEntityType);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  static const luaL_Reg functions[] = {{"__index", &GfxKivTableIndex}, {"iterator", &GfxKivTableIterator}, {nullptr, nullptr}};
  luaL_newmetatable(L, kGfxKivTableType);
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
  if (luaL_newmetatable(L, kGfxKivIterationType) != 0) {
    lua_pushcfunction(L, &GfxKivIterationCollect);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
}

}  // namespace

GfxKivXml* FindGfxKivTable(const char* name) {
  const CObjectId id(name);
  if (id == CObjectId("Team")) return ZE_GfxKivTeamXml::GetInstance();
  if (id == CObjectId("Pilot")) return ZE_GfxKivPilotXml::GetInstance();
  if (id == CObjectId("Vehicle")) return ZE_GfxKivVehicleXml::GetInstance();
  if (id == CObjectId("Helmet")) return ZE_GfxKivHelmetXml::GetInstance();
  return nullptr;
}

void PushGfxKivList(lua_State* L, GfxKivXml* table) {
  auto** block = static_cast<GfxKivXml**>(lua_newuserdata(L, sizeof(GfxKivXml*)));
  *block = table;
  luaL_setmetatable(L, kGfxKivTableType);
}

GfxKivXml* GfxKivListArgument(lua_State* L, int index) {
  return *static_cast<GfxKivXml**>(luaL_checkudata(L, index, kGfxKivTableType));
}

int OpenGfxKivLibrary(lua_State* L) {
  RegisterGfxKivScriptTypes(L);
  static const luaL_Reg library[] = {{"getTable", &GfxKivGetTable}, {"getIteratorFor", &GfxKivTableIterator}, {nullptr, nullptr}};
  luaL_newlib(L, library);
  return 1;
}

}  // namespace LuaForKiv
