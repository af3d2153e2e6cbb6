// Weekend-session sets and the weekend weather: which sessions are played, the weather drawn from a
// seed and the weekend's table, the session's weather and whether it changed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/tests/IdLists.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamedata/options/WeekendSessionSets.h"

namespace {

using namespace GameData;
using Pair = WeatherConditions::TimePeriodWeatherPair;

using gamedatatest::Id;
using gamedatatest::Ids;
using gamedatatest::ToVector;

// Builds a small database from hand-written tables and checks which weekend sessions are enabled
// and what weather they get. The player's choice leads through category, championship and weekend
// to a calendar, which gives each session a time period; GenerateWeather fills one map entry per
// period, and the session's period then selects the weather and the changed flag. SetUp must write
// the tables before the database is created and loaded. Tests steer the outcome through the shared
// choice, the seed and the race options, so expected numbers depend on the table values in SetUp.
class WeatherDatabaseTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // The keys form a chain: category MX names championship CH, which lists W1 and W2 with
    // calendar CAL. Renaming a key means renaming it in every table that refers to it.
    WriteTable("Data/DB/DB_Categories.xml", R"(<Category Key="MX"><Championship_Key>CH</Championship_Key></Category>)");
    WriteTable("Data/DB/DB_Championships.xml", R"(<Championship Key="CH">
      <WeekendConf Weekend_Key="W1" WeekendSessionCalendar="CAL"/><WeekendConf Weekend_Key="W2" WeekendSessionCalendar="CAL"/></Championship>)");
    // Each session has its own period: FP is in TP1, R1 in TP2 and R2 in TP3. Map entries 0, 1 and
    // 2 therefore stand for those sessions in the tests below.
    WriteTable("Data/DB/DB_WeekendSessionsCalendars.xml", R"(<WeekendSessionsCalendar><Key>CAL</Key>
      <WeekendSessionsTimePeriod><TimePeriod_Key>TP1</TimePeriod_Key><WeekendSession_Key>FP</WeekendSession_Key></WeekendSessionsTimePeriod>
      <WeekendSessionsTimePeriod><TimePeriod_Key>TP2</TimePeriod_Key><WeekendSession_Key>R1</WeekendSession_Key></WeekendSessionsTimePeriod>
      <WeekendSessionsTimePeriod><TimePeriod_Key>TP3</TimePeriod_Key><WeekendSession_Key>R2</WeekendSession_Key></WeekendSessionsTimePeriod>
      </WeekendSessionsCalendar>)");
    WriteTable("Data/DB/DB_TimePeriod.xml",
               "<TimePeriod><Key>TP1</Key></TimePeriod><TimePeriod><Key>TP2</Key></TimePeriod><TimePeriod><Key>TP3</Key></TimePeriod>");
    // In W1 both weathers change to CLOUDY with weight 100, so every period after the first is
    // certain whatever the seed. W2 has a single weather, no values and no changes, for the cases
    // where later periods have nothing to follow.
    WriteTable("Data/DB/DB_Weekends.xml", R"(<Weekend Key="W1"><WeekendWeatherConf><WeatherConfigurations>
        <WeatherConf WeatherCondition_Key="SUNNY" StartingProbabilityPerc_Val="60"><UI_AirTemperatureDegrC_Val>18</UI_AirTemperatureDegrC_Val>
          <UI_GroundTemperatureDegrC_Val>25</UI_GroundTemperatureDegrC_Val><UI_HumidityPerc_Val>40</UI_HumidityPerc_Val>
          <UI_WindSpeedKmH_Val>8</UI_WindSpeedKmH_Val></WeatherConf>
        <WeatherConf WeatherCondition_Key="CLOUDY" StartingProbabilityPerc_Val="40"><UI_AirTemperatureDegrC_Val>15</UI_AirTemperatureDegrC_Val>
          <UI_GroundTemperatureDegrC_Val>20</UI_GroundTemperatureDegrC_Val><UI_HumidityPerc_Val>55</UI_HumidityPerc_Val>
          <UI_WindSpeedKmH_Val>12</UI_WindSpeedKmH_Val></WeatherConf></WeatherConfigurations>
        <WeatherChanges><WeatherChange From="SUNNY" To="CLOUDY">100</WeatherChange>
          <WeatherChange From="CLOUDY" To="CLOUDY">100</WeatherChange></WeatherChanges>
      </WeekendWeatherConf></Weekend>
      <Weekend Key="W2"><WeekendWeatherConf><WeatherConfigurations>
        <WeatherConf WeatherCondition_Key="SUNNY" StartingProbabilityPerc_Val="100"/></WeatherConfigurations></WeekendWeatherConf></Weekend>)");
    // SUNNY and CLOUDY share the track condition Dry, and only RAIN is Wet, which is what the
    // changed flag depends on. RAIN is in neither weekend's table, so it also serves as a weather
    // without values.
    WriteTable("Data/DB/DB_WeatherConditions.xml", R"(<WeatherCondition Key="SUNNY" RaceWeather_Key="Sunny" TrackCondition_Key="Dry"/>
      <WeatherCondition Key="CLOUDY" RaceWeather_Key="Cloudy" TrackCondition_Key="Dry"/>
      <WeatherCondition Key="RAIN" RaceWeather_Key="Rain" TrackCondition_Key="Wet"/>)");
    // These are the largest steps either way from a weekend's base value: a base of 15 degrees
    // with 3 gives 12 to 18, and a humidity of 55 with 10 gives 45 to 65.
    WriteTable("Data/DB/DB_StaticValues.xml", R"(<WeatherRamdomValue><AirTemperatureRandom_Val>3</AirTemperatureRandom_Val>
      <GroundTemperatureRandom_Val>4</GroundTemperatureRandom_Val><HumidityRandom_Val>10</HumidityRandom_Val>
      <WindSpeedRandom_Val>5</WindSpeedRandom_Val></WeatherRamdomValue>)");
    // The file order sets the index of a direction, so N is 0 and W is 3.
    WriteTable("Data/DB/DB_WindDirection.xml", "<WindDirection><Key>N</Key></WindDirection><WindDirection><Key>E</Key></WindDirection>"
                                               "<WindDirection><Key>S</Key></WindDirection><WindDirection><Key>W</Key></WindDirection>");
    WriteTable("Data/DB/DB_WeekendSessionsSequences.xml", R"(<WeekendSessionsSequence Key="SEQ">
      <WeekendSessionConf><WeekendSession_Key>FP</WeekendSession_Key></WeekendSessionConf>
      <WeekendSessionConf><WeekendSession_Key>R1</WeekendSession_Key></WeekendSessionConf>
      <WeekendSessionConf><WeekendSession_Key>R2</WeekendSession_Key></WeekendSessionConf></WeekendSessionsSequence>)");
    // RACES names ELSEWHERE, which the sequence does not contain, so it must drop out of the
    // enabled sessions.
    WriteTable("Data/DB/DB_OptionWeekendSessionSets.xml", R"(
      <OptionWeekendSessionSet Key="RACES"><OptionWeekendSessionSetItem WeekendSession_Key="R2"/>
        <OptionWeekendSessionSetItem WeekendSession_Key="R1"/><OptionWeekendSessionSetItem WeekendSession_Key="R2"/>
        <OptionWeekendSessionSetItem WeekendSession_Key="ELSEWHERE"/></OptionWeekendSessionSet>
      <OptionWeekendSessionSet Key="ALL"><OptionWeekendSessionSetItem WeekendSession_Key="FP"/>
        <OptionWeekendSessionSetItem WeekendSession_Key="R1"/><OptionWeekendSessionSetItem WeekendSession_Key="R2"/></OptionWeekendSessionSet>)");
    WriteTable("Data/DB/DB_GameModes.xml", R"(<GameMode Key="QR"><AvaialbleRaceSessionSets_Keys>ALL</AvaialbleRaceSessionSets_Keys>
      <AvaialbleRaceSessionSets_Keys>RACES</AvaialbleRaceSessionSets_Keys></GameMode>)");
    // A table written after this point would not be part of the loaded database, so new ones
    // belong above.
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    choice.CategoryId = Id("MX");
    choice.WeekendId = Id("W1");
    choice.WeekendSessionSequenceId = Id("SEQ");
  }

  // Tests change this freely; googletest builds a new fixture for each test, so nothing carries
  // over.
  PlayerChoice choice;
};

