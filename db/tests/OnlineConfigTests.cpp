// The online configuration: the ranks file, the players' colours, the timers file, the loading of
// every online file at database start and the match-parameter configurations with their lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/DataBaseMng.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/OnlineRanks.h"
#include "db/RaceLookups.h"
#include "db/records/OnlineRecords.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/online/OLMatchOptions.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/text/TextEntry.h"

namespace db_online_config_tests {

// Checks how online settings get from XML files into memory, both by reading single files and by
// starting a whole database. The single-file tests write one document into the temporary game
// folder, pass its name to a reader object and compare the resulting fields, so they need no
// database. The start-up tests write a folder of files, then create the database and start its
// services. The last group loads database tables and questions the lookups over them. Parse
// options, the named-data registry and the database are shared by the whole process, so the
// fixtures set or clear them around a test.
class OnlineFilesTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // The registry is a single shared object. An entry left by an earlier test would let the
    // start-up test find "game_to_platform" without any file having been loaded.
    NamedXmlDataRegistry::GetInstance().Clear();
    // WriteFile does not choose a parse option the way WriteTable does, so the text option is set
    // once here for the files these tests write.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // Undoes the set-up in reverse: the registry is emptied first, then the base class destroys the
  // database.
  void TearDown() override {
    NamedXmlDataRegistry::GetInstance().Clear();
    dbtest::DbFolderTest::TearDown();
  }
  // A file of the game folder with the body under one root; the name it was written as.
  std::string WriteFile(const std::string& name, const std::string& root, const std::string& body) {
    // The name is relative, so directories are made under the current directory.
    // "Data/OLConfig.xml" needs "Data" to exist before the write, while "F0.xml" has an empty
    // parent path and skips this step.
    std::filesystem::path path(name);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + body + "</" + root + ">\n");
    return name;
  }
  // Takes its number from the base fixture's counter, so the first call in a test writes "F0.xml"
  // and the next "F1.xml". Several documents can then exist in one test without overwriting each
  // other.
  std::string WriteNext(const std::string& root, const std::string& body) {
    return WriteFile("F" + std::to_string(m_files++) + ".xml", root, body);
  }
};

// --- ranks

