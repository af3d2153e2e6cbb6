// The starting grid page over the sample database and a small race whose grid element orders its
// riders: rows per screen by category, the players' and the rival's marks, qualifying laps for one
// local player only, and the row labels that follow any list.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "career/CareerDynamicQueriesModule.h"
#include "db/RaceLookups.h"
#include "db/records/WeekendRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/services/ParticipantsModule.h"
#include "screens/race/PauseDialogController.h"
#include "screens/race/StartingGridController.h"
#include "screens/tests/PageTestSupport.h"

namespace starting_grid_page_tests {

using pagetest::ValueAt;
using String = KIV::TString<char>;

// Layout of the data view the page fills. The tests read fields by these names, and the type given
// to ValueAt or Row has to suit the one declared here.
constexpr const char* kGridView =
    "IsFirstCornerToLeft:bool,TrackName:text,PreferPicNumber:bool,ScrollCount:uint,Row1:int,Row2:int,Row3:int,"
    "Textures:[string],"
    "Sources:[IsCustom:bool,State:string,RiderColor:color,Name:text,Number:int,Position:uint,Time:text]";

// Only the rival is the special opponent.
class Rival : public CareerDynamicQueriesModule {
 public:
  // The rival starts as the empty participant, so no rider of the race matches until a test names
  // one.
  bool IsSpecialOpponent(const ParticipantId& participant) override { return participant == rival; }
  ParticipantId rival = GetEmptyParticipant();
};

// The sample riders PIL_01 ... in grid slots in reverse (rider i in slot n - i); the participants are
// the riders' keys, or "Player0"/"Player1" for the local humans.
class StartingGridPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    choices.SetPlayerChoices(&choice);
    choices.SetGameMode(CObjectId("Official_QuickRace"));
    choices.SetWeekendId(CObjectId("WE_ALDORIA"));
    choices.SetNumPlayers(1);
    participants.SetParticipantsList(&list);
    // The add-ons are attached before Race adds any participant, because Qualified uses the one it
    // finds without checking for null.
    list.AttachParticipantInfoAddOns();
    macro.AddModule(&choices);
    macro.AddModule(&participants);
  }
  void TearDown() override {
    // The page goes first, then the race, and only then the settings the race was initialised
    // with. The modules leave the macro controller before the fixture's members are destroyed.
    page.reset();
    race.reset();
    // The settings stay null in a test that never calls Race.
    if (settings != nullptr) racetest::DeleteSettings(settings);
    // The fixture owns the laps. The add-ons only receive plain pointers to them.
    for (GameData::BaseQualifyingItemResults* item : items) delete item;
    macro.RemoveModule(&choices);
    macro.RemoveModule(&participants);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Turns the zero-based rider index into the one-based key of the sample database: 0 gives
  // "PIL_01" and 19 gives "PIL_20".
  static std::string Pilot(int i) {
    char key[16];
    std::snprintf(key, sizeof key, "PIL_%02d", i + 1);
    return key;
  }
  // n riders; the first `humans` are local players.
  void Race(int n, int humans = 0) {
    // Builds the settings and the participants list side by side, then starts the race and creates
    // its grid element. A test calls this before Qualified, which looks riders up in the list
    // filled here, and before Enter.
    settings = MemNew<CAbsRaceSettings>();
    auto* grid = MemNew<StartingGridRaceElement::Settings>();
    grid->Id = CObjectId("StartingGrid");
    for (int i = 0; i < n; ++i) {
      auto* cfg = MemNew<CVehicleCfg>();
      const bool human = i < humans;
      cfg->Flags = human ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagAI;
      cfg->PlayerIndex = human ? i : -1;
      cfg->m_PlayerInfo.LocalPlayer = human;
      cfg->Pilot = CObjectId(Pilot(i).c_str());
      // A human keeps a sample pilot but takes part under another id: rider 0 is pilot "PIL_01"
      // and participant "Player0". An AI rider uses the pilot's key for both.
      const std::string participant = human ? "Player" + std::to_string(i) : Pilot(i);
      cfg->ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId(participant.c_str()));
      settings->Partecipant.PushBack(cfg);
      list.AddParticipant(cfg->ParticipantHash);
      StartingGridRaceElement::StartingOrderEntry entry;
      entry.Participant = cfg->ParticipantHash.GetId();
      // The order is reversed on purpose: with 20 riders, rider 0 gets slot 20 and rider 19 gets
      // slot 1. A page that listed the participants in the order they were added would fail the
      // checks.
      entry.Position = n - i;
      grid->StartingOrder.PushBack(entry);
    }
    settings->NumVehicles = n;
    settings->m_RaceElements.PushBack(grid);
    race = std::make_unique<racetest::TestRace>();
    race->Init(settings, nullptr);
    race->Start("TRK_Test", true);
    // The config carries the same name as the Id of the element settings above. It is a fixture
    // member declared before the race, so it outlives the race that was given its address.
    gridConfig.Name = CObjectId("StartingGrid");
    KIV::CGrowableArray<RaceElement::Config*> configs;
    configs.PushBack(&gridConfig);
    race->BareFsm().GetElements().CreateElements(configs, race.get());
    configs.Free();
  }
  // The qualifying lap of rider i's participant.
  void Qualified(int i, float bestLap, bool blackFlag = false) {
    auto* item = new GameData::BaseQualifyingItemResults();
    item->BestLapTime = bestLap;
    item->BlackFlag = blackFlag;
    // The item is stored before the assertion below, so it is freed even when the rider isn't
    // found. The index is the rider's place in the list, not the grid slot.
    items.push_back(item);
    GameData::Participant* p = list.GetParticipant(i);
    ASSERT_NE(p, nullptr);
    p->FindAddOn<GameData::ParticipantInfoAddOn>()->QualifyingItem = item;
  }
  void Enter(const char* category) {
    // The category is set before the page is entered, because the page takes its rows per screen
    // and its use of pictures from it.
    choices.SetCategoryId(CObjectId(category));
    // TearDown destroys the factory singleton, so the controllers are registered anew for each
    // page.
    RegisterRaceScreenControllers(CFSMFactory::GetInstance());
    page = pagetest::MakePage("StartingGridController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
  }
  // Row r of "Sources".
  template <class T>
  T Row(unsigned r, const char* field) {
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Sources");
    // A missing array or a row past the end yields a default value instead of a crash. An expected
    // empty value therefore proves something only if the row exists, which is why the row counts
    // are checked separately.
    Widgets::DataView::IModel* item = rows != nullptr && r < rows->GetCount() ? rows->GetItem(r) : nullptr;
    return item != nullptr ? ValueAt<T>(item, field) : T{};
  }
  // The grid row that shows rider i (slot n - i, row n - i - 1).
  static unsigned RowOf(int i, int n) { return static_cast<unsigned>(n - i - 1); }

  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices;
  GameData::ParticipantsList list{29};
  ParticipantsModule participants;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  // Initialised from views, which must stay declared above it.
  Widgets::DataView::IModel* view = views.Add(StartingGridController::kDataView, kGridView);
  StartingGridRaceElement::Config gridConfig;
  CAbsRaceSettings* settings = nullptr;
  std::unique_ptr<racetest::TestRace> race;
  std::vector<GameData::BaseQualifyingItemResults*> items;
  pagetest::PagePtr page;
};

