#pragma once
// GenericLib's wide-text formatter: printf-style formatting of UTF-16 text, one conversion at a time.
//
// The format is cut into segments (NextFormatSegment): a conversion segment starts with '%' and runs
// up to the next '%' or space, a "%%" right after a conversion staying inside it; any other segment
// runs up to the next '%'. A conversion segment is formatted with its argument (TranslateCommand), a
// "%%" in its trailing text giving '%'; every other segment is copied unchanged (a "%%" in it stays
// "%%"). "%s" takes a wide text (const char16_t*) and copies it with the rest of its segment
// unchanged. Other conversions follow printf with 64-bit arguments read by their real type: "%hs"
// takes an 8-bit (Latin-1) text, "%c" a wide character, "%hc" an 8-bit one, "%I64d" and "%lld" a
// 64-bit integer; "%ld" is 32 bits, as the texts were written for; "%n" stores nothing.
//
// Lengths are hard bounds: a segment is handled in a 1024-unit buffer (longer ones are cut there),
// one conversion yields at most 1023 units, and the output never receives more than outSize - 1 units
// and its terminator.
#include <cstdarg>

namespace GenericLib {

static constexpr int kFormatSegmentSize = 1024;

// Formats into out (outSize units with the terminator); returns the number of units written before
// the terminator.
int ZL_snwprintf(char16_t* out, int outSize, const char16_t* format, ...);
int ZL_vsnwprintf(char16_t* out, int outSize, const char16_t* format, va_list args);

// Copies the next segment of format into out (at most outSize - 1 units, terminated) and returns the
// segment's length in format (0 at the end of the format).
int NextFormatSegment(char16_t* out, int outSize, const char16_t* format);

// Formats the conversion segment held in segment (a buffer of segmentSize units) in place, taking its
// argument from args, which it advances. Returns the length of the text now in the buffer. args must
// be a va_list variable of the caller (va_copy a parameter first).
int TranslateCommand(char16_t* segment, int segmentSize, va_list& args);

}  // namespace GenericLib
