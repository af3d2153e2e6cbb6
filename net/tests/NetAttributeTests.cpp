// Typed attribute values and statistics fields: storage, sharing between copies, and equality.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "net/CStatField.h"
#include "net/CWriteStatField.h"
#include "net/NetAttribute.h"

namespace {

using NET::NetAttribute;

// Up to 15 bytes, terminator included, live inside the attribute and are never shared, so the
// share count is 0. From 16 bytes on the text goes to a counted block that starts with one holder.
// In both cases the bytes are copied, because the last constructor argument is false.
TEST(NetAttribute, TextOfFifteenBytesStaysInlineSixteenAreShared) {
  const std::string fourteen(14, 'a');  // 15 bytes with the terminator
  const std::string fifteen(15, 'b');
  NetAttribute small(fourteen.c_str(), 15, false);
  NetAttribute large(fifteen.c_str(), 16, false);
  EXPECT_EQ(small.GetShareCount(), 0);
  EXPECT_NE(small.GetData(), fourteen.c_str());
  EXPECT_STREQ(small.GetText(), fourteen.c_str());
  EXPECT_EQ(large.GetShareCount(), 1);
  EXPECT_NE(large.GetData(), fifteen.c_str());
  EXPECT_STREQ(large.GetText(), fifteen.c_str());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large.GetData()) % 8, 0u);

  // An inline copy points at its own bytes, never at the source's.
  NetAttribute smallCopy(small);
  EXPECT_NE(smallCopy.GetData(), small.GetData());
  EXPECT_EQ(smallCopy, small);
}

TEST(NetAttribute, SharedBufferGoesWithTheLastCopy) {
  const std::string text(40, 'x');
  // Lives on the heap so that the test can end the original while its copies go on. The length 41
  // is 40 characters plus the terminator.
  auto* first = new NetAttribute(text.c_str(), 41, false);
  NetAttribute second(*first);
  NetAttribute third;
  third = second;
  EXPECT_EQ(first->GetShareCount(), 3);
  EXPECT_EQ(second.GetData(), first->GetData()) << "copies share the block";
  delete first;
  EXPECT_EQ(second.GetShareCount(), 2);
  EXPECT_STREQ(second.GetText(), text.c_str()) << "still alive for the others";
  // Storing an integer gives up the hold on the text block, so second is left as its only holder.
  third.SetInt32(5);
  EXPECT_EQ(second.GetShareCount(), 1);
  EXPECT_EQ(third.GetShareCount(), 0);
  EXPECT_EQ(third.GetInt32Value(), 5);
  // With a count of 1, a release before the new hold is taken would free the very text being
  // assigned.
  second = second;
  EXPECT_STREQ(second.GetText(), text.c_str()) << "assigned to itself";
}

// External text is held by address only, and a copy takes over the same address. The caller's
// array must therefore outlive the attribute and its copies.
TEST(NetAttribute, ExternalTextIsNotCopiedAndSettingTheSameAddressKeepsIt) {
  char text[] = "external text longer than fifteen";
  NetAttribute attribute(text, static_cast<int>(sizeof text), true);
  EXPECT_TRUE(attribute.IsExternal());
  EXPECT_EQ(attribute.GetData(), text);
  NetAttribute copy(attribute);
  EXPECT_EQ(copy.GetData(), text);

  NetAttribute owned;
  // 32 characters and a terminator make 33 bytes, so this text lands in a shared block and not
  // inline.
  owned.SetText("a text of thirty-two bytes long.");
  const void* block = owned.GetData();
  owned.SetText(static_cast<const char*>(owned.GetData()));
  EXPECT_EQ(owned.GetData(), block) << "the same address: nothing happens";
  EXPECT_STREQ(owned.GetText(), "a text of thirty-two bytes long.");
  // A text inside the attribute's own bytes, but not at their start, is copied safely.
  owned.SetText(static_cast<const char*>(owned.GetData()) + 10);
  EXPECT_STREQ(owned.GetText(), "thirty-two bytes long.");
  NetAttribute inlineText;
  inlineText.SetText("short text");
  // Source and target overlap in the same inline bytes: skipping the 6 characters of "short " must
  // leave "text".
  inlineText.SetText(inlineText.GetText() + 6);
  EXPECT_STREQ(inlineText.GetText(), "text");
}

