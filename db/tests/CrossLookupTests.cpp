// The questions that span several tables, over small databases written for each case.
#include <climits>
#include <string>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/text/TextEntry.h"

namespace db_cross_tests {

CObjectId Id(const char* name) { return CObjectId(name); }

class CrossLookupTest : public dbtest::DbFolderTest {
 protected:
  // Destroys the previous database before creating the new one, so a test can rewrite a table and
  // call this again. Records fetched before such a call must not be used after it. The fatal
  // assertion returns only from this helper, not from the test that called it.
  void LoadDatabase() {
    DB::DestroyDataBase();
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
  // Only writes the files, so nothing is visible to lookups until LoadDatabase runs. The order of
  // the rows matters: QUICK lists MX2 before MX1 and gives MX1 two rosters, and the tests check
  // which record is taken. R_A is the one roster with riders.
  void WriteRosters() {
    WriteTable("Data/DB/DB_Rosters.xml", R"(<Roster Key="R_A"><RosterItem Pilot_Key="P1"/><RosterItem Pilot_Key="P2"/>
        <RosterItem Pilot_Key="P3"/><RosterItem Pilot_Key="P4"/></Roster><Roster Key="R_B"/><Roster Key="R_C"/>)");
    WriteTable("Data/DB/DB_GameModeCategoryRosters.xml", R"(
        <GameModeCategoryRoster GameMode_Key="QUICK" Category_Key="MX2" Roster_Key="R_C"/>
        <GameModeCategoryRoster GameMode_Key="QUICK" Category_Key="MX1" Roster_Key="R_A"/>
        <GameModeCategoryRoster GameMode_Key="QUICK" Category_Key="MX1" Roster_Key="R_B"/>
        <GameModeCategoryRoster GameMode_Key="Official_Championship" Category_Key="MX1" Roster_Key="R_B"/>)");
    WriteTable("Data/DB/DB_Categories.xml", R"(<Category Key="MX1"/><Category Key="MX2"/>)");
    WriteTable("Data/DB/DB_Championships.xml", R"(<Championship Key="CH1"/><Championship Key="CH2"/>)");
  }
};

// Maps a missing roster to an id of its own, so the case tables can expect "no roster" as text and
// a failed lookup shows up as a mismatch instead of a null dereference.
CObjectId RosterKey(const DB::IRoster* roster) { return roster != nullptr ? roster->GetId() : Id("<none>"); }

TEST_F(CrossLookupTest, RostersAndCategoriesOfGameModes) {
  WriteRosters();
  LoadDatabase();
  const struct {
    const char* mode;
    const char* category;
    const char* roster;
  } cases[] = {
      {"QUICK", "MX1", "R_A"},  // listed twice: the first record in global order
      {"QUICK", "MX2", "R_C"},
      {"Official_Championship", "MX1", "R_B"},
      {"Official_Championship", "MX2", "<none>"},
      {"MX1", "QUICK", "<none>"},  // the keys are not interchangeable
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RosterKey(DB::FindRosterOfGameModeCategory(Id(c.mode), Id(c.category))), Id(c.roster))
        << c.mode << " " << c.category;
  }
  // This lookup takes no mode. MX1 leads to R_A under QUICK but to R_B under
  // Official_Championship, so the expected R_B shows which mode is the default one.
  EXPECT_EQ(RosterKey(DB::FindDefaultModeCategoryRoster(Id("MX1"))), Id("R_B"));

  KIV::CGrowableArray<CObjectId> categories;
  // The leftover entry shows that the lookup replaces the array's content and does not append to
  // it.
  categories.PushBack(Id("STALE"));
  DB::GetCategoriesOfGameMode(Id("QUICK"), categories);
  // One entry for each QUICK record, in file order and without merging: MX2, then MX1 for both of
  // its records. A caller that needs distinct categories has to filter them itself.
  ASSERT_EQ(categories.Count(), 3);
  EXPECT_EQ(categories[0], Id("MX2"));
  EXPECT_EQ(categories[1], Id("MX1"));
  DB::GetCategoriesOfGameMode(Id("NONE"), categories);
  EXPECT_EQ(categories.Count(), 0);

