#pragma once
// KIV::TString<T, Storage>: the engine's string of char or char16_t (UTF-16) units.
//
// Storage is either CGrowableArray<T> (the default: grows as needed, block from the engine
// allocator) or FixedArray<T, N>, which holds at most N - 1 characters plus the terminating zero.
// A text too long for a fixed string keeps what fits, terminated; nothing is ever written past the
// array. c_str() is never null ("" when empty).
//
// Narrow text is Latin-1: widening maps each byte to the code point of the same value, narrowing
// turns every code point above 0xFF into '?'. UTF-8 is converted explicitly (AssignUtf8 / ToUtf8).
// Case functions know ASCII and the Latin-1 letters (U+00C0..U+00FE without the multiplication and
// division signs); no locale is consulted, and neither are the C library's wide functions.
//
// Format follows printf. The narrow form is the C library's vsnprintf. The wide form takes a
// char16_t format and is our own: %s (and %ls) take a const char16_t*, %hs a narrow const char*
// (Latin-1), %c a char16_t and %hc a narrow char; numbers are as printf; %n stores nothing.
// Format and AppendFormat answer false when the text had to be cut to fit a fixed string or the
// format was broken. An argument may point into the string being formatted.
//
// Lengths and indexes are int; the search functions answer -1 when nothing is found.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {

// --- char16_t text helpers (the C library's wide functions work on wchar_t, which is not UTF-16 here).

