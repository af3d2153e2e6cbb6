/*
 * Checks through its public calls how PlayerProfileModule fills, refuses, empties and clears its
 * ordered list of pads, and how it copies that list into a caller's array.
 */
#include <gtest/gtest.h>

#include <vector>

#include "modules/services/PlayerProfileModule.h"

namespace player_profile_tests {

// Reads by the returned count rather than the array's length, because GetPads may leave a longer
// array at its old size.
std::vector<int> PadsOf(PlayerProfileModule& module) {
  KIV::CGrowableArray<int> pads;
  const int count = module.GetPads(pads);
  EXPECT_EQ(count, module.GetPadCount());
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(pads[i]);
  return out;
}

TEST(PlayerProfileModule, HoldsAtMostThreePadsAndTheFirstIsTheMainOne) {
  PlayerProfileModule module;
  EXPECT_EQ(module.GetMainPad(), 0) << "no pad: pad 0";
  for (int pad : {2, 0, 3, 1}) module.AddPad(pad);
  EXPECT_EQ(PadsOf(module), (std::vector<int>{2, 0, 3})) << "a fourth pad is refused";
  EXPECT_EQ(module.GetMainPad(), 2);
  EXPECT_EQ(module.GetFirstPad(), 2) << "the options pages' player is the main pad";

  module.ResetPads(1);
  EXPECT_EQ(PadsOf(module), (std::vector<int>{1}));
  module.AddPad(3);
  module.RemovePad(1);
  EXPECT_EQ(PadsOf(module), (std::vector<int>{-1, 3})) << "a removed pad leaves its slot empty, the count stays";
  // The main pad is whatever slot 0 holds: the emptied slot gives -1, and pad 3 behind it does not
  // move up.
  EXPECT_EQ(module.GetMainPad(), -1);

  module.ClearPads();
  EXPECT_EQ(PadsOf(module), (std::vector<int>{}));
  EXPECT_EQ(module.GetMainPad(), 0);
  // After a clear the slots fill from the first again.
  module.AddPad(3);
  EXPECT_EQ(module.GetMainPad(), 3);
}

TEST(PlayerProfileModule, GetPadsGrowsTheArrayButKeepsALongerOne) {
  PlayerProfileModule module;
  module.ResetPads(0);
  module.AddPad(1);
  KIV::CGrowableArray<int> pads;
  for (int i = 0; i < 5; ++i) pads.PushBack(9);
  EXPECT_EQ(module.GetPads(pads), 2);
  ASSERT_EQ(pads.Count(), 5);
  EXPECT_EQ(pads[0], 0);
  // Two of the five entries are overwritten, so a caller must stop at the returned 2 and not at
  // Count().
  EXPECT_EQ(pads[1], 1);
  EXPECT_EQ(pads[2], 9);
}

}  // namespace player_profile_tests
