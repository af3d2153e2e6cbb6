// The pit box's weekend session buttons and the recap of the focused session, over the sample
// database's standard weekend (free practice, qualifying, race 1, race 2; the first two can be
// skipped to), the real choice, option and selection modules and a results module of the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/CareerDynamicQueriesModule.h"
#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "screens/race/PauseDialogController.h"
#include "screens/race/SessionInfoContentController.h"
#include "screens/race/SessionInfoController.h"
#include "screens/tests/PageTestSupport.h"

namespace session_info_pages_tests {

using pagetest::ValueAt;
using String = KIV::TString<char>;
using Text = TextLib::TextEntry;

// Field names here are the keys the tests read with ValueAt, Button and Row, so a renamed field
// has to change in both places.
constexpr const char* kButtonsView = "CurrentIndex:int,Buttons:[State:string,Text:text,Session:string,IsEnabled:bool]";
constexpr const char* kContentView =
    "TrackName:text,TrackImg:string,Nation:text,TrackNation:string,Session:string,SessionText:text,"
    "Sources:[Name:text,State:string,Time:text,Nation:text,Flag:string,IsVersus:bool,Position:text]";

// Rider "P<n>" at place n of a race of 20, n seconds behind the winner's 600 s; P9 is the player's,
// P15 the rival; the player has no valid time.
class WeekendResults : public IResultsModule {
 public:
  // The id is a function-local static, built on the first call and shared by later ones, so
  // returning it by reference stays valid.
  const ClassID& GetClassID() const override {
    static const ClassID id("SessionInfoTestResults", &IResultsModule::s_ClassID);
    return id;
  }
  // The answers on running, completion and session state are the same for any event, so the
  // "Prev", "Next" and "Current" the tests see follow from the session set with Current().
  bool IsEventRunningOrCompleted(const ClassID&) override { return true; }
  bool IsEventCompleted(const ClassID&) override { return true; }
  bool GetEventResult(const ClassID&, GameData::EventResult*) override { return false; }
  // The index is noted before the arguments are checked, so a refused query shows up in asked too.
  // Data is given for the weekend container alone, with the session told apart by its index.
  bool GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex) override {
    asked.push_back(sessionIndex);
    if (out == nullptr || eventId.GetId() != GameData::ContainerClass::WeekendContainer.GetId()) return false;
    for (int place = 1; place <= 20; ++place) {
      // The participant is added first because the lookups below fetch the item at place - 1,
      // which exists only once the entry is in.
      out->AddParticipant(ParticipantId(CObjectId(("P" + std::to_string(place)).c_str())));
      // Both kinds of item are tried, so one method fills race and qualifying results alike; the
      // branch whose lookup gives null is passed over.
      if (auto* race = out->GetQuickRaceItemResults(place - 1)) {
        // P1 gets 600 s, P2 601 s and P20 619 s, so each gap to the winner equals the place minus
        // one.
        race->TotalTime = 600.0f + static_cast<float>(place - 1);
        race->IsTimeValid = place != 9;
      }
      if (auto* lap = dynamic_cast<GameData::BaseQualifyingItemResults*>(out->GetItem(place - 1))) {
        // Best laps run from 80.0 s for P1 in steps of half a second: P9 has 84.0 s and P20 89.5
        // s.
        lap->BestLapTime = 80.0f + static_cast<float>(place - 1) * 0.5f;
      }
    }
    return true;
  }
  bool GenerateEventResults(const ClassID&, GameData::EventResult*, int) override { return false; }
  int GetCurrentEventIndex(const ClassID&) override { return -1; }
  int GetSessionState(const ClassID&) override { return 0; }
  int GetEventValue(const ClassID&) override { return 0; }
  void SetEventContainer(GameData::EventContainer*) override {}
  // Session indices in call order. Tests compare the whole list, so a recap that asks twice fails
  // as surely as one that asks for the wrong session.
  std::vector<int> asked;
};

// Tells who is who by participant id alone: P9 is the local human and P1 is a rider of the
// database. Looking up a participant object gives null, although the count says 20.
class Field : public IParticipantsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("SessionInfoTestField", &IParticipantsModule::s_ClassID);
    return id;
  }
  void SetParticipantsList(GameData::ParticipantsList*) override {}
  GameData::Participant* GetParticipant(int) override { return nullptr; }
  GameData::Participant* FindParticipant(const ParticipantId&) override { return nullptr; }
  int GetParticipantCount() override { return 20; }
  // Any participant but P1 gets an empty rider id, so the winner's row is the one whose name can
  // be checked against the database.
  CObjectId GetRiderId(const ParticipantId& id) override { return id.GetId() == CObjectId("P1") ? CObjectId("PIL_01") : CObjectId(); }
  bool IsHuman(const ParticipantId& id) override { return id.GetId() == CObjectId("P9"); }
  bool IsLocal(const ParticipantId& id) override { return IsHuman(id); }
  bool IsRemote(const ParticipantId&) override { return false; }
};

