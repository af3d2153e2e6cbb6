// The game's start-up steps, run by the real start-up controller on the game folder as the data
// build makes it (binary images in the archives): the database holds the sample tables afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "ai/AIConfig.h"
#include "career/CareerConfig.h"
#include "db/CareerLookups.h"
#include "db/CareerTables.h"
#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/ProfileTables.h"
#include "db/records/CareerNews.h"
#include "db/records/MyRQDefaults.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/VehicleResults.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/Tables.h"
#include "db/conditions/Achievements.h"
#include "db/conditions/ConditionActions.h"
#include "db/conditions/UnlockableItems.h"
#include "db/conditions/Unlockable.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "modules/InitPhaseMacroController.h"
#include "modules/game/TextNewsManagerModule.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// The game folder mounted as the game mounts it, its XML read from the binary images.
class GameStartupTest : public startuptest::GameImagesTest {
 protected:
  // The database is global and would stay loaded after the test. It is destroyed here, so each
  // test's StartGameWork fills the tables anew and the record counts do not depend on which test
  // ran before.
  void TearDown() override {
    DB::DestroyDataBase();
    startuptest::GameImagesTest::TearDown();
  }
};

TEST_F(GameStartupTest, TheStartupStepsLoadTheSampleDatabase) {
  CInitPhaseMacroController controller(nullptr);
  // The tables are read straight after this call, with no frames or waiting in between, so the
  // start-up work has to be finished when it returns. A failed start ends the test here, before
  // any lookup.
  ASSERT_TRUE(controller.StartGameWork());
  EXPECT_TRUE(controller.IsGameDataLoaded());
  DB::DataBaseMng* database = DB::GetDataBase();
  ASSERT_NE(database, nullptr);

  EXPECT_EQ(DB::GetDataContentCount(), 1);
  // 23 riders of MX1 (22 of them racing, PIL_06 to be unlocked) and three of MX2.
  EXPECT_EQ(DB::GetPilotCount(), 27);
  // Indices count from 0, so the fourth rider has index 3.
  EXPECT_EQ(DB::GetPilotIndex(CObjectId("PIL_04")), 3);
  const DB::IPilot* rider = DB::FindPilot(CObjectId("PIL_04"));
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->GetTeamId(), CObjectId("TEAM_KESTREL"));

  const DB::IRoster* roster = DB::FindRoster(CObjectId("ROSTER_MX1"));
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(roster->GetCount(), 23u);
  // The lookup answers twice: the return value says whether the rider has a fixed place, and this
  // variable receives the number of fixed riders passed on the way. PIL_06 is not fixed, so the
  // walk runs through all 23 entries and counts the other 22. PIL_26 is fixed and gets 21, the
  // last of 22 places counted from 0.
  KIV::int32 fixed = 0;
  EXPECT_FALSE(DB::GetPilotRosterPosition(CObjectId("PIL_06"), CObjectId("ROSTER_MX1"), fixed));
  EXPECT_EQ(fixed, 22) << "not fixed itself: the walk counts every fixed rider";
  EXPECT_TRUE(DB::GetPilotRosterPosition(CObjectId("PIL_26"), CObjectId("ROSTER_MX1"), fixed));
  EXPECT_EQ(fixed, 21) << "the grid's last place";

  EXPECT_EQ(DB::CountRecords(*database->m_pIdealSettingsList), 2);
  // Both start at -1, so a lookup that leaves them untouched cannot pass for the expected 2.
  KIV::int32 front = -1, rear = -1;
  ReadFrontAndRearTyres(DB::FindIdealSettings(CObjectId("SETUP_MX1_WET")), front, rear);
  EXPECT_EQ(front, 2) << "wet tyres";
  EXPECT_EQ(rear, 2);

  const DB::Championship* championship = DB::FindChampionship(CObjectId("CHAMP_MX1"));
  ASSERT_NE(championship, nullptr);
  ASSERT_EQ(championship->m_Weekends.Count(), 2);
  EXPECT_EQ(championship->m_Weekends[0]->m_Key, CObjectId("WE_ALDORIA"));
  EXPECT_EQ(championship->m_Weekends[1]->m_MaxLaps, 6);

  EXPECT_EQ(DB::GetCategoryCount(), 2);
  EXPECT_EQ(DB::FindCategory(CObjectId("MX2"))->m_Championship, CObjectId("CHAMP_MX2"));
  EXPECT_EQ(DB::FindCategory(CObjectId("MX1"))->m_Championship, CObjectId("CHAMP_MX1"));
  EXPECT_EQ(DB::GetAiDifficultyCount(), 3);
  EXPECT_EQ(DB::CountRecords(*database->m_pGameEntityPilotList), 27);
  // Every rider has his graphic rider: one without rides a race on no bike and with no looks.
  for (int i = 0; i < DB::GetPilotCount(); ++i) {
    // GetPilotAt takes an unsigned index while GetPilotCount is compared as a signed int, hence
    // the cast. The null check has to come first, because the next line asks the rider for his id.
    const DB::IPilot* pilot = DB::GetPilotAt(static_cast<KIV::uint32>(i));
    ASSERT_NE(pilot, nullptr) << i;
    EXPECT_FALSE(DB::GetPilotGameEntity(pilot->GetId()).IsEmpty()) << "rider " << i << " (" << std::hex << pilot->GetId().ToUInt64() << std::dec << ")";
  }
  EXPECT_EQ(DB::CountRecords(*database->m_pGameEntityTeamList), 7);
  // The career's starting team has its graphic team: a player-made rider on it gets his suit.
  EXPECT_EQ(DB::GetTeamGameEntity(CObjectId("MX2_Riga_Motocross_Team")), CObjectId("GFX_TEAM_RIGA_MX2"));
  EXPECT_EQ(DB::FindGameEntityVehicle(CObjectId("VEH_KESTREL_450"))->m_AudioKit, CObjectId("KIT_KESTREL_450"));
  // Held as pointers to the common list base, so that tables with different record types can be
  // counted in one loop. Each of the five has two records in the sample.
  const DB::ContentListBase* pairs[] = {database->m_pAudioKitList,       database->m_pAutoBrakesPresetList,
                                        database->m_pBikeDamagePresetList,
                                        database->m_pGameEntityTrackList,  database->m_pGameEntityVehicleList};
  for (const DB::ContentListBase* table : pairs) EXPECT_EQ(DB::CountRecords(*table), 2);
  EXPECT_EQ(DB::GetDisciplinaryFlagsIdCount(), 2);
  EXPECT_EQ(DB::GetRaceMaxMembersCount(), 22);
  // One less than the members of a race: 22 places, one of them the player's, leave 21 opponents.
  EXPECT_EQ(DB::GetRaceMaxOpponentsCount(), 21);

  // The platform's pause menu stands in for the common one, at its place.
  const DB::ButtonListGroup& lists = *database->m_pButtonListGroup;
  // The count shows that the platform's list replaces the common one and is not added to it: an
  // appended list would make four. The assertion also guards the reads at index 1 below.
  ASSERT_EQ(DB::CountRecords(lists), 3);
  EXPECT_EQ(lists.GetAt(1)->m_Key, CObjectId("BL_PAUSE"));
  EXPECT_STREQ(lists.GetAt(1)->m_Buttons[2]->m_Response.c_str(), "QUIT_TO_MENU");
  // The main menu's navigation bar: its two prompts.
  const DB::ButtonList* navigation = DB::FindButtonList(CObjectId("BL_NAV_MAIN_MENU"));
  ASSERT_NE(navigation, nullptr);
  ASSERT_EQ(navigation->m_Buttons.Count(), 2);
  EXPECT_STREQ(navigation->m_Buttons[0]->m_Name.c_str(), "PCBTN_confirm");
  EXPECT_TRUE(navigation->m_Buttons[1]->m_Visible);
}

