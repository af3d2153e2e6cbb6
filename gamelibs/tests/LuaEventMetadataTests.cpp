// The "Event" and "Metadata" libraries: scripts raise and hear events on the real event registry,
// and query and set reflected properties of a record published in the metadata registry.
#include <cstddef>
#include <cstring>

#include "gamelibs/lua/LuaEvent.h"
#include "gamelibs/lua/LuaMetadata.h"
#include "gamelibs/tests/LuaTestSupport.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

using luatest::LuaStateTest;

// The nodes live in the registry behind GetInstance, not in this fixture, so the two tests use
// different paths. The checks for an absent node rely on that.
class LuaEventTest : public LuaStateTest {
 protected:
  // The base SetUp runs first because OpenLibrary needs L.
  void SetUp() override {
    LuaStateTest::SetUp();
    LuaForKiv::OpenLibrary(L, "Event", LuaForKiv::OpenEvent);
  }
};

TEST_F(LuaEventTest, SubscribedFunctionsRunForTheirPathAndBelow) {
  // The global h keeps the handler object reachable. Without it a collection could end the
  // subscription halfway through the test. The last argument, true, creates the node when the path
  // has none yet.
  ASSERT_EQ(Exec("n = 0 h = Event.subscribe('LuaTest/Race', function() n = n + 1 end, true)"), "");
  EXPECT_EQ(Eval("type(h)"), "userdata");
  ASSERT_EQ(Exec("Event.send('LuaTest/Race')"), "");
  EXPECT_EQ(Eval("n"), "1");
  // An event raised by the program below the path reaches it too.
  EventRegistry::EventNode* node = nullptr;
  // AssignNode sets the pointer through its reference, and ReleaseNode gives that hold back after
  // the event has fired. The subscription sits one level higher, at LuaTest/Race, so n goes from 1
  // to 2.
  EventRegistry::GetInstance()->AssignNode(node, "LuaTest/Race/Lap");
  node->Fire(nullptr, nullptr);
  EventRegistry::GetInstance()->ReleaseNode(node);
  EXPECT_EQ(Eval("n"), "2");

  // A failing handler is dropped; the others of the event still run.
  ASSERT_EQ(Exec("bad = Event.subscribe('LuaTest/Race', function() error('boom') end)"), "");
  ASSERT_EQ(Exec("Event.send('LuaTest/Race')"), "");
  EXPECT_EQ(Eval("n"), "3");

  // Unsubscribing ends the calls but leaves h a valid handler object, which is why the repeated
  // call below is accepted.
  ASSERT_EQ(Exec("Event.unsubscribe(h)"), "");
  ASSERT_EQ(Exec("Event.send('LuaTest/Race')"), "");
  EXPECT_EQ(Eval("n"), "3") << "no calls after unsubscribe";
  EXPECT_EQ(Exec("Event.unsubscribe(h)"), "") << "a second time does nothing";
  EXPECT_EQ(Exec("Event.send('LuaTest/NobodyListens')"), "");
}

TEST_F(LuaEventTest, SubscribeArgumentsAndNodes) {
  // Exec returns the error text, or an empty string on success. The test searches for a part of
  // it, so text around the message does not matter.
  EXPECT_NE(Exec("Event.subscribe('LuaTest/A', 5)").find("expected a function as second parameter"),
            std::string::npos);
  EXPECT_EQ(Eval("Event.subscribe('LuaTest/Missing', function() end)"), "nil") << "no node, no create flag";
  EXPECT_EQ(Eval("Event.subscribe('LuaTest/Missing', function() end, false)"), "nil");
  // With these arguments AcquireNode looks a node up and returns null when there is none. A node
  // it does return is held and has to be released, as at the end of this test.
  EXPECT_EQ(EventRegistry::GetInstance()->AcquireNode("LuaTest/Missing", 0, true), nullptr) << "nothing created";
  EXPECT_NE(Exec("Event.unsubscribe({})").find("bad argument #1"), std::string::npos);

  // A collected handler leaves the registry and lets go of its node.
  ASSERT_EQ(Exec("n = 0 Event.subscribe('LuaTest/Gone', function() n = n + 1 end, true) collectgarbage()"), "");
  EXPECT_EQ(EventRegistry::GetInstance()->AcquireNode("LuaTest/Gone", 0, true), nullptr);
  ASSERT_EQ(Exec("Event.send('LuaTest/Gone')"), "");
  EXPECT_EQ(Eval("n"), "0");

  // A path with a filter subscribes to the node of the path.
  ASSERT_EQ(Exec("f = Event.subscribe('LuaTest/Filtered[Value=1]', function() end, true)"), "");
  EventRegistry::EventNode* node = EventRegistry::GetInstance()->AcquireNode("LuaTest/Filtered", 0, true);
  ASSERT_NE(node, nullptr);
  lua_getglobal(L, "f");
  auto* handler = static_cast<LuaForKiv::LuaEventHandler*>(luaL_checkudata(L, -1, LuaForKiv::kEventHandlerMeta));
  EXPECT_EQ(handler->GetNode(), node);
  EXPECT_EQ(handler->GetHeldNode(), node);
  EXPECT_STREQ(handler->GetFilter().c_str(), "Value=1");
  // Clearing the stack does not free the handler, because the global f still refers to it. The
  // release below gives back just the hold taken by AcquireNode, as the handler has its own.
  lua_settop(L, 0);
  EventRegistry::GetInstance()->ReleaseNode(node);
}

