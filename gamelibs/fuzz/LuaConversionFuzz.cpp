// Fuzz target: script values built from the input (strings, numbers, nested and self-containing
// tables, identifiers, vectors) through the value-type conversions and the parameter and request
// readers. Every call is protected: what goes wrong must stay a Lua error.
//
// Input: a list of operations, one byte each, with their operands:
//   0 len bytes  push a string          4           table holds itself under "self"
//   1 8 bytes    push a number          5 8 bytes   push a KIV.UInt64
//   2            push a new table       6           push a KIV.Vector3
//   3            t[k] = v (k, v popped; t below them, when it is a table)
//   7            run every conversion on the top value
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <lua.hpp>

#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/ResourceParam.h"

namespace {

constexpr int kMaxStack = 64;

int ReadParam(lua_State* L) {
  ResourceManagement::ResourceParam param;
  LuaForKiv::ReadParamTable(L, 1, param);
  LuaForKiv::PushParamTable(L, param);
  return 1;
}

// Calls global function path (a field of a library when dotted) on a copy of the value at index.
void Call(lua_State* L, int index, const char* library, const char* function, int extra = 0) {
  const int top = lua_gettop(L);
  if (library != nullptr) {
    lua_getglobal(L, library);
    if (!lua_istable(L, -1)) {
      lua_settop(L, top);
      return;
    }
    lua_getfield(L, -1, function);
    lua_remove(L, -2);
  } else {
    lua_getglobal(L, function);
  }
  lua_pushvalue(L, index);
  for (int i = 0; i < extra; ++i) lua_pushvalue(L, index);
  lua_pcall(L, 1 + extra, LUA_MULTRET, 0);
  lua_settop(L, top);
}

void Convert(lua_State* L) {
  const int index = lua_gettop(L);
  Call(L, index, "Gmath", "Int64");
  Call(L, index, "Gmath", "UInt64");
  Call(L, index, "Gmath", "Vec3");
  Call(L, index, "Gmath", "normalize");
  Call(L, index, nullptr, "hash64");
  Call(L, index, nullptr, "tostring");
  // The parameter reader and its table form.
  const int top = lua_gettop(L);
  lua_pushcfunction(L, ReadParam);
  lua_pushvalue(L, index);
  lua_pcall(L, 1, 1, 0);
  lua_settop(L, top);
  // The request reader (no managers: it reads and stops).
  lua_getglobal(L, "ResourceManager");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "changeSet");
    lua_pushstring(L, "Menu");
    lua_pushvalue(L, index);
    lua_pcall(L, 2, 0, 0);
  }
  lua_settop(L, top);
  // As a key and a value of a vector.
  LuaForKiv::PushVector3(L, 1.0f, 2.0f, 3.0f);
  const int vector = lua_gettop(L);
  static const char* const kChunks[] = {"local v, k = ... return v[k]", "local v, k = ... v[k] = k",
                                        "local v, k = ... return v * k", "local v, k = ... return k:tohex()"};
  for (const char* chunk : kChunks) {
    if (luaL_loadstring(L, chunk) != LUA_OK) {
      lua_settop(L, vector);
      continue;
    }
    lua_pushvalue(L, vector);
    lua_pushvalue(L, index);
    lua_pcall(L, 2, 0, 0);
    lua_settop(L, vector);
  }
  lua_settop(L, top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) return 0;
  // The state grants 20 free slots; the input may stack up to kMaxStack values, and each conversion
  // pushes a few more on top.
  if (!lua_checkstack(L, kMaxStack + 16)) {
    lua_close(L);
    return 0;
  }
  luaL_openlibs(L);
  LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
  LuaForKiv::OpenLibrary(L, "ResourceManager", LuaForKiv::OpenResourceManager);

  size_t at = 0;
  auto take = [&](void* out, size_t n) {
    if (size - at < n) return false;
    std::memcpy(out, data + at, n);
    at += n;
    return true;
  };
  while (at < size) {
    const uint8_t op = data[at++] % 8;
    const bool room = lua_gettop(L) < kMaxStack;
    switch (op) {
      case 0: {
        uint8_t length = 0;
        if (!take(&length, 1) || size - at < length) {
          at = size;
          break;
        }
        if (room) lua_pushlstring(L, reinterpret_cast<const char*>(data + at), length);
        at += length;
        break;
      }
      case 1: {
        double number = 0;
        if (take(&number, sizeof number) && room) lua_pushnumber(L, number);
        break;
      }
      case 2:
        if (room) lua_newtable(L);
        break;
      case 3:
        // Raw sets outside a protected call: nil and NaN keys, which raise, are dropped instead.
        if (lua_gettop(L) >= 3 && lua_istable(L, -3) && !lua_isnil(L, -2) &&
            !(lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) != lua_tonumber(L, -2))) {
          lua_rawset(L, -3);
        } else if (lua_gettop(L) >= 2) {
          lua_pop(L, 2);
        }
        break;
      case 4:
        if (lua_gettop(L) >= 1 && lua_istable(L, -1)) {
          lua_pushvalue(L, -1);
          lua_setfield(L, -2, "self");
        }
        break;
      case 5: {
        uint64_t bits = 0;
        if (take(&bits, sizeof bits) && room) LuaForKiv::PushUInt64(L, bits);
        break;
      }
      case 6:
        if (room) LuaForKiv::PushVector3(L, 0.0f, 1.0f, 2.0f);
        break;
      case 7:
        if (lua_gettop(L) >= 1) Convert(L);
        break;
    }
  }
  if (lua_gettop(L) >= 1) Convert(L);
  lua_close(L);
  return 0;
}
