// The online lobby's player list, on the table the game ships, over two or three loopback
// sessions: players joining, leaving and changing status shown in order, the score column and its
// title per mode, the drop-down with the kick offered to the host only, the focus kept on the list
// as it shrinks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/GameDataIds.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/files/MixerFileSystem.h"
#include "modules/ModuleInterfaces.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/online/OnlineModule.h"
#include "online/session/RTTModule.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/BaseLobbySorter.h"
#include "screens/online/OL_LobbyBodyController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"
#include "screens/tests/ShippedPageViews.h"
#include "xmllib/ZL_XmlDoc.h"

namespace lobby_body_tests {

using SessionLoopback::kClientId;
using SessionLoopback::kHostId;
using SessionLoopback::kThirdId;

// The session is a plain pointer that tests exchange while a page is open, to look at the same
// list as host, as client or without a session. It is not owned.
class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineSessionBase* session = nullptr;
};

// The answer does not depend on the macro controller passed in. A null config stands for a page
// opened without a lobby.
class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return config; }
  const Screens::OnlineLobbyConfiguration* config = nullptr;
};

class FakeOnlineModule : public OnlineModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// Under a class of its own, so that the macro controller files it under its interface.
inline const ClassID FakeOnlineModule::s_ClassID("LobbyTestOnlineModule", &IOnlineModule::s_ClassID);

// The game's game-mode module as far as the lobby hears from it: it tells its subscribers of joins
// and leaves when the test says so.
class JoinModule : public ONLINE::IGameModeSessionModule {
 public:
  // Its own class id names the interface's id as parent, as with the online module above, so that
  // a search for the interface can find it.
  static const ClassID s_ClassID;
  using IGameModeSessionModule::IGameModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnPlayerDataAdded(const ONLINE::SessionPlayerEntry*) override {}
  void OnPlayerDataUpdated(const ONLINE::SessionPlayerEntry*) override {}
  KIV::uint8 GetAllAgainInLobbyByte() override { return 0; }
  Publisher<ONLINE::IPlayerJoinObserver>* GetPlayerJoinPublisher() override { return &publisher; }
  // Only the observers are told. Neither the session nor the list of participants changes, so a
  // test that wants the player gone or present has to arrange that itself before calling.
  void Joined(KIV::uint64 id) {
    publisher.Notify([id](ONLINE::IPlayerJoinObserver& o) { o.OnPlayerJoined(id); });
  }
  void Left(KIV::uint64 id) {
    publisher.Notify([id](ONLINE::IPlayerJoinObserver& o) { o.OnPlayerLeft(id); });
  }
  PublisherHelper<ONLINE::IPlayerJoinObserver> publisher;
};
inline const ClassID JoinModule::s_ClassID("LobbyTestJoinModule", &ONLINE::IGameModeSessionModule::s_ClassID);

// An event container of any kind, its sub-events and results owned by the test.
class TestContainer : public GameData::EventContainer {
 public:
  explicit TestContainer(const ClassID& id) : EventContainer(0), m_id(id) {}
  ~TestContainer() override {
    // These pointers lead to objects that the tests keep on the stack. They are cleared before the
    // base class's destructor runs, so that it cannot touch what it does not own.
    EventInProgress = nullptr;
    EventEnded = nullptr;
    Results = nullptr;
  }
  const ClassID& GetClassID() const override { return m_id; }
  bool IsInstantiable() const override { return true; }
  bool IsCompleted() const override { return false; }
  // A reference and not a copy: the id passed in must outlive the container, as the ContainerClass
  // constants used here do.
  const ClassID& m_id;
};

// A page whose view switches are seen.
class ViewSwitchRecorder : public OL_LobbyBodyController {
 public:
  using OL_LobbyBodyController::OL_LobbyBodyController;
  void HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override {
    const std::string text = name.c_str();
    // Finding the prefix at position 0 means that the name starts with it. The action is recorded
    // and then passed on, so the page behaves as it would without the recorder.
    if (text.rfind("VIEW_", 0) == 0) switches.push_back(text);
    OL_LobbyBodyController::HandleAction(name, argument, source);
  }
  std::vector<std::string> switches;
};

