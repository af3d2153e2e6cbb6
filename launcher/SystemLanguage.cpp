#include "launcher/SystemLanguage.h"

#include <cstdlib>
#include <cstring>

namespace Vestibule {

namespace {

struct LocaleLanguageEntry {
  const char* code;  // ISO 639-1
  unsigned primary;
};

// The primary language numbers the launcher and the game know, and their neighbours.
constexpr LocaleLanguageEntry kLocaleLanguages[] = {
    {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},
    {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14},
    {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20}, {"nb", 20},
    {"nn", 20}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sk", 27},
    {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31}, {"uk", 34}, {"sl", 36}, {"et", 37},
    {"lv", 38}, {"lt", 39},
};

}  // namespace

unsigned PrimaryLanguageFromLocaleName(const char* locale) {
  if (locale == nullptr) return 0;
  char code[4] = {};
  size_t n = 0;
  while (locale[n] != '\0' && locale[n] != '_' && locale[n] != '.' && locale[n] != '@' &&
         locale[n] != '-') {
    if (n >= 3) return 0;
    char c = locale[n];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    code[n++] = c;
  }
  if (n != 2) return 0;
  for (const LocaleLanguageEntry& entry : kLocaleLanguages) {
    if (std::strcmp(entry.code, code) == 0) return entry.primary;
  }
  return 0;
}

unsigned GetSystemDefaultPrimaryLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return PrimaryLanguageFromLocaleName(value);
  }
  return 0;
}

}  // namespace Vestibule
