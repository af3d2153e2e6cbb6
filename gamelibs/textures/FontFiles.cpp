/*
 * Parses the small pieces of the font formats: one metrics line, the spacing file, and the
 * elements and attributes of the XML description. The XML readers build on each other, from a text
 * attribute to a whole integer to a complete record, and a failure at any level makes the record
 * fail.
 */
#include "gamelibs/textures/FontFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace FontFiles {

bool ParseMetLine(const char* line, MetLine& out) {
  // Only the five conversions are counted, so a missing \"#\" goes unnoticed. \"65 0 0 16 20 #\"
  // gives code 65 and a 16 by 20 rectangle.
  if (std::sscanf(line, "%d %d %d %d %d #", &out.code, &out.x0, &out.y0, &out.x1, &out.y1) != 5) return false;
  if (out.code < 0 || out.x0 < 0 || out.y0 < 0 || out.x1 < 0 || out.y1 < 0) return false;
  return out.code <= 0xFFFF;
}

bool ReadSpcValue(const char* path, float& value) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  const bool opened = file->Open(path, "rt");
  if (opened) {
    char text[kLineSize + 1];
    const int read = file->Read(text, 1, kLineSize);
    text[read > 0 ? read : 0] = '\0';
    // \"12\", a line feed and \"1.5\" give 1.5; a file of one line gives 0.
    const char* rest = std::strchr(text, '\n');
    value = 0.0f;
    if (rest == nullptr || std::sscanf(rest + 1, "%f", &value) != 1) value = 0.0f;
  }
  file->Release();
  return opened;
}

bool IsNamed(CZL_XmlElement* element, const char* name, bool ignoreCase) {
  if (!element->IsElement()) return false;
  if (!ignoreCase) return ZLXmlText::EqualsLatin1(element->GetNameW(), name);
  std::u16string wide;
  for (const char* c = name; *c != '\0'; ++c) wide.push_back(static_cast<unsigned char>(*c));
  return ZLXmlText::EqualsNoCaseAscii(element->GetNameW(), wide.c_str());
}

CZL_XmlElement* ChildNamed(CZL_XmlElement* parent, const char* name, bool ignoreCase) {
  for (CZL_XmlElement* child = parent->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (IsNamed(child, name, ignoreCase)) return child;
  }
  return nullptr;
}

bool Attribute(CZL_XmlElement* element, const char16_t* name, char* out, int size, bool nonEmpty) {
  if (!element->HasAttribute(name)) return false;
  ZLXmlText::Utf16ToLatin1(element->GetAttributeW(name), out, size);
  return !nonEmpty || out[0] != '\0';
}

bool IntAttribute(CZL_XmlElement* element, const char16_t* name, int* out) {
  char text[64];
  if (!Attribute(element, name, text, sizeof text)) return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text must be a number: \"12\" passes, while \"12px\" and an empty text fail.
  if (end == text || *end != '\0' || value < -0x7FFFFFFFL - 1 || value > 0x7FFFFFFFL) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ReadFntChar(CZL_XmlElement* c, FntChar& out) {
  // Stops at the first missing or malformed attribute, leaving the output partly filled, so it may
  // be used only after a true result.
  return c->IsElement() && IntAttribute(c, u"id", &out.id) && IntAttribute(c, u"x", &out.x) &&
         IntAttribute(c, u"y", &out.y) && IntAttribute(c, u"width", &out.width) &&
         IntAttribute(c, u"height", &out.height) && IntAttribute(c, u"xoffset", &out.xoffset) &&
         IntAttribute(c, u"yoffset", &out.yoffset) && IntAttribute(c, u"xadvance", &out.xadvance) &&
         IntAttribute(c, u"page", &out.page);
}

bool ReadFntKerning(CZL_XmlElement* k, FntKerning& out) {
  return k->IsElement() && IntAttribute(k, u"first", &out.first) && IntAttribute(k, u"second", &out.second) &&
         IntAttribute(k, u"amount", &out.amount);
}

}  // namespace FontFiles
