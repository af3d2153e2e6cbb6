// The career's pages over a career its own controller started on the sample database: the new
// career's season and first event, raced by skipping its sessions, then the event's week run by the
// career's own states. The data views have the shapes the pages' descriptors give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "career/CareerMacroController.h"
#include "career/CareerRewardsState.h"
#include "career/CareerTeamOffersGenerationState.h"
#include "career/CareerTextNewsGenerationState.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/cheats/Cheats.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/PackageRecords.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/profile/VoiceOverData.h"
#include "modules/MenuCheatModule.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "screens/career/CareerMailsController.h"
#include "screens/career/CareerPageSupport.h"
#include "screens/career/CareerTeamInterestController.h"
#include "screens/career/CareerTeamOffersController.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "db/records/CareerRecords.h"
#include "db/records/KitRecords.h"
#include "screens/career/CareerTVInfoController.h"
#include "screens/career/CareerTVInfoListController.h"
#include "screens/tests/PageTestSupport.h"
#include "widgets/controls/List.h"
#include "widgets/views/ViewActions.h"

namespace {

using pagetest::ValueAt;
using Text = TextLib::TextEntry;
using String = KIV::TString<char>;

// What the main menu hands the career in its package, as the career's own tests give it.
struct MenuSide {
  // Members are built in the order they are declared, so options, profile and voiceOverData stand
  // above the modules that take their addresses. A module moved above its data would be handed the
  // address of an object not built yet.
  CMacroController controller{nullptr};
  GameData::Options options;
  GameData::MyZEProfileData profile;
  GameData::PlayerChoice menuChoice;
  MyZEProfileModule profileModule{&profile};
  DefaultOptionsModule optionsModule{&options};
  flowtest::FakeResources resources;
  GameData::VoiceOverData voiceOverData;
  VoiceOverModule voiceOver{&voiceOverData};
  DynamicMetadataClass package{"MainMenuPackage"};

  // Plays the menu's part in three steps: the modules join a controller of their own, the package
  // gets its records, and the profile's pilot list is registered with the rider lookups. The
  // package declares its records first, is then allocated, and is filled last. Each name stored
  // further down matches a declared one with the same type.
  MenuSide() {
    controller.AddModule(&profileModule);
    controller.AddModule(&optionsModule);
    controller.AddModule(&resources);
    controller.AddModule(&voiceOver);
    DeclarePackageRecord(&package, "Options", GameData::Options::GetMetadata());
    DeclarePackageRecord(&package, "PlayerChoice", GameData::PlayerChoice::GetMetadata());
    DeclarePackageRecord(&package, "MyZEProfileData", GameData::MyZEProfileData::GetMetadata());
    package.Allocate();
    StorePackageRecord(&package, "Options", &options);
    StorePackageRecord(&package, "PlayerChoice", &menuChoice);
    StorePackageRecord(&package, "MyZEProfileData", &profile);
    // The rider the profile keeps is found among the riders, as the main menu makes it.
    GameData::RegisterDynamicPilotArray(&profile.GetCustomPilotList());
  }
  // The registered list lies inside profile. A destructor's body runs before the members are
  // destroyed, so the registration is gone while the list still exists. It must name the same list
  // the constructor registered.
  ~MenuSide() { GameData::UnregisterDynamicPilotArray(&profile.GetCustomPilotList()); }
  // A copy would be wrong: its modules would still point at the data of the object copied from,
  // and both destructors would unregister pilot lists though one was registered. Declaring these
  // two also leaves the class without move operations.
  MenuSide(const MenuSide&) = delete;
  MenuSide& operator=(const MenuSide&) = delete;
};

// The requests a page sends its view.
class ViewRequests : public Widgets::IActionProvider {
 public:
  // Sets the handlers as soon as the object exists, so a page can use the provider at once. The
  // virtual call made here reaches this class's own RegisterActions, since a constructor does not
  // dispatch to a further derived class.
  ViewRequests() { RegisterActions(); }
  void RegisterActions() override {
    // A request carries a texture name and a flag that must be true. A wrong count ends just this
    // handler, because the fatal check returns from the lambda: the page runs on, and the load is
    // missing from directLoads. The name is copied into a std::string, so it outlives the
    // parameters.
    m_direct.handler = [this](const Parameters& p) {
      ASSERT_EQ(p.Count(), 2);
      directLoads.push_back(p[0].GetString().c_str());
      EXPECT_TRUE(p[1].GetBool());
    };
    m_reset.handler = [this](const Parameters&) { ++resets; };
  }
  // Returns references to members, so the provider must live as long as anything that keeps the
  // entry. An id other than the two known ones gets m_none, which is given no handler here.
  const ActionEntry& FindAction(const CObjectId& id) const override {
    if (id == Widgets::ViewActionId(Widgets::kDirectLoadTexture)) return m_direct;
    if (id == Widgets::ViewActionId(Widgets::kSetResetAllAction)) return m_reset;
    return m_none;
  }
  // Kept in the order the page asked, across all the pages a test opens. A test that compares the
  // whole list has to clear it first, as the pre-race test does.
  std::vector<std::string> directLoads;
  int resets = 0;

 private:
  ActionEntry m_direct, m_reset, m_none;
};

// The generation states need someone to send their labels to. Here they are run by hand through
// OnEnter, so the labels are dropped and no menu flow reacts to them.
struct StateLabels : public IFSMTransitionHandler {
  void PostLabel(const char*) override {}
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
};

// Each test starts from a career with its first season begun and no event raced by the player. A
// test adds the data views it wants to read, brings the career to the state it needs, opens a page
// with Open and compares what the page wrote with what the career's modules answer.
class CareerPagesTest : public careerplay::CareerPlayTest {
 protected:
  // The base goes first because the career runs on what it prepares. The rider's names are set
  // before the career starts, since the pages are later expected to show them, and both handlers
  // are in place before the first label is handled.
  void SetUp() override {
    careerplay::CareerPlayTest::SetUp();
    m_side = std::make_unique<MenuSide>();
    m_side->profileModule.SetRiderName(u"Ada");
    m_side->profileModule.SetRiderSurname(u"Brenner");
    m_side->profileModule.SetRiderNickname(u"Dust");
    // The career is given the address of the package inside m_side, so m_side is made first and
    // has to outlive the career.
    m_career = std::make_unique<CareerMacroController>(&m_side->package);
    m_career->SetLabelHandler(&m_menu);
    m_career->SetParameterHandler(&m_menu);
    Handle("START_NEW_CAREER");
    Handle("START_NEW_SEASON");
  }
  // Undoes SetUp backwards. The career goes before the menu side whose package it was given, then
  // the state machine factory, a singleton, is destroyed so that it does not carry over into the
  // next test, and the base closes last. Pages are local to the test bodies, so they are gone
  // before this runs.
  void TearDown() override {
    m_career.reset();
    m_side.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    careerplay::CareerPlayTest::TearDown();
  }
  // Sends the career a label as a menu would. The text the career hands back is discarded, as the
  // tests judge by the career's state and the pages.
  void Handle(const char* label) {
    FSMText64 out;
    m_career->HandleMenuLabel(label, out);
  }
  // The player's event raced (its sessions skipped), then its week as the career's menus run it.
  void RaceEventAndRunItsWeek() {
    // The order matters: the race is started, its sessions are skipped, and only then does the
    // career come back from it and send its return label. A fatal check in here ends just this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    Handle("START_CAREER_RACE");
    m_career->GetConfig().SkipAllSessions();
    m_career->OnReturnFromRace("FromRace");
    m_career->SendReturnLabel();
    ASSERT_TRUE(m_career->GetSeasonInfo().FindEventInfo(m_career->GetSeasonInfo().GetCurrentEventWeekendId())
                    ->m_bIsEventEnded);
    // The rewards are computed and the news state is entered after the event is known to have
    // ended. Afterwards the rewards page has its figures, and the mail, social network and
    // magazine pages have the week's content to show.
    Module<ICareerRewardsModule>()->ComputeRewards();
    StateLabels labels;
    CareerTextNewsGenerationState news(&labels, "News", m_career.get());
    news.OnEnter();
  }
  template <class Interface>
  Interface* Module() {
    // The interface cannot be deduced from an argument, so callers name it, as in
    // Module<ICareerMailsModule>(). The search covers the modules held by the career under test,
    // not the ones on the menu side's controller.
    return FindModuleOf<Interface>(m_career.get());
  }
  // Builds the named page over the career, connects it to the recorders and enters it, so the data
  // views are filled on return. The caller owns the page, and the tests close one by letting its
  // pointer go out of scope.
  pagetest::PagePtr Open(const char* className, const ViewParams* params = nullptr) {
    pagetest::PagePtr page = pagetest::MakePage(className, m_career.get(), &m_sink);
    // A fatal check is not possible in a function that returns a value, so a missing page is
    // reported with EXPECT and passed on as null.
    EXPECT_NE(page, nullptr) << className;
    if (page == nullptr) return page;
    // The view provider and the parameters come before OnEnter, because the page reads its
    // parameters and sends its first requests while entering. Added later, the texture loads the
    // pre-race test expects would be missed.
    page->AddViewProvider(CObjectId("CareerPage"), &m_requests);
    if (params != nullptr) page->SetParams(params);
    page->OnEnter();
    return page;
  }
  // Gives the string a player would read, where other checks compare a text's key. It suits texts
  // made at run time, such as names and numbers. Several tests also compare it with "<no text>",
  // so that two texts that are both empty of words cannot pass as equal.
  std::u16string ShownAt(Widgets::DataView::IModel* view, const char* path) { return Shown(ValueAt<Text>(view, path)); }

