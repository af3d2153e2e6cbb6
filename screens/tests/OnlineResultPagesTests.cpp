// The online result tables over loopback online races and the shipped page file: a race ridden to
// its end shows its riders in the order they crossed the line with the winner's time and the gaps
// behind him; the qualifying table orders the best laps; the states mark the local player, the
// winner and those who left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/DataBaseMng.h"
#include "flow/controllers/ViewController.h"
#include "flow/layers/LayerManager.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Singleton.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/online/OnlineModule.h"
#include "modules/results/OnlineInRaceResultsModule.h"
#include "modules/services/ParticipantsModule.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/tests/OnlineRaceLoopback.h"
#include "screens/online/OL_QualifyResultController.h"
#include "screens/online/OL_RaceResultController.h"
#include "screens/online/OL_RaceResultsMainController.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/racing/FormatTimeGapText.h"
#include "xmllib/ZL_XmlDoc.h"

namespace online_result_pages_tests {

using namespace SessionLoopback;
using namespace OnlineRaceLoopback;
using TextLib::TextEntry;

// Reads a file that sits beside the sample data folder, not inside it. A file that cannot be
// opened gives an empty string and raises no failure here.
std::string ReadShipped(const std::string& path) {
  std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/../" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Hands the pages a borrowed session pointer, which the fixture sets to the host's session. The
// search manager is null because the result tests never start a search.
class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineSessionBase* session = nullptr;
};

// The screen layers' data views as the shipped page file describes them.
class ShippedDataViews : public Layers::IDataViewSource {
 public:
  // Installs this object in the layer manager singleton, so it has to outlive its use there. The
  // destructor takes it out again.
  ShippedDataViews() {
    Widgets::DataView::RegisterDataViewConverters();
    Layers::LayerManager::GetInstance()->SetDataViewSource(this);
  }
  // Releases the views under the same "PageTest" holder id that Add acquired them with, then
  // clears the source so the singleton keeps no pointer to a dead object.
  ~ShippedDataViews() override {
    for (const std::string& name : m_shared) {
      Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId(name.c_str()), CObjectId("PageTest"));
    }
    Layers::LayerManager::GetInstance()->SetDataViewSource(nullptr);
  }
  // Builds the view from descriptors the page factory has already loaded, so the descriptor list
  // must be loaded before the first Add.
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    return Widgets::Descriptors::CPageFactory::GetInstance()->CreateDataViewById(descriptor);
  }
  // The name is noted before the view is acquired, so the destructor releases once for each call,
  // even when the same name is added twice.
  Widgets::DataView::IModel* Add(const std::string& name) {
    m_shared.push_back(name);
    return Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(name.c_str()), CObjectId("PageTest"));
  }

 private:
  std::vector<std::string> m_shared;
};

// Makes a text that refers to a string table key. The row picks an entry under that key; the
// qualifying test expects row 2 of EMPTY_STRING for a rider without a time.
TextEntry Key(const char* key, KIV::uint16 row = 0) {
  TextEntry text;
  text.SetKeyName(key, row);
  return text;
}
// Expected text for an absolute time. The value is rounded to three decimals first, so a float
// such as a measured race time has no digits beyond those the text shows.
TextEntry Time(float seconds) {
  TextEntry text;
  TextEntry::SetTimeSeconds(text, RoundTo3Decimals(seconds), 3, "TIME_FORMAT_2", 0);
  return text;
}
// Expected text for a time behind the winner, made with the formatter for time gaps rather than a
// hand-written string.
TextEntry Gap(float seconds) {
  TextEntry text;
  FormatTimeGapText(text, RoundTo3Decimals(seconds), 3, false);
  return text;
}
// Expected text for a rider who is laps down. The caller picks the key by number: one lap uses
// FORMAT_SIGN_LAP_GAP, two use FORMAT_SIGN_LAPS_GAP.
TextEntry LapsGap(const char* key, int laps) {
  TextEntry text = Key(key);
  text.SetParamText(u"sign", u"+");
  text.SetParamInt(u"laps", laps);
  return text;
}