TEST(NetAttribute, EqualityNeedsTheSameTypeAndValue) {
  const std::string longText(30, 'q');
  char external[] = "7";
  // One pair per row with the expected result; the label names the row when a check fails.
  struct Case {
    NetAttribute a;
    NetAttribute b;
    bool equal;
    const char* what;
  };
  // Type is compared before value, so a 32-bit 7 differs from a 64-bit 7, while where a text is
  // stored plays no part. Two NaN floats differ because they compare as floats, not as bits.
  const Case cases[] = {
      {NetAttribute(int32_t(7)), NetAttribute(int32_t(7)), true, "32-bit"},
      {NetAttribute(int32_t(7)), NetAttribute(int32_t(8)), false, "32-bit values"},
      {NetAttribute(int32_t(7)), NetAttribute(7u, 0u), false, "32-bit against 64-bit"},
      {NetAttribute(7u, 1u), NetAttribute(7u, 1u), true, "64-bit"},
      {NetAttribute(7u, 1u), NetAttribute(7u, 0u), false, "64-bit high halves"},
      {NetAttribute(7.0f), NetAttribute(int32_t(7)), false, "float against integer"},
      {NetAttribute(0.5f), NetAttribute(0.5f), true, "float"},
      {NetAttribute(std::numeric_limits<float>::quiet_NaN()), NetAttribute(std::numeric_limits<float>::quiet_NaN()),
       false, "NaN"},
      {NetAttribute("7", 2, false), NetAttribute(int32_t(7)), false, "text against integer"},
      {NetAttribute("7", 2, false), NetAttribute(external, 2, true), true, "inline against external text"},
      {NetAttribute(longText.c_str(), 31, false), NetAttribute(longText.c_str(), 31, true), true,
       "shared against external text"},
      {NetAttribute("ab", 3, false), NetAttribute("ab", 2, false), false, "text lengths"},
      {NetAttribute("ab", 3, false), NetAttribute("ac", 3, false), false, "text bytes"},
      {NetAttribute(), NetAttribute(), true, "empty"},
      {NetAttribute(), NetAttribute(int32_t(0)), false, "empty against 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    // Run both ways round, so a comparison that looks at only one side's type or length shows up.
    EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (reversed)";
  }
}

TEST(NetAttribute, ValuesAndTypes) {
  NetAttribute empty;
  EXPECT_FALSE(empty.HasValue());
  // The low half comes first and the high half second.
  NetAttribute big(0x89ABCDEFu, 0x01234567u);
  EXPECT_EQ(big.GetType(), NetAttribute::kInt64);
  EXPECT_EQ(big.GetInt64Value(), 0x0123456789ABCDEFll);
  big.SetInt64(-2);
  EXPECT_EQ(big.GetInt64Value(), -2);
  NetAttribute small(int32_t(-3));
  EXPECT_EQ(small.GetType(), NetAttribute::kInt32);
  // -3 is held as 0xFFFFFFFD and read back as 4294967293: the upper half is zero, with no sign
  // extension.
  EXPECT_EQ(small.GetInt64Value(), int64_t(uint32_t(-3))) << "the low word only";
  EXPECT_TRUE(small.HasValue());
  NetAttribute buffer("\x01\x02\x03", 3, false);
  // Code that accepts arbitrary attributes has to check for null before using the result as a C
  // string.
  EXPECT_EQ(buffer.GetText(), nullptr) << "a buffer without terminator is no text";
}

TEST(StatFields, StartEmptyAndNameTheirMerge) {
  NET::CStatField field;
  EXPECT_FALSE(field.HasValue());
  EXPECT_EQ(field.GetColumn(), 0);
  NET::CStatField column(NetAttribute(int32_t(12)), 4);
  EXPECT_EQ(column.GetColumn(), 4);
  EXPECT_EQ(column.GetInt32Value(), 12);

  NET::CWriteStatField write;
  EXPECT_EQ(write.GetCustomTableId(), 0);
  EXPECT_EQ(write.GetRowId(), 0);
  const struct {
    int32_t operation;
    // Only 1 and 3 lead away from "_putMax"; the unknown values 0 and 9 fall back to the same name
    // as 2.
    const char* name;
  } merges[] = {{1, "_putLast"}, {2, "_putMax"}, {3, "_putMin"}, {0, "_putMax"}, {9, "_putMax"}};
  for (const auto& m : merges) {
    write.SetMergeOperation(m.operation);
    EXPECT_STREQ(write.GetMergeOperationName(), m.name) << m.operation;
  }
}

}  // namespace
