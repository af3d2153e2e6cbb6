/*
 * Runs metadata queries for scripts and converts the matched memory to and from Lua values.
 * RunQuery parses and executes the text in argument 1, KindOf turns the result's property into a
 * ValueKind, and PushValue or AssignValue converts by that kind. The kind is worked out once per
 * call and applied to every result. Writing goes over the results twice, first to check the
 * arguments and then to store them. Nothing is kept between calls, so each one parses its query
 * again.
 */
#include "gamelibs/lua/LuaMetadata.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

#include "gamelibs/lua/LuaGmath.h"
#include "genericlib/CObjectId.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

namespace LuaForKiv {

namespace {

using KIV::Metadata::MetadataTypeHandler;

// Selects the conversion for a whole result set. A kUntyped value can be read as raw bits but not
// written, while kOther makes both query and set raise an error.
enum class ValueKind {
  kString,
  kWideString,
  kInt8,
  kInt16,
  kInt,
  kUInt8,
  kUInt64,
  kBool,
  kReal,
  kVector3,
  kVector4,
  kObjectId,
  kColor,
  kUntyped,  // a property without a type handler
  kOther,
};

// Handlers are singletons: a property's type is the handler it points to.
ValueKind KindOf(const KIV::Metadata::Property* property) {
  // A missing property and a property without a handler both end up as kUntyped.
  const KIV::Metadata::Type* type = property != nullptr ? property->GetTypeHandler() : nullptr;
  if (type == nullptr) return ValueKind::kUntyped;
  if (type == MetadataTypeHandler<KIV::GString>::Instance()) return ValueKind::kString;
  if (type == MetadataTypeHandler<KIV::GWString>::Instance()) return ValueKind::kWideString;
  if (type == MetadataTypeHandler<KIV::GInt8>::Instance()) return ValueKind::kInt8;
  if (type == MetadataTypeHandler<KIV::GInt16>::Instance()) return ValueKind::kInt16;
  if (type == MetadataTypeHandler<KIV::GInt>::Instance()) return ValueKind::kInt;
  if (type == MetadataTypeHandler<KIV::GUInt8>::Instance()) return ValueKind::kUInt8;
  if (type == MetadataTypeHandler<KIV::GUInt64>::Instance()) return ValueKind::kUInt64;
  if (type == MetadataTypeHandler<KIV::GBool>::Instance()) return ValueKind::kBool;
  if (type == MetadataTypeHandler<KIV::GReal>::Instance()) return ValueKind::kReal;
  if (type == MetadataTypeHandler<KIV::GVector3>::Instance()) return ValueKind::kVector3;
  if (type == MetadataTypeHandler<KIV::GVector4>::Instance()) return ValueKind::kVector4;
  if (type == MetadataTypeHandler<CObjectId>::Instance()) return ValueKind::kObjectId;
  if (type == MetadataTypeHandler<KIV::GColor>::Instance()) return ValueKind::kColor;
  return ValueKind::kOther;
}

template <class T>
T Load(const void* address) {
  // Copying the bytes avoids any demand on the address's alignment or declared type. T must be
  // trivially copyable, so string objects are handled by their own cases instead.
  T value;
  std::memcpy(&value, address, sizeof(T));
  return value;
}

template <class T>
void Store(void* address, T value) {
  // The type of value decides how many bytes are written, so the casts at the call sites set the
  // width: a uint16 writes exactly two.
  std::memcpy(address, &value, sizeof(T));
}

void PushValue(lua_State* L, ValueKind kind, const void* address, const KIV::Metadata::Property* property) {
  switch (kind) {
    case ValueKind::kString:
      lua_pushstring(L, static_cast<const KIV::GString*>(address)->c_str());
      break;
    case ValueKind::kWideString:
      // The temporary narrow string lives until the end of this statement, which is long enough
      // because lua_pushstring makes its own copy.
      lua_pushstring(L, static_cast<const KIV::GWString*>(address)->ToNarrow().c_str());
      break;
    case ValueKind::kInt8:
      // Loaded as signed: the byte 0xFF reads as -1 here and as 255 under kUInt8.
      lua_pushnumber(L, Load<KIV::int8>(address));
      break;
    case ValueKind::kInt16:
      lua_pushnumber(L, Load<KIV::int16>(address));
      break;
    case ValueKind::kInt:
      lua_pushnumber(L, Load<KIV::int32>(address));
      break;
    case ValueKind::kUInt8:
      lua_pushnumber(L, Load<KIV::uint8>(address));
      break;
    case ValueKind::kUInt64:
      // Becomes userdata because a floating-point script number cannot hold every 64-bit value
      // exactly.
      PushUInt64(L, Load<KIV::uint64>(address));
      break;
    case ValueKind::kBool:
      lua_pushboolean(L, Load<KIV::uint8>(address) != 0);
      break;
    case ValueKind::kReal:
      lua_pushnumber(L, Load<float>(address));
      break;
    case ValueKind::kVector3: {
      float v[3];
      std::memcpy(v, address, sizeof v);
      PushVector3(L, v[0], v[1], v[2]);
      break;
    }
    case ValueKind::kVector4: {
      float v[4];
      std::memcpy(v, address, sizeof v);
      PushVector4(L, v[0], v[1], v[2], v[3]);
      break;
    }
    case ValueKind::kObjectId:
      // Identifiers reach the script as hexadecimal text, unlike plain 64-bit properties, which
      // become userdata.
      PushHash64(L, static_cast<const CObjectId*>(address)->ToUInt64());
      break;
    case ValueKind::kColor: {
      KIV::uint8 bytes[4];
      std::memcpy(bytes, address, sizeof bytes);
      // The four bytes go to entries 1 to 4 in memory order.
      lua_createtable(L, 4, 0);
      for (int i = 0; i < 4; ++i) {
        lua_pushnumber(L, bytes[i]);
        lua_rawseti(L, -2, i + 1);
      }
      break;
    }
    case ValueKind::kUntyped: {
      // Its first 8 bytes, never more than the element has.
      KIV::uint64 bits = 0;
      // Bytes beyond the element stay zero: a two-byte element holding 34 12 gives 0x1234 on a
      // little-endian machine. A null property has size 0 and pushes 0.
      const KIV::uint32 size = property != nullptr ? property->GetElementSize() : 0u;
      std::memcpy(&bits, address, std::min<size_t>(sizeof bits, size));
      PushInt64(L, static_cast<KIV::int64>(bits));
      break;
    }
    case ValueKind::kOther:
      // Pushing nil keeps the rule of one stack value per call, on which the result count in
      // LuaQuery relies.
      lua_pushnil(L);
      break;
  }
}

KIV::int64 CheckInteger(lua_State* L, int arg) { return TruncateToInt64(luaL_checknumber(L, arg)); }

// Checks the argument for the kind and, with write, stores it at address. Kinds a script cannot
// write raise "Unsupported type".
void AssignValue(lua_State* L, ValueKind kind, void* address, int arg, bool write) {
  switch (kind) {
    case ValueKind::kString: {
      // The argument is checked in both passes, but the string object is touched only when write
      // is set.
      const char* text = luaL_checkstring(L, arg);
      if (write) *static_cast<KIV::GString*>(address) = text;
      break;
    }
    case ValueKind::kWideString: {
      const char* text = luaL_checkstring(L, arg);
      if (write) *static_cast<KIV::GWString*>(address) = text;
      break;
    }
    case ValueKind::kInt8:
    case ValueKind::kUInt8: {
      const KIV::int64 value = CheckInteger(L, arg);
      // Keeps the low byte, so 300 is stored as 44 and -1 as 0xFF, which a signed property reads
      // back as -1. Going through uint64 makes the wrap well defined for negative values.
      if (write) Store(address, static_cast<KIV::uint8>(static_cast<KIV::uint64>(value) & 0xFFu));
      break;
    }
    case ValueKind::kInt16: {
      const KIV::int64 value = CheckInteger(L, arg);
      if (write) Store(address, static_cast<KIV::uint16>(static_cast<KIV::uint64>(value) & 0xFFFFu));
      break;
    }
    case ValueKind::kInt: {
      const KIV::int64 value = CheckInteger(L, arg);
      if (write) Store(address, static_cast<KIV::uint32>(static_cast<KIV::uint64>(value) & 0xFFFFFFFFu));
      break;
    }
    case ValueKind::kBool:
      // No type check: nil or a missing argument stores 0, and every other value except false
      // stores 1, including the number 0.
      if (write) Store(address, static_cast<KIV::uint8>(lua_toboolean(L, arg) != 0 ? 1 : 0));
      break;
    case ValueKind::kReal: {
      const float value = CheckFloat(L, arg);
      if (write) Store(address, value);
      break;
    }
    case ValueKind::kVector3: {
      const float* v = CheckVector3(L, arg);
      if (write) std::memcpy(address, v, 3 * sizeof(float));
      break;
    }
    case ValueKind::kVector4: {
      const float* v = CheckVector4(L, arg);
      if (write) std::memcpy(address, v, 4 * sizeof(float));
      break;
    }
    case ValueKind::kColor:
      // Anything but a table leaves the colour as it is.
      if (write && lua_type(L, arg) == LUA_TTABLE) {
        // An entry that is missing or not a number reads as 0, so {255, 128} stores 255, 128, 0,
        // 0. Larger numbers wrap to their low byte, so 256 becomes 0.
        KIV::uint8 bytes[4];
        for (int i = 0; i < 4; ++i) {
          lua_rawgeti(L, arg, i + 1);
          bytes[i] = static_cast<KIV::uint8>(static_cast<KIV::uint64>(TruncateToInt64(lua_tonumber(L, -1))) & 0xFFu);
          lua_pop(L, 1);
        }
        std::memcpy(address, bytes, sizeof bytes);
      }
      break;
    case ValueKind::kUInt64:
    case ValueKind::kObjectId:
    case ValueKind::kUntyped:
    case ValueKind::kOther:
      // The checking pass already arrives here, so the error comes before any result has been
      // written.
      luaL_error(L, "Unsupported type");
      break;
  }
}

// Parses and runs the query of argument 1; false when the text does not parse.
bool RunQuery(lua_State* L, KIV::MetadataQuery& query, KIV::MetadataQueryResult& result) {
  if (!query.Init(luaL_checkstring(L, 1), nullptr)) return false;
  query.Execute(result);
  return true;
}

int LuaGetNumResults(lua_State* L) {
  // RunQuery may raise a Lua error while these two objects exist; the error unwinds as a C++
  // exception, so their destructors still run.
  KIV::MetadataQuery query;
  KIV::MetadataQueryResult result;
  if (!RunQuery(L, query, result)) return luaL_error(L, "Metadata Query: Invalid query %s", lua_tostring(L, 1));
  lua_pushnumber(L, result.Count());
  return 1;
}

int LuaQuery(lua_State* L) {
  // Only an actual number selects a single result; the string "1" counts as no index and returns
  // them all. Positions count from 0: with three results, 0 is the first and 7 gives the third.
  const bool indexed = lua_type(L, 2) == LUA_TNUMBER;
  const KIV::int64 index = indexed ? TruncateToInt64(lua_tonumber(L, 2)) : 0;
  KIV::MetadataQuery query;
  KIV::MetadataQueryResult result;
  if (!RunQuery(L, query, result)) return luaL_error(L, "Metadata Query: Invalid query %s", lua_tostring(L, 1));
  const int count = result.Count();
  // No match returns nothing, and the property is asked for only when there is a result.
  if (count == 0) return 0;
  const KIV::Metadata::Property* property = result.GetProperty();
  const ValueKind kind = KindOf(property);
  if (kind == ValueKind::kOther) return luaL_error(L, "Metadata Query: Unsupported type");
  if (!indexed) {
    // Lua promises a C function just 20 free slots, so a larger result set has to reserve its
    // space first.
    luaL_checkstack(L, count, "too many query results");
    for (int i = 0; i < count; ++i) PushValue(L, kind, result.GetResult(i), property);
    return count;
  }
  // A negative index counts as larger than any count: the last result.
  const int at = index < 0 || index >= count ? count - 1 : static_cast<int>(index);
  PushValue(L, kind, result.GetResult(at), property);
  return 1;
}

int LuaSet(lua_State* L) {
  KIV::MetadataQuery query;
  KIV::MetadataQueryResult result;
  // A query that does not parse ends quietly here, whereas getNumResults and query raise an error
  // for it.
  if (!RunQuery(L, query, result)) return 0;
  const int count = result.Count();
  if (count == 0) return 0;
  const KIV::Metadata::Property* property = result.GetProperty();
  const ValueKind kind = KindOf(property);
  // Every value is checked before the first is written: a bad one changes nothing.
  for (int i = 0; i < count; ++i) AssignValue(L, kind, result.GetResult(i), i + 2, false);
  // Values computed by getters have no storage to write to.
  const KIV::Metadata::Accessor* accessor = property != nullptr ? property->GetAccessor() : nullptr;
  // Comes after the checking pass, so wrong arguments raise an error even for a read-only
  // property, while correct ones are quietly ignored.
  if (accessor != nullptr && accessor->IsReadOnly()) return 0;
  // Result i takes argument i + 2: three matches use arguments 2, 3 and 4, and further arguments
  // are not read.
  for (int i = 0; i < count; ++i) AssignValue(L, kind, result.GetResult(i), i + 2, true);
  return 0;
}

}  // namespace

int OpenMetadata(lua_State* L) {
  // Queries can return vectors and 64-bit values, so their metatables must exist even when the
  // Gmath library has not been opened.
  RegisterGmathMeta(L);
  const luaL_Reg functions[] = {
      {"getNumResults", LuaGetNumResults}, {"query", LuaQuery}, {"set", LuaSet}, {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

}  // namespace LuaForKiv