// Keeps the real career module's behaviour and class id and replaces one query, which makes P15
// the rival.
class Rival : public CareerDynamicQueriesModule {
 public:
  bool IsSpecialOpponent(const ParticipantId& participant) override { return participant.GetId() == CObjectId("P15"); }
};

// Records the session ids it is told to skip to and moves nothing, so a test can count the skips
// after the page has acted.
class Skips : public ISkipSessionsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("SessionInfoTestSkips", &ISkipSessionsModule::s_ClassID);
    return id;
  }
  void SkipSessions(const CObjectId& session) override { skipped.push_back(session); }
  void SkipRemaining() override {}
  std::vector<CObjectId> skipped;
};

// Shared set-up: the sample database, the modules hung on one macro controller, and two view
// models that outlive the pages. A test can therefore leave a page, enter a new one and still read
// what the earlier one wrote.
class SessionInfoPagesTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The record is attached before the setters run. Current() later writes straight into this
    // same record, past the module.
    choices.SetPlayerChoices(&choice);
    choices.SetGameMode(CObjectId("Official_QuickRace"));
    choices.SetCategoryId(CObjectId("MX1"));
    choices.SetWeekendId(CObjectId("WE_ALDORIA"));
    choices.SetWeekendSessionSequenceId(CObjectId("SEQ_STANDARD"));
    raceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
    // The default session is race 1, index 2 of the four, which leaves two sessions behind it and
    // one ahead.
    Current("Race1");
    for (IModule* module : Modules()) macro.AddModule(module);
    RegisterRaceScreenControllers(CFSMFactory::GetInstance());
  }
  // Pages go first, since they were made with pointers to the macro controller and the sink, then
  // the modules, and the database last. The factory is destroyed so that the next SetUp registers
  // the controllers in a fresh one.
  void TearDown() override {
    pages.clear();
    for (IModule* module : Modules()) macro.RemoveModule(module);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // The one list used for both adding and removing; a module put in here is handled on both sides.
  std::vector<IModule*> Modules() {
    return {&choices, &raceOptions, &options, &selections, &results, &field, &rival, &skips};
  }
  void Current(const char* session) { choice.CurrentWeekendSessionId = CObjectId(session); }
  // The page is owned by pages, so the returned reference is good until pages.clear(). The session
  // and options must be set before this call, as OnEnter fills the view from them.
  ViewController& Enter(const char* className) {
    pages.push_back(pagetest::MakePage(className, &macro, &sink));
    EXPECT_NE(pages.back(), nullptr) << className;
    pages.back()->OnEnter();
    return *pages.back();
  }
  // A missing row or list yields T{}, not a crash. An expected empty string or false would thus
  // pass on a missing row, so tests with such expectations also check the row count.
  template <class T>
  T Button(unsigned i, const char* field) {
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(buttons, "Buttons");
    return rows != nullptr && i < rows->GetCount() ? ValueAt<T>(rows->GetItem(i), field) : T{};
  }
  template <class T>
  T Row(unsigned i, const char* field) {
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(content, "Sources");
    return rows != nullptr && i < rows->GetCount() ? ValueAt<T>(rows->GetItem(i), field) : T{};
  }
  // The result of GetValue is dropped, so an absent entry looks like a default variant. To prove
  // absence a test has to call GetValue itself.
  KIV::GVariant Selected(const char* name) {
    KIV::GVariant value;
    selections.GetValue(CObjectId(name), value);
    return value;
  }

  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices;
  GameData::RaceOptions raceRecord;
  DefaultRaceOptionsModule raceOptions{&raceRecord};
  GameData::Options optionsRecord;
  DefaultOptionsModule options{&optionsRecord};
  GameData::UIPlayerSelections remembered;
  UIPlayerSelectionsModule selections{&remembered};
  WeekendResults results;
  Field field;
  Rival rival;
  Skips skips;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  // Members are initialised in declaration order, so views has to stay above the two models it
  // creates.
  Widgets::DataView::IModel* buttons = views.Add(SessionInfoController::kDataView, kButtonsView);
  Widgets::DataView::IModel* content = views.Add(SessionInfoContentController::kDataView, kContentView);
  std::vector<pagetest::PagePtr> pages;
};

