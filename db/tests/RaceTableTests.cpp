// The race tables: record defaults and reading conventions, the weekend weather, the single-file
// objects and the lookups that combine championships, weekends, calendars and sessions.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/Tables.h"
#include "db/XmlColumns.h"
#include "genericlib/text/TextEntry.h"
#include "db/tests/DbTestSupport.h"

namespace db_race_tests {

// Checks the race tables on two levels. Tests on the plain fixture load one piece of XML into a
// table and look at defaults, tag matching and refused keys; tests on the derived fixture write a
// linked set of table files, load them as a database and call lookups that walk from one table to
// the next. Those lookups follow keys, for instance from category to championship to weekend to
// track, and a broken link ends in null, an empty list or a fixed default. The identifier test at
// the end of the lookups runs without a fixture.
class RaceTableTest : public dbtest::DbFolderTest {
 protected:
  // Loads one record into a fresh table of type Table and hands it to check.
  template <class Table>
  void ReadOne(const std::string& element, const std::function<void(const typename Table::Record&)>& check) {
    Table table;
    ASSERT_TRUE(Load(table, element));
    // Exactly one record must result, which also makes the index 0 below valid. The element text
    // is added to the message because many tables pass through here.
    ASSERT_EQ(table.CountRecords(), 1) << element;
    // The record belongs to the local table, so the callback must not keep a reference to it.
    check(*table.GetAt(0));
  }
};

// Records with no columns keep their defaults.
TEST_F(RaceTableTest, DefaultsOfRecordsWithoutColumns) {
  // A default-made key stands for "not given" in the comparison below.
  const CObjectId none;
  ReadOne<DB::WeekendSessionList>(R"(<WeekendSession Key="S"/>)", [&](const DB::WeekendSession& s) {
    EXPECT_FLOAT_EQ(s.m_TimeOutSec, 7200.0f);
    EXPECT_EQ(s.m_SpectatorsPerc, 100);
    EXPECT_FALSE(s.m_IsARaceSession);
    EXPECT_EQ(s.m_EventContainer, none);
  });
  // The inner elements are present but empty, so the defaults of nested records are tested as
  // well: a filter without limits covers participants 1 to 30.
  ReadOne<DB::WeekendSessionsSequenceList>(
      R"(<WeekendSessionsSequence Key="Q"><WeekendSessionConf><WeekendSessionParticipantsFilter/></WeekendSessionConf></WeekendSessionsSequence>)",
      [](const DB::WeekendSessionsSequence& q) {
        ASSERT_EQ(q.m_Sessions.m_Entries.Count(), 1);
        const DB::WeekendSessionConf& conf = *q.m_Sessions.m_Entries[0];
        EXPECT_FALSE(conf.m_SkipEnabled);
        ASSERT_EQ(conf.m_Filters.m_Entries.Count(), 1);
        EXPECT_EQ(conf.m_Filters.m_Entries[0]->m_FromParticipantIndex, 1);
        EXPECT_EQ(conf.m_Filters.m_Entries[0]->m_ToParticipantIndex, 30);
      });
  ReadOne<DB::RosterForRaceMembersByCategoryList>(
      R"(<RosterForRaceMembersByCategory Category_Key="C"><RosterForRaceMembers/></RosterForRaceMembersByCategory>)",
      [](const DB::RosterForRaceMembersByCategory& r) {
        ASSERT_EQ(r.m_Entries.m_Entries.Count(), 1);
        EXPECT_TRUE(r.m_Entries.m_Entries[0]->m_CheckOnTeam);
      });
  // A preset that names only its simulation level leaves its options unlocked, and the rewinds at
  // -1.
  ReadOne<DB::RiderOptionsPresetList>(R"(<RiderOptionsPreset><SimulationLevel_key>L</SimulationLevel_key></RiderOptionsPreset>)",
                                      [](const DB::RiderOptionsPreset& p) {
                                        EXPECT_EQ(p.m_Rewinds.m_Value, -1);
                                        EXPECT_FALSE(p.m_Rewinds.m_Locked);
                                        EXPECT_FALSE(p.m_AutoBrakes.m_Locked);
                                      });
  ReadOne<DB::TrackList>(R"(<Track Key="T"/>)", [](const DB::Track& t) {
    EXPECT_TRUE(t.m_Available);
    EXPECT_EQ(t.m_Rotation, 0.0f);
    EXPECT_EQ(t.m_LengthMt, -1);
    EXPECT_EQ(t.m_XLastId, -1);
  });
  // A weather entry that gives just its condition has a starting probability of 100, so a lone
  // entry needs no percentage in the file.
  ReadOne<DB::WeekendList>(R"(<Weekend Key="W"><WeekendWeatherConf><WeatherConfigurations><WeatherConf WeatherCondition_Key="C"/></WeatherConfigurations></WeekendWeatherConf></Weekend>)",
                           [](const DB::Weekend& w) {
                             ASSERT_EQ(w.m_Weather.CountRecords(), 1);
                             const DB::WeatherConf& c = *w.m_Weather.GetAt(0);
                             EXPECT_EQ(c.m_StartingProbabilityPerc, 100);
                             EXPECT_EQ(c.m_AirTemperatureDegrC, 15);
                             EXPECT_EQ(c.m_GroundTemperatureDegrC, 15);
                             EXPECT_EQ(c.m_HumidityPerc, 30);
                             EXPECT_EQ(c.m_WindSpeedKmH, 10);
                           });
  // The sector number comes from an attribute and the time from the element's own text. The empty
  // element gives -1 for both, while the second gives 2 and 31.5.
  ReadOne<DB::IdealTrackTimesList>(
      R"(<IdealTrackTimes Track_Key="T"><IdealTrackTimesCategoryConf Category_Key="C"><IdealTrackTimesTrackConditionConf TrackCondition_Key="Dry"><IdealTrackTimesSectorConf/><IdealTrackTimesSectorConf Sector_Val="2">31.5</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf></IdealTrackTimesCategoryConf></IdealTrackTimes>)",
      [](const DB::IdealTrackTimes& t) {
        const auto& sectors = t.m_Categories.m_Entries[0]->m_Conditions.m_Entries[0]->m_Sectors.m_Entries;
        ASSERT_EQ(sectors.Count(), 2);
        EXPECT_EQ(sectors[0]->m_Sector, -1);
        EXPECT_EQ(sectors[0]->m_Time, -1.0f);
        EXPECT_EQ(sectors[1]->m_Sector, 2);
        EXPECT_FLOAT_EQ(sectors[1]->m_Time, 31.5f);
      });
}

// Columns ignore the letter case of their tag; list children do not.
TEST_F(RaceTableTest, ColumnsIgnoreCaseListChildrenDoNot) {
  ReadOne<DB::TrackList>(
      R"(<Track Key="T"><NATION_KEY>N</NATION_KEY><TrackIdealSettings TrackCondition_Key="Dry" IdealSettings_Key="S"/><trackidealsettings TrackCondition_Key="Wet" IdealSettings_Key="S"/><rotation_val>1.5</rotation_val></Track>)",
      [](const DB::Track& t) {
        EXPECT_EQ(t.m_Nation, CObjectId("N"));
        // The file has two settings elements, but the lower-case one is not taken as a list child.
        // The nation and rotation columns around it are found despite their letter case.
        ASSERT_EQ(t.m_IdealSettings.m_Entries.Count(), 1);
        EXPECT_EQ(t.m_IdealSettings.m_Entries[0]->m_Key, CObjectId("Dry"));
        EXPECT_FLOAT_EQ(t.m_Rotation, 1.5f);
      });
  // The calendar's key is a child element: written as an attribute it is not read.
  ReadOne<DB::WeekendSessionsCalendarList>(R"(<WeekendSessionsCalendar Key="CAL"/>)",
                                           [](const DB::WeekendSessionsCalendar& c) { EXPECT_EQ(c.m_Key, CObjectId()); });
  // Repeated keys in this list are kept in file order, A, B, A, with no merging.
  ReadOne<DB::GameModeList>(
      R"(<GameMode Key="G"><AvaialbleRaceSessionSets_Keys>A</AvaialbleRaceSessionSets_Keys><AvaialbleRaceSessionSets_Keys>B</AvaialbleRaceSessionSets_Keys><AvaialbleRaceSessionSets_Keys>A</AvaialbleRaceSessionSets_Keys></GameMode>)",
      [](const DB::GameMode& g) {
        ASSERT_EQ(g.m_RaceSessionSets.Count(), 3);
        EXPECT_EQ(g.m_RaceSessionSets[2], CObjectId("A"));
      });
}

// A weekend whose own key is refused is not stored, even though its weather tables read records.
TEST_F(RaceTableTest, ARefusedWeekendKeySurvivesItsWeatherTables) {
  DB::WeekendList table;
  // One character more than the longest accepted key, the smallest length that is refused.
  const std::string longKey(DB::kMaxKeyLength + 1, 'k');
  // The load as a whole succeeds although one record is refused. The nested weather record "C" is
  // read after the weekend's key has failed, and its success must not cancel that refusal.
  // Otherwise the first weekend would be stored too.
  ASSERT_TRUE(Load(table, R"(<Weekend Key=")" + longKey +
                              R"("><WeekendWeatherConf><WeatherConfigurations><WeatherConf WeatherCondition_Key="C"/></WeatherConfigurations></WeekendWeatherConf></Weekend><Weekend Key="W"/>)"));
  ASSERT_EQ(table.CountRecords(), 1);
  EXPECT_EQ(table.GetAt(0)->m_Key, CObjectId("W"));
}

// Provides one loaded database for the lookup tests. The tables refer to each other by key, and
// some links are broken on purpose, so changing a key here can alter results in several tests.
class RaceDatabaseTest : public RaceTableTest {
 protected:
  void SetUp() override {
    RaceTableTest::SetUp();
    WriteTable("Data/DB/DB_Categories.xml", R"(<Category Key="MX"><Championship_Key>CH</Championship_Key></Category>
      <Category Key="OTHER"><Championship_Key>CH2</Championship_Key></Category>)");
    // CH covers a small, a larger, an absent and a huge lap count. WNONE and WBIG are missing from
    // the weekends table. CH2 shares W50 with CH, so tracks are met more than once when both are
    // collected.
    WriteTable("Data/DB/DB_Championships.xml", R"(<Championship Key="CH">
      <WeekendConf Weekend_Key="W10" MaxLaps_Val="10" WeekendSessionCalendar="CAL"/>
      <WeekendConf Weekend_Key="W50" MaxLaps_Val="50" WeekendSessionCalendar="CAL"/>
      <WeekendConf Weekend_Key="WNONE" WeekendSessionCalendar="CAL"/>
      <WeekendConf Weekend_Key="WBIG" MaxLaps_Val="2000000000"/></Championship>
      <Championship Key="CH2"><WeekendConf Weekend_Key="W50"/><WeekendConf Weekend_Key="W2"/></Championship>)");
    // T2 has no nation, which breaks the chain from weekend to nation. RANDOM_TRACK is an ordinary
    // record here, yet the lookup by number must not return it.
    WriteTable("Data/DB/DB_Tracks.xml", R"(<Track Key="T1"><Nation_key>N1</Nation_key></Track><Track Key="T2"/><Track Key="RANDOM_TRACK"/>)");
    WriteTable("Data/DB/DB_Nations.xml", R"(<Nation Key="N1"/>)");
    WriteTable("Data/DB/DB_GameModeCategoryRosters.xml", R"(<GameModeCategoryRoster GameMode_Key="QR" Category_Key="MX" Roster_Key="R1"/>
      <GameModeCategoryRoster GameMode_Key="CH" Category_Key="MX" Roster_Key="R2"/>
      <GameModeCategoryRoster GameMode_Key="QR" Category_Key="OTHER" Roster_Key="R3"/>)");
    WriteTable("Data/DB/DB_GameModes.xml", R"(<GameMode Key="Online_QuickRace"><UI_Name_Txt entry="GM_QR" row="0"/></GameMode>
      <GameMode Key="Online_Championship"/><GameMode Key="Online_Season"/>)");
    // B2 holds the pair of B1 the other way round and B3 repeats B1, which tests both the order of
    // the arguments and the choice among equals.
    WriteTable("Data/DB/DB_OLLeaderboardBindings.xml", R"(<OLLeaderboardBinding Key="B1"><TrackId>T1</TrackId><CategoryId>MX</CategoryId></OLLeaderboardBinding>
      <OLLeaderboardBinding Key="B2"><TrackId>MX</TrackId><CategoryId>T1</CategoryId></OLLeaderboardBinding>
      <OLLeaderboardBinding Key="B3"><TrackId>T1</TrackId><CategoryId>MX</CategoryId></OLLeaderboardBinding>)");
    // W10 repeats a condition and a change, W50 has a single condition, W2 has no weather, and
    // WLOST names a track and a condition that no table holds.
    WriteTable("Data/DB/DB_Weekends.xml", R"(<Weekend Key="W10" Track_Key="T1">
        <WeekendWeatherConf>
          <WeatherConfigurations><WeatherConf WeatherCondition_Key="SUN" StartingProbabilityPerc_Val="60"/>
            <WeatherConf WeatherCondition_Key="RAIN" StartingProbabilityPerc_Val="40"/>
            <WeatherConf WeatherCondition_Key="SUN" StartingProbabilityPerc_Val="55"/></WeatherConfigurations>
          <WeatherChanges><WeatherChange From="SUN" To="RAIN">5</WeatherChange><WeatherChange From="RAIN" To="SUN">9</WeatherChange>
            <WeatherChange From="SUN" To="RAIN">5</WeatherChange></WeatherChanges>
        </WeekendWeatherConf></Weekend>
      <Weekend Key="W50" Track_Key="T2"><WeekendWeatherConf><WeatherConfigurations>
        <WeatherConf WeatherCondition_Key="SUN" StartingProbabilityPerc_Val="100"/></WeatherConfigurations></WeekendWeatherConf></Weekend>
      <Weekend Key="W2" Track_Key="T1"/>
      <Weekend Key="WLOST" Track_Key="NO_TRACK"><WeekendWeatherConf><WeatherConfigurations>
        <WeatherConf WeatherCondition_Key="FOG"/></WeatherConfigurations></WeekendWeatherConf></Weekend>)");
    WriteTable("Data/DB/DB_WeatherConditions.xml",
               R"(<WeatherCondition Key="SUN" RaceWeather_Key="Sunny" TrackCondition_Key="Dry"/>
                  <WeatherCondition Key="RAIN" RaceWeather_Key="Rain" TrackCondition_Key="Wet"/>)");
    WriteTable("Data/DB/DB_WeekendSessionsCalendars.xml", R"(<WeekendSessionsCalendar><Key>CAL</Key>
      <WeekendSessionsTimePeriod><TimePeriod_Key>TP_AM</TimePeriod_Key><WeekendSession_Key>Practice</WeekendSession_Key></WeekendSessionsTimePeriod>
      <WeekendSessionsTimePeriod><TimePeriod_Key>TP_PM</TimePeriod_Key><WeekendSession_Key>Race1</WeekendSession_Key></WeekendSessionsTimePeriod>
      </WeekendSessionsCalendar>)");
    WriteTable("Data/DB/DB_TimePeriod.xml", "<TimePeriod><Key>TP_AM</Key></TimePeriod><TimePeriod><Key>TP_PM</Key></TimePeriod>");
    WriteTable("Data/DB/DB_WeekendSessions.xml", R"(<WeekendSession Key="Race1" IsARaceSession_Val="yes">
      <EventContainer_Key>Race1Container</EventContainer_Key><TimeOutSec_Val>600</TimeOutSec_Val>
      <UI_Name_Txt entry="RACE_ONE" row="0"/><ExitToRaceTransition_Val>RACE_SESSION</ExitToRaceTransition_Val></WeekendSession>)");
    // Position 1 is listed twice, with 25 and 99 points, so the test can tell which entry is used.
    WriteTable("Data/DB/DB_PositionPoints.xml", R"(<DefaultPoints>2</DefaultPoints><RetiredPoints>1</RetiredPoints>
      <Item Pos="1" Points="25"/><Item Pos="2" Points="20"/><Item Pos="1" Points="99"/>)");
    // The two elements differ by one letter in their tag and fill different columns, which shows
    // which tag is read.
    WriteTable("Data/DB/DB_StaticValues.xml", R"(<WeatherRandomValue><AirTemperatureRandom_Val>9</AirTemperatureRandom_Val></WeatherRandomValue>
      <WeatherRamdomValue><HumidityRandom_Val>7</HumidityRandom_Val></WeatherRamdomValue>
      <SpectatorVariationPerc_Val>12</SpectatorVariationPerc_Val>)");
    // The context QR appears twice with different lap counts, to show what happens to the earlier
    // record.
    WriteTable("Data/DB/DB_DefaultOptions.xml", R"(<DefaultRaceOptions><AutoBrake_val>2</AutoBrake_val>
      <DefaultRaceOptionsContextList>
        <DefaultRaceOptionsContext><Context_Key>QR</Context_Key><LapsCount>4</LapsCount></DefaultRaceOptionsContext>
        <DefaultRaceOptionsContext><Context_Key>CH</Context_Key></DefaultRaceOptionsContext>
        <DefaultRaceOptionsContext><Context_Key>QR</Context_Key><LapsCount>7</LapsCount></DefaultRaceOptionsContext>
      </DefaultRaceOptionsContextList></DefaultRaceOptions>
      <DefaultAudioOptions><SpeechVolume_val>90</SpeechVolume_val></DefaultAudioOptions>
      <DefaultGammaOptions><DefaultCorrection_Val>1.25</DefaultCorrection_Val></DefaultGammaOptions>)");
    // "Wet" stands before "Dry", so taking lists by position would mix them up, and "Dry" is
    // repeated with a time of 99 that must not surface.
    WriteTable("Data/DB/DB_IdealTracksTimes.xml", R"(<IdealTrackTimes Track_Key="T1">
      <IdealTrackTimesCategoryConf Category_Key="MX">
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Wet"><IdealTrackTimesSectorConf Sector_Val="0">40</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf>
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Dry"><IdealTrackTimesSectorConf Sector_Val="0">30.5</IdealTrackTimesSectorConf>
          <IdealTrackTimesSectorConf Sector_Val="1">31.25</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf>
        <IdealTrackTimesTrackConditionConf TrackCondition_Key="Dry"><IdealTrackTimesSectorConf>99</IdealTrackTimesSectorConf></IdealTrackTimesTrackConditionConf>
      </IdealTrackTimesCategoryConf>
      <IdealTrackTimesCategoryConf Category_Key="OTHER"><IdealTrackTimesTrackConditionConf TrackCondition_Key="Dry"/></IdealTrackTimesCategoryConf>
      </IdealTrackTimes>)");
    // Creation comes after the last file is written, and the load after creation. A failure here
    // stops the set-up, and the framework then skips the test body.
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(RaceDatabaseTest, WeekendLapsScaleAndStayAtLeastThree) {
  struct Case {
    float factor;
    const char* category;
    const char* weekend;
    KIV::int32 laps;
  };
  // The laps are the factor times the weekend's maximum, with a floor of 3: 0.5 x 10 = 5, while
  // 0.2 x 10 = 2 is raised to 3. A missing maximum, a weekend outside the championship, an unknown
  // category, a negative factor and a NaN also end at 3. For WBIG, 2 x 2000000000 exceeds the
  // 32-bit range and is held at the largest value.
  const Case cases[] = {
      {0.5f, "MX", "W10", 5},      {0.2f, "MX", "W10", 3},       {1.0f, "MX", "WNONE", 3},
      {1.1f, "MX", "W10", 11},     {0.1f, "MX", "W50", 5},       {-1.0f, "MX", "W10", 3},
      {std::nanf(""), "MX", "W10", 3}, {1.0f, "MX", "W2", 3},   {1.0f, "NOCAT", "W10", 3},
      {2.0f, "MX", "WBIG", std::numeric_limits<KIV::int32>::max()},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since the same check runs for every row.
    SCOPED_TRACE(std::string(c.category) + " " + c.weekend + " " + std::to_string(c.factor));
    EXPECT_EQ(DB::GetChampionshipWeekendLaps(c.factor, CObjectId(c.category), CObjectId(c.weekend)), c.laps);
  }
}

TEST_F(RaceDatabaseTest, SessionTimePeriodsFollowTheCategorysCalendar) {
  const DB::TimePeriod* pm = DB::FindTimePeriod(CObjectId("TP_PM"));
  ASSERT_NE(pm, nullptr);
  // The path goes from MX to CH, from its W10 entry to the calendar CAL, and there to the period
  // that lists Race1, which is TP_PM.
  EXPECT_EQ(DB::GetSessionTimePeriod(CObjectId("W10"), CObjectId("MX"), CObjectId("Race1")), pm);
  EXPECT_EQ(DB::GetSessionTimePeriod(CObjectId("W10"), CObjectId("MX"), CObjectId("Race2")), nullptr);
  // W2 belongs to CH2, not to the championship of MX, so there is no calendar to search.
  EXPECT_EQ(DB::GetSessionTimePeriod(CObjectId("W2"), CObjectId("MX"), CObjectId("Race1")), nullptr);
  EXPECT_EQ(DB::GetSessionTimePeriod(CObjectId("W10"), CObjectId("NOCAT"), CObjectId("Race1")), nullptr);
  // Time attack takes the first period even for a weekend outside the championship.
  EXPECT_EQ(DB::GetSessionTimePeriod(CObjectId("ELSEWHERE"), CObjectId("MX"), CObjectId("TimeAttack")),
            DB::GetTimePeriodAt(0));
  // Makes the comparison above meaningful: without a first period both sides would be null and
  // still be equal.
  EXPECT_NE(DB::GetTimePeriodAt(0), nullptr);
}

TEST_F(RaceDatabaseTest, ChampionshipWeekendsAndTracks) {
  KIV::CGrowableArray<CObjectId> keys;
  // A leftover key shows that the function clears its output: the result has four keys, not five.
  keys.PushBack(CObjectId("STALE"));
  DB::GetChampionshipEntryIds(keys, CObjectId("CH"));
  // Weekend keys are copied as the championship lists them, including WNONE and WBIG, which have
  // no weekend record. Callers have to expect keys that cannot be looked up.
  ASSERT_EQ(keys.Count(), 4);
  EXPECT_EQ(keys[3], CObjectId("WBIG"));
  // An unknown championship also clears the output, so keys of the previous call do not linger.
  DB::GetChampionshipEntryIds(keys, CObjectId("NONE"));
  EXPECT_EQ(keys.Count(), 0);

  // Unknown weekends add nothing.
  GameData::CollectChampionshipTracks(keys, CObjectId("CH"));
  // W10 leads to T1 and W50 to T2; the other two weekends have no record and are passed over.
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], CObjectId("T1"));
  EXPECT_EQ(keys[1], CObjectId("T2"));

