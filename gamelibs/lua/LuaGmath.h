#pragma once
// The engine's value types for scripts: the "Gmath" library (vectors, 64-bit integers) and the global
// hash functions, with the push and test helpers the other bindings share.
//
// Every value is a full userdata whose metatable is registered under a fixed name, made once per
// state. Script numbers cross the bindings as 32-bit floats. A "KIV.Vector4" block is 15 bytes
// longer than its vector, which sits at the first 16-byte boundary inside it.
//
// Every failure is a Lua error raised in the calling script (Lua is built as C++ here, so errors
// unwind through these functions).
#include "kiv/core/Types.h"

struct lua_State;

namespace LuaForKiv {

inline constexpr const char* kVector3Meta = "KIV.Vector3";
inline constexpr const char* kVector4Meta = "KIV.Vector4";
inline constexpr const char* kInt64Meta = "KIV.Int64";
inline constexpr const char* kUInt64Meta = "KIV.UInt64";

// Pushes the "Gmath" table (a lua_CFunction); also makes the four metatables and the globals
// "hash32" and "hash64".
int OpenGmath(lua_State* L);
// Makes the four metatables when missing (libraries that hand out these values call it).
void RegisterGmathMeta(lua_State* L);
// The state's main thread: callbacks that run later call into it, never into a coroutine that
// may be gone by then.
lua_State* MainThread(lua_State* L);
// Opens a library as the global `name` (the table is not left on the stack).
void OpenLibrary(lua_State* L, const char* name, int (*open)(lua_State*));

void PushVector3(lua_State* L, float x, float y, float z);
void PushVector4(lua_State* L, float x, float y, float z, float w);
void PushInt64(lua_State* L, KIV::int64 value);
void PushUInt64(lua_State* L, KIV::uint64 value);
// A 64-bit identifier as its upper-case hexadecimal text (no leading zeros).
void PushHash64(lua_State* L, KIV::uint64 value);

// The components of the vector at index, or null when the value is something else.
float* TestVector3(lua_State* L, int index);
float* TestVector4(lua_State* L, int index);
// The same, raising Lua's bad-argument error for anything else.
float* CheckVector3(lua_State* L, int index);
float* CheckVector4(lua_State* L, int index);
// The bits of a "KIV.UInt64" (or "KIV.Int64") at index, or null.
KIV::uint64* TestUInt64(lua_State* L, int index);
KIV::int64* TestInt64(lua_State* L, int index);
KIV::uint64* CheckUInt64(lua_State* L, int index);

// The number at index as the bindings receive it (a 32-bit float); bad-argument error otherwise.
float CheckFloat(lua_State* L, int index);
// A double narrowed to float without leaving the float range undefined (beyond it: infinity).
float NarrowToFloat(double value);
// Truncated towards zero; NaN gives 0 and values beyond the range the nearest end.
KIV::int64 TruncateToInt64(double value);

// The 64-bit value of a script value: numbers, strings of decimal digits, either 64-bit userdata;
// anything else raises "Invalid conversion ".
KIV::int64 ToInt64(lua_State* L, int index);
KIV::uint64 ToUInt64(lua_State* L, int index);

// Decimal and upper-case hexadecimal text of 64 bits into out (at least 32 characters).
void FormatDecimal(KIV::uint64 value, bool negative, char* out);
void FormatHex(KIV::uint64 value, char* out);

}  // namespace LuaForKiv
