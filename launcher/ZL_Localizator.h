#pragma once
// The launcher's string tables: every language's texts by string identifier, with one current
// language. A text missing from the current language is answered with its identifier; there is no
// fallback to another language at lookup.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "launcher/LauncherResources.h"

class CZL_Localizator {
 public:
  using StringTable = std::map<std::u16string, std::u16string>;

  CZL_Localizator() = default;
  virtual ~CZL_Localizator() = default;
  CZL_Localizator(const CZL_Localizator&) = delete;
  CZL_Localizator& operator=(const CZL_Localizator&) = delete;

  // Loads the XML document kept as resource (RT_HTML, number) of the module, then selects the
  // system's language, or English when the document lacks it. False when the resource is missing
  // or empty or the document cannot be read.
  bool LoadFromResource(const Vestibule::LauncherResourceModule* module, unsigned number);
  // Reads a "StarterStringTables" document (UTF-8, with or without a byte-order mark) into the
  // tables. False, with nothing added, when the document is malformed.
  bool Parse(const void* bytes, size_t length);
  // True and the language becomes current when its table exists; false and nothing changes.
  bool SetLanguage(unsigned language);
  unsigned GetLanguage() const { return m_currentLanguage; }

  std::u16string GetString(std::u16string_view identifier) const;
  // For identifiers written in code as ASCII literals.
  std::u16string GetString(const char* identifier) const;

  bool HasLanguage(unsigned language) const { return m_languages.count(language) != 0; }
  const std::map<uint32_t, StringTable>& GetLanguages() const { return m_languages; }

 private:
  uint32_t m_currentLanguage = 0;
  std::map<uint32_t, StringTable> m_languages;
};