  keys.Clear();
  GameData::CollectAllChampionshipTracks(keys);
  GameData::CollectAllChampionshipTracks(keys);
  // CH yields T1 and T2, CH2 yields T2 and T1. Over two calls that makes eight visits, but two
  // keys remain.
  ASSERT_EQ(keys.Count(), 2) << "a track is added once over both championships and both calls";

  EXPECT_EQ(DB::GetCategoryChampionshipId(CObjectId("OTHER")), CObjectId("CH2"));
  EXPECT_EQ(DB::GetCategoryChampionshipId(CObjectId("NOCAT")), CObjectId());
}

TEST_F(RaceDatabaseTest, WeekendWeather) {
  KIV::CGrowableArray<CObjectId> conditions;
  DB::CollectWeekendWeatherConditions(CObjectId("W10"), conditions);
  // The repeated condition kept its place and took the later values.
  ASSERT_EQ(conditions.Count(), 2);
  // SUN stays at index 0 although its last entry comes after RAIN.
  EXPECT_EQ(conditions[0], CObjectId("SUN"));
  EXPECT_EQ(conditions[1], CObjectId("RAIN"));
  KIV::CGrowableArray<DB::KeyValue> pairs;
  // The result of FindWeekend is dereferenced unchecked, which holds because the fixture stores
  // W10.
  DB::CollectWeekendWeatherProbabilities(pairs, *DB::FindWeekend(CObjectId("W10")));
  ASSERT_EQ(pairs.Count(), 2);
  // 55 comes from the third entry and replaces the 60 of the first.
  EXPECT_EQ(pairs[0].m_Value, 55);
  // Room for at least sixteen pairs is reserved although two are stored.
  EXPECT_GE(pairs.Capacity(), 16);

  // Removes the probabilities first, so that the count below refers to the changes alone.
  pairs.Clear();
  DB::CollectWeatherChangesFrom(pairs, *DB::FindWeekend(CObjectId("W10")), CObjectId("SUN"));
  // Changes are a plain list, unlike the conditions, which merge on their key. The change from
  // RAIN to SUN is left out because it starts from another condition.
  ASSERT_EQ(pairs.Count(), 2) << "two equal changes are both kept";
  EXPECT_EQ(pairs[1].m_Key, CObjectId("RAIN"));
  EXPECT_EQ(pairs[1].m_Value, 5);

  // The weekends' tables are their own: the same condition in another weekend.
  DB::CollectWeekendWeatherConditions(CObjectId("W50"), conditions);
  // The count drops from two to one, so the collection also clears its output.
  ASSERT_EQ(conditions.Count(), 1);
  // A single condition at 100 percent makes the starting weather predictable; W10, with two
  // candidates, would not suit an equality check.
  EXPECT_EQ(DB::GetWeekendStartingWeather(CObjectId("W50")), DB::FindWeatherCondition(CObjectId("SUN")));
  EXPECT_EQ(DB::GetWeatherConditionLinkedId(CObjectId("RAIN")), CObjectId("Wet"));
  // FOG is named by a weekend but has no record of its own, so its linked key is null.
  EXPECT_EQ(DB::GetWeatherConditionLinkedId(CObjectId("FOG")), CObjectId());

  // No weather, an unknown weekend or an unknown condition: no keys and no record.
  for (const char* weekend : {"W2", "NONE", "WLOST"}) {
    SCOPED_TRACE(weekend);
    DB::CollectWeekendWeatherConditions(CObjectId(weekend), conditions);
    // WLOST does list a condition, so its key is collected without checking that the condition
    // exists. Turning it into a starting weather then fails, and the next check expects null for
    // all three weekends.
    EXPECT_EQ(conditions.Count(), std::string(weekend) == "WLOST" ? 1 : 0);
    EXPECT_EQ(DB::GetWeekendStartingWeather(CObjectId(weekend)), nullptr);
  }
}

TEST_F(RaceDatabaseTest, SessionsTracksAndSingleFileObjects) {
  EXPECT_TRUE(DB::IsARaceSession(CObjectId("Race1")));
  // An unknown session counts as no race and has a timeout of 0, not the 7200 seconds that a
  // stored record has by default.
  EXPECT_FALSE(DB::IsARaceSession(CObjectId("Race9")));
  EXPECT_FLOAT_EQ(DB::GetSessionTimeOutSec(CObjectId("Race1")), 600.0f);
  EXPECT_EQ(DB::GetSessionTimeOutSec(CObjectId("Race9")), 0.0f);
  EXPECT_EQ(DB::GetWeekendSessionId(CObjectId("Race1")), CObjectId("Race1"));
  EXPECT_EQ(DB::GetWeekendSessionId(CObjectId("Race9")), CObjectId());
  EXPECT_EQ(DB::FindWeekendSession(CObjectId("Race1"))->m_EventContainer, CObjectId("Race1Container"));

  // The number is the hash of the key, so a track can be found from a plain integer.
  EXPECT_EQ(DB::FindTrackByNumber(CObjectId("T2").GetHash()), DB::FindTrack(CObjectId("T2")));
  EXPECT_EQ(DB::FindTrackByNumber(DB::RandomTrackId().GetHash()), nullptr) << "the reserved track is never answered";
  // Indices count from 0 in table order, and T2 is the second track.
  EXPECT_EQ(DB::GetTrackIndex(CObjectId("T2")), 1);

  // Duplicate positions are both kept; the lookup finds the first. No entry: the default points.
  EXPECT_EQ(DB::GetPositionPoints()->m_Entries.Count(), 3);
  // The argument counts from 0 while "Pos" counts from 1: 0 finds position 1 with 25 points, and
  // the later entry with 99 is not used.
  EXPECT_EQ(DB::GetPointsForPosition(0), 25u);
  EXPECT_EQ(DB::GetPointsForPosition(1), 20u);
  // 5 stands for position 6, which is not listed, so the default of 2 applies. The points for
  // retiring are a separate value.
  EXPECT_EQ(DB::GetPointsForPosition(5), 2u);
  EXPECT_EQ(DB::GetPositionPoints()->m_RetiredPoints, 1);

  // Only "WeatherRamdomValue" holds the random spreads.
  EXPECT_EQ(DB::GetAirTemperatureRandom(), static_cast<KIV::uint32>(-1));
  EXPECT_EQ(DB::GetHumidityRandom(), 7u);
  EXPECT_EQ(DB::GetStaticValues()->m_SpectatorVariationPerc, 12);
  // -1 marks a value the file does not give.
  EXPECT_EQ(DB::GetStaticValues()->m_MaxDamageTimeInSec, -1.0f);

  const DB::DefaultRaceOptionsContextList* options = DB::GetDefaultOptions();
  ASSERT_NE(options, nullptr);
  // One object holds the race, audio, gamma and video options. Values the file names are taken,
  // and the ones checked beside them stay at -1, so each value has to be tested before use.
  EXPECT_EQ(options->m_AutoBrake, 2);
  EXPECT_EQ(options->m_RewindsCount, -1);
  EXPECT_EQ(options->m_Audio.m_SpeechVolume, 90);
  EXPECT_EQ(options->m_Audio.m_EngineVolume, -1);
  EXPECT_FLOAT_EQ(options->m_Gamma.m_DefaultCorrection, 1.25f);
  EXPECT_EQ(options->m_Gamma.m_MinValue, -1.0f);
  EXPECT_EQ(options->m_Video.m_HudAlpha, -1);
  // A repeated context replaces the earlier one in place.
  ASSERT_EQ(options->CountRecords(), 2);
  // QR keeps index 0 and takes the 7 laps of its second entry; CH remains at index 1.
  EXPECT_EQ(options->GetAt(0)->m_LapsCount, 7);
  EXPECT_EQ(DB::FindDefaultRaceOptionsContext(CObjectId("CH"))->m_RaceLengthPercentage, -1.0f);
}

// Track, then category, then the "Dry" and "Wet" lists; each step answers null when missing.
TEST_F(RaceDatabaseTest, IdealTrackTimesByCategoryAndTrackCondition) {
  // T2 is a known track without times: null here means "no times", not "no track".
  EXPECT_EQ(DB::FindIdealTrackTime(CObjectId("T2")), nullptr);
  const DB::IdealTrackTimes* track = DB::FindIdealTrackTime(CObjectId("T1"));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->FindCategory(CObjectId("NOCAT")), nullptr);
  const DB::IdealTrackTimesCategoryConf* mx = track->FindCategory(CObjectId("MX"));
  ASSERT_NE(mx, nullptr);