// Each UTF-16 unit is cut to one char, which is good enough for the plain ASCII names used here. A
// text without a literal gives an empty string.
std::string NameOf(const TextLib::TextEntry& text) {
  const char16_t* literal = text.GetText(nullptr);
  std::string out;
  for (const char16_t* c = literal; c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

class LobbyBodyTest : public SessionLoopback::LoopbackSessionTest {
 protected:
  void SetUp() override {
    // The base class provides the loopback sessions, and the client joins before the page's
    // surroundings are put together around the host's session.
    SessionLoopback::LoopbackSessionTest::SetUp();
    Join(*client, u"Client Carla");
    Screens::SetOnlinePagesAccess(&pages);
    Screens::SetOnlineLobbyAccess(&lobby);
    pages.session = host->session.get();
    NewParticipants();
    config.m_GameModeId = GameDataIds::kOnlineQuickRace;
    config.m_MaxPlayers = 8;
    lobby.config = &config;
    macro.AddModule(&online);
    macro.AddModule(&selections);
    // The table the game's lobby shows (its drop-down's texts among its defaults), read from a
    // copy of the shipped page files.
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    // The XML options belong to a singleton, so the old value is kept here and put back in
    // TearDown.
    m_savedOptions = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    std::string folder = "/tmp/zeph_lobby_XXXXXX";
    // The call replaces the six X characters in place, so it needs the string's own writable
    // buffer. The name goes into m_folder only after it has succeeded; an empty m_folder tells
    // TearDown that there is no folder to leave or remove.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    m_folder = folder;
    // Remembered before the working directory changes, since the page files are read relative to
    // it and TearDown has to find the way back.
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    ASSERT_TRUE(views.Load());
    view = views.Add(OL_LobbyBodyController::kDataView);
    ASSERT_NE(view, nullptr);
    // Embedded before any page is opened, so that a page can subscribe to joins and leaves when it
    // is entered. The pointer is only borrowed from the host's session.
    hostJoins = host->Embed<JoinModule>();
    host->Embed<ONLINE::RTTModule>();
  }
  void TearDown() override {
    // The page goes first, while the accesses, the modules and the sessions it works with still
    // exist.
    page.reset();
    Screens::SetOnlinePagesAccess(nullptr);
    Screens::SetOnlineLobbyAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    CZL_XmlMng::GetInstance()->SetOptions(m_savedOptions);
    if (!m_folder.empty()) {
      std::error_code ec;
      // The working directory has to move out of the folder before the folder is deleted. The
      // error code keeps either call from throwing in the middle of the cleanup.
      std::filesystem::current_path(m_previous, ec);
      std::filesystem::remove_all(m_folder, ec);
    }
    SessionLoopback::LoopbackSessionTest::TearDown();
  }

  // Replacing the list destroys the old one, so no page may be open at that moment, and the
  // lobby's configuration is pointed at the new list straight away. The add-ons are attached
  // before any player is added, because AddPlayer uses them without checking for null.
  void NewParticipants() {
    participants = std::make_unique<GameData::ParticipantsList>(16);
    participants->AttachOLPlayerDataAddOns();
    participants->AttachOLParticipantInfoAddOns();
    config.m_pParticipants = participants.get();
  }

  // A listed player of the lobby with his record in the host's session (flags 1, plus 8 when
  // remote).
  GameData::Participant* AddPlayer(KIV::uint64 id, const char16_t* name, KIV::uint8 level, bool remote = true) {
    ONLINE::PlayerData record;
    record.Key = id;
    record.Level = level;
    // Half the level in whole numbers, so that each row has a second value to recognise: level 20
    // gives 10, level 3 gives 1.
    record.RetireRate = static_cast<KIV::uint8>(level / 2);
    record.Name = name;
    // The record is stored first and then fetched back by id. Both add-ons get the reference that
    // the session hands out, not the local record, which ends with this function.
    host->session->GetPlayerDataModule()->GetContainer()->Insert(record, id);
    GameData::Participant* participant = participants->AddParticipant(ParticipantId(id));
    participant->AddFlagBits(remote ? 9 : 1);
    const ONLINE::PlayerDataRef shared = host->session->GetPlayerData(id);
    participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->SetPlayerData(shared);
    // The cast to the online class holds because NewParticipants attached add-ons of that kind.
    auto* info = static_cast<GameData::OLParticipantInfoAddOn*>(participant->FindAddOn<GameData::BaseParticipantInfoAddOn>());
    info->SetPlayerData(shared);
    return participant;
  }

  // The new page is made before the assignment lets go of the old one, so tests that open several
  // call page.reset() in between. The result is null if the page could not be made, and it is
  // valid only while the page member holds it.
  OL_LobbyBodyController* Open(const char* className = "OL_LobbyBodyController") {
    page = pagetest::MakePage(className, &macro, &sink);
    auto* body = static_cast<OL_LobbyBodyController*>(page.get());
    if (body != nullptr) body->OnEnter();
    return body;
  }

  // Reads the names back from the data view, in row order, so it shows what the page has written
  // and not what the list of participants holds.
  std::vector<std::string> ShownNames() const {
    std::vector<std::string> names;
    for (unsigned i = 0; i < pagetest::RowsOf(view, "Players"); ++i) {
      names.push_back(NameOf(pagetest::ValueAt<TextLib::TextEntry>(view, ("Players/" + std::to_string(i) + "/PlayerName").c_str())));
    }
    return names;
  }
  template <class T>
  T Row(unsigned row, const char* field) const {
    return pagetest::ValueAt<T>(view, ("Players/" + std::to_string(row) + "/" + field).c_str());
  }

  FakePagesAccess pages;
  FakeLobbyAccess lobby;
  Screens::OnlineLobbyConfiguration config;
  std::unique_ptr<GameData::ParticipantsList> participants;
  FakeOnlineModule online;
  UIPlayerSelectionsModule selections;
  CMacroController macro{nullptr};
  std::string m_folder;
  std::filesystem::path m_previous;
  KIV::uint32 m_savedOptions = 0;
  pagetest::ShippedDataViews views;
  Widgets::DataView::IModel* view = nullptr;
  pagetest::LabelSink sink;
  JoinModule* hostJoins = nullptr;
  // Declared last and so destroyed first, should it still be set when the fixture goes.
  pagetest::PagePtr page;
};

TEST_F(LobbyBodyTest, PlayersJoiningLeavingAndChangingStatusAreShownInOrder) {
  AddPlayer(kHostId, u"Hosting Harry", 3, false);
  AddPlayer(kClientId, u"Client Carla", 20);
  OL_LobbyBodyController* body = Open();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Client Carla", "Hosting Harry"})) << "higher level first";
  // The number is the row's position counted from one, not something that belongs to the player.
  EXPECT_EQ(Row<unsigned>(0, "PlayerNum"), 1u);
  EXPECT_EQ(Row<unsigned>(1, "PlayerNum"), 2u);
  EXPECT_EQ(Row<unsigned>(0, "PlayerLevel"), 20u);
  EXPECT_EQ(Row<unsigned>(0, "PlayerRetireRate"), 10u);
  EXPECT_FALSE(Row<bool>(0, "PlayerIsLocal")) << "a remote player";
  EXPECT_TRUE(Row<bool>(1, "PlayerIsLocal"));
  EXPECT_EQ(Row<unsigned>(1, "PlayerConnectionQuality"), 0u) << "the local player";
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumPlayers"), 2u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "MaxPlayers"), 8u);
  EXPECT_EQ(NameOf(pagetest::ValueAt<TextLib::TextEntry>(view, "Hostname")), "Hosting Harry");

  // A third player joins the host's session; the game-mode module tells the page.
  SessionLoopback::Peer& newcomer = AddThird();
  Join(newcomer, u"Third Theo");
  // The record and the participant have to be there before Joined is called, because the page
  // rebuilds its rows when it hears of the join.
  AddPlayer(kThirdId, u"Third Theo", 20);
  hostJoins->Joined(kThirdId);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Client Carla", "Third Theo", "Hosting Harry"}))
      << "equal levels by id, the lower first";

  // The client becomes ready: his status reaches the host and his voice icon shows.
  host->matchMaker.GetEntry(kClientId)->m_Ready = true;
  EXPECT_FALSE(Row<bool>(0, "PlayerVoiceIconEnabled")) << "not ready yet: lobby state 0";
  // The status travels from the client's session to the host's, and Pump delivers it. The page
  // refreshes from that, without a call from the test.
  client->session->SetReady(true);
  loop.Pump();
  EXPECT_TRUE(Row<bool>(0, "PlayerVoiceIconEnabled"));
  EXPECT_EQ(Row<KIV::TString<char>>(0, "PlayerVoiceIcon"), KIV::TString<char>("mic_off"));
  host->matchMaker.GetEntry(kClientId)->m_ConnectionFlag2 = true;
  // Setting the flag on the entry tells nobody, so the session's notification is sent by hand to
  // make the page look again.
  host->session->Notify(ONLINE::kNoteSession14, 0);
  EXPECT_EQ(Row<KIV::TString<char>>(0, "PlayerVoiceIcon"), KIV::TString<char>("mic_muted"));

  // The client leaves: his participant is marked gone and the page hears it.
  Leave(*client);
  // Marked before the page is told, since the refresh leaves out the participants who carry this
  // mark.
  participants->FindParticipant(ParticipantId(kClientId))->FindAddOn<GameData::BaseParticipantInfoAddOn>()->HasLeft = 1;
  hostJoins->Left(kClientId);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Third Theo", "Hosting Harry"}));
  // Three players were shown and one has left.
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "NumPlayers"), 2u);
}