  // The number of a category is the hash of its key, not its place in the table.
  const DB::Category* mx2 = DB::FindCategoryByNumber(Id("MX2").GetHash());
  ASSERT_NE(mx2, nullptr);
  EXPECT_EQ(mx2->m_Key, Id("MX2"));
  EXPECT_EQ(DB::FindCategoryByNumber(Id("MX3").GetHash()), nullptr);
  EXPECT_EQ(DB::GetChampionshipCount(), 2);
  ASSERT_NE(DB::GetChampionshipAt(1), nullptr);
  EXPECT_EQ(DB::GetChampionshipAt(1)->m_Key, Id("CH2"));
  // With two championships the valid indexes are 0 and 1, and the first index past them gives
  // null.
  EXPECT_EQ(DB::GetChampionshipAt(2), nullptr);
}

TEST_F(CrossLookupTest, TopPerformersKeepExactlyTheSinglePrecisionThreshold) {
  WriteRosters();
  // 0.9499 falls below the threshold, while 0.95 has to pass. As a float, 0.95 is about
  // 0.94999999, slightly less than the double 0.95, so comparing the stored value with a double
  // constant would drop P2.
  WriteTable("Data/DB/Career/DB_CareerPilotPerformanceLevels.xml", R"(
      <CareerPilotPerformanceLevel><Pilot_Key>P1</Pilot_Key><Performance_Val>0.9499</Performance_Val></CareerPilotPerformanceLevel>
      <CareerPilotPerformanceLevel><Pilot_Key>P2</Pilot_Key><Performance_Val>0.95</Performance_Val></CareerPilotPerformanceLevel>
      <CareerPilotPerformanceLevel><Pilot_Key>P4</Pilot_Key><Performance_Val>1</Performance_Val></CareerPilotPerformanceLevel>)");
  LoadDatabase();
  KIV::CGrowableArray<CObjectId> riders;
  riders.PushBack(Id("STALE"));
  // The roster is the return value and the riders come back through the pointer. R_A is chosen by
  // the same rule as in the roster lookup, the first of the two QUICK and MX1 records, and its
  // riders keep their roster order.
  EXPECT_EQ(RosterKey(CollectTopPerformanceRiders(Id("QUICK"), Id("MX1"), &riders)), Id("R_A"));
  ASSERT_EQ(riders.Count(), 2);  // P3 has no performance record
  EXPECT_EQ(riders[0], Id("P2"));
  EXPECT_EQ(riders[1], Id("P4"));
  // Only two riders are stored, yet the array is expected to have room for at least 50.
  EXPECT_GE(riders.Capacity(), 50);

  // The output array is optional: with null the roster is still found and returned.
  EXPECT_EQ(RosterKey(CollectTopPerformanceRiders(Id("QUICK"), Id("MX1"), nullptr)), Id("R_A"));
  EXPECT_EQ(CollectTopPerformanceRiders(Id("QUICK"), Id("MX9"), &riders), nullptr);
  EXPECT_EQ(riders.Count(), 2) << "without a roster the output is left alone";
}

TEST_F(CrossLookupTest, GraphicEntitiesOfRidersTeamsAndVehicles) {
  WriteTable("Data/DB/DB_GameEntityPilots.xml", R"(<GameEntityPilot Pilot_Key="P1" GfxKiv_PilotEntity_Key="G_P1"/>)");
  WriteTable("Data/DB/DB_GameEntityTeams.xml", R"(<GameEntityTeam Team_Key="T1" GfxKiv_TeamEntity_Key="G_T1"/>)");
  WriteTable("Data/DB/DB_GameEntityVehicles.xml", R"(<GameEntityVehicle Vehicle_Key="V1" GfxKiv_VehicleEntity_Key="G_V1" PhysicsProperties_Key="PH_1"/>)");
  LoadDatabase();
  EXPECT_EQ(DB::GetPilotGameEntity(Id("P1")), Id("G_P1"));
  // A key without a record gives the default id, not an error, so callers compare with CObjectId()
  // to notice it.
  EXPECT_EQ(DB::GetPilotGameEntity(Id("P2")), CObjectId());
  EXPECT_EQ(DB::GetTeamGameEntity(Id("T1")), Id("G_T1"));
  EXPECT_EQ(DB::GetTeamGameEntity(Id("T2")), CObjectId());
  // NO_TEAM has no row in the table either, but unlike T2 it gets a fixed entity instead of the
  // default id.
  EXPECT_EQ(DB::GetTeamGameEntity(Id("NO_TEAM")), Id("GFX_Tarvex_No_Team"));
  EXPECT_EQ(DB::GetVehicleGameEntity(Id("V1")), Id("G_V1"));
  EXPECT_EQ(DB::GetVehiclePhysicsProperties(Id("V1")), Id("PH_1"));
  EXPECT_EQ(DB::GetVehiclePhysicsProperties(Id("V2")), CObjectId());
  EXPECT_EQ(DB::GetGameEntityVehicleCount(), 1);
  EXPECT_EQ(DB::GetGameEntityVehicleAt(1), nullptr);

  // A record of its own wins over the stand-in entity.
  WriteTable("Data/DB/DB_GameEntityTeams.xml", R"(<GameEntityTeam Team_Key="NO_TEAM" GfxKiv_TeamEntity_Key="G_NONE"/>)");
  // The new table is seen only after a reload. It no longer lists T1, so lookups of that team do
  // not belong below this line.
  LoadDatabase();
  EXPECT_EQ(DB::GetTeamGameEntity(Id("NO_TEAM")), Id("G_NONE"));
}

TEST_F(CrossLookupTest, DifficultiesTitlesAndRiderPairs) {
  WriteTable("Data/DB/DB_AiDifficulties.xml", R"(
      <AiDifficulty><Key>EASY</Key><UI_Text_Txt entry="TXT_EASY" row="0"/><DifficultyValue_Val>0</DifficultyValue_Val></AiDifficulty>
      <AiDifficulty><Key>HARD</Key><UI_Text_Txt entry="TXT_HARD" row="2"/><DifficultyValue_Val>2</DifficultyValue_Val></AiDifficulty>)");
  WriteTable("Data/DB/DB_PlayerTitleToReputations.xml", R"(
      <PlayerTitleToReputation><Key>ROOKIE</Key><ReputationLevel_Val>100</ReputationLevel_Val></PlayerTitleToReputation>
      <PlayerTitleToReputation><Key>BROKEN</Key><ReputationLevel_Val>-1</ReputationLevel_Val></PlayerTitleToReputation>)");
  LoadDatabase();
  // The argument is matched with DifficultyValue_Val, not with the record's index: HARD is the
  // second record, at index 1, and is found by its value 2. The value 1 matches no record and
  // gives the EMPTY_STRING entry at row 0.
  EXPECT_EQ(DB::FindAiDifficultySettings(2).GetKey(), Id("TXT_HARD"));
  EXPECT_EQ(DB::FindAiDifficultySettings(2).GetRow(), 2);
  EXPECT_EQ(DB::FindAiDifficultySettings(1).GetKey(), Id("EMPTY_STRING"));
  EXPECT_EQ(DB::FindAiDifficultySettings(1).GetRow(), 0);
  // This lookup goes by the hash of the key, so the difficulty value used above would not be a
  // proper argument here.
  ASSERT_NE(DB::FindAiDifficultyByNumber(Id("HARD").GetHash()), nullptr);
  EXPECT_EQ(DB::FindAiDifficultyByNumber(Id("HARD").GetHash())->m_Key, Id("HARD"));

  // Unsigned: -1 reads as the largest level and catches what the first title does not.
  ASSERT_NE(DB::FindPlayerTitleForReputation(100), nullptr);
  // A title's level is its inclusive upper limit: 100 still belongs to ROOKIE, and 101 is the
  // first value beyond it.
  EXPECT_EQ(DB::FindPlayerTitleForReputation(100)->m_Key, Id("ROOKIE"));
  ASSERT_NE(DB::FindPlayerTitleForReputation(101), nullptr);
  EXPECT_EQ(DB::FindPlayerTitleForReputation(101)->m_Key, Id("BROKEN"));

  // A appears twice with different riders. The first match is returned, so P1 is expected and P3
  // is not reached.
  const PilotOfKey pairs[] = {{Id("A"), Id("P1")}, {Id("B"), Id("P2")}, {Id("A"), Id("P3")}};
  EXPECT_EQ(FindRiderOfPair(pairs, 3, Id("A")), Id("P1"));
  EXPECT_EQ(FindRiderOfPair(pairs, 3, Id("B")), Id("P2"));
  // The count bounds the search: B sits at index 1, outside a count of 1. A failed search gives
  // the named id INVALID_PILOT, not the default id that the entity lookups return.
  EXPECT_EQ(FindRiderOfPair(pairs, 1, Id("B")), Id("INVALID_PILOT"));
  EXPECT_EQ(FindRiderOfPair(nullptr, 3, Id("A")), Id("INVALID_PILOT"));
}

TEST_F(CrossLookupTest, ExperienceLevelsByThreshold) {
  // A level is reached once the points equal its threshold, so 499 stays at level 1 and 500 gives
  // level 2. When no threshold is reached the answer is 0. In the last case -1 is read as
  // 4294967295, which is above 4000000000, so level 9 is not reached.
  const struct {
    const char* levels;
    KIV::uint32 points;
    KIV::int32 level;
  } cases[] = {
      {"<XPLevel><XP>0</XP><Level>1</Level></XPLevel><XPLevel><XP>500</XP><Level>2</Level></XPLevel>", 0, 1},
      {"<XPLevel><XP>0</XP><Level>1</Level></XPLevel><XPLevel><XP>500</XP><Level>2</Level></XPLevel>", 499, 1},
      {"<XPLevel><XP>0</XP><Level>1</Level></XPLevel><XPLevel><XP>500</XP><Level>2</Level></XPLevel>", 500, 2},
      {"<XPLevel><XP>100</XP><Level>1</Level></XPLevel>", 0, 0},
      // Listed out of order: the largest reached level, not the last one read.
      {"<XPLevel><XP>500</XP><Level>2</Level></XPLevel><XPLevel><XP>0</XP><Level>1</Level></XPLevel>", 900, 2},
      {"<XPLevel><XP>-1</XP><Level>9</Level></XPLevel>", 4000000000u, 0},  // unsigned threshold
  };
  for (const auto& c : cases) {
    // Each case replaces the whole table, so the database has to be loaded again inside the loop.
    WriteTable("Data/DB/MyZE/DB_XPLevels.xml", c.levels);
    LoadDatabase();
    EXPECT_EQ(DB::GetXPLevelForPoints(c.points), c.level) << c.levels << " " << c.points;
  }
  // These two checks use the table of the last case, which is still loaded: its only level is 9,
  // with the threshold -1. Here the threshold comes back signed, and a level that is not listed
  // gives 0. A case added at the end of the list would change both answers.
  EXPECT_EQ(DB::GetXPThresholdForLevel(9), -1);
  EXPECT_EQ(DB::GetXPThresholdForLevel(3), 0);
}

class CareerCrossTest : public CrossLookupTest {
 protected:
  // Writes the career tables but does not load them, so each test can add its own globals file
  // before it calls LoadDatabase.
  void SetUp() override {
    CrossLookupTest::SetUp();
    WriteTable("Data/DB/Career/DB_CareerTeams.xml", R"(<CareerTeam Team_Key="T_FAC"><CareerTeamLevel_Key>FACTORY</CareerTeamLevel_Key></CareerTeam>
        <CareerTeam Team_Key="T_PRI"><CareerTeamLevel_Key>PRIVATE</CareerTeamLevel_Key></CareerTeam>
        <CareerTeam Team_Key="T_BARE"><CareerTeamLevel_Key>BARE</CareerTeamLevel_Key></CareerTeam>)");
    // The thresholds are out of order, and the entry for 50 asks for only 5 points. That separates
    // the largest points from the highest threshold reached: an average of 60 reaches all four
    // entries and gives 90, not 5. PRIVATE has no record here, and BARE has one without entries.
    WriteTable("Data/DB/Career/DB_CareerTeamLevels.xml", R"(
        <CareerTeamLevel Key="FACTORY"><RequestedPointsByAveragePoints AveragePoints_Val="10" RequestedPoints_Val="40"/>
          <RequestedPointsByAveragePoints AveragePoints_Val="30" RequestedPoints_Val="90"/>
          <RequestedPointsByAveragePoints AveragePoints_Val="20" RequestedPoints_Val="60"/>
          <RequestedPointsByAveragePoints AveragePoints_Val="50" RequestedPoints_Val="5"/></CareerTeamLevel>
        <CareerTeamLevel Key="BARE"/>)");
    // Both records have the same three keys. The expected 800 shows that the first one answers and
    // the second one's 1 is not used.
    WriteTable("Data/DB/Career/DB_CareerSpOpponentRewards.xml", R"(
        <CareerSpOpponentReward Category_Key="MX1" PlayerTeamLevel_Key="PRIVATE" SpOpponentTeamLevel_Key="FACTORY" ObjectiveAchieved_Val="800" ObjectiveFailed_Val="-200"/>
        <CareerSpOpponentReward Category_Key="MX1" PlayerTeamLevel_Key="PRIVATE" SpOpponentTeamLevel_Key="FACTORY" ObjectiveAchieved_Val="1"/>)");
    // The first record for these keys has no positions, so the rewards the tests expect can come
    // only from the second. Positions 2 to 4 are not listed, which makes the search move on to
    // position 5.
    WriteTable("Data/DB/Career/DB_CareerTeamRewards.xml", R"(
        <CareerTeamReward Category_Key="MX1" PlayerTeamLevel_Key="FACTORY"/>
        <CareerTeamReward Category_Key="MX1" PlayerTeamLevel_Key="FACTORY">
          <CareerTeamRewardByPos Pos_Val="1" ObjectiveAchieved_Val="1000" ObjectiveFailed_Val="-500"/>
          <CareerTeamRewardByPos Pos_Val="5" ObjectiveAchieved_Val="300" ObjectiveFailed_Val="-800"/></CareerTeamReward>)");
    WriteTable("Data/DB/Career/DB_CareerSeasons.xml", R"(<CareerSeason Key="S1"><CareerEventsList Weekend_Key="W1"/>
        <CareerEventsList Weekend_Key="W2"/></CareerSeason>)");
  }
};

TEST_F(CareerCrossTest, RequestedPointsOfATeamLevel) {
  LoadDatabase();
  const struct {
    const char* level;
    KIV::uint32 average;
    KIV::int32 points;
  } cases[] = {
      {"FACTORY", 9, 5},     // below every threshold: the last entry's points
      {"FACTORY", 10, 40},   {"FACTORY", 25, 60},
      {"FACTORY", 35, 90},   // the largest points among the reached entries
      {"FACTORY", 60, 90},   {"BARE", 60, 0},
      {"NONE", 60, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DB::GetCareerTeamLevelRequestedPoints(Id(c.level), c.average), c.points) << c.level << " " << c.average;
  }
  // Goes from the team to its level first: T_FAC is FACTORY, where an average of 25 reaches the
  // entries for 10 and 20 and the larger of 40 and 60 wins. A team without a record gives 0.
  EXPECT_EQ(GetCareerTeamRequestedPoints(Id("T_FAC"), 25), 60);
  EXPECT_EQ(GetCareerTeamRequestedPoints(Id("T_NONE"), 25), 0);
}

TEST_F(CareerCrossTest, OpponentAndTeamRewards) {
  // The opponents count is one less than the members count, so 6 members give 5 opponents, enough
  // for the walk to reach position 5.
  WriteTable("Data/DB/DB_Globals.xml", "<RaceMaxMembersCount>6</RaceMaxMembersCount>");
  LoadDatabase();
  // The player's team comes before the opponent's, and both are turned into their levels before
  // the rewards are searched. Swapping them asks for a FACTORY player against a PRIVATE opponent,
  // which has no record and gives 0.
  EXPECT_EQ(DB::GetCareerSpOpponentReward(Id("MX1"), Id("T_PRI"), Id("T_FAC"), true), 800);
  EXPECT_EQ(DB::GetCareerSpOpponentReward(Id("MX1"), Id("T_PRI"), Id("T_FAC"), false), -200);
  EXPECT_EQ(DB::GetCareerSpOpponentReward(Id("MX1"), Id("T_FAC"), Id("T_PRI"), true), 0);
  EXPECT_EQ(DB::GetCareerSpOpponentReward(Id("MX2"), Id("T_PRI"), Id("T_FAC"), true), 0);

  const struct {
    KIV::int32 position;
    bool achieved;
    KIV::int32 reward;
  } cases[] = {{0, true, 1000}, {0, false, -500}, {1, true, 300}, {4, false, -800}, {5, true, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), c.achieved, c.position), c.reward) << c.position;
  }
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_PRI"), true, 0), 0);
}