  // Lists are found by their track condition whatever their order; the first of a repeated one wins.
  const DB::IdealTrackTimesTrackConditionConf* dry = mx->GetDryTimes();
  const DB::IdealTrackTimesTrackConditionConf* wet = mx->GetWetTimes();
  ASSERT_NE(dry, nullptr);
  ASSERT_NE(wet, nullptr);
  // The first "Dry" list has two sectors and the repeated one has one, so a count of 2 shows which
  // was picked and that they were not joined.
  ASSERT_EQ(dry->GetCount(), 2);
  EXPECT_FLOAT_EQ(dry->GetAt(0)->m_Time, 30.5f);
  EXPECT_FLOAT_EQ(dry->GetAt(1)->m_Time, 31.25f);
  // An index at the count and a negative one both give null, so a caller may step through the
  // sectors until null comes back.
  EXPECT_EQ(dry->GetAt(2), nullptr);
  EXPECT_EQ(dry->GetAt(-1), nullptr);
  ASSERT_EQ(wet->GetCount(), 1);
  EXPECT_FLOAT_EQ(wet->GetAt(0)->m_Time, 40.0f);

  const DB::IdealTrackTimesCategoryConf* other = track->FindCategory(CObjectId("OTHER"));
  ASSERT_NE(other, nullptr);
  // OTHER has no "Wet" list and gives null, whereas its empty "Dry" list is returned with a count
  // of 0. Callers need to handle both.
  EXPECT_EQ(other->GetWetTimes(), nullptr);
  ASSERT_NE(other->GetDryTimes(), nullptr);
  EXPECT_EQ(other->GetDryTimes()->GetCount(), 0);
  EXPECT_EQ(other->GetDryTimes()->GetAt(0), nullptr);
}