TEST_F(WeatherDatabaseTest, EnabledSessionsFollowTheSequence) {
  struct Case {
    const char* sequence;
    const char* set;
    std::vector<CObjectId> enabled;
  };
  const Case cases[] = {
      {"SEQ", "RACES", Ids({"R1", "R2"})},  // listed twice and out of order: once, in sequence order
      {"SEQ", "ALL", Ids({"FP", "R1", "R2"})},
      {"SEQ", "NO_SET", {}},
      {"NO_SEQ", "ALL", {}},
  };
  KIV::CGrowableArray<CObjectId> out;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sequence) + "/" + c.set);
    // The array is reused and gets a stray id each round, so the call must replace the contents
    // and not append. The cases with an unknown sequence or set must also end up empty.
    out.PushBack(Id("STALE"));
    GetEnabledWeekendSessions(out, Id(c.sequence), Id(c.set));
    EXPECT_EQ(ToVector(out), c.enabled);
  }
  // The index counts enabled sessions, not places in the sequence: R2 is third in SEQ but second
  // of R1 and R2, hence 1.
  EXPECT_EQ(GetEnabledWeekendSessionIndex(Id("SEQ"), Id("RACES"), Id("R2")), 1);
  EXPECT_EQ(GetEnabledWeekendSessionIndex(Id("SEQ"), Id("RACES"), Id("R1")), 0);
  // This 0 is also the index of R1, so the result alone does not tell whether a session is
  // enabled.
  EXPECT_EQ(GetEnabledWeekendSessionIndex(Id("SEQ"), Id("RACES"), Id("FP")), 0) << "not enabled";

  GetAvailableRaceSessionSets(&out, Id("QR"));
  EXPECT_EQ(ToVector(out), Ids({"ALL", "RACES"}));
  // The array still holds ALL and RACES from the call before, so an unknown mode has to clear it.
  GetAvailableRaceSessionSets(&out, Id("UNKNOWN_MODE"));
  EXPECT_TRUE(out.IsEmpty());
  // A null output only has to be accepted; there is nothing to compare.
  GetAvailableRaceSessionSets(nullptr, Id("QR"));
}

