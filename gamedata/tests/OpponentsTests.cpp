// The results generator of simulated sessions: its draws, the reference times it loads and the times
// it mixes; on the sample data from end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "ai/AIConfig.h"
#include "db/DataBaseMng.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/events/Opponents.h"
#include "genericlib/math/Ran0Random.h"

namespace {

// Fixture with small hand-written tables whose numbers can be followed by hand. Configure reads
// the track times from the database, and GenerateTimes takes the riders' factors from AIConfig.
// Tests of the mixing alone skip Configure and start from Reference().
class OpponentsTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // The tables are uneven on purpose: MX1 has three dry sectors but two wet ones, and EMPTY has
    // no dry sector and a single wet one. Those gaps drive the checks on incomplete reference
    // times.
    WriteTable("Data/DB/DB_IdealTracksTimes.xml", R"(<IdealTrackTimes Track_Key="T1">
      <IdealTrackTimesCategoryConf Category_Key="MX1">
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Dry"><IdealTrackTimesSectorConf>30.1234</IdealTrackTimesSectorConf>
          <IdealTrackTimesSectorConf>32</IdealTrackTimesSectorConf><IdealTrackTimesSectorConf>28</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf>
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Wet"><IdealTrackTimesSectorConf>33</IdealTrackTimesSectorConf>
          <IdealTrackTimesSectorConf>35</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf>
      </IdealTrackTimesCategoryConf>
      <IdealTrackTimesCategoryConf Category_Key="EMPTY">
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Dry"/>
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Wet"><IdealTrackTimesSectorConf>1</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf>
      </IdealTrackTimesCategoryConf></IdealTrackTimes>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    // R1's factors lie between 1.0 and 1.1, except on track FAV, where equal limits of 1.05 take
    // the chance out of the result. NOSKILL has a wet skill of 0, the edge case for dividing by
    // the skill.
    ASSERT_TRUE(MakeImage("DATA/AI_Drivers.xml", R"(<?xml version="1.0"?>
<DriverSkillList><DefaultSkills><WetTrackSkill>2</WetTrackSkill></DefaultSkills>
  <Driver><DriverId>R1</DriverId><WetTrackSkill>0.5</WetTrackSkill><TimeGenerationMin>1.0</TimeGenerationMin><TimeGenerationMax>1.1</TimeGenerationMax>
    <FavouriteTracks><TrackId>FAV</TrackId><TimeGenerationMin>1.05</TimeGenerationMin><TimeGenerationMax>1.05</TimeGenerationMax></FavouriteTracks></Driver>
  <Driver><DriverId>NOSKILL</DriverId><WetTrackSkill>0</WetTrackSkill><TimeGenerationMin>1.0</TimeGenerationMin><TimeGenerationMax>1.1</TimeGenerationMax></Driver>
</DriverSkillList>)"));
    // Difficulties are picked by position counted from 0, so difficulty 1 is the second entry with
    // modifier 1.1.
    ASSERT_TRUE(MakeImage("DATA/AI_Difficulties.xml", R"(<?xml version="1.0"?>
<L><A><TimeGenerationModifier>1.0</TimeGenerationModifier></A><B><TimeGenerationModifier>1.1</TimeGenerationModifier></B></L>)"));
    AIConfig::Instance()->LoadDrivers("DATA\\AI_Drivers.xml");
    AIConfig::Instance()->LoadDifficulties("DATA\\AI_Difficulties.xml");
  }
  void TearDown() override {
    // Both are process-wide singletons. Without this, the next test would start with this one's
    // riders, seed and sector times.
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    dbtest::DbFolderTest::TearDown();
  }

  // A generator with the reference times of the checks, from seed 0.
  Opponents& Reference() {
    // Returns the singleton, not a new object, so references from earlier calls see the reset too.
    // Calling it again rewinds the seed and restores the time mode, track and times, which makes
    // two GenerateTimes calls comparable.
    Opponents& o = *Opponents::GetInstance();
    o.Seed = 0;
    o.TimeMode = 1;
    o.TrackId = CObjectId("T1");
    const float dry[3] = {30.0f, 32.0f, 28.0f};
    const float wet[3] = {33.0f, 35.0f, 31.0f};
    for (int i = 0; i < 3; ++i) {
      o.DryTimes[i] = dry[i];
      o.WetTimes[i] = wet[i];
    }
    return o;
  }
};

TEST(OpponentsDrawTest, SeedZeroGivesTheKnownSequence) {
  Opponents& o = *Opponents::GetInstance();
  o.Seed = 0;
  // The numbers fit the well-known ran0 generator, with the result scaled by 0.9999. Seed 0 is
  // first XORed with 123459876, since a plain multiplication would stay at 0. Then 123459876 x
  // 16807 modulo 2147483647 is 520932930, divided by 2147483647 and multiplied by 0.9999 gives
  // 0.242554, and 520932930 XOR 123459876 is the next seed, 408360806.
  EXPECT_FLOAT_EQ(o.Draw(), 0.242554039f);
  EXPECT_EQ(o.Seed, 408360806);
  EXPECT_FLOAT_EQ(o.Draw(), 0.0134682273f);
  EXPECT_FLOAT_EQ(o.Draw(), 0.38310051f);
  for (int i = 0; i < 3; ++i) {
    const float r = o.Draw();
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 0.9999f);
  }
  // The seed after six draws from 0. Later tests compare against this same number to show that one
  // GenerateTimes call takes exactly six draws, two for each of the three sectors.
  EXPECT_EQ(o.Seed, 2017792421);
  Opponents::DestroyInstance();
}

TEST(OpponentsDrawTest, RoundingKeepsThreeDecimalsInSinglePrecision) {
  EXPECT_EQ(Opponents::RoundToThousandths(30.1234f), 30.123f);
  // Compared exactly, not approximately: the result must be the very float that the literal
  // 30.124f stands for.
  EXPECT_EQ(Opponents::RoundToThousandths(30.1235f), 30.124f);
  EXPECT_EQ(Opponents::RoundToThousandths(0.0f), 0.0f);
  // Far beyond any lap time the rounding still answers a number.
  EXPECT_GT(Opponents::RoundToThousandths(1e30f), 1e26f);
}

TEST_F(OpponentsTest, MixesDryAndWetTimesByWetness) {
  Opponents& o = Reference();
  float out[3];
  // First sector, with draws 0.242554 and 0.013468: the dry factor is 1 + 0.1 x 0.242554 =
  // 1.024255, so 30 becomes 30.7277. For the wet factor the part above 1 is divided by the wet
  // skill, 1 + 0.1 x 0.013468 / 0.5 = 1.002694, so 33 becomes 33.0889. Mixed, 0.75 x 30.7277 +
  // 0.25 x 33.0889 = 31.318.
  o.GenerateTimes(0.25f, CObjectId("R1"), out);
  EXPECT_FLOAT_EQ(out[0], 31.318f);
  EXPECT_FLOAT_EQ(out[1], 34.395f);
  EXPECT_FLOAT_EQ(out[2], 30.431f);
  EXPECT_EQ(o.Seed, 2017792421);
}

TEST_F(OpponentsTest, WetnessIsClampedToZeroAndOne) {
  struct Case {
    float wetness;
    float equalTo;  // as if this wetness had been given
  };
  const Case cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wetness);
    float clamped[3];
    float expected[3];
    // Each call starts again from seed 0, so both use the same draws and the times can be compared
    // for exact equality.
    Reference().GenerateTimes(c.wetness, CObjectId("R1"), clamped);
    Reference().GenerateTimes(c.equalTo, CObjectId("R1"), expected);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clamped[i], expected[i]);
  }
}

