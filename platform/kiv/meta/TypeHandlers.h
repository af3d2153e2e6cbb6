#pragma once
// The type handlers of the basic types: how reflection reads, prints and compares each of them.
//
// MetadataTypeHandler<T>::Instance() is the one handler object of a basic type, built on first use and
// destroyed at exit; it is a Class (the type's size and name; no properties, parent, instancer or
// actions), so it can stand as the structure class of identifier and string properties. Handlers are
// compared by address to recognise a property's type.
//
// Text forms (what FromString reads and ToString writes):
//   KIV::GInt, GInt16, GInt8, GUInt8  decimal ("-12"), or 0x-hexadecimal giving the bit pattern;
//                                     out of range is unreadable
//   KIV::GReal, time, date            a decimal float, printed as the shortest text that reads back
//   speed                             km/h in text, metres per second in memory
//   angle                             degrees in text, radians in memory
//   KIV::GBool                        "true"/"false", "yes"/"no" (any case) or an integer (non-zero is
//                                     true); printed "true" or "false"
//   KIV::GUInt64                      a decimal or 0x-hexadecimal number; any other text is a name and
//                                     reads as its KIV::Hash64 (so a class name reads as its type key)
//   CObjectId                         "0x" and exactly 16 hexadecimal digits is the value itself; any
//                                     other text is a name (the identifier rule); printed "0x%016llX"
//   name hash (32-bit)                "0x" and exactly 8 hexadecimal digits, else KIV::Hash32 of the text
//   KIV::GColor                       the packed 32-bit value, red in the low byte, alpha in the high
//                                     byte (0xFF00FF00 is opaque green); printed "0x%08X"
//   vectors, quaternion, matrix       2, 3, 4, 4 (x y z w) or 16 (memory order) floats separated by ','
//   "KIV::GChar*", "KIV::GWChar*"     the text itself. For a property flagged indirect (or without a
//                                     property) the element is a text pointer: FromString ignores the
//                                     target and returns a new copy from AllocateText/AllocateWideText
//                                     (free it with FreeText). Otherwise the element is a fixed array of
//                                     the property's element count: the text is cut to fit, terminated.
//                                     Wide texts read narrow text as Latin-1 and print code points above
//                                     0xFF as '?'.
//   GString, GWString                 the text (narrow text is Latin-1 for the wide string)
//   enumerations                      the item name or a number (Enum)
// Unreadable text leaves the target untouched and gives null.
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Type.h"

namespace KIV {
class CObjectId;

namespace Metadata {

enum class BasicKind : uint8 {
  kInt,
  kReal,
  kBool,
  kInt16,
  kUInt8,
  kInt8,
  kUInt64,
  kText,
  kWideText,
  kObjectId,
  kString,
  kWideString,
  kVector2,
  kVector3,
  kVector4,
  kQuaternion,
  kMatrix,
  kColor,
  kHash,
  kTime,
  kDate,
  kSpeed,
  kAngle,
  kEnum,  // the enumeration attached to the property (Property::GetEnum); a plain 32-bit integer without
};

namespace BasicCodec {
KIV_API void* FromString(BasicKind kind, void* target, const char* text, const Property* property);
KIV_API bool ToString(BasicKind kind, const void* value, char* out, int outSize, const Property* property);
KIV_API int Compare(BasicKind kind, const void* a, const void* b, const Property* property);
}  // namespace BasicCodec

// A handler that reads, prints and compares by its kind, over the base it stands as (a class for the
// basic types, a plain type for the unit handlers); the base takes the remaining constructor arguments.
template <class Base>
class KindTypeHandler : public Base {
 public:
  template <class... BaseArgs>
  constexpr explicit KindTypeHandler(BasicKind kind, BaseArgs... baseArgs) : Base(baseArgs...), m_kind(kind) {}

  BasicKind GetKind() const { return m_kind; }
  void* FromString(void* target, const char* text, const Property* property) const override {
    return BasicCodec::FromString(m_kind, target, text, property);
  }
  bool ToString(const void* value, char* out, int outSize, const Property* property) const override {
    return BasicCodec::ToString(m_kind, value, out, outSize, property);
  }
  int Compare(const void* a, const void* b, const Property* property) const override {
    return BasicCodec::Compare(m_kind, a, b, property);
  }