TEST_F(WeatherDatabaseTest, WeatherFromAFixedSeed) {
  WeatherConditions weather;
  // A new record seeds itself, so the seed is set after construction to make the numbers below
  // exact.
  weather.RandomSeed = 0;
  weather.GenerateWeather(&choice, nullptr);
  ASSERT_EQ(weather.WeatherMap.Count(), WeatherConditions::kMapEntries);
  const Pair& first = weather.WeatherMap[0];
  EXPECT_EQ(first.TimePeriod, Id("TP1"));
  EXPECT_EQ(first.Weather.WeatherId, Id("SUNNY"));
  // The four values are W1's SUNNY bases plus a drawn step: 18 - 2, 25 + 0, 40 - 1 and 8 - 4. All
  // stay within the steps of 3, 4, 10 and 5 from the static values.
  EXPECT_EQ(first.Weather.AirTemperature, 16);
  EXPECT_EQ(first.Weather.GroundTemperature, 25);
  EXPECT_EQ(first.Weather.Humidity, 39);
  EXPECT_EQ(first.Weather.WindSpeed, 4);
  EXPECT_EQ(first.Weather.WindDirection, Id("W")) << "index 3: the last direction can be drawn";
  // Later periods follow the changes from the period before: SUNNY can only become CLOUDY here.
  EXPECT_EQ(weather.WeatherMap[1].TimePeriod, Id("TP2"));
  EXPECT_EQ(weather.WeatherMap[1].Weather.WeatherId, Id("CLOUDY"));
  EXPECT_EQ(weather.WeatherMap[2].Weather.WeatherId, Id("CLOUDY"));
  // The calendar has three periods, but the map keeps its full size; the entries left over must be
  // cleared.
  for (int i = 3; i < WeatherConditions::kMapEntries; ++i) {
    EXPECT_TRUE(weather.WeatherMap[i].TimePeriod.IsEmpty()) << i;
    EXPECT_TRUE(weather.WeatherMap[i].Weather.WeatherId.IsEmpty()) << i;
  }
  EXPECT_EQ(weather.GetAirTemperature(Id("TP1")), 16);
  EXPECT_EQ(weather.GetGroundTemperature(Id("TP1")), 25);
  // An unknown period reads as 0, the same as a real 0 degrees; FindTimePeriodWeather returns null
  // and can tell the two apart.
  EXPECT_EQ(weather.GetAirTemperature(Id("TP_NONE")), 0);
  EXPECT_EQ(weather.FindTimePeriodWeather(Id("TP_NONE")), nullptr);

  // A second generator from the same seed agrees on every value and on the seed it ends with.
  WeatherConditions again;
  again.RandomSeed = 0;
  again.GenerateWeather(&choice, nullptr);
  // The seed moves on with the draws, so equal end seeds mean that later draws would agree as
  // well.
  EXPECT_EQ(again.RandomSeed, weather.RandomSeed);
  for (int i = 0; i < WeatherConditions::kMapEntries; ++i) {
    const WeatherConditions::WeatherData& a = weather.WeatherMap[i].Weather;
    const WeatherConditions::WeatherData& b = again.WeatherMap[i].Weather;
    EXPECT_EQ(a.WeatherId, b.WeatherId);
    EXPECT_EQ(a.AirTemperature, b.AirTemperature);
    EXPECT_EQ(a.GroundTemperature, b.GroundTemperature);
    EXPECT_EQ(a.Humidity, b.Humidity);
    EXPECT_EQ(a.WindSpeed, b.WindSpeed);
    EXPECT_EQ(a.WindDirection, b.WindDirection);
  }

  // Generation off keeps the map, whatever the weekend.
  weather.Generate = false;
  // W2 has no weather changes, so a real run would clear entry 1. The CLOUDY still found there
  // shows that the map was not touched.
  choice.WeekendId = Id("W2");
  weather.GenerateWeather(&choice, nullptr);
  EXPECT_EQ(weather.WeatherMap[1].Weather.WeatherId, Id("CLOUDY"));
}