TEST_F(OpponentsTest, RiderWithoutSkillsGetsTheReferenceTimesAndStillDrawsSix) {
  // No rider list: no entry at all, so factors 1 and skill 1.
  AIConfig::Instance()->LoadDrivers("DATA\\Missing.xml");
  Opponents& o = Reference();
  float out[3];
  o.GenerateTimes(0.5f, CObjectId("R1"), out);
  // With factors of 1 this is the plain mean of dry and wet: (30 + 33) / 2 = 31.5.
  EXPECT_FLOAT_EQ(out[0], 31.5f);
  EXPECT_FLOAT_EQ(out[1], 33.5f);
  EXPECT_FLOAT_EQ(out[2], 29.5f);
  // The draws are taken even when they have no effect, so a rider without skills does not shift
  // the random sequence for the riders generated after.
  EXPECT_EQ(o.Seed, 2017792421);
}

TEST_F(OpponentsTest, FactorsFollowTheTimeModeAndTheFavouriteTrack) {
  float base[3];
  Reference().GenerateTimes(0.0f, CObjectId("R1"), base);
  // Another time mode ignores the rider's factors: pure dry reference times.
  Opponents& o = Reference();
  o.TimeMode = 2;
  float out[3];
  o.GenerateTimes(0.0f, CObjectId("R1"), out);
  EXPECT_FLOAT_EQ(out[0], 30.0f);
  EXPECT_FLOAT_EQ(out[2], 28.0f);
  // On the favourite track both factors are 1.05.
  Opponents& fav = Reference();
  fav.TrackId = CObjectId("FAV");
  fav.GenerateTimes(0.0f, CObjectId("R1"), out);
  EXPECT_FLOAT_EQ(out[0], 31.5f);
  EXPECT_FLOAT_EQ(out[1], 33.6f);
  EXPECT_NE(base[0], out[0]);
  // A rider without wet skill gets huge wet factors, yet finite times.
  Reference().GenerateTimes(1.0f, CObjectId("NOSKILL"), out);
  // At wetness 1 the time is purely wet, so nothing of the dry time softens the effect of a skill
  // of 0. The finite check guards against a plain division by zero.
  EXPECT_GT(out[0], 4000.0f);
  EXPECT_TRUE(std::isfinite(out[0]));
}

