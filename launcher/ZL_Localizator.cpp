/*
 * Builds the string tables from an XML document and answers lookups in the current language.
 * LoadFromResource empties the tables, has Parse fill them and then picks a language; GetString
 * reads whichever table is current. The first level of elements under the root gives the languages
 * and the second their strings, with attributes alone carrying data. Damaged elements are logged
 * and skipped, so one bad entry does not cost the rest.
 */
#include "launcher/ZL_Localizator.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <memory>

#include "launcher/LauncherMessageBox.h"
#include "launcher/SystemLanguage.h"
#include "launcher/TextConvert.h"

namespace {

constexpr unsigned kLocalizatorEnglish = 9;

// Lets the owning pointer free the document on every way out of Parse.
struct LocalizatorXmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// An attribute's text as UTF-16; false when the element lacks it.
bool LocalizatorAttribute(xmlNode* node, const char* name, std::u16string& value) {
  // xmlGetProp returns a copy that the caller must free, so the text is converted first and
  // released after. On failure, value is left untouched.
  xmlChar* text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (text == nullptr) return false;
  value = Vestibule::Utf8ToUtf16(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return true;
}

// A language number: decimal digits only, within 32 bits.
bool LocalizatorLanguageNumber(const std::u16string& text, uint32_t& number) {
  // Ten digits hold every 32-bit number and keep the 64-bit sum from overflowing. 4294967295
  // passes; 4294967296 also has ten digits and is refused by the range check after the loop.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
  }
  if (value > UINT32_MAX) return false;
  number = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool CZL_Localizator::LoadFromResource(const Vestibule::LauncherResourceModule* module,
                                       unsigned number) {
  // Cleared before anything can fail: after a failed load no tables remain, m_currentLanguage
  // keeps its number, and lookups return their identifiers.
  m_languages.clear();
  const Vestibule::LauncherResource* resource =
      Vestibule::FindLauncherResource(module, Vestibule::kResourceTypeHtml, number);
  if (resource == nullptr || resource->bytes == nullptr || resource->size == 0) return false;
  if (!Parse(resource->bytes, resource->size)) return false;
  // The system language masked to its primary part, else English; with neither, the current
  // language stays and every lookup answers its identifier.
  if (!SetLanguage(Vestibule::GetSystemDefaultPrimaryLanguage() & 0x3FF)) {
    SetLanguage(kLocalizatorEnglish);
  }
  return true;
}

// Adds to the existing tables without clearing them, so a second document merges into the first.
// Every failing return comes before the loop that fills the tables.
bool CZL_Localizator::Parse(const void* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return false;
  const char* text = static_cast<const char*>(bytes);
  // The length test keeps the comparison within the buffer. A document of nothing but the mark is
  // left with length 0 and is refused below.
  if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  // The text ends at its first zero byte, as a terminated copy of the resource would.
  length = strnlen(text, length);
  // xmlReadMemory takes the length as an int, so a larger size must be refused before the cast.
  if (length == 0 || length > static_cast<size_t>(INT_MAX)) return false;

  xmlInitParser();
  // The document is UTF-8 whatever its declaration says; no network, no external entities.
  std::unique_ptr<xmlDoc, LocalizatorXmlDocFree> doc(
      xmlReadMemory(text, static_cast<int>(length), "StarterStringTables.xml", "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    // The parse options silence libxml2's own output, so its last error is fetched for the log; it
    // may be null.
    const xmlError* error = xmlGetLastError();
    Vestibule::LauncherLog().Warning("string tables: malformed XML (line %d: %s)",
                                     error != nullptr ? error->line : 0,
                                     error != nullptr && error->message != nullptr ? error->message
                                                                                   : "unknown");
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) return false;

  // Element names are not compared: any element here counts as a language, and any element inside
  // it as a string. Whitespace and comments are nodes too and are passed over.
  for (xmlNode* language = root->children; language != nullptr; language = language->next) {
    if (language->type != XML_ELEMENT_NODE) continue;
    std::u16string languageText;
    uint32_t languageNumber = 0;
    if (!LocalizatorAttribute(language, "LangID", languageText) ||
        !LocalizatorLanguageNumber(languageText, languageNumber)) {
      Vestibule::LauncherLog().Warning("string tables: language element at line %ld has no valid "
                                       "\"LangID\"; skipped",
                                       static_cast<long>(xmlGetLineNo(language)));
      continue;
    }
    // Creates the table or reuses it, so two elements with the same number share one. A language
    // without strings still gets a table and can be selected.
    StringTable& table = m_languages[languageNumber];
    for (xmlNode* entry = language->children; entry != nullptr; entry = entry->next) {
      if (entry->type != XML_ELEMENT_NODE) continue;
      std::u16string identifier;
      std::u16string value;
      if (!LocalizatorAttribute(entry, "ID", identifier) ||
          !LocalizatorAttribute(entry, "Value", value)) {
        Vestibule::LauncherLog().Warning("string tables: string element at line %ld lacks \"ID\" "
                                         "or \"Value\"; skipped",
                                         static_cast<long>(xmlGetLineNo(entry)));
        continue;
      }
      // The first value wins: emplace does not overwrite, and each repeat shows a message box. The
      // identifier is copied, not moved, because that message still needs it.
      if (!table.emplace(identifier, std::move(value)).second) {
        Vestibule::LauncherMessageBox(u"Warning: StringID " + identifier + u"duplicated", u"",
                                      Vestibule::kMessageOk);
      }
    }
  }
  return true;
}

bool CZL_Localizator::SetLanguage(unsigned language) {
  // Checked with count, as indexing the map would create an empty table for an unknown language.
  if (m_languages.count(language) == 0) return false;
  m_currentLanguage = language;
  return true;
}

std::u16string CZL_Localizator::GetString(std::u16string_view identifier) const {
  auto language = m_languages.find(m_currentLanguage);
  if (language != m_languages.end()) {
    auto text = language->second.find(std::u16string(identifier));
    if (text != language->second.end()) return text->second;
  }
  return std::u16string(identifier);
}

std::u16string CZL_Localizator::GetString(const char* identifier) const {
  std::u16string wide;
  if (identifier != nullptr) {
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes U+00E9, not 0xFFE9. A
    // null pointer skips the loop and is looked up as an empty identifier.
    for (const char* c = identifier; *c != '\0'; ++c) wide.push_back(static_cast<unsigned char>(*c));
  }
  return GetString(std::u16string_view(wide));
}
