// The scripts' view of the graphic lists: the lists by name, an entity by its key, iteration, the
// entity's name, key and attributes; graphic behaviours and the camera-observer function sets made
// by identifier.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "gamelibs/lua/LuaGmath.h"
#include "gclib/behaviours/SimpleBehaviours.h"
#include "gamelibs/lua/LuaGfxKiv.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "gclib/modules/CameraObserverFunctions.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace gfxkiv_script_tests {

// Runs short Lua scripts against a graphic list of two teams and compares their results as text.
// SetUp loads the list from XML, opens the GfxKiv library in a new Lua state and publishes the
// list as the global teams; Run then executes one script and turns its result or error into a
// string. The script works on the fixture's own list, not on a snapshot, so clearing the list in
// C++ is seen by the next script. The last two tests need no Lua: they fill a registry and create
// objects from it by identifier.
class GfxKivScriptTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    Write("Teams.xml", R"(<GfxKivTeams><Entities>
        <Team key="GFX_TEAM_A" id="Alpha"><Category>MX1</Category><Color>1,0,0,1</Color></Team>
        <Team key="GFX_TEAM_B" id="Beta"><Category>MX2</Category><SponsorDecalsOnTheRearFenderTop>Fender</SponsorDecalsOnTheRearFenderTop></Team>
      </Entities></GfxKivTeams>)");
    // Set before Load, since values such as Category and Color are the text of their elements.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(teams.Load("Teams.xml"));
    L = luaL_newstate();
    luaL_openlibs(L);
    LuaForKiv::OpenLibrary(L, "GfxKiv", LuaForKiv::OpenGfxKivLibrary);
    LuaForKiv::PushGfxKivTable(L, &teams);
    lua_setglobal(L, "teams");
  }
  void TearDown() override {
    // Closes the state while the list still exists, because the scripts' global teams refers to
    // it.
    lua_close(L);
    xmltest::XmlFolderTest::TearDown();
  }
  // The script's one result as text ("nil" for nil), or the error.
  std::string Run(const std::string& script) {
    if (luaL_dostring(L, script.c_str()) != LUA_OK) {
      // The message is copied into a string before the pop, as Lua may free its text once it has
      // left the stack.
      std::string error = std::string("error: ") + lua_tostring(L, -1);
      lua_pop(L, 1);
      return error;
    }
    // Numbers are converted to text, so a count comes back as "2". Values without a text form,
    // such as tables, give "?".
    std::string result = lua_isnoneornil(L, -1) ? "nil" : lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
    // Empties the stack so that one script's results cannot be taken for the next one's.
    lua_settop(L, 0);
    return result;
  }
  // Scripts pass keys as decimal text, since not every unsigned 64-bit value fits a Lua number
  // exactly.
  static std::string Decimal(const char* key) { return std::to_string(CObjectId(key).ToUInt64()); }

  ZE_GfxKivTeamXml teams;
  lua_State* L = nullptr;
};

TEST_F(GfxKivScriptTest, AnEntityIsFoundByItsKeyAndAnswersItsNameKeyAndAttributes) {
  const std::string entity = "local e = teams['" + Decimal("GFX_TEAM_A") + "'] ";
  EXPECT_EQ(Run(entity + "return e:getId()"), "Alpha");
  char hex[32];
  // The key is reported in upper-case hexadecimal without padding, although the lookup takes it in
  // decimal.
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(CObjectId("GFX_TEAM_A").ToUInt64()));
  EXPECT_EQ(Run(entity + "return e:getKey()"), hex);
  EXPECT_EQ(Run(entity + "return e:query('Color')"), "1,0,0,1");
  EXPECT_EQ(Run(entity + "return e:query('Category')"), "MX1");
  // A missing attribute, or none named, is the empty text.
  EXPECT_EQ(Run(entity + "return e:query('Wheels')"), "");
  EXPECT_EQ(Run(entity + "return e:query('')"), "");
  // Names are held in 31 characters: a longer one names the attribute of its first 31.
  const std::string beta = "local e = teams['" + Decimal("GFX_TEAM_B") + "'] ";
  EXPECT_EQ(Run(beta + "return e:query('SponsorDecalsOnTheRearFenderTop')"), "Fender");
  // The attribute's name is exactly 31 characters long, so this longer name is cut to the same
  // text and finds the same value.
  EXPECT_EQ(Run(beta + "return e:query('SponsorDecalsOnTheRearFenderTopAndBottom')"), "Fender");
  // These 28 characters are only the start of the held name; cutting to 31 does not turn the
  // lookup into a prefix search.
  EXPECT_EQ(Run(beta + "return e:query('SponsorDecalsOnTheRearFender')"), "");
}

TEST_F(GfxKivScriptTest, KeysThatAreNotADecimalEntityKeyFindNothing) {
  // In turn: the plain name, digits followed by letters, a negative number, a zero passed as a
  // number, and a well-formed key that no team has.
  const std::vector<std::string> keys = {"'GFX_TEAM_A'", "'12abc'", "'-1'", "0", "'" + Decimal("GFX_TEAM_C") + "'"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Run("return teams[" + key + "]"), "nil");
  }
}