// A row of the table as the list shows it.
struct Row {
  TextEntry name;
  std::string state;
  TextEntry time;
  int position;
  int number;
  // Lets a whole table be compared in one expectation. The row order counts as well, since the
  // vectors are compared element by element.
  bool operator==(const Row& other) const {
    return name == other.name && state == other.state && time == other.time && position == other.position &&
           number == other.number;
  }
};
// GoogleTest prints rows through this when a comparison fails. The name is narrowed one character
// at a time, which suits the ASCII names used here, and the time is not part of the printout.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  std::string name;
  for (const char16_t* c = r.name.GetText(nullptr); c != nullptr && *c != 0; ++c) name.push_back(static_cast<char>(*c));
  return out << "{" << name << " '" << r.state << "' P" << r.position << " #" << r.number << "}";
}

// Player names reach the table as literal text, while titles and DNF are string table keys, so the
// two need different expected entries.
TextEntry Literal(const char16_t* name) {
  TextEntry text;
  text.SetLiteral(name);
  return text;
}

class OnlineResultPagesTest : public RaceOnlineTest {
 protected:
  // The order matters: the file devices come first, then the private working folder, the database
  // and page file read from it, and last the view built from that page file. The pages find their
  // session and modules through the steps after that.
  void SetUp() override {
    RaceOnlineTest::SetUp();
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    // The XML manager is shared by the whole process, so its options are saved here and put back
    // in TearDown.
    m_savedOptions = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The path is
    // stored in m_folder after it has succeeded.
    std::string folder = "/tmp/zeph_olres_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    m_folder = folder;
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    // The tables are copied in under relative paths, since the test runs with the temporary folder
    // as its working directory and the database is opened through a relative path too.
    for (const char* table : {"DB_Pilots.xml", "DB_Nations.xml", "DB_Teams.xml", "DB_Vehicles.xml",
                              "DB_VehiclesConstructors.xml", "DB_Categories.xml", "DB_SimulationLevels.xml",
                              "DB_Tracks.xml"}) {
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / "DB" / table, fs::path("Data/DB") / table);
    }
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    // The shipped page file is copied beside a small descriptor list that names it alone, so no
    // other page is loaded.
    std::ofstream("OnlinePages.xml") << ReadShipped("Data/UI/OnlinePages.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"OnlinePages.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    ASSERT_TRUE(Widgets::Descriptors::CPageFactory::GetInstance()->LoadDescriptorList("list.xml"));
    views = std::make_unique<ShippedDataViews>();
    // The pages write their output into this shared view and the tests read it from here, so a
    // test never needs to look inside a page to see its table.
    view = views->Add(OL_BaseResultController::kDataView);
    ASSERT_NE(view, nullptr) << "the page file's results view";

    pages.session = host->session.get();
    Screens::SetOnlinePagesAccess(&pages);
    lobby = std::make_unique<GameData::ParticipantsList>(16);
    // Both add-on types are attached before any participant is added, because Lobby uses the
    // results of FindAddOn directly, without a null check.
    lobby->AttachOLPlayerDataAddOns();
    lobby->AttachOLParticipantInfoAddOns();
    participants.SetParticipantsList(lobby.get());
    playerChoices.SetPlayerChoices(&choice);
    // The macro controller receives pointers to modules that are fixture members. TearDown removes
    // the same four before they are destroyed.
    for (IModule* module : std::initializer_list<IModule*>{&participants, &playerChoices, &raceOptions, &results}) {
      macro.AddModule(module);
    }
  }
  void TearDown() override {
    // The pages go first, while the modules, the macro controller and the shared view they work
    // with still exist.
    made.clear();
    for (IModule* module : std::initializer_list<IModule*>{&participants, &playerChoices, &raceOptions, &results}) {
      macro.RemoveModule(module);
    }
    Screens::SetOnlinePagesAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    // Released here rather than by the member's own destruction, so the views are gone before the
    // database is destroyed.
    views.reset();
    DB::DestroyDataBase();
    CZL_XmlMng::GetInstance()->SetOptions(m_savedOptions);
    if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
    std::error_code ec;
    // The process steps out of the temporary folder before deleting it. The error code overloads
    // keep a failed cleanup from throwing out of TearDown.
    std::filesystem::current_path(m_previous, ec);
    std::filesystem::remove_all(m_folder, ec);
    RaceOnlineTest::TearDown();
  }

