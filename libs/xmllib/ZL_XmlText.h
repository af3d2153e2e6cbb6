#pragma once
// Text conversions of the XML layer: libxml2 speaks UTF-8, wide documents UTF-16 and narrow ones
// Latin-1 (code points above 0xFF become '?'). Every conversion writes at most the output's size with
// its terminator (always terminated when the size allows one), never splits a character, and tells
// through `complete` whether the whole input fitted. Malformed UTF-8 and lone surrogates read as
// U+FFFD.
#include "kiv/core/Types.h"

namespace ZLXmlText {

// Output sizes: units for UTF-16 outputs, bytes for 8-bit outputs. The result is the number of units
// or bytes written before the terminator.
int Utf8ToUtf16(const char* in, char16_t* out, int outUnits, bool* complete = nullptr);
int Utf8ToLatin1(const char* in, char* out, int outBytes, bool* complete = nullptr);
int Utf16ToUtf8(const char16_t* in, char* out, int outBytes, bool* complete = nullptr);
int Utf16ToLatin1(const char16_t* in, char* out, int outBytes, bool* complete = nullptr);
int Latin1ToUtf8(const char* in, char* out, int outBytes, bool* complete = nullptr);
int Latin1ToUtf16(const char* in, char16_t* out, int outUnits, bool* complete = nullptr);

// UTF-16 units of a UTF-8 text.
int Utf16LengthOfUtf8(const char* in);
int Utf16Length(const char16_t* text);
// Ordinal equality of a UTF-16 text with a Latin-1 one.
bool EqualsLatin1(const char16_t* text, const char* latin1);
// Equality ignoring the case of ASCII letters.
bool EqualsNoCaseAscii(const char16_t* a, const char16_t* b);

// One code point from UTF-8, advancing p (never past the terminator).
KIV::uint32 DecodeUtf8(const char*& p);
// One code point from UTF-16, advancing p.
KIV::uint32 DecodeUtf16(const char16_t*& p);

}  // namespace ZLXmlText
