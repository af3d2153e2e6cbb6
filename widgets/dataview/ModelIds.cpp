/*
 * Holds the value type names in three parallel tables (value, pointer, pointer to const) and
 * hashes each table once into identifiers. Name and identifier lookups share one range-checked
 * index, so both answers for a type come from the same slot. The identifiers are function-local
 * statics, so a caller that asks during program start still gets a finished object.
 */
#include "widgets/dataview/ModelIds.h"

namespace Widgets::DataView {

namespace {

// The tables follow the order of ValueType, with kCount last. A type added to the enum without a
// name here leaves a null in the last slot of each table.
constexpr int kTypes = static_cast<int>(ValueType::kCount);

const char* const kValueNames[kTypes] = {"integer",    "uinteger",   "uinteger8",       "real",     "string",
                                         "boolean",    "textentry",  "nonloctextentry", "const char*", "objectid",
                                         "vector4",    "vector2",    "string32",        "string64", "string128"};
const char* const kPointerNames[kTypes] = {"pinteger",    "puinteger",  "puinteger8",       "preal",  "pstring",
                                           "pbool",       "ptextentry", "pnonloctextentry", nullptr,  "pobjectid",
                                           "pvector4",    "pvector2",   "pstring32",        "pstring64", "pstring128"};
const char* const kConstPointerNames[kTypes] = {
    "const pinteger",   "const puinteger",  "const puinteger8",       "const preal", "const pstring",
    "const pbool",      "const ptextentry", "const pnonloctextentry", nullptr,       "const pobjectid",
    "const pvector4",   "const pvector2",   "const pstring32",        "const pstring64", "const pstring128"};

// The identifiers of a name table, built once.
struct IdTable {
  explicit IdTable(const char* const (&names)[kTypes]) {
    // A null name, as const char* has in the two pointer tables, gets the UNKNOWN_TYPE identifier,
    // while the name functions return that null itself.
    for (int i = 0; i < kTypes; ++i) ids[i] = names[i] != nullptr ? CObjectId(names[i]) : CObjectId("UNKNOWN_TYPE");
  }
  CObjectId ids[kTypes];
};

// A value out of range falls back to slot 0: kCount is 15, so it reads as "integer", not as
// unknown.
int Index(ValueType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kTypes ? i : 0;
}

// Built when the program starts, before any model asks.
const IdTable& ValueIds() {
  static const IdTable s_table(kValueNames);
  return s_table;
}
const IdTable& PointerIds() {
  static const IdTable s_table(kPointerNames);
  return s_table;
}
const IdTable& ConstPointerIds() {
  static const IdTable s_table(kConstPointerNames);
  return s_table;
}

// The comma expression calls each builder for its side effect; the stored value is just true.
[[maybe_unused]] const bool g_idsBuilt = (ValueIds(), PointerIds(), ConstPointerIds(), IModelClassId(),
                                          IArrayModelClassId(), GenericDataViewClassId(), true);

}  // namespace

const ClassID& IModelClassId() {
  static const ClassID s_id("IModel", nullptr);
  return s_id;
}
const ClassID& IArrayModelClassId() {
  // Asking for the parent through its function builds it first, whichever identifier is requested
  // first.
  static const ClassID s_id("IArrayModel", &IModelClassId());
  return s_id;
}
const ClassID& GenericDataViewClassId() {
  static const ClassID s_id("GenericDataView", nullptr);
  return s_id;
}

const char* ValueTypeName(ValueType type) { return kValueNames[Index(type)]; }
const char* PointerTypeName(ValueType type) { return kPointerNames[Index(type)]; }
const char* ConstPointerTypeName(ValueType type) { return kConstPointerNames[Index(type)]; }

const CObjectId& ValueTypeId(ValueType type) { return ValueIds().ids[Index(type)]; }
const CObjectId& PointerTypeId(ValueType type) { return PointerIds().ids[Index(type)]; }
const CObjectId& ConstPointerTypeId(ValueType type) { return ConstPointerIds().ids[Index(type)]; }

const CObjectId& ArrayTypeId() {
  static const CObjectId s_id("ArrayType");
  return s_id;
}
const CObjectId& UnknownTypeId() {
  static const CObjectId s_id("UNKNOWN_TYPE");
  return s_id;
}

}  // namespace Widgets::DataView