TEST_F(LobbyBodyTest, AtMostTwelveListedPlayersAreShownAndNoneWithoutASession) {
  // Thirteen players of one level with ids 0x100 to 0x10C, so the order by id is the order in
  // which they were added. The first twelve must show and 0x10C must not.
  for (KIV::uint64 i = 0; i < 13; ++i) AddPlayer(0x100 + i, u"Rider", 5);
  GameData::Participant* unlisted = participants->AddParticipant(ParticipantId(KIV::uint64{0x50}));
  // AddPlayer sets bit 1 on each of its players, and this participant has only bit 8. His id 0x50
  // is the lowest, so he would stand in the first row if he were counted.
  unlisted->AddFlagBits(8);  // not flagged as a lobby player
  OL_LobbyBodyController* body = Open();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->GetRowCount(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(body->GetRow(i).GetGuid(), 0x100u + static_cast<unsigned>(i)) << "the thirteenth in list order is left out";
  }
  EXPECT_EQ(pagetest::RowsOf(view, "Players"), 12u);

  pages.session = nullptr;
  // The page stays open and is only asked to rebuild, so the rows written before have to be
  // cleared away.
  body->RefreshPlayerList();
  EXPECT_EQ(pagetest::RowsOf(view, "Players"), 0u) << "no session: no rows though the list is full";
}