TEST_F(OnlineFilesTest, RanksFileFillsEveryTableInFileOrder) {
  std::string points;
  // Gives every position distinct values that can be recomputed: position 1 gets 99, 1 and 2,
  // position 20 gets 80, 20 and 40. A swapped column or a shifted row would show up in the checks
  // below.
  for (int i = 1; i <= 20; ++i) {
    points += "<Points stagepoints=\"" + std::to_string(100 - i) + "\" rallypoints=\"" + std::to_string(i) +
              "\" champpoints=\"" + std::to_string(2 * i) + "\"/>";
  }
  // One document mixes the normal case with the odd ones: tags in other letter cases, a repeated
  // single value, a category split over two modes, unknown elements, a comment and entries with
  // missing or non-numeric attributes.
  const std::string file = WriteNext("OnlineRanks", R"(
      <disconnectionnegativepoints>40</disconnectionnegativepoints>
      <DisconnectionNegativeMinPoints>7</DisconnectionNegativeMinPoints>
      <DisconnectionNegativeMinPoints>99</DisconnectionNegativeMinPoints>
      <Mode><Category key="MX1"><Level experiencePoints="0"/><Level experiencePoints="100"/></Category>
            <Category key="MX2"><Level experiencePoints="5"/></Category></Mode>
      <!-- a comment --><Unknown><Level experiencePoints="1"/></Unknown>
      <MODE><category key="MX1"><level experiencePoints="200"/><Other/><Level/></category></MODE>
      <RankList><Rank entry="R_A" row="0" icon="a.dds"/><Rank entry="R_B" row="1" icon="b.dds"/>
                <Other entry="X" row="0"/><Rank entry="R_C" row="2"/></RankList>
      <PositionToPoints>)" + points + R"(</PositionToPoints>
      <LapsMultiplier><LapMulti laps="3" multi="1.25"/><LapMulti laps="x"/></LapsMultiplier>
      <SimpleExperience name="PRO" points="5000"/>)");
  DB::OnlineRanks ranks;
  ASSERT_TRUE(ranks.Read(file.c_str()));

  EXPECT_EQ(ranks.DisconnectionNegativePoints, 40) << "tags in any case";
  EXPECT_EQ(ranks.DisconnectionNegativeMinPoints, 7) << "the first child of that name";

  // Only MX1 and MX2 make tables; the level under "Unknown" is dropped together with its parent.
  ASSERT_EQ(ranks.ModeTables.Count(), 2);
  const DB::OnlineRanks::LevelList* mx1 = ranks.FindModeLevels(CObjectId("MX1"));
  ASSERT_NE(mx1, nullptr);
  // The first mode gives 0 and 100, the second appends 200 and the empty level, and the "Other"
  // element between them adds nothing: 2 + 2 = 4.
  ASSERT_EQ(mx1->Count(), 4) << "two modes sharing a category make one list";
  EXPECT_EQ((*mx1)[0], 0);
  EXPECT_EQ((*mx1)[1], 100);
  EXPECT_EQ((*mx1)[2], 200);
  EXPECT_EQ((*mx1)[3], 0) << "a level without points gives 0";
  // Four levels are stored, yet the list has room for at least a hundred. The reader reserves the
  // space instead of growing to fit.
  EXPECT_GE(mx1->Capacity(), 100);
  ASSERT_NE(ranks.FindModeLevels(CObjectId("MX2")), nullptr);
  EXPECT_EQ(ranks.FindModeLevels(CObjectId("MX2"))->Count(), 1);

  // The "Other" element carries an entry attribute as well, but the tag decides, so it does not
  // become a fourth rank and R_C stays at index 2.
  ASSERT_EQ(ranks.RankList.Count(), 3);
  EXPECT_EQ(ranks.RankList[0].Name.GetKey(), CObjectId("R_A"));
  EXPECT_STREQ(ranks.RankList[0].Icon.c_str(), "a.dds");
  EXPECT_EQ(ranks.RankList[1].Name.GetKey(), CObjectId("R_B"));
  EXPECT_STREQ(ranks.RankList[1].Icon.c_str(), "b.dds");
  EXPECT_EQ(ranks.RankList[2].Name.GetKey(), CObjectId("R_C"));
  EXPECT_STREQ(ranks.RankList[2].Icon.c_str(), "");

  ASSERT_EQ(ranks.PositionPoints.Count(), 20);
  EXPECT_EQ(ranks.PositionPoints[0].StagePoints, 99) << "position 1 first";
  EXPECT_EQ(ranks.PositionPoints[0].RallyPoints, 1);
  EXPECT_EQ(ranks.PositionPoints[0].ChampPoints, 2);
  EXPECT_EQ(ranks.PositionPoints[19].StagePoints, 80);
  EXPECT_EQ(ranks.PositionPoints[19].ChampPoints, 40);

  // The second entry has no usable value at all and is still stored. Bad numbers turn into zeros;
  // they do not remove the row.
  ASSERT_EQ(ranks.LapMultipliers.Count(), 2);
  EXPECT_EQ(ranks.LapMultipliers[0].Laps, 3);
  EXPECT_FLOAT_EQ(ranks.LapMultipliers[0].Multiplier, 1.25f);
  EXPECT_EQ(ranks.LapMultipliers[1].Laps, 0) << "not a number: 0";
  EXPECT_EQ(ranks.LapMultipliers[1].Multiplier, 0.0f) << "missing: 0";

  ASSERT_NE(ranks.FindExperience(CObjectId("PRO")), nullptr);
  EXPECT_EQ(ranks.FindExperience(CObjectId("PRO"))->Points, 5000);
}