TEST_F(OpponentsTest, ConfigureLoadsRoundedTimesWithTheDifficultyFactor) {
  Opponents& o = *Opponents::GetInstance();
  Opponents::Configuration config;
  config.seed = 7;
  config.trackId = CObjectId("T1");
  config.categoryId = CObjectId("MX1");
  config.weatherId = CObjectId("Dry");
  config.difficulty = 1;
  o.Configure(config);
  EXPECT_EQ(o.Seed, 7);
  EXPECT_EQ(o.WeatherId, CObjectId("Dry"));
  // The order matters: multiplying first gives 33.13574 and rounds to 33.136, whereas rounding
  // first would give 30.123 x 1.1 = 33.135.
  EXPECT_FLOAT_EQ(o.DryTimes[0], 33.136f);  // 30.1234 x 1.1, three decimals
  EXPECT_FLOAT_EQ(o.DryTimes[1], 35.2f);
  EXPECT_FLOAT_EQ(o.WetTimes[1], 38.5f);
  // The wet list has two items: the third sector keeps its previous times, and the generator has
  // no reference for the session.
  const float thirdDry = o.DryTimes[2];
  const float thirdWet = o.WetTimes[2];
  EXPECT_FALSE(o.HasReferenceTimes());

  // An unknown difficulty is factor 1; unknown tracks, categories and empty lists keep the times.
  config.difficulty = 9;
  o.Configure(config);
  EXPECT_FLOAT_EQ(o.DryTimes[0], 30.123f);
  EXPECT_EQ(o.DryTimes[2], thirdDry);
  EXPECT_EQ(o.WetTimes[2], thirdWet);
  // EMPTY is in the table but has no dry sectors; NONE is not in it. In both cases the seed is
  // still taken over, while the first dry time stays at the 30.123 of the call before.
  for (const char* category : {"EMPTY", "NONE"}) {
    config.categoryId = CObjectId(category);
    config.seed = 11;
    o.Configure(config);
    EXPECT_EQ(o.Seed, 11);
    EXPECT_FLOAT_EQ(o.DryTimes[0], 30.123f) << category;
    EXPECT_FALSE(o.HasReferenceTimes()) << category;
  }
}

// The sample game data: the generator set up for a sample track gives one result for one seed.
class OpponentsSampleTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    fs::create_directories("DATA");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "AI_Drivers.xml", "DATA/AI_Drivers.xml");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "AI_Difficulties.xml", "DATA/AI_Difficulties.xml");
    // Set before the database is created and loaded, so that the option already holds when the
    // tables are read.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    AIConfig::Instance()->LoadDrivers("DATA\\AI_Drivers.xml");
    AIConfig::Instance()->LoadDifficulties("DATA\\AI_Difficulties.xml");
  }
  void TearDown() override {
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    dbtest::DbFolderTest::TearDown();
  }
};

TEST_F(OpponentsSampleTest, SameSeedSameTimesOnEveryRun) {
  const char* riders[] = {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_06", "NOT_A_RIDER"};
  Opponents::Configuration config;
  config.seed = 20240;
  config.trackId = CObjectId("TRK_BRENNLAND_QUARRY");
  config.categoryId = CObjectId("MX1");
  config.difficulty = 4;
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    Opponents& o = *Opponents::GetInstance();
    // Both runs use the same singleton, so times left from the first could hide a Configure that
    // loads nothing in the second. After clearing, the 28.4 has to come from the database.
    for (float& t : o.DryTimes) t = 0.0f;
    o.Configure(config);
    ASSERT_FLOAT_EQ(o.DryTimes[0], 28.4f);
    EXPECT_TRUE(o.HasReferenceTimes());
    for (const char* rider : riders) {
      float out[3];
      // The riders draw from one continuing sequence, so a rider's times depend on those generated
      // before. Configure puts the seed back to 20240 at the start of a run, which is what makes
      // the two runs equal.
      o.GenerateTimes(0.3f, CObjectId(rider), out);
      for (float t : out) {
        EXPECT_GT(t, 28.0f);
        EXPECT_LT(t, 42.0f);
        run.push_back(t);
      }
    }
  }
  // Compares 21 times per run, seven riders with three sectors, for exact equality. The name
  // missing from the rider list is among them, so the fallback has to be repeatable as well.
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