// ---- Metadata

struct Inner {
  // On a little-endian machine a and b read together as 0x5566778811223344, which is the decimal
  // number the conversion test expects. The field c lies past those 8 bytes and must not affect
  // it.
  KIV::uint32 a = 0x11223344u;
  KIV::uint32 b = 0x55667788u;
  KIV::uint32 c = 0xFFFFFFFFu;
  static KIV::Metadata::Class* GetMetadata() {
    static KIV::Metadata::Class s_class(sizeof(Inner), nullptr, 0, "LuaTestInner", nullptr, 0, nullptr, nullptr,
                                        nullptr);
    return &s_class;
  }
};

// Four bytes, half of what the raw 64-bit conversion yields. In ScriptRecord an Inner follows it,
// so reading 8 bytes would put 0x11223344 into the upper half and the result would not be 7.
struct Tiny {
  KIV::uint32 value = 7;
  static KIV::Metadata::Class* GetMetadata() {
    static KIV::Metadata::Class s_class(sizeof(Tiny), nullptr, 0, "LuaTestTiny", nullptr, 0, nullptr, nullptr, nullptr);
    return &s_class;
  }
};

// The conversion and query tests compare against these starting values, so changing one means
// changing the expected text too.
struct ScriptRecord {
  KIV::GInt ints[3] = {10, 20, 30};
  KIV::GReal reals[2] = {0.0f, 0.0f};
  KIV::uint8 color[4] = {1, 2, 3, 4};
  KIV::GString name = "Start";
  KIV::GWString wide;
  KIV::GInt8 small = -5;
  KIV::GInt16 mid = -300;
  // Above 127, so a conversion that took the byte as signed would show -56.
  KIV::GUInt8 byte = 200;
  KIV::GBool flag = false;
  // Needs more than 32 bits, so a conversion that cut it to 32 would be noticed.
  KIV::GUInt64 big = 12345678901234ull;
  float position[3] = {1.0f, 2.0f, 3.0f};
  float plane[4] = {4.0f, 3.0f, 2.0f, 1.0f};
  CObjectId id{"Rider"};
  Tiny tiny;
  Inner inner;
  float matrix[16] = {};

  // The class and its property array are static, so the returned pointer and the array given to
  // SetProperties stay valid. The guard lets the first call alone fill them in.
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(ScriptRecord), nullptr, 0, "LuaTestRecord", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    // The size has to agree with the number of MakeProperty calls below and with the count passed
    // to SetProperties. A further property means raising both numbers.
    static KIV::Metadata::Property s_properties[16];
    if (build.First()) {
      KIV::Metadata::Property* p = s_properties;
      // The array type makes one property with several elements, and a query for Ints gives three
      // results. Properties are described by offset and size, so a member may be declared
      // differently from its property type, as color and position are, if the layout matches.
      MakeProperty<KIV::GInt[3]>(*p++, "Ints", offsetof(ScriptRecord, ints), sizeof(ints), false);
      MakeProperty<KIV::GReal[2]>(*p++, "Reals", offsetof(ScriptRecord, reals), sizeof(reals), false);
      MakeProperty<KIV::GColor>(*p++, "Color", offsetof(ScriptRecord, color), sizeof(color), false);
      MakeProperty<KIV::GString>(*p++, "Name", offsetof(ScriptRecord, name), sizeof(name), false);
      MakeProperty<KIV::GWString>(*p++, "Wide", offsetof(ScriptRecord, wide), sizeof(wide), false);
      MakeProperty<KIV::GInt8>(*p++, "Small", offsetof(ScriptRecord, small), sizeof(small), false);
      MakeProperty<KIV::GInt16>(*p++, "Mid", offsetof(ScriptRecord, mid), sizeof(mid), false);
      MakeProperty<KIV::GUInt8>(*p++, "Byte", offsetof(ScriptRecord, byte), sizeof(byte), false);
      MakeProperty<KIV::GBool>(*p++, "Flag", offsetof(ScriptRecord, flag), sizeof(flag), false);
      MakeProperty<KIV::GUInt64>(*p++, "Big", offsetof(ScriptRecord, big), sizeof(big), false);
      MakeProperty<KIV::GVector3>(*p++, "Position", offsetof(ScriptRecord, position), sizeof(position), false);
      MakeProperty<KIV::GVector4>(*p++, "Plane", offsetof(ScriptRecord, plane), sizeof(plane), false);
      MakeProperty<CObjectId>(*p++, "Id", offsetof(ScriptRecord, id), sizeof(id), false);
      MakeProperty<Tiny>(*p++, "Tiny", offsetof(ScriptRecord, tiny), sizeof(tiny), false);
      MakeProperty<Inner>(*p++, "Inner", offsetof(ScriptRecord, inner), sizeof(inner), false);
      MakeProperty<KIV::GMatrix>(*p++, "Matrix", offsetof(ScriptRecord, matrix), sizeof(matrix), false);
      s_class.SetProperties(s_properties, 16);
    }
    return &s_class;
  }
};