  // The players of the host's lobby: their session records name their riders.
  void Lobby(const std::vector<std::tuple<KIV::uint64, const char16_t*, const char*>>& players) {
    for (const auto& [id, name, rider] : players) {
      GameData::Participant* participant = lobby->AddParticipant(ParticipantId(id));
      participant->AddFlagBits(ParticipantsModule::kHumanFlag);
      // The tests look at the race from the host's machine, so everyone but the host is remote.
      // This is why the host's row carries the Player_ or P_ state.
      if (id != kHostId) participant->AddFlagBits(ParticipantsModule::kRemoteFlag);
      ONLINE::PlayerData record;
      record.Key = id;
      record.Name = name;
      record.PilotId = CObjectId(rider);
      host->session->GetPlayerDataModule()->GetContainer()->Insert(record, id);
      // The record is a local of this loop, so the add-ons get the entry the session returns for
      // the id. The insert therefore has to come first.
      participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->SetPlayerData(host->session->GetPlayerData(id));
      participant->FindAddOn<GameData::OLParticipantInfoAddOn>()->SetPlayerData(host->session->GetPlayerData(id));
    }
  }

  // The riders cross the line lap after lap in the order given (each lap a few seconds apart).
  void Ride(const std::vector<KIV::uint64>& order) {
    // Each rider crosses the line kLaps + 1 times. Riders follow one another by 180 frames, which
    // is 3 seconds at 60 frames a second, and 15 more seconds pass after a round. With three
    // riders a round takes 3 * 3 + 15 = 24 seconds. A failed assertion here leaves this helper,
    // not the calling test.
    ASSERT_TRUE(StartTogether(30.0));
    for (int lap = 0; lap <= kLaps; ++lap) {
      for (KIV::uint64 id : order) {
        RaceMachine& rider = MachineOf(id);
        rider.CrossLine(rider.VehicleOf(id));
        RunFrames(60 * 3);
      }
      RunFrames(60 * 15);
    }
    ASSERT_TRUE(RunUntilEnded(60 * 60));
  }

  // The host's event: its race's per-rider results taken as the game takes them, in the event's
  // own order.
  void CloseEvent(GameData::EventContainer& event, GameData::RaceResult& result) {
    // Several machines each run their own race, so the host's is made current before its results
    // are read. The event gets its result table first, a participant is added before his result is
    // set, and the results module sees the event after it has ended.
    RaceMachine& machine = MachineOf(kHostId);
    machine.race->MakeCurrent();
    event.SetResults(&result);
    for (int v = 0; v < machine.race->GetParticipantCount(); ++v) {
      const CAbsVehicleData& data = *machine.race->GetVehicleData(v);
      // Entries are keyed by participant hash, not by vehicle index, so the table does not depend
      // on the order in which the vehicles are stored.
      result.AddParticipant(data.ParticipantHash);
      result.SetParticipantResult(data.ParticipantHash, *data.Results, false);
    }
    event.OnEventEnded();
    results.SetEventContainer(&event);
  }

  // Tests that start no race have no machines, hence the check. The page is kept in made, so the
  // returned reference holds until that list is cleared. The tests read the table straight after
  // OnEnter, with no Update in between.
  ViewController& Open(const char* className) {
    if (!machines.empty()) MachineOf(kHostId).race->MakeCurrent();
    made.push_back(pagetest::MakePage(className, &macro, &sink));
    made.back()->OnEnter();
    return *made.back();
  }

  // Reads the list back by path, for example "Sources/0/Name" for the first row's name, in the
  // order the page put the rows there.
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (unsigned i = 0; i < pagetest::RowsOf(view, "Sources"); ++i) {
      const std::string at = "Sources/" + std::to_string(i) + "/";
      rows.push_back({pagetest::ValueAt<TextEntry>(view, (at + "Name").c_str()),
                      pagetest::ValueAt<KIV::TString<char>>(view, (at + "State").c_str()).c_str(),
                      pagetest::ValueAt<TextEntry>(view, (at + "Time").c_str()),
                      pagetest::ValueAt<int>(view, (at + "Position").c_str()),
                      pagetest::ValueAt<int>(view, (at + "DriverNum").c_str())});
    }
    return rows;
  }
  // Taken from the host's machine, the same one CloseEvent copies from, so expected times and
  // table times have one source.
  float RaceTime(KIV::uint64 id) {
    RaceMachine& machine = MachineOf(kHostId);
    return machine.Results(machine.VehicleOf(id)).fRaceTime;
  }
  float BestLap(KIV::uint64 id) {
    RaceMachine& machine = MachineOf(kHostId);
    return machine.Results(machine.VehicleOf(id)).fBestLap;
  }

  std::unique_ptr<ShippedDataViews> views;
  // Borrowed from views, and no longer valid once TearDown has reset them.
  Widgets::DataView::IModel* view = nullptr;
  FakePagesAccess pages;
  std::unique_ptr<GameData::ParticipantsList> lobby;
  ParticipantsModule participants;
  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule playerChoices;
  DefaultRaceOptionsModule raceOptions;
  OnlineInRaceResultsModule results;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  // Holds the opened pages alive to the end of a test. Several pages may be here at once, all
  // writing to the same view, so the view shows what the latest one wrote.
  std::vector<pagetest::PagePtr> made;
  KIV::uint32 m_savedOptions = 0;
  std::string m_folder;
  std::filesystem::path m_previous;
};

