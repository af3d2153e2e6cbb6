#pragma once
// XmlMetadataReader: fills any reflected record from XML, by property name.
//
// For every property of the object's class and of each of its bases, the reader looks for an
// attribute or for child elements of the property's name; a text is converted by the property's type
// handler, a child element of a structured property is read as a nested object, and the values are
// stored through the property's accessor. An attribute gives its text split at ';' ("1;2;" is three
// values, the last repeating the one before it); child elements give one value each.
//
// Besides, the reader
// - creates the class named by the family's type-key attribute when no object is given;
// - fills the object a pointer slot holds already in place (as the object's own class); an empty
//   pointer slot gets a new object of the class the element names;
// - takes values missing on an element from the element that its "MetadataOverride" attribute names
//   ("../Defaults": a sibling named Defaults; ".." climbs one level);
// - links objects that refer to each other by key text within one read: a pointer property whose text
//   names no value of its own points to the object whose first value of some property (declared at
//   the referenced class's level or at its root) has that text; unresolved references stay null.
//   Properties flagged as owning their objects (kPropertyOwned) are never linked.
//
// Elements must belong to a wide document. A reader lives for one call on the caller's stack.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_XmlDoc;
class CZL_XmlElement;

namespace KIV {
namespace Metadata {
class Class;
class Property;
}  // namespace Metadata
}  // namespace KIV

// The values of one property on an element: an attribute's ';'-separated pieces, or the elements of
// the property's name.
class XmlValueFinder {
 public:
  static constexpr int kValueSize = 512;

  // Searches element, then override (when the element has neither attribute nor children of name).
  void Find(CZL_XmlElement* element, CZL_XmlElement* overrideElement, const char16_t* name);
  // The next value; past the end of an attribute's text the value stays as it was.
  void Next();

  int GetCount() const { return m_count; }
  const char16_t* GetValue() const { return m_value; }
  // True when the values are child elements; GetChild is then the current one.
  bool FromChild() const { return m_cursor == nullptr && m_child != nullptr; }
  CZL_XmlElement* GetChild() const { return m_child; }

 private:
  bool FindOn(CZL_XmlElement* element, const char16_t* name);
  void CopyPiece();
  void CopyChildText();

  CZL_XmlElement* m_element = nullptr;
  const char16_t* m_name = nullptr;
  const char16_t* m_cursor = nullptr;
  int m_count = 0;
  CZL_XmlElement* m_child = nullptr;
  char16_t m_value[kValueSize] = {};
  KIV::CGrowableArray<char16_t> m_attributeCopy;
};

class XmlMetadataReader {
 public:
  XmlMetadataReader() = default;
  ~XmlMetadataReader();
  XmlMetadataReader(const XmlMetadataReader&) = delete;
  XmlMetadataReader& operator=(const XmlMetadataReader&) = delete;

  // Loads the document and reads the object from its root. Null when the file could not be loaded
  // (the object is then untouched).
  void* ReadFile(const char* path, void* object, const KIV::Metadata::Class* cls);
  // The document of the file opened through the XML manager, with root its parsed root element or
  // null when it does not parse; null when it does not open. A document given is closed with
  // CloseDocument.
  static CZL_XmlDoc* OpenDocument(const char* path, CZL_XmlElement*& root);
  static void CloseDocument(CZL_XmlDoc* doc);
  // Reads the object from the element; with a null object a new instance of the element's class is
  // made and returned.
  void* ReadElement(CZL_XmlElement* element, void* object, const KIV::Metadata::Class* cls);
  // The class to instantiate for the element: the family class whose type key the element's type-key
  // attribute gives, else cls.
  static const KIV::Metadata::Class* ResolveElementClass(CZL_XmlElement* element, const KIV::Metadata::Class* cls);
  // The same choice under the name the layered data readers use.
  static const KIV::Metadata::Class* GetElementClass(CZL_XmlElement* element, const KIV::Metadata::Class* cls) {
    return ResolveElementClass(element, cls);
  }

  // Limits of the texts (units or bytes without the terminator).
  static constexpr int kOverridePathLength = 249;
  static constexpr int kNameLength = 254;
  static constexpr int kKeyTextLength = 511;
  static constexpr int kValueTextLength = 1023;

 private:
  struct IdEntry {
    KIV::uint32 hash;
    const KIV::Metadata::Class* cls;
    void* object;
  };
  struct PendingReference {
    KIV::uint32 hash;
    const KIV::Metadata::Class* cls;
    void** slot;
  };

  void* ReadObject(CZL_XmlElement* element, void* object, const KIV::Metadata::Class* cls);
  void ReadProperty(const KIV::Metadata::Property& property, XmlValueFinder& finder, void* object);
  static CZL_XmlElement* FindOverride(CZL_XmlElement* element);
  int LowerBound(KIV::uint32 hash, const KIV::Metadata::Class* cls) const;
  void Register(KIV::uint32 hash, const KIV::Metadata::Class* cls, void* object);
  void* Lookup(KIV::uint32 hash, const KIV::Metadata::Class* cls) const;
  void ResolvePending();

  KIV::CGrowableArray<IdEntry> m_ids;
  KIV::CGrowableArray<PendingReference> m_pending;
};