// A new record takes its seed from the game modes' clock: a reproducible run, which installs the
// engine's fixed clock, draws the same weather each time; without a clock the seed is the counter's.
TEST_F(WeatherDatabaseTest, ANewRecordIsSeededFromTheModesClock) {
  // The value is 2^32 + 7, wider than the seed, so only the 7 is left.
  SetModeSeedClock([]() -> long long { return 0x100000007LL; });
  WeatherConditions first;
  WeatherConditions second;
  // The clock is shared by all new records, so it is removed at once. Both records took their seed
  // in the constructor and no longer need it.
  SetModeSeedClock(nullptr);
  EXPECT_EQ(first.RandomSeed, 7) << "the clock's low 32 bits";
  first.GenerateWeather(&choice, nullptr);
  second.GenerateWeather(&choice, nullptr);
  EXPECT_EQ(second.WeatherMap[0].Weather.AirTemperature, first.WeatherMap[0].Weather.AirTemperature);
  EXPECT_EQ(second.WeatherMap[0].Weather.WindDirection, first.WeatherMap[0].Weather.WindDirection);
  EXPECT_EQ(second.RandomSeed, first.RandomSeed);
}

TEST_F(WeatherDatabaseTest, FixedWeatherAndMissingTables) {
  RaceOptions options;
  WeatherConditions weather;
  weather.RandomSeed = 7;

  // A fixed weather replaces the draw in every period, including those that would otherwise follow
  // the weekend's changes.
  options.SetWeatherCondition(Id("CLOUDY"));
  weather.GenerateWeather(&choice, &options);
  for (int i = 0; i < 3; ++i) {
    const WeatherConditions::WeatherData& data = weather.WeatherMap[i].Weather;
    EXPECT_EQ(data.WeatherId, Id("CLOUDY")) << i;
    // Only the values are still drawn, so the checks use ranges around W1's CLOUDY bases: 15 give
    // or take 3, and 55 give or take 10.
    EXPECT_GE(data.AirTemperature, 12);
    EXPECT_LE(data.AirTemperature, 18);
    EXPECT_GE(data.Humidity, 45);
    EXPECT_LE(data.Humidity, 65);
  }

  // A weather the weekend does not list keeps zero values.
  options.SetWeatherCondition(Id("RAIN"));
  weather.GenerateWeather(&choice, &options);
  // The period and the weather id are filled in even though the weekend has no values for RAIN.
  EXPECT_EQ(weather.WeatherMap[0].TimePeriod, Id("TP1"));
  EXPECT_EQ(weather.WeatherMap[0].Weather.WeatherId, Id("RAIN"));
  // This entry held CLOUDY values from the run before, so the zeros also show that old values do
  // not survive a new run.
  EXPECT_EQ(weather.WeatherMap[0].Weather.AirTemperature, 0);
  EXPECT_EQ(weather.WeatherMap[0].Weather.Humidity, 0);
  EXPECT_TRUE(weather.WeatherMap[0].Weather.WindDirection.IsEmpty());

  // "RANDOM" draws from the table; a weekend without changes leaves the later periods cleared.
  options.SetWeatherCondition(Id("RANDOM"));
  // W2 offers only SUNNY, so the random pick has one possible result and needs no particular seed.
  choice.WeekendId = Id("W2");
  weather.GenerateWeather(&choice, &options);
  EXPECT_EQ(weather.WeatherMap[0].Weather.WeatherId, Id("SUNNY"));
  EXPECT_TRUE(weather.WeatherMap[1].Weather.WeatherId.IsEmpty());
  EXPECT_TRUE(weather.WeatherMap[1].TimePeriod.IsEmpty());

  // An unknown weekend or no choice clears the map.
  choice.WeekendId = Id("W_NONE");
  weather.GenerateWeather(&choice, &options);
  EXPECT_TRUE(weather.WeatherMap[0].Weather.WeatherId.IsEmpty());
  // The run before has already cleared the map, so an entry is planted to make the clearing on a
  // null choice visible.
  weather.WeatherMap[0].Weather.WeatherId = Id("SUNNY");
  weather.GenerateWeather(nullptr, &options);
  EXPECT_TRUE(weather.WeatherMap[0].Weather.WeatherId.IsEmpty());
}

