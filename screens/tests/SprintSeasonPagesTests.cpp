// The sprint-season pages over the shipped division ladder (the division, its neighbours and points,
// the medal and outcome after a race, the medal counters, the division's match), the online menus of
// a silver account, and the comparison of two players' online statistics.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "career/tests/StatsTestSupport.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/services/ParticipantsModule.h"
#include "online/OnlineManagerBase.h"
#include "screens/online/OL_SprintSeasonMatchMainController.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/online/OnlineSprintSeasonAccess.h"
#include "screens/online/PlayerInfoController.h"
#include "screens/tests/PageTestSupport.h"

namespace sprint_season_pages_tests {

using pagetest::Labels;
using TextLib::TextEntry;

// Hands the page the address of a plain member, so a test sets the progress, enters the page and
// can change it again for the next case.
class SprintAccess : public Screens::IOnlineSprintSeasonAccess {
 public:
  const Screens::SprintSeasonProgress* GetProgress(CMacroController*) override { return &progress; }
  bool HasPenalty(CMacroController*) override { return penalty; }
  void ClearPenalty(CMacroController*) override { penalty = false; }
  Screens::SprintSeasonProgress progress;
  bool penalty = false;
};

// Implements just enough of the manager to exist. The tests use it for the login level alone, and
// it never builds a session.
class LoginManager : public ONLINE::OnlineManagerBase {
 public:
  LoginManager() : OnlineManagerBase(nullptr, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

// Has neither a session nor a search manager. The manager is also null until a test points it at
// its own.
class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return nullptr; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::OnlineManagerBase* manager = nullptr;
};

// The row picks one text among those under the key, and it counts in comparisons: the empty text
// is expected at row 5, not at 0.
TextEntry Key(const char* key, KIV::uint16 row = 0) { return TextEntry::FromKey(key, row); }

// Runs pages over the sample division tables, with the online side replaced by the two access
// objects below. A test sets those objects first and then enters a page by its class name.
class SprintSeasonPagesTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    // The tables have to be in place before the database is created and loaded. copy_file throws
    // when the target exists already, so each test needs a folder without them.
    fs::create_directories("Data/DB");
    for (const char* table : {"DB_Categories.xml", "DB_SprintSeasonDivisions.xml", "DB_PositionPoints.xml",
                              "DB_AiDifficulties.xml"}) {
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / "DB" / table, fs::path("Data/DB") / table);
    }
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    // The expected names and points below are written for this ladder of three, so another length
    // stops the test here instead of failing in many places.
    ASSERT_EQ(DB::GetSprintSeasonDivisionCount(), 3);
    // Registered by address although they are members of the fixture, which is why TearDown sets
    // both back to null before they are destroyed.
    Screens::SetOnlineSprintSeasonAccess(&sprint);
    Screens::SetOnlinePagesAccess(&pages);
  }
  void TearDown() override {
    // Goes before the access objects are withdrawn, so the page never outlives what it was entered
    // with.
    page.reset();
    Screens::SetOnlineSprintSeasonAccess(nullptr);
    Screens::SetOnlinePagesAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    // The registry is a singleton, so records that one test fills in would otherwise reach the
    // next.
    NamedXmlDataRegistry::GetInstance().Clear();
    dbtest::DbFolderTest::TearDown();
  }
  // Makes a new page on every call. The one before it is destroyed when the new one is assigned,
  // so a pointer returned earlier is no longer valid.
  ViewController* Enter(const char* className) {
    page = pagetest::MakePage(className, &macro, &sink);
    if (page != nullptr) page->OnEnter();
    return page.get();
  }
  static TextEntry Text(Widgets::DataView::IModel* view, const char* path) { return pagetest::ValueAt<TextEntry>(view, path); }

  SprintAccess sprint;
  FakePagesAccess pages;
  CMacroController macro{nullptr};
  pagetest::DataViews views;
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

// The fields of the view as name and type pairs. The tests build it from this text instead of
// loading the shipped descriptor.
constexpr const char* kLevelView =
    "CategoryNum:text,NumTotalRaces:uint,NumRemainingRaces:uint,CurrentSSPoints:uint,MaxPoints:uint,"
    "PrevDivisionPoints:uint,NextDivisionPoints:uint,HasPrevDivision:bool,HasNextDivision:bool,PrevDivision:text,"
    "NextDivision:text";