TEST_F(LobbyBodyTest, TheFocusStaysOnTheListAsItShrinks) {
  struct Case {
    int rows;
    int start, focus;
  };
  // From StartingIndex 5, FocusIndex 4 (the tenth row).
  for (const Case& c : {Case{12, 5, 4}, Case{8, 5, 2}, Case{5, 4, 0}, Case{0, -1, 0}}) {
    NewParticipants();
    for (int i = 0; i < c.rows; ++i) AddPlayer(0x100 + static_cast<KIV::uint64>(i), u"Rider", 5);
    // The data view belongs to the fixture and outlives the pages, so the position can be written
    // before the page opens, as if an earlier visit had left it there.
    Screens::SetValue(view, "StartingIndex", 5);
    Screens::SetValue(view, "FocusIndex", 4);
    OL_LobbyBodyController* body = Open();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(pagetest::ValueAt<int>(view, "StartingIndex"), c.start) << c.rows << " rows";
    EXPECT_EQ(pagetest::ValueAt<int>(view, "FocusIndex"), c.focus) << c.rows << " rows";
    page.reset();
  }
}

TEST_F(LobbyBodyTest, TheDropDownOffersTheKickToTheHostOnlyAndKicksThroughTheMatchMaker) {
  // By level the host gets row 0 and the client row 1, which the cases below rely on.
  AddPlayer(kHostId, u"Hosting Harry", 20, false);
  AddPlayer(kClientId, u"Client Carla", 3);
  OL_LobbyBodyController* body = Open();
  ASSERT_NE(body, nullptr);

  struct Case {
    ONLINE::OnlineSessionBase* session;
    int row;
    std::vector<std::string> texts;
    const char* button;
  };
  const std::vector<Case> cases = {
      {host->session.get(), 1, {"LOBBY_STATS", "LOBBY_KICK"}, "LIST_Button1"},  // the host, another player
      {host->session.get(), 0, {"LOBBY_STATS"}, "LIST_Button0"},                // the host, himself
      {client->session.get(), 0, {"LOBBY_STATS"}, "LIST_Button0"},              // a client, anyone
  };
  for (const Case& c : cases) {
    // The page stays the same while the session behind it changes, so whether the kick is offered
    // has to be worked out anew at each selection.
    pages.session = c.session;
    pagetest::Select("PlayerList", c.row);
    EXPECT_TRUE(body->IsDropDownOpen());
    EXPECT_TRUE(pagetest::ValueAt<bool>(view, "DropDownEnabled"));
    // The button's name carries the number of the selected row, which ties the drop-down to that
    // row.
    EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(view, "DropDown_Model/ButtonNumberName"), KIV::TString<char>(c.button));
    std::vector<std::string> texts;
    Widgets::DataView::IModel* dropDown = view->FindByPath("DropDown_Model");
    for (unsigned i = 0; i < pagetest::RowsOf(dropDown, "ItemData"); ++i) {
      const auto text = pagetest::ValueAt<TextLib::TextEntry>(dropDown, ("ItemData/" + std::to_string(i) + "/Text").c_str());
      texts.push_back(text.GetKey() == CObjectId("LOBBY_KICK") ? "LOBBY_KICK" : text.GetKey() == CObjectId("LOBBY_STATS") ? "LOBBY_STATS" : "?");
    }
    EXPECT_EQ(texts, c.texts);
    // Closes the drop-down again so that the next case starts from the plain list.
    pagetest::Act(*body, "GO_BACK");
    EXPECT_FALSE(body->IsDropDownOpen());
  }
  // Opening and closing the drop-down must not kick anyone by itself.
  EXPECT_TRUE(host->matchMaker.m_kicks.empty());
  sink.labels.clear();

  // The host: statistics keep the drop-down open; the kick goes to the match-maker and closes it.
  pages.session = host->session.get();
  pagetest::Select("PlayerList", 1);
  pagetest::Select("DropDownList", 0);
  EXPECT_EQ(sink.labels, (pagetest::Labels{"STATS"}));
  // The statistics page learns whom to show from this selection, so it has to hold the player of
  // the chosen row.
  EXPECT_EQ(selections.GetParticipant().GetGuid(), kClientId);
  EXPECT_TRUE(body->IsDropDownOpen());
  pagetest::Select("DropDownList", 1);
  ASSERT_EQ(host->matchMaker.m_kicks.size(), 1u);
  EXPECT_EQ(host->matchMaker.m_kicks[0].first, kClientId);
  EXPECT_EQ(host->matchMaker.m_kicks[0].second, 2u);
  EXPECT_FALSE(body->IsDropDownOpen());

  // The list is rebuilt on the tenth frame after the drop-down closed.
  participants->FindParticipant(ParticipantId(kClientId))->FindAddOn<GameData::BaseParticipantInfoAddOn>()->HasLeft = 1;
  for (int i = 0; i < 9; ++i) body->Update(1.0f / 60);
  EXPECT_EQ(pagetest::RowsOf(view, "Players"), 2u) << "not under the closing drop-down";
  body->Update(1.0f / 60);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Hosting Harry"}));
  EXPECT_FALSE(body->IsRefreshPending());
}

