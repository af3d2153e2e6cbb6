// The flags' questions as the vehicles' AI components answer them.
#include <gtest/gtest.h>

#include "ai/MotoXAIComponent.h"
#include "gamelib/play/flags/FlagAISide.h"

namespace {

// The motocross AI allows a respawn but never at the rider's place (no track has respawn zones);
// a component of another kind allows none.
TEST(FlagAISide, TheMotocrossAIAllowsARespawnButNotOnTheSpot) {
  MotoXAIComponent ai;
  IFlagAIAccess& side = FlagAISide::Instance();
  EXPECT_TRUE(side.MayRespawn(ai));
  EXPECT_FALSE(side.MayRespawnHere(ai, true, true));
  EXPECT_FALSE(side.MayRespawnHere(ai, false, false));
  GameObjectComponent other;
  EXPECT_FALSE(side.MayRespawn(other));
}

}  // namespace
