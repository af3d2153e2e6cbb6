// The career's flow states and voice-over plug-in over a new career of the sample tables, its modules
// registered with a controller as the career's controller registers them and its weekends played by
// skipping the player's sessions: the week's states run by a menu machine the way the career scripts
// chain them (made by the director's own registrations), the rewards' modes, the transfer window's
// labels, the text-news facts of the last event and the order of the content and the first-win flags,
// and the voice-over's season facts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/director/GDController.h"
#include "career/CareerConfig.h"
#include "career/CareerMagazineModule.h"
#include "career/CareerMailsModule.h"
#include "career/CareerMetadataOwner.h"
#include "career/CareerRewardsModule.h"
#include "career/CareerRewardsState.h"
#include "career/CareerSocialNetworkModule.h"
#include "career/CareerTeamOffersGenerationState.h"
#include "career/CareerTeamsModule.h"
#include "career/CareerTextNewsGenerationState.h"
#include "career/CareerVoiceOverPlugin.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "gamedata/profile/VoiceOverData.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Singleton.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"

namespace career_flow_states_tests {

using careerplay::kMX1;
using TextNews::CareerMetadataOwner;

const CObjectId kNotValid("NotValidData");

// The magazine as the career has it, noting the first-win flags it sees when it is made.
class WatchedMagazine : public CareerMagazineModule {
 public:
  void GenerateMagazine() override {
    ++generated;
    if (facts != nullptr) sawFirstWin = facts->m_bMX1FirstWinAlreadyReached || facts->m_bMX2FirstWinAlreadyReached;
    CareerMagazineModule::GenerateMagazine();
  }
  const CareerMetadataOwner* facts = nullptr;
  int generated = 0;
  bool sawFirstWin = false;
};

// A new career (the starting reputation; the player in TEAM_VORTA, MX1: the sample season is MX1's)
// with every module of the week registered as the career's controller registers them.
struct WeekCareer : careerplay::CareerBase {
  DefaultTextNewsManagerModule news;
  CareerTeamsModule teams;
  CareerRewardsModule rewards;
  DefaultPlayerChoicesModule choices{&config.m_oPlayerChoices};
  WatchedMagazine magazine;
  CareerMailsModule mails;
  CareerSocialNetworkModule social;

  WeekCareer() {
    teams.Bind(&config.m_oCareerTeamsData);
    magazine.SetData(&config.m_oCareerMagazineData, &config.GetTextNews());
    magazine.facts = &config.GetTextNews();
    mails.SetData(&config.m_oCareerMailsData);
    social.Bind(&config.m_oCareerSocialNetworkData, &config.GetTextNews());
    Start({&news, &queries, &season, &teams, &rewards, &profileModule, &participants, &results, &choices, &magazine,
           &mails, &social},
          [this] {
            news.Initialise(config.GetTextNewsProxy());
            choices.SetGameMode(CObjectId("Career"));
            config.m_oCareerPlayerData.ResetForNewCareer();
          },
          0, "TEAM_VORTA");
    profileModule.SetRiderName(u"Ada");
    profileModule.SetRiderSurname(u"Brenner");
  }
  ~WeekCareer() { news.Shutdown(); }

