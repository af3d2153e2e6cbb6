// The career's controller on the sample database: its labels, the parameters its menus branch on,
// the season's progression event by event and its return from the races.
#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "career/CareerMacroController.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/CareerLookups.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/PackageRecords.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/profile/VoiceOverData.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/results/GameStatsModule.h"
#include "career/stats/ZEPHStats.h"

namespace {

using careerplay::kMX1;
using careerplay::kMX2;
using GameData::CareerSeason;
using Labels = std::vector<std::string>;

// The controllers of the phases before the career: the main menu's profile, voice-over and the 3D
// resources, and the records the main menu hands the career in its package.
struct MainMenuSide {
  CMacroController controller{nullptr};
  GameData::Options options;
  GameData::MyZEProfileData profile;
  GameData::PlayerChoice menuChoice;
  MyZEProfileModule profileModule{&profile};
  flowtest::FakeResources resources;
  GameData::VoiceOverData voiceOverData;
  VoiceOverModule voiceOver{&voiceOverData};
  ZEPHStats::StatsContainer statistics;
  GameStatsModule stats{nullptr, &statistics};
  DynamicMetadataClass package{"MainMenuPackage"};

  MainMenuSide() {
    controller.AddModule(&profileModule);
    controller.AddModule(&stats);
    controller.AddModule(&resources);
    controller.AddModule(&voiceOver);
    DeclarePackageRecord(&package, "Options", GameData::Options::GetMetadata());
    DeclarePackageRecord(&package, "PlayerChoice", GameData::PlayerChoice::GetMetadata());
    DeclarePackageRecord(&package, "MyZEProfileData", GameData::MyZEProfileData::GetMetadata());
    package.Allocate();
    StorePackageRecord(&package, "Options", &options);
    StorePackageRecord(&package, "PlayerChoice", &menuChoice);
    StorePackageRecord(&package, "MyZEProfileData", &profile);
  }
};

class CareerControllerTest : public careerplay::CareerSampleTest {
 protected:
  void SetUp() override {
    careerplay::CareerSampleTest::SetUp();
    m_menuSide = std::make_unique<MainMenuSide>();
    m_career = std::make_unique<CareerMacroController>(&m_menuSide->package);
    m_career->SetLabelHandler(&m_menu);
    m_career->SetParameterHandler(&m_menu);
  }
  void TearDown() override {
    m_career.reset();
    m_menuSide.reset();
    careerplay::CareerSampleTest::TearDown();
  }
  // The label handled as the career's menus hand it over; the labels the career sent back.
  Labels Handle(const char* label) {
    m_menu.labels.clear();
    FSMText64 out;
    EXPECT_FALSE(m_career->HandleMenuLabel(label, out)) << label << " stays in the career's menus";
    return m_menu.labels;
  }
  Labels Return(const char* label) {
    m_menu.labels.clear();
    m_career->OnReturnFromRace(label);
    m_career->SendReturnLabel();
    return m_menu.labels;
  }
  // A new career's first season, up to the player's first event.
  void StartCareerAndSeason() {
    ASSERT_EQ(Handle("START_NEW_CAREER"), (Labels{"GoToCareerStarted"}));
    ASSERT_EQ(Handle("START_NEW_SEASON"), (Labels{"GoToSeasonStarted"}));
  }
  GameData::CareerConfig& Config() { return m_career->GetConfig(); }
  GameData::ChampionshipContainer* Championship(const CObjectId& category) {
    return Config().m_oCareerSeason.GetChampionshipContainer(category);
  }
  int WeekendsPlayed(const CObjectId& category) {
    GameData::ChampionshipContainer* champ = Championship(category);
    return champ != nullptr ? champ->GetCurrentEventIndex(GameData::ContainerClass::ChampionshipContainer) + 1 : -1;
  }
  // The session the player's championship waits in: the player choice's current session.
  CObjectId PlayerSession() { return Config().m_oPlayerChoices.CurrentWeekendSessionId; }

