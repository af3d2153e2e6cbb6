#pragma once
// Strict UTF-8 check for texts handed to parsers that trust their input's encoding: TinyXML skips a
// multi-byte sequence by its lead byte alone, so a lead byte near the end of a text walks past the
// terminating zero. Texts that fail are refused before they reach such a parser; messages quoting
// such texts escape what cannot be shown.

#include <cstddef>
#include <string>

namespace KIV {

// The length of the well-formed UTF-8 sequence at p (1 for an ASCII byte), 0 when none starts there:
// a stray continuation byte, a truncated or overlong sequence, a surrogate, or above U+10FFFF.
inline size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  if (p >= end) return 0;
  const unsigned char lead = *p;
  if (lead < 0x80) return 1;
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
    return 0;
  }
  if (static_cast<size_t>(end - p) <= count) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i <= count; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return count + 1;
}

// True when `text` (length bytes) is well-formed UTF-8: no stray continuation bytes, no truncated or
// overlong sequences, no surrogates, nothing above U+10FFFF.
inline bool IsWellFormedUtf8(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    const size_t n = Utf8SequenceLength(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// `text` as a message may show it: control bytes and bytes of no well-formed UTF-8 sequence (a
// damaged file's) written as \xNN, the rest as it is.
inline std::string EscapeForMessage(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    size_t n = Utf8SequenceLength(p, end);
    if (n == 0 || (n == 1 && (*p < 0x20 || *p == 0x7F))) {
      out += "\\x";
      out += kDigits[*p >> 4];
      out += kDigits[*p & 0xF];
      ++p;
      continue;
    }
    out.append(reinterpret_cast<const char*>(p), n);
    p += n;
  }
  return out;
}

}  // namespace KIV
