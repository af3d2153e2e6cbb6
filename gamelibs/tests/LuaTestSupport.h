#pragma once
// A Lua state with the standard libraries and "Gmath" open, and helpers that run a chunk and read
// what it left behind.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "gamelibs/lua/LuaGmath.h"

namespace luatest {

// The state and the helpers; fixtures of their own mix it in.
class LuaRunner {
 public:
  // A new state with the standard libraries and "Gmath".
  void OpenState() {
    L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
  }
  void CloseState() {
    if (L != nullptr) lua_close(L);
    L = nullptr;
  }

  // An error message without the chunk position Lua puts before it ("[string \"...\"]:1: ").
  static std::string StripWhere(std::string message) {
    if (message.rfind("[string ", 0) == 0) {
      const size_t close = message.find("]:");
      const size_t colon = close == std::string::npos ? close : message.find(": ", close + 2);
      if (colon != std::string::npos) message.erase(0, colon + 2);
    }
    return message;
  }
  static std::string TopMessage(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    return StripWhere(text != nullptr ? text : "(no message)");
  }

  // Runs the chunk; "" when it succeeded, else the error message. Results are dropped.
  std::string Exec(const std::string& chunk) {
    lua_settop(L, 0);
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
      std::string message = TopMessage(L);
      lua_settop(L, 0);
      return message;
    }
    return "";
  }
  // The value of "return <expression>" as text (tostring), or "error: ..." when it raised.
  std::string Eval(const std::string& expression) {
    lua_settop(L, 0);
    const std::string chunk = "return tostring(" + expression + ")";
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      std::string message = "error: " + TopMessage(L);
      lua_settop(L, 0);
      return message;
    }
    std::string value = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return value;
  }
  // The number of results the chunk returned and leaves them on the stack.
  int Results(const std::string& chunk) {
    lua_settop(L, 0);
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_settop(L, 0);
      return -1;
    }
    return lua_gettop(L);
  }

  lua_State* L = nullptr;
};

class LuaStateTest : public ::testing::Test, public LuaRunner {
 protected:
  void SetUp() override { OpenState(); }
  void TearDown() override { CloseState(); }
};

}  // namespace luatest
