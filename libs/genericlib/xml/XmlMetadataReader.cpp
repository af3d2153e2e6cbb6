#include "genericlib/xml/XmlMetadataReader.h"

#include <cstring>

#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/Type.h"
#include "kiv/meta/TypeHandlers.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

constexpr char16_t kMetadataOverrideAttribute[] = u"MetadataOverride";

// Narrows a wide text to Latin-1, cut at size - 1 bytes.
void MetadataNarrow(const char16_t* text, char* out, int size) { ZLXmlText::Utf16ToLatin1(text, out, size); }

KIV::uint32 MetadataKeyHash(const char16_t* text) {
  char narrow[XmlMetadataReader::kKeyTextLength + 1];
  MetadataNarrow(text, narrow, sizeof narrow);
  return KIV::Hash32(narrow, std::strlen(narrow));
}

const KIV::Metadata::Class* MetadataRootOf(const KIV::Metadata::Class* cls) {
  while (cls != nullptr && cls->GetParent() != nullptr) cls = cls->GetParent();
  return cls;
}

}  // namespace

// --- values of a property

bool XmlValueFinder::FindOn(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr) return false;
  const char16_t* text = nullptr;
  bool found = false;
  if (element->FindAttributeW(name, &text)) {
    // An element of a wide binary image answers with the image's own text.
    found = text != nullptr;
  } else if (element->HasAttribute(name)) {
    found = true;
    text = element->GetAttributeW(name);
    if (element->GetBinaryRecord() == nullptr) {
      // A parsed element answers in the document's scratch buffer, which the next getter reuses.
      const int length = ZLXmlText::Utf16Length(text);
      m_attributeCopy.Resize(length + 1);
      if (m_attributeCopy.Count() == length + 1) {
        std::memcpy(m_attributeCopy.Data(), text, sizeof(char16_t) * static_cast<size_t>(length + 1));
        text = m_attributeCopy.Data();
      } else {
        text = u"";
      }
    }
  }
  if (found) {
    m_cursor = text;
    m_count = 1;
    for (const char16_t* p = text; *p != 0; ++p) {
      if (*p == u';') ++m_count;
    }
    CopyPiece();
    return true;
  }
  int count = 0;
  CZL_XmlElement* first = nullptr;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (KIV::StrCmp16(child->GetNameW(), name) != 0) continue;
    if (first == nullptr) first = child;
    ++count;
  }
  if (count == 0) return false;
  m_count = count;
  m_child = first;
  CopyChildText();
  return true;
}

void XmlValueFinder::Find(CZL_XmlElement* element, CZL_XmlElement* overrideElement, const char16_t* name) {
  m_element = element;
  m_name = name;
  m_cursor = nullptr;
  m_child = nullptr;
  m_count = 0;
  m_value[0] = 0;
  if (FindOn(element, name)) return;
  if (overrideElement != nullptr && FindOn(overrideElement, name)) {
    m_element = overrideElement;
    return;
  }
  m_count = 0;
}

void XmlValueFinder::CopyPiece() {
  int n = 0;
  const char16_t* p = m_cursor;
  while (*p != 0 && *p != u';') {
    if (n < kValueSize - 1) m_value[n++] = *p;
    ++p;
  }
  m_value[n] = 0;
}

void XmlValueFinder::CopyChildText() {
  m_value[0] = 0;
  if (m_child == nullptr) return;
  CZL_XmlElement* text = m_child->GetFirstChild();
  if (text != nullptr && text->IsText()) text->GetTextW(m_value, sizeof m_value);
}

void XmlValueFinder::Next() {
  if (m_cursor != nullptr) {
    while (*m_cursor != 0 && *m_cursor != u';') ++m_cursor;
    if (*m_cursor == u';') ++m_cursor;
    // Nothing after the last ';': the value stays as it was.
    if (*m_cursor != 0) CopyPiece();
    return;
  }
  if (m_child == nullptr) return;
  CZL_XmlElement* child = m_child->GetNext();
  while (child != nullptr && KIV::StrCmp16(child->GetNameW(), m_name) != 0) child = child->GetNext();
  m_child = child;
  CopyChildText();
}

// --- the reader

XmlMetadataReader::~XmlMetadataReader() {
  m_ids.Free();
  m_pending.Free();
}

CZL_XmlDoc* XmlMetadataReader::OpenDocument(const char* path, CZL_XmlElement*& root) {
  root = nullptr;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr ? manager->OpenDocument(path, true) : nullptr;
  if (doc != nullptr && manager->ReadOrWrite(doc, false)) root = doc->GetRoot();
  return doc;
}