TEST_F(RaceDatabaseTest, LookupsThatAnswerMoreThanARecord) {
  EXPECT_EQ(DB::FindTrack(CObjectId("NO_TRACK")), nullptr);
  // The answer 0 for an unknown track is also the index of T1. Whether a track exists has to be
  // asked with FindTrack.
  EXPECT_EQ(DB::GetTrackIndex(CObjectId("NO_TRACK")), 0);
  // The count is the first index past the end.
  EXPECT_EQ(DB::GetTrackAt(static_cast<KIV::uint32>(DB::GetTrackCount())), nullptr);
  EXPECT_EQ(DB::FindWeekendTrack(CObjectId("W10")), DB::FindTrack(CObjectId("T1")));
  // Two steps are followed: W10 names T1, and T1 names N1.
  EXPECT_EQ(DB::FindWeekendNation(CObjectId("W10")), DB::FindNation(CObjectId("N1")));
  EXPECT_EQ(DB::FindWeekendNation(CObjectId("W50")), nullptr) << "its track has no nation";
  // The weekend exists, but the track it names does not, so the second step fails.
  EXPECT_EQ(DB::FindWeekendTrack(CObjectId("WLOST")), nullptr);

  // 0 is not one of the listed modes' own codes and falls back to the quick race, the same answer
  // as 101.
  const struct {
    KIV::int32 code;
    const char* mode;
  } codes[] = {{102, "Online_Championship"}, {103, "Online_Season"}, {101, "Online_QuickRace"}, {0, "Online_QuickRace"}};
  for (const auto& c : codes) {
    ASSERT_NE(DB::FindOnlineGameModeByCode(c.code), nullptr) << c.code;
    EXPECT_EQ(DB::FindOnlineGameModeByCode(c.code)->m_Key, CObjectId(c.mode)) << c.code;
  }
  TextLib::TextEntry text;
  // A marker text shows that an unknown game mode leaves the caller's text as it was, so the
  // caller needs to set a fallback beforehand.
  text.SetKey(CObjectId("KEPT"), 0);
  DB::GetGameModeText(CObjectId("Nowhere"), text);
  EXPECT_EQ(text.GetKey(), CObjectId("KEPT"));
  DB::GetGameModeText(CObjectId("Online_QuickRace"), text);
  EXPECT_EQ(text.GetKey(), CObjectId("GM_QR"));

  // The session set decides the source of the name. In a weekend Race1 shows its own "RACE_ONE";
  // as a single race it shows the general "SESSION_RACE". Race9 has no record, and that gives the
  // empty text in both sets.
  const struct {
    const char* session;
    const char* set;
    const char* text;
  } names[] = {{"Race1", "SESSION_SET_WEEKEND", "RACE_ONE"},
               {"Race1", "SESSION_SET_SINGLE_RACE", "SESSION_RACE"},
               {"Race9", "SESSION_SET_SINGLE_RACE", "EMPTY_STRING"},
               {"Race9", "SESSION_SET_WEEKEND", "EMPTY_STRING"}};
  for (const auto& n : names) {
    EXPECT_EQ(DB::GetWeekendSessionName(CObjectId(n.session), CObjectId(n.set)).GetKey(), CObjectId(n.text))
        << n.session << " " << n.set;
  }
  EXPECT_STREQ(DB::GetExitToRaceTransition(CObjectId("Race1")), "RACE_SESSION");
  // The answer is a null pointer, not an empty string, so it must be checked before it is read.
  EXPECT_EQ(DB::GetExitToRaceTransition(CObjectId("Race9")), nullptr);
  EXPECT_EQ(DB::FindWeekendSessionByNumber(CObjectId("Race1").GetHash()), DB::FindWeekendSession(CObjectId("Race1")));

  // The category rosters of a game mode, in table order; the output is cleared first.
  KIV::CGrowableArray<DB::CategoryRoster> rosters;
  // A stale pair that the call must remove: the result starts with R1.
  rosters.PushBack(DB::CategoryRoster{CObjectId("OLD"), CObjectId("OLD")});
  DB::GetCategoryRostersOfGameMode(CObjectId("QR"), rosters);
  // R1 and R3 belong to QR; R2 lies between them in the table and is left out because its mode is
  // CH.
  ASSERT_EQ(rosters.Count(), 2);
  EXPECT_EQ(rosters[0].m_Roster, CObjectId("R1"));
  EXPECT_EQ(rosters[1].m_Category, CObjectId("OTHER"));
  EXPECT_EQ(DB::CountCategoryRostersOfGameMode(CObjectId("QR")), 2);
  DB::GetCategoryRostersOfGameMode(CObjectId("NONE"), rosters);
  EXPECT_EQ(rosters.Count(), 0);

  // The pair is matched in its order; the first binding wins.
  ASSERT_NE(DB::FindOLLeaderboardBinding(CObjectId("T1"), CObjectId("MX")), nullptr);
  // B3 holds the same pair later in the table and is not reached.
  EXPECT_EQ(DB::FindOLLeaderboardBinding(CObjectId("T1"), CObjectId("MX"))->m_Key, CObjectId("B1"));
  EXPECT_EQ(DB::FindOLLeaderboardBinding(CObjectId("MX"), CObjectId("T1"))->m_Key, CObjectId("B2"));
  // T2 has no binding; a match on the category alone is not enough.
  EXPECT_EQ(DB::FindOLLeaderboardBinding(CObjectId("T2"), CObjectId("MX")), nullptr);
}