// The shipped ladder: MX2 (0 / 60 points, 4 races), MX1 (30 / 80, 5), MX1 with hard riders (40 / 100, 6);
// a win scores 25.
TEST_F(SprintSeasonPagesTest, TheLevelShowsTheDivisionAndItsNeighbours) {
  // races is the number already run and left the number still to run. prevRow is the text row of
  // the previous division's name, which matters only where there is no such division.
  struct Case {
    KIV::uint8 level;
    KIV::uint8 races;
    const char* name;
    unsigned left;
    bool hasPrev;
    const char* prev;
    KIV::uint16 prevRow;
    const char* next;
    unsigned prevPoints, nextPoints, maxPoints;
  };
  // MaxPoints is the points needed to move up plus one win: 60 + 25 = 85, 80 + 25 = 105, 100 + 25
  // = 125. The races left stop at 0: 4 - 1 = 3, 5 - 5 = 0, and 9 run out of 6 also gives 0.
  const Case cases[] = {
      {0, 1, "CATEGORY_MX2_NAME", 3, false, "EMPTY_STRING", 5, "CATEGORY_MX1_NAME", 0, 60, 85},
      {1, 5, "CATEGORY_MX1_NAME", 0, true, "CATEGORY_MX2_NAME", 0, "CATEGORY_MX1_NAME", 30, 80, 105},
      {2, 9, "CATEGORY_MX1_NAME", 0, true, "CATEGORY_MX1_NAME", 0, "SPRINT_SEASON_CHAMPION", 40, 100, 125},
  };
  // One view serves all the cases, so a field the page failed to write would still hold the value
  // of the case before.
  Widgets::DataView::IModel* view = views.Add("OL_SprintSeasonLevelDataView", kLevelView);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    // In order: the division's index, the races run and the points.
    sprint.progress.m_Current = {c.level, c.races, 42};
    ASSERT_NE(Enter("OL_SprintSeasonLevelController"), nullptr);
    EXPECT_EQ(Text(view, "CategoryNum"), Key(c.name));
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumRemainingRaces"), c.left) << "never below none";
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "CurrentSSPoints"), 42u);
    EXPECT_EQ(pagetest::ValueAt<bool>(view, "HasPrevDivision"), c.hasPrev);
    EXPECT_EQ(Text(view, "PrevDivision"), Key(c.prev, c.prevRow));
    EXPECT_TRUE(pagetest::ValueAt<bool>(view, "HasNextDivision")) << "the top's next is the title";
    EXPECT_EQ(Text(view, "NextDivision"), Key(c.next));
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "PrevDivisionPoints"), c.prevPoints);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NextDivisionPoints"), c.nextPoints);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "MaxPoints"), c.maxPoints);
  }
  // No penalty was set, so entering must not send any label.
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(SprintSeasonPagesTest, APenaltyIsAnnouncedOnceAndADivisionPastTheLadderWritesNothing) {
  Widgets::DataView::IModel* view = views.Add("OL_SprintSeasonLevelDataView", kLevelView);
  sprint.penalty = true;
  // Index 7 is past the three divisions. The penalty is handled all the same, but the 10 points
  // must not reach the view, which keeps its 0.
  sprint.progress.m_Current = {7, 0, 10};
  Enter("OL_SprintSeasonLevelController");
  EXPECT_EQ(sink.labels, (Labels{"NOTIFY_PENALTY"}));
  // The page itself clears the penalty through the access object. That is why the second entry
  // below adds no further label.
  EXPECT_FALSE(sprint.penalty);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "CurrentSSPoints"), 0u);
  Enter("OL_SprintSeasonLevelController");
  EXPECT_EQ(sink.labels.size(), 1u);
}

constexpr const char* kLevelUpView =
    "MaxPoints:uint,CurrentSSPoints:uint,TargetSSPoints:uint,EarnedPoints:uint,PlayerPosition:uint,"
    "PrevDivisionPoints:uint,NextDivisionPoints:uint,IsPositionValid:bool,HasPrevDivision:bool,HasNextDivision:bool,"
    "IsGold:bool,IsSilver:bool,IsBronze:bool,IsPromoted:bool,IsChampion:bool,IsDemoted:bool,IsStaying:bool,"
    "PrevDivision:text,NextDivision:text,NewDivisionClass:text,NewClass:text";

