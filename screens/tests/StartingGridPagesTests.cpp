// The starting grid and the pre-race synchroniser over loopback online races: the grid tells the
// race that its player is on the grid, shows the riders in grid order and, in the box, who is ready,
// who is not and who went; the start moment sends the start stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/controllers/ViewController.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Singleton.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/tests/OnlineRaceLoopback.h"
#include "screens/online/OL_PreRaceSynchronizerController.h"
#include "screens/online/OL_StartingGridController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace starting_grid_tests {

using namespace SessionLoopback;
using namespace OnlineRaceLoopback;

// Layout of the data view that both box and grid tests read. Rows holds the two row numbers picked
// by the highlighted slot, and Slots turns the entries of Sources into comparable values.
constexpr const char* kGridView =
    "OnOff:bool,CountryTrackName:text,NumPlayers:uint,Rows:[uint],"
    "Sources:[Name:text,Moto:string,Number:int,Ready:bool,NoReady:bool,Offline:bool,Position:uint]";

// Hands the pages whatever session the fixture sets, which is the host's. There is no search
// manager, so the pages under test get null for it.
class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineSessionBase* session = nullptr;
};

// The riders' details and their order come from two separate lists: the configuration points to
// the lobby's list, while order is the grid's. Both belong to the fixture.
class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return &config; }
  GameData::ParticipantsList* GetRaceEventParticipants(CMacroController*) override { return order; }
  Screens::OnlineLobbyConfiguration config;
  GameData::ParticipantsList* order = nullptr;
};