void XmlMetadataReader::CloseDocument(CZL_XmlDoc* doc) {
  if (doc == nullptr) return;
  if (CZL_XmlMng* manager = CZL_XmlMng::GetInstance()) manager->Close(doc);
}

void* XmlMetadataReader::ReadFile(const char* path, void* object, const KIV::Metadata::Class* cls) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* doc = OpenDocument(path, root);
  void* result = root != nullptr ? ReadElement(root, object, cls) : nullptr;
  CloseDocument(doc);
  return result;
}

void* XmlMetadataReader::ReadElement(CZL_XmlElement* element, void* object, const KIV::Metadata::Class* cls) {
  m_ids.Clear();
  m_pending.Clear();
  // Names and texts are read as UTF-16: an element of a narrow document is not read at all.
  const bool wide = element != nullptr && element->GetDocument() != nullptr && element->GetDocument()->IsWide();
  void* result = wide && cls != nullptr ? ReadObject(element, object, cls) : nullptr;
  ResolvePending();
  m_ids.Clear();
  m_pending.Clear();
  return result;
}

const KIV::Metadata::Class* XmlMetadataReader::ResolveElementClass(CZL_XmlElement* element,
                                                                   const KIV::Metadata::Class* cls) {
  const KIV::Metadata::Class* root = MetadataRootOf(cls);
  if (root == nullptr || element == nullptr || element->GetDocument() == nullptr || !element->GetDocument()->IsWide()) {
    return cls;
  }
  const char* keyName = root->GetTypeKeyPropertyName();
  const KIV::Metadata::Property* key = keyName != nullptr ? root->GetProperty(keyName) : nullptr;
  if (key == nullptr) return cls;
  char16_t wideName[kNameLength + 1];
  ZLXmlText::Latin1ToUtf16(key->GetName(), wideName, kNameLength + 1);
  if (!element->HasAttribute(wideName)) return cls;
  char text[kKeyTextLength + 1];
  MetadataNarrow(element->GetAttributeW(wideName), text, sizeof text);
  KIV::uint64 value = 0;
  const KIV::Metadata::Type* handler = key->GetTypeHandler();
  if (handler != nullptr) {
    if (key->GetElementSize() == 4) {
      KIV::uint32 small = 0;
      handler->FromString(&small, text, key);
      value = small;
    } else {
      handler->FromString(&value, text, key);
    }
  }
  const KIV::Metadata::Class* found = root->FindInFamily(value);
  return found != nullptr ? found : cls;
}

CZL_XmlElement* XmlMetadataReader::FindOverride(CZL_XmlElement* element) {
  if (!element->HasAttribute(kMetadataOverrideAttribute)) return nullptr;
  char16_t path[kOverridePathLength + 1];
  element->GetAttributeW(kMetadataOverrideAttribute, path, sizeof path);
  CZL_XmlElement* reached = element;
  const char16_t* p = path;
  while (p[0] == u'.' && p[1] == u'.') {
    reached = reached->GetParent();
    if (reached == nullptr) return nullptr;  // above the root
    p += 2;
    if (*p == u'/') ++p;
  }
  if (*p == 0) return reached;
  for (CZL_XmlElement* child = reached->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (KIV::StrCmp16(child->GetNameW(), p) == 0) return child;
  }
  return reached;
}

void* XmlMetadataReader::ReadObject(CZL_XmlElement* element, void* object, const KIV::Metadata::Class* cls) {
  CZL_XmlElement* overrideElement = FindOverride(element);
  const KIV::Metadata::Class* resolved = ResolveElementClass(element, cls);
  if (resolved == nullptr) return nullptr;
  if (object != nullptr) {
    // A given object is filled as its class or a base of it: a derived class named by the data would
    // write past the object.
    if (!cls->IsA(resolved)) resolved = cls;
  } else {
    // A new object must be of the declared class or derived from it: another class of the family
    // named by the data would be stored where the declared class is expected.
    if (!resolved->IsA(cls)) {
      static const KIV::LogContext log("/LIBS/XMLLIB/READER");
      log.Error("\"%s\" is not a \"%s\": the element is not read", resolved->GetName(), cls->GetName());
      return nullptr;
    }
    object = resolved->CreateInstance();
    if (object == nullptr) return nullptr;
  }
  char16_t name[kNameLength + 1];
  for (const KIV::Metadata::Class* level = resolved; level != nullptr; level = level->GetParent()) {
    for (int i = 0; i < level->GetPropertyCount(); ++i) {
      const KIV::Metadata::Property& property = level->GetProperties()[i];
      ZLXmlText::Latin1ToUtf16(property.GetName(), name, kNameLength + 1);
      XmlValueFinder finder;
      finder.Find(element, overrideElement, name);
      // Every property makes its object findable by its first value at this class level.
      Register(MetadataKeyHash(finder.GetValue()), level, object);
      ReadProperty(property, finder, object);
    }
  }
  return object;
}