TEST_F(GfxKivScriptTest, TheIteratorStepsOverEveryEntityOnceInKeyOrder) {
  const std::string names = Run(
      "local names = {} for e in GfxKiv.getIteratorFor(teams) do names[#names + 1] = e:getId() end "
      "return table.concat(names, ',')");
  // The order follows the 64-bit hashes, not the file or the names, so the expected order is
  // worked out from the same hashes.
  const bool aFirst = CObjectId("GFX_TEAM_A").ToUInt64() < CObjectId("GFX_TEAM_B").ToUInt64();
  EXPECT_EQ(names, aFirst ? "Alpha,Beta" : "Beta,Alpha");
  // The table's own "iterator" is the same, and an empty list ends at once.
  EXPECT_EQ(Run("local n = 0 for e in getmetatable(teams).iterator(teams) do n = n + 1 end return n"), "2");
  teams.Clear();
  EXPECT_EQ(Run("local n = 0 for e in GfxKiv.getIteratorFor(teams) do n = n + 1 end return n"), "0");
}

TEST_F(GfxKivScriptTest, ListsAreFoundByTheirKindOnly) {
  for (const char* kind : {"Team", "Pilot", "Vehicle", "Helmet"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Run(std::string("return type(GfxKiv.getTable('") + kind + "'))"), "userdata");
    EXPECT_NE(LuaForKiv::FindGfxKivTable(kind), nullptr);
  }
  // The library hands out the shared lists of the process, which are separate from the fixture's
  // teams.
  EXPECT_EQ(LuaForKiv::FindGfxKivTable("Team"), ZE_GfxKivTeamXml::GetInstance());
  EXPECT_EQ(LuaForKiv::FindGfxKivTable("Vehicle"), ZE_GfxKivVehicleXml::GetInstance());
  EXPECT_EQ(Run("return GfxKiv.getTable('Track')"), "nil");
  EXPECT_EQ(Run("return GfxKiv.getTable('')"), "nil");
  // Something that is not a list is refused with the script's argument error.
  EXPECT_EQ(Run("return GfxKiv.getIteratorFor({})").rfind("error: ", 0), 0u);
}

TEST_F(GfxKivScriptTest, OpeningTheLibraryAgainOrOverBareTypesKeepsEveryMethod) {
  LuaForKiv::OpenLibrary(L, "GfxKiv", LuaForKiv::OpenGfxKivLibrary);
  EXPECT_EQ(Run("return teams['" + Decimal("GFX_TEAM_B") + "']:getId()"), "Beta");
  // Types made elsewhere first, without the methods: opening the library gives them theirs.
  lua_State* other = luaL_newstate();
  luaL_openlibs(other);
  // Creates both metatables empty under the library's own names. Opening the library then finds
  // them already there and must still add the methods.
  luaL_newmetatable(other, LuaForKiv::kGenericEntityMeta);
  lua_pop(other, 1);
  luaL_newmetatable(other, LuaForKiv::kGfxKivTableMeta);
  lua_pop(other, 1);
  LuaForKiv::OpenLibrary(other, "GfxKiv", LuaForKiv::OpenGfxKivLibrary);
  LuaForKiv::PushGfxKivTable(other, &teams);
  lua_setglobal(other, "teams");
  const std::string script = "return teams['" + Decimal("GFX_TEAM_A") + "']:query('Category')";
  ASSERT_EQ(luaL_dostring(other, script.c_str()), LUA_OK) << lua_tostring(other, -1);
  EXPECT_STREQ(lua_tostring(other, -1), "MX1");
  // Closed after the comparison, because the text returned by lua_tostring belongs to this state.
  lua_close(other);
}

TEST(GraphicBehaviourRegistry, ABehaviourIsMadeByItsClassIdentifierAndAnUnknownOneGivesNone) {
  GCLib::RegisterSimpleBehaviours();
  auto& registry = GCLib::GraphicBehaviourRegistry::Instance();
  // The caller owns what Create returns, so it goes straight into a unique_ptr.
  std::unique_ptr<GCLib::GraphicBehaviourInterface> hidden(registry.Create(GCLib::HiddenBehaviour::kClassId));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetClassId(), GCLib::HiddenBehaviour::kClassId);
  EXPECT_NE(dynamic_cast<GCLib::HiddenBehaviour*>(hidden.get()), nullptr);
  // An unregistered identifier gives null from both Create and Find, not some default behaviour.
  EXPECT_EQ(registry.Create(0x0BADC0DEu), nullptr);
  EXPECT_EQ(registry.Find(0x0BADC0DEu), nullptr);
}

TEST(CameraObserverFunctionSets, TheQuickRaceSetIsMadeByItsIdentifierAndStartsEmpty) {
  GraphicModule::RegisterCameraObserverFunctionSets();
  auto& registry = GraphicModule::CameraObserverFunctionsRegistry::Instance();
  // Sets are registered under the 64-bit hash of their name.
  std::unique_ptr<GraphicModule::ICameraObserverFunctions> set(registry.Create(CObjectId("QRV_CameraObsFunctions").ToUInt64()));
  ASSERT_NE(set, nullptr);
  EXPECT_NE(dynamic_cast<GraphicModule::QRV_CameraObsFunctions*>(set.get()), nullptr);
  EXPECT_EQ(set->GetFunctionCount(), 0);
  // The default key is already set while the set still holds no functions.
  EXPECT_EQ(set->GetDefaultKey(), CObjectId("DEFAULT"));
  EXPECT_EQ(registry.Create(CObjectId("NoSuchSet").ToUInt64()), nullptr);
}

}  // namespace gfxkiv_script_tests