TEST_F(LobbyBodyTest, WhileTheDropDownIsOpenBackOnlyClosesItAndMovesAreIgnored) {
  AddPlayer(kHostId, u"Hosting Harry", 20, false);
  AddPlayer(kClientId, u"Client Carla", 3);
  AddPlayer(kThirdId, u"Third Theo", 2);
  ViewControllerCreationArgs args;
  args.actionSink = &sink;
  args.macroController = &macro;
  // Made directly with MemNew because the recorder exists only here. The arguments carry the same
  // sink and macro controller that Open passes.
  page = pagetest::PagePtr(MemNew<ViewSwitchRecorder>(args));
  auto* body = static_cast<ViewSwitchRecorder*>(page.get());
  body->OnEnter();

  pagetest::Act(*body, "GO_BACK");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"GO_BACK_REQUEST"})) << "a fresh page closes nothing";
  pagetest::Act(*body, "LEFT");
  pagetest::Act(*body, "RIGHT");
  // The page turns LEFT and RIGHT into view switches that pass through HandleAction, where the
  // recorder sees them.
  EXPECT_EQ(body->switches, (std::vector<std::string>{"VIEW_LEFT", "VIEW_RIGHT"}));

  pagetest::Select("PlayerList", 1);  // Client Carla
  ASSERT_TRUE(body->IsDropDownOpen());
  pagetest::Act(*body, "LEFT");
  EXPECT_EQ(body->switches.size(), 2u) << "ignored while open";
  // The player is not marked as gone, so his row stays. The page has only the id to go by, and it
  // compares that with the id of the selected player.
  hostJoins->Left(kThirdId);
  EXPECT_TRUE(body->IsDropDownOpen()) << "another player left";
  hostJoins->Left(kClientId);
  EXPECT_FALSE(body->IsDropDownOpen()) << "the selected player left";

  // This works a second time because the client's row is still there: Left told the page of a
  // leave but did not mark the participant.
  pagetest::Select("PlayerList", 1);
  sink.labels.clear();
  pagetest::Act(*body, "GO_BACK");
  EXPECT_TRUE(sink.labels.empty()) << "back with the drop-down open only closes it";
  EXPECT_FALSE(body->IsDropDownOpen());
}

