#pragma once
// The program's property constructors: each fills one KIV::Metadata::Property for one member of a
// reflected record.
//
//   MakeProperty<T>(property, name, offset, size, key[, accessor])
//   MakeArrayProperty<T[, Stored]>(property, name, offset, size, key)   member: CGrowableArray<Stored>
//   MakeGetterProperty<T, X>(property, name, getter, key)               read-only, X's member function
//
// Every constructor builds the record with the engine's constructor (name, XML type), then sets the
// structure class, type handler, element count, flags and accessor; bit 0 of the flags is the key flag
// (set only for the identifying member of records that live in arrays, such as "ID"). Without an
// accessor argument a KIV::Metadata::MemberAccessor holding the offset is allocated through the engine
// allocator (object kind); an accessor that cannot be allocated stays null. Fixed texts, fixed arrays
// and growable arrays always allocate their own accessor.
//
// What T may be:
//   GInt GReal GBool GInt16 GUInt8 GInt8 GUInt64 GVector2 GVector3 GVector4 GQuaternion GMatrix GColor
//                      the basic types, count = size / element size, bit 1 cleared
//   GChar* GWChar*     text pointers (XML types 6, 7), count = size / pointer size, bit 1 set
//   GChar[N] GWChar[N] fixed texts, count N whatever size is given
//   CObjectId GString GWString
//                      XML type 8, the type's handler as both structure class and type handler
//   E[N]               a fixed array of N elements of E (MemberArrayAccessor<E, N>), count N
//   R                  a reflected record (static R::GetMetadata() returning its Class, also
//                      KIV::Metadata::Class itself): XML type 8, embedded, no type handler
//   R*                 a pointer to a reflected record: XML type 8, bit 1 set, no type handler
//   an enumeration     XML type 9, the enumeration is the type handler: either a class type whose
//                      static GetMetadata() returns its KIV::Metadata::Enum, or a C++ enum E for which
//                      GetEnumMetadata(E) (found by argument-dependent lookup) returns it
// Angles, speeds and name hashes are made as GReal or GInt and then switched, e.g.
//   MakeProperty<GReal>(p, "Steer", offset, size, false);
//   p.SetXmlType(KIV::Metadata::kXmlAngle);
//   p.SetTypeHandler(&KIV::Metadata::s_AngleMetadataTypeHandler);
//
// The GetMetadata pattern every reflected record follows (see ClassID::GetMetadata):
//   KIV::Metadata::Class* X::GetMetadata() {
//     static constinit KIV::Metadata::BuildOnce s_built;               // 0. one thread builds,
//     const KIV::Metadata::BuildGuard build(s_built);                  //    the others wait
//     static KIV::Metadata::ActionContainer<X> s_actions;              // 1. once, torn down at exit
//     static KIV::Metadata::Class s_class(sizeof(X), nullptr, 0, "X", Base::GetMetadata(), typeKey,
//                                         nullptr, &s_instancer_or_null, &s_actions);   // 2. once
//     static KIV::Metadata::Property s_properties[N];
//     if (build.First()) {                                             // 3. once
//       MakeProperty<...>(s_properties[0], "...", offsetof(X, ...), sizeof(...), false);
//       ...
//       s_class.SetProperties(s_properties, N);
//     }
//     return &s_class;                                                 // 4.
//   }
// Because the class exists before step 3, a property whose structure class is the class itself gets
// the partly built class, and the builder may be re-entered from its own step 3 without building
// twice. A builder that fills a local record and copies it into the array marks the copy with
// KIV::Metadata::kPropertySaved (bit 2). offsetof on a polymorphic record is conditionally supported
// (g++ gives the right offset with single inheritance): such builders silence -Winvalid-offsetof.
#include <cstddef>
#include <new>
#include <type_traits>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/GrowableArrayAccessor.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