// Uses no fixture, so no database exists while these functions run; they work from the identifiers
// themselves.
TEST(PlayerIdentifierTest, PlayersCustomRidersAndTheirOrder) {
  EXPECT_EQ(GameData::GetPlayerId(2), CObjectId("Player2"));
  // Numbers outside the range of players give a null key, at the upper end as well as for negative
  // input.
  EXPECT_EQ(GameData::GetPlayerId(4), CObjectId());
  EXPECT_EQ(GameData::GetPlayerId(-1), CObjectId());
  EXPECT_EQ(GameData::GetPlayerIndex(CObjectId("Player2")), 2);
  // A rider who is not a player has index -1, which keeps him apart from player 0.
  EXPECT_EQ(GameData::GetPlayerIndex(CObjectId("PIL_01")), -1);
  // Player1 passes and Player2 does not, so the "two" in the function's name is not the number in
  // the identifier.
  EXPECT_TRUE(GameData::IsLocalPlayerOneOrTwo(CObjectId("Player1")));
  EXPECT_FALSE(GameData::IsLocalPlayerOneOrTwo(CObjectId("Player2")));
  // Covers the local custom rider and the first and last accepted remote ones, 1 and 11.
  for (const char* custom : {"CUSTOM_PILOT", "REMOTE_CUSTOM_PILOT1", "REMOTE_CUSTOM_PILOT11"}) {
    EXPECT_TRUE(GameData::IsCustomPilotId(CObjectId(custom))) << custom;
  }
  // 0 and 12 lie just outside the accepted remote numbers. REMOTE_CUSTOM_PILOT12 also begins with
  // an accepted name, so comparing beginnings would not be enough.
  for (const char* other : {"REMOTE_CUSTOM_PILOT12", "REMOTE_CUSTOM_PILOT0", "Player0"}) {
    EXPECT_FALSE(GameData::IsCustomPilotId(CObjectId(other))) << other;
  }
  // Without a database every rider has index 0: riders never come before each other.
  const CObjectId p0("Player0"), p1("Player1"), rider("PIL_01"), other("PIL_02");
  EXPECT_TRUE(GameData::LessByPlayerOrder(p0, p1));
  EXPECT_FALSE(GameData::LessByPlayerOrder(p1, p0));
  // Players come before other riders, whatever the riders are called.
  EXPECT_TRUE(GameData::LessByPlayerOrder(p1, rider));
  EXPECT_FALSE(GameData::LessByPlayerOrder(rider, p0));
  EXPECT_FALSE(GameData::LessByPlayerOrder(rider, other));
  // An element must not come before itself; sorting functions rely on that.
  EXPECT_FALSE(GameData::LessByPlayerOrder(p0, p0));
}