// Units before the terminating zero; 0 for null.
inline int StrLen16(const char16_t* text) {
  if (text == nullptr) return 0;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// strcmp for char16_t text (unit by unit); null reads as "".
inline int StrCmp16(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

constexpr char16_t ToUpperLatin1(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  return c;
}
constexpr char16_t ToLowerLatin1(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}
constexpr char ToUpperLatin1(char c) {
  return static_cast<char>(ToUpperLatin1(static_cast<char16_t>(static_cast<unsigned char>(c))));
}
constexpr char ToLowerLatin1(char c) {
  return static_cast<char>(ToLowerLatin1(static_cast<char16_t>(static_cast<unsigned char>(c))));
}

// --- code point conversions (UTF-16 as the wide text, Latin-1 as the narrow one). The decoders read
// one code point and advance p; the encoders write one into out and answer the units written.

// Code point from UTF-16 text, advancing p; a lone surrogate gives U+FFFD.
inline uint32 DecodeUtf16(const char16_t*& p) {
  const uint32 u0 = *p++;
  if (u0 >= 0xD800 && u0 <= 0xDBFF) {
    const uint32 u1 = *p;
    if (u1 >= 0xDC00 && u1 <= 0xDFFF) {
      ++p;
      return 0x10000 + ((u0 - 0xD800) << 10) + (u1 - 0xDC00);
    }
    return 0xFFFD;
  }
  if (u0 >= 0xDC00 && u0 <= 0xDFFF) return 0xFFFD;
  return u0;
}

// Code point from Latin-1 text, advancing p.
inline uint32 DecodeLatin1(const char*& p) { return static_cast<unsigned char>(*p++); }

inline int EncodeUtf8(uint32 cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

inline int EncodeUtf16(uint32 cp, char16_t* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  out[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  return 2;
}

// Code points above 0xFF (a lone surrogate decodes as U+FFFD) become '?'.
inline int EncodeLatin1(uint32 cp, char* out) {
  out[0] = cp <= 0xFF ? static_cast<char>(cp) : '?';
  return 1;
}

// vsnprintf for char16_t formats (rules at the top of this file): writes at most outSize - 1 units
// and a terminating zero (nothing when outSize is 0) and answers the length of the whole text, or
// -1 when it would not fit in an int.
KIV_API int FormatV16(char16_t* out, int outSize, const char16_t* format, va_list args);

template <class T, class Storage>
class TString;

namespace tstring_detail {

template <class S>
struct StorageInfo {
  static constexpr bool kFixed = false;
  static constexpr int kMaxLength = INT_MAX / 2;
};
template <class U, int N>
struct StorageInfo<FixedArray<U, N>> {
  static constexpr bool kFixed = true;
  static constexpr int kMaxLength = N - 1;
};

template <class T>
inline constexpr T kEmptyText[1] = {0};

// Length of text, reading no further than max units; null gives 0.
template <class T>
int BoundedLength(const T* text, int max) {
  if (text == nullptr) return 0;
  int n = 0;
  while (n < max && text[n] != 0) ++n;
  return n;
}

inline int FormatUnits(char* out, int size, const char* format, va_list args) {
  return std::vsnprintf(out, static_cast<size_t>(size), format, args);
}
inline int FormatUnits(char16_t* out, int size, const char16_t* format, va_list args) {
  return FormatV16(out, size, format, args);
}

template <class T>
constexpr bool IsTrimmed(T c) {
  return c == T(' ') || c == T('\t') || c == T('\r') || c == T('\n');
}

// Code point from UTF-8 text, advancing p; malformed input gives U+FFFD for each maximal bad
// sequence, never reading past the terminator.
inline uint32 DecodeUtf8(const char*& p) {
  const auto byte = [](const char* q) { return static_cast<uint32>(static_cast<unsigned char>(*q)); };
  const uint32 b0 = byte(p);
  if (b0 < 0x80) {
    ++p;
    return b0;
  }
  int extra;
  uint32 cp;
  uint32 low = 0x80;
  uint32 high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++p;
    return 0xFFFD;
  }
  ++p;
  for (int i = 0; i < extra; ++i) {
    const uint32 b = byte(p);
    if (b < low || b > high) return 0xFFFD;  // the offending byte starts the next sequence
    cp = (cp << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
    ++p;
  }
  return cp;
}

}  // namespace tstring_detail

template <class T, class Storage = CGrowableArray<T>>
class TString {
  static_assert(std::is_same_v<T, char> || std::is_same_v<T, char16_t>, "TString holds char or char16_t");
  using Info = tstring_detail::StorageInfo<Storage>;
  static_assert(!Info::kFixed || Info::kMaxLength >= 1, "a fixed string needs room for one character");

  template <class U, class S>
  friend class TString;

 public:
  using char_type = T;
  using storage_type = Storage;
  static constexpr bool kFixed = Info::kFixed;
  // Most characters the string can hold.
  static constexpr int kMaxLength = Info::kMaxLength;

  TString() = default;
  // A new string owns no block yet, so what it copies is never a part of itself.
  TString(const T* text) { CopyIn(text, kMaxLength + 1); }  // NOLINT: implicit from literals, as callers expect
  TString(const T* text, int length) { CopyIn(text, length); }
  TString(const TString& other) { CopyIn(other.c_str(), other.m_length); }
  TString(TString&& other) noexcept { MoveFrom(other); }
  template <class S2>
  TString(const TString<T, S2>& other) {  // NOLINT: strings of any storage convert
    CopyIn(other.c_str(), other.Length());
  }

  TString& operator=(const TString& other) {
    if (this != &other) Assign(other.c_str(), other.m_length);
    return *this;
  }
  TString& operator=(TString&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
  }
  template <class S2>
  TString& operator=(const TString<T, S2>& other) {
    return Assign(other.c_str(), other.Length());
  }
  TString& operator=(const T* text) { return Assign(text); }
  // A narrow text assigned to a wide string is widened (Latin-1).
  TString& operator=(const char* text)
    requires std::is_same_v<T, char16_t>
  {
    return AssignNarrow(text);
  }

  // --- content

  const T* c_str() const {
    if constexpr (kFixed) {
      return m_buffer.Data();
    } else {
      return m_length == 0 ? tstring_detail::kEmptyText<T> : m_buffer.Data();
    }
  }
  int Length() const { return m_length; }
  bool IsEmpty() const { return m_length == 0; }
  static constexpr int MaxLength() { return kMaxLength; }

  void Clear() { SetLength(0); }

  // The character at index, or 0 outside the text.
  T operator[](int index) const { return index >= 0 && index < m_length ? c_str()[index] : T(0); }

  TString& Assign(const T* text) { return Assign(text, kMaxLength + 1); }
  // At most length characters of text (less when its terminator comes first).
  TString& Assign(const T* text, int length) {
    length = tstring_detail::BoundedLength(text, length);
    if (length == 0) {
      Clear();
      return *this;
    }
    if (IsInside(text)) {
      // A part of this string: it only shrinks or stays, so the block does not move.
      const std::ptrdiff_t offset = text - Buffer();
      const int keep = length < kMaxLength ? length : kMaxLength;
      std::memmove(Buffer(), Buffer() + offset, sizeof(T) * static_cast<size_t>(keep));
      SetLength(keep);
      return *this;
    }
    return CopyFrom(text, length);
  }
  template <class S2>
  TString& Assign(const TString<T, S2>& other) {
    return Assign(other.c_str(), other.Length());
  }

  TString& Append(const T* text) { return Append(text, kMaxLength + 1); }
  TString& Append(const T* text, int length) {
    length = tstring_detail::BoundedLength(text, length);
    if (length == 0) return *this;
    const bool inside = IsInside(text);
    const std::ptrdiff_t offset = inside ? text - Buffer() : 0;
    const int fit = Prepare(m_length + length);
    if (fit < 0) return *this;
    if (inside) text = Buffer() + offset;  // the block may have moved
    std::memmove(Buffer() + m_length, text, sizeof(T) * static_cast<size_t>(fit - m_length));
    SetLength(fit);
    return *this;
  }
  // A zero character is not appended (it would end the text early).
  TString& Append(T c) {
    if (c == 0) return *this;
    const int fit = Prepare(m_length + 1);
    if (fit <= m_length) return *this;
    Buffer()[m_length] = c;
    SetLength(m_length + 1);
    return *this;
  }
  template <class S2>
  TString& Append(const TString<T, S2>& other) {
    return Append(other.c_str(), other.Length());
  }

  TString& operator+=(const T* text) { return Append(text); }
  TString& operator+=(T c) { return Append(c); }
  template <class S2>
  TString& operator+=(const TString<T, S2>& other) {
    return Append(other);
  }

  // --- formatting

  __attribute__((format(printf, 2, 3))) bool Format(const char* format, ...)
    requires std::is_same_v<T, char>
  {
    va_list args;
    va_start(args, format);
    const bool complete = FormatInto(false, format, args);
    va_end(args);
    return complete;
  }
  __attribute__((format(printf, 2, 3))) bool AppendFormat(const char* format, ...)
    requires std::is_same_v<T, char>
  {
    va_list args;
    va_start(args, format);
    const bool complete = FormatInto(true, format, args);
    va_end(args);
    return complete;
  }
  bool Format(const char16_t* format, ...)
    requires std::is_same_v<T, char16_t>
  {
    va_list args;
    va_start(args, format);
    const bool complete = FormatInto(false, format, args);
    va_end(args);
    return complete;
  }
  bool AppendFormat(const char16_t* format, ...)
    requires std::is_same_v<T, char16_t>
  {
    va_list args;
    va_start(args, format);
    const bool complete = FormatInto(true, format, args);
    va_end(args);
    return complete;
  }
  bool FormatV(const T* format, va_list args) { return FormatInto(false, format, args); }
  bool AppendFormatV(const T* format, va_list args) { return FormatInto(true, format, args); }

  // --- search

  // Index of the first occurrence at or after start, or -1. An empty text is found at start.
  int Find(const T* text, int start = 0) const {
    if (start < 0) start = 0;
    if (start > m_length) return -1;
    const int n = tstring_detail::BoundedLength(text, INT_MAX);
    const T* s = c_str();
    for (int i = start; i + n <= m_length; ++i) {
      if (std::memcmp(s + i, text, sizeof(T) * static_cast<size_t>(n)) == 0) return i;
    }
    return -1;
  }
  int Find(T c, int start = 0) const {
    if (start < 0) start = 0;
    const T* s = c_str();
    for (int i = start; i < m_length; ++i) {
      if (s[i] == c) return i;
    }
    return -1;
  }
  template <class S2>
  int Find(const TString<T, S2>& text, int start = 0) const {
    return Find(text.c_str(), start);
  }

  // Index of the last occurrence, or -1. An empty text is found at Length().
  int FindLast(const T* text) const {
    const int n = tstring_detail::BoundedLength(text, INT_MAX);
    const T* s = c_str();
    for (int i = m_length - n; i >= 0; --i) {
      if (std::memcmp(s + i, text, sizeof(T) * static_cast<size_t>(n)) == 0) return i;
    }
    return -1;
  }
  int FindLast(T c) const {
    const T* s = c_str();
    for (int i = m_length - 1; i >= 0; --i) {
      if (s[i] == c) return i;
    }
    return -1;
  }

  // --- comparison (unit values compared as unsigned; null reads as "")

  int Compare(const T* text) const { return CompareUnits(text, tstring_detail::BoundedLength(text, INT_MAX), false); }
  template <class S2>
  int Compare(const TString<T, S2>& other) const {
    return CompareUnits(other.c_str(), other.Length(), false);
  }
  int CompareNoCase(const T* text) const {
    return CompareUnits(text, tstring_detail::BoundedLength(text, INT_MAX), true);
  }
  template <class S2>
  int CompareNoCase(const TString<T, S2>& other) const {
    return CompareUnits(other.c_str(), other.Length(), true);
  }
  bool Equals(const T* text) const { return Compare(text) == 0; }
  template <class S2>
  bool Equals(const TString<T, S2>& other) const {
    return other.Length() == m_length && Compare(other) == 0;
  }
  bool EqualsNoCase(const T* text) const { return CompareNoCase(text) == 0; }
  template <class S2>
  bool EqualsNoCase(const TString<T, S2>& other) const {
    return other.Length() == m_length && CompareNoCase(other) == 0;
  }

  template <class S2>
  bool operator==(const TString<T, S2>& other) const {
    return Equals(other);
  }
  bool operator==(const T* text) const { return Equals(text); }
  template <class S2>
  bool operator<(const TString<T, S2>& other) const {
    return Compare(other) < 0;
  }

  // --- editing in place

  // Removes spaces, tabs, CR and LF.
  TString& trim() {
    TrimRight();
    return TrimLeft();
  }
  TString& TrimLeft() {
    int n = 0;
    const T* s = c_str();
    while (n < m_length && tstring_detail::IsTrimmed(s[n])) ++n;
    if (n > 0) {
      std::memmove(Buffer(), s + n, sizeof(T) * static_cast<size_t>(m_length - n));
      SetLength(m_length - n);
    }
    return *this;
  }
  TString& TrimRight() {
    int n = m_length;
    const T* s = c_str();
    while (n > 0 && tstring_detail::IsTrimmed(s[n - 1])) --n;
    if (n != m_length) SetLength(n);
    return *this;
  }

  TString& ToUpperCase() {
    T* s = Buffer();
    for (int i = 0; i < m_length; ++i) s[i] = ToUpperLatin1(s[i]);
    return *this;
  }
  TString& ToLowerCase() {
    T* s = Buffer();
    for (int i = 0; i < m_length; ++i) s[i] = ToLowerLatin1(s[i]);
    return *this;
  }

  // Replaces every from by to and answers how many were replaced. Replacing by 0 ends the text at
  // the first from, as it would read as a C string.
  int Replace(T from, T to) {
    if (from == 0 || from == to) return 0;
    T* s = Buffer();
    int count = 0;
    for (int i = 0; i < m_length; ++i) {
      if (s[i] != from) continue;
      if (to == 0) {
        SetLength(i);
        return count + 1;
      }
      s[i] = to;
      ++count;
    }
    return count;
  }

  // --- pieces

  // The first count characters (all of them when count passes the end; none when negative).
  TString Left(int count) const { return TString(c_str(), count < 0 ? 0 : count); }
  // count characters from start (to the end when count is negative).
  TString Mid(int start, int count = -1) const {
    if (start < 0) start = 0;
    if (start >= m_length) return TString();
    const int rest = m_length - start;
    return TString(c_str() + start, count < 0 || count > rest ? rest : count);
  }

  // Replaces out's content with the pieces between any of the delimiter characters, in order.
  // Empty pieces are skipped. Answers the number of pieces.
  template <class S2>
  int Split(const T* delimiters, CGrowableArray<TString<T, S2>>& out) const {
    out.Clear();
    const T* s = c_str();
    const int delimiterCount = tstring_detail::BoundedLength(delimiters, INT_MAX);
    const auto isDelimiter = [&](T c) {
      for (int k = 0; k < delimiterCount; ++k) {
        if (delimiters[k] == c) return true;
      }
      return false;
    };
    int i = 0;
    while (i < m_length) {
      while (i < m_length && isDelimiter(s[i])) ++i;
      const int begin = i;
      while (i < m_length && !isDelimiter(s[i])) ++i;
      if (i > begin) out.PushBack(TString<T, S2>(s + begin, i - begin));
    }
    return out.Count();
  }

  // --- conversions

  // Latin-1 bytes widen to the code points of the same value.
  TString& AssignNarrow(const char* text)
    requires std::is_same_v<T, char16_t>
  {
    return AssignConverted(text, DecodeLatin1, EncodeUtf16);
  }
  static TString FromNarrow(const char* text)
    requires std::is_same_v<T, char16_t>
  {
    TString result;
    result.AssignNarrow(text);
    return result;
  }
  // Code points above 0xFF (a surrogate pair counts as one) become '?'.
  template <class S2 = CGrowableArray<char>>
  TString<char, S2> ToNarrow() const
    requires std::is_same_v<T, char16_t>
  {
    TString<char, S2> result;
    result.AssignWide(c_str());
    return result;
  }

  // Wide text narrowed to Latin-1: code points above 0xFF (a surrogate pair counts as one) become '?'.
  TString& AssignWide(const char16_t* text)
    requires std::is_same_v<T, char>
  {
    return AssignConverted(text, DecodeUtf16, EncodeLatin1);
  }
  static TString FromWide(const char16_t* text)
    requires std::is_same_v<T, char>
  {
    TString result;
    result.AssignWide(text);
    return result;
  }
  template <class S2 = CGrowableArray<char16_t>>
  TString<char16_t, S2> ToWide() const
    requires std::is_same_v<T, char>
  {
    TString<char16_t, S2> result;
    result.AssignNarrow(c_str());
    return result;
  }

  // UTF-8 text; malformed sequences become U+FFFD. A fixed string keeps only whole characters.
  TString& AssignUtf8(const char* text)
    requires std::is_same_v<T, char16_t>
  {
    return AssignConverted(text, tstring_detail::DecodeUtf8, EncodeUtf16);
  }
  static TString FromUtf8(const char* text)
    requires std::is_same_v<T, char16_t>
  {
    TString result;
    result.AssignUtf8(text);
    return result;
  }
  // The text as UTF-8; a lone surrogate becomes U+FFFD. A fixed result keeps only whole characters.
  template <class S2 = CGrowableArray<char>>
  TString<char, S2> ToUtf8() const
    requires std::is_same_v<T, char16_t>
  {
    TString<char, S2> result;
    result.AssignConverted(c_str(), DecodeUtf16, EncodeUtf8);
    return result;
  }

 private:
  T* Buffer() { return m_buffer.Data(); }
  const T* Buffer() const { return m_buffer.Data(); }

  int CapacityUnits() const {
    if constexpr (kFixed) {
      return kMaxLength + 1;
    } else {
      return m_buffer.Capacity();
    }
  }

  // True when p points into this string's block.
  // Copies length characters of a text that is not a part of this string (length already bounded).
  TString& CopyFrom(const T* text, int length) {
    const int before = m_length;
    m_length = 0;  // nothing to keep when the block grows
    const int fit = Prepare(length);
    if (fit < 0) {
      m_length = before;
      return *this;
    }
    std::memcpy(Buffer(), text, sizeof(T) * static_cast<size_t>(fit));
    SetLength(fit);
    return *this;
  }
  // The construction's copy: at most length characters of text.
  void CopyIn(const T* text, int length) {
    length = tstring_detail::BoundedLength(text, length);
    if (length == 0) {
      Clear();
      return;
    }
    CopyFrom(text, length);
  }

  bool IsInside(const T* p) const {
    const T* base = Buffer();
    if (base == nullptr || p == nullptr) return false;
    const std::less<const T*> less;
    return !less(p, base) && less(p, base + CapacityUnits());
  }

  // Makes room for length characters and the terminator, keeping the first m_length. Answers the
  // length that fits (clamped for a fixed string), or -1 when the allocator refused.
  int Prepare(int length) {
    if (length > kMaxLength) length = kMaxLength;
    if constexpr (!kFixed) {
      const int need = length + 1;
      if (need > m_buffer.Capacity()) {
        // Doubling keeps a run of appends linear.
        int capacity = m_buffer.Capacity() * 2;
        if (capacity < need) capacity = need;
        if (capacity < 16) capacity = 16;
        if (!m_buffer.Reserve(capacity) && !m_buffer.Reserve(need)) return -1;
      }
      m_buffer.Resize(need);
    }
    return length;
  }

  // Sets the length and writes the terminator (room was made by Prepare).
  void SetLength(int length) {
    m_length = length;
    if constexpr (kFixed) {
      m_buffer[length] = 0;
    } else if (m_buffer.Capacity() > 0) {
      m_buffer.Resize(length + 1);
      m_buffer[length] = 0;
    }
  }

  // Replaces the content with text decoded into code points and encoded into units of T, up to
  // the first character that does not fit whole.
  template <class U>
  TString& AssignConverted(const U* text, uint32 (*decode)(const U*&), int (*encode)(uint32, T*)) {
    Clear();
    if (text == nullptr) return *this;
    while (*text != 0) {
      T units[4];
      const int n = encode(decode(text), units);
      if (m_length + n > kMaxLength) break;
      const int before = m_length;
      Append(units, n);
      if (m_length != before + n) break;  // the allocator refused
    }
    return *this;
  }

  void MoveFrom(TString& other) {
    if constexpr (kFixed) {
      Assign(other.c_str(), other.m_length);
    } else {
      m_buffer = std::move(other.m_buffer);
      m_length = other.m_length;
      other.m_length = 0;
    }
  }

  int CompareUnits(const T* text, int length, bool noCase) const {
    if (text == nullptr) text = tstring_detail::kEmptyText<T>;
    const T* s = c_str();
    const int n = m_length < length ? m_length : length;
    using Unit = std::make_unsigned_t<T>;
    for (int i = 0; i < n; ++i) {
      T a = s[i];
      T b = text[i];
      if (noCase) {
        a = ToLowerLatin1(a);
        b = ToLowerLatin1(b);
      }
      if (a != b) return static_cast<int>(static_cast<Unit>(a)) - static_cast<int>(static_cast<Unit>(b));
    }
    return m_length == length ? 0 : (m_length < length ? -1 : 1);
  }

  // Formats into fresh storage, so that arguments pointing into this string stay valid while they
  // are read. Answers true when the whole text was kept.
  bool FormatInto(bool append, const T* format, va_list args) {
    if (format == nullptr) format = tstring_detail::kEmptyText<T>;
    const int keep = append ? m_length : 0;
    if constexpr (kFixed) {
      T scratch[kMaxLength + 1];
      const int room = kMaxLength - keep;
      const int needed = tstring_detail::FormatUnits(scratch, room + 1, format, args);
      if (needed < 0) {
        if (!append) Clear();
        return false;
      }
      const int fit = needed < room ? needed : room;
      std::memcpy(Buffer() + keep, scratch, sizeof(T) * static_cast<size_t>(fit));
      SetLength(keep + fit);
      return fit == needed;
    } else {
      va_list measure;
      va_copy(measure, args);
      const int needed = tstring_detail::FormatUnits(static_cast<T*>(nullptr), 0, format, measure);
      va_end(measure);
      if (needed < 0 || needed > kMaxLength - keep) {
        if (!append) Clear();
        return false;
      }
      const int total = keep + needed;
      if (total == 0) {
        Clear();
        return true;
      }
      Storage fresh;
      if (!fresh.Resize(total + 1)) return false;
      if (keep > 0) std::memcpy(fresh.Data(), Buffer(), sizeof(T) * static_cast<size_t>(keep));
      tstring_detail::FormatUnits(fresh.Data() + keep, needed + 1, format, args);
      fresh[total] = 0;
      m_buffer = std::move(fresh);
      m_length = total;
      return true;
    }
  }

  Storage m_buffer;
  int m_length = 0;
};

using TStringW = TString<char16_t>;

}  // namespace KIV