class LuaMetadataTest : public LuaStateTest {
 protected:
  // The entry name is the first part of the query paths in these tests. The registry gets the
  // address of m_record, so writes from a script show up directly in the member.
  void SetUp() override {
    LuaStateTest::SetUp();
    LuaForKiv::OpenLibrary(L, "Metadata", LuaForKiv::OpenMetadata);
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("LuaTest.Record", &m_record, ScriptRecord::GetMetadata()));
  }
  // The entry must go before the fixture and its m_record are destroyed. GoogleTest builds a new
  // fixture for each test, so the name has to be free again and the record starts from its
  // defaults.
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("LuaTest.Record");
    LuaStateTest::TearDown();
  }
  ScriptRecord m_record;
};

TEST_F(LuaMetadataTest, QueryReturnsEveryMatchOrTheIndexedOne) {
  EXPECT_EQ(Eval("Metadata.getNumResults('LuaTest.Record/Ints')"), "3");
  EXPECT_EQ(Eval("Metadata.getNumResults('LuaTest.Record/Nothing')"), "0");
  ASSERT_EQ(Results("return Metadata.query('LuaTest.Record/Ints')"), 3);
  EXPECT_EQ(lua_tonumber(L, 3), 30);
  struct Case {
    const char* index;
    // A fraction is cut off, so 1.9 picks element 1. An index outside 0 to 2 gives the last
    // element, for 7 as well as -1. A string that is no number counts as no index, so all three
    // values come back, 10 first.
    const char* value;
  } cases[] = {{"0", "10"}, {"1", "20"}, {"1.9", "20"}, {"7", "30"}, {"-1", "30"}, {"'x'", "10"}};
  for (const Case& c : cases) {
    ASSERT_EQ(Results(std::string("return Metadata.query('LuaTest.Record/Ints', ") + c.index + ")"), c.index[0] == '\'' ? 3 : 1)
        << c.index;
    EXPECT_EQ(std::string(lua_tostring(L, 1)), c.value) << c.index;
  }
  EXPECT_EQ(Results("return Metadata.query('LuaTest.Record/Nothing')"), 0);
  // A query that parses but matches nothing returns no values, while one that does not parse
  // raises an error.
  EXPECT_EQ(Eval("Metadata.query('LuaTest.Record/Ints[')"), "error: Metadata Query: Invalid query LuaTest.Record/Ints[");
  EXPECT_EQ(Eval("Metadata.getNumResults('a//b')"), "error: Metadata Query: Invalid query a//b");
}

TEST_F(LuaMetadataTest, ValuesConvertByTheirPropertyType) {
  char idText[32];
  LuaForKiv::FormatHex(CObjectId("Rider").ToUInt64(), idText);
  struct Case {
    const char* path;
    std::string text;
  } cases[] = {
      {"Name", "Start"},
      {"Small", "-5"},
      {"Mid", "-300"},
      {"Byte", "200"},
      {"Flag", "false"},
      {"Big", "12345678901234"},
      {"Position", "[1.000000, 2.000000, 3.000000]"},
      {"Plane", "[4.000000, 3.000000, 2.000000, 1.000000]"},
      {"Id", idText},
      {"Inner", "6153737367135073092"},  // the first 8 bytes as a KIV.Int64
      {"Tiny", "7"},                     // never more bytes than the element has
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(std::string("Metadata.query('LuaTest.Record/") + c.path + "', 0)"), c.text) << c.path;
  }
  // The printed digits alone could come from a plain number. Equal metatables show that the value
  // has the type made by Gmath.UInt64.
  EXPECT_EQ(Eval("getmetatable(Metadata.query('LuaTest.Record/Big', 0)) == getmetatable(Gmath.UInt64(1))"), "true");
  EXPECT_EQ(Eval("Metadata.query('LuaTest.Record/Matrix')"), "error: Metadata Query: Unsupported type");
  EXPECT_EQ(Eval("table.concat(Metadata.query('LuaTest.Record/Color', 0), ',')"), "1,2,3,4");
}