TEST_F(RaceTableTest, MissingFilesLeaveTheDefaultsAndLookupsAnswerEmpty) {
  // No table files are written, yet creating the database and loading it still go through.
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  EXPECT_EQ(DB::GetDefaultOptions()->m_AutoBrake, -1);
  EXPECT_EQ(DB::GetDefaultOptions()->CountRecords(), 0);
  // If -1 were the stored default, converting it to an unsigned number would give 4294967295
  // points; the lookup has to return 0 instead.
  EXPECT_EQ(DB::GetPointsForPosition(0), 0u) << "no points table: no points, never 4294967295";
  EXPECT_EQ(DB::GetPointsForPosition(7), 0u);
  // The weather settings object exists without its file, with -1 in its fields.
  EXPECT_EQ(DB::GetRaceWeathers()->m_RainWetningSpeed, -1.0f);
  EXPECT_EQ(DB::GetWeekendStartingWeather(CObjectId("W")), nullptr);
  DB::DestroyDataBase();
  // The same questions are asked again without a database. The points stay at 0, the track is
  // null, and the laps still get their minimum of 3.
  EXPECT_EQ(DB::GetPointsForPosition(0), 0u);
  EXPECT_EQ(DB::FindTrack(CObjectId("T")), nullptr);
  EXPECT_EQ(DB::GetChampionshipWeekendLaps(1.0f, CObjectId("C"), CObjectId("W")), 3);
}

