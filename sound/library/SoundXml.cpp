/*
 * Helpers for reading the sound library's XML files: they walk the root's child elements, compare
 * names without regard to case and turn UTF-16 text into Latin-1 strings.
 */
#include "sound/library/SoundXml.h"

#include <cstring>
#include <vector>

#include "sound/library/SoundCommon.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {
// Folds ASCII letters only, independent of the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SoundXmlIsNamed(CZL_XmlElement* element, const char* name) {
  const char16_t* wide = element != nullptr ? element->GetNameW() : nullptr;
  if (wide == nullptr || name == nullptr) return false;
  for (; *wide != 0 && *name != '\0'; ++wide, ++name) {
    char16_t a = *wide;
    if (a >= 'A' && a <= 'Z') a = static_cast<char16_t>(a - 'A' + 'a');
    // The cast keeps bytes above 127 positive: 0xE9 compares as 233, where a signed char would
    // give -23 and never match.
    if (a != static_cast<unsigned char>(Lower(*name))) return false;
  }
  return *wide == 0 && *name == '\0';
}

bool SoundWideToLatin1(const char16_t* text, std::string& out, size_t maxLength) {
  out.clear();
  // Absent text counts as empty, not as a failure.
  if (text == nullptr) return true;
  size_t length = 0;
  while (text[length] != 0) {
    // Exactly maxLength characters pass: with a limit of 3, "abc" is accepted and "abcd" returns
    // false with out left empty.
    if (++length > maxLength) return false;
  }
  std::vector<char> buffer(length + 1, '\0');
  ZLXmlText::Utf16ToLatin1(text, buffer.data(), static_cast<int>(buffer.size()));
  out = buffer.data();
  return true;
}

bool SoundXmlText(CZL_XmlElement* element, std::string& out, size_t maxLength, const char* label, bool report) {
  if (SoundWideToLatin1(element != nullptr ? element->GetStringW() : nullptr, out, maxLength)) return true;
  if (report) SoundCheck(true, label, "too long text");
  return false;
}

std::string SoundXmlName(CZL_XmlElement* element) {
  char buffer[128] = {};
  if (const char16_t* wide = element != nullptr ? element->GetNameW() : nullptr)
    ZLXmlText::Utf16ToLatin1(wide, buffer, sizeof buffer);
  return buffer;
}

bool SoundXmlEqualsNoCase(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (Lower(text[i]) != Lower(word[i])) return false;
  return true;
}

bool SoundXmlReadChildren(const char* path, const std::function<void(CZL_XmlElement*)>& visit) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr && path != nullptr ? xml->OpenDocument(path, true) : nullptr;
  if (doc == nullptr) return false;
  if (!xml->ReadOrWrite(doc, false)) {
    // The document was opened, so it is closed on this path as well.
    xml->Close(doc);
    return false;
  }
  CZL_XmlElement* root = doc->GetRoot();
  for (CZL_XmlElement* child = root != nullptr ? root->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNext()) {
    // The visitor runs before GetNext and must leave the child in place.
    if (child->IsElement()) visit(child);
  }
  xml->Close(doc);
  return true;
}