TEST_F(GameStartupTest, TheSampleAchievementsAndNewsConditionsAreLoaded) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  dblib::UnlockableMng* achievements = DB::GetAchievementsMng();
  ASSERT_NE(achievements, nullptr);
  ASSERT_EQ(achievements->Count(), 2);
  // An achievement is driven in one of two ways, and the sample has one of each: the first carries
  // an event handler, the second a condition. Code walking the achievements should therefore
  // expect either pointer to be the one in use.
  EXPECT_NE(achievements->At(0)->m_pEventHandler, nullptr) << "unlocked by an event";
  EXPECT_NE(achievements->At(1)->m_pCondition, nullptr) << "unlocked by a query";
  EXPECT_EQ(DB::GetCareerNewsConditionsMng()->Count(), 13);
  EXPECT_FLOAT_EQ(DB::EvaluateXPConditionAction(CObjectId("XP_RACE_FINISHED"), 100.0f), 210.0f);
  const DB::ConditionActionSet* scenes = DB::FindCutSceneQueryCondition(CObjectId("CS_RACE_END"));
  ASSERT_NE(scenes, nullptr);
  EXPECT_EQ(scenes->m_Actions.Count(), 2);
  EXPECT_NE(DB::FindConditionActionContext(CObjectId("CTX_RACE")), nullptr);
  EXPECT_EQ(DB::GetUnlockableItemCount(), 6);
  EXPECT_NE(DB::FindUnlockableItem(CObjectId("UNL_HELMET_GOLD"))->m_pCondition, nullptr);
}

