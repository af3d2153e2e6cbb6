// The career tables: their storing rules and defaults, the covers' nested pictures, and the career
// lookups over a small database.
#include <string>

#include "db/CareerLookups.h"
#include "db/CareerTables.h"
#include "db/DBLookups.h"
#include "db/tests/DbTestSupport.h"

namespace db_career_tests {

// Loads career tables from short XML texts, first one list at a time and then as a whole database.
// The single-list tests look at how repeated keys, absent values and nested records end up in
// memory. The database tests write their files in SetUp, and each test then calls LoadDatabase
// once, with or without a globals file, before using the lookups. That choice matters because the
// reward search takes its limit from the globals.
class CareerTableTest : public dbtest::DbFolderTest {};

// A repeated key replaces the earlier record in place; append tables keep both.
TEST_F(CareerTableTest, RepeatedKeysFollowTheTablesRule) {
  DB::CareerTeamList teams;
  ASSERT_TRUE(Load(teams, R"(<CareerTeam Team_Key="T1"><UI_BestPosition_Val>4</UI_BestPosition_Val></CareerTeam>
      <CareerTeam Team_Key="T2"/><CareerTeam Team_Key="T1"><UI_BestPosition_Val>2</UI_BestPosition_Val></CareerTeam>)"));
  ASSERT_EQ(teams.CountRecords(), 2);
  // T1 keeps its first place although its second record comes after T2; only its contents change,
  // from position 4 to 2.
  EXPECT_EQ(teams.GetAt(0)->m_Team, CObjectId("T1"));
  EXPECT_EQ(teams.GetAt(0)->m_BestPosition, 2);

  DB::CareerSpOpponentRewardList rewards;
  ASSERT_TRUE(Load(rewards, R"(<CareerSpOpponentReward Category_Key="MX" PlayerTeamLevel_Key="A" SpOpponentTeamLevel_Key="B" ObjectiveAchieved_Val="5"/>
      <CareerSpOpponentReward Category_Key="MX" PlayerTeamLevel_Key="A" SpOpponentTeamLevel_Key="B" ObjectiveAchieved_Val="6"/>)"));
  // All three key attributes are equal in these two records, yet both stay, in file order.
  ASSERT_EQ(rewards.CountRecords(), 2);
  EXPECT_EQ(rewards.GetAt(1)->m_ObjectiveAchieved, 6);

  DB::CareerGenericFeedsCountLevelList feeds;
  ASSERT_TRUE(Load(feeds, R"(<CareerGenericFeedsCountLevel ReputationLevel_Val="10" FeedsCount_Val="1"/>
      <CareerGenericFeedsCountLevel ReputationLevel_Val="20" FeedsCount_Val="2"/>
      <CareerGenericFeedsCountLevel ReputationLevel_Val="10" FeedsCount_Val="3"/>)"));
  // The reputation level acts as the key here: the third record replaces the first, so level 10
  // now gives 3 feeds.
  ASSERT_EQ(feeds.CountRecords(), 2);
  EXPECT_EQ(feeds.GetAt(0)->m_FeedsCount, 3);
}

TEST_F(CareerTableTest, DefaultsAndKeysReadFromTheRightPlace) {
  DB::CareerTransferWindowList windows;
  ASSERT_TRUE(Load(windows, R"(<CareerTransferWindow Key="TW"><CareerTransferOfferRule/></CareerTransferWindow>)"));
  const DB::CareerTransferWindow& window = *windows.GetAt(0);
  // The window names no maximum and the rule no amount, so 3 and 1 are the defaults of the two
  // types.
  EXPECT_EQ(window.m_MaxTeamOffers, 3);
  ASSERT_EQ(window.m_CareerTransferOfferRule.m_Entries.Count(), 1);
  EXPECT_EQ(window.m_CareerTransferOfferRule.m_Entries[0]->m_Amount, 1);

  DB::CareerTeamList teams;
  ASSERT_TRUE(Load(teams, R"(<CareerTeam Team_Key="T"><TeamInterestConvTable CareerTeamInterestLevel_Key="L"/></CareerTeam>)"));
  const DB::TeamInterestConvTable& conv = *teams.GetAt(0)->m_TeamInterestConvTable.m_Entries[0];
  // The defaults differ by field: a delta left out is -30, a reputation left out is -1.
  EXPECT_EQ(conv.m_MinDefeatedSpecOppDelta, -30);
  EXPECT_EQ(conv.m_MinReputation, -1);

  // The senders' key is a child element: as an attribute it is not read.
  DB::CareerTextsSenderList senders;
  ASSERT_TRUE(Load(senders, R"(<CareerTextsSender Key="S1"/><CareerTextsSender><Key>S2</Key><TextVariant_Key>V</TextVariant_Key><TextVariant_Key>W</TextVariant_Key></CareerTextsSender>)"));
  // The first sender is still stored, but with an empty id, because its key was written as an
  // attribute.
  EXPECT_EQ(senders.GetAt(0)->m_Key, CObjectId());
  EXPECT_EQ(senders.GetAt(1)->m_Key, CObjectId("S2"));
  EXPECT_EQ(senders.GetAt(1)->m_TextVariants.Count(), 2);

  DB::CareerCfgValues values;
  EXPECT_EQ(values.m_MaxReputation, 9999999);
  EXPECT_EQ(values.m_StartingReputation, 0);
}

// The pictures sit in the nested table's own package, whichever package the covers came from, and
// a repeated track replaces its pictures.
TEST_F(CareerTableTest, CoversKeepTheirTrackPicturesInTheirOwnPackage) {
  DB::CareerMagazineCoversList covers;
  // The covers are loaded under a package of their own so that it can be told apart from the
  // package the nested pictures use.
  const CObjectId dlc("DLC_COVERS");
  ASSERT_TRUE(Load(covers, R"(<CareerMagazineCovers Key="MC">
      <PilotTrackImages><CareerPilotTrackImage Track_key="T1"><UI_PilotTrack_Img>a.dds</UI_PilotTrack_Img></CareerPilotTrackImage></PilotTrackImages>
      <PilotTrackImages><CareerPilotTrackImage Track_key="T2"/><CareerPilotTrackImage Track_key="T1"><UI_PilotTrack_Img>b.dds</UI_PilotTrack_Img><UI_PilotTrack_Img>c.dds</UI_PilotTrack_Img></CareerPilotTrackImage></PilotTrackImages>
      </CareerMagazineCovers>)", dlc));
  ASSERT_EQ(covers.CountRecords(), 1);
  const DB::CareerPilotTrackImageList& pictures = covers.GetAt(0)->m_PilotTrackImages;
  ASSERT_EQ(pictures.GetPackages().Count(), 1);
  EXPECT_EQ(pictures.GetPackages()[0].key, CObjectId("DEFAULT_PACKAGE_ID"));
  // The two PilotTrackImages elements fill one list. T1 from the second element replaces the
  // earlier T1 in place, so T1 stays first and holds b.dds and c.dds, without a.dds.
  ASSERT_EQ(pictures.CountRecords(), 2);
  const DB::CareerPilotTrackImage* first = pictures.GetAt(0);
  EXPECT_EQ(first->m_Track, CObjectId("T1"));
  ASSERT_EQ(first->m_Images.Count(), 2);
  EXPECT_STREQ(first->m_Images[1].c_str(), "c.dds");
  // Removing the package that the covers were loaded under takes the whole record away, although
  // its pictures sit under another package key.
  covers.RemovePackage(dlc);
  EXPECT_EQ(covers.CountRecords(), 0);
}

class CareerDatabaseTest : public CareerTableTest {
 protected:
  void SetUp() override {
    CareerTableTest::SetUp();
    // Positions 2 and 3 are left out on purpose of the MX rewards, so that a search has a gap to
    // cross; EMPTY has a record but no rewards.
    WriteTable("Data/DB/Career/DB_CareerChampionshipPositionRewards.xml", R"(<CareerPositionReward Category_Key="MX">
      <CareerPositionToRewardItems Position="1" Reward="300"/><CareerPositionToRewardItems Position="4" Reward="40"/></CareerPositionReward>
      <CareerPositionReward Category_Key="EMPTY"/>)");
    WriteTable("Data/DB/Career/DB_CareerGenericFeedsCountLevels.xml", R"(<CareerGenericFeedsCountLevel ReputationLevel_Val="100" FeedsCount_Val="1"/>
      <CareerGenericFeedsCountLevel ReputationLevel_Val="500" FeedsCount_Val="2"/>
      <CareerGenericFeedsCountLevel ReputationLevel_Val="900" FeedsCount_Val="3"/>)");
    WriteTable("Data/DB/Career/DB_CareerSeasons.xml", R"(<CareerSeason Key="S1"/><CareerSeason Key="S2"/>)");
    WriteTable("Data/DB/Career/DB_CareerTeams.xml", R"(<CareerTeam Team_Key="T"><CareerTeamLevel_Key>LV</CareerTeamLevel_Key></CareerTeam>)");
    WriteTable("Data/DB/Career/DB_CareerTeamInterestContractsThresholds.xml",
               "<HiringThreshold_Key>HI</HiringThreshold_Key><FiringThreshold_Key>LO</FiringThreshold_Key>");
  }
  void LoadDatabase(const char* globals) {
    // A null argument means that no globals file is written. The files must be in place before the
    // database is created and loaded.
    if (globals != nullptr) WriteTable("Data/DB/DB_Globals.xml", globals);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(CareerDatabaseTest, PositionRewardsTakeTheNextPositionUpToTheOpponentsCount) {
  LoadDatabase("<RaceMaxMembersCount>6</RaceMaxMembersCount>");
  struct Case {
    const char* category;
    KIV::int32 position;
    KIV::int32 reward;
  };
  // Positions asked for count from 0 and those in the table from 1. Asking for 1 tries 2 and 3,
  // finds neither, and takes the 40 of position 4; asking for 4 tries 5 and ends with 0. A
  // category without rewards and an unknown one give 0 too.
  const Case cases[] = {
      {"MX", 0, 300}, {"MX", 1, 40}, {"MX", 3, 40}, {"MX", 4, 0},  // nothing after 4 within 5 opponents
      {"MX", 5, 0},   {"EMPTY", 0, 0}, {"NONE", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DB::GetChampionshipPositionReward(CObjectId(c.category), c.position), c.reward)
        << c.category << " " << c.position;
  }
  EXPECT_EQ(DB::GetWeekendPositionReward(CObjectId("MX"), 0), 0) << "the weekend table has no file";
}

// Without globals the opponents count is negative: the search stops at the first miss.
TEST_F(CareerDatabaseTest, WithoutGlobalsARewardSearchEndsAtOnce) {
  LoadDatabase(nullptr);
  EXPECT_EQ(DB::GetChampionshipPositionReward(CObjectId("MX"), 1), 0);
  // An exact hit needs no further search: 0 stands for table position 1, which exists and gives
  // 300.
  EXPECT_EQ(DB::GetChampionshipPositionReward(CObjectId("MX"), 0), 300);
}

TEST_F(CareerDatabaseTest, FeedsSeasonsTeamsAndThresholds) {
  LoadDatabase(nullptr);
  // The first level that is not below the value is chosen: 100 still gives 1 feed, while 101 moves
  // on to level 500 and gives 2. Above the last level, as with 5000, the last record's count is
  // used.
  const struct {
    KIV::uint32 value;
    KIV::int32 feeds;
  } feeds[] = {{0, 1}, {100, 1}, {101, 2}, {500, 2}, {899, 3}, {900, 3}, {5000, 3}};
  for (const auto& f : feeds) EXPECT_EQ(DB::GetCareerGenericFeedsCount(f.value), f.feeds) << f.value;

  EXPECT_EQ(DB::GetCareerSeasonIdAt(1), CObjectId("S2"));
  // There are two seasons, so index 2 is past the end and gives an empty id.
  EXPECT_EQ(DB::GetCareerSeasonIdAt(2), CObjectId());
  EXPECT_TRUE(DB::IsFirstCareerSeason(CObjectId("S1")));
  EXPECT_FALSE(DB::IsFirstCareerSeason(CObjectId("S2")));
  // The second id of a team is its level key; a team that is not in the table gives an empty id.
  EXPECT_EQ(DB::GetCareerTeamSecondId(CObjectId("T")), CObjectId("LV"));
  EXPECT_EQ(DB::GetCareerTeamSecondId(CObjectId("U")), CObjectId());
  EXPECT_EQ(DB::GetTeamInterestContractsThresholds()->m_HiringThreshold, CObjectId("HI"));
  // The id lookup answers with the firing threshold, not the hiring one.
  EXPECT_EQ(DB::GetTeamInterestContractsThresholdsId(), CObjectId("LO"));
  EXPECT_EQ(DB::GetCareerCfgValues()->m_MaxReputation, 9999999) << "no file: the defaults";
}

}  // namespace db_career_tests
