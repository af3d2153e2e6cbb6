// What the launcher's controls decide, without a display: text-drawing flags, prefixes, the
// gradient, the skin bitmaps and their shapes.
#include <gtest/gtest.h>

#include <string>

#include "launcher/GradientProgressBar.h"
#include "launcher/LauncherBitmap.h"
#include "launcher/TransparentStatic.h"

namespace {

using namespace Vestibule;

struct FlagCase {
  uint32_t style;
  unsigned flags;
};

TEST(TransparentStaticFlagsTest, StyleBitsGiveTheirFlags) {
  // Word break is on unless something stops it: centre-image, an ellipsis style, or the bits 4 and
  // 8. Right, centre and no-prefix leave it on. The centre and right bits are independent, so both
  // together give both flags.
  const FlagCase cases[] = {
      {0x0000, kDtWordBreak},
      {kSsRight, kDtRight | kDtWordBreak},
      {kSsCenter, kDtCenter | kDtWordBreak},
      {kSsCenter | kSsRight, kDtCenter | kDtRight | kDtWordBreak},
      // Centre-image: one line, centred vertically, never wrapped.
      {kSsCenterImage, kDtVCenter | kDtSingleLine},
      {kSsCenterImage | kSsCenter, kDtVCenter | kDtSingleLine | kDtCenter},
      {kSsNoPrefix, kDtNoPrefix | kDtWordBreak},
      {kSsEndEllipsis, kDtWordEllipsis | kDtEndEllipsis},
      {kSsPathEllipsis, kDtWordEllipsis | kDtPathEllipsis},
      {kSsEllipsisMask, kDtWordEllipsis | kDtEndEllipsis | kDtPathEllipsis},
      // The bits 4 and 8 stop the wrapping and give nothing else.
      {0x0004, 0},
      {0x0008, 0},
      {0x0008 | kSsNoPrefix | kSsRight, kDtNoPrefix | kDtRight},
  };
  for (const FlagCase& c : cases) {
    EXPECT_EQ(TransparentStaticTextFlags(c.style), c.flags) << std::hex << "style 0x" << c.style;
  }
}

TEST(TransparentStaticFlagsTest, AmpersandUnderlinesTheNextLetter) {
  // The first & marks V, index 0 of the resulting text; && becomes one plain &; the & at the end
  // has no letter after it and stays as text.
  const PrefixedText plain = ProcessPrefixes(u"&Video && Audio&");
  EXPECT_EQ(plain.text, u"Video & Audio&");
  ASSERT_EQ(plain.underlined.size(), 1u);
  EXPECT_EQ(plain.underlined[0], 0u);
  // The index counts in the text without the prefix: "Wait for " takes 0 to 8, so V is 9.
  EXPECT_EQ(ProcessPrefixes(u"Wait for &VSync").underlined, std::vector<size_t>{9});
}

TEST(GradientTest, BottomRowIsTheStartAndRowsStepTowardsTheEnd) {
  // Steps of (240, 100, -30) / 10 are exact, so every row is known.
  const GradientBitmap g = BuildGradientBitmap(LauncherRgb(10, 20, 30), LauncherRgb(250, 120, 0), 5, 10);
  ASSERT_EQ(g.width, 5);
  ASSERT_EQ(g.height, 10);
  EXPECT_EQ(g.stride, 16);  // 15 bytes of pixels padded to whole words
  EXPECT_EQ(g.At(0, 0), LauncherRgb(10, 20, 30));
  // Row 5 is the start plus five steps of (24, 10, -3): 10 + 120, 20 + 50, 30 - 15.
  EXPECT_EQ(g.At(4, 5), LauncherRgb(130, 70, 15));
  // Row 9 is the top one and has taken nine of the ten steps: 10 + 216, 20 + 90, 30 - 27. The end
  // colour itself is not reached.
  EXPECT_EQ(g.At(2, 9), LauncherRgb(226, 110, 3));
  // Bytes go blue, green, red.
  EXPECT_EQ(g.bytes[0], 30);
  EXPECT_EQ(g.bytes[2], 10);
  // Colour changes by row alone, and the one byte left after 5 x 3 bytes of pixels must be zero.
  for (int row = 0; row < g.height; ++row) {
    for (int x = 1; x < g.width; ++x) EXPECT_EQ(g.At(x, row), g.At(0, row)) << "row " << row << " slants";
    EXPECT_EQ(g.bytes[static_cast<size_t>(row) * 16 + 15], 0) << "padding of row " << row;
  }
}

TEST(GradientTest, DefaultColoursRunFromBlackToWhite) {
  CGradientProgressBar bar;
  bar.BuildGradient(3, 256);
  const GradientBitmap* g = bar.GetGradient();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->At(0, 0), LauncherRgb(0, 0, 0));
  // The step is 255 / 256, so row 128 comes to 127.5 and is rounded up to 128, while row 255 comes
  // to 254.004 and gives 254.
  EXPECT_EQ(g->At(0, 128), LauncherRgb(128, 128, 128));
  // The top row is one step short of the end colour.
  EXPECT_EQ(g->At(0, 255), LauncherRgb(254, 254, 254));
  EXPECT_EQ(g->stride, 12);
}