// PIL_01 rides number 7, PIL_02 number 12, PIL_03 number 21 in the sample riders.
TEST_F(OnlineResultPagesTest, AFinishedRaceListsTheRidersInLineOrderWithTheWinnersTimeAndTheGaps) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId});
  Lobby({{kHostId, u"Hosting Harry", "PIL_01"}, {kClientId, u"Client Carla", "PIL_02"}, {kThirdId, u"Third Theo", "PIL_03"}});
  // The host comes second on purpose, so the winner's state and the local player's state land on
  // different rows.
  Ride({kClientId, kHostId, kThirdId});
  GameData::OnlineQuickRaceContainer event;
  GameData::RaceResult result;
  result.InitQuickRaceResults(32);
  CloseEvent(event, result);

  Open("OL_RaceResultController");
  const float winner = RaceTime(kClientId);
  // Guards the expected values below: the gaps are formed by subtraction and must come out
  // positive.
  ASSERT_GT(winner, 0.0f);
  ASSERT_LT(winner, RaceTime(kHostId));
  // Gaps are measured to the winner, not to the rider ahead. With crossings 3 seconds apart, Harry
  // is about 3 seconds behind and Theo about 6.
  const std::vector<Row> expected = {
      {Literal(u"Client Carla"), "First_", Time(winner), 1, 12},
      {Literal(u"Hosting Harry"), "Player_", Gap(RaceTime(kHostId) - winner), 2, 7},
      {Literal(u"Third Theo"), "", Gap(RaceTime(kThirdId) - winner), 3, 21},
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(pagetest::ValueAt<TextEntry>(view, "Title"), Key("RACE_RESULTS"));
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "NeedScroll"));
}

TEST_F(OnlineResultPagesTest, ARiderWhoLeftIsOutAndClosesTheTableOnceTheRaceHasClosed) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId});
  Lobby({{kHostId, u"Hosting Harry", "PIL_01"}, {kClientId, u"Client Carla", "PIL_02"}, {kThirdId, u"Third Theo", "PIL_03"}});
  ASSERT_TRUE(StartTogether(30.0));
  // Theo leads the first lap, then goes.
  RaceMachine& theo = MachineOf(kThirdId);
  theo.CrossLine(theo.VehicleOf(kThirdId));
  RunFrames(60 * 2);
  Leave(*third);
  // The lobby list belongs to the fixture, so the flag is set by hand here, in addition to the
  // peer leaving the session.
  lobby->FindParticipant(ParticipantId(kThirdId))->FindAddOn<GameData::OLParticipantInfoAddOn>()->HasLeft = 1;
  for (int lap = 0; lap <= kLaps; ++lap) {
    // The host crosses first in each round, so the local player wins and the two states combine
    // into one.
    for (KIV::uint64 id : {kHostId, kClientId}) {
      RaceMachine& rider = MachineOf(id);
      rider.CrossLine(rider.VehicleOf(id));
      RunFrames(60 * 3);
    }
    RunFrames(60 * 15);
  }
  ASSERT_TRUE(RunUntilEnded(60 * 60));
  GameData::OnlineQuickRaceContainer event;
  GameData::RaceResult result;
  result.InitQuickRaceResults(32);
  CloseEvent(event, result);

  Open("OL_RaceResultController");
  const std::vector<Row> rows = Rows();
  // An assertion rather than an expectation, because the rows are indexed right after it.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, Literal(u"Hosting Harry"));
  EXPECT_EQ(rows[0].state, "P_First_") << "the local player won";
  EXPECT_EQ(rows[0].time, Time(RaceTime(kHostId)));
  EXPECT_EQ(rows[1].name, Literal(u"Client Carla"));
  EXPECT_EQ(rows[2].name, Literal(u"Third Theo"));
  EXPECT_EQ(rows[2].state, "Out_");
  EXPECT_EQ(rows[2].time, Key("DNF"));
  // Leaving does not remove a rider from the table: he still takes a place after those who
  // finished.
  EXPECT_EQ(rows[2].position, 3);
}

