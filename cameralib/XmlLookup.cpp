/*
 * Finds an element's first child element of a given name by walking its sibling list and comparing
 * names without regard to ASCII case.
 */
#include "cameralib/XmlLookup.h"

#include "xmllib/ZL_XmlDoc.h"

namespace cameralib {

namespace xml_lookup_detail {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  // The loop also stops when one name runs out, so they are equal here if both ended: "Pos"
  // against "Position" compares 0 with 'i'.
  return *a == *b;
}

}  // namespace xml_lookup_detail

CZL_XmlElement* FindXmlChildByName(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || name == nullptr) return nullptr;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const char16_t* childName = child->GetNameW();
    if (childName != nullptr && xml_lookup_detail::SameName(childName, name)) return child;
  }
  return nullptr;
}

}  // namespace cameralib