  flowtest::FakeMenu m_menu;
  std::unique_ptr<MenuSide> m_side;
  std::unique_ptr<CareerMacroController> m_career;
  pagetest::LabelSink m_sink;
  pagetest::DataViews m_views;
  ViewRequests m_requests;
};

// The season's start: the rider's recap and the season's objectives.
TEST_F(CareerPagesTest, TheSeasonsRecapShowsTheRiderHisTitleAndTheSeasonsObjectives) {
  // The views have to exist before the page opens, as it fills them on entry. The descriptor names
  // each field with its type, and square brackets make an array: "Images:[string]" is a list of
  // plain strings.
  Widgets::DataView::IModel* recap = m_views.Add(
      "CareerRecapDataView",
      "Name:text,Surname:text,Nickname:text,Fans:text,Skill:text,RiderImg:string,TeamLogo:string,Images:[string]");
  Widgets::DataView::IModel* objectives = m_views.Add("CareerObjRecapDV", "TeamObjective:text,SpecialOpponent:text");
  pagetest::PagePtr page = Open("CareerRecapController");
  pagetest::PagePtr objectivesPage = Open("CareerObjectivesRecapController");
  CareerSeasonInfoModule& season = m_career->GetSeasonInfo();

  EXPECT_EQ(ShownAt(recap, "Name"), u"Ada");
  EXPECT_EQ(ShownAt(recap, "Surname"), u"Brenner");
  EXPECT_EQ(ShownAt(recap, "Nickname"), u"Dust");
  const KIV::uint32 reputation = season.GetReputation();
  EXPECT_GT(reputation, 0u) << "a new career starts with its rider's reputation";
  // The page shows the number as text, so the expected value is its decimal digits widened one by
  // one to 16 bits: 200 becomes u"200". This works because digits are plain ASCII.
  const std::string fans = std::to_string(reputation);
  EXPECT_EQ(ShownAt(recap, "Fans"), std::u16string(fans.begin(), fans.end()));
  EXPECT_EQ(ShownAt(recap, "Skill"), u"Rookie") << "the first title whose level reaches " << reputation;
  const DB::Team* team = DB::FindTeam(season.GetCurrentTeamId());
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(ValueAt<String>(recap, "TeamLogo"), team->m_Logo);
  const DB::IPilot* rider = GameData::FindPilot(careerplay::kPlayerRider);
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(ValueAt<String>(recap, "RiderImg"), rider->GetPictureImage());
  // Only the pictures that are textures of their own go to "Images".
  unsigned textures = 0;
  // Counts an image when its name has more than four characters and ends in ".dds" or ".DDS":
  // "logo.dds" counts, "Logo_Icon" does not, so the total lies between 0 and 2. The length is
  // tested first because size() is unsigned: for a three-letter name, size() - 4 would wrap round
  // and substr would throw.
  for (const String& image : {rider->GetPictureImage(), team->m_Logo}) {
    const std::string name = image.c_str();
    textures += name.size() > 4 && (name.substr(name.size() - 4) == ".dds" || name.substr(name.size() - 4) == ".DDS");
  }
  EXPECT_EQ(pagetest::RowsOf(recap, "Images"), textures);

  const Text objective = ValueAt<Text>(objectives, "TeamObjective");
  EXPECT_EQ(objective.GetKey(), CObjectId("CALENDAR_TEAM_OBJECTIVE"));
  // The parameter is read by index just below, so a different count has to stop the test here.
  // That parameter is named "points" and carries the season's points objective as text.
  ASSERT_EQ(objective.GetParams().Count(), 1);
  const Text::Param& points = objective.GetParams()[0];
  EXPECT_EQ(std::u16string(points.name.c_str()), u"points");
  const std::string shownPoints = std::to_string(season.GetTeamPointsObjective());
  EXPECT_EQ(std::u16string(points.value.text.c_str()), std::u16string(shownPoints.begin(), shownPoints.end()));
  // With no special opponent the recap page writes nothing, so the key stays the default one. The
  // pre-race page differs: it writes EMPTY_STRING in the same situation.
  const DB::IPilot* opponent = GameData::FindPilot(season.GetActualSpecialOpponentId());
  EXPECT_EQ(ValueAt<Text>(objectives, "SpecialOpponent").GetKey(),
            opponent != nullptr ? opponent->GetCompleteName().GetKey() : CObjectId())
      << "no opponent leaves the line as the page made it";
}

// The page before a career race: the career's event and rider whatever the menus chose before, or
// the generic championship picture; a move in the options list restarts the view.
TEST_F(CareerPagesTest, ThePreRacePageShowsTheCareersEventRiderAndObjectives) {
  Widgets::DataView::IModel* summary = m_views.Add(
      "CareerPreRaceOptionContentDV",
      "CatogoryImg:string,SelectedTrackName:text,TrackImg:string,BikeImg:string,RiderImg:string,SelectedRiderName:text,"
      "SelectedBikeName:text,Simulation:text,Difficulty:text,Session:text,Length:text,SimulationLevel:text,"
      "AutoBrake:int,JointsBrake:bool,AutoRiderWeight:bool,AutoTrasmission:bool,TeamObjective:text,"
      "SpecialOpponent:text,CurrentIndex:uint");
  // The race is started before any page opens, so the page is seen as it stands ahead of a race,
  // and the expected track is that of the season's current weekend.
  Handle("START_CAREER_RACE");
  CareerSeasonInfoModule& season = m_career->GetSeasonInfo();
  const DB::Weekend* weekend = DB::FindWeekend(season.GetCurrentEventWeekendId());
  ASSERT_NE(weekend, nullptr);
  const DB::Track* track = DB::FindTrack(weekend->m_Track);
  ASSERT_NE(track, nullptr);
  const DB::IPilot* rider = GameData::FindPilot(careerplay::kPlayerRider);
  ASSERT_NE(rider, nullptr);

  // The first two cases must look alike: a parameter that is absent and one set to false both show
  // the event's own track. Just the third swaps in the generic picture and name. setParam is what
  // tells "absent" from "false".
  const struct {
    const char* name;
    bool setParam;
    bool generic;
  } cases[] = {{"no parameter", false, false}, {"generic false", true, false}, {"generic true", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewParams params;
    if (c.setParam) {
      KIV::GVariant value;
      value.SetBool(c.generic);
      SetViewParam(params, "ShowGenericChampImg", value);
    }
    // The recorder belongs to the fixture and keeps adding up, while the check below compares the
    // whole list. Without this, the second case would see four loads instead of two.
    m_requests.directLoads.clear();
    pagetest::PagePtr page = Open("CareerPreRaceOptionsController", &params);
    EXPECT_EQ(ValueAt<String>(summary, "TrackImg"), c.generic ? String("TrackRandom_Icon") : track->m_Icon);
    EXPECT_EQ(ValueAt<Text>(summary, "SelectedTrackName").GetKey(),
              c.generic ? CObjectId("NON_SELECTABLE") : track->m_Name.GetKey());
    EXPECT_EQ(ValueAt<String>(summary, "BikeImg"), rider->GetRidersBikeSmallImage());
    EXPECT_EQ(ValueAt<Text>(summary, "SelectedRiderName").GetKey(), rider->GetSurname().GetKey());
    // Exactly two loads are expected, the rider's picture first and then his bike's, and they are
    // the same in all three cases. An extra load or a swapped order fails.
    EXPECT_EQ(m_requests.directLoads,
              (std::vector<std::string>{rider->GetPictureImage().c_str(), rider->GetRidersBikeSmallImage().c_str()}));
    const Text length = ValueAt<Text>(summary, "Length");
    EXPECT_EQ(length.GetKey(), CObjectId("OL_RACE_LENGTH"));
    auto* raceOptions = Module<IRaceOptionsModule>();
    ASSERT_NE(raceOptions, nullptr);
    // The lap count is asked of the career's race options for the season's current category and
    // weekend, the same pair the page has to use, and is compared as the single parameter of the
    // length text.
    const std::string laps =
        std::to_string(raceOptions->GetLapsCount(season.GetCurrentCategoryId(), season.GetCurrentEventWeekendId()));
    ASSERT_EQ(length.GetParams().Count(), 1);
    EXPECT_EQ(std::u16string(length.GetParams()[0].value.text.c_str()), std::u16string(laps.begin(), laps.end()));
    EXPECT_EQ(ValueAt<Text>(summary, "TeamObjective").GetKey(), CObjectId("CALENDAR_TEAM_OBJECTIVE"));
    const DB::IPilot* opponent = GameData::FindPilot(season.GetActualSpecialOpponentId());
    EXPECT_EQ(ValueAt<Text>(summary, "SpecialOpponent").GetKey(),
              opponent != nullptr ? opponent->GetCompleteName().GetKey() : CObjectId("EMPTY_STRING"));
  }

  pagetest::PagePtr page = Open("CareerPreRaceOptionsController");
  // Entering the page may already have asked for a restart, so the count begins after the page is
  // open. The loop's pages are closed by now, which leaves one page to answer the list events
  // below.
  m_requests.resets = 0;
  // Traces the three events. Row 0 is already focused, so nothing restarts. Row 3 is a real move
  // and restarts the view once. The event from "OtherList" is ignored, so CurrentIndex stays 3 and
  // does not become 5.
  pagetest::Change("PreRaceOptionChanged", 0);
  EXPECT_EQ(m_requests.resets, 0) << "the line already focused";
  pagetest::Change("PreRaceOptionChanged", 3);
  pagetest::Change("OtherList", 5);
  EXPECT_EQ(m_requests.resets, 1);
  EXPECT_EQ(ValueAt<unsigned>(summary, "CurrentIndex"), 3u);
}

// The event's end: the rewards as the career computed them, the places from the career's queries.
TEST_F(CareerPagesTest, TheRewardsPageShowsWhatTheEventEarned) {
  Widgets::DataView::IModel* view = m_views.Add(
      "CareerRewardsDataView",
      "AnimatedTotalReputation:uint,ReputationBeforeRewards:uint,ReputationAfterRewards:uint,TotReputationRewarded:int,"
      "WeekendPosition:int,WeekendPositionRewardValue:int,TeamObjPoints:uint,TeamRewardValue:int,TeamObjAchieved:bool,"
      "SpOpponentCompleteName:text,SpOpponentShortName:text,SpOpponentSurname:text,SpOpponentWeekendPosition:int,"
      "SpOpponentRewardValue:int,SpOpponentObjAchieved:bool,ChampPositionObjEnabled:bool,ChampPosition:int,"
      "ChampPositionRewardValue:int");
  // The week runs before the page opens, since the page shows rewards that were already computed
  // and does not compute them itself.
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  pagetest::PagePtr page = Open("CareerRewardsController");
  auto* rewards = Module<ICareerRewardsModule>();
  ASSERT_NE(rewards, nullptr);
  CareerSeasonInfoModule& season = m_career->GetSeasonInfo();
  EXPECT_EQ(ValueAt<unsigned>(view, "ReputationBeforeRewards"), rewards->GetReputationBefore());
  // The animated total starts at the reputation from before the rewards, so the view can count up
  // from it to ReputationAfterRewards.
  EXPECT_EQ(ValueAt<unsigned>(view, "AnimatedTotalReputation"), rewards->GetReputationBefore());
  EXPECT_EQ(ValueAt<unsigned>(view, "ReputationAfterRewards"), rewards->GetReputationAfter());
  EXPECT_EQ(ValueAt<int>(view, "TotReputationRewarded"), rewards->GetTotalReward());
  // The query counts places from 0 and the page from 1, so a winner's 0 is shown as 1. A negative
  // answer would mean that no place was found, and adding one could make it look like a real
  // value, hence the check before the comparison.
  const int place = m_career->GetQueries().GetWeekendPosition(careerplay::Player(), season.GetCurrentCategoryId(), -1);
  EXPECT_GE(place, 0) << "the player was classified at his event";
  EXPECT_EQ(ValueAt<int>(view, "WeekendPosition"), place + 1);
  EXPECT_EQ(ValueAt<int>(view, "WeekendPositionRewardValue"), rewards->GetPositionReward());
  EXPECT_EQ(ValueAt<unsigned>(view, "TeamObjPoints"), season.GetTeamPointsObjective());
  EXPECT_EQ(ValueAt<bool>(view, "TeamObjAchieved"), rewards->IsTeamObjectiveAchieved());
  EXPECT_EQ(ValueAt<bool>(view, "SpOpponentObjAchieved"), rewards->HasBeatenSpecialOpponent());
  // The debut season rewards no championship place: the page shows one past the field.
  EXPECT_FALSE(rewards->IsChampionshipRewarded());
  EXPECT_FALSE(ValueAt<bool>(view, "ChampPositionObjEnabled"));
  EXPECT_EQ(ValueAt<int>(view, "ChampPosition"), DB::GetRaceMaxOpponentsCount() + 1);
}

// The motor home: the debut season keeps the magazine and the television closed; the career's
// reputation cheats work only while the page lives.
TEST_F(CareerPagesTest, TheMotorHomeClosesTheMagazineAndTelevisionInTheDebutSeason) {
  Widgets::DataView::IModel* view = m_views.Add("HeadQuarter3DDataView", "IsMagazineEnabled:bool,IsTVEnabled:bool");
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  // Both conditions have to hold for the test to mean anything. As the event has results, the
  // closed magazine and television can be put down to the debut season and not to a lack of
  // something to show.
  ASSERT_TRUE(m_career->GetQueries().IsDebutSeason());
  ASSERT_GE(m_career->GetQueries().GetLastEndedEventIndexWithResults(), 0) << "the event has results";
  ASSERT_NE(Module<IMenuCheatModule>(), nullptr);
  CheatActions& cheats = GetCheatActions();
  {
    // Both flags are set to true first, so reading false afterwards proves that the page wrote
    // them. A fresh view's own false would prove nothing.
    Screens::SetValue(view, "IsMagazineEnabled", true);
    Screens::SetValue(view, "IsTVEnabled", true);
    pagetest::PagePtr page = Open("MotorhomeMainController");
    EXPECT_FALSE(ValueAt<bool>(view, "IsMagazineEnabled"));
    EXPECT_FALSE(ValueAt<bool>(view, "IsTVEnabled"));
    // The cheats are registered while the page is open and must be gone once the block ends and
    // destroys it. The registry is shared, so an entry left behind could still be called when its
    // page no longer exists.
    EXPECT_NE(cheats.Find(MenuCheatModule::kAddReputation), nullptr);
    EXPECT_NE(cheats.Find(MenuCheatModule::kRemoveReputation), nullptr);
  }
  EXPECT_EQ(cheats.Find(MenuCheatModule::kAddReputation), nullptr);
  EXPECT_EQ(cheats.Find(MenuCheatModule::kRemoveReputation), nullptr);
}

// The laptop's buttons light by their application's news; opening the mail box or the social
// network clears its own.
TEST_F(CareerPagesTest, TheLaptopsButtonsShowTheNewsOfTheirApplication) {
  Widgets::DataView::IModel* laptop = m_views.Add("CareerLaptopDataView", "Buttons:[NotifyType:string,NotifyVisible:bool]");
  Widgets::DataView::IModel* card = m_views.Add(
      "CareerDetailsLaptopDataView",
      "TeamLogo:string,CustomRiderAvatar:string,Name:text,Surname:text,Nickname:text,NumberOfFans:uint");
  // The mail and social views are not read in this test. They are there because both pages are
  // opened at the end and fill them on entry.
  m_views.Add("CareerMailData", "MailHistory:[Title:text,SenderName:text,SenderSurname:text,State:string]");
  m_views.Add("SocialNetworkData", "Feeds:[Sender:text,Content:text,SenderImg:string]");
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  auto* mails = Module<ICareerMailsModule>();
  auto* social = Module<ICareerSocialNetworkModule>();
  // The week itself raises both notifications. After this check the test sets them by hand to go
  // through the combinations.
  ASSERT_TRUE(mails->HasNotification());
  ASSERT_TRUE(social->HasNotification());

  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(laptop, "Buttons");
  ASSERT_NE(buttons, nullptr);
  // Each button follows its own application. In the fourth row there is social news but no mail
  // news, so the EMAIL button stays dark; in the sixth it is the other way round and the button
  // lights. NONE stays dark even with both kinds of news.
  const struct {
    const char* type;
    bool mailNews, socialNews;
    bool visible;
  } rows[] = {
      {"EMAIL", true, true, true},   {"SOCIAL", true, true, true},   {"NONE", true, true, false},
      {"EMAIL", false, true, false}, {"SOCIAL", true, false, false}, {"EMAIL", true, false, true},
  };
  // The array is sized once, so the row taken from it serves for all the cases below. The page
  // fills the buttons it finds and is not expected to add any.
  buttons->Resize(1);
  Widgets::DataView::IModel* button = buttons->GetItem(0);
  ASSERT_NE(button, nullptr);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    Screens::SetRowValue(buttons, 0, "NotifyType", String(row.type));
    // Starts from the opposite of the expected value, so each case passes only if the page really
    // wrote the flag.
    Screens::SetRowValue(buttons, 0, "NotifyVisible", !row.visible);
    mails->SetNotification(row.mailNews);
    social->SetNotification(row.socialNews);
    pagetest::PagePtr page = Open("CareerLaptopController");
    EXPECT_EQ(ValueAt<bool>(button, "NotifyVisible"), row.visible);
  }
  // A type the laptop does not know is left as the page made it.
  Screens::SetRowValue(buttons, 0, "NotifyType", String("PHOTOS"));
  // The flag is true beforehand and both applications' state is left from the last case. It must
  // still be true after the page has opened, which sets an unknown type apart from NONE, for which
  // the page writes false.
  Screens::SetRowValue(buttons, 0, "NotifyVisible", true);
  { pagetest::PagePtr page = Open("CareerLaptopController"); }
  EXPECT_TRUE(ValueAt<bool>(buttons->GetItem(0), "NotifyVisible"));

  pagetest::PagePtr cardPage = Open("CareerDetailsLaptopController");
  EXPECT_EQ(ShownAt(card, "Name"), u"Ada");
  EXPECT_EQ(ValueAt<unsigned>(card, "NumberOfFans"), m_career->GetSeasonInfo().GetReputation());
  EXPECT_EQ(ValueAt<String>(card, "TeamLogo"), DB::FindTeam(m_career->GetSeasonInfo().GetCurrentTeamId())->m_Logo);

  // Both notifications are raised again so that each opening can be seen to clear one and leave
  // the other: after the mail page the social news is still there, and it goes when the social
  // page opens.
  mails->SetNotification(true);
  social->SetNotification(true);
  { pagetest::PagePtr page = Open("CareerMailsController"); }
  EXPECT_FALSE(mails->HasNotification()) << "opened, no mail read";
  EXPECT_TRUE(social->HasNotification());
  { pagetest::PagePtr page = Open("CareerSocialNetworkController"); }
  EXPECT_FALSE(social->HasNotification());
}

// A button whose row has no type is one without news.
TEST_F(CareerPagesTest, ALaptopButtonWithoutATypeShowsNoNews) {
  // This descriptor leaves NotifyType out altogether. The flag starts true and both kinds of news
  // are on, so the false at the end can come only from the page. An unknown type, by contrast,
  // leaves the flag as it was.
  Widgets::DataView::IModel* laptop = m_views.Add("CareerLaptopDataView", "Buttons:[NotifyVisible:bool]");
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(laptop, "Buttons");
  ASSERT_NE(buttons, nullptr);
  buttons->Resize(1);
  Screens::SetRowValue(buttons, 0, "NotifyVisible", true);
  Module<ICareerMailsModule>()->SetNotification(true);
  Module<ICareerSocialNetworkModule>()->SetNotification(true);
  pagetest::PagePtr page = Open("CareerLaptopController");
  EXPECT_FALSE(ValueAt<bool>(buttons->GetItem(0), "NotifyVisible"));
}

// The mail box: the week's mails, newest first; the focused one's details; the mail looked at is
// read once the focus leaves it or the page is left.
TEST_F(CareerPagesTest, TheMailBoxListsTheWeeksMailsAndMarksTheOnesLookedAtRead) {
  Widgets::DataView::IModel* view = m_views.Add(
      "CareerMailData",
      "MailHistory:[Title:text,SenderName:text,SenderSurname:text,State:string],DetailTitle:text,DetailContent:text,"
      "SenderName:text,SenderSurname:text,SenderTeam:text,SenderPic:string,TeamLogo:string");
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  auto* mails = Module<ICareerMailsModule>();
  const KIV::uint32 count = mails->GetMailCount();
  // Two mails are the least the test can work with: the focus goes from mail 0 to mail 1 to show
  // that leaving a mail marks it read.
  ASSERT_GE(count, 2u) << "the week wrote mails";
  pagetest::PagePtr page = Open("CareerMailsController");
  ASSERT_EQ(pagetest::RowsOf(view, "MailHistory"), count);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "MailHistory");
  for (KIV::uint32 i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    Text title;
    // The module's own order is compared row by row, so row i must be mail i. The later calls rely
    // on that, because a list row is used directly as the mail's index.
    mails->GetMailTitle(i, title);
    EXPECT_EQ(ShownAt(rows->GetItem(i), "Title"), Shown(title));
    EXPECT_NE(ShownAt(rows->GetItem(i), "Title"), u"<no text>") << "the player reads a title";
    EXPECT_EQ(ValueAt<String>(rows->GetItem(i), "State"), String("State_Default"));
  }