// Narrows each UTF-16 unit to one char, which is right only for plain ASCII names such as those
// used here. A null text gives an empty string.
std::string Plain(const TextLib::TextEntry& text) {
  std::string out;
  for (const char16_t* c = text.GetText(nullptr); c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

// What a grid slot shows.
struct Slot {
  std::string name;
  bool ready, notReady, offline;
  unsigned position;
  // Compares all five fields, so one wrong flag is enough to make two lists of slots differ.
  bool operator==(const Slot&) const = default;
};
// Lets a failed comparison print readable slots, naming only the flags that are set, such as
// "{Client Carla not-ready P0}".
std::ostream& operator<<(std::ostream& out, const Slot& s) {
  return out << "{" << s.name << (s.ready ? " ready" : "") << (s.notReady ? " not-ready" : "")
             << (s.offline ? " offline" : "") << " P" << s.position << "}";
}

class StartingGridTest : public RaceOnlineTest {
 protected:
  void SetUp() override {
    RaceOnlineTest::SetUp();
    Screens::SetOnlinePagesAccess(&pages);
    Screens::SetOnlineLobbyAccess(&lobby);
    // The host exists only once the base class has been set up, so this can't move above that
    // call.
    pages.session = host->session.get();
    lobbyList = std::make_unique<GameData::ParticipantsList>(16);
    lobbyList->AttachOLPlayerDataAddOns();
    gridOrder = std::make_unique<GameData::ParticipantsList>(16);
    lobby.config.m_pParticipants = lobbyList.get();
    lobby.order = gridOrder.get();
    view = views.Add(OL_StartingGridController::kDataView, kGridView);
  }
  void TearDown() override {
    // The pages go first, while the accesses, the view and the races they work with still exist.
    // The base class tears down the races last.
    pagesMade.clear();
    Screens::SetOnlinePagesAccess(nullptr);
    Screens::SetOnlineLobbyAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    RaceOnlineTest::TearDown();
  }

  // The riders in grid order, as the lobby lists them (players with their session records).
  void Grid(const std::vector<std::pair<KIV::uint64, const char16_t*>>& riders) {
    // Fills both lists in the same order, so a rider's index is the same in the lobby's list and
    // on the grid.
    for (const auto& [id, name] : riders) {
      GameData::Participant* participant = lobbyList->AddParticipant(ParticipantId(id));
      participant->AddFlagBits(1);
      // A null name stands for a computer rider, who has no session record and therefore shows an
      // empty name.
      if (name != nullptr) {
        ONLINE::PlayerData record;
        record.Key = id;
        record.Name = name;
        host->session->GetPlayerDataModule()->GetContainer()->Insert(record, id);
        // The add-on gets the record looked up in the session after the insertion, not the local
        // one, which is gone at the end of this block.
        participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->SetPlayerData(host->session->GetPlayerData(id));
      }
      gridOrder->AddParticipant(ParticipantId(id));
    }
  }

  ViewController& Open(const char* className, bool inBox) {
    // The machines of the loopback share one process, so the host's race is made the current one
    // before a page is created and entered.
    MachineOf(kHostId).race->MakeCurrent();
    pagesMade.push_back(pagetest::MakePage(className, &macro, &sink));
    ViewController& page = *pagesMade.back();
    ViewParams params;
    KIV::GVariant box;
    box.SetBool(inBox);
    // The box flag has to reach the page before OnEnter, which already acts on it by holding the
    // bike and filling the slots.
    SetViewParam(params, "IsInBox", box);
    page.SetParams(&params);
    page.OnEnter();
    return page;
  }

  // Takes a fresh snapshot of the view through paths such as "Sources/0/Name", so a test can call
  // it again after more frames to see what changed.
  std::vector<Slot> Slots() {
    std::vector<Slot> slots;
    for (unsigned i = 0; i < pagetest::RowsOf(view, "Sources"); ++i) {
      const std::string at = "Sources/" + std::to_string(i) + "/";
      slots.push_back({Plain(pagetest::ValueAt<TextLib::TextEntry>(view, (at + "Name").c_str())),
                       pagetest::ValueAt<bool>(view, (at + "Ready").c_str()),
                       pagetest::ValueAt<bool>(view, (at + "NoReady").c_str()),
                       pagetest::ValueAt<bool>(view, (at + "Offline").c_str()),
                       pagetest::ValueAt<unsigned>(view, (at + "Position").c_str())});
    }
    return slots;
  }
  // Counts how often a label was sent, so that a test can demand exactly one and not merely at
  // least one.
  int Sent(const char* label) const { return static_cast<int>(std::count(sink.labels.begin(), sink.labels.end(), label)); }

  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  FakePagesAccess pages;
  FakeLobbyAccess lobby;
  std::unique_ptr<GameData::ParticipantsList> lobbyList;
  std::unique_ptr<GameData::ParticipantsList> gridOrder;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  std::vector<pagetest::PagePtr> pagesMade;
};

TEST(StartingGridRowsTest, TheTwoRowsAroundTheHighlightedRider) {
  // Items are zero-based, three to a row, and rows count from 1: item 5 of 7 riders is in row 5 /
  // 3 + 1 = 2, followed by row 3. A second row of 0 means there is none, as for item 11 of 12,
  // which is in the last row. No riders give 0 and 0.
  const struct {
    int participants, highlighted;
    unsigned first, second;
  } cases[] = {{7, 5, 2, 3}, {7, 7, 3, 0}, {7, 0, 1, 2}, {7, 2, 1, 2}, {3, 0, 1, 0}, {12, 11, 4, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.participants << " riders, item " << c.highlighted);
    // Nine is not an expected result of any case, so an output the function failed to write would
    // be noticed.
    unsigned first = 9, second = 9;
    OL_StartingGridController::ComputeRows(c.participants, c.highlighted, first, second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST_F(StartingGridTest, OnTheGridThePlayerIsMarkedTheRidersListedAndTheStartSendsTheStartStage) {
  StartRaces({kHostId, kClientId, kComputerRider});
  // The computer rider's id is the base value plus his index on the grid, 2 here and 3 in the test
  // with four riders.
  Grid({{kHostId, u"Hosting Harry"}, {kClientId, u"Client Carla"}, {kComputerRider + 2, nullptr}});
  Open("OL_StartingGridController", false);
  // Carries the host's messages to the client. Without it, only the host's own entry could be
  // expected to show the flag.
  Deliver();
  RaceMachine& harry = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  EXPECT_TRUE(harry.Manager().GetLocalEntry()->Has(ONLINE::GameOnlineManagerBase::kFlagOnGrid));
  EXPECT_EQ(harry.Manager().GetPhase(), ONLINE::GameOnlineManagerBase::kPhaseStartSync);
  EXPECT_TRUE(carla.Manager().GetEntry(0)->Has(ONLINE::GameOnlineManagerBase::kFlagOnGrid)) << "the others are told";
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "OnOff"));
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumPlayers"), 3u);
  // Outside the box no state flag is shown and the positions count from 1. In the box it is the
  // other way round: flags are shown and the positions stay 0.
  const std::vector<Slot> expected = {{"Hosting Harry", false, false, false, 1},
                                      {"Client Carla", false, false, false, 2},
                                      {"", false, false, false, 3}};
  EXPECT_EQ(Slots(), expected);

  // The highlighted slot picks the rows shown.
  pagetest::Change("GridList", 2);
  // Three riders fill a single row, so the highlighted item 2 gives row 1 and no second row.
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Rows/0"), 1u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Rows/1"), 0u);

  // Carla reaches her grid too: the start comes and the page moves on, once.
  carla.race->MakeCurrent();
  carla.peer->session->Notify(ONLINE::NetRaceMng::kNoteOnGrid, 0);
  Deliver();
  // Runs at most 1200 frames and stops as soon as the label arrives, so a start that never comes
  // fails the check below instead of hanging.
  for (int i = 0; i < 60 * 20 && Sent("START_STAGE") == 0; ++i) Frame();
  EXPECT_EQ(Sent("START_STAGE"), 1);
  EXPECT_EQ(harry.race->GetOldRaceState(), ERaceState_SemaphoreCounting);
}

TEST_F(StartingGridTest, InTheBoxTheGridShowsWhoIsReadyWhoIsNotAndWhoWent) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kComputerRider});
  Grid({{kHostId, u"Hosting Harry"}, {kClientId, u"Client Carla"}, {kThirdId, u"Third Theo"}, {kComputerRider + 3, nullptr}});
  // He leaves after the race has started and the lists are filled, so his slot stays and turns
  // offline instead of vanishing.
  Leave(*third);
  RaceMachine& harry = MachineOf(kHostId);
  CZL_BaseVehicle* bike = harry.race->GetVehicleData(0)->Vehicle;
  ASSERT_NE(bike, nullptr);
  {
    Open("OL_StartingGridController", true);
    EXPECT_TRUE(pagetest::ValueAt<bool>(view, "OnOff"));
    EXPECT_FALSE(bike->IsInputEnabled()) << "the box holds the player's bike";
    // Entering the box makes the host ready at once. The one who left is offline only, not also
    // "not ready", and the computer rider has no flag at all.
    std::vector<Slot> expected = {{"Hosting Harry", true, false, false, 0},
                                  {"Client Carla", false, true, false, 0},
                                  {"Third Theo", false, false, true, 0},
                                  {"", false, false, false, 0}};
    EXPECT_EQ(Slots(), expected);

    // Carla's machine reports ready from its own box: the host's grid shows it.
    RaceMachine& carla = MachineOf(kClientId);
    carla.race->MakeCurrent();
    carla.Manager().BeginStartSync(0);
    // Her state has to travel to the host first, so the slots are read again after each frame, for
    // 600 frames at most.
    for (int i = 0; i < 60 * 10 && Slots()[1].notReady; ++i) Frame();
    expected[1] = {"Client Carla", true, false, false, 0};
    EXPECT_EQ(Slots(), expected);
    // The host's race becomes current again before the page is destroyed, because its end gives
    // the host's bike its input back.
    harry.race->MakeCurrent();
    pagesMade.clear();
  }
  EXPECT_TRUE(bike->IsInputEnabled()) << "given back when the box page goes";
}

