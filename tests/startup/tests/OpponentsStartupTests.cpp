// The start-up work on the game folder makes the results generator beside the AI riders; set up for
// a sample track it gives the same times from the same seed, and a new profile mirrors the sample
// unlockable items with their titles and levels.
#include <gtest/gtest.h>

#include <vector>

#include "ai/AIConfig.h"
#include "db/DataBaseMng.h"
#include "db/conditions/UnlockableItems.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/text/TextEntry.h"
#include "modules/InitPhaseMacroController.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

class OpponentsStartupTest : public startuptest::GameImagesTest {
 protected:
  void TearDown() override {
    DB::DestroyDataBase();
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
};

TEST_F(OpponentsStartupTest, TheStartupWorkMakesTheGeneratorForTheSampleTracks) {
  AIConfig::DestroyInstance();
  Opponents::DestroyInstance();
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  ASSERT_TRUE(Opponents::HasInstance());

  Opponents::Configuration config;
  config.seed = 1234;
  config.trackId = CObjectId("TRK_ALDORIA_HILLS");
  config.categoryId = CObjectId("MX1");
  config.difficulty = 4;  // the sample's neutral level: factor 1
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    Opponents& o = *Opponents::GetInstance();
    o.Configure(config);
    EXPECT_FLOAT_EQ(o.DryTimes[0], 32.5f);
    EXPECT_FLOAT_EQ(o.WetTimes[2], 34.0f);
    for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_06"}) {
      float out[3];
      o.GenerateTimes(0.5f, CObjectId(rider), out);
      run.insert(run.end(), out, out + 3);
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  // PIL_01 rides its favourite track (factors 0.98 to 1.01): its first sector lies in their range.
  EXPECT_GE(runs[0][0], 32.5f * 0.98f);
  EXPECT_LE(runs[0][0], 36.0f * 1.1f);

  GameData::MyZEProfileData profile;
  ASSERT_EQ(DB::GetUnlockableItemCount(), 6);
  EXPECT_EQ(profile.Unlockables[0].Id, CObjectId("UNL_HELMET_STRIPES"));
  EXPECT_EQ(profile.Unlockables[5].Type, CObjectId("Pilot"));
  EXPECT_TRUE(profile.Unlockables[6].Id.IsEmpty());
  EXPECT_EQ(GameData::GetUnlockableItemTitle(CObjectId("Helmet"), CObjectId("UNL_HELMET_GOLD")).GetKey(),
            CObjectId("HELMET_GOLD"));
  EXPECT_EQ(GameData::GetUnlockableItemConditionValue(CObjectId("VID_INTRO")), 1);
}

}  // namespace