  // Focusing a row fills the detail fields but does not mark the mail read. That happens when the
  // focus moves on, so the flag is still false here.
  pagetest::Change(CareerMailsController::kMailList, 0);
  Text content;
  mails->GetMailContent(0, content);
  EXPECT_EQ(ShownAt(view, "DetailContent"), Shown(content));
  EXPECT_FALSE(mails->IsMailRead(0)) << "still looked at";
  pagetest::Change("OtherList", 1);
  // The index is one past the last mail: with 5 mails the rows are 0 to 4 and this sends 5.
  // Neither this event nor the other list's counts as leaving mail 0, so it stays unread.
  pagetest::Change(CareerMailsController::kMailList, static_cast<int>(count));
  EXPECT_FALSE(mails->IsMailRead(0)) << "other lists and rows past the mails change nothing";
  // Moving to a valid row is what marks the mail left behind. Its row changes too, to the state
  // string spelled "State_Readed", which has to match character for character.
  pagetest::Change(CareerMailsController::kMailList, 1);
  EXPECT_TRUE(mails->IsMailRead(0));
  EXPECT_EQ(ValueAt<String>(rows->GetItem(0), "State"), String("State_Readed"));
  EXPECT_FALSE(mails->IsMailRead(1));

  // Labels sent so far are dropped, so the list below holds just what BACK causes. The label must
  // still be passed on, after the page has marked the focused mail 1 as read.
  m_sink.labels.clear();
  pagetest::Act(*page, "BACK");
  EXPECT_EQ(m_sink.labels, (pagetest::Labels{"BACK"}));
  EXPECT_TRUE(mails->IsMailRead(1));
  // Starts at 2 because mails 0 and 1 were the ones focused. With exactly two mails the loop does
  // nothing.
  for (KIV::uint32 i = 2; i < count; ++i) EXPECT_FALSE(mails->IsMailRead(i)) << "only the focused mail: " << i;
}

