/*
 * Handles zero-terminated text one unit at a time, with most work done in a few shared routines.
 * Plain copies and comparisons forward to their counting or length-limited forms, and the integer
 * parsers all take their digits from ReadDigits, which saturates instead of overflowing. Null
 * input is mostly treated as empty text. ZLwcstod alone leaves the conversion to std::from_chars,
 * after narrowing the text and taking the sign itself.
 */
#include "genericlib/TextHelpers.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace TextHelpersDetail {

constexpr char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

constexpr bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// 99 lies above every base used here, so the single test "below base" in ReadDigits rejects
// non-digits, the terminator and digits too large for the base, such as 8 in octal.
constexpr int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

// Reads digits of base from p; value saturates at limit. Returns the number of digits read.
int ReadDigits(const char16_t*& p, int base, unsigned long long limit, unsigned long long& value) {
  int digits = 0;
  value = 0;
  for (int d; (d = DigitValue(*p)) < base; ++p, ++digits) {
    // Asks whether value * base + d would pass limit without computing it, so nothing overflows.
    // With base 10, limit 2147483647 and value 214748364, a 7 is still taken, while an 8 gives
    // 214748363 on the right and saturates. Further digits keep the limit but are still consumed,
    // so p ends behind the number.
    if (value > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) {
      value = limit;
    } else {
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
  }
  return digits;
}

// Signed number: value in [-limitNeg, limitPos] after saturation. Returns false when no digit.
bool ParseSigned(const char16_t* p, int base, long long& result) {
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  if (base == 0) {
    // The prefix counts only when a hexadecimal digit follows. "0xg" falls to the octal branch
    // instead, reads the 0 and stops at the x.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
      base = 16;
      p += 2;
    } else if (p[0] == u'0') {
      // The 0 is left in place: it is a valid octal digit, so a lone "0" still counts as a number.
      base = 8;
    } else {
      base = 10;
    }
  } else if (base == 16 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    p += 2;
  }
  unsigned long long value = 0;
  // The negative side reaches one further, to 2147483648, so "-2147483648" is exact and
  // "-3000000000" saturates there. Either way the result fits an int, which the callers' casts
  // depend on.
  const unsigned long long limit = negative ? 1ULL + static_cast<unsigned long long>(INT_MAX) : static_cast<unsigned long long>(INT_MAX);
  if (ReadDigits(p, base, limit, value) == 0) return false;
  result = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
  return true;
}

bool IsBlank(const char16_t* text) {
  if (text == nullptr) return true;
  while (IsSpace(*text)) ++text;
  return *text == 0;
}

}  // namespace TextHelpersDetail

// --- wide-text primitives

int WStrLen(const char16_t* text) {
  if (text == nullptr) return 0;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

char16_t* WStrCopy(char16_t* dst, const char16_t* src) {
  WStrCopyCount(dst, src);
  return dst;
}

int WStrCopyCount(char16_t* dst, const char16_t* src) {
  if (dst == nullptr) return 0;
  int n = 0;
  if (src != nullptr) {
    for (; src[n] != 0; ++n) dst[n] = src[n];
  }
  // Reached for a null src too, which therefore gives an empty text.
  dst[n] = 0;
  return n;
}

char16_t* WStrCopyN(char16_t* dst, const char16_t* src, int n) {
  WStrCopyNCount(dst, src, n);
  return dst;
}

int WStrCopyNCount(char16_t* dst, const char16_t* src, int n) {
  if (dst == nullptr || n <= 0) return 0;
  int i = 0;
  if (src != nullptr) {
    for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  }
  // Kept before the padding moves i on to n.
  const int copied = i;
  for (; i < n; ++i) dst[i] = 0;
  return copied;
}

char16_t* WStrCat(char16_t* dst, const char16_t* src) {
  if (dst == nullptr) return dst;
  WStrCopyCount(dst + WStrLen(dst), src);
  return dst;
}

const char16_t* WStrChr(const char16_t* text, char16_t unit) {
  if (text == nullptr) return nullptr;
  for (;; ++text) {
    // Tested before the terminator, which is what lets a search for 0 succeed.
    if (*text == unit) return text;
    if (*text == 0) return nullptr;
  }
}

char16_t* WStrChr(char16_t* text, char16_t unit) {
  // Dropping const is allowed here because the result points into the caller's own writable text.
  return const_cast<char16_t*>(WStrChr(static_cast<const char16_t*>(text), unit));
}

int WStrCompare(const char16_t* a, const char16_t* b) { return WStrCompareN(a, b, INT_MAX); }

int WStrCompareN(const char16_t* a, const char16_t* b, int n) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  for (int i = 0; i < n; ++i) {
    // Equal units that are both 0 end the comparison with a difference of 0, so neither text is
    // read past its terminator, even with INT_MAX as the count.
    if (a[i] != b[i] || a[i] == 0) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  }
  return 0;
}

int WStrCompareNoCase(const char16_t* a, const char16_t* b) { return WStrCompareNoCaseN(a, b, INT_MAX); }