 private:
  BasicKind m_kind;
};

class KIV_API BasicTypeHandler : public KindTypeHandler<Class> {
 public:
  BasicTypeHandler(BasicKind kind, const char* name, uint32 size);
};

// Use Instance(); the constructor is public only for the instances' own definitions.
template <class T>
class MetadataTypeHandler final : public BasicTypeHandler {
 public:
  MetadataTypeHandler(BasicKind kind, const char* name, uint32 size) : BasicTypeHandler(kind, name, size) {}
  static MetadataTypeHandler* Instance();
};

template <> KIV_API MetadataTypeHandler<GInt>* MetadataTypeHandler<GInt>::Instance();
template <> KIV_API MetadataTypeHandler<GReal>* MetadataTypeHandler<GReal>::Instance();
template <> KIV_API MetadataTypeHandler<GBool>* MetadataTypeHandler<GBool>::Instance();
template <> KIV_API MetadataTypeHandler<GInt16>* MetadataTypeHandler<GInt16>::Instance();
template <> KIV_API MetadataTypeHandler<GUInt8>* MetadataTypeHandler<GUInt8>::Instance();
template <> KIV_API MetadataTypeHandler<GInt8>* MetadataTypeHandler<GInt8>::Instance();
template <> KIV_API MetadataTypeHandler<GUInt64>* MetadataTypeHandler<GUInt64>::Instance();
template <> KIV_API MetadataTypeHandler<GChar*>* MetadataTypeHandler<GChar*>::Instance();
template <> KIV_API MetadataTypeHandler<GWChar*>* MetadataTypeHandler<GWChar*>::Instance();
template <> KIV_API MetadataTypeHandler<CObjectId>* MetadataTypeHandler<CObjectId>::Instance();
template <> KIV_API MetadataTypeHandler<GString>* MetadataTypeHandler<GString>::Instance();
template <> KIV_API MetadataTypeHandler<GWString>* MetadataTypeHandler<GWString>::Instance();
template <> KIV_API MetadataTypeHandler<GVector2>* MetadataTypeHandler<GVector2>::Instance();
template <> KIV_API MetadataTypeHandler<GVector3>* MetadataTypeHandler<GVector3>::Instance();
template <> KIV_API MetadataTypeHandler<GVector4>* MetadataTypeHandler<GVector4>::Instance();
template <> KIV_API MetadataTypeHandler<GQuaternion>* MetadataTypeHandler<GQuaternion>::Instance();
template <> KIV_API MetadataTypeHandler<GMatrix>* MetadataTypeHandler<GMatrix>::Instance();
template <> KIV_API MetadataTypeHandler<GColor>* MetadataTypeHandler<GColor>::Instance();

template <class T>
MetadataTypeHandler<T>* GetMetadataTypeHandler() {
  return MetadataTypeHandler<T>::Instance();
}

// The engine's fixed handlers of values that share a storage type with a basic one (a 32-bit name
// hash, floats with a unit) and the generic enumeration handler. Plain types, not classes.
class KIV_API UnitTypeHandler final : public KindTypeHandler<Type> {
 public:
  constexpr UnitTypeHandler(BasicKind kind, const char* name, uint32 size) : KindTypeHandler(kind, name, size) {}
};

extern KIV_API const UnitTypeHandler s_HashMetadataTypeHandler;   // "KIV::GHash", XML type 10
extern KIV_API const UnitTypeHandler s_TimeMetadataTypeHandler;   // "KIV::GTime", XML type 12
extern KIV_API const UnitTypeHandler s_DateMetadataTypeHandler;   // "KIV::GDate", XML type 13
extern KIV_API const UnitTypeHandler s_SpeedMetadataTypeHandler;  // "KIV::GSpeed", XML type 16
extern KIV_API const UnitTypeHandler s_AngleMetadataTypeHandler;  // "KIV::GAngle", XML type 17
extern KIV_API const UnitTypeHandler s_EnumMetadataTypeHandler;   // "KIV::GEnum", XML type 9

// Texts made by the text handlers for text pointers: engine allocator, raw kind. Null when the
// allocation fails; FreeText ignores null.
KIV_API char* AllocateText(const char* text);
KIV_API char16_t* AllocateWideText(const char* latin1Text);
KIV_API void FreeText(void* text);

}  // namespace Metadata
}  // namespace KIV
