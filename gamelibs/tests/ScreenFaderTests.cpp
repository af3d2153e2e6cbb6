// The screen fader: entry lifetimes, combined alpha, ids and removal during a pass.
#include <gtest/gtest.h>

#include "gamelibs/util/ScreenFader.h"

namespace {

uint32_t Alpha(const ScreenFader& f) { return f.GetColour() >> 24; }

TEST(ScreenFaderTest, DipRisesHoldsAndFallsThenGoes) {
  ScreenFader f;
  EXPECT_EQ(f.GetColour(), 0x00000000u);
  const int32_t id = f.Add(0.1f);
  f.Release(id);
  const uint32_t expected[] = {127, 255, 127};
  for (uint32_t a : expected) {
    f.Advance(0.05f);
    EXPECT_EQ(Alpha(f), a);
  }
  f.Advance(0.05f);
  EXPECT_EQ(Alpha(f), 0u);
  EXPECT_TRUE(f.GetEntries().empty());
  // Releasing a removed entry changes nothing.
  f.Release(id);
  EXPECT_TRUE(f.GetEntries().empty());
}

TEST(ScreenFaderTest, UnreleasedEntryStopsAtFullAndHeldEntryKeepsItsTime) {
  ScreenFader f;
  const int32_t id = f.Add(0.5f);
  f.Advance(3.0f);
  EXPECT_FLOAT_EQ(f.GetEntries()[0].time, 0.5f);
  EXPECT_EQ(Alpha(f), 255u);
  f.SetTime(id, 0.25f);
  f.Advance(1.0f);
  EXPECT_FLOAT_EQ(f.GetEntries()[0].time, 0.25f);
  EXPECT_EQ(Alpha(f), 127u);
  // Releasing lets it run again from where it was held.
  f.Release(id);
  f.Advance(0.5f);
  EXPECT_EQ(Alpha(f), 127u);
  f.Advance(0.25f);
  EXPECT_TRUE(f.GetEntries().empty());
}

TEST(ScreenFaderTest, EntriesCombineAndExponentAndColourAlphaApply) {
  ScreenFader two;
  two.Add(1.0f);
  two.Add(2.0f);
  two.SetTime(1, 0.5f);
  two.SetTime(2, 1.0f);
  EXPECT_EQ(Alpha(two), 191u);

  ScreenFader powered;
  powered.SetExponent(2.0f);
  powered.SetTime(powered.Add(1.0f), 0.5f);
  EXPECT_EQ(Alpha(powered), 63u);

  ScreenFader half;
  half.SetColour(0x80FF8000u);
  half.Add(1.0f);
  half.Add(1.0f);
  half.Advance(5.0f);
  EXPECT_EQ(half.GetColour(), 0x80FF8000u);
  half.SetTime(1, 0.5f);
  EXPECT_LE(Alpha(half), 128u);
}

TEST(ScreenFaderTest, IdsCountUpAndRemovalKeepsOrderInOnePass) {
  ScreenFader f;
  EXPECT_EQ(f.Add(1.0f), 1);
  EXPECT_EQ(f.Add(0.1f), 2);
  EXPECT_EQ(f.Add(1.0f), 3);
  f.Release(2);
  f.Advance(0.2f);
  ASSERT_EQ(f.GetEntries().size(), 2u);
  EXPECT_EQ(f.GetEntries()[0].id, 1);
  EXPECT_EQ(f.GetEntries()[1].id, 3);
  // The entry that moved into the removed place was advanced in the same pass.
  EXPECT_FLOAT_EQ(f.GetEntries()[1].time, 0.2f);
  EXPECT_EQ(f.Add(1.0f), 4);
}

TEST(ScreenFaderTest, ZeroDurationIsFullUntilReleasedThenDropped) {
  ScreenFader f;
  const int32_t id = f.Add(0.0f);
  f.Advance(0.1f);
  EXPECT_EQ(Alpha(f), 255u);
  f.Release(id);
  EXPECT_EQ(Alpha(f), 255u);
  f.Advance(0.0f);
  EXPECT_TRUE(f.GetEntries().empty());
  EXPECT_EQ(Alpha(f), 0u);

  // ReleaseAll frees held entries too.
  ScreenFader g;
  g.SetTime(g.Add(1.0f), 0.5f);
  g.ReleaseAll();
  g.Advance(1.5f);
  EXPECT_TRUE(g.GetEntries().empty());
}

}  // namespace
