/*
 * Implements the string's editing and comparing, and the text helpers for splitting, number
 * checks, parsing and trimming. Edits that change the length build the result in a fresh array and
 * then copy it into m_chars. A non-empty string stores its length plus a terminating zero, while
 * an empty one stores nothing, and GetLength counts on this.
 */
#include "animation/mcore/String.h"

#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace MCore {

String& String::Assign(const char* text) { return Assign(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0); }

String& String::Assign(const char* text, uint32_t length) {
  if (!text || length == 0) {
    m_chars.Clear(true);
    return *this;
  }
  // Copying into a separate array first lets text point into this string's own characters. "abc"
  // takes 4 elements, the last being the zero.
  Array<char> fresh(kStringCategory);
  fresh.Resize(length + 1);
  std::memcpy(fresh.GetPtr(), text, length);
  fresh[length] = '\0';
  m_chars.CopyFrom(fresh);
  return *this;
}

String& String::Append(const char* text) {
  if (!text || !*text) {
    return *this;
  }
  // The length leaves out the old terminator, so the new text overwrites its place: "ab" plus "cd"
  // makes 5 elements.
  const uint32_t old = GetLength();
  const uint32_t add = static_cast<uint32_t>(std::strlen(text));
  Array<char> fresh(kStringCategory);
  fresh.Resize(old + add + 1);
  if (old) {
    std::memcpy(fresh.GetPtr(), m_chars.GetPtr(), old);
  }
  std::memcpy(fresh.GetPtr() + old, text, add);
  fresh[old + add] = '\0';
  m_chars.CopyFrom(fresh);
  return *this;
}

String& String::Append(char c) {
  // A zero character makes an empty text, so nothing is appended.
  const char text[2] = {c, '\0'};
  return Append(text);
}

String& String::Format(const char* format, ...) {
  // Holds at most 4095 characters and the zero. Assign runs after formatting, so arguments may
  // point into this string.
  char buffer[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return Assign(buffer);
}

bool String::operator==(const String& other) const { return std::strcmp(AsChar(), other.AsChar()) == 0; }
bool String::operator==(const char* text) const { return std::strcmp(AsChar(), text ? text : "") == 0; }

bool String::IsEqualNoCase(const char* text) const { return strcasecmp(AsChar(), text ? text : "") == 0; }

// A null or empty text is found in every string, as strstr matches an empty one at the start.
bool String::Contains(const char* text) const { return std::strstr(AsChar(), text ? text : "") != nullptr; }

void String::Replace(char from, char to) {
  for (uint32_t i = 0; i < GetLength(); ++i) {
    if (m_chars[i] == from) {
      m_chars[i] = to;
    }
  }
}

}  // namespace MCore

namespace MCore {

void SplitString(const char* text, char separator, Array<String>& fields) {
  fields.Clear(false);
  if (!text || !*text) {
    return;
  }
  const char* start = text;
  // The loop has no end condition because the terminating zero must also close the last field.
  for (const char* c = text;; ++c) {
    if (*c == separator || *c == '\0') {
      // "a,,b," gives "a", "" and "b", and "," alone gives one empty field.
      if (*c == '\0' && c == start && c != text && c[-1] == separator) {
        break;  // separator at the very end
      }
      fields.Add(String(start, static_cast<uint32_t>(c - start)));
      if (*c == '\0') {
        break;
      }
      start = c + 1;
    }
  }
}

namespace {
bool IsNumberText(const char* text, const char* allowed) {
  if (!text || !*text) {
    return false;
  }
  for (const char* c = text; *c; ++c) {
    if ((*c == '+' || *c == '-') && c != text) {
      return false;
    }
    // *c is never zero here, so strchr can't match the terminator of allowed.
    if (!(*c >= '0' && *c <= '9') && *c != '+' && *c != '-' && !std::strchr(allowed, *c)) {
      return false;
    }
  }
  return true;
}
}  // namespace

bool IsValidFloatText(const char* text) { return IsNumberText(text, ".e"); }
bool IsValidIntText(const char* text) { return IsNumberText(text, ""); }

float TextToFloat(const char* text) { return text ? std::strtof(text, nullptr) : 0.0f; }

int32_t TextToInt(const char* text) {
  if (!text) {
    return 0;
  }
  const long long v = std::strtoll(text, nullptr, 10);
  // Clamps instead of wrapping: "3000000000" gives 2147483647. strtoll itself stops at the 64-bit
  // limits, so longer numbers clamp too.
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

void TrimRight(String& text, char c) {
  uint32_t n = text.GetLength();
  while (n > 0 && text[n - 1] == c) {
    --n;
  }
  // Rebuilds only when something was cut: "ab//" without '/' goes from 4 to 2 characters. If all
  // of them match, n is 0 and the string becomes empty.
  if (n != text.GetLength()) {
    text = String(text.AsChar(), n);
  }
}

}  // namespace MCore