TEST_F(SprintSeasonPagesTest, ThePodiumEarnsItsMedalAndOnlyIt) {
  // position counts from 0, so 0 is the winner. The last case is a winner whose position is not
  // valid, and he gets no medal.
  struct Case {
    KIV::uint32 position;
    bool valid;
    const char* medal;  // null: none
  };
  for (const Case& c : {Case{0, true, "IsGold"}, Case{1, true, "IsSilver"}, Case{2, true, "IsBronze"},
                        Case{3, true, nullptr}, Case{0, false, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.position) + (c.valid ? " counted" : " not counted"));
    // A new view for each case, so a medal set in one cannot still be standing in the next.
    pagetest::DataViews local;
    Widgets::DataView::IModel* view = local.Add("SprintSeasonLevelUpDV", kLevelUpView);
    sprint.progress = {};
    // The race takes the points from 30 to 52, and the 22 earned are the difference. The division
    // stays the first one.
    sprint.progress.m_Previous = {0, 2, 30};
    sprint.progress.m_Current = {0, 3, 52};
    sprint.progress.m_EarnedPoints = 22;
    sprint.progress.m_Position = c.position;
    sprint.progress.m_PositionValid = c.valid;
    Enter("OL_SprintSeasonLevelUpController");
    for (const char* medal : {"IsGold", "IsSilver", "IsBronze"}) {
      // Exactly the named medal may be set. The null check comes first because a string cannot be
      // built from a null pointer.
      EXPECT_EQ(pagetest::ValueAt<bool>(view, medal), c.medal != nullptr && std::string(c.medal) == medal) << medal;
    }
    // The current points are those before the race and the target those after it, so the page
    // starts from the old standing.
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "CurrentSSPoints"), 30u);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TargetSSPoints"), 52u);
    // Shown counting from 1: position 0 is written as 1, even when the position is not valid.
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "PlayerPosition"), c.position + 1);
    EXPECT_EQ(pagetest::ValueAt<bool>(view, "IsPositionValid"), c.valid);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "MaxPoints"), 85u);
  }
}

TEST_F(SprintSeasonPagesTest, TheOutcomeAppearsWithTheAnimationAndAPromotionFromTheTopIsTheTitle) {
  // before and after are division indexes. In the champion's case both are 2, since there is no
  // division above the top one.
  struct Case {
    KIV::uint8 before, after;
    KIV::uint32 outcome;
    const char* flag;
    const char* newClass;  // null: not written
  };
  const Case cases[] = {
      {0, 1, Screens::SprintSeasonProgress::kPromoted, "IsPromoted", "CLASS_MX1_NAME"},
      {2, 2, Screens::SprintSeasonProgress::kPromoted, "IsChampion", "CLASS_MX1_ELITE_NAME"},
      {1, 0, Screens::SprintSeasonProgress::kDemoted, "IsDemoted", "CLASS_MX2_NAME"},
      {1, 1, Screens::SprintSeasonProgress::kStaying, "IsStaying", "CLASS_MX2_NAME"},
  };
  int mx1Reached = 0;
  // The handler needs an object and a method to call. The count is kept outside through a pointer,
  // so the loop can reset it for each case.
  struct Counter {
    int* count;
    void Heard() { ++*count; }
  } counter{&mx1Reached};
  RegistryMethodHandler<Counter, void> heard;
  // Bound before it subscribes, so an event can never arrive without a receiver.
  heard.Bind(&counter, &Counter::Heard);
  heard.Subscribe("Online/MX1ClassReached");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    pagetest::DataViews local;
    Widgets::DataView::IModel* view = local.Add("SprintSeasonLevelUpDV", kLevelUpView);
    sprint.progress = {};
    sprint.progress.m_Previous.m_Level = c.before;
    sprint.progress.m_Current.m_Level = c.after;
    sprint.progress.m_Outcome = c.outcome;
    mx1Reached = 0;
    Enter("OL_SprintSeasonLevelUpController");
    // Depends only on the division reached: index 1 or 2 sends the event once on entering, whether
    // the player rose or stayed, and index 0 sends none.
    EXPECT_EQ(mx1Reached, c.after >= 1 ? 1 : 0) << "the MX1 divisions";
    // Entering must leave the outcome hidden; the action sent next is what reveals it.
    EXPECT_FALSE(pagetest::ValueAt<bool>(view, c.flag)) << "not before the animation";
    pagetest::Act(*page, "START_ANIMATION");
    // One flag at a time: a promotion from the top sets IsChampion and leaves IsPromoted false.
    for (const char* flag : {"IsPromoted", "IsChampion", "IsDemoted", "IsStaying"}) {
      EXPECT_EQ(pagetest::ValueAt<bool>(view, flag), std::string(flag) == c.flag) << flag;
    }
    EXPECT_EQ(Text(view, "NewClass"), Key(c.newClass));
    // The next division is taken from where the player stood before the race: from index 2 it is
    // the title, and from 0 and 1 it has the MX1 name.
    EXPECT_EQ(Text(view, "NextDivision"), Key(c.before == 2 ? "SPRINT_SEASON_CHAMPION" : "CATEGORY_MX1_NAME"));
  }
}