// The score column and its title per mode and event state.
TEST_F(LobbyBodyTest, TheScoreColumnAndTheOrderFollowTheModeAndItsResults) {
  // The levels fall from host to client to third player. This is the order expected where there
  // are no results, and the results below are chosen to give a different one.
  AddPlayer(kHostId, u"Hosting Harry", 30, false);
  AddPlayer(kClientId, u"Client Carla", 20);
  AddPlayer(kThirdId, u"Third Theo", 10);
  // The client holds a qualifying time, the third player none that is valid; the host has no item.
  GameData::EventResult qualifying;
  qualifying.InitUniqueQualifyingResults(4);
  qualifying.AddParticipant(ParticipantId(kClientId));
  qualifying.AddParticipant(ParticipantId(kThirdId));
  // Item 0 is the client's, who was added first. The third player's item keeps its initial value
  // and so holds no valid time; he still ranks above the host, who has no item at all.
  qualifying.GetUniqueQualifyingItemResults(0)->BestLapTime = 83.4567f;
  // The standings: the third player leads the client; the host has no points yet.
  GameData::EventResult standings;
  standings.InitForChampionship(4);
  standings.AddParticipant(ParticipantId(kThirdId));
  standings.AddParticipant(ParticipantId(kClientId));
  // Items follow the order of adding here as well: 0 is the third player with 47 points, 1 the
  // client with 22.
  standings.GetChampItem(0)->ChampPoints = 47;
  standings.GetChampItem(1)->ChampPoints = 22;

  TestContainer qualified(GameData::ContainerClass::OLUniqueQualifyingContainer);
  qualified.Results = &qualifying;
  TestContainer quickRace(GameData::ContainerClass::OnlineQuickRaceContainer);
  TestContainer quickRaceQualified(GameData::ContainerClass::OnlineQuickRaceContainer);
  // A completed qualifying is one that hangs on EventEnded. The same container without it stands
  // for the time before.
  quickRaceQualified.EventEnded = &qualified;
  TestContainer championship(GameData::ContainerClass::ChampionshipContainer);
  championship.Results = &standings;
  TestContainer championshipQualified(GameData::ContainerClass::ChampionshipContainer);
  championshipQualified.Results = &standings;
  championshipQualified.EventEnded = &qualified;

  TextLib::TextEntry time;
  // The lap of 83.4567 seconds is expected to the thousandth, 83.457. The rows are compared with
  // whole text entries, so the format and the number of decimals count too.
  TextLib::TextEntry::SetTimeSeconds(time, 83.457f, 3, "TIME_FORMAT_2", 0);
  const TextLib::TextEntry empty = TextLib::TextEntry::FromKey("EMPTY_STRING", 5);
  TextLib::TextEntry points47;
  points47.SetInt(47, 0);
  TextLib::TextEntry points22;
  points22.SetInt(22, 0);

  struct Case {
    const char* what;
    CObjectId mode;
    GameData::EventContainer* event;
    bool ending;
    const char* title;
    std::vector<std::string> order;
    // One entry for each row in the order shown, so a score belongs to the name at the same place
    // in order.
    std::vector<TextLib::TextEntry> scores;
  };
  const std::vector<Case> cases = {
      {"quick race, no event", GameDataIds::kOnlineQuickRace, nullptr, false, "TIME",
       {"Hosting Harry", "Client Carla", "Third Theo"}, {empty, empty, empty}},
      {"quick race before its qualifying", GameDataIds::kOnlineQuickRace, &quickRace, false, "TIME",
       {"Hosting Harry", "Client Carla", "Third Theo"}, {empty, empty, empty}},
      {"quick race, qualifying completed", GameDataIds::kOnlineQuickRace, &quickRaceQualified, false, "TIME",
       {"Client Carla", "Third Theo", "Hosting Harry"}, {time, empty, empty}},
      {"championship between races", GameDataIds::kOnlineChampionship, &championship, false, "POINTS",
       {"Third Theo", "Client Carla", "Hosting Harry"}, {points47, points22, empty}},
      {"championship, qualifying completed", GameDataIds::kOnlineChampionship, &championshipQualified, false, "TIME",
       {"Client Carla", "Third Theo", "Hosting Harry"}, {time, empty, empty}},
      {"championship, no event", GameDataIds::kOnlineChampionship, nullptr, false, "POINTS",
       {"Hosting Harry", "Client Carla", "Third Theo"}, {empty, empty, empty}},
      {"championship, session ending", GameDataIds::kOnlineChampionship, &championship, true, "POINTS",
       {"Third Theo", "Client Carla", "Hosting Harry"}, {empty, empty, empty}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config.m_GameModeId = c.mode;
    online.SetCurrentEventContainer(c.event);
    // When the session is ending, the championship keeps its order by points, but the scores are
    // left empty and IsWaiting is set.
    host->matchMaker.m_state = c.ending ? ONLINE::kMMEnding : ONLINE::kMMInSession;
    // Mode, event and session state are in place before the page opens, and it is dropped at the
    // end of each case, so no sorter or score is carried from one mode into the next.
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "LastColumnTitle").GetKey(), CObjectId(c.title));
    EXPECT_EQ(ShownNames(), c.order);
    for (unsigned i = 0; i < c.scores.size(); ++i) {
      EXPECT_TRUE(Row<TextLib::TextEntry>(i, "PlayerScore") == c.scores[i]) << "row " << i;
    }
    EXPECT_EQ(pagetest::ValueAt<bool>(view, "IsWaiting"), c.ending);
    page.reset();
  }
}

