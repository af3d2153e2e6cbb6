// The small shared functions of the race code: random index draws, range lists along a lap and
// the byte-wise colour blend.
#include <gtest/gtest.h>

#include "genericlib/math/GColor.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/math/ValueRanges.h"

namespace {

TEST(RandomIndex, DrawsBelowTheCountAndZeroForNoChoice) {
  int32_t state = 0;
  EXPECT_EQ(RandomIndex(state, 10), 2) << "the first draw from state 0";
  for (int i = 0; i < 1000; ++i) {
    int32_t one = state;
    EXPECT_EQ(RandomIndex(one, 1), 0);
    const int drawn = RandomIndex(state, 7);
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, 7);
  }
  // No choice to make gives 0, never -1; the state still advances like any draw.
  for (int n : {0, -3}) {
    int32_t a = 12345, b = 12345;
    EXPECT_EQ(RandomIndex(a, n), 0) << n;
    RandomIndex(b, 5);
    EXPECT_EQ(a, b) << n;
  }
}

TEST(ValueRanges, PlainRangesHoldTheirBoundsAndWrappingOnesRunOverTheLapsEnd) {
  struct Case {
    float upper, lower;
    bool wrap;
    float x;
    bool in;
  };
  const Case cases[] = {
      {100, 50, false, 50, true},  {100, 50, false, 100, true}, {100, 50, false, 49.9f, false},
      {20, 480, true, 10, true},   {20, 480, true, 500, true},  {20, 480, true, 100, false},
      {20, 480, false, 10, false}, {20, 480, false, 500, false},
  };
  for (const Case& c : cases) {
    KIV::CGrowableArray<ValueRange> list;
    ValueRange range;
    range.Upper = c.upper;
    range.Lower = c.lower;
    range.Wrap = c.wrap;
    list.PushBack(range);
    EXPECT_EQ(IsValueInRanges(list, c.x), c.in) << c.upper << " " << c.lower << " " << c.wrap << " " << c.x;
  }
  KIV::CGrowableArray<ValueRange> empty;
  EXPECT_FALSE(IsValueInRanges(empty, 0.0f));
  // The second range of a list is tried when the first does not hold the value.
  KIV::CGrowableArray<ValueRange> two;
  two.PushBack(ValueRange{10, 0, false, {0, 0}});
  two.PushBack(ValueRange{300, 200, false, {0, 0}});
  EXPECT_TRUE(IsValueInRanges(two, 250.0f));
  EXPECT_FALSE(IsValueInRanges(two, 100.0f));
}

TEST(GColorLerp, BlendsEachByteAndKeepsTheBlendWithinBothColours) {
  const KIV::GColor black(0, 0, 0, 0), white(255, 255, 255, 255), mixed(10, 200, 30, 255);
  EXPECT_EQ(KIV::GColor::Lerp(black, white, 0.5f), KIV::GColor(127, 127, 127, 127));
  EXPECT_EQ(KIV::GColor::Lerp(mixed, white, 0.0f), mixed);
  EXPECT_EQ(KIV::GColor::Lerp(mixed, white, 1.0f), white);
  // Outside [0, 1] a byte would wrap: the blend stays at the nearer colour.
  EXPECT_EQ(KIV::GColor::Lerp(black, white, 2.0f), white);
  EXPECT_EQ(KIV::GColor::Lerp(black, white, -1.0f), black);
}

}  // namespace
