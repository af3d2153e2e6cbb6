// The graphic entities as script objects: their name and key, the list object, and wrong arguments.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>

#include "gamelibs/lua/LuaGfxKiv.h"
#include "gamelibs/tests/LuaTestSupport.h"

namespace luagfxkiv_tests {

class LuaGfxKivTest : public ::testing::Test, public luatest::LuaRunner {
 protected:
  void SetUp() override {
    OpenState();
    LuaForKiv::RegisterGfxKivTypes(L);
    LuaForKiv::RegisterGfxKivTypes(L);  // the set-up may run twice
  }
  void TearDown() override { CloseState(); }
};

TEST_F(LuaGfxKivTest, AnEntityAnswersItsNameAndKey) {
  ZE_GfxKivTeamXml::TeamEntity team;
  team.m_Key = CObjectId("GFX_TEAM_VORTA");
  team.m_Name = "Vorta";
  LuaForKiv::PushGenericEntity(L, &team);
  lua_setglobal(L, "team");
  LuaForKiv::PushGenericEntity(L, nullptr);
  lua_setglobal(L, "none");
  ZE_GfxKivTeamXml teams;
  LuaForKiv::PushGfxKivTable(L, &teams);
  lua_setglobal(L, "teams");
  ASSERT_EQ(Exec("name = team:getId(); key = team:getKey(); missing = (none == nil)"), "");
  lua_getglobal(L, "name");
  EXPECT_STREQ(lua_tostring(L, -1), "Vorta");
  lua_getglobal(L, "key");
  char expected[32];
  std::snprintf(expected, sizeof expected, "%llX", static_cast<unsigned long long>(team.m_Key.ToUInt64()));
  EXPECT_STREQ(lua_tostring(L, -1), expected);
  lua_getglobal(L, "missing");
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_getglobal(L, "teams");
  EXPECT_EQ(LuaForKiv::GetGfxKivTableArgument(L, -1), &teams);
  // A list is no entity: the method refuses it with a script error, not a crash.
  EXPECT_NE(Exec("return getmetatable(team).__index.getId(teams)"), "");
}

}  // namespace luagfxkiv_tests
