// The flags' questions as the vehicles' AI components answer them.
#include <gtest/gtest.h>

#include "ai/MotoXAIComponent.h"
#include "gamelib/play/flags/FlagAI.h"

namespace {

// The motocross AI allows a respawn but never at the rider's place (no track has respawn zones);
// a component of another kind allows none.
TEST(FlagAISide, TheMotocrossAIAllowsARespawnButNotOnTheSpot) {
  MotoXAIComponent ai;
  EXPECT_TRUE(FlagAI::MayRespawn(&ai));
  EXPECT_FALSE(FlagAI::MayRespawnHere(&ai, true, true));
  EXPECT_FALSE(FlagAI::MayRespawnHere(&ai, false, false));
  GameObjectComponent other;
  EXPECT_FALSE(FlagAI::MayRespawn(&other));
}

}  // namespace
