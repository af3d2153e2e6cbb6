// The shown form of time gaps: key, sign, minutes, seconds and the cut fraction.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "genericlib/text/TextEntry.h"
#include "widgets/racing/FormatTimeGapText.h"

namespace {

using TextLib::TextEntry;

// Takes the first parameter of that name. The characters are narrowed one by one, which is enough
// for the digits, signs and spaces expected here.
std::string GapParam(const TextEntry& entry, const char16_t* name) {
  for (const TextEntry::Param& param : entry.GetParams()) {
    if (param.name == name) {
      std::string narrow;
      for (const char16_t* c = param.value.text.c_str(); *c != 0; ++c) narrow += static_cast<char>(*c);
      return narrow;
    }
  }
  // A marker that no case expects, so a parameter that was never set cannot pass for one with a
  // blank text.
  return "<unset>";
}

TEST(FormatTimeGapTextTest, KeyAndParametersOfEachGap) {
  // Gaps are cut at the top: 7000 s would be 116 min 40 s and shows as 99, 59 and 99.
  const struct {
    float seconds;
    unsigned decimals;
    // Forces the layout with minutes on a short gap: 3 s becomes "00" and "03".
    bool alwaysMinutes;
    const char* key;
    const char* mm;
    // Seconds have two digits in the layout with minutes ("05" for 65.25 s) and no padding in the
    // other.
    const char* ss;
    // The fraction is cut, not rounded, and holds three digits at most: five decimals of 1.237
    // give 237 behind two spaces.
    const char* ms;
    const char* sign;
  } cases[] = {
      {-0.5f, 2, false, "TIME_GAP_FORMAT_2", "0", "0", "50", "-"},
      {65.25f, 1, false, "TIME_GAP_FORMAT_1", "1", "05", "2", "+"},
      {3.0f, 2, true, "TIME_GAP_FORMAT_1", "00", "03", "00", "+"},
      {1.237f, 3, false, "TIME_GAP_FORMAT_2", "0", "1", "237", "+"},
      {1.237f, 0, false, "TIME_GAP_FORMAT_2", "0", "1", "", "+"},
      {7000.0f, 2, false, "TIME_GAP_FORMAT_1", "99", "59", "99", "+"},
      {1.237f, 5, false, "TIME_GAP_FORMAT_2", "0", "1", "  237", "+"},
      // Gaps that are not finite show the clamped maximum, never a zero or a formatted NaN.
      {std::numeric_limits<float>::quiet_NaN(), 3, false, "TIME_GAP_FORMAT_1", "99", "59", "999", "+"},
      {-std::numeric_limits<float>::infinity(), 3, false, "TIME_GAP_FORMAT_1", "99", "59", "999", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " with " << c.decimals);
    // A new entry each time, so that no key or parameter is carried over from the case before.
    TextEntry entry;
    FormatTimeGapText(entry, c.seconds, c.decimals, c.alwaysMinutes);
    EXPECT_EQ(entry.GetKey(), CObjectId(c.key));
    EXPECT_EQ(GapParam(entry, u"mm"), c.mm);
    EXPECT_EQ(GapParam(entry, u"ss"), c.ss);
    EXPECT_EQ(GapParam(entry, u"ms"), c.ms);
    EXPECT_EQ(GapParam(entry, u"sign"), c.sign);
  }
}

TEST(FormatTimeGapTextTest, ASecondCallWithTheSameLayoutKeepsTheKey) {
  TextEntry entry;
  // Row 3 is the witness: setting a key anew puts the row back to 0, as the change to the minutes
  // layout at 62 s shows.
  entry.SetKeyName("TIME_GAP_FORMAT_2", 3);
  FormatTimeGapText(entry, 2.5f, 2, false);
  EXPECT_EQ(entry.GetKey(), CObjectId("TIME_GAP_FORMAT_2"));
  EXPECT_EQ(entry.GetRow(), 3) << "the same key is not set again";
  FormatTimeGapText(entry, 62.0f, 2, false);
  EXPECT_EQ(entry.GetKey(), CObjectId("TIME_GAP_FORMAT_1"));
  EXPECT_EQ(entry.GetRow(), 0);
  // Back to the short layout: the parameters are written anew, so 2.5 s reads "2" and "50".
  FormatTimeGapText(entry, 2.5f, 2, false);
  EXPECT_EQ(GapParam(entry, u"ss"), "2");
  EXPECT_EQ(GapParam(entry, u"ms"), "50");
  FormatTimeGapText(entry, 1000.0f, 255, false);  // a field wider than a parameter text holds
  EXPECT_EQ(GapParam(entry, u"ms").size(), static_cast<size_t>(TextEntry::ParamText::kMaxLength));
}

}  // namespace