TEST_F(SessionInfoPagesTest, TheButtonsMarkTheCurrentSessionAndOfferOnlyTheSkippableLaterOnes) {
  Current("FreePractice");
  Enter("SessionInfoController");
  EXPECT_EQ(ValueAt<int>(buttons, "CurrentIndex"), 0);
  EXPECT_EQ(pagetest::RowsOf(buttons, "Buttons"), 4u);
  struct Case {
    unsigned button;
    const char* state;
    const char* session;
    // A session that can be skipped to carries a skip label of its own, while the locked ones
    // below keep their plain names.
    const char* text;
  } const cases[] = {{0, "State_Default", "Current", "SESSION_FREE_PRACTICE"},
                     {1, "State_Default", "Next", "SESSION_SKIP_QUALIFYING"},
                     {2, "State_Lock", "Next", "SESSION_RACE1"},
                     {3, "State_Lock", "Next", "SESSION_RACE2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Button<String>(c.button, "State"), String(c.state)) << c.button;
    EXPECT_EQ(Button<String>(c.button, "Session"), String(c.session)) << c.button;
    EXPECT_EQ(Button<Text>(c.button, "Text").GetKey(), CObjectId(c.text)) << c.button;
    // Locked buttons are enabled too: the lock shows in State, and it is the selection that does
    // nothing, as the next test checks with row 3.
    EXPECT_TRUE(Button<bool>(c.button, "IsEnabled")) << c.button;
  }
  // Later in the weekend the skippable sessions are behind: their own names, "Prev".
  pages.clear();
  Current("Race2");
  Enter("SessionInfoController");
  EXPECT_EQ(ValueAt<int>(buttons, "CurrentIndex"), 3);
  EXPECT_EQ(Button<String>(1, "Session"), String("Prev"));
  EXPECT_EQ(Button<Text>(1, "Text").GetKey(), CObjectId("SESSION_QUALIFYING"));
}

TEST_F(SessionInfoPagesTest, AnEarlierSessionsButtonOpensItsResultsAndTheFocusComesBackToIt) {
  ViewController& page = Enter("SessionInfoController");
  // Race 1 is current, so row 1, qualifying, is in the past and opens results instead of a skip.
  pagetest::Select(SessionInfoController::kList, 1);
  EXPECT_EQ(sink.labels, pagetest::Labels{"SESSION_INFO"});
  EXPECT_EQ(Selected("SESSION_RESULTS_INFO").GetId(), CObjectId("Qualifying"));
  // Two entries are stored: the session id for the results page and the row number for the way
  // back.
  EXPECT_EQ(Selected("SESSION_INFO_FOCUS").GetInt(), 1);
  // Another list's selection, a row past the list and a later session that cannot be skipped to do
  // nothing.
  pagetest::Select("OtherList", 0);
  pagetest::Select(SessionInfoController::kList, 7);
  pagetest::Select(SessionInfoController::kList, 3);
  // The full label list is compared, so this one check covers all three selections above.
  EXPECT_EQ(sink.labels, pagetest::Labels{"SESSION_INFO"});
  // Moves the focus to the current session, index 2, yet leaves the remembered row in place: the
  // next entry still lands on 1.
  pagetest::Act(page, "RESET_FOCUS");
  EXPECT_EQ(ValueAt<int>(buttons, "CurrentIndex"), 2);

  // Back on the page: the focus stands on the session whose results were open, once.
  pages.clear();
  Enter("SessionInfoController");
  EXPECT_EQ(ValueAt<int>(buttons, "CurrentIndex"), 1);
  KIV::GVariant left;
  // Entering the page consumed the entry, so a further visit would start from the current session
  // again.
  EXPECT_FALSE(selections.GetValue(CObjectId("SESSION_INFO_FOCUS"), left));
}

TEST_F(SessionInfoPagesTest, SkippingAheadAsksFirstWarnsAfterTheRaceAndSkipsOnlyOnce) {
  Current("FreePractice");
  ViewController& page = Enter("SessionInfoController");
  pagetest::Select(SessionInfoController::kList, 1);
  EXPECT_EQ(sink.labels, pagetest::Labels{"Skip"}) << "no race is over";
  // The target is the row index of the session, 1 for qualifying; the id is what reaches the skip
  // module further down.
  EXPECT_EQ(static_cast<SessionInfoController&>(page).GetSkipTarget(), 1);
  pagetest::Act(page, "SKIP_RACE");
  EXPECT_TRUE(skips.skipped.empty()) << "no race to end";

  racetest::TestRace race;
  race.EndRace = true;
  // The row is selected again because the label is chosen at selection time, and now there is a
  // race that has ended.
  pagetest::Select(SessionInfoController::kList, 1);
  EXPECT_EQ(sink.labels.back(), "WARNING_SKIP_SESSION");
  pagetest::Act(page, "SKIP_RACE");
  EXPECT_EQ(skips.skipped, std::vector<CObjectId>{CObjectId("Qualifying")});
  EXPECT_EQ(sink.labels.back(), "GO_TO_SKIP_RACE");
  pagetest::Act(page, "SKIP_RACE");
  EXPECT_EQ(skips.skipped.size(), 1u) << "the chosen session is used up";
}

TEST_F(SessionInfoPagesTest, ASingleSessionWeekendSizesOneButtonAndLeavesItAsItIs) {
  // Replaces the full set chosen in SetUp, and must come before Enter.
  raceOptions.SetWeekendSession(CObjectId("SESSION_SET_SINGLE_RACE"));
  Enter("SessionInfoController");
  EXPECT_EQ(ValueAt<int>(buttons, "CurrentIndex"), 0);
  EXPECT_EQ(pagetest::RowsOf(buttons, "Buttons"), 1u);
  // The row count above matters here, since Button would return the same empty string for a row
  // that does not exist.
  EXPECT_EQ(Button<String>(0, "State"), String());
}

TEST_F(SessionInfoPagesTest, ThePastRaceRecapsTheTopThreeThePlayerAndTheRivalWithGaps) {
  Current("Race2");
  ViewController& page = Enter("SessionInfoContentController");
  EXPECT_EQ(ValueAt<Text>(content, "TrackName").GetKey(), DB::FindTrack(choices.GetTrackId())->m_Name.GetKey());
  // The focus change and the update are separate steps: the first names the row, the second fills
  // the recap.
  pagetest::Change(SessionInfoContentController::kList, 2);
  pagetest::Act(page, "UPDATE_RECAP");
  EXPECT_EQ(ValueAt<String>(content, "Session"), String("Prev"));
  // Five rows from twenty riders: P1, P2, P3, then P9 and P15 in finishing order, which puts the
  // player in row 3 and the rival in row 4.
  ASSERT_EQ(pagetest::RowsOf(content, "Sources"), 5u);
  EXPECT_EQ(Row<String>(0, "State"), String("State_DefaultFirst"));
  EXPECT_EQ(Row<String>(3, "State"), String("State_Player"));
  EXPECT_TRUE(Row<bool>(4, "IsVersus"));
  EXPECT_FALSE(Row<bool>(3, "IsVersus"));
  EXPECT_EQ(Row<Text>(0, "Time").GetKey(), CObjectId("TIME_FORMAT_2"));
  // P2 is shown with its 1 s gap, 601 minus 600, in another format than the winner's full time.
  EXPECT_NE(Row<Text>(1, "Time").GetKey(), CObjectId("TIME_FORMAT_2")) << "a gap to the winner";
  // The player without a valid time is not classified.
  EXPECT_EQ(Row<Text>(3, "Position").GetKey(), CObjectId("NC"));
  EXPECT_EQ(Row<Text>(3, "Time").GetKey(), CObjectId("EMPTY_STRING"));
  // The key alone does not tell the empty texts apart: a past race uses row 5, the running race in
  // the last test row 6.
  EXPECT_EQ(Row<Text>(3, "Time").GetRow(), 5);
  EXPECT_NE(Row<Text>(4, "Position").GetKey(), CObjectId("NC"));
  const DB::IPilot* winner = GameData::FindPilot(CObjectId("PIL_01"));
  ASSERT_NE(winner, nullptr);
  EXPECT_EQ(Row<Text>(0, "Name").GetKey(), winner->GetCompleteName().GetKey());
  // Free practice is 0 and qualifying 1, so race 1 is 2, not 0 as a count of races alone would
  // give.
  EXPECT_EQ(results.asked, std::vector<int>{2}) << "race 1's place among all the weekend's sessions";

  // A later session only says that it is to come; the rows stay.
  Current("Race1");
  pages.clear();
  ViewController& early = Enter("SessionInfoContentController");
  pagetest::Change(SessionInfoContentController::kList, 3);
  pagetest::Act(early, "UPDATE_RECAP");
  EXPECT_EQ(ValueAt<String>(content, "Session"), String("Next"));
  EXPECT_EQ(ValueAt<Text>(content, "SessionText").GetKey(), CObjectId("FUTURE_SESSION"));
  // These are the five rows of the earlier recap, still in the view model, which was not rebuilt
  // with the page.
  EXPECT_EQ(pagetest::RowsOf(content, "Sources"), 5u);
}

TEST_F(SessionInfoPagesTest, TheQualifyingRecapShowsBestLapsAndAFocusPastTheSessionsRecapsNothing) {
  Current("Race1");
  ViewController& page = Enter("SessionInfoContentController");
  pagetest::Change(SessionInfoContentController::kList, 1);
  pagetest::Act(page, "UPDATE_RECAP");
  ASSERT_EQ(pagetest::RowsOf(content, "Sources"), 5u);
  EXPECT_EQ(Row<Text>(0, "Time").GetKey(), CObjectId("TIME_FORMAT_2"));
  EXPECT_EQ(results.asked, std::vector<int>{1});
  // An index past the sessions recaps nothing.
  pagetest::Change(SessionInfoContentController::kList, 9);
  pagetest::Act(page, "UPDATE_RECAP");
  // Still the one query from the qualifying recap: index 9 is turned down before the results
  // module is asked.
  EXPECT_EQ(results.asked.size(), 1u);
}

// Race 1 is both current and focused while a race exists, so the order comes from the starting
// grid and not from WeekendResults, whose P1 would lead.
TEST_F(SessionInfoPagesTest, TheRunningRaceRecapsInGridOrderWithoutTimes) {
  // The race of P1 ... P20 with P20 on pole: slot s holds P(20 - s).
  auto* settings = MemNew<CAbsRaceSettings>();
  auto* grid = MemNew<StartingGridRaceElement::Settings>();
  // The same name is given to gridConfig below, which ties the created element to these settings.
  grid->Id = CObjectId("StartingGrid");
  for (int i = 0; i < 20; ++i) {
    auto* cfg = MemNew<CVehicleCfg>();
    // P9 is flagged as AI like the rest; the page knows the player through Field::IsHuman.
    cfg->Flags = CVehicleCfg::kFlagAI;
    const std::string name = "P" + std::to_string(i + 1);
    cfg->ParticipantHash = ParticipantId(CObjectId(name.c_str()));
    settings->Partecipant.PushBack(cfg);
    StartingGridRaceElement::StartingOrderEntry entry;
    entry.Participant = cfg->ParticipantHash.GetId();
    // Positions count from 1: P20 (i = 19) gets 1, P15 (i = 14) gets 6, P9 (i = 8) gets 12 and P1
    // gets 20.
    entry.Position = 20 - i;
    grid->StartingOrder.PushBack(entry);
  }
  settings->NumVehicles = 20;
  settings->m_RaceElements.PushBack(grid);
  StartingGridRaceElement::Config gridConfig;
  gridConfig.Name = CObjectId("StartingGrid");
  {
    // The inner block ends the race before the settings it was initialised with are deleted.
    // gridConfig is declared outside, so it outlives the race as well.
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK_Test", true);
    KIV::CGrowableArray<RaceElement::Config*> configs;
    configs.PushBack(&gridConfig);
    race.BareFsm().GetElements().CreateElements(configs, &race);
    configs.Free();

    ViewController& page = Enter("SessionInfoContentController");
    pagetest::Change(SessionInfoContentController::kList, 2);
    pagetest::Act(page, "UPDATE_RECAP");
    // Slots 1-3 (P20, P19, P18), the player P9 in slot 12 and the rival P15 in slot 6.
    ASSERT_EQ(pagetest::RowsOf(content, "Sources"), 5u);
    // Rows follow the grid, so the rival in 6 precedes the player in 12, the reverse of the
    // finishing order in the past race.
    EXPECT_TRUE(Row<bool>(3, "IsVersus")) << "the rival's slot comes before the player's";
    EXPECT_EQ(Row<String>(4, "State"), String("State_Player"));
    for (unsigned r = 0; r < 5; ++r) {
      EXPECT_EQ(Row<Text>(r, "Time").GetKey(), CObjectId("EMPTY_STRING")) << r;
      EXPECT_EQ(Row<Text>(r, "Time").GetRow(), 6) << r;
      EXPECT_NE(Row<Text>(r, "Position").GetKey(), CObjectId("NC")) << "a live race classifies nobody out";
    }
    // The page is dropped while the race still exists, not left for TearDown, which runs after the
    // race is gone.
    pages.clear();
  }
  racetest::DeleteSettings(settings);
}

}  // namespace session_info_pages_tests
