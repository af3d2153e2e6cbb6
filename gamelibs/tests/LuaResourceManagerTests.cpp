// The "ResourceManager" library over a real set manager, graphic resource manager and worker: set
// changes with their completion callback, requests with parameters, lookups and the resource
// userdata.
#include <string>

#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/ResourceParam.h"
#include "gamelibs/tests/LuaTestSupport.h"
#include "gamelibs/tests/SetManagerTestSupport.h"

namespace {

using namespace ResourceManagement;

// Gives the text under which an attribute's id appears as a key in the tables handed to scripts. A
// 64-bit value has at most 16 hex digits, so the buffer has room to spare.
std::string Hex(const CObjectId& id) {
  char text[32];
  LuaForKiv::FormatHex(id.ToUInt64(), text);
  return text;
}

// Joins the set manager's fixture with a Lua state that points at its managers. The state holds
// plain pointers to them, so it is opened after they exist and closed before they go.
class LuaResourceTest : public settest::SetManagerTest, public luatest::LuaRunner {
 public:
  void SetUp() override {
    SetManagerTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // lines below would use managers that were never made.
    if (HasFatalFailure()) return;
    OpenState();
    LuaForKiv::SetResourceRegistry(L, m_sets.get(), &m_resources);
    LuaForKiv::OpenLibrary(L, "ResourceManager", LuaForKiv::OpenResourceManager);
  }
  void TearDown() override {
    // Nothing may still wait to call back into the state.
    if (m_worker != nullptr) Settle();
    CloseState();
    SetManagerTest::TearDown();
  }
  // The parameter read from the table expression.
  ResourceParam ReadParam(const std::string& table, std::string* error = nullptr) {
    ResourceParam param;
    lua_settop(L, 0);
    EXPECT_EQ(luaL_loadstring(L, ("return " + table).c_str()), LUA_OK);
    // The status is not checked: success or failure, exactly one value is left, the table or the
    // error message.
    lua_pcall(L, 0, 1, 0);
    // ReadParamTable reports bad input by raising a Lua error, which must happen inside a
    // protected call. The lambda captures nothing, so it can serve as a C function, and it gets
    // the parameter's address as its second argument.
    lua_pushcfunction(L, [](lua_State* s) {
      LuaForKiv::ReadParamTable(s, 1, *static_cast<ResourceParam*>(lua_touserdata(s, 2)));
      return 0;
    });
    // The function was pushed above the table but has to lie below its arguments. After this and
    // the next push the stack reads function, table, pointer, as lua_pcall expects.
    lua_insert(L, 1);
    lua_pushlightuserdata(L, &param);
    const int status = lua_pcall(L, 2, 0, 0);
    if (error != nullptr) *error = status == LUA_OK ? "" : TopMessage(L);
    lua_settop(L, 0);
    return param;
  }
};

TEST_F(LuaResourceTest, ChangeSetCallsTheScriptBackOnceAfterTheLastCreation) {
  ASSERT_EQ(Exec("calls = 0 "
                "ResourceManager.changeSet('Menu', function(ok) calls = calls + 1 result = ok end)"),
            "");
  // The change runs asynchronously: the function only starts it, and Settle carries it through to
  // the callback.
  EXPECT_EQ(Eval("calls"), "0") << "not before the synchronisation point";
  Settle();
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_EQ(Eval("result"), "true");
  // One more synchronisation point shows that a callback already run is not kept for another turn.
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(Eval("calls"), "1") << "once";

  // The two default crowds, as identifiers in ascending order.
  ASSERT_EQ(Results("return ResourceManager.getResourcesByType('Crowd')"), 2);
  std::vector<CObjectId> ids = Ids("Crowd");
  for (int i = 0; i < 2; ++i) {
    const KIV::uint64* bits = LuaForKiv::TestUInt64(L, i + 1);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(*bits, ids[static_cast<size_t>(i)].ToUInt64());
  }
  EXPECT_EQ(Results("return ResourceManager.getResourcesByType('Texture')"), 0);
  EXPECT_EQ(Results("return ResourceManager.getResourcesByType({})"), 0);

  // An unknown set: nothing happens, no callback ever.
  ASSERT_EQ(Exec("ResourceManager.changeSet('NoSuchSet', {}, function() calls = 100 end)"), "");
  Settle();
  EXPECT_EQ(Eval("calls"), "1");
  // A failing callback is reported in the log only.
  ASSERT_EQ(Exec("ResourceManager.changeSet('Menu', function() error('boom') end)"), "");
  Settle();
  EXPECT_EQ(Exec("collectgarbage()"), "") << "released adapters are collected";
}

TEST_F(LuaResourceTest, RequestTablesCarryTypedParameters) {
  // The list mixes two requests with a string, which is skipped without ending the list or raising
  // an error. The number 7 is stored as the text "7" and shows up in the resource's id, Rider_7.
  ASSERT_EQ(Exec("ResourceManager.changeSet('Menu', {"
                "  {resourceType = 'Rider', resourceParams = {RiderId = 7}},"
                "  'not a request',"
                "  {resourceType = 'Texture', resourceParams = {TextureName = 'A'}}})"),
            "");
  Settle();
  ASSERT_EQ(Ids("Rider"), std::vector<CObjectId>{CObjectId("Rider_7")});
  const ResourceParam* held = m_sets->FindTrackedParam(CObjectId("Rider"), CObjectId("Rider_7"));
  ASSERT_NE(held, nullptr);
  EXPECT_STREQ(held->GetAttribute(CObjectId("RiderId")).c_str(), "7");
  EXPECT_EQ(Ids("Texture"), std::vector<CObjectId>{CObjectId("Texture_A")});

  // The held parameter back as a table: attributes under their id's text, components under a UInt64.
  const std::string get = "p = ResourceManager.getParameter('Rider', hash64('Rider_7')) ";
  EXPECT_EQ(Eval("(function() " + get + "return p['" + Hex(CObjectId("RiderId")) + "'] end)()"), "7");
  // The function sets c and key without "local", so they stay as globals for the checks below. A
  // loop is needed to find the component: Lua compares userdata table keys by identity, so
  // p[hash64('Helmet_7')] would find nothing even though the two values are equal.
  EXPECT_EQ(Eval("(function() " + get + "local n = 0 for k, v in pairs(p) do if type(k) == 'userdata' then "
                 "n = n + 1 c = v key = k end end return n end)()"),
            "1");
  // The == operator compares the 64-bit values, unlike a table lookup.
  EXPECT_EQ(Eval("key == hash64('Helmet_7')"), "true");
  EXPECT_EQ(Eval("c['" + Hex(CObjectId("RiderId")) + "']"), "7");
  EXPECT_EQ(Results("return ResourceManager.getParameter('Rider', hash64('Rider_8'))"), 0);
  // The id has to be a UInt64. A plain text is refused as a wrong argument, whereas an unknown id
  // simply gives no result.
  EXPECT_EQ(Eval("ResourceManager.getParameter('Rider', 'Rider_7')").rfind("error: bad argument #2", 0), 0u);
}

TEST_F(LuaResourceTest, ParameterTablesBecomeAttributesAndComponents) {
  // The kind of value decides: plain values become attributes, and a nested table becomes a
  // component whose type is its key. That makes three attributes here, Model, 1 and flag, and one
  // component, Texture, which has no id of its own yet.
  ResourceParam param = ReadParam("{Model = 'Bike', Texture = {Name = 'Red'}, [1] = 5, flag = true}");
  ASSERT_EQ(param.GetAttributeCount(), 3);
  EXPECT_STREQ(param.GetAttribute(CObjectId("Model")).c_str(), "Bike");
  EXPECT_STREQ(param.GetAttribute(CObjectId("1")).c_str(), "5") << "number keys are taken as text";
  EXPECT_STREQ(param.GetAttribute(CObjectId("flag")).c_str(), "true");
  ASSERT_EQ(param.GetComponentCount(), 1);
  EXPECT_EQ(param.GetComponentAt(0).typeId, CObjectId("Texture"));
  EXPECT_TRUE(param.GetComponentAt(0).id.IsEmpty());
  ASSERT_NE(param.GetComponentAt(0).param, nullptr);
  EXPECT_STREQ(param.GetComponentAt(0).param->GetAttribute(CObjectId("Name")).c_str(), "Red");

  param = ReadParam("{[hash64('Direct')] = 'x'}");
  EXPECT_STREQ(param.GetAttribute(CObjectId("Direct")).c_str(), "x") << "a UInt64 key is the id itself";

  std::string error;
  // A table that contains itself has no end; the depth limit turns it into an error instead of
  // endless recursion.
  ReadParam("(function() local t = {} t.self = t return t end)()", &error);
  EXPECT_NE(error.find("nest deeper than 32"), std::string::npos) << error;
  // The outer table is level 1 and the loop adds 31 more, which reaches the limit of 32 exactly.
  ReadParam("(function() local t = {} local c = t for i = 1, 31 do c.n = {} c = c.n end return t end)()", &error);
  EXPECT_EQ(error, "") << "32 levels are fine";
  ReadParam("'not a table'", &error);
  EXPECT_NE(error.find("table expected"), std::string::npos) << error;
}

// What a script function returns for the race's loading: requests appended in their order, what is
// no request skipped; a table that cannot be read adds nothing and leaves the stack as it was.
TEST_F(LuaResourceTest, RequestListsAreReadUnderProtection) {
  // The list starts with one entry to show that reading appends: 1 + 2 readable requests = 3.
  ResourceRequestList requests(1);
  requests[0].typeId = CObjectId("Track");
  std::string error;
  lua_settop(L, 0);
  ASSERT_EQ(luaL_dostring(L, "return {{resourceType = 'AnimKitResource', resourceParams = {}}, 'not a request', "
                             "{resourceType = 'Texture', resourceParams = {TextureName = 'Sky'}}}"),
            LUA_OK);
  ASSERT_TRUE(LuaForKiv::ReadRequestList(L, -1, requests, &error)) << error;
  EXPECT_EQ(lua_gettop(L), 1);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].typeId, CObjectId("Track"));
  EXPECT_EQ(requests[1].typeId, CObjectId("AnimKitResource"));
  EXPECT_EQ(requests[1].param.GetAttributeCount(), 0);
  EXPECT_EQ(requests[2].typeId, CObjectId("Texture"));
  EXPECT_STREQ(requests[2].param.GetAttribute(CObjectId("TextureName")).c_str(), "Sky");

  // A parameter that holds itself: refused whole, the request before it included.
  lua_settop(L, 0);
  // The first request could be read on its own, but the list is taken whole or not at all, so the
  // size stays 3 and callers need not undo a partial result.
  ASSERT_EQ(luaL_dostring(L, "local t = {} t.self = t "
                             "return {{resourceType = 'Texture', resourceParams = {TextureName = 'A'}}, "
                             "{resourceType = 'Texture', resourceParams = t}}"),
            LUA_OK);
  EXPECT_FALSE(LuaForKiv::ReadRequestList(L, 1, requests, &error));
  EXPECT_NE(error.find("nest deeper than 32"), std::string::npos) << error;
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_EQ(lua_gettop(L), 1);
  // Anything but a table is an empty list.
  lua_pushnumber(L, 4);
  // This counts as success with nothing to add, so a script function may return something else
  // when it has no requests.
  EXPECT_TRUE(LuaForKiv::ReadRequestList(L, -1, requests, &error));
  EXPECT_EQ(requests.size(), 3u);
  lua_settop(L, 0);
}

