#pragma once
// Small helpers of the physics data readers over the XML layer.
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace Physics::xml {

inline bool IsNamed(CZL_XmlElement* element, const char* name) {
  const char16_t* wide = element->GetNameW();
  return wide != nullptr && ZLXmlText::EqualsLatin1(wide, name);
}

// The element's text as a decimal number; 0 without text.
inline float ElementNumber(CZL_XmlElement* element) { return element->GetFloat(0.0f); }

inline bool EqualsNoCase(const char* text, const char* word) {
  for (; *text != '\0' && *word != '\0'; ++text, ++word) {
    char a = *text;
    char b = *word;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return *text == '\0' && *word == '\0';
}

inline bool HasChildElement(CZL_XmlElement* element) {
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement()) return true;
  }
  return false;
}

}  // namespace Physics::xml