// Without globals the opponents count is -2: the walk ends after the first position. A huge count
// from a bad globals file still ends at the largest listed position.
TEST_F(CareerCrossTest, TeamRewardWalkEndsWithoutGlobalsAndWithAHugeCount) {
  LoadDatabase();
  EXPECT_EQ(DB::GetRaceMaxOpponentsCount(), -2);
  // Position 0 finds entry 1 in its first step, before the count can end the walk. Position 1
  // starts at entry 2, which is not listed, and stops there without reaching entry 5.
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), true, 0), 1000);
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), true, 1), 0);

  WriteTable("Data/DB/DB_Globals.xml", "<RaceMaxMembersCount>2147483647</RaceMaxMembersCount>");
  LoadDatabase();
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), true, 1), 300);
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), true, 5), 0);
  // The extreme positions matter because of the shift from 0-based to 1-based: one more than
  // INT_MAX does not fit a 32-bit int.
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), true, INT_MAX), 0);
  EXPECT_EQ(DB::GetCareerTeamReward(Id("MX1"), Id("T_FAC"), true, INT_MIN), 1000) << "the nearest listed position";
}

// The loading pages' tip settings sit in the globals: read when their element is there, absent
// otherwise; a value missing from the element keeps its default.
TEST_F(CareerCrossTest, LoadingTipSettingsComeFromTheGlobalsElement) {
  WriteTable("Data/DB/DB_Globals.xml", "<RaceMaxMembersCount>6</RaceMaxMembersCount>");
  LoadDatabase();
  EXPECT_EQ(DB::GetLoadingTipsConfig(), nullptr);

  // ScrollParam1_Val is left out of the element, which is why 0 is expected for it below.
  WriteTable("Data/DB/DB_Globals.xml",
             "<LoadingTips><Scrolling_Val>true</Scrolling_Val><ScrollSpeed_Val>-35.5</ScrollSpeed_Val>"
             "<ScrollParam2_Val>1</ScrollParam2_Val><ScrollPause_Val>2.5</ScrollPause_Val>"
             "<NumTips_Val>12</NumTips_Val></LoadingTips><RaceMaxMembersCount>6</RaceMaxMembersCount>");
  LoadDatabase();
  const DB::LoadingTipsConfig* tips = DB::GetLoadingTipsConfig();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(tips->m_Scrolling);
  EXPECT_FLOAT_EQ(tips->m_ScrollSpeed, -35.5f) << "the sign keeps the direction";
  EXPECT_FLOAT_EQ(tips->m_ScrollParam1, 0.0f);
  EXPECT_FLOAT_EQ(tips->m_ScrollParam2, 1.0f);
  EXPECT_FLOAT_EQ(tips->m_ScrollPause, 2.5f);
  EXPECT_EQ(tips->m_NumTips, 12);
  EXPECT_EQ(DB::GetRaceMaxMembersCount(), 6) << "the other globals still read";
}

TEST_F(CareerCrossTest, SeasonEvents) {
  LoadDatabase();
  EXPECT_EQ(DB::GetCareerSeasonEventCount(Id("S1")), 2);
  EXPECT_EQ(DB::GetCareerSeasonEventCount(Id("S9")), 0);
  EXPECT_EQ(DB::GetCareerSeasonItemId(Id("S1"), 1), Id("W2"));
  // Indexes count from 0, so 2 is one past the last event and gives the default id. The lookup of
  // the event record itself answers with null instead.
  EXPECT_EQ(DB::GetCareerSeasonItemId(Id("S1"), 2), CObjectId());
  EXPECT_EQ(DB::GetCareerSeasonEventAt(Id("S9"), 0), nullptr);
  KIV::CGrowableArray<CObjectId> events;
  events.PushBack(Id("STALE"));
  // The output array comes first here, and its old content is dropped: a count of 2 leaves no room
  // for the stale entry beside W1 and W2.
  DB::CollectCareerSeasonEvents(events, Id("S1"));
  ASSERT_EQ(events.Count(), 2);
  EXPECT_EQ(events[0], Id("W1"));
}

}  // namespace db_cross_tests