TEST_F(OnlineFilesTest, MissingOrBrokenRanksFileLeavesTheRanksEmpty) {
  // The same object goes through a missing file, a broken file and a good one, which shows that a
  // failed read leaves it usable.
  DB::OnlineRanks ranks;
  EXPECT_FALSE(ranks.Read("Data\\NoSuchRanks.xml"));
  // Both elements are left unclosed, so the document cannot be parsed and the rank list that was
  // begun must not leave a trace in the object.
  Write("Broken.xml", "<OnlineRanks><RankList>");
  EXPECT_FALSE(ranks.Read("Broken.xml"));
  EXPECT_EQ(ranks.RankList.Count(), 0);
  EXPECT_EQ(ranks.ModeTables.Count(), 0);
  EXPECT_EQ(ranks.GetExperienceCount(), 0);
  EXPECT_EQ(ranks.DisconnectionNegativePoints, 0);
  EXPECT_EQ(ranks.DisconnectionNegativeMinPoints, 0);

  // A small table still gets room for twelve positions.
  ASSERT_TRUE(ranks.Read(WriteNext("OnlineRanks", "<PositionToPoints><Points/></PositionToPoints>").c_str()));
  // The single entry has no attributes: it counts as a position, with zero points.
  ASSERT_EQ(ranks.PositionPoints.Count(), 1);
  EXPECT_GE(ranks.PositionPoints.Capacity(), 12);
  EXPECT_EQ(ranks.PositionPoints[0].StagePoints, 0);
}

// --- construction, colours, timers

TEST_F(OnlineFilesTest, NewConfigurationHoldsItsDefaults) {
  // Built directly, without a database, so the values below come from construction alone.
  DB::OnlineConfig config;
  EXPECT_EQ(config.m_SessionValues.Value, 100);
  EXPECT_EQ(config.m_SessionValues.Reserved[0], 0);
  EXPECT_EQ(config.GetMatchOptions(), nullptr);
  EXPECT_EQ(config.GetCreateMatchOptions(), nullptr);
  EXPECT_EQ(config.GetPlayerColors().Count(), 0);
  EXPECT_EQ(config.GetRanks().RankList.Count(), 0);
  const DB::OnlineTimers& t = config.GetTimers();
  EXPECT_EQ(t.LobbyTimer, 0u);
  EXPECT_EQ(t.MaxGapTimer, 0.0f);
  EXPECT_EQ(t.BoxDisconnectionTimeout, 0u);
  // Among the timers checked here this is the one that does not start at zero, so a file without
  // the value still leaves a minute in place.
  EXPECT_FLOAT_EQ(t.RallyNotFinishedOrNotPlayedTime, 60.0f);
  EXPECT_EQ(t.RTTQualityThresholds.Count(), 0);
}

TEST_F(OnlineFilesTest, PlayerColorsAreStoredAlphaFirstInDocumentOrder) {
  DB::OnlineConfig config;
  // Three of the four elements match "Color" when case is ignored; "Other" and the comment are
  // skipped without leaving a gap in the indices.
  const std::string file = WriteNext("Colors", R"(<Color A="255" R="1" G="2" B="3"/><Other A="9"/>
      <!-- note --><color A="128" R="10" G="20" B="30"/><COLOR R="300"/>)");
  ASSERT_TRUE(config.LoadPlayerColors(file.c_str()));
  const auto& colors = config.GetPlayerColors();
  ASSERT_EQ(colors.Count(), 3);
  EXPECT_EQ(colors[0].A, 255);
  EXPECT_EQ(colors[0].R, 1);
  EXPECT_EQ(colors[0].G, 2);
  EXPECT_EQ(colors[0].B, 3);
  EXPECT_EQ(colors[1].A, 128);
  EXPECT_EQ(colors[1].B, 30);
  EXPECT_EQ(colors[2].A, 0) << "missing: 0";
  // 300 does not fit in eight bits and wraps: 300 - 256 = 44. It is neither clamped to 255 nor
  // refused.
  EXPECT_EQ(colors[2].R, 44) << "kept as a byte";

  EXPECT_FALSE(config.LoadPlayerColors("NoColors.xml"));
  EXPECT_EQ(config.GetPlayerColors().Count(), 3) << "an unreadable file leaves the colours";
  // The list goes from three colours to one, not to four, so a successful load empties it before
  // adding.
  ASSERT_TRUE(config.LoadPlayerColors(WriteNext("Colors", "<Color A=\"1\"/>").c_str()));
  EXPECT_EQ(config.GetPlayerColors().Count(), 1) << "a new file replaces them";
}

