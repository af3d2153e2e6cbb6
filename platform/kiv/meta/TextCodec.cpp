#include "kiv/meta/TextCodec.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "kiv/meta/Type.h"

namespace KIV {
namespace Metadata {
namespace TextCodec {

// Internal linkage: the library is position independent, so only file-local helpers are inlined.
namespace {
namespace codec_detail {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without its surrounding blanks, as [begin, end).
void Trim(const char* text, const char** begin, const char** end) {
  const char* b = text != nullptr ? text : "";
  const char* e = b + std::strlen(b);
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
  *begin = b;
  *end = e;
}

bool HasHexPrefix(const char* b, const char* e) { return e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X'); }

bool ParseHex(const char* b, const char* e, uint64* out) {
  uint64 value = 0;
  const auto result = std::from_chars(b, e, value, 16);
  if (result.ec != std::errc() || result.ptr != e) return false;
  *out = value;
  return true;
}

// Plain decimals such as "12.5" or "-0.25", the usual form of data files, without the general
// parser. The digits, read as an integer of at most 2^24, and the power of ten (at most 10^10) are
// both exact floats, so one float division gives the correctly rounded value, as from_chars would.
// Anything else (exponents, long mantissas, a lone sign or point) is left to the general parser.
// Reads an optional '-', digits, and a point with digits from p, no further than end (null: up to
// the first other character); *stop is where it ended.
bool ReadShortDecimal(const char* p, const char* end, const char** stop, float* out) {
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  static constexpr int kMaxFraction = 10;
  static constexpr uint32 kMaxMantissa = 1u << 24;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint32 mantissa = 0;
  const char* digits = p;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    mantissa = mantissa * 10 + static_cast<uint32>(*p - '0');
    if (mantissa > kMaxMantissa) return false;
  }
  if (p == digits) return false;
  int fraction = 0;
  if (p != end && *p == '.') {
    for (++p; p != end && *p >= '0' && *p <= '9'; ++p, ++fraction) {
      if (fraction == kMaxFraction) return false;
      mantissa = mantissa * 10 + static_cast<uint32>(*p - '0');
      if (mantissa > kMaxMantissa) return false;
    }
    if (fraction == 0) return false;
  }
  *stop = p;
  float value = static_cast<float>(mantissa);
  if (fraction > 0) value /= kPowers[fraction];
  *out = negative ? -value : value;
  return true;
}

bool ParseShortDecimal(const char* b, const char* e, float* out) {
  const char* stop = nullptr;
  float value = 0.0f;
  if (!ReadShortDecimal(b, e, &stop, &value) || stop != e) return false;
  *out = value;
  return true;
}

// ParseShortDecimal of a terminated text with blanks around the number, in one pass.
bool ParseShortDecimalText(const char* p, float* out) {
  while (IsBlank(*p)) ++p;
  if (*p == '+' && p[1] >= '0' && p[1] <= '9') ++p;
  const char* stop = nullptr;
  float value = 0.0f;
  if (!ReadShortDecimal(p, nullptr, &stop, &value)) return false;
  while (IsBlank(*stop)) ++stop;
  if (*stop != '\0') return false;
  *out = value;
  return true;
}

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace codec_detail
}  // namespace

bool ParseInteger(const char* text, int64 minimum, int64 maximum, int bits, int64* out) {
  const char* b;
  const char* e;
  codec_detail::Trim(text, &b, &e);
  if (b == e) return false;
  if (codec_detail::HasHexPrefix(b, e)) {
    uint64 pattern = 0;
    if (!codec_detail::ParseHex(b + 2, e, &pattern)) return false;
    if (bits < 64 && (pattern >> bits) != 0) return false;
    int64 value = static_cast<int64>(pattern);
    if (minimum < 0 && bits < 64 && (pattern >> (bits - 1)) != 0) value -= static_cast<int64>(uint64{1} << bits);
    *out = value;
    return true;
  }
  if (*b == '+' && e - b > 1 && b[1] != '-') ++b;
  int64 value = 0;
  const auto result = std::from_chars(b, e, value, 10);
  if (result.ec != std::errc() || result.ptr != e || value < minimum || value > maximum) return false;
  *out = value;
  return true;
}

bool ParseUInt64(const char* text, uint64* out) {
  const char* b;
  const char* e;
  codec_detail::Trim(text, &b, &e);
  if (b == e) return false;
  if (codec_detail::HasHexPrefix(b, e)) return codec_detail::ParseHex(b + 2, e, out);
  if (*b == '+' && e - b > 1 && b[1] != '-') ++b;
  uint64 value = 0;
  const auto result = std::from_chars(b, e, value, 10);
  if (result.ec != std::errc() || result.ptr != e) return false;
  *out = value;
  return true;
}

bool ParseHexExactly(const char* text, int digits, uint64* out) {
  const char* b;
  const char* e;
  codec_detail::Trim(text, &b, &e);
  if (e - b != digits + 2 || !codec_detail::HasHexPrefix(b, e)) return false;
  return codec_detail::ParseHex(b + 2, e, out);
}

bool ParseFloat(const char* text, float* out) {
  // The usual plain decimal, read in one pass: blanks, a sign, digits, a point and digits, blanks and
  // the terminator. Any other form takes the general route below, which gives the same value for these.
  if (text != nullptr && codec_detail::ParseShortDecimalText(text, out)) return true;
  const char* b;
  const char* e;
  codec_detail::Trim(text, &b, &e);
  if (e - b > 1 && *b == '+' && b[1] != '-') ++b;
  if (b == e) return false;
  if (codec_detail::ParseShortDecimal(b, e, out)) return true;
  float value = 0.0f;
  const auto result = std::from_chars(b, e, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != e) return false;
  *out = value;
  return true;
}

bool ParseFloatList(const char* text, float* out, int count) {
  if (text == nullptr || count <= 0) return false;
  float values[16];
  if (count > 16) return false;
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    const char* comma = std::strchr(p, ',');
    const bool last = i + 1 == count;
    if (last != (comma == nullptr)) return false;  // too few or too many components
    char item[64];
    const size_t length = last ? std::strlen(p) : static_cast<size_t>(comma - p);
    if (length >= sizeof(item)) return false;
    std::memcpy(item, p, length);
    item[length] = '\0';
    if (!ParseFloat(item, &values[i])) return false;
    if (!last) p = comma + 1;
  }
  for (int i = 0; i < count; ++i) out[i] = values[i];
  return true;
}

bool PrintFloat(float value, char* out, int outSize) {
  char buffer[48];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
  if (result.ec != std::errc()) return NoText(out, outSize);
  *result.ptr = '\0';
  return CopyText(buffer, out, outSize);
}

bool PrintFloatList(const float* values, int count, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  int used = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (used + 1 >= outSize) return false;
      out[used++] = ',';
      out[used] = '\0';
    }
    if (!PrintFloat(values[i], out + used, outSize - used)) return false;
    used += static_cast<int>(std::strlen(out + used));
  }
  return true;
}

bool EqualsNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  while (*a != '\0' && codec_detail::ToLowerAscii(*a) == codec_detail::ToLowerAscii(*b)) {
    ++a;
    ++b;
  }
  return *a == '\0' && *b == '\0';
}

}  // namespace TextCodec
}  // namespace Metadata
}  // namespace KIV
