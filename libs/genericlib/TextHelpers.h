#pragma once
// The program's wide-text toolkit next to KIV::TString: primitives over zero-terminated UTF-16 text
// (char16_t), conversions between wide and 8-bit text, and number parsing from wide text.
//
// 8-bit text is Latin-1: a byte widens to the code point of the same value (0xE9 is U+00E9), and a
// code point above 0xFF narrows to '?' (a surrogate pair counts as one code point). Ignoring case
// folds only the ASCII letters a-z and A-Z; every other unit compares unchanged. Nothing here reads
// the current locale or the C library's wide functions.
//
// The copy and append primitives write into the caller's buffer, which must be large enough; the
// functions that take a size never write past it.
#include "kiv/core/Types.h"

// --- wide-text primitives

// Units before the terminator; 0 for null.
int WStrLen(const char16_t* text);
// Copies src with its terminator; returns dst.
char16_t* WStrCopy(char16_t* dst, const char16_t* src);
// The same; returns the number of units copied without the terminator.
int WStrCopyCount(char16_t* dst, const char16_t* src);
// Copies at most n units. When src ends before n units the rest of the n units are zeroed; when src
// has n units or more no terminator is added. Returns dst.
char16_t* WStrCopyN(char16_t* dst, const char16_t* src, int n);
// The same copy; returns the number of units copied before the terminator (n when none was met).
int WStrCopyNCount(char16_t* dst, const char16_t* src, int n);
// Appends src after dst's text; returns dst.
char16_t* WStrCat(char16_t* dst, const char16_t* src);
// First position of unit (searching 0 finds the terminator); null when absent.
const char16_t* WStrChr(const char16_t* text, char16_t unit);
char16_t* WStrChr(char16_t* text, char16_t unit);
// Ordinal comparison: difference of the first differing units (as unsigned values), 0 when equal.
int WStrCompare(const char16_t* a, const char16_t* b);
// The same over at most n units; 0 when n is 0.
int WStrCompareN(const char16_t* a, const char16_t* b, int n);
// Ignoring ASCII case: difference of the first differing units after upper-casing ASCII letters,
// 0 when equal.
int WStrCompareNoCase(const char16_t* a, const char16_t* b);
// The same over at most n units; 0 when n is 0.
int WStrCompareNoCaseN(const char16_t* a, const char16_t* b, int n);

// --- conversions

// Narrows the whole text into out (outSize bytes with the terminator). Returns the number of bytes
// written before the terminator, or -1 when the text does not fit: out is then left empty.
int WStrToMultiByte(const char16_t* text, char* out, int outSize);
// The same into a 255-byte buffer.
int WStrToMultiByte255(const char16_t* text, char* out);
// Widens at most count - 1 characters of text into out (count units with the terminator), always
// terminated when count > 0. Returns the number of units written before the terminator.
int MultiByteToWStr(char16_t* out, const char* text, int count);

// Signed decimal integer: leading white space skipped, optional sign, stops at the first non-digit;
// 0 when there is no digit. Values past the int range saturate.
int WStrToInt(const char16_t* text);
// Unsigned decimal number, the same way (a leading '-' negates modulo 2^32); saturates at UINT_MAX.
unsigned int WStrToUInt(const char16_t* text);
// Scans one integer as "%i" does (decimal, octal with a leading 0, hexadecimal with 0x). Returns the
// number of values stored: 1, 0 when the text does not start with a number, -1 when it is empty
// (or only white space).
int WStrScanInt(const char16_t* text, int* out);
// The same for a hexadecimal number, as "%x" does (an optional 0x prefix).
int WStrScanHex(const char16_t* text, unsigned int* out);

namespace GenericLib {
// Decimal floating-point number from wide text (leading white space and a sign allowed; only the first
// 31 characters are read). When end is given it receives the position in text of the first
// unconverted unit (text itself when nothing was converted).
double ZLwcstod(const char16_t* text, const char16_t** end);
}  // namespace GenericLib