TEST_F(LuaResourceTest, LookupsAndTheResourceUserdata) {
  ASSERT_EQ(Exec("ResourceManager.changeSet('Menu', {"
                "  {resourceType = 'Texture', resourceParams = {TextureName = 'A'}},"
                "  {resourceType = 'Texture', resourceParams = {TextureName = 'B'}},"
                "  {resourceType = 'Rider', resourceParams = {RiderId = 3}}})"),
            "");
  Settle();
  // getResource derives the identifier from the type and the parameters, so the table has to name
  // the resource exactly. One outside the set, or a missing table, gives no result.
  EXPECT_EQ(Eval("ResourceManager.getResource('Texture', {TextureName = 'A'}):getId() == hash64('Texture_A')"),
            "true");
  EXPECT_EQ(Results("return ResourceManager.getResource('Texture', {TextureName = 'Z'})"), 0);
  EXPECT_EQ(Results("return ResourceManager.getResource('Texture')"), 0);
  // findResource filters instead: each attribute in the table must match, so an empty table
  // matches both textures.
  EXPECT_EQ(Results("return ResourceManager.findResource('Texture', {})"), 2);
  EXPECT_EQ(Results("return ResourceManager.findResource('Texture', {TextureName = 'B'})"), 1);
  EXPECT_EQ(Eval("ResourceManager.findResource('Texture', {TextureName = 'B'}):getId() == hash64('Texture_B')"),
            "true");
  EXPECT_EQ(Results("return ResourceManager.findResource('Texture', {TextureName = 'b'})"), 0) << "exact text";
  // An attribute the resource lacks reads as empty text and therefore equals ''.
  EXPECT_EQ(Results("return ResourceManager.findResource('Texture', {Other = ''})"), 2) << "missing is empty";

  ASSERT_EQ(Exec("r = ResourceManager.getResource('Rider', {RiderId = 3})"), "");
  EXPECT_EQ(Eval("r:getComponentNumber()"), "1");
  // Components are counted from 0 here, so with one component index 1 is already past the end.
  // Both that and -1 give no result.
  EXPECT_EQ(Eval("r:getComponent(0):getId() == hash64('Helmet_3')"), "true");
  EXPECT_EQ(Results("return r:getComponent(1)"), 0);
  EXPECT_EQ(Results("return r:getComponent(-1)"), 0);
  EXPECT_EQ(Results("return r:getWorld('Nothing')"), 0);
  EXPECT_EQ(Eval("r:getTexture()"),
            "error: Error: the resource passed as parameter is not a TextureResource, call getWorld and then "
            "getTexture");

  // A resource held by a script outlives the set; collecting the userdata releases it.
  ASSERT_EQ(Exec("a = ResourceManager.getResource('Texture', {TextureName = 'A'})"), "");
  // Switches to a set without requests, so the textures leave the set and only script references
  // can keep them.
  ASSERT_TRUE(m_sets->ApplySetData(CObjectId("Other"), {}, false, nullptr));
  Settle();
  // Userdata from the lookups also hold Texture_B; until they are collected it would still be
  // found below.
  ASSERT_EQ(Exec("collectgarbage()"), "");  // the userdata the lookups above left behind
  EXPECT_TRUE(Ids("Texture").empty());
  EXPECT_NE(m_resources.FindCreatedResource(CObjectId("Texture_A")), nullptr);
  EXPECT_EQ(m_resources.FindCreatedResource(CObjectId("Texture_B")), nullptr);
  // Texture_A goes only now, when the last userdata that refers to it has been finalized.
  ASSERT_EQ(Exec("a = nil r = nil collectgarbage() collectgarbage()"), "");
  EXPECT_EQ(m_resources.FindCreatedResource(CObjectId("Texture_A")), nullptr);
  EXPECT_EQ(Exec("ResourceManager.collectgarbage()"), "");
}

TEST_F(LuaResourceTest, WithoutManagersTheFunctionsDoNothing) {
  // The library was opened with real managers, yet the change takes effect at once: its functions
  // look the managers up on each call. With none set they return nothing and raise no error.
  LuaForKiv::SetResourceRegistry(L, nullptr, nullptr);
  EXPECT_EQ(Exec("ResourceManager.changeSet('Menu', function() called = true end)"), "");
  EXPECT_EQ(Results("return ResourceManager.getResourcesByType('Crowd')"), 0);
  EXPECT_EQ(Results("return ResourceManager.getResource('Crowd')"), 0);
  EXPECT_EQ(Results("return ResourceManager.findResource('Crowd', {})"), 0);
  EXPECT_EQ(Exec("ResourceManager.collectgarbage()"), "");
  Settle();
  // The variable was never assigned, so the callback was dropped and not run late.
  EXPECT_EQ(Eval("called"), "nil");
}

}  // namespace