TEST_F(SprintSeasonPagesTest, TheRecapCountsTitlesAndTheMedalsOfTheSharedWords) {
  Widgets::DataView::IModel* view =
      views.Add("OL_SprintSeasonInfoDataView", "NumChamp:uint,NumGold:uint,NumSilver:uint,NumBronze:uint");
  Enter("OL_SprintSeasonRecapController");
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumGold"), 0u) << "nothing without the profile's statistics";
  // Makes the statistics available from here to the end of the test, so the second entry finds
  // what the first could not.
  statstest::RegisteredContainer registered;
  ZEPHStats::OnlineStats& online = registered.stats.m_oOnlineStats;
  online.SSCompletedChamps = 2;
  // Two 16-bit counters share each word. Gold is the upper half of the first, 7, and the 0x1234
  // below it must not leak into the result. The second word holds bronze, 3, in its upper half and
  // silver, 5, in its lower.
  online.SS_evo_safevar1 = static_cast<KIV::GInt>((7u << 16) | 0x1234u);
  online.SS_evo_safevar2 = static_cast<KIV::GInt>((3u << 16) | 5u);
  Enter("OL_SprintSeasonRecapController");
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumChamp"), 2u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumGold"), 7u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumSilver"), 5u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumBronze"), 3u);
}

TEST_F(SprintSeasonPagesTest, TheDivisionsMatchIsSearchedWithItsClassAndJoined) {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  for (const char* record : {"MatchData", "CreateMatchData"}) {
    KVElement& root = registry.Get(record);
    // The registry outlives a single use, so old children are dropped first and each record holds
    // exactly these four keys.
    root.children.Free();
    for (const char* key : {"game_version", "ss_level", "ai", "category"}) {
      KVElement element;
      element.name = key;
      // A filler that none of the expected values equals, so an entry the page did not set fails
      // its check.
      element.value.SetUInt(0xFFFFFFFFu);
      root.children.PushBack(element);
    }
  }
  statstest::RegisteredContainer registered;
  // Index 2 is the top division, MX1 with hard riders, which gives the category and the ai
  // expected below.
  registered.stats.m_oOnlineStats.SS_evo_Division = 2;
  // Made but not entered: the test calls PrepareMatchData itself and needs nothing of what
  // entering does.
  page = pagetest::MakePage("OL_SprintSeasonMatchMainController", &macro, &sink);
  auto* match = static_cast<OL_SprintSeasonMatchMainController*>(page.get());
  ASSERT_NE(match, nullptr);
  match->PrepareMatchData();
  // The search and the creation have to describe the same match, or a player who creates one could
  // not be found by others.
  for (const ONLINE::MatchData* description : {&match->GetSearchMatch(), &match->GetCreateMatch()}) {
    EXPECT_EQ(description->GetIntValue("ss_level"), 7);
    // The entry holds the hash of the category's id. It is read back as a signed int, so it is
    // cast before comparing; a hash with its top bit set would otherwise be negative.
    EXPECT_EQ(static_cast<KIV::uint32>(description->GetIntValue("category")), CObjectId("MX1").GetHash());
    EXPECT_EQ(static_cast<KIV::uint32>(description->GetIntValue("ai")), CObjectId("AI_HARD").GetHash());
    EXPECT_EQ(description->m_ValueB, 103);
  }
  // Only the value prepared above, 103, is accepted. Another one is refused and sends no label.
  EXPECT_FALSE(match->GoToLobby(101));
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_TRUE(match->GoToLobby(103));
  EXPECT_EQ(sink.labels, (Labels{"GOTO_JOIN"}));
}

