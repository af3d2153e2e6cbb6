/*
 * Finds a child element by name, narrows its text to single-byte characters and converts that into
 * the caller's variable. The two find helpers do the search and report each match to the read
 * trace. ChildReaderRead then fetches the text into a stack buffer and runs the conversion passed
 * as a lambda; a null child skips both steps, so a failed search needs no check in the number,
 * flag and vector readers. The string readers fill the caller's storage without that template.
 */
#include "genericlib/xml/XmlChildReaders.h"

#include <cstdio>
#include <cstring>

#include "genericlib/math/GVector.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// Sizes in bytes, terminator included; longer text is cut before it is scanned.
constexpr int kChildNarrowText = 256;
constexpr int kChildWideText = 4096;
constexpr int kChildNameText = 256;

// Names and texts are read as UTF-16: elements of narrow documents have no readable children.
bool ChildReaderIsWide(CZL_XmlElement* parent) {
  return parent != nullptr && parent->GetDocument() != nullptr && parent->GetDocument()->IsWide();
}

// The first child named name (wide, exact).
CZL_XmlElement* ChildReaderFindW(CZL_XmlElement* parent, const char16_t* name) {
  if (!ChildReaderIsWide(parent) || name == nullptr) return nullptr;
  CZL_XmlElement* child = parent->GetFirstChild();
  for (int i = 0; i < parent->GetChildCount() && child != nullptr; ++i, child = child->GetNext()) {
    if (KIV::StrCmp16(child->GetNameW(), name) == 0) {
      CZL_XmlReadTrace::TookElement(child);
      return child;
    }
  }
  return nullptr;
}

// The first child after `after` (or the first of all) whose narrowed name equals name.
CZL_XmlElement* ChildReaderFind(CZL_XmlElement* parent, const char* name, CZL_XmlElement* after = nullptr) {
  if (!ChildReaderIsWide(parent) || name == nullptr) return nullptr;
  char narrow[kChildNameText];
  // When resuming, parent serves only the wide check, and the search starts past `after`, so
  // repeated calls move forward and come to an end.
  CZL_XmlElement* child = after != nullptr ? after->GetNext() : parent->GetFirstChild();
  for (; child != nullptr; child = child->GetNext()) {
    ZLXmlText::Utf16ToLatin1(child->GetNameW(), narrow, sizeof narrow);
    if (std::strcmp(narrow, name) == 0) {
      CZL_XmlReadTrace::TookElement(child);
      return child;
    }
  }
  return nullptr;
}

// The child's text (its first child's) narrowed into text.
void ChildReaderText(CZL_XmlElement* child, char* text, int size) {
  CZL_XmlElement* content = child->GetFirstChild();
  ZLXmlText::Utf16ToLatin1(content != nullptr ? content->GetTextW() : u"", text, size);
}

// Reads the found child's text (at most Size - 1 characters) with read; answers the child.
template <int Size, class Read>
CZL_XmlElement* ChildReaderRead(CZL_XmlElement* child, Read read) {
  if (child == nullptr) return nullptr;
  char text[Size];
  ChildReaderText(child, text, sizeof text);
  // The text lives on this stack frame, so read must convert it at once and not keep the pointer.
  // Its outcome is not passed on: a returned child means the name was found, not that a value was
  // stored.
  read(text);
  return child;
}

// Folds only a to z. Strings of different length differ at the shorter one's terminator, so
// neither pointer runs past its end: "tru" against "true" stops at the fourth character.
bool ChildReaderEqualsNoCase(const char* a, const char* b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (;; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
    if (*a == '\0') return true;
  }
}

}  // namespace

CZL_XmlElement* XmlReadChildFloatW(const char16_t* name, float* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildWideText>(ChildReaderFindW(parent, name), [out](const char* text) {
    *out = 0.0f;
    std::sscanf(text, "%f", out);
  });
}

CZL_XmlElement* XmlReadChildVector3W(const char16_t* name, KIV::GVector3* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildWideText>(ChildReaderFindW(parent, name), [out](const char* text) {
    out->x = out->y = out->z = 0.0f;
    // A number must be followed directly by its comma, while spaces after the comma are optional.
    // "1, 2" gives (1, 2, 0) thanks to the clearing above; "1 2 3" gives (1, 0, 0).
    std::sscanf(text, "%f, %f, %f", &out->x, &out->y, &out->z);
  });
}

CZL_XmlElement* XmlReadChildString(const char* name, char* out, CZL_XmlElement* parent, int outSize) {
  CZL_XmlElement* child = ChildReaderFind(parent, name);
  if (child == nullptr) return nullptr;
  // With a null out or no room the call still tells whether the child exists.
  if (out != nullptr && outSize > 0) ChildReaderText(child, out, outSize);
  return child;
}

CZL_XmlElement* XmlReadChildFloat(const char* name, float* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildNarrowText>(ChildReaderFind(parent, name),
                                           [out](const char* text) { std::sscanf(text, "%f", out); });
}

// Scanning stops at the first character that is not part of a decimal integer, so "12.5" stores
// 12.
CZL_XmlElement* XmlReadChildInt(const char* name, int* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildNarrowText>(ChildReaderFind(parent, name),
                                           [out](const char* text) { std::sscanf(text, "%d", out); });
}

CZL_XmlElement* XmlReadChildUInt(const char* name, unsigned* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildNarrowText>(ChildReaderFind(parent, name),
                                           [out](const char* text) { std::sscanf(text, "%u", out); });
}

// Unlike the number readers, a found child always sets out: an empty one gives false, not the
// caller's earlier value.
CZL_XmlElement* XmlReadChildBool(const char* name, bool* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildNarrowText>(ChildReaderFind(parent, name),
                                           [out](const char* text) { *out = ChildReaderEqualsNoCase(text, "true"); });
}

CZL_XmlElement* XmlReadChildVector3(const char* name, KIV::GVector3* out, CZL_XmlElement* parent) {
  return ChildReaderRead<kChildNarrowText>(ChildReaderFind(parent, name), [out](const char* text) {
    // Components that do not scan keep the caller's values: "1, 2" over (7, 8, 9) gives (1, 2, 9).
    std::sscanf(text, "%f, %f, %f", &out->x, &out->y, &out->z);
  });
}

CZL_XmlElement* XmlReadChildText(const char* name, KIV::TString<char>& out, CZL_XmlElement* parent) {
  for (CZL_XmlElement* child = ChildReaderFind(parent, name); child != nullptr;
       child = ChildReaderFind(parent, name, child)) {
    CZL_XmlElement* content = child->GetFirstChild();
    // An empty child was still reported to the read trace by the search. If every match is empty,
    // the result is null and out stays untouched.
    if (content == nullptr) continue;
    out.AssignWide(content->GetTextW());
    return child;
  }
  return nullptr;
}

void XmlReadAttributeString(KIV::TString<char>& out, CZL_XmlElement* element, const char16_t* name) {
  char text[1024];
  // Makes out the empty string when the element cannot be read or name is null; out is overwritten
  // in every case.
  text[0] = '\0';
  if (ChildReaderIsWide(element) && name != nullptr) {
    if (element->HasAttribute(name)) CZL_XmlReadTrace::TookAttribute(element, name);
    ZLXmlText::Utf16ToLatin1(element->GetAttributeW(name), text, sizeof text);
  }
  out = text;
}
