/*
 * Splits a text at a separator, trims each token, reads it as a decimal number, clamps it to 32
 * bits and appends it to the list. The constructors call ClearValue before parsing with a comma;
 * further Parse calls add to what is there.
 */
#include "genericlib/text/CsvList.h"

#include <climits>
#include <cstdlib>

CsvIntList::CsvIntList(const char* text) {
  ClearValue();
  Parse(text, ',');
}

void CsvIntList::Parse(const char* text, char separator) {
  const char separators[2] = {separator, '\0'};
  CStringTokenizer tokenizer(text, separators);
  for (; !tokenizer.atEnd; tokenizer.Next()) {
    KIV::TString<char> item(tokenizer.token);
    item.trim();
    const long value = std::strtol(item.c_str(), nullptr, 10);
    KIV::int32 number;
    // Where long has 64 bits, a plain cast would wrap: 4294967297 would become 1 instead of
    // 2147483647.
    if (value > INT_MAX) {
      number = INT_MAX;
    } else if (value < INT_MIN) {
      number = INT_MIN;
    } else {
      number = static_cast<KIV::int32>(value);
    }
    m_List.PushBack(number);
  }
}

CsvUIntList::CsvUIntList(const char* text) {
  ClearValue();
  Parse(text, ',');
}

void CsvUIntList::Parse(const char* text, char separator) {
  const char separators[2] = {separator, '\0'};
  CStringTokenizer tokenizer(text, separators);
  for (; !tokenizer.atEnd; tokenizer.Next()) {
    KIV::TString<char> item(tokenizer.token);
    item.trim();
    // strtoll saturates at its own range, far beyond both 32-bit ranges.
    const long long value = std::strtoll(item.c_str(), nullptr, 10);
    KIV::uint32 number;
    if (value > static_cast<long long>(UINT_MAX)) {
      number = UINT_MAX;
    } else if (value < static_cast<long long>(INT_MIN)) {
      number = static_cast<KIV::uint32>(INT_MIN);
    } else {
      // Negative values wrap modulo 2^32 here: -2 passes both tests and becomes 4294967294.
      number = static_cast<KIV::uint32>(value);
    }
    m_List.PushBack(number);
  }
}