// The social network and the magazine show what the week wrote.
TEST_F(CareerPagesTest, TheSocialNetworkAndTheMagazineShowTheWeeksContent) {
  Widgets::DataView::IModel* feeds = m_views.Add("SocialNetworkData", "Feeds:[Sender:text,Content:text,SenderImg:string]");
  Widgets::DataView::IModel* magazine = m_views.Add(
      "CareerMagazineData",
      "NewsOneMain:text,NewsOneSub:text,NewsTwo:text,NewsThree:text,Cover:string,MagazineNumber:int");
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  auto* social = Module<ICareerSocialNetworkModule>();
  const KIV::uint32 count = social->GetFeedCount();
  ASSERT_GT(count, 0u);
  pagetest::PagePtr socialPage = Open("CareerSocialNetworkController");
  ASSERT_EQ(pagetest::RowsOf(feeds, "Feeds"), count);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(feeds, "Feeds");
  // Row i must hold feed i, with the text and the poster read back from the same module. The count
  // was checked to be above 0, so the loop cannot pass by doing nothing.
  for (KIV::uint32 i = 0; i < count; ++i) {
    Text text, poster;
    social->GetFeedText(text, i);
    social->GetFeedPosterName(poster, i);
    EXPECT_EQ(ShownAt(rows->GetItem(i), "Content"), Shown(text)) << i;
    EXPECT_EQ(ShownAt(rows->GetItem(i), "Sender"), Shown(poster)) << i;
  }

  auto* news = Module<ICareerMagazineModule>();
  pagetest::PagePtr magazinePage = Open("CareerMagazineController");
  Text main;
  news->GetNewsOneMainText(main);
  EXPECT_EQ(ShownAt(magazine, "NewsOneMain"), Shown(main));
  EXPECT_NE(ShownAt(magazine, "NewsOneMain"), u"<no text>");
  EXPECT_EQ(ValueAt<String>(magazine, "Cover"), String(news->GetCoverImage()));
  // The event index counts from 0 and magazine numbers from 1, so the second event of the season,
  // index 1, gives number 2.
  EXPECT_EQ(ValueAt<int>(magazine, "MagazineNumber"), m_career->GetSeasonInfo().GetCurrentEventIndex() + 1);
}

// The season's calendar over the three weekends of a new career's first season (an MX1 weekend, the
// player's MX2 weekend, an MX1 weekend).
class CareerCalendarPageTest : public CareerPagesTest {
 protected:
  void SetUp() override {
    CareerPagesTest::SetUp();
    view = m_views.Add(
        "CareerCalendarDataView",
        "Events:[EventState:id,EventType:id,EventNum:uint,EventNumTxt:text,WeekendName:text,NationName:text,"
        "NationFlag:string,EventNumAndName:text,TrackPicture:string,TrackIcon:string,PlayerRace1Pos:uint,"
        "PlayerRace2Pos:uint,PlayerRace1PosTxt:text,PlayerRace2PosTxt:text,TeamObjectivePoints:uint,"
        "TeamObjectivePointsTxt:text,IsTeamObjectiveDone:bool,SpecialOpponentName:text,IsSpOpponentBeaten:bool],"
        "StartingIndex:int,FocusIndex:int,Circular:bool");
  }
  // Looks the array up again on each call instead of keeping a row, because the test opens the
  // calendar several times and the number of rows changes from 3 to 4. Gives null when the view
  // has no such array.
  Widgets::DataView::IModel* Row(unsigned i) {
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Events");
    return rows != nullptr ? rows->GetItem(i) : nullptr;
  }
  CObjectId State(unsigned i) { return ValueAt<CObjectId>(Row(i), "EventState"); }
  // The ordinal shown: its "pos" parameter.
  std::u16string Place(unsigned i, const char* name) {
    // An ordinal is a NUMBER_SUFFIX text with the number in its "pos" parameter, and that bare
    // number is returned without its suffix. A text with another key comes back as it is shown. An
    // ordinal lacking "pos" gives "?", which equals no expected number.
    const Text text = ValueAt<Text>(Row(i), name);
    if (text.GetKey() != CObjectId("NUMBER_SUFFIX")) return Shown(text);
    for (const Text::Param& param : text.GetParams()) {
      if (std::u16string(param.name.c_str()) == u"pos") return std::u16string(param.value.text.c_str());
    }
    return u"?";
  }
  Widgets::DataView::IModel* view = nullptr;
};

