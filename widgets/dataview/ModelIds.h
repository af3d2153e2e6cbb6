#pragma once
// The identifiers by which models are typed: the class identifiers of the model classes and the
// value type identifiers (the hash of a type name), which key the converter map and decide whether a
// consumer may read a model's value directly.
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"

namespace Widgets::DataView {

// "IModel" (no parent), "IArrayModel" (parent "IModel"), "GenericDataView" (no parent).
const ClassID& IModelClassId();
const ClassID& IArrayModelClassId();
const ClassID& GenericDataViewClassId();

// The value types, by the names the converter map is keyed with.
enum class ValueType {
  kInteger,
  kUInteger,
  kUInteger8,
  kReal,
  kString,
  kBoolean,
  kTextEntry,
  kNonLocTextEntry,
  kConstCharPtr,
  kObjectId,
  kVector4,
  kVector2,
  kString32,
  kString64,
  kString128,
  kCount,
};

// The type name of a value type, of a pointer to it ("pinteger" ... "pvector4"; none for const
// char*) and of a pointer to const ("const pinteger" ...).
const char* ValueTypeName(ValueType type);
const char* PointerTypeName(ValueType type);
const char* ConstPointerTypeName(ValueType type);

const CObjectId& ValueTypeId(ValueType type);
const CObjectId& PointerTypeId(ValueType type);
const CObjectId& ConstPointerTypeId(ValueType type);
// "ArrayType" and "UNKNOWN_TYPE".
const CObjectId& ArrayTypeId();
const CObjectId& UnknownTypeId();

}  // namespace Widgets::DataView
