#pragma once
// The system's default language as a primary language number of the original platform (English 9,
// German 7, French 12, ...), taken from the locale environment (LC_ALL, then LC_MESSAGES, then LANG).
// 0 when the locale names no language the table knows.

namespace Vestibule {

unsigned GetSystemDefaultPrimaryLanguage();

// "pl_PL.UTF-8" -> 21; 0 for "C", "POSIX" and unknown languages.
unsigned PrimaryLanguageFromLocaleName(const char* locale);

}  // namespace Vestibule