TEST_F(WeatherDatabaseTest, EveryWindDirectionIsDrawn) {
  std::set<KIV::uint64> drawn;
  // The seeds are fixed, so the test gives the same result on each run. An index range one too
  // short would never yield W, the last direction.
  for (KIV::int32 seed = 0; seed < 400; ++seed) {
    WeatherConditions weather;
    weather.RandomSeed = seed;
    weather.GenerateWeather(&choice, nullptr);
    drawn.insert(weather.WeatherMap[0].Weather.WindDirection.ToUInt64());
  }
  const std::set<KIV::uint64> all = {Id("N").ToUInt64(), Id("E").ToUInt64(), Id("S").ToUInt64(), Id("W").ToUInt64()};
  // Comparing whole sets also fails on an id outside the four, such as an empty one from a run
  // without a draw.
  EXPECT_EQ(drawn, all);
}

TEST_F(WeatherDatabaseTest, PickWeightedWalksTheRunningSum) {
  WeatherConditions weather;
  KIV::CGrowableArray<DB::KeyValue> candidates;
  weather.RandomSeed = 0;  // draws 0.2426 first
  // With nothing to choose from, the result is an empty id.
  EXPECT_TRUE(weather.PickWeighted(candidates).IsEmpty()) << "no candidates";
  candidates.PushBack({Id("A"), 0});
  candidates.PushBack({Id("B"), 0});
  // A pick moves the seed on, so it is set again before each one to get the same first draw.
  weather.RandomSeed = 0;
  // The weights add up to 0, so the threshold is 0 as well, and the running sum of 0 after A
  // already reaches it. Reaching the threshold is enough; it need not be passed.
  EXPECT_EQ(weather.PickWeighted(candidates), Id("A")) << "threshold 0 is reached at once";
  candidates[0].m_Value = 20;
  candidates[1].m_Value = 80;
  weather.RandomSeed = 0;
  // The weights add up to 100, and 0.2426 of that gives 24. The running sum is 20 after A, which
  // falls short, and 100 after B, which reaches it.
  EXPECT_EQ(weather.PickWeighted(candidates), Id("B")) << "threshold 24 lies past A's 20";
}

