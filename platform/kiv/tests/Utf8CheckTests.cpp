#include <gtest/gtest.h>

#include <string>

#include "kiv/core/Utf8Check.h"

namespace {

struct Utf8Case {
  const char* text;
  bool wellFormed;
};

TEST(Utf8Check, AcceptsWellFormedTextAndRefusesEveryBrokenForm) {
  const Utf8Case cases[] = {
      {"", true},
      {"plain <ASCII/> text", true},
      {"caf\xc3\xa9", true},                   // two bytes
      {"\xe2\x82\xac", true},                  // three bytes
      {"\xf0\x9f\x8f\x8d", true},              // four bytes
      {"\xf4\x8f\xbf\xbf", true},              // U+10FFFF
      {"\xed\x9f\xbf", true},                  // U+D7FF, just below the surrogates
      {"\x80", false},                         // stray continuation byte
      {"caf\xc3", false},                      // sequence cut by the end of the text
      {"\xe2\x82", false},
      {"\xed", false},                         // lead byte as the last byte
      {"\xc3(", false},                        // missing continuation
      {"\xc0\xaf", false},                     // overlong '/'
      {"\xe0\x80\xaf", false},                 // overlong, three bytes
      {"\xf0\x80\x80\xaf", false},             // overlong, four bytes
      {"\xed\xa0\x80", false},                 // surrogate
      {"\xf4\x90\x80\x80", false},             // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},         // five-byte form
      {"\xff", false},
  };
  for (const Utf8Case& c : cases) {
    const std::string text(c.text);
    EXPECT_EQ(KIV::IsWellFormedUtf8(text.data(), text.size()), c.wellFormed) << testing::PrintToString(text);
  }
}

TEST(Utf8Check, LooksOnlyAtTheGivenLength) {
  const char text[] = "ok\xc3\xa9";
  EXPECT_TRUE(KIV::IsWellFormedUtf8(text, 2));
  EXPECT_FALSE(KIV::IsWellFormedUtf8(text, 3));  // the sequence is cut at the length
  EXPECT_TRUE(KIV::IsWellFormedUtf8(text, 4));
}

}  // namespace
