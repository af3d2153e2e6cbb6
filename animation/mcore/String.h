#pragma once
// The kit's string: characters with a length, stored through the kit allocator. Null texts read as
// empty; AsChar never returns null.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace MCore {

class String {
 public:
  String() : m_chars(kStringCategory) {}
  String(const char* text) : m_chars(kStringCategory) { Assign(text); }  // NOLINT: texts convert
  String(const char* text, uint32_t length) : m_chars(kStringCategory) { Assign(text, length); }
  String(const String& other) = default;
  String& operator=(const String& other) = default;
  String& operator=(const char* text) { return Assign(text); }

  String& Assign(const char* text);
  String& Assign(const char* text, uint32_t length);
  String& Append(const char* text);
  String& Append(char c);
  // printf-style, cut at 4096 bytes.
  String& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const char* AsChar() const { return m_chars.IsEmpty() ? "" : m_chars.GetPtr(); }
  uint32_t GetLength() const { return m_chars.IsEmpty() ? 0 : m_chars.GetLength() - 1; }
  bool IsEmpty() const { return GetLength() == 0; }
  char operator[](uint32_t i) const { return m_chars[i]; }
  char& operator[](uint32_t i) { return m_chars[i]; }
  char GetLastChar() const { return IsEmpty() ? '\0' : m_chars[GetLength() - 1]; }

  bool operator==(const String& other) const;
  bool operator==(const char* text) const;
  bool IsEqualNoCase(const char* text) const;
  bool Contains(const char* text) const;
  // Every occurrence of one character by another.
  void Replace(char from, char to);
  void Clear() { m_chars.Clear(true); }

  static constexpr uint16_t kStringCategory = 0;

 private:
  Array<char> m_chars;  // with the terminating zero when not empty
};

// The fields between separators, empty ones included; a separator at the very end adds no empty
// last field and an empty text gives none.
void SplitString(const char* text, char separator, Array<String>& fields);
// Non-empty, only digits, '.', 'e', '+' and '-', a sign only first. Deliberately loose: "1.2.3"
// passes and "1e-5" does not, as stored texts expect.
bool IsValidFloatText(const char* text);
// Non-empty, only digits, '+' and '-', a sign only first.
bool IsValidIntText(const char* text);
// The longest leading decimal number (0 when there is none).
float TextToFloat(const char* text);
int32_t TextToInt(const char* text);
// Removes every trailing occurrence of the character.
void TrimRight(String& text, char c);

}  // namespace MCore
