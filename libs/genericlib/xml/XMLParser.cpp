/*
 * Loads an XML document through the shared manager, passes its root to the derived Parse and
 * closes it whether or not Parse succeeds. GetAttributeReal reads through GetAttribute, so either
 * call overwrites the text that an earlier GetAttribute returned.
 */
#include "genericlib/xml/XMLParser.h"

#include <cstdlib>

#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {
const KIV::LogContext& XMLParserLog() {
  static const KIV::LogContext log("/LIBS/XMLLIB/PARSER");
  return log;
}
}  // namespace

XMLParser::~XMLParser() = default;

bool XMLParser::ParseFile(const PathText& path) {
  if (path.IsEmpty()) return false;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr ? manager->OpenDocument(path.c_str(), true) : nullptr;
  if (doc == nullptr) return false;
  bool parsed = false;
  if (manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    parsed = Parse(doc->GetRoot());
  } else {
    // Covers a failed read and a document without a root; a false from Parse is not logged here.
    XMLParserLog().Warning("%s could not be loaded", path.c_str());
  }
  manager->Close(doc);
  return parsed;
}

const char* XMLParser::GetAttribute(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || name == nullptr || element->GetDocument() == nullptr || !element->GetDocument()->IsWide()) {
    return nullptr;
  }
  const char16_t* value = element->GetAttributeW(name);
  if (value == nullptr) return nullptr;
  ZLXmlText::Utf16ToLatin1(value, m_attributeBuffer, 255);
  return m_attributeBuffer;
}

bool XMLParser::GetAttributeReal(CZL_XmlElement* element, const char16_t* name, float* out) {
  const char* text = GetAttribute(element, name);
  if (text == nullptr || out == nullptr) return false;
  char* end = nullptr;
  *out = static_cast<float>(std::strtod(text, &end));
  // A leading number is enough: "2.5m" stores 2.5 and gives true, "abc" stores 0 and gives false.
  return end != text && element->HasAttribute(name);
}