TEST_F(WeatherDatabaseTest, SessionWeatherAndTheChangedFlag) {
  WeatherConditions weather;
  const char* periods[] = {"TP1", "TP2", "TP3"};
  // Writes the first three entries directly, so a test can set weathers that the weekend table
  // could not produce. The map has its entries from construction, and no generation is needed
  // first.
  auto setMap = [&](const char* a, const char* b, const char* c) {
    const char* weathers[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      weather.WeatherMap[i].TimePeriod = Id(periods[i]);
      weather.WeatherMap[i].Weather.WeatherId = Id(weathers[i]);
    }
  };
  setMap("SUNNY", "RAIN", "CLOUDY");

  // The session's period picks its weather; without a period the weekend's starting weather.
  choice.CurrentWeekendSessionId = Id("R1");
  // R1 lies in TP2, the second entry, which holds RAIN.
  weather.ApplySessionWeather(choice);
  EXPECT_EQ(choice.CurrentWeather, Id("RAIN"));
  choice.CurrentWeekendSessionId = Id("NOT_IN_CALENDAR");
  // The calendar does not know this session, so entry 0 is used, which holds SUNNY.
  weather.ApplySessionWeather(choice);
  EXPECT_EQ(choice.CurrentWeather, Id("SUNNY"));

  RaceOptions options;
  // ALL enables FP, R1 and R2 as indices 0, 1 and 2, so the case with index 3 lies past the end.
  options.SetWeekendSession(Id("ALL"));
  struct Case {
    const char* map[3];
    int sessionIndex;
    const char* session;
    // Where the flag must be written, this starts as the opposite of the expected value, so a call
    // that does nothing fails. In the two kept cases it starts true, so a stray reset fails.
    bool before;
    bool after;
  };
  const Case cases[] = {
      {{"SUNNY", "RAIN", "CLOUDY"}, 0, "FP", false, true},    // the first enabled session
      {{"SUNNY", "RAIN", "CLOUDY"}, 1, "R1", false, true},    // dry to wet
      {{"SUNNY", "CLOUDY", "CLOUDY"}, 1, "R1", true, false},  // another weather on the same track
      {{"SUNNY", "SUNNY", "SUNNY"}, 2, "R2", true, false},    // the same weather
      {{"SUNNY", "RAIN", "CLOUDY"}, 2, "R2", false, true},    // wet to dry
      {{"SUNNY", "RAIN", "CLOUDY"}, 3, "R2", true, true},     // past the enabled sessions: kept
      {{"SUNNY", "RAIN", "CLOUDY"}, 1, "NONE", true, true},   // no period for the session: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.session) + " " + std::to_string(c.sessionIndex));
    setMap(c.map[0], c.map[1], c.map[2]);
    choice.CurrentWeekendSessionId = Id(c.session);
    choice.m_bWeatherChanged = c.before;
    // What counts is the track condition, compared with the period before. For R1 in the second
    // row, SUNNY is Dry and RAIN is Wet, so the flag is set; in the third row SUNNY to CLOUDY
    // stays Dry and clears it.
    weather.UpdateWeatherChangedFlag(c.sessionIndex, choice, &options);
    EXPECT_EQ(choice.m_bWeatherChanged, c.after);
  }
  // Only the first entry carries the session's period: the flag keeps its value.
  setMap("SUNNY", "RAIN", "CLOUDY");
  // FP belongs to TP1, which has no entry before it to compare with. Index 1 is passed because
  // index 0 would set the flag under the rule for the first session.
  choice.CurrentWeekendSessionId = Id("FP");
  choice.m_bWeatherChanged = false;
  weather.UpdateWeatherChangedFlag(1, choice, &options);
  EXPECT_FALSE(choice.m_bWeatherChanged);
}

// A saved map with more entries than ten grows the array; the loaded seed goes on from where it was.
TEST_F(WeatherDatabaseTest, ASavedMapAndSeedAreReadBack) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WeatherConditions><RandomSeed>0</RandomSeed>";
  // Each entry stores its own index as the air temperature, so a lost or shifted entry would show
  // in the value read back.
  for (int i = 0; i < 12; ++i) text += "<WeatherMap><Weather><AirTemperature>" + std::to_string(i) + "</AirTemperature></Weather></WeatherMap>";
  text += "<Generate>no</Generate></WeatherConditions>\n";
  CZL_XmlDoc* doc = Parse("weather.xml", text);
  ASSERT_NE(doc, nullptr);
  WeatherConditions weather;
  XmlMetadataReader reader;
  ASSERT_NE(reader.ReadElement(doc->GetRoot(), &weather, WeatherConditions::GetMetadata()), nullptr);
  // The count is 12 and not the default entries plus 12: the saved entries replace those made by
  // the constructor, and the array grows only for the rest.
  ASSERT_EQ(weather.WeatherMap.Count(), 12);
  EXPECT_EQ(weather.WeatherMap[11].Weather.AirTemperature, 11);
  // The saved entries contain no period, so the field stays empty after reading.
  EXPECT_TRUE(weather.WeatherMap[11].TimePeriod.IsEmpty());
  EXPECT_EQ(weather.RandomSeed, 0);
  // The text "no" reads as false; a new record generates by default, as the other tests rely on.
  EXPECT_FALSE(weather.Generate);
  // The loaded switch is off and would keep the map, leaving entry 0 at the saved 0 degrees.
  weather.Generate = true;
  weather.GenerateWeather(&choice, nullptr);
  EXPECT_EQ(weather.WeatherMap[0].Weather.AirTemperature, 16) << "the seed-0 weather";
}

}  // namespace