TEST_F(RaceTableTest, WeatherSettingsReadSessionsAndCategories) {
  // Written with Write and not WriteTable, because this document has its own root, whose
  // attributes hold values. It mixes proper elements with a lower-case category and a "Session" in
  // place of "Sessions".
  Write("Data/Race/Weathers.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Weathers RainWetningSpeed="0.5" GfxRubberLevelGamma="2">
  <Sessions SessionId="Race1">
    <WeatherCategories WheatherId="RAIN" DynamicRain="yes"><InitialStatus Rainfall="0.4"/><FinalStatus SplineWet="0.9"/>
      <RainfallEvolving Max="0.8"/></WeatherCategories>
    <weathercategories WheatherId="IGNORED"/>
  </Sessions>
  <Session SessionId="IGNORED"/>
</Weathers>)");
  // WriteTable would have chosen the text option; as it is not used here, the test has to do so
  // before the load.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  const DB::WeatherSettings& settings = *DB::GetRaceWeathers();
  EXPECT_FLOAT_EQ(settings.m_RainWetningSpeed, 0.5f);
  // The tag "Session" is not accepted, so the second entry is dropped.
  ASSERT_EQ(settings.m_Sessions.m_Entries.Count(), 1);
  const DB::SessionWeather& session = *settings.m_Sessions.m_Entries[0];
  EXPECT_EQ(session.m_Session, CObjectId("Race1"));
  // Category tags are matched with case, which leaves RAIN and drops the lower-case one.
  ASSERT_EQ(session.m_Categories.m_Entries.Count(), 1);
  const DB::WeatherCategory& category = *session.m_Categories.m_Entries[0];
  EXPECT_TRUE(category.m_DynamicRain);
  EXPECT_FLOAT_EQ(category.m_InitialStatus.m_Rainfall, 0.4f);
  // A status element that is present but lacks an attribute keeps -1 for it, so partly filled
  // statuses are normal. The rainfall range below behaves the same way, with a maximum of 0.8 and
  // no minimum.
  EXPECT_EQ(category.m_InitialStatus.m_Wind, -1.0f);
  EXPECT_FLOAT_EQ(category.m_FinalStatus.m_SplineWet, 0.9f);
  EXPECT_FLOAT_EQ(category.m_Rainfall.m_Max, 0.8f);
  EXPECT_EQ(category.m_Rainfall.m_Min, -1.0f);
}

}  // namespace db_race_tests