TEST_F(StartingGridTest, LeavingFromTheGridForcesTheRaceExit) {
  StartRaces({kHostId, kClientId});
  ViewController& page = Open("OL_StartingGridController", false);
  pagetest::Act(page, "CONFIRM_LEAVE_RACE");
  // The answer is sent straight from the action, with no message delivered and no frame run in
  // between.
  EXPECT_EQ(Sent("LEAVE_RACE_CONFIRMED"), 1);
}

TEST_F(StartingGridTest, ThePreRaceSynchroniserStartsTheSyncAndMovesOnAtTheStartMomentOfTheBox) {
  StartRaces({kHostId, kClientId});
  Open("OL_PreRaceSynchronizerController", false);
  RaceMachine& harry = MachineOf(kHostId);
  EXPECT_EQ(harry.Manager().GetPhase(), ONLINE::GameOnlineManagerBase::kPhaseStartSync);
  // The grid's moment, 1, comes first and must be ignored. Sending only the box's moment, 0, would
  // not show that the page tells the two apart.
  harry.Manager().OnStartMoment(1);
  EXPECT_EQ(Sent("START_STAGE"), 0) << "the grid's start is not the box's";
  harry.Manager().OnStartMoment(0);
  EXPECT_EQ(Sent("START_STAGE"), 1);
}

}  // namespace starting_grid_tests