TEST_F(OnlineFilesTest, TimersFileReadsEverySection) {
  DB::OnlineConfig config;
  // Gives each timeout its own number from 1 to 9, so a value stored in the wrong field is
  // noticed. The threshold section appears twice, with different lengths and freely chosen child
  // tags, to show that position counts there and not the name.
  const std::string file = WriteNext("OLConfig", R"(
      <Generic><RallyNotFinishedOrNotPlayedTime>75.5</RallyNotFinishedOrNotPlayedTime></Generic>
      <Timers><LobbyTimer>45</LobbyTimer><MaxGapTimer>12.5</MaxGapTimer><MaxSSGapTimer>20</MaxSSGapTimer></Timers>
      <Timeouts>
        <Results><SpecialStage>1</SpecialStage><SpecialStageLong>2</SpecialStageLong><Rally>3</Rally>
                 <FinalRally>4</FinalRally><Championship>5</Championship><FinalChampionship>6</FinalChampionship></Results>
        <disconnections><GoToRace>7</GoToRace><GoToLobby>8</GoToLobby><Box>9</Box></disconnections>
      </Timeouts>
      <RTTQualityThresholds><T>1</T><T>2</T><T>3</T><T>4</T><T>5</T></RTTQualityThresholds>
      <RTTQualityThresholds><A>100</A><!-- skipped --><B>200</B><C>x</C></RTTQualityThresholds>)");
  ASSERT_TRUE(config.LoadOLConfig(file.c_str()));
  const DB::OnlineTimers& t = config.GetTimers();
  EXPECT_FLOAT_EQ(t.RallyNotFinishedOrNotPlayedTime, 75.5f);
  EXPECT_EQ(t.LobbyTimer, 45u);
  EXPECT_FLOAT_EQ(t.MaxGapTimer, 12.5f);
  EXPECT_FLOAT_EQ(t.MaxSSGapTimer, 20.0f);
  EXPECT_EQ(t.SpecialStageResultsTimeout, 1u);
  EXPECT_EQ(t.SpecialStageLongResultsTimeout, 2u);
  EXPECT_EQ(t.RallyResultsTimeout, 3u);
  EXPECT_EQ(t.FinalRallyResultsTimeout, 4u);
  EXPECT_EQ(t.ChampionshipResultsTimeout, 5u);
  EXPECT_EQ(t.FinalChampionshipResultsTimeout, 6u);
  // These three come from a section written in lower case, nested in "Timeouts": ignoring case
  // also holds for inner sections.
  EXPECT_EQ(t.GoToRaceDisconnectionTimeout, 7u);
  EXPECT_EQ(t.GoToLobbyDisconnectionTimeout, 8u);
  EXPECT_EQ(t.BoxDisconnectionTimeout, 9u);
  // Had the second section merely overwritten the first by index, the count would have stayed at
  // five with 4 and 5 at the end.
  ASSERT_EQ(t.RTTQualityThresholds.Count(), 3) << "the later section of three replaces the one of five";
  EXPECT_EQ(t.RTTQualityThresholds[0], 100u);
  EXPECT_EQ(t.RTTQualityThresholds[1], 200u);
  // Text that is not a number keeps its slot as 0, so the thresholds around it do not shift. The
  // comment before "B" takes no slot.
  EXPECT_EQ(t.RTTQualityThresholds[2], 0u);
}