// The career tables on the sample: the first season's events, the magazine context's senders and
// the riders' performance levels.
TEST_F(GameStartupTest, TheCareerTablesAnswerOnTheSample) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  const DB::CareerSeason* season = DB::FindCareerSeason(CObjectId("CS_FIRST"));
  ASSERT_NE(season, nullptr);
  EXPECT_TRUE(DB::IsFirstCareerSeason(CObjectId("CS_FIRST")));
  // The entries are checked in the season's order. Entry 1 carries both a weekend and a transfer
  // window, so the two fields are not alternatives, and code reading an entry has to look at both.
  ASSERT_EQ(season->m_CareerEventsList.m_Entries.Count(), 3);
  EXPECT_EQ(season->m_CareerEventsList.m_Entries[0]->m_Weekend, CObjectId("WE_ALDORIA"));
  EXPECT_EQ(season->m_CareerEventsList.m_Entries[1]->m_Weekend, CObjectId("WE_SAMPLETRACK")) << "a new career's";
  EXPECT_EQ(season->m_CareerEventsList.m_Entries[2]->m_TransferWindow, CObjectId("TW_MIDSEASON"));
  EXPECT_NE(DB::FindCareerTransferWindow(CObjectId("TW_MIDSEASON")), nullptr);
  EXPECT_EQ(season->m_CareerEventsList.m_Entries[1]->m_TransferWindow, CObjectId("TW_ROOKIE")) << "at his weekend";
  EXPECT_NE(DB::FindCareerTransferWindow(CObjectId("TW_ROOKIE")), nullptr);
  const DB::CareerTextsContext* context = DB::FindCareerTextsContext(CObjectId("MagazineContext"));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->m_Senders.Count(), 3);
  EXPECT_EQ(context->m_Senders[2], CObjectId("Magazine")) << "the sender whose choices the magazine shows";
  // The context holds only ids, so a misspelt sender would load without complaint and show up only
  // as a failed lookup. Resolving each one here checks the link between the two tables.
  for (const CObjectId& sender : context->m_Senders) EXPECT_NE(DB::FindCareerTextsSender(sender), nullptr);
  EXPECT_EQ(DB::GetCareerPilotPerformanceLevelCount(), 27) << "every rider of the database";
  // These two riders are also the ones the cross-table test expects from
  // CollectTopPerformanceRiders, so changing their performance in the sample touches both tests.
  for (const char* rider : {"PIL_01", "PIL_02"}) {
    ASSERT_NE(DB::FindCareerPilotPerformanceLevel(CObjectId(rider)), nullptr) << rider;
    EXPECT_GE(DB::FindCareerPilotPerformanceLevel(CObjectId(rider))->m_Performance, 0.95f) << rider;
  }
  EXPECT_EQ(DB::GetChampionshipPositionReward(CObjectId("MX1"), 0), 3000);
  EXPECT_EQ(DB::GetCareerTeamSecondId(CObjectId("TEAM_VORTA")), CObjectId("CTL_FACTORY"));
  EXPECT_EQ(DB::GetTeamInterestContractsThresholds()->m_HiringThreshold, CObjectId("TIL_MEDIUM"));
  EXPECT_EQ(DB::GetCareerCfgValues()->m_StartingReputation, 1000);
  ASSERT_NE(DB::FindCareerTextsNews(CObjectId("NEWS_RACE_WON")), nullptr);
  EXPECT_EQ(DB::FindCareerTextsNews(CObjectId("NEWS_RACE_WON"))->GetVariantCount(), 2);
  EXPECT_EQ(DB::GetAvailableNumberCount(), 4);
  KIV::TString<char> font;
  // The number is padded to two digits: 7 becomes 07 in the file name.
  DB::FormatRiderFontImagePath(font, DB::GetMyRQDefaults()->m_Font, 7);
  EXPECT_STREQ(font.c_str(), "MyZE/Fonts/Block_07.dds");
}