void XmlMetadataReader::ReadProperty(const KIV::Metadata::Property& property, XmlValueFinder& finder, void* object) {
  const KIV::Metadata::Accessor* accessor = property.GetAccessor();
  // Computed values cannot be written.
  if (accessor == nullptr || accessor->IsReadOnly()) return;
  const int count = finder.GetCount();
  const bool indirect = property.IsIndirect();
  const KIV::Metadata::Class* structure = property.GetClass();
  const bool nested = structure != nullptr && structure->GetTotalProperties() > 0;
  // An element read again over its object (an override) names fewer children than the array of
  // objects it owns already holds: those objects stay, as any held object does, or they would be
  // lost with nothing left to free them.
  const bool keepsObjects = indirect && nested && property.HasFlag(KIV::Metadata::kPropertyOwned) &&
                            count < accessor->GetCount(object);
  if (!keepsObjects) accessor->Resize(object, count);
  const KIV::Metadata::Type* handler = property.GetTypeHandler();
  char text[kValueTextLength + 1];
  for (int i = 0; i < count; ++i, finder.Next()) {
    void* slot = accessor->GetPointer(object, i);
    if (slot == nullptr) continue;  // the element could not be made
    void* target = indirect ? nullptr : slot;
    void* result = nullptr;
    if (indirect && nested && *static_cast<void**>(slot) != nullptr) {
      // The slot holds an object already (a file read over another, or a second element of a single
      // pointer): it is filled in place as its own class, never dropped or replaced.
      void* existing = *static_cast<void**>(slot);
      if (finder.FromChild()) ReadObject(finder.GetChild(), existing, structure->ResolveType(existing, nullptr));
      continue;
    }
    if (nested && finder.FromChild()) {
      result = ReadObject(finder.GetChild(), target, structure);
    } else if (handler != nullptr) {
      MetadataNarrow(finder.GetValue(), text, sizeof text);
      result = handler->FromString(target, text, &property);
    }
    if (!indirect) continue;
    // A text pointer read again (the second value of one attribute lands in the same member, or a
    // file is read over the record) replaces the record's own text, which would be lost otherwise.
    const KIV::Metadata::XmlType type = property.GetXmlType();
    if (structure == nullptr && result != nullptr && *static_cast<void**>(slot) != nullptr &&
        (type == KIV::Metadata::kXmlText || type == KIV::Metadata::kXmlWideText)) {
      KIV::Metadata::FreeText(*static_cast<void**>(slot));
    }
    *static_cast<void**>(slot) = result;
    // A slot that owns its object is never made to refer to an object owned elsewhere.
    if (result == nullptr && !finder.FromChild() && !property.HasFlag(KIV::Metadata::kPropertyOwned)) {
      m_pending.PushBack(PendingReference{MetadataKeyHash(finder.GetValue()), structure, static_cast<void**>(slot)});
    }
  }
  accessor->EndUpdate(object);
}

int XmlMetadataReader::LowerBound(KIV::uint32 hash, const KIV::Metadata::Class* cls) const {
  int first = 0;
  int count = m_ids.Count();
  const auto less = [hash, cls](const IdEntry& e) {
    return e.hash < hash || (e.hash == hash && std::less<const void*>()(e.cls, cls));
  };
  while (count > 0) {
    const int half = count / 2;
    if (less(m_ids[first + half])) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

void XmlMetadataReader::Register(KIV::uint32 hash, const KIV::Metadata::Class* cls, void* object) {
  const int at = LowerBound(hash, cls);
  if (at < m_ids.Count() && m_ids[at].hash == hash && m_ids[at].cls == cls) {
    m_ids[at].object = object;
    return;
  }
  m_ids.Insert(at, IdEntry{hash, cls, object});
}

void* XmlMetadataReader::Lookup(KIV::uint32 hash, const KIV::Metadata::Class* cls) const {
  const int at = LowerBound(hash, cls);
  if (at < m_ids.Count() && m_ids[at].hash == hash && m_ids[at].cls == cls) return m_ids[at].object;
  return nullptr;
}

void XmlMetadataReader::ResolvePending() {
  for (const PendingReference& reference : m_pending) {
    void* found = Lookup(reference.hash, reference.cls);
    if (found == nullptr) found = Lookup(reference.hash, MetadataRootOf(reference.cls));
    if (found != nullptr) *reference.slot = found;
  }
}