// The program spells the engine's basic types without the namespace.
using GInt = KIV::GInt;
using GUInt = KIV::GUInt;
using GReal = KIV::GReal;
using GBool = KIV::GBool;
using GInt16 = KIV::GInt16;
using GInt8 = KIV::GInt8;
using GUInt8 = KIV::GUInt8;
using GUInt64 = KIV::GUInt64;
using GChar = KIV::GChar;
using GWChar = KIV::GWChar;
using GString = KIV::GString;
using GWString = KIV::GWString;
using GVector2 = KIV::GVector2;
using GVector3 = KIV::GVector3;
using GVector4 = KIV::GVector4;
using GQuaternion = KIV::GQuaternion;
using GMatrix = KIV::GMatrix;
using GColor = KIV::GColor;

namespace meta_detail {

using KIV::Metadata::XmlType;

// XML type of each basic type, and whether its handler is also the structure class.
template <class T>
struct BasicType;
template <XmlType kType, bool kStructure = false, bool kPointer = false>
struct BasicTypeInfo {
  static constexpr XmlType kXmlType = kType;
  static constexpr bool kIsStructure = kStructure;
  static constexpr bool kIsPointer = kPointer;
};
template <> struct BasicType<GInt> : BasicTypeInfo<KIV::Metadata::kXmlInt> {};
template <> struct BasicType<GReal> : BasicTypeInfo<KIV::Metadata::kXmlReal> {};
template <> struct BasicType<GBool> : BasicTypeInfo<KIV::Metadata::kXmlBool> {};
template <> struct BasicType<GInt16> : BasicTypeInfo<KIV::Metadata::kXmlInt16> {};
template <> struct BasicType<GUInt8> : BasicTypeInfo<KIV::Metadata::kXmlInt8> {};
template <> struct BasicType<GInt8> : BasicTypeInfo<KIV::Metadata::kXmlInt8> {};
template <> struct BasicType<GUInt64> : BasicTypeInfo<KIV::Metadata::kXmlUInt64> {};
template <> struct BasicType<GVector2> : BasicTypeInfo<KIV::Metadata::kXmlVector2> {};
template <> struct BasicType<GVector3> : BasicTypeInfo<KIV::Metadata::kXmlVector3> {};
template <> struct BasicType<GVector4> : BasicTypeInfo<KIV::Metadata::kXmlVector4> {};
template <> struct BasicType<GQuaternion> : BasicTypeInfo<KIV::Metadata::kXmlQuaternion> {};
template <> struct BasicType<GMatrix> : BasicTypeInfo<KIV::Metadata::kXmlMatrix> {};
template <> struct BasicType<GColor> : BasicTypeInfo<KIV::Metadata::kXmlColor> {};
template <> struct BasicType<GChar*> : BasicTypeInfo<KIV::Metadata::kXmlText, false, true> {};
template <> struct BasicType<GWChar*> : BasicTypeInfo<KIV::Metadata::kXmlWideText, false, true> {};
template <> struct BasicType<CObjectId> : BasicTypeInfo<KIV::Metadata::kXmlStruct, true> {};
template <> struct BasicType<GString> : BasicTypeInfo<KIV::Metadata::kXmlStruct, true> {};
template <> struct BasicType<GWString> : BasicTypeInfo<KIV::Metadata::kXmlStruct, true> {};

template <class T>
concept IsBasic = requires { BasicType<T>::kXmlType; };
template <class T>
concept IsRecord = requires {
  { T::GetMetadata() } -> std::convertible_to<const KIV::Metadata::Class*>;
};
template <class T>
concept IsEnumHolder = requires {
  { T::GetMetadata() } -> std::convertible_to<const KIV::Metadata::Enum*>;
};
template <class T>
concept IsAdlEnum = std::is_enum_v<T> && requires(T value) {
  { GetEnumMetadata(value) } -> std::convertible_to<const KIV::Metadata::Enum*>;
};

template <class T>
inline constexpr bool kUnsupported = false;

// What a property of elements of type T records.
struct Description {
  XmlType xmlType;
  const KIV::Metadata::Class* structureClass;
  const KIV::Metadata::Type* typeHandler;
  bool indirect;
  size_t elementSize;
};

template <class T>
Description Describe() {
  using KIV::Metadata::kXmlEnum;
  using KIV::Metadata::kXmlStruct;
  if constexpr (IsBasic<T>) {
    using Info = BasicType<T>;
    const auto* handler = KIV::Metadata::MetadataTypeHandler<T>::Instance();
    return {Info::kXmlType, Info::kIsStructure ? handler : nullptr, handler, Info::kIsPointer,
            Info::kIsPointer ? sizeof(void*) : handler->GetSize()};
  } else if constexpr (std::is_pointer_v<T> && IsRecord<std::remove_cv_t<std::remove_pointer_t<T>>>) {
    return {kXmlStruct, std::remove_cv_t<std::remove_pointer_t<T>>::GetMetadata(), nullptr, true, sizeof(T)};
  } else if constexpr (IsEnumHolder<T>) {
    static_assert(sizeof(T) == sizeof(KIV::int32), "an enumeration is stored in 32 bits");
    return {kXmlEnum, nullptr, T::GetMetadata(), false, sizeof(KIV::int32)};
  } else if constexpr (IsAdlEnum<T>) {
    static_assert(sizeof(T) == sizeof(KIV::int32), "an enumeration is stored in 32 bits");
    return {kXmlEnum, nullptr, GetEnumMetadata(T{}), false, sizeof(KIV::int32)};
  } else if constexpr (IsRecord<T>) {
    return {kXmlStruct, T::GetMetadata(), nullptr, false, sizeof(T)};
  } else {
    static_assert(kUnsupported<T>, "no property constructor for this type");
    return {};
  }
}

// A new accessor from the engine allocator (object kind), or null.
template <class A, class... Args>
A* NewAccessor(Args&&... args) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(A), "", 0, "", KIV::kAllocObject);
  return block != nullptr ? new (block) A(static_cast<Args&&>(args)...) : nullptr;
}

