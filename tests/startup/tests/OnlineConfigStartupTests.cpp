// The start-up database step on the game folder loads the online configuration from the sample
// files: both match-option objects, the ranks, the players' colours, the timers and the
// match-parameter configurations.
#include <gtest/gtest.h>

#include "db/DataBaseMng.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/OnlineRecords.h"
#include "gamedata/online/OLMatchOptions.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "modules/InitPhaseMacroController.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

// Runs the start-up controller's game work and compares the online configuration it leaves behind
// with what the sample files hold. The named XML registry is a shared instance, so the fixture
// clears it on both sides of the test: an entry found there comes from this load, and none is left
// for the next test. The checks go from the configuration object to the lookup functions, which
// are keyed by match configuration, then lobby mode, then index.
class OnlineConfigStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    NamedXmlDataRegistry::GetInstance().Clear();
  }
  void TearDown() override {
    // The database comes up in the test body through StartGameWork, not in SetUp, but it is taken
    // down here so that a failed assertion can't leave it behind.
    DB::DestroyDataBase();
    NamedXmlDataRegistry::GetInstance().Clear();
    startuptest::GameImagesTest::TearDown();
  }
};

TEST_F(OnlineConfigStartupTest, TheDatabaseStepLoadsTheSampleOnlineFiles) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  const DB::OnlineConfig* config = DB::GetOnlineConfig();
  ASSERT_NE(config, nullptr);

  ASSERT_NE(config->GetMatchOptions(), nullptr);
  ASSERT_NE(config->GetCreateMatchOptions(), nullptr);
  EXPECT_TRUE(NamedXmlDataRegistry::GetInstance().Contains("game_to_platform"));
  EXPECT_EQ(config->GetCreateMatchOptions()->Current.GetIntValue("maxplayers"), 12);
  EXPECT_EQ(config->GetCreateMatchOptions()->Defaults.GetIntValue("collisions"), 1);
  EXPECT_FALSE(config->GetMatchOptions()->Current.IsSetIntElement("maxplayers")) << "the match defaults leave it unset";

  const DB::OnlineRanks& ranks = config->GetRanks();
  EXPECT_EQ(ranks.RankList.Count(), 3);
  ASSERT_NE(ranks.FindModeLevels(CObjectId("MX1")), nullptr);
  EXPECT_EQ(ranks.FindModeLevels(CObjectId("MX1"))->Count(), 5);
  EXPECT_EQ(ranks.PositionPoints.Count(), 12);
  EXPECT_EQ(ranks.LapMultipliers.Count(), 2);
  EXPECT_EQ(ranks.GetExperienceCount(), 2);
  // The penalty is kept as a positive amount, although the field's name says negative.
  EXPECT_GT(ranks.DisconnectionNegativePoints, 0);

  EXPECT_EQ(config->GetPlayerColors().Count(), 4);
  const DB::OnlineTimers& timers = config->GetTimers();
  EXPECT_GT(timers.LobbyTimer, 0u);
  EXPECT_GT(timers.MaxGapTimer, 0.0f);
  EXPECT_GT(timers.MaxSSGapTimer, 0.0f);
  EXPECT_GT(timers.BoxDisconnectionTimeout, 0u);
  EXPECT_EQ(timers.RTTQualityThresholds.Count(), 3);

  // The match creation and search pages' configurations: both lobby modes, each listing the lobby
  // mode first and then only option types the database knows.
  for (const char* name : {"MatchCreation", "MatchSearch"}) {
    const CObjectId matchConfig(name);
    // The exact count keeps both indices of the loop below in range; a third lobby mode would need
    // the loop changed too.
    ASSERT_EQ(DB::GetOLMatchParamsConfigItemCount(matchConfig), 2) << name;
    for (KIV::uint32 i = 0; i < 2; ++i) {
      const DB::NamedDescribed* lobbyMode = DB::GetOLMatchParamsConfigLobbyModeAt(matchConfig, i);
      ASSERT_NE(lobbyMode, nullptr) << "every lobby mode of the configuration is in the lobby-mode table";
      const int count = DB::GetMatchParamsOptionCount(matchConfig, lobbyMode->m_Key);
      // A minimum, so the sample may list more options, while an empty list can't pass by skipping
      // the loop.
      ASSERT_GE(count, 9) << name;
      for (int o = 0; o < count; ++o) {
        const DB::OLMatchParamsConfigOption* option =
            DB::GetMatchParamsOption(matchConfig, lobbyMode->m_Key, static_cast<KIV::uint32>(o));
        ASSERT_NE(option, nullptr);
        // An option carries only a key into the separate table of option types, so a misspelt key
        // in the sample shows up here as a failed lookup.
        EXPECT_NE(DB::FindOLMatchParamsConfigOptionType(option->m_Key), nullptr) << "options name known option types";
        if (o == 0) {
          EXPECT_EQ(option->m_Key, CObjectId("LobbyMode"));
        }
      }
    }
  }
  EXPECT_NE(DB::FindSprintSeasonLeaderboardBinding(), nullptr);
}

}  // namespace