// The order, the states and the time column for the results a race hands over, as the race's
// records make them: a lap or two down, retired, gone, the local player.
TEST_F(OnlineResultPagesTest, TheRaceTableOrdersOutAndGoneRidersLastAndShowsLapsDown) {
  // pos is the place as the race records it, counted from zero, while the table shows places
  // counted from one.
  struct Rider {
    KIV::uint64 id;
    int pos, laps;
    float time;
    bool finished, gone;
  };
  // The riders are listed out of order so the sorting has work to do. Six shares place 0 with the
  // host but has gone, so he must still come last. Four has the shortest time, 150 seconds, but
  // completed a single lap.
  const Rider riders[] = {{kClientId, 1, 3, 190.5f, true, false}, {kHostId, 0, 3, 180.25f, true, false},
                          {kThirdId, 2, 2, 185.0f, true, false},  {0x4004ull, 3, 1, 150.0f, true, false},
                          {0x5005ull, 4, 1, -1.0f, false, false}, {0x6006ull, 0, 3, 200.0f, true, true}};
  Lobby({{kHostId, u"Hosting Harry", "PIL_01"}, {kClientId, u"Client Carla", "PIL_02"}, {kThirdId, u"Third Theo", "PIL_03"},
         {0x4004ull, u"Four", "PIL_04"}, {0x5005ull, u"Five", "PIL_05"}, {0x6006ull, u"Six", "PIL_06"}});
  GameData::OnlineQuickRaceContainer event;
  GameData::RaceResult result;
  result.InitQuickRaceResults(32);
  event.SetResults(&result);
  for (const Rider& r : riders) {
    // A record built by hand replaces a ridden race, which makes laps down and retirements exact
    // instead of depending on timing.
    CAbsVehicleResults record;
    record.iPos = r.pos;
    record.iLap = r.laps;
    record.fRaceTime = r.time;
    record.bFinish = r.finished;
    record.m_bFinishedOnTrack = r.finished;
    record.bDisconnected = r.gone;
    result.AddParticipant(ParticipantId(r.id));
    result.SetParticipantResult(ParticipantId(r.id), record, false);
  }
  // Six finished his laps, then left the session.
  lobby->FindParticipant(ParticipantId(0x6006ull))->FindAddOn<GameData::OLParticipantInfoAddOn>()->HasLeft = 1;
  results.SetEventContainer(&event);
  Open("OL_RaceResultController");
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 6u) << "no race runs: everybody is listed";
  // The host sets the reference with 3 laps in 180.25 s. Carla has as many laps, so she shows
  // 190.5 - 180.25 = 10.25 s. Theo has 2 laps and shows one lap down although his 185 s beats
  // Carla's time, and Four shows 3 - 1 = 2 laps. Five never finished and shows DNF. Six did
  // finish, so he keeps a gap of 19.75 s while his state is Out_.
  const struct {
    const char16_t* name;
    const char* state;
    TextEntry time;
  } expected[] = {{u"Hosting Harry", "P_First_", Time(180.25f)},
                  {u"Client Carla", "", Gap(190.5f - 180.25f)},
                  {u"Third Theo", "", LapsGap("FORMAT_SIGN_LAP_GAP", 1)},
                  {u"Four", "", LapsGap("FORMAT_SIGN_LAPS_GAP", 2)},
                  {u"Five", "Out_", Key("DNF")},
                  {u"Six", "Out_", Gap(200.0f - 180.25f)}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].name, Literal(expected[i].name));
    EXPECT_EQ(rows[i].state, expected[i].state);
    EXPECT_EQ(rows[i].time, expected[i].time);
    // The place follows from the row, not from the record: Six was recorded at place 0 and shows
    // as 6.
    EXPECT_EQ(rows[i].position, static_cast<int>(i) + 1);
  }
}