  // The season started and its first `events` player weekends played and booked.
  void PlayWeekends(int events) {
    ASSERT_TRUE(StartSeason());
    for (int i = 0; i < events; ++i) ASSERT_NO_FATAL_FAILURE(PlayNextWeekend());
  }
};

// The first weekend booked as the player's win, the way the season module books a place: the skipped
// sessions leave him last, without a time.
void WinFirstWeekend(WeekCareer& career) {
  GameData::CareerSeasonEventInfo* entry =
      career.season.FindEventInfo(DB::GetCareerSeasonItemId(career.season.GetSeasonId(), 0));
  ASSERT_NE(entry, nullptr);
  entry->m_uiPlayerWeekendPos = 0;
}

// The labels a state hands its machine.
struct Labels : public IFSMTransitionHandler {
  std::vector<std::string> raised;
  void PostLabel(const char* label) override { raised.emplace_back(std::string("posted ") + label); }
  void ProcessLabel(const char* label) override { raised.emplace_back(label); }
  void SendAction(const char*) override {}
};

// One entry of the state, as a machine enters it; the labels it raised.
template <class State>
std::vector<std::string> Enter(State& state) {
  Labels* labels = static_cast<Labels*>(state.GetLabelHandler());
  labels->raised.clear();
  state.OnEnter();
  return labels->raised;
}

// The menu machines of the tests read from text XML, the career's states made by the director's
// registrations.
class CareerFlowStatesTest : public careerplay::CareerPlayTest {
 protected:
  // Every place of the field earns a little at a weekend, so that the back of the field the skipped
  // weekends leave the player in is rewarded too.
  void EditDatabase() override {
    careerplay::CareerPlayTest::EditDatabase();
    std::string places;
    for (int place = 6; place <= 40; ++place) {
      places += "<CareerPositionToRewardItems Position=\"" + std::to_string(place) + "\" Reward=\"10\"/>";
    }
    Replace("Career/DB_CareerWeekendPositionRewards.xml", "<CareerPositionToRewardItems Position=\"5\" Reward=\"50\"/>",
            "<CareerPositionToRewardItems Position=\"5\" Reward=\"50\"/>" + places);
  }
  void SetUp() override {
    careerplay::CareerPlayTest::SetUp();
    std::filesystem::create_directories("fsm");
    std::ofstream("fsm/List.xml") << "<DescriptorList><Descriptor file=\"fsm/Career.xml\"/></DescriptorList>";
    // The week after a weekend as the career scripts chain it.
    std::ofstream("fsm/Career.xml")
        << "<Descriptors><FSM Type=\"MenuFSM\" Name=\"CareerWeek\"><Property Name=\"EntryPoint\" Value=\"Rewards\"/>"
           "<State Type=\"CareerRewardsState\" Name=\"Rewards\"><Transition Value=\"PROCEED,News\"/></State>"
           "<State Type=\"CareerTextNewsGenerationState\" Name=\"News\"><AfterLoad Value=\"true\"/>"
           "<Transition Value=\"PROCEED,Offers\"/></State>"
           "<State Type=\"CareerTeamOffersGenerationState\" Name=\"Offers\">"
           "<Transition Value=\"ANY_OFFER,OffersPage\"/><Transition Value=\"NO_OFFER,Motorhome\"/></State>"
           "<State Type=\"DefaultState\" Name=\"OffersPage\"/><State Type=\"DefaultState\" Name=\"Motorhome\"/>"
           "</FSM>"
           "<FSM Type=\"MenuFSM\" Name=\"Properties\"><Property Name=\"EntryPoint\" Value=\"Window\"/>"
           "<State Type=\"CareerRewardsState\" Name=\"Calculate\"><Mode Value=\"CALCULATE_REWARDS\"/></State>"
           "<State Type=\"CareerTeamOffersGenerationState\" Name=\"Window\"><TransferWindow Value=\"TW_MIDSEASON\"/>"
           "<WaitFrames Value=\"2\"/><Transition Value=\"ANY_OFFER,OffersPage\"/></State>"
           "<State Type=\"DefaultState\" Name=\"OffersPage\"/>"
           "<State Type=\"CareerTextNewsGenerationState\" Name=\"NewsOnly\"/>"
           "</FSM></Descriptors>";
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    MenuFSM::RegisterStateProperties();
    CGDController director;
    director.RegisterCareerStates();
    ASSERT_TRUE(CFSMFactory::GetInstance()->LoadDescriptorList("fsm/List.xml"));
  }
  void TearDown() override {
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    careerplay::CareerPlayTest::TearDown();
  }
  static MenuFSM* Build(const char* name, CMacroController* controller) {
    CFSMFactory* factory = CFSMFactory::GetInstance();
    return factory->CreateMenuFSM(factory->FindFSM(name), controller, nullptr);
  }
  // The machine's current state after the updates.
  static std::string Run(MenuFSM* machine, int updates) {
    for (int i = 0; i < updates; ++i) machine->Update(1.0f / 30.0f);
    const State* current = machine->GetCurrentState();
    return current != nullptr ? current->GetName() : "-";
  }
};

// ---- the week through the machine

TEST_F(CareerFlowStatesTest, TheWeeksStatesBookTheRewardsWriteTheNewsAndOpenTheWindowOfItsEvent) {
  struct Case {
    const char* what;
    int weekends;
    const char* weekend;
    int eventIndex;
    bool window;
    const char* reached;
  };
  // The sample season's window opens after its last event, the player's second weekend (the MX2
  // weekend between them is not his).
  const Case cases[] = {{"after the first weekend", 1, "WE_ALDORIA", 0, false, "Motorhome"},
                        {"after the window's weekend", 2, "WE_BRENNLAND", 2, true, "OffersPage"}};
  for (const Case& c : cases) {
    WeekCareer career;
    ASSERT_NO_FATAL_FAILURE(career.PlayWeekends(c.weekends)) << c.what;
    const KIV::uint32 before = career.season.GetReputation();
    MenuFSM* machine = Build("CareerWeek", &career.controller);
    ASSERT_NE(machine, nullptr);
    machine->Start(CObjectId());
    EXPECT_EQ(Run(machine, 12), c.reached) << c.what;

    // The rewards were computed and added.
    EXPECT_EQ(career.rewards.GetReputationBefore(), before) << c.what;
    EXPECT_NE(career.rewards.GetTotalReward(), 0) << c.what;
    EXPECT_EQ(career.season.GetReputation(), before + static_cast<KIV::uint32>(career.rewards.GetTotalReward()))
        << c.what;
    // The facts of the weekend just played.
    const CareerMetadataOwner& facts = career.config.GetTextNews();
    EXPECT_EQ(facts.m_iPreviousAvailableEventIndex, c.eventIndex) << c.what;
    EXPECT_EQ(facts.m_oLastRacedWeekendId, CObjectId(c.weekend)) << c.what;
    EXPECT_EQ(facts.m_oCurrentWeekendId, CObjectId(c.weekend)) << c.what;
    EXPECT_EQ(facts.m_oLastRacedEventCategoryId, kMX1) << c.what;
    EXPECT_EQ(facts.m_oCurrentCategoryId, kMX1) << c.what;
    EXPECT_EQ(facts.m_oLastRacedEventTrackId, DB::GetWeekendTrackId(CObjectId(c.weekend))) << c.what;
    EXPECT_NE(facts.m_oLastRacedEventTrackId, kNotValid) << c.what;
    EXPECT_TRUE(facts.m_bIsDebutSeason) << c.what;
    EXPECT_FALSE(facts.m_bIsSeasonEnded) << c.what << ": until the season moves past its last event";
    EXPECT_EQ(facts.m_bRaceBeforeTransferWindow, c.window) << c.what;
    EXPECT_EQ(facts.m_iUnlockedTeamCount, career.teams.GetOffers().Count()) << c.what;
    EXPECT_EQ(career.teams.GetOffers().IsEmpty(), !c.window) << c.what << ": offers only in the window";
    // The player's place in the standings after the weekend, the final one at the season's end.
    KIV::uint32 place = 0;
    ASSERT_TRUE(career.queries.FindChampionshipPositionOfRider(place, careerplay::kPlayerRider, kMX1, c.eventIndex));
    EXPECT_EQ(facts.m_iCurrentChampPosition, static_cast<KIV::int32>(place)) << c.what;
    EXPECT_EQ(facts.m_iFinalChampPosition, -1) << c.what;
    const GameData::CareerSeasonEventInfo* entry = career.season.FindEventInfo(CObjectId(c.weekend));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(facts.m_uiLastRacedWeekendPoints,
              career.queries.GetWeekendPointsAt(kMX1, static_cast<int>(entry->m_uiPlayerWeekendPos), c.eventIndex))
        << c.what;
    // The week's content, each telling the player there is something new.
    EXPECT_EQ(career.magazine.generated, 1) << c.what;
    EXPECT_STRNE(career.magazine.GetCoverImage(), "") << c.what;
    EXPECT_GT(career.mails.GetMailCount(), 0u) << c.what;
    EXPECT_TRUE(career.mails.HasNotification()) << c.what;
    EXPECT_GT(career.social.GetFeedCount(), 0u) << c.what;
    EXPECT_TRUE(career.social.HasNotification()) << c.what;
    auto* news = dynamic_cast<CareerTextNewsGenerationState*>(machine->FindState("News"));
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(news->GetAfterLoad()) << "stored from the script";
    EXPECT_EQ(news->GetTextNews(), &career.config.GetTextNews());
    MemDelete(machine);

    if (c.window) {
      // Past the last event the season has ended: the place is the final one.
      EXPECT_NE(career.config.AdvanceSeason(), GameData::CareerSeason::eInProgress);
      Labels labels;
      CareerTextNewsGenerationState after(&labels, "News", &career.controller);
      Enter(after);
      EXPECT_TRUE(facts.m_bIsSeasonEnded);
      EXPECT_EQ(facts.m_iFinalChampPosition, static_cast<KIV::int32>(place));
    }
  }
}

// ---- rewards

TEST_F(CareerFlowStatesTest, TheRewardsModeComputesAppliesBothOrNothing) {
  WeekCareer career;
  ASSERT_NO_FATAL_FAILURE(career.PlayWeekends(1));
  Labels labels;
  CareerRewardsState state(&labels, "Rewards", &career.controller);
  EXPECT_EQ(state.GetMode(), CObjectId("CALCULATE_AND_APPLY"));

  const KIV::uint32 start = career.season.GetReputation();
  state.SetMode(CObjectId("CALCULATE_REWARDS"));
  EXPECT_EQ(Enter(state), std::vector<std::string>{"PROCEED"});
  const KIV::int32 total = career.rewards.GetTotalReward();
  ASSERT_NE(total, 0) << "the sample weekend earns or costs reputation";
  EXPECT_EQ(career.season.GetReputation(), start) << "computed, not applied";
  const KIV::uint32 applied = start + static_cast<KIV::uint32>(total);

  // Applying adds what the last computation left; an unknown mode only proceeds.
  for (const char* mode : {"APPLY_REWARDS", "NO_SUCH_MODE", ""}) {
    state.SetMode(CObjectId(mode));
    EXPECT_EQ(Enter(state), std::vector<std::string>{"PROCEED"}) << mode;
    EXPECT_EQ(career.season.GetReputation(), applied) << mode;
    EXPECT_EQ(career.rewards.GetTotalReward(), total) << mode;
  }
  // Both: computed again from the reputation of now, then added to it.
  state.SetMode(CObjectId("CALCULATE_AND_APPLY"));
  EXPECT_EQ(Enter(state), std::vector<std::string>{"PROCEED"});
  EXPECT_EQ(career.rewards.GetReputationBefore(), applied);
  EXPECT_EQ(career.season.GetReputation(), applied + static_cast<KIV::uint32>(career.rewards.GetTotalReward()));

  // Through the script's property; outside a career the state only proceeds.
  MenuFSM* machine = Build("Properties", &career.controller);
  ASSERT_NE(machine, nullptr);
  auto* calculate = dynamic_cast<CareerRewardsState*>(machine->FindState("Calculate"));
  ASSERT_NE(calculate, nullptr);
  EXPECT_EQ(calculate->GetMode(), CObjectId("CALCULATE_REWARDS"));
  MemDelete(machine);
  CMacroController empty(nullptr);
  CareerRewardsState alone(&labels, "Alone", &empty);
  EXPECT_EQ(Enter(alone), std::vector<std::string>{"PROCEED"});
}

// ---- the transfer window

TEST_F(CareerFlowStatesTest, TheOffersStateSaysAnyOfferOnlyWhenTheWindowGaveOne) {
  struct Case {
    const char* what;
    int weekends;
    const char* window;  // the state's property; empty: none
    bool teams;          // the teams module registered
    std::vector<std::string> labels;
    bool generated;
  };
  const std::vector<std::string> any = {"ANY_OFFER", "PROCEED"};
  const std::vector<std::string> none = {"NO_OFFER", "PROCEED"};
  const Case cases[] = {
      {"outside a window event without a property", 1, "", true, none, false},
      {"the current event's window", 2, "", true, any, true},
      {"the property opens its window at any event", 1, "TW_MIDSEASON", true, any, true},
      {"the property replaces the event's window: one that offers nothing", 2, "NO_SUCH_WINDOW", true, none, false},
      {"no teams module", 2, "", false, none, false},
  };
  for (const Case& c : cases) {
    WeekCareer career;
    ASSERT_NO_FATAL_FAILURE(career.PlayWeekends(c.weekends)) << c.what;
    if (!c.teams) career.controller.RemoveModule(&career.teams);
    Labels labels;
    CareerTeamOffersGenerationState state(&labels, "Offers", &career.controller);
    state.SetTransferWindow(CObjectId(c.window));
    EXPECT_EQ(Enter(state), c.labels) << c.what;
    EXPECT_EQ(!career.teams.GetOffers().IsEmpty(), c.generated) << c.what;
  }
}

TEST_F(CareerFlowStatesTest, AWaitingOffersStateOpensTheWindowWhenItLeaves) {
  WeekCareer career;
  ASSERT_NO_FATAL_FAILURE(career.PlayWeekends(1));
  MenuFSM* machine = Build("Properties", &career.controller);
  ASSERT_NE(machine, nullptr);
  auto* window = dynamic_cast<CareerTeamOffersGenerationState*>(machine->FindState("Window"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTransferWindow(), CObjectId("TW_MIDSEASON"));
  machine->Start(CObjectId());
  EXPECT_EQ(Run(machine, 1), "Window");
  EXPECT_TRUE(career.teams.GetOffers().IsEmpty()) << "nothing before its frames are over";
  EXPECT_EQ(Run(machine, 5), "OffersPage");
  EXPECT_FALSE(career.teams.GetOffers().IsEmpty());
  MemDelete(machine);
}

// ---- the text-news facts

TEST_F(CareerFlowStatesTest, BeforeTheFirstWeekendEndsTheLastEventsFactsKeepTheirResetValues) {
  WeekCareer career;
  ASSERT_TRUE(career.StartSeason());
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_TRUE(career.season.AddCurrentEventInfo());
  CareerMetadataOwner& facts = career.config.GetTextNews();
  facts.m_bLastRacedEventRaceOneWon = true;  // from an earlier run
  facts.m_uiLastRacedWeekendPoints = 40;
  Labels labels;
  CareerTextNewsGenerationState state(&labels, "News", &career.controller);
  EXPECT_EQ(Enter(state), std::vector<std::string>{"PROCEED"});
  EXPECT_EQ(facts.m_iPreviousAvailableEventIndex, -1);
  for (const CObjectId* id : {&facts.m_oLastRacedWeekendId, &facts.m_oLastRacedEventCategoryId,
                              &facts.m_oLastRacedEventTrackId, &facts.m_oMX1ChampWinnerId,
                              &facts.m_oMX2ChampWinnerId}) {
    EXPECT_EQ(*id, kNotValid);
  }
  EXPECT_EQ(facts.m_oCurrentWeekendId, CObjectId("WE_ALDORIA"));
  EXPECT_EQ(facts.m_oCurrentCategoryId, kMX1);
  EXPECT_EQ(facts.m_uiLastRacedWeekendPoints, 0u);
  EXPECT_FALSE(facts.m_bLastRacedEventRaceOneWon);
  EXPECT_FALSE(facts.m_bLastMX1GPWonByPlayer);
  EXPECT_FALSE(facts.m_bIsMX1ChampMathWon);
  EXPECT_FALSE(facts.m_bShortGapFromPrevious);
  EXPECT_FALSE(facts.m_bShortGapFromNext);
  EXPECT_TRUE(facts.m_bTutorialAvailable);
  EXPECT_FALSE(facts.m_bIsChampAlreadyWon);
}

TEST_F(CareerFlowStatesTest, ATitleFightIsALeadOfTwoToFortyNinePoints) {
  struct Case {
    KIV::uint32 leader, second;
    bool fight;
  };
  const Case cases[] = {{100, 99, false}, {100, 98, true}, {100, 51, true}, {100, 50, false}, {100, 100, false}};
  for (const Case& c : cases) {
    WeekCareer career;
    ASSERT_TRUE(career.StartSeason());
    ASSERT_TRUE(career.NextPlayerEvent());
    ASSERT_TRUE(career.season.AddCurrentEventInfo());
    // Before any event ended the standings of now count: the player second.
    GameData::EventResult& standings = career.Standings(kMX1);
    standings.ResetItems();
    ASSERT_TRUE(standings.AddParticipant(careerplay::Rider("PIL_01")));
    ASSERT_TRUE(standings.AddParticipant(careerplay::Player()));
    ASSERT_TRUE(standings.AddParticipant(careerplay::Rider("PIL_02")));
    standings.GetChampItem(0)->ChampPoints = c.leader;
    standings.GetChampItem(1)->ChampPoints = c.second;
    standings.GetChampItem(2)->ChampPoints = 0;
    Labels labels;
    CareerTextNewsGenerationState state(&labels, "News", &career.controller);
    Enter(state);
    const CareerMetadataOwner& facts = career.config.GetTextNews();
    EXPECT_EQ(facts.m_bChampionshipFight, c.fight) << c.leader << "-" << c.second;
    EXPECT_EQ(facts.m_iCurrentChampPosition, 1) << c.leader << "-" << c.second;
  }
}

TEST(CareerTextNewsGapTest, AShortGapIsAFinishWithinTwoSecondsOfTheRiderAhead) {
  struct Case {
    float ahead, behind;
    bool shortGap;
  };
  const Case cases[] = {
      {90.0f, 91.5f, true},  {90.0f, 92.0f, true},   {90.0f, 92.5f, false}, {90.0f, 90.0f, true},
      {90.0f, -1.0f, false},  // no finish behind
      {-1.0f, 95.0f, false},  // none ahead with a time
      {90.0f, 0.0f, false},   // nobody behind
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CareerTextNewsGenerationState::IsShortGap(c.ahead, c.behind), c.shortGap) << c.ahead << " " << c.behind;
  }
}

TEST_F(CareerFlowStatesTest, APlayerWithoutARaceTwoTimeHasNoShortGap) {
  WeekCareer career;
  ASSERT_NO_FATAL_FAILURE(career.PlayWeekends(1));
  const ClassID& race2 = GameData::ContainerClass::Race2Container;
  KIV::uint32 p = 0;
  ASSERT_TRUE(career.queries.FindSessionPositionOfRider(p, careerplay::kPlayerRider, kMX1, race2));
  ASSERT_GT(p, 0u);
  // The skipped race gives him no time; the rider ahead has one.
  ASSERT_LT(career.queries.GetSessionTimeAt(kMX1, static_cast<int>(p), race2), 0.0f);
  ASSERT_GT(career.queries.GetSessionTimeAt(kMX1, static_cast<int>(p) - 1, race2), 0.0f);
  Labels labels;
  CareerTextNewsGenerationState state(&labels, "News", &career.controller);
  Enter(state);
  EXPECT_FALSE(career.config.GetTextNews().m_bShortGapFromPrevious);
  EXPECT_FALSE(career.config.GetTextNews().m_bShortGapFromNext);
}

// ---- the first Grand Prix win

TEST_F(CareerFlowStatesTest, TheContentOfAFirstWinsWeekSeesItAsTheFirstAndTheFlagStaysSetAfterwards) {
  WeekCareer career;
  ASSERT_NO_FATAL_FAILURE(career.PlayWeekends(1));
  ASSERT_NO_FATAL_FAILURE(WinFirstWeekend(career));
  CareerMetadataOwner& facts = career.config.GetTextNews();
  ASSERT_FALSE(facts.m_bMX1FirstWinAlreadyReached);
  Labels labels;
  CareerTextNewsGenerationState state(&labels, "News", &career.controller);
  Enter(state);
  EXPECT_TRUE(facts.m_bLastMX1GPWonByPlayer);
  EXPECT_FALSE(facts.m_bLastMX2GPWonByPlayer);
  EXPECT_EQ(career.magazine.generated, 1);
  EXPECT_FALSE(career.magazine.sawFirstWin) << "the week of the first win is told as the first";
  EXPECT_TRUE(facts.m_bMX1FirstWinAlreadyReached);
  EXPECT_FALSE(facts.m_bMX2FirstWinAlreadyReached);

  // The next week was not won: the flag is kept, and the content sees it.
  ASSERT_NO_FATAL_FAILURE(career.PlayNextWeekend());
  Enter(state);
  EXPECT_FALSE(facts.m_bLastMX1GPWonByPlayer);
  EXPECT_TRUE(career.magazine.sawFirstWin);
  EXPECT_TRUE(facts.m_bMX1FirstWinAlreadyReached);
}

// ---- the voice-over

TEST_F(CareerFlowStatesTest, TheVoiceOverKnowsWhenTheSeasonsLastEventIsTheOneToCome) {
  WeekCareer career;
  GameData::VoiceOverData data;
  VoiceOverModule voiceOver(&data);
  VoiceOverPlugin::CareerVoiceOverPlugin plugin;
  voiceOver.AddPlugin(&plugin);
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.Career");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, &data.m_CareerVoiceOverData);
  EXPECT_EQ(entry->m_pClass, GameData::CareerVoiceOverData::GetMetadata());
  // What a line's condition reads.
  auto lastEvent = [] {
    const KIV::MetadataQuery query("VoiceOverMetaData.Career/IsSeasonLastEvent", nullptr);
    KIV::MetadataQueryResult result;
    return query.Execute(result) && result.GetResult(0) != nullptr ? *static_cast<bool*>(result.GetResult(0)) : false;
  };
  data.m_CareerVoiceOverData.IsSeasonLastEvent = true;
  voiceOver.FillPlugins();
  EXPECT_TRUE(lastEvent()) << "without the queries module the facts stay";

  plugin.SetDynamicQueries(&career.queries);
  ASSERT_TRUE(career.StartSeason());
  struct Step {
    const char* what;
    std::function<void()> step;
    bool last;
  };
  const auto start = [&] {
    ASSERT_TRUE(career.NextPlayerEvent());
    ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  };
  const auto book = [&] { career.season.CompleteCurrentEventInfo(true); };
  const Step steps[] = {{"the first weekend running", start, false},
                        {"the first weekend booked: two events left", book, false},
                        {"the last weekend running", start, true},
                        {"the last weekend booked: none left", book, false}};
  for (const Step& s : steps) {
    ASSERT_NO_FATAL_FAILURE(s.step()) << s.what;
    voiceOver.FillPlugins();
    EXPECT_EQ(lastEvent(), s.last) << s.what;
  }

  // Leaving the career takes the record away and clears it.
  data.m_CareerVoiceOverData.IsPostRaceMotorHome = true;
  data.m_CareerVoiceOverData.IsSeasonLastEvent = true;
  voiceOver.RemovePlugin(&plugin);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.Career"), nullptr);
  EXPECT_FALSE(data.m_CareerVoiceOverData.IsPostRaceMotorHome);
  EXPECT_FALSE(data.m_CareerVoiceOverData.IsSeasonLastEvent);
}

}  // namespace career_flow_states_tests