// The shipped career news: every filter-evaluator record names a class the text-news manager makes,
// and a career's facts decide which of the magazine's news pass.
TEST_F(GameStartupTest, TheShippedCareerNewsFiltersAreJudgedByTheCareersFacts) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  // Declared before the manager, which works on the career through the proxy handed to Initialise.
  // The career therefore outlives it, and the Shutdown at the end still finds the career's data
  // alive.
  GameData::CareerConfig career;
  DefaultTextNewsManagerModule manager;
  manager.Initialise(career.GetTextNewsProxy());
  // Equal counts are the test: one evaluator for each record of the table, and on the next line
  // one resolver for each parameter.
  EXPECT_EQ(manager.GetEvaluatorCount(), DB::GetCareerTextsFilterEvaluatorCount());
  EXPECT_EQ(manager.GetResolverCount(), DB::GetCareerTextsParameterCount()) << "every parameter names a resolver";
  std::vector<DefaultTextNewsManagerModule::SenderNews> news;
  manager.CollectNews(news, CObjectId("MagazineContext"));
  EXPECT_TRUE(news.empty()) << "a career that raced nothing yet has no news";
  // The player's opening weekend of the season behind him: the magazine's issue of the season's start.
  GameData::CareerPlayerData& player = career.m_oCareerPlayerData;
  // The array's size and the number of entries in use are kept apart, so both are set. The array
  // is resized only when empty, because writing to entry 0 below needs the entry to exist.
  if (player.m_aoEventInfoHistory.Count() == 0) player.m_aoEventInfoHistory.Resize(1);
  player.m_uiEventInfoItemsCount = 1;
  player.m_aoEventInfoHistory[0].m_bIsEventEnded = true;
  manager.CollectNews(news, CObjectId("MagazineContext"));
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0].sender, CObjectId("Magazine"));
  ASSERT_EQ(news[0].news.size(), 1u);
  EXPECT_EQ(news[0].news[0]->GetId(), CObjectId("NEWS_MAG_SEASON"));
  // The fact changes long after Initialise, yet the next CollectNews sees it: the filters are
  // judged at each collection and not once at the start.
  career.GetTextNews().m_bLastRacedEventRaceOneRetired = true;
  manager.CollectNews(news, CObjectId("MagazineContext"));
  // The vector still held the magazine's entry from the call before. Two entries with the
  // manager's first mean that the list is built anew, not appended to. The magazine comes last, as
  // it does among the context's three senders.
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0].sender, CObjectId("SND_MANAGER"));
  ASSERT_EQ(news[0].news.size(), 1u);
  EXPECT_EQ(news[0].news[0]->GetId(), CObjectId("NEWS_RACE_RETIRED"));
  EXPECT_EQ(news[1].sender, CObjectId("Magazine"));
  manager.Shutdown();
}