inline KIV::Metadata::Property& Fill(KIV::Metadata::Property& property, const char* name, const Description& d,
                                     bool key, KIV::Metadata::Accessor* accessor) {
  property = KIV::Metadata::Property(name, d.xmlType);
  property.SetClass(d.structureClass);
  property.SetTypeHandler(d.typeHandler);
  property.SetFlag(KIV::Metadata::kPropertyKey, key);
  property.SetFlag(KIV::Metadata::kPropertyIndirect, d.indirect);
  property.SetAccessor(accessor);
  return property;
}

}  // namespace meta_detail

template <class T>
KIV::Metadata::Property& MakeProperty(KIV::Metadata::Property& property, const char* name, size_t offset, size_t size,
                                      bool key, KIV::Metadata::Accessor* accessor = nullptr) {
  using namespace meta_detail;
  if constexpr (std::is_array_v<T>) {
    using Element = std::remove_extent_t<T>;
    constexpr int kCount = static_cast<int>(std::extent_v<T>);
    if constexpr (std::is_same_v<Element, GChar> || std::is_same_v<Element, GWChar>) {
      // A fixed text: its count is its length; the element is one character, held by value.
      const auto* handler = KIV::Metadata::MetadataTypeHandler<Element*>::Instance();
      const Description d{BasicType<Element*>::kXmlType, nullptr, handler, false, sizeof(Element)};
      Fill(property, name, d, key, NewAccessor<KIV::Metadata::MemberAccessor>(offset));
    } else {
      Fill(property, name, Describe<Element>(), key, NewAccessor<KIV::Metadata::MemberArrayAccessor<Element, kCount>>(offset));
    }
    property.SetCount(kCount);
    (void)size;
    (void)accessor;
  } else {
    const Description d = Describe<T>();
    Fill(property, name, d, key, accessor != nullptr ? accessor : NewAccessor<KIV::Metadata::MemberAccessor>(offset));
    property.SetCount(static_cast<int>(size / d.elementSize));
  }
  return property;
}