TEST_F(LuaMetadataTest, SetWritesEachResultFromItsArgument) {
  // Values start at the second argument, and result i takes argument i + 2: reals[0] gets 1 and
  // reals[1] gets 2.
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Reals', 1, 2)"), "");
  EXPECT_EQ(m_record.reals[0], 1.0f);
  EXPECT_EQ(m_record.reals[1], 2.0f);
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Color', {255, 0, 0, 255})"), "");
  EXPECT_EQ(std::memcmp(m_record.color, "\xFF\x00\x00\xFF", 4), 0);
  EXPECT_EQ(Eval("table.concat(Metadata.query('LuaTest.Record/Color', 0), ',')"), "255,0,0,255");
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Color', 'red')"), "");
  EXPECT_EQ(m_record.color[0], 255) << "a colour takes only a table";

  // Lua reads \233 as the single byte 0xE9, which becomes the one character U+00E9. The wide
  // string therefore has length 4, and the query below turns it back into the same byte.
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Name', 'Finish') Metadata.set('LuaTest.Record/Wide', 'Caf\\233')"), "");
  EXPECT_STREQ(m_record.name.c_str(), "Finish");
  EXPECT_EQ(m_record.wide.Length(), 4);
  EXPECT_EQ(m_record.wide.c_str()[3], u'\u00E9');
  EXPECT_EQ(Eval("Metadata.query('LuaTest.Record/Wide', 0) == 'Caf\\233'"), "true");
  // 385 is 0x181, whose low byte 0x81 is -127 as a signed value. 70000 is 0x11170, which leaves
  // 0x1170, or 4464.
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Small', 385) Metadata.set('LuaTest.Record/Mid', 70000)"
                 "Metadata.set('LuaTest.Record/Flag', 0) Metadata.set('LuaTest.Record/Ints', 1, 2, 3)"),
            "");
  EXPECT_EQ(m_record.small, static_cast<KIV::GInt8>(385 & 0xFF)) << "low 8 bits";
  EXPECT_EQ(m_record.mid, static_cast<KIV::GInt16>(70000 & 0xFFFF));
  EXPECT_TRUE(m_record.flag) << "0 is true to Lua";
  EXPECT_EQ(m_record.ints[2], 3);
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Position', Gmath.Vec3(7, 8, 9))"), "");
  EXPECT_EQ(m_record.position[2], 9.0f);
  ASSERT_EQ(Exec("Metadata.set('LuaTest.Record/Plane', Gmath.Vec4(0, 0, 1, 5))"), "");
  EXPECT_EQ(m_record.plane[3], 5.0f);

  // Errors: nothing written, whatever came first.
  EXPECT_NE(Exec("Metadata.set('LuaTest.Record/Ints', 7, 8)").find("bad argument #4"), std::string::npos);
  EXPECT_EQ(m_record.ints[0], 1) << "checked before any is written";
  EXPECT_NE(Exec("Metadata.set('LuaTest.Record/Position', Gmath.Vec4(1, 1, 1, 1))").find("bad argument #2"),
            std::string::npos);
  // Big and Id can be queried, as the conversion test shows, but set refuses their types.
  EXPECT_EQ(Exec("Metadata.set('LuaTest.Record/Big', 1)"), "Unsupported type");
  EXPECT_EQ(Exec("Metadata.set('LuaTest.Record/Id', 'x')"), "Unsupported type");
  EXPECT_EQ(Exec("Metadata.set('LuaTest.Record/Matrix', 1)"), "Unsupported type");
  EXPECT_EQ(Exec("Metadata.set('LuaTest.Record/Ints[', 1)"), "") << "a query that does not parse is ignored";
  // Flag is true at this point from the earlier set with 0, so the false checked next must come
  // from this call.
  EXPECT_EQ(Exec("Metadata.set('LuaTest.Record/Flag')"), "") << "a missing boolean is false";
  EXPECT_FALSE(m_record.flag);
}

}  // namespace