TEST_F(GameStartupTest, TheCrossTableLookupsAnswerOnTheSample) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(CObjectId("Official_QuickRace"), CObjectId("MX1"));
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(roster->GetId(), CObjectId("ROSTER_MX1"));
  EXPECT_EQ(DB::GetPilotGameEntity(CObjectId("PIL_01")), CObjectId("GFX_PIL_01"));
  EXPECT_EQ(DB::GetTeamGameEntity(CObjectId("TEAM_VORTA")), CObjectId("GFX_TEAM_VORTA"));
  EXPECT_EQ(DB::GetVehicleGameEntity(CObjectId("VEH_VORTA_450")), CObjectId("GFX_VEH_VORTA_450"));
  EXPECT_EQ(DB::GetVehiclePhysicsProperties(CObjectId("VEH_VORTA_450")), CObjectId("PHYS_MX1_450"));
  EXPECT_EQ(GameData::FindCategoryOfTeam(CObjectId("TEAM_VORTA")), CObjectId("MX1"));
  // Counts the whole roster of 23, including PIL_06 who has no fixed place, and so is one more
  // than the 22 who can take part in a race.
  EXPECT_EQ(GameData::GetOfficialChampionshipRosterSize(CObjectId("MX1")), 23);
  KIV::CGrowableArray<CObjectId> top;
  // The call returns the roster it used and fills the array with the riders. Comparing pointers
  // shows that it reached the very record found above and not just one with an equal id.
  EXPECT_EQ(CollectTopPerformanceRiders(CObjectId("Official_QuickRace"), CObjectId("MX1"), &top), roster);
  ASSERT_EQ(top.Count(), 2);
  EXPECT_EQ(top[0], CObjectId("PIL_01"));
  EXPECT_EQ(top[1], CObjectId("PIL_02"));
  // Levels count from 1, unlike the rows of the table: no points at all is level 1, whose
  // threshold of 0 is row 0 of GetXPLevelAt.
  EXPECT_EQ(DB::GetXPLevelForPoints(0), 1);
  EXPECT_EQ(DB::GetXPLevelForPoints(5999), 3);
  EXPECT_EQ(GetCareerTeamRequestedPoints(CObjectId("TEAM_VORTA"), 25), 60);
  EXPECT_EQ(DB::GetCareerSpOpponentReward(CObjectId("MX1"), CObjectId("TEAM_KESTREL"), CObjectId("TEAM_VORTA"), true), 800);
  EXPECT_EQ(DB::GetCareerTeamReward(CObjectId("MX1"), CObjectId("TEAM_VORTA"), true, 1), 300);
  EXPECT_EQ(DB::FindGameModeForKind(3), DB::FindGameMode(CObjectId("Official_QuickRace")));
}

// The profile, voice-over and loading tables on the sample.
TEST_F(GameStartupTest, TheProfileAndVoiceOverTablesAnswerOnTheSample) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  ASSERT_EQ(DB::GetXPLevelCount(), 5);
  EXPECT_EQ(DB::GetXPLevelAt(0)->m_XP, 0);
  ASSERT_NE(DB::FindVoiceOver(CObjectId("VO_WELCOME")), nullptr);
  // A voice-over without a condition is valid and has a null pointer here, so code that evaluates
  // conditions must check for it. VO_TEN_WINS below is the case with one.
  EXPECT_EQ(DB::FindVoiceOver(CObjectId("VO_WELCOME"))->m_pCondition, nullptr);
  ASSERT_NE(DB::FindVoiceOver(CObjectId("VO_TEN_WINS")), nullptr);
  EXPECT_NE(DB::FindVoiceOver(CObjectId("VO_TEN_WINS"))->m_pCondition, nullptr);
  // Follows the voice-over's own sequence id into the other table instead of naming the sequence,
  // so the check holds for whichever id the sample uses.
  EXPECT_NE(DB::FindVoiceOverSequence(DB::FindVoiceOver(CObjectId("VO_TEN_WINS"))->m_Sequence), nullptr);
  const DB::LoadingContext* loading = DB::FindLoadingContext(CObjectId("LC_RACE"));
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->m_LoadingInfos.m_Entries.Count(), 2);
  EXPECT_NE(DB::FindTechMeetingConversation(CObjectId("TMC_START")), nullptr);
  EXPECT_EQ(DB::FindTechMeetingConclusion(CObjectId("TMK_SOFTER"))->m_TimeCost, 300);
  // The helmet has the same id as the unlockable item in the achievements test: the two tables are
  // joined by that shared key, and renaming one means renaming the other.
  EXPECT_NE(DB::FindHelmet(CObjectId("UNL_HELMET_GOLD")), nullptr);
}