TEST_F(LobbyBodyTest, IdsCompareAsUnsignedNumbersAndWithoutALobbyNothingIsSorted) {
  // Read as a signed number this id would be negative and come before 0x20. The levels are equal,
  // so the ids alone decide, and adding this player first makes the order of adding the wrong
  // answer as well.
  AddPlayer(0x8000000000000010ull, u"Top Bit", 5);
  AddPlayer(0x20, u"Small", 5);
  OL_LobbyBodyController* body = Open();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->GetSorter(), nullptr);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Small", "Top Bit"}));
  const BaseLobbySorter& sorter = *body->GetSorter();
  const ParticipantId small(KIV::uint64{0x20});
  // Sorting needs a strict order, in which an element does not come before itself.
  EXPECT_FALSE(sorter.Less(small, small)) << "irreflexive";

  // The sorter belongs to the page, so the reference above must not be used from here on.
  page.reset();
  lobby.config = nullptr;
  body = Open();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetSorter(), nullptr);
  EXPECT_EQ(body->GetScoreFiller(), nullptr);
  // Without a configuration the page falls back to twelve, the same number of rows it shows at
  // most.
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "MaxPlayers"), 12u);
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "LastColumnTitle").GetKey(), CObjectId("EMPTY_STRING"));
}

}  // namespace lobby_body_tests