TEST_F(StartingGridPageTest, APictureCategoryShowsSixToAScreenWithTheRidersInSlotOrder) {
  Race(20, 1);
  Qualified(0, 83.5f);
  Qualified(1, 84.25f, true);
  Enter("MX2");
  EXPECT_EQ(static_cast<StartingGridController*>(page.get())->GetPageSize(), 6u);
  EXPECT_TRUE(ValueAt<bool>(view, "PreferPicNumber"));
  // There are three full screens of six and one more for the last two riders, so 24 rows.
  // ScrollCount is the number of steps between the four screens, hence 3.
  EXPECT_EQ(pagetest::RowsOf(view, "Sources"), 24u);
  EXPECT_EQ(ValueAt<unsigned>(view, "ScrollCount"), 3u);
  // There is one picture per rider, not one per row, so the four filler rows add none.
  EXPECT_EQ(pagetest::RowsOf(view, "Textures"), 20u);
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "TrackName").GetKey(), DB::FindWeekend(CObjectId("WE_ALDORIA"))->m_Name.GetKey());

  // Slot 1 holds the last rider, slot 20 the player.
  const DB::IPilot* last = GameData::FindPilot(CObjectId(Pilot(19).c_str()));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(Row<unsigned>(0, "Position"), 1u);
  EXPECT_EQ(Row<TextLib::TextEntry>(0, "Name").GetKey(), last->GetSurname().GetKey());
  EXPECT_EQ(Row<int>(0, "Number"), last->GetNumber());
  EXPECT_EQ(Row<String>(0, "State"), String("State_Default"));
  EXPECT_FLOAT_EQ(Row<KIV::GVector4>(0, "RiderColor").w, 255.0f);
  EXPECT_FLOAT_EQ(Row<KIV::GVector4>(0, "RiderColor").x, 255.0f);

  // Rider 0 of 20 is in row 19, which shows position 20.
  const unsigned player = RowOf(0, 20);
  EXPECT_EQ(Row<unsigned>(player, "Position"), 20u);
  EXPECT_EQ(Row<String>(player, "State"), String("State_Player"));
  EXPECT_EQ(Row<TextLib::TextEntry>(player, "Time").GetKey(), CObjectId("TIME_FORMAT_2")) << "the player's lap";
  // A black-flagged rider shows the empty text; one without a lap (and, in this race, without a
  // play component's results) gets no time.
  EXPECT_EQ(Row<TextLib::TextEntry>(RowOf(1, 20), "Time").GetKey(), CObjectId("EMPTY_STRING"));
  EXPECT_EQ(Row<TextLib::TextEntry>(RowOf(1, 20), "Time").GetRow(), 2);
  // Rider 5 was given no lap, so his key stays empty, unlike the "EMPTY_STRING" key of the
  // black-flagged rider.
  EXPECT_TRUE(Row<TextLib::TextEntry>(RowOf(5, 20), "Time").GetKey().IsEmpty());
  // The rows past the grid stay as the page made them.
  EXPECT_EQ(Row<String>(20, "State"), String());
}