TEST_F(OnlineFilesTest, SectionNamesIgnoreCaseValueNamesDoNot) {
  DB::OnlineConfig config;
  // The first section holds a misspelt timer, a non-number and a repeated name; the second repeats
  // the section with one proper timer.
  ASSERT_TRUE(config.LoadOLConfig(WriteNext("OLConfig", R"(
      <timers><lobbytimer>5</lobbytimer><MaxGapTimer>abc</MaxGapTimer><MaxSSGapTimer>3.5</MaxSSGapTimer>
              <MaxSSGapTimer>9</MaxSSGapTimer></timers>
      <TIMERS><LobbyTimer>30</LobbyTimer></TIMERS>)").c_str()));
  const DB::OnlineTimers& t = config.GetTimers();
  EXPECT_EQ(t.LobbyTimer, 30u) << "\"lobbytimer\" is not read; the second section applies in turn";
  // The value stays at its constructed 0. The second section does not name this timer or the next
  // one, and applying it does not reset them.
  EXPECT_EQ(t.MaxGapTimer, 0.0f) << "not a number: unchanged";
  EXPECT_FLOAT_EQ(t.MaxSSGapTimer, 3.5f) << "the first value element of the name";
  EXPECT_FLOAT_EQ(t.RallyNotFinishedOrNotPlayedTime, 60.0f) << "no Generic section";

  // A missing file reports failure and keeps what the earlier load stored, so a caller goes on
  // with the last good timers.
  EXPECT_FALSE(config.LoadOLConfig("NoConfig.xml"));
  EXPECT_EQ(config.GetTimers().LobbyTimer, 30u);
}

// --- start-up loading

class OnlineLoadTest : public OnlineFilesTest {
 public:
  // Writes the six files start-up reads, directly in "Data" and not in the "Data/DB" folder that
  // is passed to CreateDataBase. Values differ from the constructed defaults, so a file that was
  // not read is noticed.
  void WriteOnlineFolder() {
    WriteFile("Data/Online.spa.xml", "root", R"(<element key="CreateMatchData" type="struct">
        <element key="Laps" type="uint" value="5"/></element>)");
    WriteFile("Data/OnlineToPlatform.xml", "root", R"(<element key="game_to_platform" type="struct">
        <element key="Laps" type="string" value="LAPS"/></element>)");
    // TrackId appears here but not among the create-match data, which lets the test tell the two
    // option sets apart.
    WriteFile("Data/Online.xml", "root", R"(<element key="MatchData" type="struct">
        <element key="Laps" type="uint" value="3"/><element key="TrackId" type="uint" value="4294967295"/></element>)");
    WriteFile("Data/OnlineRanks.xml", "OnlineRanks", R"(<RankList><Rank entry="R" row="0" icon="r.dds"/></RankList>)");
    WriteFile("Data/OnlinePlayersColors.xml", "Colors", R"(<Color A="1"/><Color A="2"/>)");
    WriteFile("Data/OLConfig.xml", "OLConfig", R"(<Timers><LobbyTimer>61</LobbyTimer></Timers>)");
  }
};

TEST_F(OnlineLoadTest, DatabaseServicesLoadTheOnlineFiles) {
  WriteOnlineFolder();
  // Creating the database already creates the configuration object, but does not fill it; that is
  // left to the services.
  DB::DataBaseMng* database = DB::CreateDataBase("Data\\DB\\");
  ASSERT_NE(database, nullptr);
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->GetMatchOptions(), nullptr) << "nothing is loaded before the services start";
  DB::Load();
  // Starting the services is what reads the online files: the next test calls it without DB::Load
  // and still gets an options object.
  DB::InitServices();

  // Loading fills the existing object in place, so a pointer taken before start-up remains valid
  // afterwards.
  ASSERT_EQ(DB::GetOnlineConfig(), config);
  ASSERT_NE(config->GetMatchOptions(), nullptr);
  ASSERT_NE(config->GetCreateMatchOptions(), nullptr);
  EXPECT_TRUE(NamedXmlDataRegistry::GetInstance().Contains("game_to_platform"));
  // The match data takes 3 from "Online.xml" and the create-match data 5 from "Online.spa.xml";
  // equal numbers would mean that one file fed both.
  EXPECT_EQ(config->GetMatchOptions()->Current.GetIntValue("Laps"), 3) << "the defaults of the match data";
  EXPECT_EQ(config->GetCreateMatchOptions()->Current.GetIntValue("Laps"), 5);
  EXPECT_EQ(config->GetCreateMatchOptions()->Defaults.GetIntValue("Laps"), 5);
  EXPECT_FALSE(config->GetCreateMatchOptions()->Current.IsSetIntElement("TrackId"));
  EXPECT_EQ(config->GetRanks().RankList.Count(), 1);
  EXPECT_EQ(config->GetPlayerColors().Count(), 2);
  EXPECT_EQ(config->GetTimers().LobbyTimer, 61u);
  EXPECT_EQ(config->m_SessionValues.Value, 100);

  // A second load replaces the options instead of leaking them.
  config->Load();
  // The pointer is fetched again after the reload instead of being kept, because the options
  // object may have been replaced. The colour count stays at 2 and does not grow to 4.
  EXPECT_EQ(config->GetCreateMatchOptions()->Current.GetIntValue("Laps"), 5);
  EXPECT_EQ(config->GetPlayerColors().Count(), 2);
}

TEST_F(OnlineLoadTest, WithoutTheFilesTheConfigurationKeepsItsDefaults) {
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::InitServices();
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  ASSERT_NE(config, nullptr);
  // Without its file the options object still exists, with a root that has no children. Callers
  // meet an empty set, not null.
  ASSERT_NE(config->GetCreateMatchOptions(), nullptr);
  EXPECT_EQ(config->GetCreateMatchOptions()->Current.GetRoot().children.Count(), 0);
  EXPECT_EQ(config->GetPlayerColors().Count(), 0);
  EXPECT_FLOAT_EQ(config->GetTimers().RallyNotFinishedOrNotPlayedTime, 60.0f);
  // Destroying the database ends the configuration's life, so the local pointer is not used past
  // this point. TearDown calls the same function again, which therefore has to accept that nothing
  // is left.
  DB::DestroyDataBase();
  EXPECT_EQ(DB::GetOnlineConfig(), nullptr);
}

// --- match-parameter configurations

class MatchParamsConfigTest : public dbtest::DbFolderTest {
 public:
  // Tables must be on disk before the database is created and loaded, hence this order. A failed
  // ASSERT in SetUp makes the framework skip the test body, so the tests can rely on a database
  // being there.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    WriteTable("Data/DB/DB_OLLobbyModes.xml", R"(<LobbyMode Key="LM_A"/><LobbyMode Key="LM_B"/>)");
    // CFG has three entries with the exact tag, one in lower case and one naming a lobby mode that
    // the lobby table lacks. EMPTY exists without entries, to be told apart from a key that does
    // not exist.
    WriteTable("Data/DB/DB_OLMatchParamsConfig.xml", R"(
        <MatchParamConfig Key="CFG">
          <LobbyModeConfig LobbyMode="LM_A"><Option Name="O1"/><!-- c --><Other Name="X"/><Option Name="O2"/></LobbyModeConfig>
          <lobbymodeconfig LobbyMode="LM_IGNORED"/>
          <LobbyModeConfig LobbyMode="LM_B"><Option Name="O3"/></LobbyModeConfig>
          <LobbyModeConfig LobbyMode="LM_UNKNOWN"/>
        </MatchParamConfig>
        <MatchParamConfig Key="EMPTY"/>)");
    WriteTable("Data/DB/DB_OLLeaderboardBindings.xml", R"(<OLLeaderboardBinding Key="Other"/>
        <OLLeaderboardBinding Key="Sprint_Season"><XlastId>7</XlastId></OLLeaderboardBinding>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(MatchParamsConfigTest, LobbyModesOfAConfiguration) {
  const CObjectId cfg("CFG");
  ASSERT_NE(DB::FindOLMatchParamsConfig(cfg), nullptr);
  EXPECT_EQ(DB::GetOLMatchParamsConfigItemCount(cfg), 3) << "tags matched exactly";
  ASSERT_NE(DB::GetOLMatchParamsConfigLobbyModeAt(cfg, 0), nullptr);
  EXPECT_EQ(DB::GetOLMatchParamsConfigLobbyModeAt(cfg, 0), DB::FindOLLobbyMode(CObjectId("LM_A")));
  EXPECT_EQ(DB::GetOLMatchParamsConfigLobbyModeAt(cfg, 1), DB::FindOLLobbyMode(CObjectId("LM_B")));
  // LM_UNKNOWN counts as an entry but resolves to nothing. A loop up to the item count must
  // therefore check every result for null.
  EXPECT_EQ(DB::GetOLMatchParamsConfigLobbyModeAt(cfg, 2), nullptr) << "a lobby mode the table lacks";
  // The first index past the end also gives null, so this answer alone does not tell a bad index
  // from an unresolved mode.
  EXPECT_EQ(DB::GetOLMatchParamsConfigLobbyModeAt(cfg, 3), nullptr);
  // An existing but empty configuration and an unknown one both count 0; FindOLMatchParamsConfig
  // is the way to tell them apart.
  EXPECT_EQ(DB::GetOLMatchParamsConfigItemCount(CObjectId("EMPTY")), 0);
  EXPECT_EQ(DB::GetOLMatchParamsConfigItemCount(CObjectId("NONE")), 0);
  EXPECT_EQ(DB::GetOLMatchParamsConfigLobbyModeAt(CObjectId("NONE"), 0), nullptr);
}

TEST_F(MatchParamsConfigTest, OptionsOfALobbyMode) {
  const CObjectId cfg("CFG");
  const CObjectId lmA("LM_A");
  // "Other" sits between O1 and O2 in the file and is not counted, so O2 has index 1.
  EXPECT_EQ(DB::GetMatchParamsOptionCount(cfg, lmA), 2);
  ASSERT_NE(DB::GetMatchParamsOption(cfg, lmA, 0), nullptr);
  EXPECT_EQ(DB::GetMatchParamsOption(cfg, lmA, 0)->m_Key, CObjectId("O1"));
  EXPECT_EQ(DB::GetMatchParamsOption(cfg, lmA, 1)->m_Key, CObjectId("O2"));
  EXPECT_EQ(DB::GetMatchParamsOption(cfg, lmA, 2), nullptr);
  EXPECT_EQ(DB::GetMatchParamsOptionCount(cfg, CObjectId("LM_B")), 1);
  // Its element was written in lower case and so was not read, which makes the mode as unknown
  // here as one that is absent.
  EXPECT_EQ(DB::GetMatchParamsOptionCount(cfg, CObjectId("LM_IGNORED")), 0);
  EXPECT_EQ(DB::GetMatchParamsOptionCount(CObjectId("NONE"), lmA), 0);
  EXPECT_EQ(DB::GetMatchParamsOption(CObjectId("NONE"), lmA, 0), nullptr);
  EXPECT_EQ(DB::GetMatchParamsOptionCount(cfg, CObjectId("InvalidLobbyMode")), 0);
  EXPECT_EQ(DB::GetMatchParamsOption(cfg, CObjectId("InvalidLobbyMode"), 0), nullptr);
}

TEST_F(MatchParamsConfigTest, SprintSeasonBindingIsFoundByItsKey) {
  // The wanted binding is second in its table, so returning simply the first record would fail on
  // the value 7.
  const DB::OLLeaderboardBinding* binding = DB::FindSprintSeasonLeaderboardBinding();
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->m_XlastId, 7);
  DB::DestroyDataBase();
  // The lookups can still be called once the database is gone; they answer null or 0.
  EXPECT_EQ(DB::FindSprintSeasonLeaderboardBinding(), nullptr);
  EXPECT_EQ(DB::GetOLMatchParamsConfigItemCount(CObjectId("CFG")), 0);
}

}  // namespace db_online_config_tests
