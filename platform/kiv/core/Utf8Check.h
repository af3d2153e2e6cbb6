#pragma once
// Strict UTF-8 check for texts handed to parsers that trust their input's encoding: TinyXML skips a
// multi-byte sequence by its lead byte alone, so a lead byte near the end of a text walks past the
// terminating zero. Texts that fail are refused before they reach such a parser.

#include <cstddef>

namespace KIV {

// True when `text` (length bytes) is well-formed UTF-8: no stray continuation bytes, no truncated or
// overlong sequences, no surrogates, nothing above U+10FFFF.
inline bool IsWellFormedUtf8(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    size_t count;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      count = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 2;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 3;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) <= count) return false;
    if (p[1] < low || p[1] > high) return false;
    for (size_t i = 2; i <= count; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += count + 1;
  }
  return true;
}

}  // namespace KIV