TEST_F(StartingGridPageTest, ATextCategoryShowsNineAndAFullScreenAddsAnEmptyOne) {
  Race(18);
  Enter("MX1");
  EXPECT_FALSE(ValueAt<bool>(view, "PreferPicNumber"));
  // Eighteen riders fill two screens of nine exactly, and a third empty one is still added.
  // ScrollCount stays at 1, so the scrolling does not count the empty screen.
  EXPECT_EQ(pagetest::RowsOf(view, "Sources"), 27u);
  EXPECT_EQ(ValueAt<unsigned>(view, "ScrollCount"), 1u);
  EXPECT_EQ(pagetest::RowsOf(view, "Textures"), 0u) << "no numbers' pictures";
  EXPECT_FLOAT_EQ(Row<KIV::GVector4>(0, "RiderColor").w, 0.0f) << "no colour without pictures";
  EXPECT_EQ(Row<unsigned>(17, "Position"), 18u);

  // The rows are the full screens plus one, times the page size: 10 riders at nine give (1 + 1) *
  // 9 = 18, and 22 at six give (3 + 1) * 6 = 24. Even no riders give one screen.
  struct Case {
    int riders;
    unsigned page;
    unsigned rows;
  } const cases[] = {{0, 9, 9}, {9, 9, 18}, {10, 9, 18}, {6, 6, 12}, {22, 6, 24}, {22, 9, 27}};
  for (const Case& c : cases) {
    EXPECT_EQ(StartingGridController::RowCount(static_cast<KIV::uint32>(c.riders), c.page), c.rows) << c.riders;
  }
}

TEST_F(StartingGridPageTest, TwoLocalPlayersAreMarkedApartTheRivalStandsOutAndNoLapsShow) {
  Race(6, 2);
  // Both players have a lap, so a time missing below comes from there being two local players and
  // not from missing results.
  Qualified(0, 80.0f);
  Qualified(1, 81.0f);
  choices.SetNumPlayers(2);
  Rival rival;
  rival.rival = ParticipantId::ParticipantIdFromId(CObjectId(Pilot(4).c_str()));
  // The rival module has to be in place when the page is entered. It is a local object, so it
  // leaves the controller again at once, and the checks read what the page has already written.
  macro.AddModule(&rival);
  Enter("MX1");
  macro.RemoveModule(&rival);
  // With six riders, rider 1 is in row 4, rider 0 in row 5 and the rival, rider 4, in row 1.
  EXPECT_EQ(Row<String>(RowOf(1, 6), "State"), String("State_Player_P2")) << "participant Player1";
  EXPECT_EQ(Row<String>(RowOf(0, 6), "State"), String("State_Player_P1"));
  EXPECT_EQ(Row<String>(RowOf(4, 6), "State"), String("State_VS"));
  EXPECT_EQ(Row<String>(RowOf(3, 6), "State"), String("State_Default"));
  for (int i : {0, 1}) {
    EXPECT_NE(Row<TextLib::TextEntry>(RowOf(i, 6), "Time").GetKey(), CObjectId("TIME_FORMAT_2")) << "split screen";
  }
}

TEST_F(StartingGridPageTest, AnyListsFocusMovesTheThreeRowLabelsAndNoRaceWritesOnlyTheHeader) {
  Enter("MX1");  // no race loaded
  EXPECT_EQ(pagetest::RowsOf(view, "Sources"), 0u);
  EXPECT_FALSE(ValueAt<bool>(view, "PreferPicNumber"));
  // The first label is item / 3 + 1: item 2 gives 1, item 3 gives 2 and item 9 gives 4. With no
  // item focused, -1 / 3 is 0 in integer division, so the labels start at 1.
  struct Case {
    int item;
    int first;
  } const cases[] = {{-1, 1}, {0, 1}, {2, 1}, {3, 2}, {7, 3}, {8, 3}, {9, 4}};
  for (const Case& c : cases) {
    // The list name is made up, which shows that the page answers a focus change without looking
    // at which list it came from.
    pagetest::Change("AnyList", c.item);
    EXPECT_EQ(ValueAt<int>(view, "Row1"), c.first) << c.item;
    EXPECT_EQ(ValueAt<int>(view, "Row2"), c.first + 1) << c.item;
    EXPECT_EQ(ValueAt<int>(view, "Row3"), c.first + 2) << c.item;
  }
}

}  // namespace starting_grid_page_tests
