/*
 * Checks the string template on behaviour that callers can observe: text, length, return values
 * and the memory around it. The same operations run on growable strings and on fixed arrays, in
 * char and in char16_t, since a fixed string must cut where a growable one grows. The wide
 * formatter is compared with snprintf through one helper for numbers, and with literal results for
 * text, where the two differ in argument type. Small helpers turn UTF-16 into std::u16string, so
 * that comparisons look at content and not at pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kiv/core/Allocator.h"
#include "kiv/core/TString.h"

using NString = KIV::TString<char>;
using WString = KIV::TString<char16_t>;

// The cast through unsigned char keeps a byte above 0x7F at its own value: 0xE9 becomes 0x00E9,
// while a signed char would be extended to 0xFFE9. One byte gives one unit, so this suits ASCII
// and Latin-1 text, not UTF-8.
std::u16string TStringTestsWiden(const char* text) {
  std::u16string out;
  for (; *text != 0; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

// Copies up to the first zero unit, so text must not be null and anything behind an embedded zero
// does not take part in a comparison.
std::u16string TStringTestsText(const char16_t* text) { return std::u16string(text); }

// Hex dump of UTF-16 units, for readable failures.
std::string TStringTestsUnits(const std::u16string& text) {
  std::string out;
  // Four hex digits, a space and the terminator take 6 bytes, and a 16-bit unit cannot need more
  // than four digits.
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%04X ", unsigned(c));
    out += unit;
  }
  return out;
}

// FormatV16 takes a va_list, so this variadic shell is what lets a test choose the buffer size
// freely and see the raw return value, which is the length of the whole result and not of the part
// written.
int TStringTestsFormat16(char16_t* out, int size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = KIV::FormatV16(out, size, format, args);
  va_end(args);
  return n;
}

// --- fixed storage: at most N - 1 characters, never an overrun

template <class SizeTag>
class FixedTStringTest : public ::testing::Test {};
using FixedTStringSizes =
    ::testing::Types<std::integral_constant<int, 16>, std::integral_constant<int, 32>, std::integral_constant<int, 64>,
                     std::integral_constant<int, 128>, std::integral_constant<int, 256>>;
TYPED_TEST_SUITE(FixedTStringTest, FixedTStringSizes);

// The lengths sit around the limit. For N = 16 they are 14, 15, 16, 17 and 32, and the expected
// results are 14, 15, 15, 15 and 15 characters.
TYPED_TEST(FixedTStringTest, KeepsWhatFitsAtEverySizeBoundary) {
  constexpr int N = TypeParam::value;
  using Narrow = KIV::TString<char, KIV::FixedArray<char, N>>;
  using Wide = KIV::TString<char16_t, KIV::FixedArray<char16_t, N>>;
  // One element is always kept for the terminator; the expected lengths below rest on this.
  static_assert(Narrow::MaxLength() == N - 1);

  // The string sits between guards: a write past the array would reach them.
  struct Guarded {
    char before[16];
    Narrow text;
    Wide wide;
    char after[16];
  };
  for (int length : {N - 2, N - 1, N, N + 1, 2 * N}) {
    SCOPED_TRACE(length);
    const std::string source(static_cast<size_t>(length), 'x');
    const std::u16string wideSource(static_cast<size_t>(length), u'y');
    const int expected = length < N - 1 ? length : N - 1;

    Guarded g;
    // 0x5A is positive in a signed and in an unsigned char alike, so the comparison with the int
    // at the end of the round holds on either kind of platform.
    memset(g.before, 0x5A, sizeof g.before);
    memset(g.after, 0x5A, sizeof g.after);
    g.text.Assign(source.c_str());
    EXPECT_EQ(g.text.Length(), expected);
    EXPECT_EQ(std::string(g.text.c_str()), source.substr(0, static_cast<size_t>(expected)));
    g.wide = wideSource.c_str();
    EXPECT_EQ(g.wide.Length(), expected);
    EXPECT_EQ(std::u16string(g.wide.c_str()), wideSource.substr(0, static_cast<size_t>(expected)));

    // Appending across the boundary, piece by piece and one character at a time.
    g.text.Clear();
    // The pieces add up to length + 3. The shortest source has N - 2 characters, so the sum is at
    // least N + 1 and each round ends with a full string whose tail was cut.
    g.text.Append("ab");
    g.text.Append(source.c_str());
    g.text.Append('z');
    EXPECT_EQ(g.text.Length(), std::min(length + 3, N - 1));
    EXPECT_EQ(g.text[0], 'a');
    // The terminator has to follow directly after the kept text even when the string is full,
    // where it takes the last array element.
    EXPECT_EQ(g.text.c_str()[g.text.Length()], '\0');

    // Formatting into it cuts and says so.
    const bool complete = g.text.Format("%s", source.c_str());
    // The result tells whether the whole text fitted, which the length alone cannot: with N = 16,
    // sources of 15 and 16 characters both leave 15, but only the first returns true.
    EXPECT_EQ(complete, length <= N - 1);
    EXPECT_EQ(g.text.Length(), expected);
    const bool wideComplete = g.wide.Format(u"%s", wideSource.c_str());
    EXPECT_EQ(wideComplete, length <= N - 1);
    EXPECT_EQ(g.wide.Length(), expected);

    // ASSERT ends the test at the first changed guard byte, so one overrun is not reported many
    // times over.
    for (char c : g.before) ASSERT_EQ(c, 0x5A);
    for (char c : g.after) ASSERT_EQ(c, 0x5A);
  }
}

TEST(FixedTStringTest, SixteenHoldsFifteen) {
  using Name = KIV::TString<char, KIV::FixedArray<char, 16>>;
  Name fifteen("123456789012345");
  EXPECT_EQ(fifteen.Length(), 15);
  // The constructor drops the sixteenth character without any signal; only the length shows it.
  Name sixteen("1234567890123456");
  EXPECT_EQ(sixteen.Length(), 15);
  EXPECT_STREQ(sixteen.c_str(), "123456789012345");
  sixteen.Append('7');
  EXPECT_EQ(sixteen.Length(), 15);

  // Conversions between storages keep what fits.
  KIV::TString<char> growable(sixteen);
  // The growable copy now holds 18 characters. Going back into 16 elements cuts "abc" off again,
  // so back equals sixteen and differs from growable.
  growable.Append("abc");
  Name back(growable);
  EXPECT_STREQ(back.c_str(), "123456789012345");
  EXPECT_TRUE(back == sixteen);
  EXPECT_TRUE(growable != back);

  // AppendFormat keeps the text before and cuts the rest.
  Name n("abc");
  // "abc" and "-12345-" take 10 of the 15 places, which leaves 5 for the tail: "tail" and the
  // space after it.
  EXPECT_FALSE(n.AppendFormat("-%d-%s", 12345, "tail that is too long"));
  EXPECT_STREQ(n.c_str(), "abc-12345-tail ");
  // The string is already full, so even a single digit is refused and the length stays at 15.
  EXPECT_FALSE(n.AppendFormat("%d", 1));
  EXPECT_EQ(n.Length(), 15);
}

// --- Format, narrow (the C library) and wide (our own, checked against the C library)

TEST(TStringFormatTest, NarrowFormatFollowsPrintf) {
  NString s;
  EXPECT_TRUE(s.Format("%d|%5d|%-5d|%05d|%x|%#X|%o|%u|%lld|%c|%s|%.3s|%8.3f|%e|%g|%%", 42, -42, 7, 42, 255, 255, 8,
                       4000000000u, -9000000000LL, 'q', "text", "abcdef", 3.14159, 12345.678, 0.0001));
  EXPECT_STREQ(s.c_str(), "42|  -42|7    |00042|ff|0XFF|10|4000000000|-9000000000|q|text|abc|   3.142|1.234568e+04|0.0001|%");
  EXPECT_TRUE(s.AppendFormat(" and %s", "more"));
  EXPECT_STREQ(s.c_str(), "42|  -42|7    |00042|ff|0XFF|10|4000000000|-9000000000|q|text|abc|   3.142|1.234568e+04|0.0001|% and more");
  // An empty result counts as complete: true means that nothing was cut, not that something was
  // written. The earlier text is replaced all the same.
  EXPECT_TRUE(s.Format("%s", ""));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s.c_str(), "");

  // A long result in a growable string.
  EXPECT_TRUE(s.Format("%0300d", 1));
  EXPECT_EQ(s.Length(), 300);
  EXPECT_EQ(s[299], '1');
}

// Formats the same conversion with snprintf and with the wide formatter; the units must match.
template <class... Args>
void TStringTestsExpectWideLikeNarrow(const char* format, Args... args) {
  char narrow[2048];
  // n is the length of the full result even if the buffer had been too small. The longest result
  // here, from "%.600f", has 602 characters, well inside 2048, so narrow is complete.
  const int n = std::snprintf(narrow, sizeof narrow, format, args...);
  ASSERT_GE(n, 0);
  const std::u16string wideFormat = TStringTestsWiden(format);
  WString wide;
  EXPECT_TRUE(wide.Format(wideFormat.c_str(), args...)) << format;
  EXPECT_EQ(TStringTestsText(wide.c_str()), TStringTestsWiden(narrow))
      << format << " gave " << TStringTestsUnits(wide.c_str()) << " expected " << narrow;
  EXPECT_EQ(wide.Length(), n) << format;
}

TEST(TStringFormatTest, WideNumbersMatchPrintf) {
  TStringTestsExpectWideLikeNarrow("%d %i", 42, -7);
  TStringTestsExpectWideLikeNarrow("[%+d] [% d] [%+d]", 5, 5, -5);
  TStringTestsExpectWideLikeNarrow("[%5d] [%-5d] [%05d] [%-05d]", -42, -42, -42, -42);
  // A precision sets the least number of digits and switches the '0' flag off: "%08.3d" of 7 gives
  // five spaces and "007". With precision 0 the value 0 prints no digit at all.
  TStringTestsExpectWideLikeNarrow("[%.3d] [%8.3d] [%08.3d] [%.0d]", 7, -7, 7, 0);
  // The '#' prefix is left out for the value 0, so "%#X" gives a plain "0", while "%#010x" of 255
  // counts the prefix in its width: 0x000000ff.
  TStringTestsExpectWideLikeNarrow("%x %X %#x %#X %#010x %o %#o", 255u, 255u, 255u, 0u, 255u, 8u, 8u);
  TStringTestsExpectWideLikeNarrow("%u %u", 4000000000u, static_cast<unsigned>(-1));
  // The arguments arrive as int and must be cut to the named size: 300 - 256 = 44 for "hh", 70000
  // - 65536 = 4464 for "h".
  TStringTestsExpectWideLikeNarrow("%hhd %hhu %hd %hu", 300, 300, 70000, 70000);
  // INT64_MIN has no positive counterpart in 64 signed bits, so a formatter that simply negates
  // the value would overflow here.
  TStringTestsExpectWideLikeNarrow("%ld %lu %lld %llu", -1L, 1UL, INT64_MIN, UINT64_MAX);
  TStringTestsExpectWideLikeNarrow("%zu %zd %td %jd", size_t(123456789), ptrdiff_t(-5), ptrdiff_t(9), intmax_t(-1));
  // 2.5 lies exactly between two integers and rounds to the even one, giving "2"; with '#' the
  // point stays: "2.".
  TStringTestsExpectWideLikeNarrow("%f %.2f %10.3f %-10.3f| %010.3f %.0f %#.0f", 3.14159, 2.005, -1.5, 1.5, -1.5, 2.5,
                                   2.5);
  // "%g" changes to the exponent form once the exponent reaches the precision, 6 by default:
  // 100000 stays as it is, 1e6 becomes "1e+06".
  TStringTestsExpectWideLikeNarrow("%e %E %.2e %g %G %g %g", 12345.678, 0.000123, 1e100, 0.0001, 1e-10, 100000.0,
                                   1e6);
  TStringTestsExpectWideLikeNarrow("%a %A", 1.0, -0.5);
  TStringTestsExpectWideLikeNarrow("[%08.2f] [%+08.2f] [%#08x]", -3.5, 3.5, 0x1Fu);
  // Infinity is padded with spaces even under the '0' flag: "%06f" gives three spaces and "inf".
  TStringTestsExpectWideLikeNarrow("[%5f] [%-6f] [%06f] [%f]", INFINITY, -INFINITY, INFINITY, NAN);
  TStringTestsExpectWideLikeNarrow("%Lf %Le", 1.25L, 3.0L);
  // A negative width from '*' means left alignment, so -6 acts like "%-6d". A negative precision
  // counts as not given, so the last conversion prints the default six decimals.
  TStringTestsExpectWideLikeNarrow("[%*d] [%-*d] [%*d] [%.*f] [%.*f]", 6, 42, 6, 42, -6, 42, 2, 3.14159, -1, 3.14159);
  TStringTestsExpectWideLikeNarrow("%.2f%%", 2.5);
  TStringTestsExpectWideLikeNarrow("%d items", 3);
  TStringTestsExpectWideLikeNarrow("%c%c%c", 'a', 'b', 'c');
  TStringTestsExpectWideLikeNarrow("[%-3c] [%3c]", 'x', 'y');
  TStringTestsExpectWideLikeNarrow("%.600f", 1.0);  // longer than the formatter's small buffer
  TStringTestsExpectWideLikeNarrow("[%40d]", 1);
}

TEST(TStringFormatTest, WideTextConversions) {
  WString s;
  const char16_t* first = u"Caf\u00E9";
  const char16_t* second = u"\U0001D11E!";  // a surrogate pair passes through untouched
  // "%s" and "%ls" both take char16_t text in the wide formatter.
  EXPECT_TRUE(s.Format(u"%s/%ls", first, second));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"Caf\u00E9/\U0001D11E!");

  // %hs takes a narrow Latin-1 text; %c a char16_t, %hc a narrow char.
  EXPECT_TRUE(s.Format(u"%hs|%c|%hc|%lc", "na\xEFve", u'\u20AC', '\xE9', u'\u00FF'));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"na\u00EFve|\u20AC|\u00E9|\u00FF");

  // Width and precision count UTF-16 units.
  EXPECT_TRUE(s.Format(u"[%6s] [%-6s] [%.2s] [%*.3ls] [%.2hs]", u"ab", u"ab", u"abcdef", 5, u"042x", "xyz"));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"[    ab] [ab    ] [ab] [  042] [xy]");

  // The casts give the null pointers the types that the two conversions read. A null text prints a
  // marker and is not dereferenced.
  EXPECT_TRUE(s.Format(u"%s|%hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"(null)|(null)");

  // A placeholder built from a format, as the text parameters do: "%%" + name + "%%".
  EXPECT_TRUE(s.Format(u"%ls%ls%ls", u"%", u"laps", u"%"));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"%laps%");

  // What is not a conversion stays as written; a dangling '%' at the end too.
  EXPECT_TRUE(s.Format(u"100%y %d%", 5));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"100%y 5%");

  // %n writes nothing through its argument.
  int written = -1;
  // The conversion also vanishes from the output, so "ab" and "cd" join up.
  EXPECT_TRUE(s.Format(u"ab%ncd", &written));
  EXPECT_EQ(written, -1);
  EXPECT_EQ(TStringTestsText(s.c_str()), u"abcd");

  EXPECT_TRUE(s.AppendFormat(u"-%d", 9));
  EXPECT_EQ(TStringTestsText(s.c_str()), u"abcd-9");
}

TEST(TStringFormatTest, WideFormatIsBoundedInAFixedString) {
  using Fixed16 = KIV::TString<char16_t, KIV::FixedArray<char16_t, 16>>;
  WString full;
  full.Format(u"%s-%05d-%hs-%.1f", u"Player\u00E9", 42, "Track", 1.5);
  // The whole text has 23 units, so it really exceeds the fixed string; without that, the checks
  // below would not show a cut.
  ASSERT_GT(full.Length(), 15);

  Fixed16 fixed;
  EXPECT_FALSE(fixed.Format(u"%s-%05d-%hs-%.1f", u"Player\u00E9", 42, "Track", 1.5));
  EXPECT_EQ(fixed.Length(), 15);
  EXPECT_EQ(TStringTestsText(fixed.c_str()), TStringTestsText(full.c_str()).substr(0, 15));

  // A huge width only counts; nothing is written past the array.
  EXPECT_FALSE(fixed.Format(u"%1000000d", 1));
  EXPECT_EQ(fixed.Length(), 15);
  EXPECT_EQ(TStringTestsText(fixed.c_str()), std::u16string(15, u' '));

  // The formatter alone: size 0 writes nothing, size 1 only the terminator, the length is the whole.
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(TStringTestsFormat16(buffer, 0, u"%d", 12345), 5);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(TStringTestsFormat16(buffer, 1, u"%d", 12345), 5);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], u'x');
  // The size includes the terminator: 3 leaves room for "12" and the zero, while the element at
  // index 3 keeps its 'x'.
  EXPECT_EQ(TStringTestsFormat16(buffer, 3, u"%d", 12345), 5);
  EXPECT_EQ(TStringTestsText(buffer), u"12");
  EXPECT_EQ(buffer[3], u'x');
  // With size 0 the buffer may be null, so a call can be used just to measure the result.
  EXPECT_EQ(TStringTestsFormat16(nullptr, 0, u"%s", u"abc"), 3);
}

TEST(TStringFormatTest, ArgumentsMayPointIntoTheStringBeingFormatted) {
  NString s("abc");
  // The arguments point at the text that this call replaces, so the old characters must stay
  // readable until the result is complete.
  EXPECT_TRUE(s.Format("%s/%s", s.c_str(), s.c_str()));
  EXPECT_STREQ(s.c_str(), "abc/abc");
  for (int i = 0; i < 4; ++i) s.AppendFormat("+%s", s.c_str());  // the block grows while it is read
  // Each round turns length L into 2L + 1: 7, 15, 31, 63, 127, which is 7 * 16 + 15.
  EXPECT_EQ(s.Length(), 7 * 16 + 15);
  EXPECT_EQ(std::string(s.c_str()).substr(0, 16), "abc/abc+abc/abc+");

  KIV::TString<char, KIV::FixedArray<char, 32>> f("xyz");
  // A fixed string has just its own array, so the result is right only if the arguments are read
  // before that array is overwritten.
  EXPECT_TRUE(f.Format("%s.%s", f.c_str(), f.c_str()));
  EXPECT_STREQ(f.c_str(), "xyz.xyz");

  WString w(u"ab");
  EXPECT_TRUE(w.Format(u"%s%s%s", w.c_str(), w.c_str(), w.c_str()));
  EXPECT_EQ(TStringTestsText(w.c_str()), u"ababab");
}

// --- conversions

TEST(TStringConversionTest, Latin1WidensToTheSameCodePoints) {
  const WString w = WString::FromNarrow("caf\xE9 \xFF\x80\x7F");
  ASSERT_EQ(w.Length(), 8);
  EXPECT_EQ(w[3], u'\u00E9');  // not sign-extended to 0xFFE9
  EXPECT_EQ(w[5], u'\u00FF');
  EXPECT_EQ(w[6], u'\u0080');
  EXPECT_EQ(w[7], u'\u007F');

  WString assigned;
  // Assigning a narrow literal to a wide string widens byte by byte as Latin-1; it does not decode
  // UTF-8.
  assigned = "\xC0\xE0";
  EXPECT_EQ(TStringTestsText(assigned.c_str()), u"\u00C0\u00E0");
  EXPECT_EQ(TStringTestsText(NString("\xE9t\xE9").ToWide().c_str()), u"\u00E9t\u00E9");

  // Narrowing: up to U+00FF stays, above becomes '?', a surrogate pair is one character.
  const WString mixed(u"\u00E9\u20AC\U0001D11Ea\xD800");
  EXPECT_STREQ(mixed.ToNarrow().c_str(), "\xE9??a?");
  NString n;
  // U+00FF is the last code point that fits into a byte and U+0100 the first that does not.
  n.AssignWide(u"x\u00FFy\u0100");
  EXPECT_STREQ(n.c_str(), "x\xFFy?");
  EXPECT_STREQ(NString::FromWide(nullptr).c_str(), "");

  // A fixed target keeps what fits.
  const auto small = WString(u"0123456789abcdefgh").ToNarrow<KIV::FixedArray<char, 16>>();
  EXPECT_STREQ(small.c_str(), "0123456789abcde");
}

TEST(TStringConversionTest, Utf8RoundTripWithASurrogatePair) {
  const char* utf8 = "A\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E z";  // A é € U+1D11E z
  WString w;
  w.AssignUtf8(utf8);
  const std::u16string expected = u"A\u00E9 \u20AC \U0001D11E z";
  EXPECT_EQ(TStringTestsText(w.c_str()), expected) << TStringTestsUnits(w.c_str());
  // The 14 bytes of UTF-8 become 9 units, because the four-byte character takes two.
  ASSERT_EQ(w.Length(), 9);
  // U+1D11E less 0x10000 is 0xD11E. Its upper ten bits, 0x34, added to 0xD800 give 0xD834; its
  // lower ten, 0x11E, added to 0xDC00 give 0xDD1E.
  EXPECT_EQ(w[5], char16_t(0xD834));
  EXPECT_EQ(w[6], char16_t(0xDD1E));
  EXPECT_STREQ(w.ToUtf8().c_str(), utf8);
  EXPECT_EQ(TStringTestsText(WString::FromUtf8(w.ToUtf8().c_str()).c_str()), expected);
}

TEST(TStringConversionTest, MalformedUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* utf8;
    const char16_t* expected;
  };
  // A sequence that is valid so far but cut short gives one replacement character, as "\xE2\x82"
  // does. Bytes that cannot belong to a valid sequence are replaced one by one, so the overlong
  // three-byte form gives three. Decoding resumes at the first byte that does not fit, which is
  // why '(' and 'z' are kept.
  const Case cases[] = {
      {"a\xC3", u"a\uFFFD"},                       // cut short at the end
      {"\xC3(", u"\uFFFD("},                       // continuation missing
      {"\xFF\xFE", u"\uFFFD\uFFFD"},               // never valid bytes
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},     // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80z", u"\uFFFDz"},                       // stray continuation
      {"\xE2\x82", u"\uFFFD"},                     // truncated three-byte sequence
  };
  for (const Case& c : cases) {
    WString w;
    w.AssignUtf8(c.utf8);
    EXPECT_EQ(TStringTestsText(w.c_str()), TStringTestsText(c.expected)) << TStringTestsUnits(w.c_str());
  }

  // The literals are split because a hex escape takes in all hex digits that follow, and 'b' is
  // one.
  EXPECT_STREQ(WString(u"a\xD800" u"b").ToUtf8().c_str(), "a\xEF\xBF\xBD" "b");
  EXPECT_STREQ(WString(u"\xDC00").ToUtf8().c_str(), "\xEF\xBF\xBD");

  // A fixed target never keeps half a character.
  KIV::TString<char16_t, KIV::FixedArray<char16_t, 16>> f;
  // After 14 units one place is left, but the pair needs two, so it is dropped whole and the place
  // stays free.
  f.AssignUtf8("12345678901234\xF0\x9D\x84\x9E");
  EXPECT_EQ(f.Length(), 14);
  // The same limit counted in bytes: U+00E9 needs two in UTF-8 and only one is left after the 14
  // digits.
  const auto narrow = WString(u"12345678901234\u00E9").ToUtf8<KIV::FixedArray<char, 16>>();
  EXPECT_STREQ(narrow.c_str(), "12345678901234");
}

// --- case, trim, search, comparison, pieces

TEST(TStringCaseTest, AsciiAndLatin1LettersOfBothTypes) {
  // Upper and lower case lie 0x20 apart, as in 0xE0 and 0xC0. 0xFF and 0xDF have no partner within
  // Latin-1, and 0xF7 and 0xD7 are signs in the middle of the letter ranges, so a plain range
  // check would change them wrongly.
  NString n("abc\xE0\xE9\xEE\xF5\xFC\xE7\xF1 \xFF\xDF\xF7\xD7 xyz-09");
  n.ToUpperCase();
  EXPECT_STREQ(n.c_str(), "ABC\xC0\xC9\xCE\xD5\xDC\xC7\xD1 \xFF\xDF\xF7\xD7 XYZ-09");
  n.ToLowerCase();
  EXPECT_STREQ(n.c_str(), "abc\xE0\xE9\xEE\xF5\xFC\xE7\xF1 \xFF\xDF\xF7\xD7 xyz-09");

  WString w(u"stra\u00DFe \u00E9t\u00E9 \u00F7 \u0101 \u03B1");
  w.ToUpperCase();
  // Beyond Latin-1 nothing changes; the division sign is no letter.
  EXPECT_EQ(TStringTestsText(w.c_str()), u"STRA\u00DFE \u00C9T\u00C9 \u00F7 \u0101 \u03B1");
  w.ToLowerCase();
  EXPECT_EQ(TStringTestsText(w.c_str()), u"stra\u00DFe \u00E9t\u00E9 \u00F7 \u0101 \u03B1");

  EXPECT_TRUE(NString("\xC9t\xC9").EqualsNoCase("\xE9T\xE9"));
  EXPECT_FALSE(NString("\xC9t\xC9").Equals("\xE9T\xE9"));
  EXPECT_TRUE(WString(u"\u00C9COLE").EqualsNoCase(u"\u00E9cole"));
  // Compares the returned numbers themselves and not just their signs: once case is folded, the
  // result must be that of the plain comparison.
  EXPECT_EQ(NString("ABC").CompareNoCase("abd"), NString("abc").Compare("abd"));
  EXPECT_FALSE(NString("abc").EqualsNoCase("abcd"));
}

TEST(TStringEditTest, TrimRemovesSpacesTabsAndLineEnds) {
  struct Case {
    const char* input;
    const char* both;
    const char* left;
    const char* right;
  };
  // In the text of spaces alone nothing is left to stop a scan, so trimming from either side has
  // to end at the end of the text.
  const Case cases[] = {
      {" \t\r\nabc \n", "abc", "abc \n", " \t\r\nabc"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"a b", "a b", "a b", "a b"},
      {"\va\f", "\va\f", "\va\f", "\va\f"},  // only the four characters count
  };
  for (const Case& c : cases) {
    // Trimming changes the string itself, as the length of f shows at the end, so each variant
    // starts from a new string. The temporary lives until the check is done, which keeps c_str()
    // valid.
    EXPECT_STREQ(NString(c.input).trim().c_str(), c.both) << '"' << c.input << '"';
    EXPECT_STREQ(NString(c.input).TrimLeft().c_str(), c.left);
    EXPECT_STREQ(NString(c.input).TrimRight().c_str(), c.right);
  }
  WString w(u"\t \u00E9t\u00E9\r\n");
  EXPECT_EQ(TStringTestsText(w.trim().c_str()), u"\u00E9t\u00E9");
  KIV::TString<char, KIV::FixedArray<char, 16>> f("  padded  ");
  EXPECT_STREQ(f.trim().c_str(), "padded");
  EXPECT_EQ(f.Length(), 6);
}

TEST(TStringSearchTest, FindAnswersAnIndexOrANegativeValue) {
  const NString s("path/to/file.ext.bak");
  EXPECT_EQ(s.Find("to"), 5);
  EXPECT_EQ(s.Find('/'), 4);
  EXPECT_EQ(s.Find('/', 5), 7);
  // The search starts behind the dot at index 12, so it finds the next one at 16.
  EXPECT_EQ(s.Find(".", 13), 16);
  // Only the sign is promised for a miss, so callers should test for less than 0.
  EXPECT_LT(s.Find("zz"), 0);
  EXPECT_LT(s.Find('q'), 0);
  EXPECT_LT(s.Find('/', 100), 0);
  // The start index is the first place where a match may begin; "path" stands only at 0.
  EXPECT_LT(s.Find("path", 1), 0);
  EXPECT_LT(s.Find("bak!"), 0);  // runs past the end
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.FindLast('.'), 16);
  EXPECT_EQ(s.FindLast("/"), 7);
  EXPECT_LT(s.FindLast('#'), 0);
  EXPECT_LT(NString().Find("a"), 0);
  EXPECT_LT(NString().FindLast('a'), 0);
  EXPECT_EQ(WString(u"\u00E9a\u00E9").FindLast(u'\u00E9'), 2);
  EXPECT_EQ(WString(u"abcabc").Find(u"ca"), 2);
}

TEST(TStringCompareTest, OrderAndEquality) {
  EXPECT_LT(NString("abc").Compare("abd"), 0);
  EXPECT_GT(NString("abd").Compare("abc"), 0);
  EXPECT_LT(NString("ab").Compare("abc"), 0);
  // A null argument compares like an empty text.
  EXPECT_EQ(NString("").Compare(nullptr), 0);
  // As a signed char 0xE9 would be -23 and sort before 'z', which is 122.
  EXPECT_GT(NString("\xE9").Compare("z"), 0);  // bytes compare unsigned
  EXPECT_GT(WString(u"\u00E9").Compare(u"z"), 0);
  EXPECT_TRUE(NString("x") == "x");
  EXPECT_TRUE("x" == NString("x"));
  EXPECT_TRUE(NString("x") != "y");
  EXPECT_TRUE(NString("a") < NString("b"));
  EXPECT_FALSE(NString("b") < NString("a"));
  const KIV::TString<char, KIV::FixedArray<char, 64>> fixed("same");
  EXPECT_TRUE(NString("same") == fixed);
  EXPECT_TRUE(fixed.Equals(NString("same")));
  EXPECT_FALSE(fixed.Equals("sam"));
}

TEST(TStringEditTest, PiecesReplaceAndSplit) {
  const NString s("Random(a, b ,c)");
  EXPECT_STREQ(s.Left(6).c_str(), "Random");
  EXPECT_STREQ(s.Left(-1).c_str(), "");
  EXPECT_STREQ(s.Left(100).c_str(), s.c_str());
  EXPECT_STREQ(s.Mid(7, 6).c_str(), "a, b ,");
  EXPECT_STREQ(s.Mid(7).c_str(), "a, b ,c)");
  EXPECT_STREQ(s.Mid(100).c_str(), "");
  // A negative start is moved to 0 and the count is kept, so two characters come back; the count
  // is not shortened by the three places before the text.
  EXPECT_STREQ(s.Mid(-3, 2).c_str(), "Ra");

  NString path("a\\b\\c");
  EXPECT_EQ(path.Replace('\\', '/'), 2);
  EXPECT_STREQ(path.c_str(), "a/b/c");
  // The first '/' becomes the terminator and the replacing stops there, hence the result 1
  // although two slashes were present.
  EXPECT_EQ(path.Replace('/', '\0'), 1);  // ends the text there, as a C string would
  EXPECT_STREQ(path.c_str(), "a");
  EXPECT_EQ(path.Length(), 1);

  KIV::CGrowableArray<NString> parts;
  // Split throws away what the array held before; otherwise the count would be 4.
  parts.PushBack(NString("stale"));
  EXPECT_EQ(s.Mid(7, 7).Split(",", parts), 3);
  ASSERT_EQ(parts.Count(), 3);
  EXPECT_STREQ(parts[0].c_str(), "a");
  // Split keeps the spaces around a piece, so " b " needs trimming.
  EXPECT_STREQ(parts[1].trim().c_str(), "b");
  EXPECT_STREQ(parts[2].c_str(), "c");

  // Empty pieces are skipped, several delimiters count, fixed pieces keep what fits.
  KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 16>>> numbers;
  // The runs of spaces and tabs give no pieces of their own, which leaves "1", "0", "0" and the
  // long number, cut to 15 characters.
  EXPECT_EQ(NString("  1 0\t\t0 12345678901234567890 ").Split(" \t", numbers), 4);
  EXPECT_STREQ(numbers[2].c_str(), "0");
  EXPECT_STREQ(numbers[3].c_str(), "123456789012345");
  EXPECT_EQ(NString(",,,").Split(",", parts), 0);
  EXPECT_EQ(NString("").Split(",", parts), 0);

  KIV::CGrowableArray<WString> wideParts;
  EXPECT_EQ(WString(u"\u00E9|x||y").Split(u"|", wideParts), 3);
  EXPECT_EQ(TStringTestsText(wideParts[0].c_str()), u"\u00E9");
}

TEST(TStringBasicsTest, EmptyCopyMoveAndSelfAppend) {
  NString empty;
  ASSERT_NE(empty.c_str(), nullptr);
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty[0], '\0');
  EXPECT_STREQ(NString(static_cast<const char*>(nullptr)).c_str(), "");
  ASSERT_NE(WString().c_str(), nullptr);

  NString s("abc");
  s += '-';
  s += "def";
  s += NString("!");
  EXPECT_STREQ(s.c_str(), "abc-def!");
  // Reading behind the end answers the terminator instead of touching memory outside the text.
  EXPECT_EQ(s[100], '\0');
  s.Append('\0');  // ignored: it would end the text early
  EXPECT_EQ(s.Length(), 8);

  for (int i = 0; i < 5; ++i) s.Append(s);  // appending itself while the block grows
  // Each round doubles the 8 characters: 8 * 2^5 = 256. The source is the string itself, so it
  // must survive the block being replaced.
  EXPECT_EQ(s.Length(), 8 * 32);
  EXPECT_EQ(std::string(s.c_str()), [] {
    std::string t;
    for (int i = 0; i < 32; ++i) t += "abc-def!";
    return t;
  }());
  // Takes "c-d" from inside its own block, which may have to grow for it: 256 + 3 = 259.
  s.Append(s.c_str() + 250, 3);
  EXPECT_EQ(s.Length(), 259);
  // Source and target overlap in the same block, so the characters have to be moved with care for
  // the overlap.
  s.Assign(s.c_str() + 4, 3);  // a part of itself
  EXPECT_STREQ(s.c_str(), "def");
  s.Assign("abcdef", 2);
  EXPECT_STREQ(s.c_str(), "ab");

  NString moved(std::move(s));
  EXPECT_STREQ(moved.c_str(), "ab");
  EXPECT_TRUE(s.IsEmpty());  // NOLINT: moved-from strings are empty
  NString copy = moved;
  // The copy owns its text; changing it must leave moved alone.
  copy.Append("c");
  EXPECT_STREQ(moved.c_str(), "ab");
  moved = std::move(copy);
  EXPECT_STREQ(moved.c_str(), "abc");
  moved.Clear();
  EXPECT_STREQ(moved.c_str(), "");

  EXPECT_EQ(KIV::StrLen16(u"\u00E9t\u00E9"), 3);
  EXPECT_EQ(KIV::StrLen16(nullptr), 0);
  EXPECT_EQ(KIV::StrCmp16(u"abc", u"abc"), 0);
  EXPECT_LT(KIV::StrCmp16(u"ab", u"abc"), 0);
  EXPECT_GT(KIV::StrCmp16(u"\u00E9", u"e"), 0);
  EXPECT_EQ(KIV::StrCmp16(nullptr, u""), 0);
}

TEST(TStringBasicsTest, GrowableStorageIsGivenBack) {
  KIV::MemStatistics before;
  // Compared with a reading taken beforehand, so blocks that other code holds do not matter.
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  {
    // The inner scope ends before the second reading, so all three strings have been destroyed by
    // then. The thousand single appends make the block grow on the way, and the outgrown blocks
    // must be returned as well.
    NString s;
    for (int i = 0; i < 1000; ++i) s.Append('x');
    WString w(u"wide text");
    NString f;
    f.Format("%s %d", s.c_str(), 5);
  }
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
  EXPECT_EQ(after.kindMismatches, before.kindMismatches);
}
