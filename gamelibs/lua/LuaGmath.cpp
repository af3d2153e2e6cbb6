/*
 * Gives scripts float vectors, 64-bit integers and hashes as userdata told apart by their
 * metatables, along with conversions and state helpers for C++ callers. RegisterGmathMeta has to
 * run before a value is pushed, or it carries no metatable and later checks reject it. Vector
 * arithmetic makes new userdata, while element writes and normalize change the vector in place.
 * Vector components pass through CheckFloat, and integers accept numbers, digit strings or either
 * integer userdata.
 */
#include "gamelibs/lua/LuaGmath.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "kiv/core/Hash.h"

namespace LuaForKiv {

namespace {

// Room for four floats plus the largest shift that alignment can need: 16 + 15 = 31 bytes.
constexpr size_t kVector4Block = 4 * sizeof(float) + 15;

// Rounds up to the next multiple of 16. A block at 0x1008 gives 0x1017 before masking and 0x1010
// after, a shift of 8, so the floats end 24 bytes into the 31. Lua does not move a userdata, so
// later calls find the same place.
float* AlignVector4(void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  return reinterpret_cast<float*>((address + 15u) & ~static_cast<std::uintptr_t>(15u));
}

// Leaves the new userdata on top of the stack with its floats unset; the caller must write every
// component. Allocation may run the collector, but operands are still on the stack and so stay
// valid.
float* NewVector(lua_State* L, int components) {
  if (components == 4) {
    float* v = AlignVector4(lua_newuserdata(L, kVector4Block));
    luaL_setmetatable(L, kVector4Meta);
    return v;
  }
  auto* v = static_cast<float*>(lua_newuserdata(L, 3 * sizeof(float)));
  luaL_setmetatable(L, kVector3Meta);
  return v;
}

float* CheckVector(lua_State* L, int index, int components) {
  return components == 4 ? CheckVector4(L, index) : CheckVector3(L, index);
}
float* TestVector(lua_State* L, int index, int components) {
  return components == 4 ? TestVector4(L, index) : TestVector3(L, index);
}

// ---- vector metamethods, over 3 or 4 components

template <int N>
int VectorAdd(lua_State* L) {
  const float* a = CheckVector(L, 1, N);
  const float* b = CheckVector(L, 2, N);
  float* r = NewVector(L, N);
  for (int i = 0; i < N; ++i) r[i] = a[i] + b[i];
  return 1;
}

template <int N>
int VectorSub(lua_State* L) {
  const float* a = CheckVector(L, 1, N);
  const float* b = CheckVector(L, 2, N);
  float* r = NewVector(L, N);
  for (int i = 0; i < N; ++i) r[i] = a[i] - b[i];
  return 1;
}

template <int N>
int VectorMul(lua_State* L) {
  // The vector has to be on the left: v * 2 scales it, while 2 * v arrives with the number first
  // and is an argument error.
  const float* a = CheckVector(L, 1, N);
  // Two vectors multiply component by component, which is not the dot product; that is a separate
  // library function.
  if (const float* b = TestVector(L, 2, N)) {
    float* r = NewVector(L, N);
    for (int i = 0; i < N; ++i) r[i] = a[i] * b[i];
    return 1;
  }
  const float s = CheckFloat(L, 2);
  float* r = NewVector(L, N);
  for (int i = 0; i < N; ++i) r[i] = a[i] * s;
  return 1;
}

template <int N>
int VectorIndex(lua_State* L) {
  const float* v = CheckVector(L, 1, N);
  // Indices start at 1 and lose their fraction: 1.9 reads the first component, 0.5 becomes 0 and
  // gives nil. A key that is no number, as in v.x, raises an error.
  const KIV::int64 key = TruncateToInt64(CheckFloat(L, 2));
  if (key < 1 || key > N) {
    lua_pushnil(L);
  } else {
    lua_pushnumber(L, v[key - 1]);
  }
  return 1;
}

template <int N>
int VectorNewIndex(lua_State* L) {
  // Writes into the existing userdata, so every variable that refers to this vector sees the
  // change.
  float* v = CheckVector(L, 1, N);
  // Both vector kinds report with the same text.
  if (lua_type(L, 2) != LUA_TNUMBER) return luaL_error(L, "Can't write on KIV::Vector3 table");
  const KIV::int64 key = TruncateToInt64(CheckFloat(L, 2));
  // Reading past the end gives nil, but writing there is an error, so the value is not silently
  // lost.
  if (key < 1 || key > N) return luaL_error(L, "Out of range");
  v[key - 1] = CheckFloat(L, 3);
  return 0;
}

// printf's "%f", which lua_pushfstring does not have.
int Vector3ToString(lua_State* L) {
  const float* v = CheckVector3(L, 1);
  // The longest float text has a sign, 39 digits, a point and 6 decimals, 47 characters. Three of
  // them with brackets, separators and terminator need 148.
  char text[160];
  std::snprintf(text, sizeof text, "[%f, %f, %f]", static_cast<double>(v[0]), static_cast<double>(v[1]),
                static_cast<double>(v[2]));
  lua_pushstring(L, text);
  return 1;
}

int Vector4ToString(lua_State* L) {
  const float* v = CheckVector4(L, 1);
  // Four such numbers need 188 characters, and brackets, separators and terminator bring that to
  // 197.
  char text[200];
  std::snprintf(text, sizeof text, "[%f, %f, %f, %f]", static_cast<double>(v[0]), static_cast<double>(v[1]),
                static_cast<double>(v[2]), static_cast<double>(v[3]));
  lua_pushstring(L, text);
  return 1;
}

// ---- 64-bit integers

// The 64 bits of either integer userdata at index, or null.
const KIV::uint64* TestBits(lua_State* L, int index) {
  if (KIV::uint64* u = TestUInt64(L, index)) return u;
  // The bits are taken unchanged, so an Int64 of -1 reads as 2^64 - 1.
  if (KIV::int64* s = TestInt64(L, index)) return reinterpret_cast<const KIV::uint64*>(s);
  return nullptr;
}

// Both sides must be Int64; an Int64 and a UInt64 with the same bits compare as unequal.
int Int64Eq(lua_State* L) {
  const KIV::int64* a = TestInt64(L, 1);
  const KIV::int64* b = TestInt64(L, 2);
  lua_pushboolean(L, a != nullptr && b != nullptr && *a == *b);
  return 1;
}

int UInt64Eq(lua_State* L) {
  const KIV::uint64* a = TestUInt64(L, 1);
  const KIV::uint64* b = TestUInt64(L, 2);
  lua_pushboolean(L, a != nullptr && b != nullptr && *a == *b);
  return 1;
}

int Int64ToString(lua_State* L) {
  const KIV::int64 value = *static_cast<KIV::int64*>(luaL_checkudata(L, 1, kInt64Meta));
  char text[32];
  const bool negative = value < 0;
  // The magnitude through unsigned arithmetic, so the smallest value has one too.
  const KIV::uint64 magnitude = negative ? 0u - static_cast<KIV::uint64>(value) : static_cast<KIV::uint64>(value);
  FormatDecimal(magnitude, negative, text);
  lua_pushstring(L, text);
  return 1;
}

int UInt64ToString(lua_State* L) {
  const KIV::uint64 value = *CheckUInt64(L, 1);
  char text[32];
  FormatDecimal(value, false, text);
  lua_pushstring(L, text);
  return 1;
}

int IntegerToHex(lua_State* L) {
  // Either integer kind is accepted, and a negative one shows its two's complement: -1 gives
  // sixteen F digits.
  const KIV::uint64* bits = TestBits(L, 1);
  if (bits == nullptr) return luaL_argerror(L, 1, "KIV.UInt64 or KIV.Int64 expected");
  char text[32];
  FormatHex(*bits, text);
  lua_pushstring(L, text);
  return 1;
}

int IntegerGc(lua_State*) { return 0; }

// Digits accumulated modulo 2^64 after leading blanks (and, when signed, one '-').
KIV::uint64 ParseDigits(const char* text, bool allowSign, bool& negative) {
  negative = false;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
  if (allowSign && *text == '-') {
    negative = true;
    ++text;
  }
  KIV::uint64 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<KIV::uint64>(*text - '0');
  return value;
}

// ---- library functions

int LuaVec3(lua_State* L) {
  // With a Vec4 as first argument the fourth component is dropped and further arguments are
  // ignored; otherwise three numbers are required.
  if (const float* v4 = TestVector4(L, 1)) {
    float* r = NewVector(L, 3);
    std::memcpy(r, v4, 3 * sizeof(float));
    return 1;
  }
  const float x = CheckFloat(L, 1), y = CheckFloat(L, 2), z = CheckFloat(L, 3);
  PushVector3(L, x, y, z);
  return 1;
}

int LuaVec4(lua_State* L) {
  const float x = CheckFloat(L, 1), y = CheckFloat(L, 2), z = CheckFloat(L, 3), w = CheckFloat(L, 4);
  PushVector4(L, x, y, z, w);
  return 1;
}

int LuaInt64(lua_State* L) {
  PushInt64(L, ToInt64(L, 1));
  return 1;
}

int LuaUInt64(lua_State* L) {
  PushUInt64(L, ToUInt64(L, 1));
  return 1;
}

int LuaDot(lua_State* L) {
  const float* a = CheckVector3(L, 1);
  const float* b = CheckVector3(L, 2);
  lua_pushnumber(L, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
  return 1;
}

int LuaCross(lua_State* L) {
  const float* a = CheckVector3(L, 1);
  const float* b = CheckVector3(L, 2);
  // The order of the operands sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
  // gives (0,0,-1).
  PushVector3(L, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
  return 1;
}

// The squared length, for three components only; comparing squared lengths avoids the square root.
float Length2(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// Changes its argument and returns nothing, so scripts go on using the same variable. (3,4,0) has
// length 5 and becomes (0.6, 0.8, 0).
int LuaNormalize(lua_State* L) {
  float* v = CheckVector3(L, 1);
  const float length = std::sqrt(Length2(v));
  // A zero vector has no direction: it stays as it is rather than turning into NaNs.
  if (length > 0.0f) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
  return 0;
}

int LuaLength(lua_State* L) {
  lua_pushnumber(L, std::sqrt(Length2(CheckVector3(L, 1))));
  return 1;
}

int LuaLength2(lua_State* L) {
  lua_pushnumber(L, Length2(CheckVector3(L, 1)));
  return 1;
}

int LuaHash32(lua_State* L) {
  // Even the 32-bit hash is pushed as a UInt64 userdata, so it compares with other UInt64 values
  // and not with plain Lua numbers.
  PushUInt64(L, KIV::Hash32(luaL_checkstring(L, 1)));
  return 1;
}

int LuaHash64(lua_State* L) {
  PushUInt64(L, KIV::Hash64(luaL_checkstring(L, 1)));
  return 1;
}

void MakeVectorMeta(lua_State* L, const char* name, lua_CFunction add, lua_CFunction sub, lua_CFunction mul,
                    lua_CFunction index, lua_CFunction newIndex, lua_CFunction toString) {
  if (luaL_newmetatable(L, name) != 0) {
    // __index is a function here, so a vector has no named methods; its operations are library
    // functions.
    const luaL_Reg fields[] = {{"__add", add},           {"__sub", sub},
                               {"__mul", mul},           {"__index", index},
                               {"__newindex", newIndex}, {"__tostring", toString},
                               {nullptr, nullptr}};
    luaL_setfuncs(L, fields, 0);
  }
  lua_pop(L, 1);
}

void MakeIntegerMeta(lua_State* L, const char* name, lua_CFunction eq, lua_CFunction toString) {
  if (luaL_newmetatable(L, name) != 0) {
    const luaL_Reg fields[] = {
        {"__eq", eq}, {"__tostring", toString}, {"__gc", IntegerGc}, {"tohex", IntegerToHex}, {nullptr, nullptr}};
    luaL_setfuncs(L, fields, 0);
    // As its own __index the metatable also serves method calls, which makes value:tohex() work.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
}

}  // namespace

// Converting a double outside float's range is undefined in C++, so such values become infinities
// first: 1e39 gives +infinity. NaN fails both comparisons and passes through as NaN.
float NarrowToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Guards a cast that is undefined for NaN and for values out of range. Inside the range the
// fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
KIV::int64 TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; everything at or beyond it is out of range.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<KIV::int64>::max();
  // The test is strict because -2^63 itself fits and can be cast.
  if (value < -kLimit) return std::numeric_limits<KIV::int64>::min();
  return static_cast<KIV::int64>(value);
}

float CheckFloat(lua_State* L, int index) { return NarrowToFloat(luaL_checknumber(L, index)); }

// Writes no more than 22 characters: a sign, 20 digits and the terminator, so out must have room
// for them. The sign is the caller's, and value is the magnitude.
void FormatDecimal(KIV::uint64 value, bool negative, char* out) {
  char digits[32];
  int n = 0;
  // Digits come out lowest first, 305 as 5, 0, 3, and are copied back in reverse. The do loop runs
  // once even for 0, which gives "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10u);
    value /= 10u;
  } while (value != 0);
  int at = 0;
  if (negative) out[at++] = '-';
  while (n > 0) out[at++] = digits[--n];
  out[at] = '\0';
}

// Upper case with no prefix or padding: 255 gives "FF" and 0 gives "0". At most 16 digits and a
// terminator are written.
void FormatHex(KIV::uint64 value, char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  char digits[32];
  int n = 0;
  do {
    digits[n++] = kDigits[value & 0xFu];
    value >>= 4;
  } while (value != 0);
  int at = 0;
  while (n > 0) out[at++] = digits[--n];
  out[at] = '\0';
}

void PushVector3(lua_State* L, float x, float y, float z) {
  float* v = NewVector(L, 3);
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void PushVector4(lua_State* L, float x, float y, float z, float w) {
  float* v = NewVector(L, 4);
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

void PushInt64(lua_State* L, KIV::int64 value) {
  *static_cast<KIV::int64*>(lua_newuserdata(L, sizeof(KIV::int64))) = value;
  luaL_setmetatable(L, kInt64Meta);
}

void PushUInt64(lua_State* L, KIV::uint64 value) {
  *static_cast<KIV::uint64*>(lua_newuserdata(L, sizeof(KIV::uint64))) = value;
  luaL_setmetatable(L, kUInt64Meta);
}

// Pushes text, not a UInt64 userdata, so the result is a plain Lua string.
void PushHash64(lua_State* L, KIV::uint64 value) {
  char text[32];
  FormatHex(value, text);
  lua_pushstring(L, text);
}

float* TestVector3(lua_State* L, int index) { return static_cast<float*>(luaL_testudata(L, index, kVector3Meta)); }

// The floats may start up to 15 bytes into the block, so a Vec4 has to be read through here or
// CheckVector4, not from the raw userdata address.
float* TestVector4(lua_State* L, int index) {
  void* block = luaL_testudata(L, index, kVector4Meta);
  return block != nullptr ? AlignVector4(block) : nullptr;
}

float* CheckVector3(lua_State* L, int index) { return static_cast<float*>(luaL_checkudata(L, index, kVector3Meta)); }

float* CheckVector4(lua_State* L, int index) { return AlignVector4(luaL_checkudata(L, index, kVector4Meta)); }

KIV::uint64* TestUInt64(lua_State* L, int index) {
  return static_cast<KIV::uint64*>(luaL_testudata(L, index, kUInt64Meta));
}

KIV::int64* TestInt64(lua_State* L, int index) {
  return static_cast<KIV::int64*>(luaL_testudata(L, index, kInt64Meta));
}

KIV::uint64* CheckUInt64(lua_State* L, int index) {
  return static_cast<KIV::uint64*>(luaL_checkudata(L, index, kUInt64Meta));
}

KIV::int64 ToInt64(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNUMBER:
      // Numbers are rounded to float first, so integers above 2^24 can change: 16777217 becomes
      // 16777216. Passing digits as a string keeps all 64 bits.
      return TruncateToInt64(NarrowToFloat(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      bool negative = false;
      const KIV::uint64 magnitude = ParseDigits(lua_tostring(L, index), true, negative);
      // Negation is done on the unsigned value, where wrapping is well defined; "-5" becomes 2^64
      // - 5, which is -5 as signed.
      return static_cast<KIV::int64>(negative ? 0u - magnitude : magnitude);
    }
    case LUA_TUSERDATA:
      if (const KIV::uint64* bits = TestBits(L, index)) return static_cast<KIV::int64>(*bits);
      break;
    default:
      break;
  }
  // luaL_error does not return; the return statement only satisfies the compiler.
  return luaL_error(L, "Invalid conversion ");
}

KIV::uint64 ToUInt64(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNUMBER:
      return lua_tounsigned(L, index);
    case LUA_TSTRING: {
      bool negative = false;
      // No sign is accepted, so negative stays false and is not looked at.
      return ParseDigits(lua_tostring(L, index), false, negative);
    }
    case LUA_TUSERDATA:
      if (const KIV::uint64* bits = TestBits(L, index)) return *bits;
      break;
    default:
      break;
  }
  return static_cast<KIV::uint64>(luaL_error(L, "Invalid conversion "));
}

void RegisterGmathMeta(lua_State* L) {
  MakeVectorMeta(L, kVector3Meta, VectorAdd<3>, VectorSub<3>, VectorMul<3>, VectorIndex<3>, VectorNewIndex<3>,
                 Vector3ToString);
  MakeVectorMeta(L, kVector4Meta, VectorAdd<4>, VectorSub<4>, VectorMul<4>, VectorIndex<4>, VectorNewIndex<4>,
                 Vector4ToString);
  MakeIntegerMeta(L, kInt64Meta, Int64Eq, Int64ToString);
  MakeIntegerMeta(L, kUInt64Meta, UInt64Eq, UInt64ToString);
}

int OpenGmath(lua_State* L) {
  // Comes before the functions are handed out, because their results need the metatables.
  RegisterGmathMeta(L);
  // The two hash functions become globals, while the others go into the table this opener returns.
  lua_register(L, "hash32", LuaHash32);
  lua_register(L, "hash64", LuaHash64);

  const luaL_Reg functions[] = {{"Vec3", LuaVec3},       {"Vec4", LuaVec4},         {"Int64", LuaInt64},
                                {"UInt64", LuaUInt64},   {"dot", LuaDot},           {"cross", LuaCross},
                                {"normalize", LuaNormalize}, {"length", LuaLength}, {"length2", LuaLength2},
                                {nullptr, nullptr}};
  lua_createtable(L, 0, 9);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

// A coroutine can be collected while the state lives on, so code that keeps a lua_State for later
// calls should keep this one. L is the fallback when the registry slot holds no thread.
lua_State* MainThread(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  return main != nullptr ? main : L;
}

void OpenLibrary(lua_State* L, const char* name, int (*open)(lua_State*)) {
  // The 1 also stores the library in a global of that name. luaL_requiref leaves a copy of it on
  // the stack, which is popped to keep the caller's stack level.
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

}  // namespace LuaForKiv