// A growable-array member (KIV::CGrowableArray<Stored>) of elements described as T; Stored is T unless
// the member stores a layout-equal type (const pointers, unsigned short for GInt16). The count is left
// as the engine's constructor set it: the accessor gives the real count per object.
template <class T, class Stored = T>
KIV::Metadata::Property& MakeArrayProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                           size_t size, bool key) {
  using namespace meta_detail;
  const Description d = Describe<T>();
  Fill(property, name, d, key, NewAccessor<GrowableArrayAccessor<Stored>>(offset));
  (void)size;
  return property;
}

// A read-only property whose value is returned (by reference or pointer) by a member function of X.
// The flag bit 1 stays as the engine's constructor set it.
template <class T, class X, class Getter>
KIV::Metadata::Property& MakeGetterProperty(KIV::Metadata::Property& property, const char* name, Getter getter,
                                            bool key) {
  using namespace meta_detail;
  const Description d = Describe<T>();
  property = KIV::Metadata::Property(name, d.xmlType);
  property.SetClass(d.structureClass);
  property.SetTypeHandler(d.typeHandler);
  property.SetFlag(KIV::Metadata::kPropertyKey, key);
  property.SetAccessor(NewAccessor<KIV::Metadata::GetterAccessor<T, X>>(getter));
  return property;
}

// The XML kind of a basic value type, for makers that build a property of their own (the UI layer's).
template <class T>
constexpr KIV::Metadata::XmlType XmlKindOf() {
  return meta_detail::BasicType<T>::kXmlType;
}

// An enumeration member read through the enumeration's own handler (XML kind 9, no structure class,
// one 32-bit value per element).
template <class E>
KIV::Metadata::Property& MakeEnumProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                          size_t size, bool key, KIV::Metadata::Accessor* accessor = nullptr) {
  MakeProperty<E>(property, name, offset, size, key, accessor);
  property.SetClass(nullptr);
  return property;
}

// The read-only class identifier of a record ("m_uiClassId"): an unsigned 64-bit value answered by
// the record's identifier getter (a CObjectId returned by reference), never written.
template <class X, class Getter>
KIV::Metadata::Property& MakeClassIdProperty(KIV::Metadata::Property& property, const char* name, Getter getter,
                                             bool key) {
  static_assert(sizeof(CObjectId) == sizeof(GUInt64), "an identifier reads as one 64-bit value");
  property = KIV::Metadata::Property(name, KIV::Metadata::kXmlUInt64);
  property.SetClass(nullptr);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<GUInt64>::Instance());
  property.SetFlag(KIV::Metadata::kPropertyKey, key);
  property.SetFlag(KIV::Metadata::kPropertyIndirect, false);
  property.SetAccessor(meta_detail::NewAccessor<KIV::Metadata::GetterAccessor<GUInt64, X>>(getter));
  return property;
}

// Destroys and frees the accessor a property constructor allocated, for properties that do not live
// until exit (temporary properties built on the stack). Never call it for a class's properties.
inline void ReleasePropertyAccessor(KIV::Metadata::Property& property) {
  KIV::Metadata::Accessor* accessor = property.GetAccessor();
  if (accessor == nullptr) return;
  accessor->~Accessor();
  KIV::IAllocator::Instance()->Free(accessor, "", 0, "", KIV::kAllocObject);
  property.SetAccessor(nullptr);
}

// A GReal held in a stored unit and read through the engine's unit handler of unitType
// (KIV::Metadata::kXmlAngle: radians, KIV::Metadata::kXmlSpeed: metres per second).
template <class T>
KIV::Metadata::Property& MakeUnitProperty(KIV::Metadata::Property& property, const char* name, size_t offset,
                                          size_t size, KIV::Metadata::XmlType unitType, bool key) {
  static_assert(std::is_same_v<T, GReal>, "the unit handlers convert 32-bit floats");
  MakeProperty<T>(property, name, offset, size, key);
  property.SetXmlType(unitType);
  property.SetTypeHandler(unitType == KIV::Metadata::kXmlAngle ? &KIV::Metadata::s_AngleMetadataTypeHandler
                                                               : &KIV::Metadata::s_SpeedMetadataTypeHandler);
  return property;
}
