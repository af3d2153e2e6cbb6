// The spare-time mechanic against a challenge element whose time left the test sets.
#include <gtest/gtest.h>

#include "challenges/SpareTimeMechanic.h"
#include "challenges/tests/ChallengeTestSupport.h"

namespace {

using challengetest::ChallengeElement;

TEST(SpareTimeMechanicTest, EverySecondLeftEarnsTheBonusOncePerLifeTimeEnd) {
  challengetest::CurrentRace race;
  ChallengeElement element(*race.race);
  SpareTimeMechanic::Params params;
  SpareTimeMechanic::Settings settings;
  settings.BonusForSpareSeconds = 10.0f;
  SpareTimeMechanic mechanic;
  mechanic.Init(&params, &settings, nullptr);
  const struct {
    float remaining;
    bool present;
    // The fraction counts: 12.5 s at 10 points a second give 125. Time overrun by 3 s gives 0, not
    // -30, and an element that is not present gives 0 whatever its time.
    float score;
  } cases[] = {{12.5f, true, 125.0f}, {0.0f, true, 0.0f}, {-3.0f, true, 0.0f}, {12.5f, false, 0.0f}};
  for (const auto& c : cases) {
    // Ends add up, so without the Reset the second case would start from 125.
    mechanic.Reset();
    element.SetRemaining(c.remaining);
    element.SetPresent(c.present);
    mechanic.OnLifeTimeEnd();
    EXPECT_TRUE(mechanic.HasEnded());
    EXPECT_FLOAT_EQ(mechanic.GetScore(), c.score) << c.remaining << " " << c.present;
  }
  mechanic.Reset();
  element.SetRemaining(1.0f);
  element.SetPresent(true);
  mechanic.OnLifeTimeEnd();
  mechanic.OnLifeTimeEnd();
  // 1 s at 10 points, ended twice without a Reset between.
  EXPECT_FLOAT_EQ(mechanic.GetScore(), 20.0f);  // each end adds it
}

// Neither a current race nor a challenge element is built here, so the mechanic finds no time left
// to read and the score has to stay exactly 0.
TEST(SpareTimeMechanicTest, WithoutTheRaceAccessNothingIsAdded) {
  SpareTimeMechanic::Params params;
  SpareTimeMechanic::Settings settings;
  SpareTimeMechanic mechanic;
  mechanic.Init(&params, &settings, nullptr);
  mechanic.OnLifeTimeEnd();
  EXPECT_EQ(mechanic.GetScore(), 0.0f);
}

}  // namespace