// What a quick race asks of the database: the championship's weekends and tracks, laps, the time
// of day of a session, the starting weather and the points.
TEST_F(GameStartupTest, TheQuickRaceLookupsAnswerOnTheSample) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  const CObjectId category("MX1");
  const CObjectId aldoria("WE_ALDORIA");

  KIV::CGrowableArray<CObjectId> keys;
  DB::GetChampionshipEntryIds(keys, DB::GetCategoryChampionshipId(category));
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[1], CObjectId("WE_BRENNLAND"));
  // The array is both input and output: it goes in with the weekends' ids and comes back with the
  // ids of their tracks, in the same order. A caller who still needs the weekends has to copy them
  // first.
  GameData::CollectChampionshipTracks(keys, CObjectId("CHAMP_MX1"));
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(keys[1], CObjectId("TRK_BRENNLAND_QUARRY"));

  EXPECT_EQ(DB::GetChampionshipWeekendLaps(1.0f, category, aldoria), 5);
  const DB::TimePeriod* period = DB::GetSessionTimePeriod(aldoria, category, CObjectId("Race1"));
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(period->m_Key, CObjectId("TP_AFTERNOON"));
  EXPECT_EQ(DB::FindWeekendSession(CObjectId("Race1"))->m_EventContainer, CObjectId("Race1Container"));
  EXPECT_TRUE(DB::IsARaceSession(CObjectId("Race2")));

  // The simulated riders' reference times: three sectors, dry and wet.
  const DB::IdealTrackTimes* ideal = DB::FindIdealTrackTime(CObjectId("TRK_ALDORIA_HILLS"));
  ASSERT_NE(ideal, nullptr);
  ASSERT_NE(ideal->FindCategory(category), nullptr);
  ASSERT_NE(ideal->FindCategory(category)->GetWetTimes(), nullptr);
  EXPECT_EQ(ideal->FindCategory(category)->GetWetTimes()->GetCount(), 3);

  KIV::CGrowableArray<DB::KeyValue> chances;
  DB::CollectWeekendWeatherProbabilities(chances, *DB::FindWeekend(aldoria));
  ASSERT_EQ(chances.Count(), 2);
  EXPECT_EQ(chances[0].m_Key, CObjectId("WC_SUNNY"));
  // The values are percentages that add up over the weekend's weathers: 70 for sunny and 30 for
  // the other make 100.
  EXPECT_EQ(chances[0].m_Value, 70);
  EXPECT_EQ(chances[1].m_Value, 30);
  // Goes through two records: the weekend's starting weather gives a weather condition's key, and
  // that condition is linked to the dry or wet kind the race works with.
  EXPECT_EQ(DB::GetWeatherConditionLinkedId(DB::GetWeekendStartingWeather(aldoria)->m_Key), CObjectId("Dry"));

  // Positions count from 0, so this is the winner's score. The weekend test below relies on the
  // same table: 25, 22 and 20 points for positions 0, 1 and 2.
  EXPECT_EQ(DB::GetPointsForPosition(0), 25u);
  EXPECT_NE(DB::FindDefaultRaceOptionsContext(CObjectId("OfficialQuickRaceContext")), nullptr);
  EXPECT_NE(DB::FindGameMode(CObjectId("GM_QUICK_RACE")), nullptr);
  ASSERT_NE(DB::GetRaceWeathers(), nullptr);
  EXPECT_EQ(DB::GetRaceWeathers()->m_Sessions.m_Entries.Count(), 1);
}