  flowtest::FakeMenu m_menu;
  std::unique_ptr<MainMenuSide> m_menuSide;
  std::unique_ptr<CareerMacroController> m_career;
};

TEST_F(CareerControllerTest, ItsModulesFindOneAnotherAndItsContextIsTheCareers) {
  EXPECT_EQ(FindModuleOf<ICareerSeasonInfoModule>(m_career.get()), &m_career->GetSeasonInfo());
  EXPECT_EQ(FindModuleOf<ICareerDynamicQueriesModule>(m_career.get()), &m_career->GetQueries());
  EXPECT_EQ(FindModuleOf<ICareerSaveModule>(m_career.get()), &m_career->GetSave());
  for (const ClassID* id : {&ICareerTeamsModule::s_ClassID, &ICareerRewardsModule::s_ClassID,
                            &ICareerMagazineModule::s_ClassID, &ICareerMailsModule::s_ClassID,
                            &ICareerSocialNetworkModule::s_ClassID, &ITextNewsManagerModule::s_ClassID,
                            &IParticipantsModule::s_ClassID, &IInRaceResults::s_ClassID, &IMenuCheatModule::s_ClassID,
                            &IBikeDamageModule::s_ClassID, &IWeatherConditionsModule::s_ClassID}) {
    EXPECT_NE(m_career->FindModule(*id), nullptr) << id->GetId().ToUInt64();
  }
  // The queries reach the season through the controller: a new career's season is its debut.
  EXPECT_EQ(m_career->GetQueries().GetRemainingEventCount(-1), 0u) << "no season yet";
  CObjectId context;
  EXPECT_TRUE(m_career->GetMenuContext(context));
  EXPECT_EQ(context, CObjectId("CONTEXT_CAREER"));
  // A new career's rider is in his team's category's championship with the category's riders.
  EXPECT_EQ(Config().GetPlayerCategory(), kMX2);
  const auto* members = Config().m_oCareerSeason.GetChampionshipParticipants(kMX2);
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(members->Size, 5u) << "the player and the four riders of the MX2 roster";
  EXPECT_GE(members->IndexOf(careerplay::Player()), 0);
}

// The first season of the sample: an MX1 weekend, the MX2 weekend of a new career's rider, an MX1
// weekend. The season starts on the player's event, the first MX1 weekend run without him on the
// way; his two races lead from one session to the next, then to the event's end; the next advance
// runs the last MX1 weekend without him and ends the season.
TEST_F(CareerControllerTest, ANewCareerRidesItsFirstEventAndItsSeasonEndsAfterIt) {
  EXPECT_EQ(Handle("NEW_LOAD_CHECK"), (Labels{"GoToStartNewCareer"})) << "nothing saved";
  EXPECT_TRUE(m_career->GetSaveHeader().IsEmpty);
  ASSERT_NO_FATAL_FAILURE(StartCareerAndSeason());
  EXPECT_FALSE(m_career->GetSaveHeader().IsEmpty);
  EXPECT_EQ(Config().m_oCareerSeason.m_oCareerSeasonId, CObjectId("CS_FIRST"));
  EXPECT_EQ(Config().m_oCareerSeason.m_iCurrentCareerEventIndex, 1);
  EXPECT_EQ(WeekendsPlayed(kMX1), 1) << "the other category's weekend was run on the way";
  EXPECT_EQ(m_menu.Get("IsSeasonEnded"), 0);
  EXPECT_EQ(m_menu.Get("IsDebutSeason"), 1);
  EXPECT_EQ(m_menu.Get("IsPlayerRetired"), 0);
  EXPECT_NE(m_career->GetSeasonInfo().FindEventInfo(CObjectId("WE_SAMPLETRACK")), nullptr) << "the event's entry";

  EXPECT_EQ(Handle("START_CAREER_RACE"), (Labels{"GoToCareerRaceStarted"}));
  const CObjectId first = PlayerSession();
  EXPECT_EQ(first, CObjectId("Race1"));
  FSMText64 out;
  EXPECT_TRUE(m_career->HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "EXIT_TO_RACE_SESSION_CAREER");
  EXPECT_EQ(m_menu.Get("IsGPLastRace"), 0) << "the second race follows";

  // The first race decided, the second waits: the menus' 3D resources go for the race to come.
  Config().SkipToSession(CObjectId("Race2"));
  EXPECT_EQ(Return("FromRace"), (Labels{"GoToNextSession"}));
  EXPECT_EQ(PlayerSession(), CObjectId("Race2"));
  EXPECT_EQ(m_menuSide->resources.calls, (Labels{"release"}));
  EXPECT_EQ(m_menu.Get("IsFirstSessionLoadInCareer"), 0);
  out.Clear();
  EXPECT_TRUE(m_career->HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_EQ(m_menu.Get("IsGPLastRace"), 1);

  Config().SkipAllSessions();
  EXPECT_EQ(Return("FromRace"), (Labels{"GoToEventEnd"}));
  EXPECT_EQ(m_menuSide->resources.calls, (Labels{"release", "keep"}));
  EXPECT_EQ(m_menu.Get("IsLastSeasonEvent"), 0) << "the other category's last weekend remains";
  EXPECT_EQ(m_menu.Get("IsFirstDebutSeasonEventEnded"), 0) << "the ended event is the season's second";
  EXPECT_TRUE(m_career->GetSeasonInfo().FindEventInfo(CObjectId("WE_SAMPLETRACK"))->m_bIsEventEnded);
  EXPECT_EQ(WeekendsPlayed(kMX2), 1);

  EXPECT_EQ(Handle("GO_TO_NEXT_CAREER_SEASON_EVENT"), (Labels{"GoToNextSeasonEvent"}));
  EXPECT_EQ(m_menu.Get("GoToMagazine"), 1);
  EXPECT_TRUE(Config().m_oFSMParameters.m_bGoToMagazine);
  EXPECT_EQ(m_menu.Get("IsSeasonEnded"), 1);
  EXPECT_EQ(WeekendsPlayed(kMX1), 2) << "one advance ran the other category's last weekend";
  EXPECT_EQ(Config().m_oCareerSeason.m_eState, CareerSeason::eEnded);
  EXPECT_EQ(Config().m_oCareerPlayerData.m_uiCompletedSeasonCount, 1u);
}

// The player retired from the weekend from the race's pause menu: the rest of the event is decided
// without him, and only a forced or retired return ends the event as a retirement.
struct ReturnCase {
  const char* name;
  const char* label;
  bool retired;
  const char* expected;
};

class CareerReturnTest : public CareerControllerTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(CareerReturnTest, TheReturnLabelFollowsTheRaceExitAndTheRetirement) {
  const ReturnCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartCareerAndSeason());
  Handle("START_CAREER_RACE");
  if (c.retired) {
    m_career->PassAlongChain(FSMText32Notification("RetiredFromWeekend"), true);
    EXPECT_EQ(m_menu.Get("IsPlayerRetired"), 1);
    EXPECT_TRUE(m_career->GetResults().IsWeekendRetired());
    EXPECT_FALSE(Config().IsPlayerWeekendRunning()) << "the event's sessions were decided without him";
  } else {
    // The race the player rode: the first of the two.
    Config().SkipToSession(CObjectId("Race2"));
  }
  EXPECT_EQ(Return(c.label), (Labels{c.expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Returns, CareerReturnTest,
    ::testing::Values(ReturnCase{"forcedToMain", "FromRace_ForcedToMain", false, "GoToExitCareer"},
                      ReturnCase{"forcedNotRetiredIsANormalReturn", "FromRace_Forced", false, "GoToNextSession"},
                      ReturnCase{"normal", "FromRace", false, "GoToNextSession"},
                      ReturnCase{"forcedRetired", "FromRace_Forced", true, "GoToRetiredFromEvent"},
                      ReturnCase{"retiredFromEvent", "FromRace_RetiredFromEvent", true, "GoToRetiredFromEvent"},
                      ReturnCase{"retiredButNormalReturnEndsTheEvent", "FromRace", true, "GoToEventEnd"}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// After a load: inside a running event the player goes on with his session; otherwise the menus go
// to the saved checkpoint, "GoTo" alone for none.
TEST_F(CareerControllerTest, ALoadedCareerResumesInItsEventOrAtItsCheckpoint) {
  Handle("CHECK_EVENT_IN_PROGRESS_AFTER_LOAD");
  EXPECT_EQ(m_menu.labels, (Labels{"GoTo"})) << "no checkpoint saved";
  m_career->GetSave().SetCheckpointName("EventReview");
  EXPECT_EQ(Handle("CHECK_EVENT_IN_PROGRESS_AFTER_LOAD"), (Labels{"GoToEventReview"}));
  // A damaged save's name that fills its field is read to the field's end, not past it.
  char* stored = Config().m_oCareerSaveCheckpointData.m_szCheckpointName;
  std::memset(stored, 'X', GameData::CareerSaveCheckpointData::kNameSize);
  EXPECT_EQ(Handle("CHECK_EVENT_IN_PROGRESS_AFTER_LOAD"), (Labels{"GoTo" + std::string(31, 'X')}));
  // A checkpoint the menus lack resumes at the event.
  m_menu.missingLabels = {"GoToEventWeek"};
  m_career->GetSave().SetCheckpointName("EventWeek");
  EXPECT_EQ(Handle("CHECK_EVENT_IN_PROGRESS_AFTER_LOAD"), (Labels{"GoTo"}));
  m_menu.missingLabels.clear();
  m_career->GetSave().SetCheckpointName("EventReview");

  ASSERT_NO_FATAL_FAILURE(StartCareerAndSeason());
  Handle("START_CAREER_RACE");
  Config().SkipToSession(CObjectId("Race2"));
  EXPECT_EQ(Handle("CHECK_EVENT_IN_PROGRESS_AFTER_LOAD"), (Labels{"GoToContinueEventAfterLoad"}));
  EXPECT_EQ(m_menu.Get("IsFirstSessionLoadInCareer"), 1);
  EXPECT_EQ(PlayerSession(), CObjectId("Race2")) << "the next session waits";
  EXPECT_EQ(m_menu.Get("IsLastSeasonEvent"), 0) << "the running event remains";
  EXPECT_EQ(m_menu.Get("IsSeasonEnded"), 0);
  EXPECT_EQ(m_career->GetResults().GetEventContainer(), Championship(kMX2));
}

// The career's commentary: the track preview's, the cut scenes' and the career's own plug-ins join
// the main menu's voice-over while the career lives; the career's facts are published meanwhile.
TEST_F(CareerControllerTest, TheCareersVoiceOverPlugInsJoinWhileItLives) {
  EXPECT_EQ(m_menuSide->voiceOver.GetPluginCount(), 3);
  EXPECT_NE(KIV::MetadataRegistry::GetEntry(VoiceOverPlugin::CareerVoiceOverPlugin::kEntryName), nullptr);
  ASSERT_NO_FATAL_FAILURE(StartCareerAndSeason());
  m_menuSide->voiceOver.FillPlugins();
  EXPECT_FALSE(m_menuSide->voiceOverData.m_CareerVoiceOverData.IsSeasonLastEvent) << "two events remain";
  m_career.reset();
  EXPECT_EQ(m_menuSide->voiceOver.GetPluginCount(), 0);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(VoiceOverPlugin::CareerVoiceOverPlugin::kEntryName), nullptr);
}

// The main menu's statistics count the career's answers while the career lives, and forget its
// modules when it goes; the profile module is told the career's rider.
TEST_F(CareerControllerTest, TheStatisticsAndTheProfileModuleKnowTheCareerWhileItLives) {
  GameStatsModule& stats = m_menuSide->stats;
  EXPECT_TRUE(stats.IsCareerStepActive());
  EXPECT_EQ(m_menuSide->profileModule.GetSlotId(0), m_menuSide->profile.GetCustomPilot().GetId());
  EXPECT_FALSE(m_menuSide->profileModule.GetSlotId(0).IsEmpty());
  ASSERT_NO_FATAL_FAILURE(StartCareerAndSeason());
  const ZEPHStats::CareerStats& career = m_menuSide->statistics.m_oSinglePlayerStats.m_oCareerStats;
  const auto objectives = [&career] {
    return std::vector<int>{career.m_uiRaceObjectiveWon, career.m_uiRaceObjectiveLost, career.m_uiSpecialOpponentWon,
                            career.m_uiSpecialOpponentLost};
  };
  // Before the player's first weekend the season has not started: no objective is at stake yet.
  stats.UpdateCareerStats();
  EXPECT_EQ(objectives(), std::vector<int>(4, 0));
  // His opening weekend raced and rewarded: its two objectives count, met or missed as the rewards
  // found them.
  EXPECT_EQ(Handle("START_CAREER_RACE"), (Labels{"GoToCareerRaceStarted"}));
  Config().SkipAllSessions();
  EXPECT_EQ(Return("FromRace"), (Labels{"GoToEventEnd"}));
  ICareerRewardsModule& rewards = *FindModuleOf<ICareerRewardsModule>(m_career.get());
  rewards.ComputeRewards();
  stats.UpdateCareerStats();
  const bool met = rewards.IsTeamObjectiveAchieved();
  const bool beaten = rewards.HasBeatenSpecialOpponent();
  EXPECT_EQ(objectives(), (std::vector<int>{met, !met, beaten, !beaten}));
  EXPECT_EQ(career.m_uiSeasonsEnded + career.m_uiTeamChanges, 0);
  m_career.reset();
  EXPECT_FALSE(stats.IsCareerStepActive());
  stats.UpdateCareerStats();
  EXPECT_EQ(objectives(), (std::vector<int>{met, !met, beaten, !beaten})) << "the career was left";
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(CareerRewardsModule::kOutcomeEntry), nullptr) << "nor is its outcome read";
}

TEST_F(CareerControllerTest, ACareerResetAskedInTheOptionsIsClearedAndStartsANewCareer) {
  m_menuSide->profile.NeedCareerReset = true;
  EXPECT_EQ(Handle("NEW_LOAD_CHECK"), (Labels{"GoToStartNewCareer"}));
  EXPECT_FALSE(m_menuSide->profile.NeedCareerReset);
}

// A season never started, or one whose record the table no longer holds, has no event to go to:
// the advance stops at once, the season neither ended nor moved.
TEST_F(CareerControllerTest, AnAdvanceWithoutAPlayableSeasonStops) {
  EXPECT_EQ(Handle("GO_TO_NEXT_CAREER_SEASON_EVENT"), (Labels{"GoToNextSeasonEvent"}));
  EXPECT_EQ(m_menu.Get("IsSeasonEnded"), 0);
  EXPECT_EQ(Config().m_oCareerSeason.m_eState, CareerSeason::eNone);
  Config().m_oCareerSeason.m_oCareerSeasonId = CObjectId("CS_GONE");
  Config().m_oCareerSeason.m_eState = CareerSeason::eInProgress;
  EXPECT_EQ(Handle("GO_TO_NEXT_CAREER_SEASON_EVENT"), (Labels{"GoToNextSeasonEvent"}));
  EXPECT_EQ(m_menu.Get("IsSeasonEnded"), 0);
  EXPECT_EQ(Config().m_oCareerSeason.m_iCurrentCareerEventIndex, -1);
  EXPECT_EQ(Config().m_oCareerPlayerData.m_uiCompletedSeasonCount, 0u);
}

TEST_F(CareerControllerTest, ASessionWithoutARaceTransitionLeavesOnlyTheCareerSuffix) {
  FSMText64 out;
  EXPECT_TRUE(m_career->HandleMenuLabel("EXIT_TO_RACE", out));
  EXPECT_STREQ(out.c_str(), "_CAREER");
  EXPECT_EQ(m_menu.Get("IsGPLastRace"), 1) << "no weekend runs";
}

// A season record whose events after the player's all belong to the other category: one advance
// runs each of them without him and ends the season.
class CareerOtherCategoryTest : public CareerControllerTest {
 protected:
  void EditDatabase() override {
    Replace("Career/DB_CareerSeasons.xml",
            "<CareerEventsList Weekend_Key=\"WE_SAMPLETRACK\"><CareerTransferWindow_Key>TW_ROOKIE"
            "</CareerTransferWindow_Key></CareerEventsList>",
            "");
    Replace("Career/DB_CareerSeasons.xml", "<CareerEventsList Weekend_Key=\"WE_ALDORIA\"/>",
            "<CareerEventsList Weekend_Key=\"WE_SAMPLETRACK\"/><CareerEventsList Weekend_Key=\"WE_ALDORIA\"/>");
  }
};

TEST_F(CareerOtherCategoryTest, OneAdvanceRunsTheOtherCategorysEventsAndEndsTheSeason) {
  ASSERT_NO_FATAL_FAILURE(StartCareerAndSeason());
  EXPECT_EQ(Config().m_oCareerSeason.m_iCurrentCareerEventIndex, 0);
  EXPECT_EQ(WeekendsPlayed(kMX1), 0);
  Handle("START_CAREER_RACE");
  Config().SkipAllSessions();
  EXPECT_EQ(Return("FromRace"), (Labels{"GoToEventEnd"}));
  EXPECT_EQ(m_menu.Get("IsLastSeasonEvent"), 0) << "two events of the other category remain";
  EXPECT_EQ(m_menu.Get("IsFirstDebutSeasonEventEnded"), 1);
  EXPECT_EQ(Handle("GO_TO_NEXT_CAREER_SEASON_EVENT"), (Labels{"GoToNextSeasonEvent"}));
  EXPECT_EQ(WeekendsPlayed(kMX1), 2);
  EXPECT_EQ(m_menu.Get("IsSeasonEnded"), 1);
  EXPECT_EQ(Config().m_oCareerPlayerData.m_uiCompletedSeasonCount, 1u);
}

// A career that has outlived the seasons table (the sample's two records) plays its last record again.
class CareerLongTest : public CareerControllerTest {};

TEST_F(CareerLongTest, ASeasonPastTheTableTakesItsLastRecord) {
  struct Row {
    KIV::uint32 completed;
    const char* season;
  };
  for (const Row& row : {Row{0, "CS_FIRST"}, Row{1, "CS_SECOND"}, Row{2, "CS_SECOND"}, Row{7, "CS_SECOND"}}) {
    Config().m_oCareerPlayerData.m_uiCompletedSeasonCount = row.completed;
    EXPECT_EQ(Handle("START_NEW_SEASON"), (Labels{"GoToSeasonStarted"})) << row.completed;
    EXPECT_EQ(Config().m_oCareerSeason.m_oCareerSeasonId, CObjectId(row.season)) << row.completed;
    EXPECT_EQ(m_menu.Get("IsDebutSeason"), row.completed == 0 ? 1 : 0) << row.completed;
  }
}

}  // namespace
