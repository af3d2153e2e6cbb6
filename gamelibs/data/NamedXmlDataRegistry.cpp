#include "gamelibs/data/NamedXmlDataRegistry.h"

#include <cstring>

#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

constexpr int kTextSize = 64;  // names and values of at most 63 characters

bool IsTag(CZL_XmlElement* node, const char16_t* tag) {
  if (!node->IsElement()) return false;
  const char16_t* name = node->GetNameW();
  return name != nullptr && ZLXmlText::EqualsNoCaseAscii(name, tag);
}

// The attribute's text, empty when absent; at most size - 1 bytes.
const char* AttributeText(CZL_XmlElement* node, const char16_t* name, char* out, int size) {
  out[0] = '\0';
  if (node->HasAttribute(name)) ZLXmlText::Utf16ToLatin1(node->GetAttributeW(name), out, size);
  return out;
}

// A typed value from the node's "key", "type" and "value".
NamedXmlDataRegistry::Attribute TypedAttribute(CZL_XmlElement* node) {
  NamedXmlDataRegistry::Attribute attribute;
  char text[kTextSize];
  attribute.name = AttributeText(node, u"key", text, sizeof text);
  char type[kTextSize];
  AttributeText(node, u"type", type, sizeof type);
  char value[1024];
  attribute.value.FromString(AttributeText(node, u"value", value, sizeof value), type);
  return attribute;
}

}  // namespace

const NamedXmlDataRegistry::Attribute* NamedXmlDataRegistry::Element::FindAttribute(const char* attributeName) const {
  for (const Attribute& attribute : attributes) {
    if (attribute.name == attributeName) return &attribute;
  }
  return nullptr;
}

NamedXmlDataRegistry& NamedXmlDataRegistry::GetInstance() {
  static NamedXmlDataRegistry s_instance;
  return s_instance;
}

bool NamedXmlDataRegistry::LoadFile(const char* fileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) return false;
  const bool loaded = manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
  if (loaded) {
    char key[kTextSize];
    for (CZL_XmlElement* node = doc->GetRoot()->GetFirstChild(); node != nullptr; node = node->GetNext()) {
      if (!IsTag(node, u"element")) continue;
      Element& record = Get(AttributeText(node, u"key", key, sizeof key));
      record = Element();
      record.name = key;
      ReadNode(node, record);
    }
  }
  manager->Close(doc);
  return loaded;
}

void NamedXmlDataRegistry::ReadNode(CZL_XmlElement* node, Element& record) {
  char16_t wide[kTextSize];
  char text[kTextSize];
  // Declared attributes (copied in by the parent) take the node's XML attribute of their name.
  for (Attribute& attribute : record.attributes) {
    ZLXmlText::Latin1ToUtf16(attribute.name.c_str(), wide, kTextSize);
    if (!node->HasAttribute(wide)) continue;
    const KIV::eVariantType type = attribute.value.GetType();
    attribute.value.FromString(AttributeText(node, wide, text, sizeof text), type);
  }
  char type[kTextSize];
  AttributeText(node, u"type", type, sizeof type);
  if (std::strcmp(type, "struct") != 0) {
    char value[1024];
    record.value.FromString(AttributeText(node, u"value", value, sizeof value), type);
  }
  KIV::CGrowableArray<Attribute> declarations;
  for (CZL_XmlElement* child = node->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (IsTag(child, u"childattributes")) {
      for (CZL_XmlElement* item = child->GetFirstChild(); item != nullptr; item = item->GetNext()) {
        if (IsTag(item, u"attribute")) declarations.PushBack(TypedAttribute(item));
      }
    } else if (IsTag(child, u"attribute")) {
      record.attributes.PushBack(TypedAttribute(child));
    } else if (IsTag(child, u"element")) {
      Element element;
      element.name = AttributeText(child, u"key", text, sizeof text);
      for (const Attribute& declared : declarations) element.attributes.PushBack(declared);
      record.children.PushBack(std::move(element));
      ReadNode(child, record.children.Back());
    }
  }
}

NamedXmlDataRegistry::Element& NamedXmlDataRegistry::Get(const char* name) {
  return m_records[Name(name != nullptr ? name : "")];
}

bool NamedXmlDataRegistry::Contains(const char* name) const {
  return m_records.find(Name(name != nullptr ? name : "")) != m_records.end();
}