// The menus of a silver account, and of a full one.
TEST_F(SprintSeasonPagesTest, ASilverAccountCannotChooseTheMatchEntries) {
  LoginManager manager;
  pages.manager = &manager;
  struct Case {
    const char* page;
    std::vector<const char*> entries;  // the entries a silver account may not choose, in menu order
    std::vector<const char*> confirmations;
  };
  // Entries and confirmations stand in the same order, because the labels are later compared as
  // one sequence.
  const Case cases[] = {
      {"OL_RacesMenuPageController", {"QUICK_MATCH", "CUSTOM_MATCH", "CREATE_MATCH"},
       {"QUICK_MATCH_OK", "CUSTOM_MATCH_OK", "CREATE_MATCH_OK"}},
      {"OL_SprintSeasonMenuPageController", {"START_SPRINT_SEASON"}, {"START_SPRINT_SEASON_OK"}},
  };
  for (const Case& c : cases) {
    for (KIV::int32 level : {ONLINE::OnlineManagerBase::kLoggedInSilver, ONLINE::OnlineManagerBase::kLoggedIn}) {
      SCOPED_TRACE(std::string(c.page) + " level " + std::to_string(level));
      const bool silver = level == ONLINE::OnlineManagerBase::kLoggedInSilver;
      // Set before the page is entered, since the states of the buttons are checked straight after
      // entering.
      manager.SetLoginUser(level);
      pagetest::DataViews local;
      Widgets::DataView::IModel* view =
          local.Add("CommonButtonListDataView", "CurrentIndex:int,Buttons:[Response:string,State:string]");
      Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
      // One row more than the match entries. The last, LEADERBOARDS, stays open to a silver
      // account and gives the cursor somewhere to go.
      buttons->Resize(static_cast<unsigned>(c.entries.size() + 1));
      for (unsigned i = 0; i < c.entries.size(); ++i) {
        Screens::SetRowValue(buttons, i, "Response", KIV::TString<char>(c.entries[i]));
      }
      Screens::SetRowValue(buttons, static_cast<unsigned>(c.entries.size()), "Response", KIV::TString<char>("LEADERBOARDS"));
      // The sink belongs to the fixture and would still hold the labels of the case before.
      sink.labels.clear();
      Enter(c.page);
      for (unsigned i = 0; i < c.entries.size(); ++i) {
        const std::string state = pagetest::ValueAt<KIV::TString<char>>(view, ("Buttons/" + std::to_string(i) + "/State").c_str()).c_str();
        // For a full account the state stays as empty as the test left it: the page writes only
        // the rows it disables.
        EXPECT_EQ(state, silver ? "State_Dis" : "") << c.entries[i];
      }
      // The cursor moves to the first row that can still be chosen: 3 in the races menu and 1 in
      // the sprint season's. With a full account it stays at 0.
      EXPECT_EQ(pagetest::ValueAt<int>(view, "CurrentIndex"), silver ? static_cast<int>(c.entries.size()) : 0);
      // The actions are sent even for disabled rows, so the page has to refuse the choice itself
      // and not rely on the look of the button.
      for (const char* entry : c.entries) pagetest::Act(*page, entry);
      Labels expected;
      if (!silver) expected.assign(c.confirmations.begin(), c.confirmations.end());
      EXPECT_EQ(sink.labels, expected);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// The comparison of two players

class PlayerComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attached before any player is added, because AddPlayer uses both add-ons without checking
    // that they were found.
    participants.AttachOLPlayerDataAddOns();
    participants.AttachOLParticipantInfoAddOns();
    participantsModule.SetParticipantsList(&participants);
    macro.AddModule(&participantsModule);
    macro.AddModule(&selections);
    macro.AddModule(&optionsModule);
    view = views.Add(PlayerInfoController::kDataViewId,
                     "Comparisons:[Name:text,Values:[Value:text]],Players:[Name:text,Level:uint]");
    Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players");
    // Only the two player rows are prepared. The comparison rows are left to the page, so reading
    // them also shows that it made them.
    players->Resize(2);
  }
  void TearDown() override {
    page.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  // Adds a participant and his record under one id. The reference returned leads to the record and
  // not to the vector's element, so a test can go on filling it in before it enters the page.
  ONLINE::PlayerData& AddPlayer(KIV::uint64 id, const char16_t* name, KIV::uint8 flags) {
    records.push_back(ONLINE::MakePlayerData());
    ONLINE::PlayerData& record = *records.back().Get();
    record.Key = id;
    record.Name = name;
    GameData::Participant* participant = participants.AddParticipant(ParticipantId(id));
    participant->AddFlagBits(flags);
    // Both add-ons get the same record, so the name, level and counters agree whichever of them is
    // read.
    participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->SetPlayerData(records.back());
    static_cast<GameData::OLParticipantInfoAddOn*>(participant->FindAddOn<GameData::BaseParticipantInfoAddOn>())
        ->SetPlayerData(records.back());
    return record;
  }
  PlayerInfoController* Enter() {
    // Makes the page once and enters the same one again on later calls, unlike the fixture above,
    // so a test can see what a second entry adds.
    if (page == nullptr) page = pagetest::MakePage("PlayerInfoController", &macro, &sink);
    if (page != nullptr) page->OnEnter();
    return static_cast<PlayerInfoController*>(page.get());
  }
  // Column 0 is the local player and column 1 the chosen one.
  TextEntry Value(int row, int column) const {
    return pagetest::ValueAt<TextEntry>(
        view, ("Comparisons/" + std::to_string(row) + "/Values/" + std::to_string(column) + "/Value").c_str());
  }
  // GetText is not const, hence the cast. A null text becomes an empty string, since building a
  // string from null is undefined.
  static std::u16string Shown(const TextEntry& text) {
    const char16_t* literal = const_cast<TextEntry&>(text).GetText(nullptr);
    return literal != nullptr ? std::u16string(literal) : std::u16string();
  }

  GameData::ParticipantsList participants{8};
  std::vector<ONLINE::PlayerDataRef> records;
  ParticipantsModule participantsModule;
  UIPlayerSelectionsModule selections;
  GameData::Options options;
  DefaultOptionsModule optionsModule{&options};
  CMacroController macro{nullptr};
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

TEST_F(PlayerComparisonTest, TheLocalPlayerAndTheChosenOneSideBySide) {
  ONLINE::PlayerData& me = AddPlayer(0xA, u"Local Lou", ParticipantsModule::kHumanFlag);
  me.Level = 12;
  // 2 days and 5 hours are 53 hours, so the row shows 53 hours and 7 minutes, and the 59 seconds
  // are dropped without rounding up.
  me.SecondsPlayed = 2 * 86400 + 5 * 3600 + 7 * 60 + 59;
  me.CoveredMeters = 1500;
  ONLINE::PlayerData& rival = AddPlayer(0xB, u"Rival Rita", ParticipantsModule::kHumanFlag | ParticipantsModule::kRemoteFlag);
  rival.Level = 30;
  // Every counter has a different value, so two rows exchanged by mistake would fail.
  rival.Falls = 4;
  rival.PolePositions = 5;
  rival.EndedRaces = 6;
  rival.RaceVictories = 7;
  rival.EndedChamp = 8;
  rival.ChampVictories = 9;
  rival.SSRaces = 10;
  rival.SSRaceWins = 11;
  rival.SSClimbedDivisions = 12;
  rival.SSRetroDivisions = 13;
  // The largest 16-bit value has to appear as 65535 and not as -1.
  rival.SSCompletedChamps = 65535;
  // The rival is chosen by the same key he was added with. The local player is never named; the
  // page finds him itself.
  selections.SetParticipant(ParticipantId(KIV::uint64{0xB}));
  PlayerInfoController* info = Enter();
  ASSERT_NE(info, nullptr);

  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Players/0/Level"), 12u);
  EXPECT_EQ(Shown(pagetest::ValueAt<TextEntry>(view, "Players/1/Name")), u"Rival Rita");
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Players/1/Level"), 30u);
  EXPECT_EQ(pagetest::ValueAt<TextEntry>(view, "Comparisons/12/Name"), Key("STATS_OL_SPRINT_CHAMP_WON"));
  // Rows 2 to 12: the rival's counters in order.
  const std::u16string counters[] = {u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12", u"13", u"65535"};
  for (int row = 2; row < PlayerInfoController::kRows; ++row) {
    // Rows 0 and 1 are the time and the distance, so row 2 reads counters[0] and row 12 reads
    // counters[10].
    EXPECT_EQ(Shown(Value(row, 1)), counters[row - 2]) << "row " << row;
    EXPECT_EQ(Shown(Value(row, 0)), u"0") << "row " << row;
  }
  // 2 days 5 h 7 min 59 s: the whole hours and the minutes.
  TextEntry time;
  TextEntry::SetTime(time, 53, 7, 0, 0, false, 0, "TIME_FORMAT_3", 0);
  EXPECT_EQ(Value(0, 0), time);

  // Entering again keeps the thirteen names.
  Enter();
  // Names added again on the second entry would make 26.
  EXPECT_EQ(info->GetNameCount(), PlayerInfoController::kRows);
}

TEST_F(PlayerComparisonTest, DistancesAreTruncatedInEitherUnit) {
  AddPlayer(0xA, u"Local Lou", ParticipantsModule::kHumanFlag).CoveredMeters = 1500;
  struct Case {
    bool metres;
    KIV::uint16 row;
    unsigned distance;
  };
  // 1500 metres are 1.5 kilometres, shown as 1, and about 0.93 miles, shown as 0; rounding would
  // give 2 and 1. The row selects the text for the unit.
  for (const Case& c : {Case{true, 1, 1}, Case{false, 0, 0}}) {
    SCOPED_TRACE(c.metres ? "kilometres" : "miles");
    // Changed before each entry, which has to write the distance again in the new unit.
    optionsModule.SetMeterUnit(c.metres);
    Enter();
    TextEntry expected = Key("FORMAT_KILOMETERS_MILES", c.row);
    // The number is a parameter of the entry, so the comparison covers both the unit's text and
    // the distance put into it.
    expected.SetParamUInt(TextEntry::ParamName(u"distance"), c.distance);
    EXPECT_EQ(Value(1, 0), expected);
  }
}

TEST_F(PlayerComparisonTest, AChosenPlayerWhoIsGoneShowsAsDisconnected) {
  AddPlayer(0xA, u"Local Lou", ParticipantsModule::kHumanFlag);
  ONLINE::PlayerData& placeholder = AddPlayer(0xB, u"PLAYER_NAME", ParticipantsModule::kRemoteFlag | 1);
  // A counter that must not show: if the page still read this record, the row of falls would hold
  // 3.
  placeholder.Falls = 3;
  // He is still in the list but marked as having left, so finding the participant is not enough
  // for the page to show him.
  participants.FindParticipant(ParticipantId(KIV::uint64{0xB}))->FindAddOn<GameData::BaseParticipantInfoAddOn>()->HasLeft = 1;
  // Two ways of being gone: nobody chosen at all, and a chosen participant who has left. Both must
  // look the same.
  for (const ParticipantId& chosen : {ParticipantId(), ParticipantId(KIV::uint64{0xB})}) {
    SCOPED_TRACE(chosen.GetKey());
    selections.SetParticipant(chosen);
    Enter();
    EXPECT_EQ(pagetest::ValueAt<TextEntry>(view, "Players/1/Name"), Key("DISCONNECTED"));
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Players/1/Level"), 0u);
    // All rows are checked, the time and the distance included, so neither a zero nor an old value
    // may stand in the second column.
    for (int row = 0; row < PlayerInfoController::kRows; ++row) EXPECT_EQ(Value(row, 1), Key("EMPTY_STRING", 5)) << row;
  }
}

}  // namespace sprint_season_pages_tests