// Opens the calendar three times as the season advances: before the player's race, after it, and
// once the season has ended. The first two pages sit in blocks of their own, so each is closed
// before the career moves on.
TEST_F(CareerCalendarPageTest, TheSeasonsWeekendsShowWhatWasRacedAndMarkTheNext) {
  {
    pagetest::PagePtr page = Open("CareerCalendarController");
    ASSERT_EQ(pagetest::RowsOf(view, "Events"), 3u);
    EXPECT_EQ(State(0), CObjectId("past")) << "the other category's weekend, run before the player's";
    EXPECT_EQ(ValueAt<Text>(Row(0), "PlayerRace1PosTxt").GetKey(), CObjectId("EMPTY_STRING")) << "none of his races";
    EXPECT_EQ(State(1), CObjectId("next"));
    EXPECT_EQ(State(2), CObjectId("future"));
    EXPECT_EQ(ValueAt<Text>(Row(1), "PlayerRace1PosTxt").GetKey(), CObjectId("EMPTY_STRING")) << "not raced yet";
    EXPECT_EQ(ValueAt<Text>(Row(1), "TeamObjectivePointsTxt").GetKey(), CObjectId("CALENDAR_TEAM_OBJECTIVE"))
        << "the coming weekend's objective is known";
    EXPECT_EQ(ValueAt<Text>(Row(2), "TeamObjectivePointsTxt").GetKey(), CObjectId("EMPTY_STRING"));
    // Two fields number the same events differently. EventNumTxt counts from 1 and is padded to
    // two digits, so row 1 reads "02", while EventNum counts from 0, so row 2 holds 2.
    EXPECT_EQ(ShownAt(Row(1), "EventNumTxt"), u"02");
    EXPECT_EQ(ValueAt<unsigned>(Row(2), "EventNum"), 2u);
    const Text numberAndName = ValueAt<Text>(Row(1), "EventNumAndName");
    EXPECT_EQ(numberAndName.GetKey(), CObjectId("TWO_PARAMS_STRING"));
    const DB::Weekend* weekend = DB::FindWeekend(m_career->GetSeasonInfo().GetCurrentEventWeekendId());
    ASSERT_NE(weekend, nullptr);
    EXPECT_EQ(ValueAt<Text>(Row(1), "WeekendName").GetKey(), weekend->m_Name.GetKey());
    EXPECT_EQ(ValueAt<String>(Row(1), "TrackIcon"), DB::FindTrack(weekend->m_Track)->m_Icon);
  }

  // The player's weekend raced: his two places, his objective and the opponent as they were booked.
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  // The season's own record of the event is what the page is compared with. It is used for the
  // checks made before the career goes on to the next event.
  const GameData::CareerSeasonEventInfo* entry =
      m_career->GetSeasonInfo().FindEventInfo(m_career->GetSeasonInfo().GetCurrentEventWeekendId());
  ASSERT_NE(entry, nullptr);
  {
    pagetest::PagePtr page = Open("CareerCalendarController");
    EXPECT_EQ(State(1), CObjectId("next")) << "still the current event";
    // A race skipped is one the player retired from: "DNF", its place left unwritten.
    const struct {
      bool retired;
      KIV::uint32 place;
      const char* position;
      const char* text;
    } races[] = {{entry->m_bIsPlayerRetiredFromRace1, entry->m_uiPlayerRace1Pos, "PlayerRace1Pos", "PlayerRace1PosTxt"},
                 {entry->m_bIsPlayerRetiredFromRace2, entry->m_uiPlayerRace2Pos, "PlayerRace2Pos", "PlayerRace2PosTxt"}};
    // Stored places count from 0: a place of 4 is shown as 5 and written as 4. A retirement writes
    // 0, which is also what a win would write, so it is the DNF text that tells the two apart.
    // Which branch runs depends on how the skipped races were booked.
    for (const auto& race : races) {
      SCOPED_TRACE(race.text);
      if (race.retired) {
        EXPECT_EQ(ValueAt<Text>(Row(1), race.text).GetKey(), CObjectId("DNF"));
        EXPECT_EQ(ValueAt<unsigned>(Row(1), race.position), 0u);
      } else {
        const std::string shown = std::to_string(race.place + 1);
        EXPECT_EQ(Place(1, race.text), std::u16string(shown.begin(), shown.end()));
        EXPECT_EQ(ValueAt<unsigned>(Row(1), race.position), race.place);
      }
    }
    EXPECT_EQ(ValueAt<unsigned>(Row(1), "TeamObjectivePoints"), entry->m_uiTeamPointsObjective);
    EXPECT_EQ(ValueAt<bool>(Row(1), "IsTeamObjectiveDone"), entry->IsTeamObjectiveAchieved());
    EXPECT_EQ(ValueAt<bool>(Row(1), "IsSpOpponentBeaten"), entry->IsSpecialOpponentBeaten());
  }

  // The season ends with its last weekend: one more row leads to the next season.
  Handle("GO_TO_NEXT_CAREER_SEASON_EVENT");
  ASSERT_TRUE(m_career->GetSeasonInfo().IsSeasonEnded());
  pagetest::PagePtr page = Open("CareerCalendarController");
  // The three weekends stay as rows 0 to 2 and the extra row is index 3. That row takes over the
  // "next" state, and the player's weekend turns to "past".
  ASSERT_EQ(pagetest::RowsOf(view, "Events"), 4u);
  EXPECT_EQ(ValueAt<CObjectId>(Row(3), "EventType"), CObjectId("END_SEASON"));
  EXPECT_EQ(ValueAt<Text>(Row(3), "EventNumAndName").GetKey(), CObjectId("GO_TO_NEXT_SEASON"));
  EXPECT_EQ(State(3), CObjectId("next"));
  EXPECT_EQ(State(1), CObjectId("past"));
  for (unsigned i = 0; i < 3; ++i) EXPECT_NE(ValueAt<CObjectId>(Row(i), "EventType"), CObjectId("END_SEASON")) << i;
}

// Where the list opens: on the next weekend, moved back by the list's focus row when it turns round.
TEST_F(CareerCalendarPageTest, TheListOpensOnTheNextWeekend) {
  // The next weekend is row 1 of 3. A circular list starts at 1 minus the focus row, wrapped into
  // 0 to 2: focus 1 gives 0, focus 2 gives -1 and so 2, focus 7 gives -6 and so 0. A list that
  // does not turn round ignores the focus row and starts at 1.
  const struct {
    bool circular;
    int focus;
    int start;
  } cases[] = {{false, 2, 1}, {true, 0, 1}, {true, 1, 0}, {true, 2, 2}, {true, 7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "circular " << c.circular << ", focus " << c.focus);
    // Both values are set before the page opens, since it reads them from the view to work out the
    // starting row.
    Screens::SetValue(view, "Circular", c.circular);
    Screens::SetValue(view, "FocusIndex", c.focus);
    pagetest::PagePtr page = Open("CareerCalendarController");
    EXPECT_EQ(ValueAt<int>(view, "StartingIndex"), c.start);
  }
}

// The category page of the career: the career's category unless the television page chose one.
TEST_F(CareerPagesTest, TheCategoryPageTakesTheTelevisionsChoiceOverTheCareersCategory) {
  Widgets::DataView::IModel* view = m_views.Add("CategoryInfoDataView", "CategoryId:id");
  const CObjectId careerCategory = m_career->GetSeasonInfo().GetCurrentCategoryId();
  { pagetest::PagePtr page = Open("CareerCategoryInfoController"); }
  EXPECT_EQ(ValueAt<CObjectId>(view, "CategoryId"), careerCategory);
  // The player selections are the application's, shared by every mode.
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule shared{&remembered};
  // The career lives until TearDown, but the shared module is local to this test, so it has to be
  // removed before the body ends. Otherwise the career would hold a pointer to a destroyed object.
  // The other tests that add such a module do the same.
  m_career->AddModule(&shared);
  IUIPlayerSelectionsModule* selections = &shared;
  KIV::GVariant notAnId;
  // A number stored under the right key has to be ignored, so the page falls back to the career's
  // category as if nothing had been chosen.
  notAnId.SetInt(3);
  selections->SetValue(CObjectId("CareerTVResultsCategory"), notAnId);
  { pagetest::PagePtr page = Open("CareerCategoryInfoController"); }
  EXPECT_EQ(ValueAt<CObjectId>(view, "CategoryId"), careerCategory) << "only an identifier counts";
  KIV::GVariant other;
  other.SetId(careerplay::kMX1);
  selections->SetValue(CObjectId("CareerTVResultsCategory"), other);
  { pagetest::PagePtr page = Open("CareerCategoryInfoController"); }
  EXPECT_EQ(ValueAt<CObjectId>(view, "CategoryId"), careerplay::kMX1);
  m_career->RemoveModule(&shared);
}

// The transfer window of the season's last event, as the career's menus open it.
class CareerTransferPagesTest : public CareerPagesTest {
 protected:
  // Has a fatal check inside, so callers wrap it as they do RaceEventAndRunItsWeek. The reputation
  // is set after the week has been run, so the offers depend on the value passed in and not on
  // what the event earned.
  void OpenTransferWindow(KIV::uint32 reputation) {
    ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
    Module<ICareerSeasonInfoModule>()->SetReputation(reputation);
    StateLabels labels;
    CareerTeamOffersGenerationState offers(&labels, "Offers", m_career.get());
    // The window is named before OnEnter, which makes the offers. It is chosen here and not read
    // from the season, whose own window at this event is TW_ROOKIE, as the pre-offers test shows.
    offers.SetTransferWindow(CObjectId("TW_MIDSEASON"));
    offers.OnEnter();
  }
  // Counts how often the signing event is heard. In both tests it is declared before the handler
  // bound to it, so it is destroyed after that handler.
  struct Heard {
    int count = 0;
    void OnEvent() { ++count; }
  };
};

// Goes through a whole signing: the rows are compared with the database, then events that must do
// nothing are sent, then an offer is selected and confirmed.
TEST_F(CareerTransferPagesTest, TheOffersShowEachTeamWithItsRidersAndSigningOneMakesItTheCareersTeam) {
  Widgets::DataView::IModel* view = m_views.Add(
      "CareerTeamOffersDataView",
      "Teams:[TeamName:text,ShortTeamName:text,TeamOfferText:text,TeamPerformance:int,TeamLogo:string,BikeImg:string,"
      "TeamManager:text,TeamCategory:text,VehicleName:text,ConstructorLogo:string,"
      "Pilots:[Picture:string,Number:int,CompleteName:text,NationFlag:string]]");
  ASSERT_NO_FATAL_FAILURE(OpenTransferWindow(static_cast<KIV::uint32>(DB::GetCareerCfgValues()->m_StartingReputation)));
  const KIV::CGrowableArray<CObjectId> offers = Module<ICareerTeamsModule>()->GetOffers();
  ASSERT_GE(offers.Count(), 1) << "the first class's teams offer a ride";
  // Takes the last offer, so when there are several, a page that signed row 0 regardless would be
  // caught. The offers were copied into a local array, which lets the signed team be looked up
  // after the contract is made. The trailing underscore avoids the C++ keyword.
  const int signed_ = offers.Count() - 1;
  const CObjectId before = Module<ICareerSeasonInfoModule>()->GetCurrentTeamId();
  pagetest::PagePtr page = Open("CareerTeamOffersController");
  ASSERT_EQ(pagetest::RowsOf(view, "Teams"), static_cast<unsigned>(offers.Count()));
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  for (int i = 0; i < offers.Count(); ++i) {
    SCOPED_TRACE(i);
    Widgets::DataView::IModel* row = rows->GetItem(static_cast<unsigned>(i));
    const DB::Team* team = DB::FindTeam(offers[i]);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(ShownAt(row, "TeamName"), Shown(team->m_Name));
    EXPECT_EQ(ShownAt(row, "TeamOfferText"), Shown(DB::FindCareerTeam(offers[i])->m_TeamOfferText));
    EXPECT_NE(ShownAt(row, "TeamOfferText"), u"<no text>") << "the team says why it wants the rider";
    EXPECT_EQ(ValueAt<int>(row, "TeamPerformance"), team->m_Performance);
    EXPECT_EQ(ShownAt(row, "TeamCategory"), Shown(DB::FindCategory(CObjectId("MX1"))->m_Name));
    const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(offers[i]);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ShownAt(row, "TeamManager"), Shown(CareerPages::TwoParams(manager->m_Name, manager->m_Surname)));
    KIV::CGrowableArray<CObjectId> riders;
    // The riders come ordered by performance, and the page must use the same order, so its first
    // row is compared with the first of this list. The count is checked before either is read at
    // index 0.
    GameData::GetTeamPilotsByPerformance(offers[i], &riders, true);
    ASSERT_GT(riders.Count(), 0);
    ASSERT_EQ(pagetest::RowsOf(row, "Pilots"), static_cast<unsigned>(riders.Count()));
    Widgets::DataView::IModel* best = Screens::FindArrayChild(row, "Pilots")->GetItem(0);
    EXPECT_EQ(ShownAt(best, "CompleteName"), Shown(GameData::FindPilot(riders[0])->GetCompleteName()));
    EXPECT_EQ(ValueAt<int>(best, "Number"), GameData::FindPilot(riders[0])->GetNumber());
  }

  Heard heard;
  RegistryMethodHandler<Heard, void> handler;
  handler.Subscribe(CareerTeamOffersController::kMX1SignedEvent);
  handler.Bind(&heard, &Heard::OnEvent);
  m_sink.labels.clear();
  // Neither BACK nor a selection in another list may sign: no label goes out and the team is
  // unchanged.
  pagetest::Act(*page, "BACK");
  pagetest::Select("OtherList", 0);
  EXPECT_TRUE(m_sink.labels.empty()) << "only the confirmation signs";
  EXPECT_EQ(Module<ICareerSeasonInfoModule>()->GetCurrentTeamId(), before);
  // Selecting stores the row. The contract is made by the confirmation after it, which sends
  // PROCEED, changes the team and moves the career to that team's category.
  pagetest::Select(CareerTeamOffersController::kOfferList, signed_);
  EXPECT_EQ(static_cast<CareerTeamOffersController*>(page.get())->GetSelectedOffer(), signed_);
  pagetest::Act(*page, "TEAM_SEL_CONFIRMED");
  EXPECT_EQ(m_sink.labels, (pagetest::Labels{"PROCEED"}));
  EXPECT_EQ(Module<ICareerSeasonInfoModule>()->GetCurrentTeamId(), offers[signed_]);
  EXPECT_EQ(Module<ICareerSeasonInfoModule>()->GetCurrentCategoryId(), CObjectId("MX1"));
  EXPECT_EQ(heard.count, 1) << "a contract in the first class is announced";
}

