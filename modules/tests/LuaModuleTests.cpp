/*
 * Runs LuaModule against script files written into a temporary folder and checks what scripts, the
 * host and the log get to see. Most tests take the same path: Run loads and executes a chunk, the
 * chunk leaves its outcome in a Lua global, and Global reads that back as text, so values of
 * different types can be compared as strings. Failures arrive as the text of GetLastError, and
 * LuaLogOf collects what is logged meanwhile. A bootstrap script has to be written before the
 * module is constructed, because construction already runs it. Several tests end by checking for
 * an empty Lua stack, since host code and scripts share one lua_State.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "kiv/files/FileSystem.h"
#include "kiv/tests/LogCapture.h"
#include "kiv/tests/TempFolderTest.h"
#include "modules/InitPhaseMacroController.h"
#include "modules/Module.h"
#include "modules/services/LuaModule.h"

namespace lua_module_tests {

// Each test runs in an empty folder of its own, served by the engine's plain-folder file system:
// the scripts a test writes there are the game files the module sees.
class LuaModuleTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves SetUp at once, so the folder is not entered and the test body is
    // skipped, but TearDown still runs.
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    EnterTempFolder("/tmp/zeph_lua_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }

  // Call this before constructing a LuaModule. The copy goes to the lower-case path that the
  // module opens and names in its error messages.
  static void ShipBootstrap() {
    Write("data/scripts/bootstrap.lua", ReadHost(std::string(ZEPH_SAMPLE_DATA) + "/Scripts/bootstrap.lua"));
  }

  // Runs a chunk through the module; "" on success, else the module's last error.
  static std::string Run(LuaModule& lua, const std::string& chunk) {
    // The short circuit matters: RunLoaded is reached only when a chunk was loaded, and either
    // failure ends in the same error text.
    if (!lua.LoadString(chunk.c_str()) || !lua.RunLoaded()) return lua.GetLastError();
    return "";
  }
  // The global `name` as text (tostring), read after a chunk set it.
  static std::string Global(LuaModule& lua, const char* name) {
    lua_State* L = lua.GetState();
    // The script's own tostring does the conversion, so nil and booleans become text as well. It
    // must still be the original function: a chunk that replaced it with one returning a
    // non-string would leave nothing to copy here.
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    lua_call(L, 1, 1);
    // lua_call has replaced the function and its argument with one result. The text is copied
    // before the pop, because Lua may collect the string once it is off the stack.
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
};

// What the log context "/Lua" prints while `run` runs.
template <class Run>
std::string LuaLogOf(Run run) {
  // The capture opens before `run` is called, so even messages logged by a constructor inside
  // `run` are included.
  kivtest::LogCapture log("/Lua");
  run();
  return log.Take();
}

TEST_F(LuaModuleTest, TheShippedBootstrapRunsAndLetsRequireFindTheGameScripts) {
  ShipBootstrap();
  Write("data/scripts/tools/greet.lua", "local M = {}\nfunction M.hello(who) return 'hello ' .. who end\nreturn M\n");
  LuaModule lua;
  EXPECT_TRUE(lua.HasRunBootstrap()) << lua.GetLastError();
  // The dot in the name becomes a folder separator: tools.greet is found as
  // data/scripts/tools/greet.lua.
  EXPECT_EQ(Run(lua, "greeting = require('tools.greet').hello('rider')\n"
                     "same = require('tools.greet') == require('tools.greet')"),
            "");
  EXPECT_EQ(Global(lua, "greeting"), "hello rider");
  // Tables compare by identity and each run of greet.lua builds a new M, so "true" means the
  // second require returned the stored table.
  EXPECT_EQ(Global(lua, "same"), "true") << "a module is loaded once";
  // A name with no file says where it looked.
  const std::string missing = Run(lua, "require('tools.missing')");
  EXPECT_NE(missing.find("module not found: \n\tno file 'data/scripts/tools/missing.lua'"), std::string::npos) << missing;
  // The failed require must not leave its message behind on the stack.
  EXPECT_EQ(lua_gettop(lua.GetState()), 0);
}

TEST_F(LuaModuleTest, AMissingOrBrokenBootstrapIsReportedWithItsFileAndTheStateStillWorks) {
  struct Case {
    const char* name;
    const char* script;  // null: no file
    const char* reported;
  };
  const Case cases[] = {
      {"missing", nullptr, "\"data/scripts/bootstrap.lua\" could not be opened"},
      {"syntax error", "local = 1\n", "data/scripts/bootstrap.lua:1:"},
      {"run error", "\n\nerror('broken on purpose')\n", "data/scripts/bootstrap.lua:3: broken on purpose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the script of the previous round, so that each case sees only its own file or none.
    std::filesystem::remove_all("data");
    if (c.script != nullptr) Write("data/scripts/bootstrap.lua", c.script);
    LuaModule* lua = nullptr;
    // Construction has to happen inside the capture, yet the module is needed after it, hence the
    // heap object that is deleted at the end of the round.
    const std::string log = LuaLogOf([&] { lua = new LuaModule(); });
    EXPECT_FALSE(lua->HasRunBootstrap());
    EXPECT_NE(log.find(c.reported), std::string::npos) << log;
    EXPECT_EQ(lua_gettop(lua->GetState()), 0) << "the error message was popped";
    EXPECT_EQ(Run(*lua, "x = 6 * 7"), "");
    EXPECT_EQ(Global(*lua, "x"), "42");
    delete lua;
  }
}

TEST_F(LuaModuleTest, TheEnvironmentHasOnlyTheGameLibrariesAndItsOwnPackageTable) {
  LuaModule lua;
  struct Case {
    const char* expression;
    const char* value;
  };
  // No bootstrap exists in this test, so the rows show what the module itself sets up, including
  // an empty searchers list. Concatenation raises an error on nil and on functions, so the row
  // joining path and searchpath also proves that neither is one. For bit32.band, 6 is 110 and 3 is
  // 011 in binary, which leaves 010, or 2.
  const Case cases[] = {
      {"io", "nil"},
      {"os", "nil"},
      {"debug", "nil"},
      {"type(coroutine.wrap)", "function"},
      {"table.concat({'a', 'b'}, '-')", "a-b"},
      {"string.upper('x')", "X"},
      {"bit32.band(6, 3)", "2"},
      {"math.floor(2.5)", "2"},
      {"package.config", "/\n;\n?\n!\n-\n"},
      {"package.path .. '|' .. package.searchpath", "|"},
      {"#package.searchers", "0"},
      {"package.loaded.string == string and package.loaded._G == _G", "true"},
      {"type(package.preload)", "table"},
      {"package.isReadable('here.txt')", "true"},
      {"package.isReadable('nowhere.txt')", "false"},
  };
  // Written after the module was built: isReadable looks at the folder when it is called.
  Write("here.txt", "x");
  for (const Case& c : cases) {
    EXPECT_EQ(Run(lua, std::string("value = ") + c.expression), "") << c.expression;
    EXPECT_EQ(Global(lua, "value"), c.value) << c.expression;
  }
}

TEST_F(LuaModuleTest, LoadfileAndDofileReadTheGameFilesAndReportFailures) {
  Write("scripts/ok.lua", "local a, b = ...\nreturn 1, 2\n");
  Write("scripts/bad.lua", "return (\n");
  Write("scripts/raises.lua", "error('from the file')\n");
  LuaModule lua;
  struct Case {
    const char* chunk;
    const char* value;  // the global "value" after the chunk, or the start of its error
  };
  // The two failures differ for loadfile: a file that does not parse gives nil and a message,
  // while a file that cannot be opened raises an error carrying the position of the calling chunk.
  // dofile raises in both cases. select('#', ...) counts results, so the 1 and 2 returned by
  // ok.lua give "2".
  const Case cases[] = {
      {"value = select('#', dofile('scripts/ok.lua'))", "2"},
      {"value = type(loadfile('scripts/ok.lua'))", "function"},
      {"local f, m = loadfile('scripts/bad.lua'); value = tostring(f) .. ' ' .. m", "nil scripts/bad.lua:2:"},
      {"loadfile('scripts/none.lua')", "[string \"loadfile('scripts/none.lua')\"]:1: Unable to open file scripts/none.lua"},
      {"dofile('scripts/none.lua')", "[string \"dofile('scripts/none.lua')\"]:1: Unable to open file scripts/none.lua"},
      {"dofile('scripts/bad.lua')", "scripts/bad.lua:2:"},
      {"dofile('scripts/raises.lua')", "scripts/raises.lua:1: from the file"},
      {"value = select(2, pcall(dofile, 'scripts/raises.lua'))", "scripts/raises.lua:1: from the file"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(lua, c.chunk);
    // A chunk that succeeds is judged by its global, a failing one by its error, so one table
    // serves both kinds.
    const std::string seen = error.empty() ? Global(lua, "value") : error;
    // Only as many characters as the expected text has are compared, which keeps the parser's
    // wording after the position out of the test.
    EXPECT_EQ(seen.substr(0, std::string(c.value).size()), c.value) << c.chunk << "\n  gave: " << seen;
    EXPECT_EQ(lua_gettop(lua.GetState()), 0) << c.chunk;
  }
  // The module's own file load: a missing file and a load error are failures with nothing left.
  EXPECT_FALSE(lua.LoadFile("scripts/none.lua"));
  EXPECT_FALSE(lua.LoadFile("scripts/bad.lua"));
  EXPECT_NE(lua.GetLastError().find("scripts/bad.lua:2:"), std::string::npos);
  EXPECT_EQ(lua_gettop(lua.GetState()), 0);
  // Loading does not execute the file; the chunk waits for RunLoaded.
  ASSERT_TRUE(lua.LoadFile("scripts/ok.lua"));
  EXPECT_TRUE(lua.RunLoaded());
}

TEST_F(LuaModuleTest, RequireAsksTheSearchersInOrderAndKeepsWhatTheLoaderGives) {
  LuaModule lua;
  // For 'alpha' the first searcher returns a string, which counts as a note and not as a loader,
  // so the second is asked. Its function is then called with the name and the searcher's second
  // result, 'extra'. A loader returning nil, as for 'empty', makes require store and return true.
  // 'preset' is already in package.loaded and reaches no searcher.
  ASSERT_EQ(Run(lua, R"(
    asked = {}
    package.searchers[1] = function(name) asked[#asked + 1] = 'first ' .. name; return '\n\tnot in first' end
    package.searchers[2] = function(name)
      asked[#asked + 1] = 'second ' .. name
      if name == 'none' then return nil end
      return function(n, extra)
        asked[#asked + 1] = 'load ' .. n .. ' ' .. extra
        if n == 'empty' then return nil end
        return { name = n }
      end, 'extra'
    end
    local a = require('alpha')
    package.loaded.preset = 'kept'
    result = a.name .. ' ' .. tostring(require('alpha') == a) .. ' ' .. require('preset') .. ' '
             .. tostring(require('empty')) .. ' ' .. tostring(package.loaded.empty)
    order = table.concat(asked, ', ')
  )"),
            "");
  EXPECT_EQ(Global(lua, "result"), "alpha true kept true true");
  EXPECT_EQ(Global(lua, "order"), "first alpha, second alpha, load alpha extra, first empty, second empty, load empty extra")
      << "a loaded or preset name is not searched again";

  struct Case {
    const char* chunk;
    const char* error;
  };
  // For 'none' the second searcher returns nil and adds nothing, so the message holds just the
  // first one's note. The row that overwrites package.searchers has to come last, because both
  // rows share one Lua state.
  const Case cases[] = {
      {"require('none')", "module not found: \n\tnot in first"},
      {"package.searchers = 'oops'; require('zeta')", "package.searchers must be a table"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(lua, c.chunk);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.chunk << "\n  gave: " << error;
  }
}

TEST_F(LuaModuleTest, PrintAndStackDumpWriteToTheScriptLog) {
  LuaModule lua;
  const std::string silent = LuaLogOf([&] { EXPECT_EQ(Run(lua, "print()"), ""); });
  EXPECT_EQ(silent, "") << "no arguments: nothing, not even a line feed";
  const std::string printed = LuaLogOf([&] { EXPECT_EQ(Run(lua, "print('lap', 3, nil, true)"), ""); });
  EXPECT_NE(printed.find("lap\t3\tnil\ttrue\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("true\n\n"), std::string::npos) << "one line feed";
  const std::string dumped = LuaLogOf([&] { EXPECT_EQ(Run(lua, "stackDump('abc', true, nil, 1.5, {7})"), ""); });
  // Strings are quoted, true is written as 1 and numbers get six decimals. The table {7} has the
  // key 1, which is a number too and appears as [1.000000].
  EXPECT_NE(dumped.find("'abc'\n1\nnil\n1.500000\n{\n   [1.000000] : 7.000000\n}"), std::string::npos) << dumped;
  // print looks up the global tostring at each call, so replacing it takes effect at once. This
  // stays the last step, since the state keeps the replacement.
  EXPECT_NE(Run(lua, "tostring = function() return {} end; print(1)").find("'tostring' must return a string to 'print'"),
            std::string::npos);
}

// The dump of the value a chunk leaves in the global "v".
std::string DumpOfGlobal(LuaModule& lua, const char* chunk) {
  lua_State* L = lua.GetState();
  // A chunk that fails gives an "error: " text instead of a dump, which then shows up in the
  // caller's comparison.
  if (!lua.LoadString(chunk) || !lua.RunLoaded()) return "error: " + lua.GetLastError();
  lua_getglobal(L, "v");
  const int top = lua_gettop(L);
  std::ostringstream out;
  // Index -1 is the value just pushed and 0 is the starting depth. The checks below use EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  std::ostream& written = LuaModule::DumpValue(L, out, -1, 0);
  EXPECT_EQ(&written, &out) << "the same stream comes back";
  EXPECT_EQ(lua_gettop(L), top) << chunk << ": the dump leaves the stack as it was";
  lua_pop(L, 1);
  return out.str();
}

TEST_F(LuaModuleTest, DumpWritesEachKindOfValueAndNestedTablesIndented) {
  LuaModule lua;
  // Entries are indented by three spaces per level: 'x' at depth 0 gets 3 and 'y' inside it gets
  // 6. No table here has more than one entry, so the expected text does not depend on Lua's
  // traversal order.
  const struct {
    const char* chunk;
    const char* text;
  } cases[] = {
      {"v = 'abc'", "'abc'"},
      {"v = true", "1"},
      {"v = false", "0"},
      {"v = nil", "nil"},
      {"v = 0.1", "0.100000"},
      {"v = print", "function"},
      {"v = {}", "{\n}"},
      {"v = {x = {y = 'deep'}}", "{\n   ['x'] : {\n      ['y'] : 'deep'\n}\n}"},
      // A table key is dumped like a value, at the entry's own depth.
      {"v = {[{1}] = 2}", "{\n   [{\n      [1.000000] : 1.000000\n}] : 2.000000\n}"},
  };
  // The closing brace is not indented: only the entries are.
  for (const auto& c : cases) EXPECT_EQ(DumpOfGlobal(lua, c.chunk), c.text) << c.chunk;
}

TEST_F(LuaModuleTest, DumpOfATableThatHoldsItselfEnds) {
  LuaModule lua;
  // Two references to itself: without the guard every level would double the text.
  // (Entries come in the table's own order.)
  const std::string twice = DumpOfGlobal(lua, "v = {}; v.a = v; v.b = v");
  EXPECT_TRUE(twice == "{\n   ['a'] : {...}\n   ['b'] : {...}\n}" || twice == "{\n   ['b'] : {...}\n   ['a'] : {...}\n}")
      << twice;
  // A table used as its own key is caught in the same way as one used as a value.
  EXPECT_EQ(DumpOfGlobal(lua, "v = {}; v[v] = 1"), "{\n   [{...}] : 1.000000\n}");
  // A cycle through another table is found too; a table met twice side by side is written twice.
  EXPECT_EQ(DumpOfGlobal(lua, "v = {w = {}}; v.w.back = v"), "{\n   ['w'] : {\n      ['back'] : {...}\n}\n}");
  // Only a table that is still being written is replaced by the marker. The first `s` is finished
  // when the second is reached, so both are written out.
  EXPECT_EQ(DumpOfGlobal(lua, "local s = {1}; v = {s, s}"),
            "{\n   [1.000000] : {\n      [1.000000] : 1.000000\n}\n"
            "   [2.000000] : {\n      [1.000000] : 1.000000\n}\n}");
  // A chain deeper than the limit stops with the marker.
  const std::string deep = DumpOfGlobal(lua, "v = {}; local t = v; for i = 1, 100 do t.n = {}; t = t.n end");
  EXPECT_NE(deep.find("{...}"), std::string::npos);
  // An entry at depth d is indented by 3 * (d + 1) spaces, so this text would be an entry at depth
  // kMaxDumpDepth. Deeper entries would contain it too, as they have more spaces before the
  // bracket. The chain of 100 tables has to stay longer than the limit for this to mean anything.
  EXPECT_EQ(deep.find(std::string(3 * (LuaModule::kMaxDumpDepth + 1), ' ') + "["), std::string::npos);
  // Through the script function, the same.
  const std::string dumped = LuaLogOf([&] { EXPECT_EQ(Run(lua, "local t = {}; t.t = t; stackDump(t)"), ""); });
  EXPECT_NE(dumped.find("{\n   ['t'] : {...}\n}"), std::string::npos) << dumped;
}

int HostAdd(lua_State* L) {
  // luaL_checknumber raises a Lua error for an argument that is not a number. The returned 1 tells
  // Lua how many pushed values are results.
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}
int HostName(lua_State* L) {
  lua_pushstring(L, "host");
  return 1;
}
int OpenHostLibrary(lua_State* L) {
  lua_newtable(L);
  lua_pushinteger(L, 5);
  // The 5 is on top and the table below it, hence index -2. Setting the field pops the number and
  // leaves the table as the single result.
  lua_setfield(L, -2, "five");
  return 1;
}

// Adds two numbers through a script function and keeps the sum.
class SumCall : public ILuaModule::CallArguments {
 public:
  SumCall(double a, double b) : m_a(a), m_b(b) {}
  // The order of the pushes is the order of the script function's parameters, and the returned
  // count must match them.
  int Push(lua_State* L) override {
    lua_pushnumber(L, m_a);
    lua_pushnumber(L, m_b);
    return 2;
  }
  int GetResultCount() const override { return 2; }
  void ReadResults(lua_State* L, int count) override {
    // The results are the top `count` values, so -count is the first and -1 the last. With two
    // results these are -2 for the sum and -1 for the text, which is copied into the member.
    sum = lua_tonumber(L, -count);
    text = lua_tostring(L, -1);
  }
  double sum = 0;
  std::string text;

 private:
  double m_a;
  double m_b;
};

TEST_F(LuaModuleTest, HostLibrariesFunctionsAndRegistryValuesReachTheScripts) {
  LuaModule lua;
  // The pair of nulls ends the list, as in Lua's own registration arrays.
  const ILuaModule::Function functions[] = {{"add", HostAdd}, {"name", HostName}, {nullptr, nullptr}};
  lua.RegisterLibrary("Host", functions);
  // The last argument decides about the global name: Opened becomes a global, while Hidden stays
  // nil there and is reachable only through require.
  lua.RequireLibrary("Opened", OpenHostLibrary, true);
  lua.RequireLibrary("Hidden", OpenHostLibrary, false);
  lua.RegisterFunction("twice", [](lua_State* L) {
    lua_pushnumber(L, 2 * luaL_checknumber(L, 1));
    return 1;
  });
  // Only the address counts: the registry must hand back this very pointer.
  int marker = 0;
  lua.SetRegistryValue("Test::Marker", &marker);
  // The pieces in order are 5 from add, "host", 8 from twice(4), 5 from Opened.five, nil for the
  // global Hidden, 5 through require and true for the identity of Host.
  EXPECT_EQ(Run(lua, "value = Host.add(2, 3) .. Host.name() .. twice(4) .. Opened.five .. tostring(Hidden)"
                     " .. require('Hidden').five .. tostring(require('Host') == Host)"),
            "");
  EXPECT_EQ(Global(lua, "value"), "5host85nil5true");
  lua_getfield(lua.GetState(), LUA_REGISTRYINDEX, "Test::Marker");
  EXPECT_EQ(lua_touserdata(lua.GetState(), -1), &marker);
  lua_pop(lua.GetState(), 1);

  ASSERT_EQ(Run(lua, "function sumAndText(a, b) return a + b, 'sum ' .. (a + b) end\n"
                     "function fails() error('no luck') end"),
            "");
  SumCall call(2, 5);
  EXPECT_TRUE(lua.GetFunction("sumAndText")(call));
  EXPECT_EQ(call.sum, 7);
  EXPECT_EQ(call.text, "sum 7");
  // One object serves both failures, a function that raises and a name that is not defined. Its
  // text stays empty only if neither call reaches ReadResults.
  SumCall failing(1, 1);
  EXPECT_FALSE(lua.GetFunction("fails")(failing));
  EXPECT_FALSE(lua.GetFunction("notDefined")(failing));
  EXPECT_EQ(failing.text, "") << "results are read only on success";
  EXPECT_EQ(lua_gettop(lua.GetState()), 0) << "every call leaves the stack as it found it";
}

TEST_F(LuaModuleTest, TheGameLibraryGivesTheFrameOfTheEngineTheHostStored) {
  LuaModule lua;
  // The inner parentheses around Game.getFrame() cut its results to exactly one value, so tostring
  // receives nil even if the function returns nothing.
  EXPECT_EQ(Run(lua, "value = tostring(require('Game') == Game) .. type(Game.getFrame) .. tostring((Game.getFrame()))"), "");
  EXPECT_EQ(Global(lua, "value"), "truefunctionnil") << "no engine stored yet: no frame";
  KIV::CEngine engine;
  // The engine is stored after the module was built and is still found by the next call.
  lua.SetRegistryValue("KIV::Engine", &engine);
  EXPECT_EQ(Run(lua, "value = Game.getFrame()"), "");
  EXPECT_EQ(Global(lua, "value"), "0") << "an engine that has run no frame";
  // The world library reaches the same engine's worlds.
  KIV::CWorld* world = KIV::NewObject<KIV::CWorld>("Scene");
  ASSERT_TRUE(engine.AddWorld(world));
  EXPECT_EQ(Run(lua, "value = tostring(require('Gworld') == Gworld) .. Gworld.getObjectCount('Scene')"), "");
  EXPECT_EQ(Global(lua, "value"), "true0");
  EXPECT_NE(Run(lua, "Gworld.getObjectCount('Elsewhere')").find("World not found"), std::string::npos);
  // The world leaves the engine before the test gives up its own reference.
  engine.RemoveWorld(world);
  world->Release();
}

TEST_F(LuaModuleTest, RunningOutOfScriptMemoryFailsTheScriptAndSetsTheFlag) {
  LuaModule lua;
  EXPECT_FALSE(lua.IsOutOfMemory());
  // The limit is lowered after construction, so the module starts normally. It must remain too
  // small for the 4,194,304 characters requested next.
  lua.GetMemory().SetPoolLimit(2 * LuaModule::kInitialPoolSize);
  EXPECT_NE(Run(lua, "local s = string.rep('x', 4 * 1024 * 1024)"), "");
  EXPECT_TRUE(lua.IsOutOfMemory());
  EXPECT_EQ(Run(lua, "x = 1 + 1"), "") << "the state goes on after the failed allocation";
}

TEST(LuaModuleLookup, TheStartUpControllerCreatesTheScriptModule) {
  CInitPhaseMacroController controller(nullptr);
  ILuaModule* lua = FindModuleOf<ILuaModule>(&controller);
  ASSERT_NE(lua, nullptr);
  EXPECT_EQ(lua, &controller.GetLua());
  // The lookup went by the interface, but the class id is that of the concrete module, which has
  // the interface's id among its ancestors.
  EXPECT_EQ(lua->GetClassID().GetId(), CObjectId("LuaModule"));
  EXPECT_TRUE(lua->GetClassID().IsA(ILuaModule::s_ClassID));
}

}  // namespace lua_module_tests
