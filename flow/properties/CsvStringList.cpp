/*
 * Parses a comma-separated text into unsigned 32-bit numbers, replacing the list's former content.
 */
#include "flow/properties/CsvStringList.h"

#include <cerrno>
#include <cstdlib>

void CsvUIntList::Read(const char* text) {
  m_values.Clear();
  if (text == nullptr || text[0] == '\0') return;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    char* stop = nullptr;
    // strtoull sets errno only on failure, so a stale ERANGE would turn a good number into the
    // largest.
    errno = 0;
    const unsigned long long value = std::strtoull(p, &stop, 10);
    KIV::uint32 number = 0;
    // A negative or unreadable element reads 0, a too large one the largest number.
    if (stop != p && *p != '-') number = (errno == ERANGE || value > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<KIV::uint32>(value);
    m_values.PushBack(number);
    // The search starts at p, not at stop, so "12ab,7" gives 12 and 7.
    const char* end = p;
    while (*end != '\0' && *end != ',') ++end;
    if (*end == '\0') break;
    p = end + 1;
  }
}