// A confirmation for a row the offers do not hold signs nothing, yet the flow goes on.
TEST_F(CareerTransferPagesTest, AConfirmationPastTheOffersKeepsTheTeamAndGoesOn) {
  m_views.Add("CareerTeamOffersDataView", "Teams:[TeamName:text]");
  ASSERT_NO_FATAL_FAILURE(OpenTransferWindow(static_cast<KIV::uint32>(DB::GetCareerCfgValues()->m_StartingReputation)));
  const CObjectId before = Module<ICareerSeasonInfoModule>()->GetCurrentTeamId();
  pagetest::PagePtr page = Open("CareerTeamOffersController");
  Heard heard;
  RegistryMethodHandler<Heard, void> handler;
  handler.Subscribe(CareerTeamOffersController::kMX1SignedEvent);
  handler.Bind(&heard, &Heard::OnEvent);
  // The count is one past the last offer: with 3 offers the rows are 0 to 2 and this selects 3.
  // The page must check the row before using it, as confirming reads the offer at that place.
  pagetest::Select(CareerTeamOffersController::kOfferList, Module<ICareerTeamsModule>()->GetOffers().Count());
  m_sink.labels.clear();
  pagetest::Act(*page, "TEAM_SEL_CONFIRMED");
  EXPECT_EQ(m_sink.labels, (pagetest::Labels{"PROCEED"}));
  EXPECT_EQ(Module<ICareerSeasonInfoModule>()->GetCurrentTeamId(), before);
  EXPECT_EQ(heard.count, 0);
}

// The personal manager's word at the player's event, which opens the debut season's first window:
// the rider's names and team, the window's word, and no staying in the debut season.
TEST_F(CareerTransferPagesTest, ThePreOffersPageNamesTheRiderAndKeepsNoOneInHisTeamInTheDebutSeason) {
  Widgets::DataView::IModel* view = m_views.Add(
      "CareerPreOffersDataView",
      "PlayerName:text,PlayedSurname:text,CurrTeamName:text,PersonalManagerName:text,ContentText:text,"
      "Fired_TxtId:text,CanRemainInCurrentTeam:bool");
  // Set to true first, so the false expected at the end is the page's own answer and not the
  // view's starting value.
  Screens::SetValue(view, "CanRemainInCurrentTeam", true);
  ASSERT_NO_FATAL_FAILURE(OpenTransferWindow(static_cast<KIV::uint32>(DB::GetCareerCfgValues()->m_StartingReputation)));
  CObjectId window;
  ASSERT_TRUE(Module<ICareerSeasonInfoModule>()->GetCurrentTransferWindow(window)) << "the player's event opens one";
  EXPECT_EQ(window, CObjectId("TW_ROOKIE"));
  pagetest::PagePtr page = Open("CareerPreOffersController");
  EXPECT_EQ(ShownAt(view, "PlayerName"), u"Ada");
  EXPECT_EQ(ShownAt(view, "PlayedSurname"), u"Brenner");
  // The team named on the page is the one the rider's profile holds, so it is looked up through
  // the menu side's profile module and not through the season.
  const DB::Team* team = DB::FindTeam(m_side->profileModule.GetRiderTeam());
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(ShownAt(view, "CurrTeamName"), Shown(team->m_Name));
  EXPECT_EQ(ShownAt(view, "ContentText"), Shown(DB::FindCareerTransferWindow(window)->m_Presentation));
  EXPECT_NE(ShownAt(view, "ContentText"), u"<no text>");
  EXPECT_FALSE(ValueAt<bool>(view, "CanRemainInCurrentTeam"));
}

// Interest is a static function, so no career or page is needed, and the edge cases can be given
// directly.
TEST(CareerTeamInterestTest, TheInterestIsTheReputationAgainstTheTeamsHiringReputation) {
  struct Case {
    KIV::int32 hiring;
    KIV::int64 reputation;
    float interest;
  };
  // Interest is reputation times 100 over the hiring reputation, held between 0 and 100: 200
  // against 500 gives 40, 900 against 500 would give 180 and is cut to 100, and -20 gives 0. A
  // hiring reputation of 0 or less gives 100 even with no reputation, which also avoids dividing
  // by zero.
  const Case cases[] = {{500, 200, 40.0f}, {500, 900, 100.0f}, {500, 0, 0.0f}, {500, -20, 0.0f},
                        {0, 0, 100.0f},    {-1, 0, 100.0f},     {-1, 700, 100.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CareerTeamInterestController::Interest(c.hiring, c.reputation), c.interest)
        << c.hiring << " " << c.reputation;
  }
}

TEST_F(CareerTransferPagesTest, TheTeamInterestListsTheCategorysCareerTeamsAndShowsTheSelectedOne) {
  Widgets::DataView::IModel* view = m_views.Add(
      "TeamInterestDV",
      "Teams:[ID:id,Name:text,Image:string,Interest:float,CurrentInterestValue:float,ShowTeamInterestComplete:bool],"
      "StartIndex:int,CurrentTeam:{Name:text,BikeName:text,ConstructorLogo:string,Performance:int,"
      "Pilots:[Image:string,FlagNation:string,Name:text,Number:int]},ShowCurrentTeam:bool");
  // The player selections are the application's, shared by every mode.
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule shared{&remembered};
  m_career->AddModule(&shared);
  KIV::GVariant category;
  category.SetId(careerplay::kMX1);
  // The category has to be chosen before the page opens, as the list of teams is built on entry.
  shared.SetValue(CObjectId("TeamInterestCategory"), category);
  pagetest::PagePtr page = Open("CareerTeamInterestController");
  // The module can go as soon as the page is open: the choice has been read by then, and nothing
  // after this line depends on it.
  m_career->RemoveModule(&shared);
  KIV::CGrowableArray<CObjectId> teams;
  GameData::CollectCareerTeamsOfCategory(CObjectId("MX1"), teams);
  ASSERT_GT(teams.Count(), 0);
  ASSERT_EQ(pagetest::RowsOf(view, "Teams"), static_cast<unsigned>(teams.Count()));
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    SCOPED_TRACE(i);
    const CObjectId id = ValueAt<CObjectId>(rows->GetItem(i), "ID");
    // The test checks that a row's team belongs to the category but not where it stands, so the
    // page is free to order the list its own way.
    EXPECT_GE(teams.Find(id), 0) << "a career team of the class";
    const float interest = ValueAt<float>(rows->GetItem(i), "Interest");
    EXPECT_GE(interest, 0.0f);
    EXPECT_LE(interest, 100.0f);
    EXPECT_FALSE(ValueAt<bool>(rows->GetItem(i), "ShowTeamInterestComplete")) << "the bars are still moving";
  }
  pagetest::Act(*page, "InterpolationEnded");
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    // When the bars stop, the complete mark appears just for teams whose interest has reached the
    // full 100. At 99.5 it stays off.
    EXPECT_EQ(ValueAt<bool>(rows->GetItem(i), "ShowTeamInterestComplete"),
              ValueAt<float>(rows->GetItem(i), "Interest") >= 100.0f)
        << i;
  }

  // The page takes selections from any list name here. A row equal to the count is one past the
  // end and hides the team panel; row 0 shows it again with that team's details.
  pagetest::Select("AnyList", static_cast<int>(rows->GetCount()));
  EXPECT_FALSE(ValueAt<bool>(view, "ShowCurrentTeam")) << "no such row";
  pagetest::Select("AnyList", 0);
  EXPECT_TRUE(ValueAt<bool>(view, "ShowCurrentTeam"));
  const CObjectId first = ValueAt<CObjectId>(rows->GetItem(0), "ID");
  EXPECT_EQ(ShownAt(view, "CurrentTeam/Name"), Shown(DB::FindTeam(first)->m_Name));
  KIV::CGrowableArray<CObjectId> riders;
  GameData::CollectTeamPilots(first, &riders);
  EXPECT_EQ(pagetest::RowsOf(view->FindByPath("CurrentTeam"), "Pilots"), static_cast<unsigned>(riders.Count()));
  EXPECT_GT(riders.Count(), 0);
}