TEST(GradientTest, FilledHeightFollowsThePosition) {
  struct Case {
    int lower, upper, position, height, filled;
  };
  // The filled part is rounded to the nearest pixel: 50 of 100 at height 51 is 25.5 and gives 26.
  // Positions outside the range are held to its ends, and an empty range fills nothing instead of
  // dividing by zero. A reversed range works too: from 100 to 0, position 25 is three quarters of
  // the way, 30 of 40.
  const Case cases[] = {
      {0, 100, 0, 50, 0},     {0, 100, 100, 50, 50}, {0, 100, 50, 51, 26}, {10, 20, 15, 30, 15},
      {0, 100, 150, 40, 40},  {0, 100, -5, 40, 0},   {5, 5, 5, 30, 0},     {100, 0, 25, 40, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradientFilledHeight(c.lower, c.upper, c.position, c.height), c.filled)
        << c.lower << ".." << c.upper << " at " << c.position << " of " << c.height;
  }
}

TEST(SkinBitmapTest, EveryBitmapOfTheDialogsDecodesWithItsSize) {
  struct Size {
    unsigned first, last;
    int width, height;
  };
  // Both ends of a range are included. Together the ranges cover 136 and 138 to 166, leaving out
  // 137, which must give null below.
  const Size sizes[] = {{162, 166, 845, 512}, {138, 153, 270, 60}, {154, 161, 209, 71}, {136, 136, 209, 71}};
  for (const Size& s : sizes) {
    for (unsigned id = s.first; id <= s.last; ++id) {
      const auto bitmap = LoadLauncherBitmap(id);
      ASSERT_NE(bitmap, nullptr) << "bitmap " << id;
      EXPECT_EQ(bitmap->width, s.width) << "bitmap " << id;
      EXPECT_EQ(bitmap->height, s.height) << "bitmap " << id;
    }
  }
  EXPECT_EQ(LoadLauncherBitmap(137), nullptr);
  EXPECT_EQ(LoadLauncherBitmap(128), nullptr);  // the string tables are no bitmap
}

TEST(SkinBitmapTest, BytesThatAreNoImageDecodeToNothing) {
  // The bytes begin like a PNG and stop inside its first chunk, so looking at the signature alone
  // would accept them. The shorter length and the null pointer must fail in the same quiet way.
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
  EXPECT_EQ(DecodeLauncherBitmap(junk, sizeof junk), nullptr);
  EXPECT_EQ(DecodeLauncherBitmap(junk, 4), nullptr);
  EXPECT_EQ(DecodeLauncherBitmap(nullptr, 0), nullptr);
}

TEST(SkinBitmapTest, ColourKeyCutsExactlyTheKeyPixels) {
  // 4 x 3: a key column at the left, a key pixel in the middle row.
  LauncherBitmap b;
  b.width = 4;
  b.height = 3;
  const uint32_t k = 0x00FF00;
  const uint32_t o = 0x102030;
  const uint32_t nearKey = 0x01FF00;  // one step off the key stays
  b.pixels = {k, o, o, o,
              k, o, k, nearKey,
              k, o, o, o};
  const std::vector<LauncherRect> shape = ColorKeyShape(b, LauncherRgb(0, 255, 0));
  // Right and bottom are exclusive: {1, 0, 4, 1} covers x 1 to 3 of row 0. The middle row breaks
  // into two runs at the key pixel. Rows 0 and 2 have equal runs but are not merged, since row 1
  // lies between them.
  const std::vector<LauncherRect> expected = {{1, 0, 4, 1}, {1, 1, 2, 2}, {3, 1, 4, 2}, {1, 2, 4, 3}};
  EXPECT_EQ(shape, expected);
  // Rows with the same runs make one rectangle.
  b.pixels = {k, o, o, o, k, o, o, o, k, o, o, o};
  EXPECT_EQ(ColorKeyShape(b, LauncherRgb(0, 255, 0)), (std::vector<LauncherRect>{{1, 0, 4, 3}}));
}

TEST(SkinBitmapTest, MainBackgroundHasKeyedCornersAndASolidMiddle) {
  const auto background = LoadLauncherBitmap(162);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->At(0, 0), LauncherRgb(0, 255, 0));
  const std::vector<LauncherRect> shape = ColorKeyShape(*background, LauncherRgb(0, 255, 0));
  // Tests a point against the whole list, because the shape is a set of rectangles and one
  // rectangle says nothing about the rest.
  auto inside = [&](int x, int y) {
    for (const LauncherRect& r : shape) {
      if (r.Contains(x, y)) return true;
    }
    return false;
  };
  EXPECT_FALSE(inside(0, 0));
  // The last pixel of the 845 x 512 bitmap, the corner opposite to (0, 0).
  EXPECT_FALSE(inside(844, 511));
  EXPECT_TRUE(inside(422, 256));
  EXPECT_TRUE(inside(10, 256));
  const auto mask = LoadLauncherBitmap(153);
  ASSERT_NE(mask, nullptr);
  const std::vector<LauncherRect> tab = MaskShape(*mask);
  ASSERT_FALSE(tab.empty());
  // The first rectangle belongs to the top row; that it starts right of x = 0 shows the mask's
  // corner is cut away.
  EXPECT_EQ(tab.front().top, 0);
  EXPECT_GT(tab.front().left, 0);  // the rounded corner is outside
}

}  // namespace
