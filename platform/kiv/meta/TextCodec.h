#pragma once
// Number texts of the reflection type handlers. Independent of the C library's locale: a '.' is
// always the decimal point. Leading and trailing blanks (space, tab, CR, LF) are ignored; anything
// else that is not part of the number makes the text unreadable.
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
namespace TextCodec {

// A decimal integer in [minimum, maximum], or "0x" followed by hexadecimal digits giving a bit
// pattern of at most bits bits (read as two's complement when minimum < 0).
KIV_API bool ParseInteger(const char* text, int64 minimum, int64 maximum, int bits, int64* out);
// A decimal or "0x"-hexadecimal unsigned 64-bit number.
KIV_API bool ParseUInt64(const char* text, uint64* out);
// "0x" followed by exactly digits hexadecimal digits (any case).
KIV_API bool ParseHexExactly(const char* text, int digits, uint64* out);
KIV_API bool ParseFloat(const char* text, float* out);
// Exactly count floats separated by commas.
KIV_API bool ParseFloatList(const char* text, float* out, int count);
// The shortest text that reads back as the same float.
KIV_API bool PrintFloat(float value, char* out, int outSize);
// count floats separated by commas.
KIV_API bool PrintFloatList(const float* values, int count, char* out, int outSize);
// ASCII case-insensitive equality.
KIV_API bool EqualsNoCase(const char* a, const char* b);

}  // namespace TextCodec
}  // namespace Metadata
}  // namespace KIV
