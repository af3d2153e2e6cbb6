// Wide-text primitives, conversions, number parsing and GenericLib's formatter.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "genericlib/GenericLibFormat.h"
#include "genericlib/TextHelpers.h"

// Takes an explicit count, so zeros inside the buffer are kept and a buffer without terminator can
// be compared. Building the string from the pointer alone would stop at the first zero or run on
// past the end.
static std::u16string TextHelperUnits(const char16_t* units, int count) { return std::u16string(units, static_cast<size_t>(count)); }

// A null text counts as length 0. WStrCopy and WStrCat return the destination, while WStrCopyCount
// returns the units copied without the terminator.
TEST(WideTextPrimitives, LengthCopyAndAppend) {
  EXPECT_EQ(WStrLen(u"hello"), 5);
  EXPECT_EQ(WStrLen(u""), 0);
  EXPECT_EQ(WStrLen(nullptr), 0);

  char16_t buffer[16];
  EXPECT_EQ(WStrCopy(buffer, u"ab"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  EXPECT_EQ(WStrCopyCount(buffer, u"abc"), 3);
  // Appending relies on the terminator left by the copy before it: "abc" and "de" make five units.
  EXPECT_EQ(WStrCat(buffer, u"de"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  // An empty source still writes its terminator, which empties the buffer.
  EXPECT_EQ(WStrCopyCount(buffer, u""), 0);
  EXPECT_EQ(buffer[0], 0);
}

// The '#' fill shows which units a call wrote and which it left alone.
TEST(WideTextPrimitives, CopyNPadsOrLeavesUnterminated) {
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(WStrCopyN(buffer, u"ab", 5), buffer);
  // Two units and three zeros fill the five asked for, and the sixth keeps its '#'. The expected
  // text needs its length of 6, as it contains zeros itself.
  EXPECT_EQ(TextHelperUnits(buffer, 6), std::u16string(u"ab\0\0\0#", 6));

  std::fill(std::begin(buffer), std::end(buffer), u'#');
  WStrCopyN(buffer, u"abcdef", 3);
  EXPECT_EQ(TextHelperUnits(buffer, 4), u"abc#");  // no terminator, nothing written past n

  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The count covers the units copied from the source, not the zero padding: "ab" into 5 gives 2.
  EXPECT_EQ(WStrCopyNCount(buffer, u"abcdef", 3), 3);
  EXPECT_EQ(WStrCopyNCount(buffer, u"ab", 5), 2);
  EXPECT_EQ(WStrCopyNCount(buffer, u"ab", 0), 0);
}

TEST(WideTextPrimitives, Chr) {
  const char16_t* text = u"a/b/c";
  EXPECT_EQ(WStrChr(text, u'/'), text + 1);
  EXPECT_EQ(WStrChr(text, u'x'), nullptr);
  // Searching for zero finds the terminator, five units in, instead of returning null.
  EXPECT_EQ(WStrChr(text, 0), text + 5);
}

TEST(WideTextPrimitives, CompareRules) {
  // The expected values are exact differences between the first units that differ, not just signs.
  // A text that ends early compares as 0, so "abc" against "ab" gives 'c'.
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int n;  // -1: the unbounded form
    int ordinal;
    // Letters fold to upper case, which shows in the values: "abc" against "ab" gives 'C', not
    // 'c'. For "a" against "B" this turns 97 - 66 = 31 into 65 - 66 = -1.
    int noCase;
  };
  const Case cases[] = {
      {u"abc", u"abc", -1, 0, 0},
      {u"a", u"b", -1, -1, -1},
      {u"Hello", u"hELLO", -1, 'H' - 'h', 0},
      {u"abc", u"ab", -1, 'c', 'C'},
      {u"\u00E9", u"\u00C9", -1, 0x20, 0x20},  // only ASCII letters fold
      {u"\xFFFF", u"a", -1, 0xFFFF - 'a', 0xFFFF - 'A'},  // units compare unsigned
      {u"abX", u"abY", 2, 0, 0},
      {u"abx", u"ABY", 3, 'a' - 'A', 'X' - 'Y'},
      {u"x", u"y", 0, 0, 0},
      {u"aB", u"Ab", 5, 'a' - 'A', 0},
      {u"a", u"B", -1, 'a' - 'B', 'A' - 'B'},  // case-insensitive order, also in the sign
  };
  for (const Case& c : cases) {
    if (c.n < 0) {
      EXPECT_EQ(WStrCompare(c.a, c.b), c.ordinal);
      EXPECT_EQ(WStrCompareNoCase(c.a, c.b), c.noCase);
    } else {
      // A count of 0 makes two texts equal, and a count past the end, such as 5 for "aB", stops at
      // the terminator.
      EXPECT_EQ(WStrCompareN(c.a, c.b, c.n), c.ordinal);
      EXPECT_EQ(WStrCompareNoCaseN(c.a, c.b, c.n), c.noCase);
    }
  }
}

// The size includes the terminator, so 8 bytes hold seven characters and an eighth makes the call
// fail with -1. Characters above U+00FF become '?'.
TEST(TextConversions, NarrowingIsLatin1AndBounded) {
  char out[8];
  EXPECT_EQ(WStrToMultiByte(u"Caf\u00E9", out, sizeof out), 4);
  EXPECT_EQ(std::string(out), "Caf\xE9");
  EXPECT_EQ(WStrToMultiByte(u"\u20AC\U0001F600x", out, sizeof out), 3);
  EXPECT_EQ(std::string(out), "??x");  // a surrogate pair is one code point
  EXPECT_EQ(WStrToMultiByte(u"1234567", out, sizeof out), 7);
  EXPECT_EQ(WStrToMultiByte(u"12345678", out, sizeof out), -1);
  EXPECT_EQ(out[0], '\0');  // too long: left empty

  // The buffer is larger than the function's own limit, so that limit decides the outcome: 254
  // characters pass and 255 fail, because the terminator counts too.
  char big[300];
  std::u16string longText(254, u'x');
  EXPECT_EQ(WStrToMultiByte255(longText.c_str(), big), 254);
  longText += u'y';
  EXPECT_EQ(WStrToMultiByte255(longText.c_str(), big), -1);
}

TEST(TextConversions, WideningKeepsLatin1CodePoints) {
  char16_t out[6];
  std::fill(std::begin(out), std::end(out), u'#');
  // The literal is split because a hex escape takes in every hex digit that follows, and 'a' is
  // one.
  EXPECT_EQ(MultiByteToWStr(out, "\xE9\xFF" "a", 6), 3);
  EXPECT_EQ(out[0], 0x00E9);  // not sign-extended
  EXPECT_EQ(out[1], 0x00FF);
  EXPECT_EQ(out[2], u'a');
  EXPECT_EQ(out[3], 0);
  // Here a text that is too long is cut, not refused as in the narrowing direction: room for 4
  // gives three units and the terminator.
  EXPECT_EQ(MultiByteToWStr(out, "abcdefgh", 4), 3);
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(out[4], u'#');
}

// Leading spaces and a sign are accepted, reading stops at the first unit that is not a digit, and
// a number out of range is held at the nearest limit.
TEST(TextNumbers, IntegerParsing) {
  EXPECT_EQ(WStrToInt(u"  42abc"), 42);
  EXPECT_EQ(WStrToInt(u"-17"), -17);
  EXPECT_EQ(WStrToInt(u"+8"), 8);
  EXPECT_EQ(WStrToInt(u"abc"), 0);
  EXPECT_EQ(WStrToInt(u""), 0);
  EXPECT_EQ(WStrToInt(u"99999999999"), INT_MAX);
  EXPECT_EQ(WStrToInt(u"-99999999999"), INT_MIN);
  // U+0131 cut to its low byte would be 0x31, the digit '1', and the text would then read as 15.
  EXPECT_EQ(WStrToInt(u"\u0131" u"5"), 0);  // a unit whose low byte is a digit is not one
  EXPECT_EQ(WStrToUInt(u"4000000000"), 4000000000u);
  EXPECT_EQ(WStrToUInt(u"x"), 0u);
  EXPECT_EQ(WStrToUInt(u"99999999999"), UINT_MAX);
}

TEST(TextNumbers, ScanInt) {
  // The result is 1 for a number read, 0 for text that does not start with one, and -1 when the
  // text is null or ends before anything but spaces. The prefix sets the base: "-0x1F" is -31 and
  // "010" is octal 8.
  struct Case {
    const char16_t* text;
    int result;
    int value;
  };
  const Case cases[] = {
      {u"12", 1, 12}, {u" -0x1F", 1, -31}, {u"010", 1, 8}, {u"0", 1, 0}, {u"0x", 1, 0},
      {u"z", 0, -5},  {u"", -1, -5},       {u"   ", -1, -5}, {nullptr, -1, -5},
  };
  for (const Case& c : cases) {
    // No text in the table reads as -5, so a -5 afterwards shows that a failed scan left the
    // output alone.
    int value = -5;
    EXPECT_EQ(WStrScanInt(c.text, &value), c.result);
    EXPECT_EQ(value, c.value);
  }
  // The "0x" prefix is optional for hex, and the failure results match those of the integer scan.
  unsigned int hex = 0;
  EXPECT_EQ(WStrScanHex(u"ff", &hex), 1);
  EXPECT_EQ(hex, 0xFFu);
  EXPECT_EQ(WStrScanHex(u"0xBADF00D", &hex), 1);
  EXPECT_EQ(hex, 0xBADF00Du);
  EXPECT_EQ(WStrScanHex(u"g", &hex), 0);
  EXPECT_EQ(WStrScanHex(u"", &hex), -1);
}

TEST(TextNumbers, ZLwcstod) {
  const char16_t* text = u" 2.5e1xyz";
  const char16_t* end = nullptr;
  EXPECT_DOUBLE_EQ(GenericLib::ZLwcstod(text, &end), 25.0);
  // The number covers six units: the leading space and "2.5e1". The end pointer stops at the 'x'.
  EXPECT_EQ(end, text + 6);
  EXPECT_DOUBLE_EQ(GenericLib::ZLwcstod(u"-0.125", nullptr), -0.125);
  const char16_t* bad = u"abc";
  // Without a number the result is 0 and the end pointer stays at the start, which is how a caller
  // tells this from a real zero.
  EXPECT_EQ(GenericLib::ZLwcstod(bad, &end), 0.0);
  EXPECT_EQ(end, bad);
  // Only the first 31 characters are read, whatever the length of the text.
  std::u16string longText = u"1" + std::u16string(40, u'0');
  // The whole text would be 1e40. The first 31 characters are a 1 and 30 zeros, hence 1e30, with
  // the end pointer just behind them.
  EXPECT_DOUBLE_EQ(GenericLib::ZLwcstod(longText.c_str(), &end), 1e30);
  EXPECT_EQ(end, longText.c_str() + 31);
}

// --- formatter

static std::u16string TextHelperFormat(const char16_t* format, ...) {
  char16_t out[256];
  va_list args;
  va_start(args, format);
  const int n = GenericLib::ZL_vsnwprintf(out, 256, format, args);
  va_end(args);
  // Each call through this helper also checks that the returned count equals the length of the
  // terminated output.
  EXPECT_EQ(n, WStrLen(out));
  return out;
}

// The segment is both input and output: it holds the format on entry and the formatted text on
// return.
static int TextHelperTranslate(char16_t* segment, int size, ...) {
  va_list args;
  va_start(args, size);
  const int n = GenericLib::TranslateCommand(segment, size, args);
  va_end(args);
  return n;
}

TEST(GenericLibFormatter, Conversions) {
  EXPECT_EQ(TextHelperFormat(u"%d items", 3), u"3 items");
  EXPECT_EQ(TextHelperFormat(u"%s/%s", u"data", u"menu"), u"data/menu");
  EXPECT_EQ(TextHelperFormat(u"%.2f%%", 2.5), u"2.50%");
  // The precision is applied first and the zeros then fill the width: 3.14159 becomes "3.1" and
  // then "003.1".
  EXPECT_EQ(TextHelperFormat(u"[%5d|%-4d|%05.1f]", 42, 7, 3.14159), u"[   42|7   |003.1]");
  EXPECT_EQ(TextHelperFormat(u"%x %X %u %o", 255u, 255u, 4000000000u, 8u), u"ff FF 4000000000 10");
  // 1 << 40 does not fit in 32 bits, so a conversion that read too narrow an argument would show a
  // wrong number here.
  EXPECT_EQ(TextHelperFormat(u"%I64d %lld %ld", 1LL << 40, -(1LL << 40), 5), u"1099511627776 -1099511627776 5");
  EXPECT_EQ(TextHelperFormat(u"%c%hc", static_cast<int>(u'\u00E9'), 'x'), u"\u00E9x");
  EXPECT_EQ(TextHelperFormat(u"%hs!", "caf\xE9"), u"caf\u00E9!");  // Latin-1 widens to U+00E9
  // Each star takes an int before the value itself: 4 is the width for 1, and 1 is the precision
  // for 2.25. That value is exact in binary, and the tie rounds to the even digit, 2.2.
  EXPECT_EQ(TextHelperFormat(u"%*d|%.*f", 4, 1, 1, 2.25), u"   1|2.2");
  EXPECT_EQ(TextHelperFormat(u"%-6s|", u"ab"), u"ab    |");
  EXPECT_EQ(TextHelperFormat(u"%g %e", 0.5, 1.5), u"0.5 1.500000e+00");
}

TEST(GenericLibFormatter, SegmentRules) {
  // Outside a conversion "%%" is copied unchanged; right after a conversion it gives '%'.
  EXPECT_EQ(TextHelperFormat(u"100%%%%"), u"100%%%%");
  EXPECT_EQ(TextHelperFormat(u"%d%%x", 5), u"5%x");
  EXPECT_EQ(TextHelperFormat(u"%s%%", u"a"), u"a%%");  // the rest of a "%s" segment stays as it is
  EXPECT_EQ(TextHelperFormat(u"no conversion"), u"no conversion");
  EXPECT_EQ(TextHelperFormat(u"%q end"), u"%q end");  // not a conversion: kept, no argument taken
  EXPECT_EQ(TextHelperFormat(u""), u"");
  // "%n" prints and stores nothing, but it still uses up its pointer argument. Otherwise "%d"
  // would read the pointer instead of 9.
  int count = 0;
  EXPECT_EQ(TextHelperFormat(u"ab%n|%d", &count, 9), u"ab|9");
  EXPECT_EQ(count, 0);

  char16_t segment[32];
  EXPECT_EQ(GenericLib::NextFormatSegment(segment, 32, u"%d items"), 2);
  EXPECT_EQ(std::u16string(segment), u"%d");
  // The doubled percent and the 'x' belong to the segment, 4 + 2 + 1 = 7 units, and the next real
  // conversion ends it.
  EXPECT_EQ(GenericLib::NextFormatSegment(segment, 32, u"%.2f%%x%d"), 7);
  EXPECT_EQ(std::u16string(segment), u"%.2f%%x");
  EXPECT_EQ(GenericLib::NextFormatSegment(segment, 32, u"text%d"), 4);
  EXPECT_EQ(GenericLib::NextFormatSegment(segment, 32, u""), 0);
  // The length returned is that of the segment in the format, not of the cut copy, so it can still
  // be used to step through the format.
  EXPECT_EQ(GenericLib::NextFormatSegment(segment, 4, u"abcdefgh"), 8);  // copy cut, length whole
  EXPECT_EQ(std::u16string(segment), u"abc");
}

TEST(GenericLibFormatter, OutputIsCutAndTerminated) {
  char16_t out[8];
  std::fill(std::begin(out), std::end(out), u'#');
  // The size of 6 includes the terminator, leaving room for the five digits. The result counts the
  // units written, unlike the standard snprintf, which returns the length it would have needed.
  EXPECT_EQ(GenericLib::ZL_snwprintf(out, 6, u"%d-%s", 12345, u"abcdef"), 5);
  EXPECT_EQ(std::u16string(out), u"12345");
  EXPECT_EQ(out[6], u'#');

  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(GenericLib::ZL_snwprintf(out, 4, u"abcdef"), 3);
  EXPECT_EQ(TextHelperUnits(out, 5), std::u16string(u"abc\0#", 5));
  // Room for one unit holds just the terminator.
  EXPECT_EQ(GenericLib::ZL_snwprintf(out, 1, u"abc"), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(GenericLibFormatter, LongSegmentsAndConversionsAreBounded) {
  // A "%s" segment keeps at most 1023 units; a conversion yields at most 1023 units.
  std::u16string longText(3000, u'w');
  std::u16string out(4096, u'#');
  // The bar shares the segment with "%s" and is lost in the cut; had it been kept, the count would
  // be 1024.
  int n = GenericLib::ZL_snwprintf(out.data(), 4096, u"%s|", longText.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(out[1023], 0);
  n = GenericLib::ZL_snwprintf(out.data(), 4096, u"%-3000d|", 1);
  EXPECT_EQ(n, 1023);  // the whole segment, trailing '|' included, is cut at 1023 units
  // The value is left-aligned, so the cut takes away padding and the digit at the front survives.
  EXPECT_EQ(out[0], u'1');
  EXPECT_EQ(out[1022], u' ');
  EXPECT_EQ(out[1023], 0);
  // Literal text is copied whole when the output has room.
  const std::u16string literal = std::u16string(2000, u'l');
  n = GenericLib::ZL_snwprintf(out.data(), 4096, literal.c_str());
  EXPECT_EQ(n, 2000);

  // TranslateCommand never writes past the segment buffer it is given.
  char16_t segment[17];
  // The array has one unit more than the size passed, so a write past the end would change this
  // mark.
  segment[16] = u'#';
  WStrCopy(segment, u"%s tail");
  EXPECT_EQ(TextHelperTranslate(segment, 16, u"0123456789abcdef"), 15);
  EXPECT_EQ(std::u16string(segment), u"0123456789abcde");
  EXPECT_EQ(segment[16], u'#');
  WStrCopy(segment, u"%d tail");
  // The size is now smaller than the array: five digits and the terminator fill the six units, and
  // 123456 loses its last digit.
  EXPECT_EQ(TextHelperTranslate(segment, 6, 123456), 5);
  EXPECT_EQ(std::u16string(segment), u"12345");
}