TEST_F(OnlineResultPagesTest, TheQualifyingTableOrdersTheBestLapsAndPutsRidersWithoutATimeLast) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId});
  Lobby({{kHostId, u"Hosting Harry", "PIL_01"}, {kClientId, u"Client Carla", "PIL_02"}, {kThirdId, u"Third Theo", "PIL_03"}});
  Ride({kThirdId, kHostId, kClientId});
  GameData::OLUniqueQualifyingContainer event;
  GameData::RaceResult result;
  result.InitUniqueQualifyingResults(32);
  CloseEvent(event, result);
  // Carla's laps were not timed.
  static_cast<GameData::UniqueQualifyingItemResults*>(result.FindParticipant(ParticipantId(kClientId)))->BestLapTime = -1.0f;

  // The same results are shown twice, once for each naming of the row states. Open is not used
  // because the parameter has to be set before OnEnter.
  for (const bool frameState : {true, false}) {
    SCOPED_TRACE(frameState);
    MachineOf(kHostId).race->MakeCurrent();
    made.push_back(pagetest::MakePage("OL_QualifyResultController", &macro, &sink));
    ViewParams params;
    KIV::GVariant flag;
    flag.SetBool(frameState);
    SetViewParam(params, "UseFrameState", flag);
    made.back()->SetParams(&params);
    made.back()->OnEnter();
    // Which of the two timed riders was faster depends on the laps measured in the loopback race,
    // so the expected order is worked out here. On equal laps the host stays first.
    std::vector<KIV::uint64> timed = {kHostId, kThirdId};
    if (BestLap(kThirdId) < BestLap(kHostId)) std::swap(timed[0], timed[1]);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    const bool hostFirst = timed[0] == kHostId;
    EXPECT_EQ(rows[0].time, Time(BestLap(timed[0])));
    EXPECT_EQ(rows[1].time, Gap(BestLap(timed[1]) - BestLap(timed[0])));
    EXPECT_EQ(rows[2].name, Literal(u"Client Carla"));
    // A best lap of -1 counts as no time: the rider goes to the bottom and gets a placeholder text
    // instead of a gap.
    EXPECT_EQ(rows[2].time, Key("EMPTY_STRING", 2));
    if (frameState) {
      EXPECT_EQ(rows[0].state, hostFirst ? "P_First_" : "First_");
      EXPECT_EQ(rows[1].state, hostFirst ? "" : "Player_");
    } else {
      EXPECT_EQ(rows[0].state, hostFirst ? "State_PlayerFirst" : "State_DefaultFirst");
      EXPECT_EQ(rows[1].state, hostFirst ? "State_Default" : "State_Player");
      EXPECT_EQ(rows[2].state, "State_Default");
    }
    EXPECT_EQ(pagetest::ValueAt<TextEntry>(view, "Title"), Key("SESSION_RESULTS"));
  }
}

// Gives the shown text for comparisons where the wording matters and not the key behind it. A null
// text gives an empty string.
std::string Plain(const TextEntry& text) {
  std::string out;
  for (const char16_t* c = text.GetText(nullptr); c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

// The standings of an online championship before its second race: the leader's gap is blank, the
// others' are negative, nobody moved yet, and the local player's row is marked and found.
TEST_F(OnlineResultPagesTest, TheChampionshipTableShowsThePointsAndTheGapToTheLeader) {
  Lobby({{kHostId, u"Hosting Harry", "PIL_01"}, {kClientId, u"Client Carla", "PIL_02"}, {kThirdId, u"Third Theo", "PIL_03"}});
  GameData::ChampionshipContainer season;
  GameData::RaceResult standings;
  standings.InitForChampionship(32);
  season.SetResults(&standings);
  const std::pair<KIV::uint64, KIV::uint32> points[] = {{kClientId, 25}, {kHostId, 20}, {kThirdId, 16}};
  // A new participant is appended, so the item at used count minus one is the one just added. The
  // points go to the right rider only if they are set before the next one is added.
  for (const auto& [id, scored] : points) {
    standings.AddParticipant(ParticipantId(id));
    standings.GetChampItem(standings.GetUsedCount() - 1)->ChampPoints = scored;
  }
  results.SetEventContainer(&season);
  ViewController& page = Open("OL_ChampRaceResultController");
  ASSERT_EQ(pagetest::RowsOf(view, "Sources"), 3u);
  // The gap is the rider's points minus the leader's: 20 - 25 = -5 and 16 - 25 = -9.
  const struct {
    const char* name;
    const char* state;
    unsigned points;
    std::string gap;
  } expected[] = {{"Client Carla", "First_", 25, ""}, {"Hosting Harry", "Player_", 20, "-5"}, {"Third Theo", "", 16, "-9"}};
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string at = "Sources/" + std::to_string(i) + "/";
    EXPECT_EQ(Plain(pagetest::ValueAt<TextEntry>(view, (at + "Name").c_str())), expected[i].name);
    EXPECT_STREQ(pagetest::ValueAt<KIV::TString<char>>(view, (at + "State").c_str()).c_str(), expected[i].state);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, (at + "Points").c_str()), expected[i].points);
    const TextEntry gap = pagetest::ValueAt<TextEntry>(view, (at + "DeltaPoints").c_str());
    // The leader's blank is checked by its key, because the text itself would not tell a chosen
    // blank from a missing one.
    if (i == 0) {
      EXPECT_EQ(gap.GetKey(), CObjectId("EMPTY_STRING"));
    } else {
      EXPECT_EQ(Plain(gap), expected[i].gap);
    }
    EXPECT_EQ(pagetest::ValueAt<int>(view, (at + "DeltaPos").c_str()), 0) << "no standings before the first race";
  }
  // The index counts from zero, so 1 is the second row, where the host stands with 20 points.
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "IndexOfPlayer"), 1u);
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "IsPlayerInPodium"));
  EXPECT_EQ(pagetest::ValueAt<int>(view, "NumCurrentEvent"), 0) << "not shown on the first race";
  EXPECT_EQ(Plain(pagetest::ValueAt<TextEntry>(view, "PilotNameWonChamp")), "Client Carla");

  // On this page PROCEED does not come out under its own name: the flow receives SKIP_CONSTRUCTOR.
  pagetest::Act(page, "PROCEED");
  ASSERT_FALSE(sink.labels.empty());
  EXPECT_EQ(sink.labels.back(), "SKIP_CONSTRUCTOR");
}