int WStrCompareNoCaseN(const char16_t* a, const char16_t* b, int n) {
  using TextHelpersDetail::UpperAscii;
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  for (int i = 0; i < n; ++i) {
    const char16_t ca = UpperAscii(a[i]);
    const char16_t cb = UpperAscii(b[i]);
    // Returns the difference of the folded units: "a" against "B" gives 65 - 66 = -1.
    if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return 0;
}

// --- conversions

int WStrToMultiByte(const char16_t* text, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return -1;
  int n = 0;
  if (text != nullptr) {
    for (const char16_t* p = text; *p != 0;) {
      // One byte stays reserved for the terminator. "abc" needs an outSize of 4; with 3 the test
      // fails at the "c".
      if (n >= outSize - 1) {
        out[0] = '\0';  // does not fit: nothing half-converted is left behind
        return -1;
      }
      char16_t unit = *p++;
      // Skips the low half of a pair, so the pair yields one '?'. A lone surrogate is above 0xFF
      // and gives '?' as well. Looking at *p is fine here, as it is at worst the terminator.
      if (unit >= 0xD800 && unit <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) ++p;  // one code point
      out[n++] = unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
  }
  out[n] = '\0';
  return n;
}

int WStrToMultiByte255(const char16_t* text, char* out) { return WStrToMultiByte(text, out, 255); }

int MultiByteToWStr(char16_t* out, const char* text, int count) {
  if (out == nullptr || count <= 0) return 0;
  int n = 0;
  if (text != nullptr) {
    // Goes through unsigned char because plain char may be signed; 0xE9 would otherwise widen to
    // 0xFFE9.
    for (; n < count - 1 && text[n] != '\0'; ++n) out[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
  }
  out[n] = 0;
  return n;
}

int WStrToInt(const char16_t* text) {
  long long value = 0;
  // Base 10 knows no prefix: "0x1F" gives 0, having stopped at the x.
  if (text == nullptr || !TextHelpersDetail::ParseSigned(text, 10, value)) return 0;
  return static_cast<int>(value);
}

unsigned int WStrToUInt(const char16_t* text) {
  using namespace TextHelpersDetail;
  if (text == nullptr) return 0;
  const char16_t* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  unsigned long long value = 0;
  if (ReadDigits(p, 10, UINT_MAX, value) == 0) return 0;
  // The limit itself takes this path as well, so "-4294967295" gives UINT_MAX, whereas "-1" goes
  // on to wrap to 4294967295.
  if (value == UINT_MAX) return UINT_MAX;  // saturated, also when negated
  const unsigned int result = static_cast<unsigned int>(value);
  return negative ? 0U - result : result;
}

int WStrScanInt(const char16_t* text, int* out) {
  if (TextHelpersDetail::IsBlank(text)) return -1;
  long long value = 0;
  // Base 0 lets the prefix choose the base: "010" stores 8 and "0x10" stores 16. When no number is
  // found, out stays untouched.
  if (!TextHelpersDetail::ParseSigned(text, 0, value)) return 0;
  if (out != nullptr) *out = static_cast<int>(value);
  return 1;
}

int WStrScanHex(const char16_t* text, unsigned int* out) {
  using namespace TextHelpersDetail;
  if (IsBlank(text)) return -1;
  const char16_t* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) p += 2;
  unsigned long long value = 0;
  if (ReadDigits(p, 16, UINT_MAX, value) == 0) return 0;
  const unsigned int result = static_cast<unsigned int>(value);
  if (out != nullptr) *out = negative ? 0U - result : result;
  return 1;
}

double GenericLib::ZLwcstod(const char16_t* text, const char16_t** end) {
  using TextHelpersDetail::IsSpace;
  // Set first, so every early return below reports that nothing was converted.
  if (end != nullptr) *end = text;
  if (text == nullptr) return 0.0;
  // Narrowed into a small buffer, as a number is never long; a unit outside ASCII cannot be part of a
  // number (its low byte might look like a digit), so it becomes '?' and stops it.
  char buffer[32];
  int n = 0;
  for (; n < static_cast<int>(sizeof buffer) - 1 && text[n] != 0; ++n) {
    buffer[n] = text[n] <= 0x7F ? static_cast<char>(text[n]) : '?';
  }
  buffer[n] = '\0';
  int i = 0;
  while (i < n && IsSpace(static_cast<char16_t>(buffer[i]))) ++i;
  bool negative = false;
  // The sign is taken here because from_chars accepts a leading minus but no plus.
  if (buffer[i] == '+' || buffer[i] == '-') negative = buffer[i++] == '-';
  if (buffer[i] == '+' || buffer[i] == '-') return 0.0;  // from_chars would take a second sign
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(buffer + i, buffer + n, value, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0;
  // Each unit became exactly one byte, so an offset in buffer is the same offset in text.
  if (end != nullptr) *end = text + (r.ptr - buffer);
  // from_chars leaves value unchanged when out of range, so the answer is chosen from the
  // exponent's sign: "1e999" gives HUGE_VAL and "1e-999" gives 0.
  if (r.ec == std::errc::result_out_of_range) {
    // As the C parser answers: HUGE_VAL on overflow, 0 on underflow (a negative exponent).
    value = HUGE_VAL;
    for (const char* q = buffer + i; q + 1 < r.ptr; ++q) {
      if ((*q == 'e' || *q == 'E') && q[1] == '-') value = 0.0;
    }
  }
  return negative ? -value : value;
}