// The start-up work loads the AI riders and difficulty levels from the game folder; a race load with
// the sample track and a class layers the DATA and track files, the track's class file last.
TEST_F(GameStartupTest, TheAIFilesLoadAtStartupAndARaceLoadLayersTheSampleTrack) {
  // The difficulty levels append on each load: start from no configuration, whatever ran before.
  AIConfig::DestroyInstance();
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  AIConfig* config = AIConfig::Instance();
  ASSERT_NE(config->GetDriverSkillList(), nullptr);
  const Driver_AIConfig* rider = config->FindDriver(CObjectId("PIL_03"));
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->DriverId, CObjectId("PIL_03"));
  // These levels come from the AI files and are a different set from the three difficulties that
  // GetAiDifficultyCount finds in the database.
  EXPECT_EQ(config->GetDifficultyCount(), 10);

  struct Case {
    const char* raceClass;
    float steerBorderLimit;         // the track's class files set it
    float maxOvertakeDistance;      // the DATA MX2 file sets it
  };
  // Both classes are loaded into the same configuration, and the order matters. MX2 raises the
  // overtaking distance to 3.5; MX1 must then read 3.0 again, which shows that a load starts over
  // and keeps nothing of the class before.
  const Case cases[] = {{"MX2", 0.6f, 3.5f}, {"MX1", 0.6f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raceClass);
    config->LoadRaceParams("Data\\Tracks\\SampleTrack\\", CObjectId(c.raceClass));
    // Fetched again after each load and not kept across the loop, so the checks read the
    // parameters of the class just loaded.
    const AI_Parameters* params = config->GetParams();
    ASSERT_NE(params, nullptr);
    EXPECT_FLOAT_EQ(params->SteerBorderLimit, c.steerBorderLimit);
    EXPECT_FLOAT_EQ(params->Avoidance.MinOvertakeLateralDistance, 1.0f);  // the track's general file
    EXPECT_FLOAT_EQ(params->Avoidance.MaxOvertakeLateralDistance, c.maxOvertakeDistance);
    // Reads the same parameter a second way, by its path in the metadata registry. The result is
    // an untyped pointer, so the cast below must match the field's real type, a float.
    KIV::MetadataQuery query("Race.AIConfig/SteerBorderLimit", nullptr);
    KIV::MetadataQueryResult result;
    ASSERT_TRUE(query.Execute(result));
    ASSERT_EQ(result.Count(), 1);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(result.GetResult(0)), c.steerBorderLimit);
    const Track_AIConfig* track = config->GetTrackConfig();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->PerfModifiers.Count(), 1);
    // The start lies beyond the end, 579 against 449, so code that uses the stretch cannot assume
    // that the start is the smaller number.
    EXPECT_EQ(track->PerfModifiers[0]->PerfModifier[0]->StartDistance, 579.0f);
    EXPECT_EQ(track->PerfModifiers[0]->PerfModifier[0]->EndDistance, 449.0f);
  }
  // The registry is global too, and its entries lead to the configuration's data. They are removed
  // before the configuration is destroyed, so that no later query reaches freed parameters.
  KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
  KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
  AIConfig::DestroyInstance();
}

// A race result accumulated into a weekend takes the points of the sample position table; a second
// accumulation of the same race replaces them, the second race fills the second entry.
TEST_F(GameStartupTest, RaceResultsGiveTheWeekendTheSamplePositionPoints) {
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());
  const ParticipantId first(CObjectId("PIL_01"));
  const ParticipantId third(CObjectId("PIL_03"));
  // Builds the result of a rider who finished at a position counted from 0. The time grows with
  // the position, so order and times agree: position 2 takes 602 seconds.
  auto finish = [](int position) {
    CAbsVehicleResults r;
    r.fRaceTime = 600.0f + static_cast<float>(position);
    r.iPos = position;
    r.iLap = 6;
    r.bFinish = true;
    r.m_bFinishedOnTrack = true;
    return r;
  };
  GameData::RaceResult race1;
  // Makes room for two participants. Both are added before their results are set, and
  // SetParticipantResult reports whether the result was taken.
  race1.InitRace1Results(2);
  race1.AddParticipant(first);
  race1.AddParticipant(third);
  ASSERT_TRUE(race1.SetParticipantResult(first, finish(0), false));
  ASSERT_TRUE(race1.SetParticipantResult(third, finish(2), false));
  GameData::EventResult weekend;
  weekend.InitForWeekend(32);
  weekend.Merge(race1);
  weekend.Merge(race1);
  // Two entries after two merges of two riders: the second merge found the riders by their ids and
  // added nobody.
  ASSERT_EQ(weekend.GetUsedCount(), 2);
  // The item index is the rider in the order he was added, and the argument of GetPoints is the
  // race. PIL_01 won and has 25; PIL_03 finished at position 2 and has 20.
  EXPECT_EQ(weekend.GetWeekendItem(0)->GetPoints(0), 25u);
  EXPECT_EQ(weekend.GetWeekendItem(1)->GetPoints(0), 20u);

  GameData::RaceResult race2;
  race2.InitRace2Results(2);
  race2.AddParticipant(third);
  ASSERT_TRUE(race2.SetParticipantResult(third, finish(1), false));
  weekend.Merge(race2);
  EXPECT_EQ(weekend.GetWeekendItem(1)->GetPoints(1), 22u);
  // 20 from the first race and 22 from the second. Had the repeated merge of the first race added
  // its points again, the total would be 62.
  EXPECT_EQ(weekend.GetWeekendItem(1)->GetTotalPoints(), 42u);
  // PIL_01 took no part in the second race: his entry for it reads as 0 points, and his 25 from
  // the first do not spill over.
  EXPECT_EQ(weekend.GetWeekendItem(0)->GetPoints(1), 0u);
}

}  // namespace