// The race has closed while the player's statistics are still being written: the page waits, lets
// the player go on once they are saved, and goes on by itself when its countdown ends.
TEST_F(OnlineResultPagesTest, TheResultsRootWaitsForTheSavedStatisticsThenCountsDownToProceed) {
  StartRaces({kHostId, kClientId});
  Lobby({{kHostId, u"Hosting Harry", "PIL_01"}, {kClientId, u"Client Carla", "PIL_02"}});
  Ride({kHostId, kClientId});
  OnlineModule online;
  // Statistics are being written but not yet saved, which is the state that keeps the page
  // waiting. Both values are set before the page is opened.
  online.SetStatsWritesEnabled(true);
  online.SetStatsSaved(false);
  macro.AddModule(&online);
  auto& page = static_cast<OL_RaceResultsMainController&>(Open("OL_RaceResultsMainController"));
  // Counts the labels instead of looking at the last one, so a second PROCEED would be noticed.
  const auto sent = [this] { return std::count(sink.labels.begin(), sink.labels.end(), std::string("PROCEED")); };
  EXPECT_TRUE(page.IsWaiting()) << "the race has closed";
  for (int i = 0; i < 5; ++i) page.Update(kFrame);
  EXPECT_FALSE(page.IsReady());
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "ProceedEnabled"));

  online.SetStatsSaved(true);
  // The saved state is picked up in Update, so one frame has to run before the page is ready.
  page.Update(kFrame);
  EXPECT_TRUE(page.IsReady());
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "PleaseWait"));
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "ProceedEnabled"));
  EXPECT_EQ(sent(), 0) << "the countdown runs first";
  // The page's clock is ticked by hand before each Update. 60 * 19 = 1140 frames make 19 seconds,
  // still short of the 20 second countdown; the 120 frames of the next loop take it to 21 seconds
  // and past the end.
  for (int i = 0; i < 60 * 19; ++i) {
    page.GetClock().Tick(kFrame);
    page.Update(kFrame);
  }
  EXPECT_EQ(sent(), 0);
  for (int i = 0; i < 60 * 2; ++i) {
    page.GetClock().Tick(kFrame);
    page.Update(kFrame);
  }
  EXPECT_EQ(sent(), 1) << "once, 20 seconds after the statistics were saved";
  // Leaving is asked for through a dialog label; the page does not leave the race by itself.
  pagetest::Act(page, "EXIT");
  EXPECT_EQ(sink.labels.back(), "LEAVE_RACE_DIALOG");
  // The module is a local of this test, so the pages are destroyed and the module is taken out of
  // the macro controller before it goes out of scope.
  made.clear();
  macro.RemoveModule(&online);
}

}  // namespace online_result_pages_tests
