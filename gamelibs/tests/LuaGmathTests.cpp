// The "Gmath" library: vectors, 64-bit integers and the hash globals, run through real Lua.
#include <cstdint>
#include <string>

#include "gamelibs/tests/LuaTestSupport.h"
#include "kiv/core/Hash.h"

namespace {

using luatest::LuaStateTest;
using GmathTest = LuaStateTest;

// Each row is run as a script expression and its result compared as text, so range ends, wrapping
// and signs show exactly. Numbers pass through a float first: 16777217 is 2^24 + 1, which a float
// cannot hold, and becomes 16777216. Digit strings do not take that path, which is how the full
// 64-bit range can be reached.
TEST_F(GmathTest, IntegerConversionsAndTheirTexts) {
  struct Case {
    const char* expression;
    const char* text;
  } cases[] = {
      {"Gmath.Int64('-42')", "-42"},
      {"Gmath.Int64('  17abc')", "17"},
      {"Gmath.UInt64('12:5')", "12"},
      {"Gmath.Int64('abc')", "0"},
      {"Gmath.UInt64('-5')", "0"},  // no sign for the unsigned kind
      {"Gmath.Int64(16777217)", "16777216"},  // the bindings see a float
      {"Gmath.Int64(3.9)", "3"},
      {"Gmath.Int64(-3.9)", "-3"},
      {"Gmath.Int64(1e30)", "9223372036854775807"},  // beyond the range: the nearest end
      {"Gmath.UInt64(4294967296)", "0"},            // Lua's 32-bit unsigned conversion
      {"Gmath.UInt64(7.9)", "8"},  // Lua's conversion rounds
      {"Gmath.Int64('-9223372036854775808')", "-9223372036854775808"},
      {"Gmath.UInt64('18446744073709551617')", "1"},  // digits wrap modulo 2^64
      {"Gmath.Int64(Gmath.UInt64('18446744073709551615'))", "-1"},
      {"Gmath.UInt64(Gmath.Int64(-2))", "18446744073709551614"},
      {"Gmath.UInt64(255):tohex()", "FF"},
      {"Gmath.UInt64(0):tohex()", "0"},
      {"Gmath.Int64(-1):tohex()", "FFFFFFFFFFFFFFFF"},
      {"Gmath.UInt64(5) == Gmath.UInt64(5)", "true"},
      {"Gmath.UInt64(5) == Gmath.UInt64(6)", "false"},
      {"Gmath.Int64(5) == Gmath.UInt64(5)", "false"},
      {"Gmath.Int64(-7) == Gmath.Int64('-7')", "true"},
  };
  // The expression is the failure message, since all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.text) << c.expression;

  // A table, a boolean, a missing argument and a vector all give the same message; its trailing
  // space is part of the comparison.
  for (const char* bad : {"Gmath.Int64({})", "Gmath.UInt64(true)", "Gmath.Int64()", "Gmath.UInt64(Gmath.Vec3(1,2,3))"}) {
    EXPECT_EQ(Eval(bad), "error: Invalid conversion ") << bad;
  }
}

// The expected texts come from the C++ hashes printed as unsigned decimals, so a hash with its top
// bit set must not reach the script as a negative number or lose digits in a float.
TEST_F(GmathTest, HashesAreUnsignedIdentifiers) {
  EXPECT_EQ(Eval("hash32('Rider')"), std::to_string(KIV::Hash32("Rider")));
  EXPECT_EQ(Eval("hash64('Rider')"), std::to_string(KIV::Hash64("Rider")));
  char hex[32];
  LuaForKiv::FormatHex(KIV::Hash64("Rider"), hex);
  EXPECT_EQ(Eval("hash64('Rider'):tohex()"), hex);
  EXPECT_EQ(Eval("Gmath.hash32"), "nil") << "globals, not fields of the library";
  // Only a result that begins with "error" has it at position 0, so any hash text passes.
  EXPECT_NE(Eval("hash64(1)").find("error"), 0u) << "numbers convert to their text";
  // rfind with position 0 looks at the start of the string alone: 0 means the message has this
  // prefix, whatever follows.
  EXPECT_EQ(Eval("hash64({})").rfind("error: bad argument #1", 0), 0u);

  // PushHash64 gives the identifier's text, not a userdata.
  LuaForKiv::PushHash64(L, 0xABCull);
  EXPECT_STREQ(lua_tostring(L, -1), "ABC");
  lua_settop(L, 0);
}

// Reading and writing differ on a bad key. A numeric index outside the vector reads as nil but
// raises an error when written, and a key that is no number is an error both ways.
TEST_F(GmathTest, VectorIndexingAndItsErrors) {
  ASSERT_EQ(Exec("v = Gmath.Vec3(1, 2, 3)"), "");
  EXPECT_EQ(Eval("v[1] .. ',' .. v[2] .. ',' .. v[3]"), "1,2,3");
  EXPECT_EQ(Eval("v[0]"), "nil");
  EXPECT_EQ(Eval("v[4]"), "nil");
  EXPECT_EQ(Eval("v.x").rfind("error: bad argument #2", 0), 0u);
  EXPECT_EQ(Exec("v[4] = 1"), "Out of range");
  EXPECT_EQ(Exec("v.x = 1"), "Can't write on KIV::Vector3 table");
  EXPECT_EQ(Eval("v"), "[1.000000, 2.000000, 3.000000]") << "errors leave the vector unchanged";
  // 9.5 has an exact float form, so it reads back as the same text.
  ASSERT_EQ(Exec("v[2] = 9.5"), "");
  EXPECT_EQ(Eval("v[2]"), "9.5");

  ASSERT_EQ(Exec("w = Gmath.Vec4(1, 2, 3, 4)"), "");
  EXPECT_EQ(Eval("w[4]"), "4");
  EXPECT_EQ(Eval("w[5]"), "nil");
  EXPECT_EQ(Exec("w[5] = 1"), "Out of range");
  // The four-component vector reports this error with the Vector3 name too, so scripts see one
  // text for both kinds.
  EXPECT_EQ(Exec("w.w = 1"), "Can't write on KIV::Vector3 table");
  EXPECT_EQ(Eval("w"), "[1.000000, 2.000000, 3.000000, 4.000000]");
  EXPECT_EQ(Eval("Gmath.Vec3(w)"), "[1.000000, 2.000000, 3.000000]") << "w is ignored";
}

TEST_F(GmathTest, VectorArithmetic) {
  struct Case {
    const char* expression;
    const char* text;
  } cases[] = {
      {"Gmath.Vec3(1, 2, 3) + Gmath.Vec3(10, 20, 30)", "[11.000000, 22.000000, 33.000000]"},
      {"Gmath.Vec3(1, 2, 3) - Gmath.Vec3(1, 1, 1)", "[0.000000, 1.000000, 2.000000]"},
      {"Gmath.Vec3(1, 2, 3) * 2", "[2.000000, 4.000000, 6.000000]"},
      {"Gmath.Vec3(1, 2, 3) * Gmath.Vec3(2, 3, 4)", "[2.000000, 6.000000, 12.000000]"},
      {"Gmath.Vec4(1, 2, 3, 4) * Gmath.Vec4(2, 2, 2, 0.5)", "[2.000000, 4.000000, 6.000000, 2.000000]"},
      {"Gmath.Vec4(1, 2, 3, 4) - Gmath.Vec4(1, 2, 3, 4)", "[0.000000, 0.000000, 0.000000, 0.000000]"},
      {"Gmath.dot(Gmath.Vec3(1, 2, 3), Gmath.Vec3(4, 5, 6))", "32"},
      {"Gmath.cross(Gmath.Vec3(1, 0, 0), Gmath.Vec3(0, 1, 0))", "[0.000000, 0.000000, 1.000000]"},
      {"Gmath.length(Gmath.Vec3(3, 4, 0))", "5"},
      {"Gmath.length2(Gmath.Vec3(3, 4, 0))", "25"},
  };
  // The inputs give results that print exactly, such as 1*4 + 2*5 + 3*6 = 32 for the dot product
  // and 3*3 + 4*4 = 25 for the squared length.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.text) << c.expression;

  // Lua finds the vector's multiplication through the right operand but keeps the operand order,
  // so the number arrives as argument 1, where a vector is required.
  EXPECT_EQ(Eval("2 * Gmath.Vec3(1, 2, 3)").rfind("error: bad argument #1", 0), 0u);
  // Here the left operand's addition is chosen, and the four-component vector fails as its
  // argument 2. The two vector kinds never mix.
  EXPECT_EQ(Eval("Gmath.Vec3(1, 2, 3) + Gmath.Vec4(1, 2, 3, 4)").rfind("error: bad argument #2", 0), 0u);
  EXPECT_EQ(Eval("Gmath.dot(Gmath.Vec4(1, 2, 3, 4), Gmath.Vec3(1, 2, 3))").rfind("error: bad argument #1", 0), 0u);

  // The length of (0, 3, 4) is 5, which gives 0/5, 3/5 and 4/5. A script must keep using its own
  // variable, because the call returns nothing to assign.
  EXPECT_EQ(Results("v = Gmath.Vec3(0, 3, 4) return Gmath.normalize(v)"), 0) << "no result";
  EXPECT_EQ(Eval("v"), "[0.000000, 0.600000, 0.800000]") << "changed in place";
  ASSERT_EQ(Exec("z = Gmath.Vec3(0, 0, 0) Gmath.normalize(z)"), "");
  EXPECT_EQ(Eval("z"), "[0.000000, 0.000000, 0.000000]") << "a zero vector stays";
}

TEST_F(GmathTest, HelpersShareTheMetatablesAndAlignVector4) {
  // The vectors stay on the stack, so none is collected and each has its own address. Lua does not
  // promise 16-byte alignment for userdata, so one aligned address could be luck. Sixteen pushes
  // fit in the 20 slots Lua grants; a much higher count would need lua_checkstack.
  for (int i = 0; i < 16; ++i) {
    LuaForKiv::PushVector4(L, 1.0f, 2.0f, 3.0f, static_cast<float>(i));
    const float* v = LuaForKiv::TestVector4(L, -1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v) % 16u, 0u);
    EXPECT_EQ(v[3], static_cast<float>(i));
    EXPECT_EQ(LuaForKiv::TestVector3(L, -1), nullptr);
  }
  lua_settop(L, 0);
  LuaForKiv::PushInt64(L, -5);
  // The check goes by the kind of the userdata, not by its bits: a signed value is refused as
  // unsigned.
  EXPECT_EQ(LuaForKiv::TestUInt64(L, -1), nullptr);
  ASSERT_NE(LuaForKiv::TestInt64(L, -1), nullptr);
  EXPECT_EQ(*LuaForKiv::TestInt64(L, -1), -5);
  lua_settop(L, 0);

  // Opening again reuses the metatables: values made before stay of the same type.
  ASSERT_EQ(Exec("old = Gmath.Vec3(1, 1, 1)"), "");
  // With new metatables, the value in "old" would keep the former one and fail the type check in
  // the addition below.
  LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
  EXPECT_EQ(Eval("old + Gmath.Vec3(1, 1, 1)"), "[2.000000, 2.000000, 2.000000]");
}

}  // namespace
