#pragma once
// KIV::Metadata::Property: one reflected member of a class.
//
// A property is a small plain record kept in a static array per class and filled by the program's
// property constructors: the name (a literal, kept by pointer), the XML type code, the structure class
// of its elements (XML type 8 only), the enumeration attached to it (when its type handler is the
// generic enumeration handler), the element count of a fixed member, a flag byte, the accessor that
// reaches the elements and the type handler that converts them. Properties are never destroyed
// before exit and own nothing: the accessor is freed by whoever allocated it, if ever.
#include "kiv/core/Types.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Type.h"
#include "kiv/meta/XmlType.h"

namespace KIV {
namespace Metadata {

class Class;
class Enum;

// Bits of Property::GetFlags.
enum PropertyFlag : uint8 {
  kPropertyKey = 1u << 0,            // the identifying member of records that live in arrays ("ID")
  kPropertyIndirect = 1u << 1,       // each element is held by pointer
  kPropertySaved = 1u << 2,          // saved by the save system; builders set it on records they copy
  kPropertyOwned = 1u << 3,          // the objects pointed to belong to the record: never linked to others
  kPropertyReferenceOnly = 1u << 4,  // save only the pointer value, not the object pointed to
};

class KIV_API Property {
 public:
  constexpr Property() = default;
  // The engine's constructor: the name (kept, not copied) and the XML type; one element, no flags,
  // no class, accessor or handler.
  constexpr Property(const char* name, XmlType xmlType) : m_name(name), m_xmlType(xmlType) {}

  const char* GetName() const { return m_name != nullptr ? m_name : ""; }
  XmlType GetXmlType() const { return m_xmlType; }
  // The class of the elements (XML type 8), or null.
  const Class* GetClass() const { return m_class; }
  // Element count of a fixed member (character count of a fixed text).
  int GetCount() const { return m_count; }
  uint8 GetFlags() const { return m_flags; }
  bool HasFlag(uint8 flag) const { return (m_flags & flag) != 0; }
  bool IsKey() const { return HasFlag(kPropertyKey); }
  bool IsIndirect() const { return HasFlag(kPropertyIndirect); }
  Accessor* GetAccessor() const { return m_accessor; }
  const Type* GetTypeHandler() const { return m_typeHandler; }
  // The enumeration of an enumeration property: the one attached, else the type handler when that is
  // an enumeration; null otherwise.
  const Enum* GetEnum() const;

  void SetXmlType(XmlType xmlType) { m_xmlType = xmlType; }
  void SetClass(const Class* structureClass) { m_class = structureClass; }
  void SetCount(int count) { m_count = count; }
  void SetFlags(uint8 flags) { m_flags = flags; }
  void SetFlag(uint8 flag, bool on) { m_flags = on ? static_cast<uint8>(m_flags | flag) : static_cast<uint8>(m_flags & ~flag); }
  void SetAccessor(Accessor* accessor) { m_accessor = accessor; }
  void SetTypeHandler(const Type* typeHandler) { m_typeHandler = typeHandler; }
  void SetEnum(const Enum* enumeration) { m_enum = enumeration; }

  // Address of element index inside object (through the accessor); null without an accessor.
  void* GetDataPtr(void* object, int index) const;
  const void* GetDataPtr(const void* object, int index) const;
  // Elements of the property in this object (0 without an accessor).
  int GetCount(const void* object) const;
  // Resizes the property in this object; false for fixed members or without an accessor.
  bool Resize(void* object, int count) const;
  // Bytes of one element: a pointer for indirect elements, a character for fixed texts, else the
  // size of the structure class or of the type handler (0 when there is neither).
  uint32 GetElementSize() const;

  // Text to value through the type handler (Type::FromString rules); null without a handler.
  void* ParseValue(void* target, const char* text) const;
  // Value to text through the type handler (Type::ToString rules); false without a handler.
  bool PrintValue(const void* value, char* out, int outSize) const;

 private:
  const char* m_name = nullptr;
  XmlType m_xmlType = kXmlInt;
  const Class* m_class = nullptr;
  const Enum* m_enum = nullptr;
  int m_count = 1;
  uint8 m_flags = 0;
  Accessor* m_accessor = nullptr;
  const Type* m_typeHandler = nullptr;
};

}  // namespace Metadata
}  // namespace KIV