// The standings of the player's category between events, read back against the season's own tables.
class CareerStandingsPageTest : public CareerPagesTest {
 protected:
  void SetUp() override {
    CareerPagesTest::SetUp();
    view = m_views.Add("ResultsDataView",
                       "NumOfPlayers:uint,CategoryId:id,Sources:[Name:text,Nation:text,DriverNum:int,State:string,"
                       "Position:uint,IsVersus:bool,Points:uint,DeltaPoints:text,DeltaPos:int,ParticipantId:id,"
                       "Manufacturer:text,IsTextNumber:bool,DriverColor:color]");
  }
  Widgets::DataView::IModel* Row(unsigned i) {
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Sources");
    return rows != nullptr ? rows->GetItem(i) : nullptr;
  }
  // Prepares the table before asking the season to fill it, so each call gives a fresh set of
  // standings for the category as they were after the given event.
  void Standings(const CObjectId& category, GameData::EventResult& out, int event) {
    out.InitForChampionship(100);
    m_career->GetSeasonInfo().GetChampionshipResult(category, out, event);
  }
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(CareerStandingsPageTest, TheRowsAreTheCategorysStandingsWithGapsAndMovesOfOnePlace) {
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  const CObjectId category = m_career->GetSeasonInfo().GetCurrentCategoryId();
  const int event = m_career->GetQueries().GetLastEndedEventIndex();
  // The moves compare the standings with those of the event before, so event - 1 must be a valid
  // index.
  ASSERT_GE(event, 1) << "the other category's weekend and the player's have ended";
  GameData::EventResult now, before;
  Standings(category, now, event);
  Standings(category, before, event - 1);
  ASSERT_GT(now.GetUsedCount(), 1);
  pagetest::PagePtr page = Open("CareerChampRidersResultsController");
  EXPECT_EQ(ValueAt<unsigned>(view, "NumOfPlayers"), 1u);
  EXPECT_EQ(ValueAt<CObjectId>(view, "CategoryId"), category);
  ASSERT_EQ(pagetest::RowsOf(view, "Sources"), static_cast<unsigned>(now.GetUsedCount()));
  const KIV::uint32 leaderPoints = now.GetChampItem(0)->ChampPoints;
  bool playerSeen = false;
  for (int i = 0; i < now.GetUsedCount(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 1);
    const GameData::ChampItemResults* item = now.GetChampItem(i);
    Widgets::DataView::IModel* row = Row(static_cast<unsigned>(i));
    EXPECT_EQ(ValueAt<CObjectId>(row, "ParticipantId"), item->GetParticipant().GetId());
    EXPECT_EQ(ValueAt<unsigned>(row, "Points"), item->ChampPoints);
    EXPECT_EQ(ValueAt<unsigned>(row, "Position"), static_cast<unsigned>(i + 1));
    if (i > 0) {
      // Points are unsigned, so both are cast before subtracting: 40 against the leader's 47 gives
      // -7, where unsigned arithmetic would wrap to a huge number. A rider level with the leader
      // shows 0.
      const std::string gap = std::to_string(static_cast<int>(item->ChampPoints) - static_cast<int>(leaderPoints));
      EXPECT_EQ(Shown(ValueAt<Text>(row, "DeltaPoints")), std::u16string(gap.begin(), gap.end()));
    }
    int earlier = -1;
    for (int j = 0; j < before.GetUsedCount(); ++j) {
      if (before.GetItem(j)->GetParticipant() == item->GetParticipant()) earlier = j;
    }
    // A positive move means the rider climbed. From index 5 to index 2 the difference is 3, cut to
    // 1; from 2 to 5 it is -3, cut to -1. A rider missing from the earlier table keeps earlier at
    // -1, which gives -1 in any row.
    EXPECT_EQ(ValueAt<int>(row, "DeltaPos"), std::clamp(earlier - i, -1, 1));
    const bool player = item->GetParticipant() == careerplay::Player();
    playerSeen = playerSeen || player;
    const String state = ValueAt<String>(row, "State");
    // The state combines two questions, whether this is the player and whether the row leads. Any
    // other rider below first place gets an empty string.
    EXPECT_EQ(std::string(state.c_str()), player ? (i == 0 ? "P_First_" : "Player_") : (i == 0 ? "First_" : ""));
    // The player's participant does not carry his rider's id, so his record is found through
    // kPlayerRider. For the others the participant's id is the rider's.
    const DB::IPilot* rider = GameData::FindPilot(player ? careerplay::kPlayerRider : item->GetParticipant().GetId());
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(Shown(ValueAt<Text>(row, "Name")), Shown(rider->GetCompleteName()));
    EXPECT_EQ(ValueAt<int>(row, "DriverNum"), rider->GetNumber());
    if (const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(rider->GetId())) {
      EXPECT_EQ(Shown(ValueAt<Text>(row, "Manufacturer")), Shown(maker->m_Name));
    }
    const DB::Category* record = DB::FindCategory(category);
    // The number is drawn as text unless the category has a record that prefers a picture, so a
    // missing record also means text.
    EXPECT_EQ(ValueAt<bool>(row, "IsTextNumber"), record == nullptr || !record->m_PreferPicNumber);
  }
  EXPECT_TRUE(playerSeen) << "the player rides in his category";
}

// The leader's gap is a blank text, not a number; after the season's first event there is nothing
// to move from (the other class's standings, chosen on the television, before the player's event).
TEST_F(CareerStandingsPageTest, TheLeaderShowsNoGapAndTheFirstEventNoMoves) {
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule shared{&remembered};
  m_career->AddModule(&shared);
  KIV::GVariant chosen;
  chosen.SetId(careerplay::kMX1);
  static_cast<IUIPlayerSelectionsModule&>(shared).SetValue(CObjectId("CareerTVResultsCategory"), chosen);
  // The case before the race has to come first, as racing the event cannot be undone within the
  // test. Each pass opens a page of its own, which closes at the end of the pass.
  for (const bool raced : {false, true}) {
    SCOPED_TRACE(raced ? "after the player's event" : "before it");
    if (raced) {
      ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
    }
    const int event = m_career->GetQueries().GetLastEndedEventIndex();
    // Before the player's event just the event at index 0 can have ended, so there are no earlier
    // standings to compare with. Afterwards the index is at least 1 and moves are possible.
    EXPECT_EQ(event >= 1, raced) << event;
    GameData::EventResult table;
    Standings(careerplay::kMX1, table, event);
    ASSERT_GT(table.GetUsedCount(), 1) << "event " << event;
    pagetest::PagePtr page = Open("CareerChampRidersResultsController");
    ASSERT_EQ(pagetest::RowsOf(view, "Sources"), static_cast<unsigned>(table.GetUsedCount()));
    EXPECT_EQ(ValueAt<Text>(Row(0), "DeltaPoints").GetKey(), CObjectId("EMPTY_STRING"));
    EXPECT_NE(ValueAt<Text>(Row(1), "DeltaPoints").GetKey(), CObjectId("EMPTY_STRING"));
    for (int i = 0; i < table.GetUsedCount(); ++i) {
      const int move = ValueAt<int>(Row(static_cast<unsigned>(i)), "DeltaPos");
      // Without earlier standings the rows keep the page's own zero.
      if (!raced) {
        EXPECT_EQ(move, 0) << "row " << i + 1;
      }
      EXPECT_TRUE(move >= -1 && move <= 1) << "row " << i + 1 << ": " << move;
    }
  }
  m_career->RemoveModule(&shared);
}

// The television's category replaces the player's: the other class's standings, the player in none of its rows.
TEST_F(CareerStandingsPageTest, TheTelevisionsCategoryReplacesThePlayers) {
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule shared{&remembered};
  m_career->AddModule(&shared);
  const CObjectId own = m_career->GetSeasonInfo().GetCurrentCategoryId();
  // Picks whichever class the career is not in, so the test holds whatever category the career
  // starts with.
  const CObjectId other = own == careerplay::kMX1 ? careerplay::kMX2 : careerplay::kMX1;
  KIV::GVariant chosen;
  chosen.SetId(other);
  static_cast<IUIPlayerSelectionsModule&>(shared).SetValue(CObjectId("CareerTVResultsCategory"), chosen);
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  {
    pagetest::PagePtr page = Open("CareerChampRidersResultsController");
    EXPECT_EQ(ValueAt<CObjectId>(view, "CategoryId"), other);
    GameData::EventResult table;
    Standings(other, table, m_career->GetQueries().GetLastEndedEventIndex());
    ASSERT_EQ(pagetest::RowsOf(view, "Sources"), static_cast<unsigned>(table.GetUsedCount()));
    for (int i = 0; i < table.GetUsedCount(); ++i) {
      EXPECT_EQ(ValueAt<CObjectId>(Row(static_cast<unsigned>(i)), "ParticipantId"), table.GetItem(i)->GetParticipant().GetId());
      const String state = ValueAt<String>(Row(static_cast<unsigned>(i)), "State");
      EXPECT_EQ(std::string(state.c_str()).find("Player"), std::string::npos) << i;
    }
  }
  m_career->RemoveModule(&shared);
}

// The television's standings of the chosen category: moves unlimited, the player's row marked.
TEST_F(CareerPagesTest, TheTelevisionsStandingsShowTheChosenCategoryAndWholeMoves) {
  Widgets::DataView::IModel* view =
      m_views.Add("ResultsDataView", "TrackName:text,Title:text,NumCurrentEvent:int,Sources:[Name:text,State:string,"
                                     "Position:uint,Points:uint,DeltaPos:int,DriverNum:int,IsVersus:bool]");
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule shared{&remembered};
  m_career->AddModule(&shared);
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  const CObjectId category = m_career->GetSeasonInfo().GetCurrentCategoryId();
  {
    pagetest::PagePtr page = Open("CareerTVChampResultsController");
    // Unlike the riders' standings page, this one does not fall back to the career's category:
    // without a choice the list stays empty.
    EXPECT_EQ(pagetest::RowsOf(view, "Sources"), 0u) << "no category chosen yet";
  }
  KIV::GVariant chosen;
  chosen.SetId(category);
  // This page reads the key that the television's category list writes, not the
  // "CareerTVResultsCategory" used by the tests above.
  static_cast<IUIPlayerSelectionsModule&>(shared).SetValue(CObjectId("RESULTS_INFO_FOCUS"), chosen);
  pagetest::PagePtr page = Open("CareerTVChampResultsController");
  const int event = m_career->GetQueries().GetLastEndedEventIndex();
  ASSERT_GE(event, 1);
  EXPECT_EQ(ValueAt<Text>(view, "TrackName").GetKey(), CObjectId("RIDER_STANDINGS"));
  // Counted from 1 here: the event at index 1 is shown as 2. The television's top riders page
  // writes the index itself.
  EXPECT_EQ(ValueAt<int>(view, "NumCurrentEvent"), event + 1);
  EXPECT_EQ(ValueAt<Text>(view, "Title").GetKey(), DB::FindCategory(category)->m_Name.GetKey());
  GameData::EventResult now, before;
  now.InitForChampionship(100);
  before.InitForChampionship(100);
  m_career->GetSeasonInfo().GetChampionshipResult(category, now, event);
  m_career->GetSeasonInfo().GetChampionshipResult(category, before, event - 1);
  ASSERT_EQ(pagetest::RowsOf(view, "Sources"), static_cast<unsigned>(now.GetUsedCount()));
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Sources");
  for (int i = 0; i < now.GetUsedCount(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 1);
    Widgets::DataView::IModel* row = rows->GetItem(static_cast<unsigned>(i));
    const ParticipantId participant = now.GetItem(i)->GetParticipant();
    EXPECT_EQ(ValueAt<unsigned>(row, "Points"), now.GetChampItem(i)->ChampPoints);
    EXPECT_EQ(ValueAt<unsigned>(row, "Position"), static_cast<unsigned>(i + 1));
    int earlier = 0;
    for (int j = 0; j < before.GetUsedCount(); ++j) {
      // This holds the move and not the earlier place. From index 6 to index 2 it is 4, with no
      // limit of one place. A rider without an earlier row keeps 0, where the riders' standings
      // page would show a drop.
      if (before.GetItem(j)->GetParticipant() == participant) earlier = j - i;
    }
    EXPECT_EQ(ValueAt<int>(row, "DeltaPos"), earlier);
    const bool player = participant == careerplay::Player();
    EXPECT_EQ(std::string(ValueAt<String>(row, "State").c_str()),
              player ? (i == 0 ? "P_First_" : "Player_") : (i == 0 ? "First_" : ""));
  }
  m_career->RemoveModule(&shared);
}

// The television's category list: the game mode's categories; a choice kept for the standings page
// reopens the list on its row once.
TEST_F(CareerPagesTest, TheTelevisionsListKeepsTheChosenCategoryAndReopensOnItOnce) {
  Widgets::DataView::IModel* view =
      m_views.Add("TVInfoListDataView", "CategoriesButtons:[Name:text,IsLocked:bool],StartingIndex:int");
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule shared{&remembered};
  m_career->AddModule(&shared);
  IUIPlayerSelectionsModule* selections = &shared;
  CObjectId mode;
  IPlayerChoices* choices = Module<IPlayerChoices>();
  ASSERT_NE(choices, nullptr);
  choices->GetGameModeId(mode);
  KIV::CGrowableArray<DB::CategoryRoster> pairs;
  DB::GetCategoryRostersOfGameMode(mode, pairs);
  // At least two categories are needed so that the last row is not row 0, and reopening on it can
  // be told from an ordinary start.
  ASSERT_GE(pairs.Count(), 2) << "the career races both classes";
  const int last = pairs.Count() - 1;
  {
    pagetest::PagePtr page = Open("CareerTVInfoListController");
    ASSERT_EQ(pagetest::RowsOf(view, "CategoriesButtons"), static_cast<unsigned>(pairs.Count()));
    Widgets::DataView::IModel* row = Screens::FindArrayChild(view, "CategoriesButtons")->GetItem(static_cast<unsigned>(last));
    EXPECT_EQ(ValueAt<Text>(row, "Name").GetKey(), DB::FindCategory(pairs[last].m_Category)->m_Name.GetKey());
    auto* list = static_cast<CareerTVInfoListController*>(page.get());
    for (const char* other : {"OtherList", "TvResultList"}) {
      // The index is one past the last category, so nothing may be kept, whichever list sends it.
      // The lookup below confirms that the key is still empty.
      Widgets::ListEventParam outOfRange{other, pairs.Count()};
      list->OnItemSelected(outOfRange);
    }
    KIV::GVariant kept;
    EXPECT_FALSE(selections->GetValue(CObjectId("RESULTS_INFO_FOCUS"), kept)) << "no row there";
    Widgets::ListEventParam chosen{"TvResultList", last};
    // The handler is called directly on the page. A valid row keeps the category for the standings
    // page and the row for the list itself, under two separate keys.
    list->OnItemSelected(chosen);
    ASSERT_TRUE(selections->GetValue(CObjectId("RESULTS_INFO_FOCUS"), kept));
    EXPECT_EQ(kept.GetId(), pairs[last].m_Category);
  }
  // -1 is a value the page would not choose, so it shows whether StartingIndex was written. The
  // first reopening replaces it with the chosen row and uses up the kept index; after the second
  // it is still -1.
  Screens::SetValue(view, "StartingIndex", -1);
  { pagetest::PagePtr page = Open("CareerTVInfoListController"); }
  EXPECT_EQ(ValueAt<int>(view, "StartingIndex"), last);
  KIV::GVariant cleared;
  EXPECT_FALSE(selections->GetValue(CObjectId("CATEGORY_INDEX_FOCUS"), cleared));
  Screens::SetValue(view, "StartingIndex", -1);
  { pagetest::PagePtr page = Open("CareerTVInfoListController"); }
  EXPECT_EQ(ValueAt<int>(view, "StartingIndex"), -1) << "only once";
  m_career->RemoveModule(&shared);
}

// The television's top riders: the first four of each class, the leader without a gap.
TEST_F(CareerPagesTest, TheTelevisionsTopRidersAreEachClasssFirstFour) {
  Widgets::DataView::IModel* view = m_views.Add(
      "CareerTVDataView", "ActualIndex:int,SourceTitle:text,NumCurrentEvent:int,CategoryRiders:[SourceRider:["
                          "Name:text,Position:uint,Points:uint,DeltaPoints:int,DeltaPos:int,State:string]]");
  ASSERT_NO_FATAL_FAILURE(RaceEventAndRunItsWeek());
  CObjectId mode;
  IPlayerChoices* choices = Module<IPlayerChoices>();
  ASSERT_NE(choices, nullptr);
  choices->GetGameModeId(mode);
  KIV::CGrowableArray<DB::CategoryRoster> pairs;
  DB::GetCategoryRostersOfGameMode(mode, pairs);
  Widgets::DataView::IArrayModel* categories = Screens::FindArrayChild(view, "CategoryRiders");
  // The test sizes the rows before the page opens, one per category with four riders in each,
  // because the page fills the rows the view already has.
  categories->Resize(static_cast<unsigned>(pairs.Count()));
  for (int c = 0; c < pairs.Count(); ++c) {
    Screens::FindArrayChild(categories->GetItem(static_cast<unsigned>(c)), "SourceRider")->Resize(4);
  }
  pagetest::PagePtr page = Open("CareerTVInfoController");
  const int event = m_career->GetQueries().GetLastEndedEventIndex();
  EXPECT_EQ(ValueAt<int>(view, "NumCurrentEvent"), event);
  EXPECT_EQ(ValueAt<Text>(view, "SourceTitle").GetKey(), CObjectId("RIDER_STANDINGS"));
  for (int c = 0; c < pairs.Count(); ++c) {
    SCOPED_TRACE(testing::Message() << "category " << c);
    GameData::EventResult table;
    table.InitForChampionship(100);
    m_career->GetSeasonInfo().GetChampionshipResult(pairs[c].m_Category, table, event);
    // The loop below reads the first four entries by index, so a shorter table has to stop the
    // test here.
    ASSERT_GE(table.GetUsedCount(), 4);
    Widgets::DataView::IArrayModel* riders =
        Screens::FindArrayChild(categories->GetItem(static_cast<unsigned>(c)), "SourceRider");
    for (int j = 0; j < 4; ++j) {
      Widgets::DataView::IModel* row = riders->GetItem(static_cast<unsigned>(j));
      EXPECT_EQ(ValueAt<unsigned>(row, "Position"), static_cast<unsigned>(j + 1));
      EXPECT_EQ(ValueAt<unsigned>(row, "Points"), table.GetChampItem(j)->ChampPoints);
      // The gap is a plain signed number here, not a text, so the leader has 0 where the standings
      // page shows a blank. The casts keep a rider behind the leader negative.
      EXPECT_EQ(ValueAt<int>(row, "DeltaPoints"),
                j == 0 ? 0 : static_cast<int>(table.GetChampItem(j)->ChampPoints) -
                                 static_cast<int>(table.GetChampItem(0)->ChampPoints));
      EXPECT_EQ(std::string(ValueAt<String>(row, "State").c_str()), j == 0 ? "First_" : "");
    }
  }
  auto* top = static_cast<CareerTVInfoController*>(page.get());
  Widgets::ListEventParam changed{"TvResultList", 1};
  // Moving through the list just records the row in ActualIndex, which is read back below.
  top->OnItemChanged(changed);
  EXPECT_EQ(ValueAt<int>(view, "ActualIndex"), 1);
}

}  // namespace

