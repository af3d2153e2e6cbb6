// Quick match (the search through the online manager, the lobby it leads to, the way back) and the
// spectator's page (riders in race order, their dots on the track map, the rider followed, the lap),
// the spectator over loopback sessions whose host sends the race's snapshots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "online/BaseMatchToSessionConverter.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "online/session/GameSessionAccess.h"
#include "online/session/OnlineSession.h"
#include "online/session/QuickRaceSessionModule.h"
#include "online/session/SpectatorDataTrackerSessionModule.h"
#include "online/tests/FakeGameModeConf.h"
#include "online/tests/FakeMatchMaker.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_QuickJoinController.h"
#include "screens/online/OL_QuickMatchMainController.h"
#include "screens/online/OL_SpectatorBodyController.h"
#include "screens/online/OL_SpectatorHeaderController.h"
#include "screens/online/OL_SpectatorMainController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace quick_match_spectator_tests {

using ONLINE::OnlineManagerBase;
using pagetest::Labels;

// Hands pages whatever session and manager the running test has put in the two public fields. Both
// start null and neither is owned, so the objects must stay alive as long as this access is
// installed. The search manager is always null here, so a page has to reach the quick join through
// the online manager.
class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::OnlineSessionBase* session = nullptr;
  OnlineManagerBase* manager = nullptr;
};

// Ignores which controller asks and returns the one configuration of the test, or null until the
// field is set. The pointer is kept, not a copy, so a test can change laps or players while a page
// is open.
class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return config; }
  const Screens::OnlineLobbyConfiguration* config = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Quick match

// The match description's keys travel as attributes of the same names; the header's game-mode code
// as the format's.
class KeyConverter : public ONLINE::BaseMatchToSessionConverter {
 public:
  static constexpr const char* kKeys[] = {"game_version", "ss_level", "privacy"};
  void Init(const DB::OnlineSessionValues*) override {}
  void MatchToCreateFormat(ONLINE::IOnlineMatchMakerAccess*, const ONLINE::MatchData& match,
                           ONLINE::SessionFormat& format) override {
    Convert(match, format);
  }
  void MatchToQueryFormat(ONLINE::IOnlineMatchMakerAccess*, const ONLINE::MatchData& match,
                          ONLINE::SessionFormat& format) override {
    Convert(match, format);
  }
  bool FoundSessionToMatch(const ONLINE::FoundSession& session, ONLINE::MatchData& match) override {
    // A negative game mode stands for a description that cannot be read, and the match is left
    // untouched. The table test below uses -1 to reach this branch.
    if (session.m_Attributes.m_GameModeCode < 0) return false;
    match.m_ValueB = session.m_Attributes.m_GameModeCode;
    return true;
  }
  bool ElementToProperty(ONLINE::IOnlineMatchMakerAccess*, const KVElement&) override { return false; }

 private:
  // Both formats are built the same way, so a difference between query and creation can come only
  // from the match data passed in. Attributes are cleared first, or a format used twice would keep
  // keys of the earlier match. A key missing from the match leaves no attribute at all, which
  // AttributeOf reports as -1. The "maxplayers" key of the records is not carried over.
  static void Convert(const ONLINE::MatchData& match, ONLINE::SessionFormat& format) {
    format.m_Attributes.clear();
    format.m_GameModeCode = match.m_ValueB;
    for (const char* key : kKeys) {
      if (const KVElement* element = match.FindElement(key)) ONLINE::MatchData::ApplyElementValue(key, *element, format);
    }
  }
};

class KeySearch : public ONLINE::SearchManagerBase {
 public:
  explicit KeySearch(ONLINE::IOnlineMatchMakerAccess* matchMaker) : SearchManagerBase(matchMaker) {
    SetConverter(&converter);
  }
  void BuildQuery(const ONLINE::MatchData&) override {}
  bool ReadFoundSession(const ONLINE::FoundSession& session, ONLINE::MatchData& match) override {
    return converter.FoundSessionToMatch(session, match);
  }
  KeyConverter converter;
};

class PlainSession : public ONLINE::OnlineSessionBase {
 public:
  static inline const ClassID s_ClassID{"QuickMatchTestSession", nullptr};
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class QuickManager : public OnlineManagerBase {
 public:
  explicit QuickManager(onlinetest::FakeMatchMaker* matchMaker)
      : OnlineManagerBase(matchMaker, 1, 2), search(matchMaker), fake(matchMaker) {
    // Done in the body because the search is a member and is built only after the base class.
    // Passing it to the base constructor would hand over an object that does not exist yet.
    SetSearchManager(&search);
  }
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return new PlainSession(this); }
  // Builds the creation format from the match data the manager holds at the time of the call, so a
  // session is described by whichever description was set last.
  void PrepareCreateFormat() override {
    search.GetConverter()->MatchToCreateFormat(fake, GetMatchData(), GetCreateFormat());
  }
  KeySearch search;
  onlinetest::FakeMatchMaker* fake;
};

// Every key the pages set, all unset.
void WriteMatchRecords() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  for (const char* record : {"MatchData", "CreateMatchData"}) {
    KVElement& root = registry.Get(record);
    // Emptying the record first keeps each key single. The table test runs SetUp a second time
    // with no TearDown in between, and without this the keys would be appended twice.
    root.children.Free();
    for (const char* key : {"game_version", "ss_level", "privacy", "maxplayers"}) {
      KVElement element;
      element.name = key;
      element.value.SetUInt(0xFFFFFFFFu);
      root.children.PushBack(element);
    }
  }
}

// Going through the unsigned type before widening keeps "unset" apart from "absent". A stored
// 0xFFFFFFFF reads as int32 -1, then as 4294967295, while a missing attribute gives a real -1.
// Widening the int32 directly would make both -1.
KIV::int64 AttributeOf(const ONLINE::SessionFormat& format, const char* key) {
  const NET::NetAttribute* attribute = format.Find(key);
  return attribute != nullptr ? static_cast<KIV::int64>(static_cast<KIV::uint32>(attribute->GetInt32Value())) : -1;
}

// Runs the quick match page against a fake match-maker. Tests set the match-maker's state by hand,
// step the page with Frames and read the labels it sent from the sink. The manager owns the
// match-maker, so that raw pointer dangles once the manager is gone, until SetUp makes a new pair.
class QuickMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteMatchRecords();
    matchMaker = new onlinetest::FakeMatchMaker(onlinetest::kClientId);
    manager = std::make_unique<QuickManager>(matchMaker);
    pages.manager = manager.get();
    Screens::SetOnlinePagesAccess(&pages);
  }
  void TearDown() override {
    // The page goes first, while the access and the manager it works with still exist. The access
    // is cleared next, so that nothing can reach the manager through it once the manager is
    // destroyed.
    page.reset();
    Screens::SetOnlinePagesAccess(nullptr);
    manager.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    // The match records written above must not outlive the test: later suites read the sample's.
    NamedXmlDataRegistry::GetInstance().Clear();
  }
  // Builds the page on the first call and reuses it afterwards, so a second call is a real
  // re-entry of the same page and not a fresh one. Returns null when the page could not be made,
  // hence the ASSERT_NE in the callers.
  OL_QuickMatchMainController* Enter() {
    if (page == nullptr) page = pagetest::MakePage("OL_QuickMatchMainController", nullptr, &sink);
    auto* quick = static_cast<OL_QuickMatchMainController*>(page.get());
    if (quick != nullptr) quick->OnEnter();
    return quick;
  }
  // The match-maker's quick join comes to its end in that state, holding the session when given one.
  void QuickJoinEnds(KIV::uint32 state, KIV::int32 foundGameMode = -2) {
    // This just sets the fake's fields; the page reacts in the Frames that follow. The default -2
    // means no session was found and leaves m_quickFound as it is, while -1 does create a found
    // session, one that the converter refuses to read.
    matchMaker->m_state = state;
    matchMaker->m_quickWaiting = true;
    if (foundGameMode != -2) {
      matchMaker->m_quickFound = std::make_unique<ONLINE::FoundSession>();
      matchMaker->m_quickFound->m_Attributes.m_GameModeCode = foundGameMode;
    }
  }
  // Steps the page alone at 60 frames a second; the manager is not updated. The page must exist
  // already.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) page->Update(1.0f / 60.0f);
  }

  onlinetest::FakeMatchMaker* matchMaker = nullptr;  // owned by the manager
  std::unique_ptr<QuickManager> manager;
  FakePagesAccess pages;
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

// Looks at the two formats that one quick join passes to the match-maker. They share version and
// level but differ in game mode (100 against 101) and in privacy, which shows that the page reads
// two separate descriptions and does not reuse the search's for the creation.
TEST_F(QuickMatchTest, SearchesOpenMatchesOfThisVersionAndCreatesAQuickRaceWithTheOtherDescription) {
  ASSERT_NE(Enter(), nullptr);
  ASSERT_EQ(matchMaker->m_quickJoins, 1);
  const ONLINE::SessionFormat& query = matchMaker->m_lastQuery;
  const ONLINE::SessionFormat& create = matchMaker->m_lastQuickCreate;
  EXPECT_EQ(query.m_GameModeCode, 100);
  EXPECT_EQ(AttributeOf(query, "privacy"), 0) << "open matches only";
  EXPECT_EQ(create.m_GameModeCode, 101) << "the creation's own description, not the search's";
  EXPECT_EQ(AttributeOf(create, "privacy"), 0xFFFFFFFF) << "the creation keeps its privacy unset";
  for (const ONLINE::SessionFormat* format : {&query, &create}) {
    EXPECT_EQ(AttributeOf(*format, "game_version"), 0x01000001);
    EXPECT_EQ(AttributeOf(*format, "ss_level"), 4);
  }
  // A created session carries the creation's description.
  EXPECT_EQ(manager->GetMatchData().m_ValueB, 101);
}

// Three entries in all, one while no join runs and one in each running state, yet the count stays
// at 1.
TEST_F(QuickMatchTest, EnteringAgainWhileTheQuickJoinRunsStartsNoSecondOne) {
  Enter();
  for (KIV::uint32 state : {ONLINE::kMMQuickJoining, ONLINE::kMMQuickJoinCreating}) {
    matchMaker->m_state = state;
    Enter();
  }
  EXPECT_EQ(matchMaker->m_quickJoins, 1);
}

// Where the page goes once the match-maker's quick join ended, by what it found.
TEST_F(QuickMatchTest, EntersTheLobbyOfTheMatchFoundOrCreated) {
  // One row per ending of the quick join. Empty labels with done false mean that the page stays
  // where it is and sends nothing.
  struct Case {
    const char* what;
    KIV::uint32 state;
    KIV::int32 found;  // the found session's game mode; -2 none found, -1 a description that does not read
    Labels labels;
    bool done;
  };
  const Case cases[] = {
      {"none found: the quick race created", ONLINE::kMMQuickJoinCreating, -2, {"GOTO_LOBBY_QR"}, true},
      {"a quick race found", ONLINE::kMMQuickJoining, 101, {"GOTO_LOBBY_QR"}, true},
      {"a championship found", ONLINE::kMMQuickJoining, 102, {"GOTO_LOBBY_CH"}, true},
      {"a sprint season found: no lobby of this page", ONLINE::kMMQuickJoining, 103, {}, false},
      {"a found session that does not describe a match", ONLINE::kMMQuickJoining, -1, {}, false},
      {"the quick join failed", ONLINE::kMMIdle, -2, {"BACK"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh manager, match-maker and page, so the loop calls SetUp and TearDown
    // itself, inside the pair that the test framework runs around the whole test.
    SetUp();
    OL_QuickMatchMainController* quick = Enter();
    ASSERT_NE(quick, nullptr);
    Frames(3);
    EXPECT_TRUE(sink.labels.empty()) << "nothing while the quick join runs";
    QuickJoinEnds(c.state, c.found);
    // Three frames rather than one, so that a label sent again on each frame would show up as a
    // duplicate in the comparison below.
    Frames(3);
    EXPECT_EQ(sink.labels, c.labels);
    EXPECT_EQ(quick->IsDone(), c.done);
    if (!c.labels.empty() && c.labels[0] != "BACK") {
      EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntryQuickMatch);
    }
    // The sink belongs to the fixture and SetUp does not renew it, so labels left here would count
    // against the next case.
    sink.labels.clear();
    TearDown();
  }
  // The loop ended with a TearDown; this puts the fixture back into the state that the framework's
  // own TearDown expects.
  SetUp();
}

TEST_F(QuickMatchTest, WithoutAMatchMakerThePageWaitsForever) {
  // Only the page's way to the manager is cut. The fixture still holds it, so the fake's join
  // count can be read afterwards.
  pages.manager = nullptr;
  ASSERT_NE(Enter(), nullptr);
  Frames(10);
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_EQ(matchMaker->m_quickJoins, 0);
}

// Uses the same fixture with the cancel page in the place of the quick match page, so Frames steps
// that one instead. The page is not entered; it gets the back action directly.
class QuickJoinCancelTest : public QuickMatchTest {
 protected:
  ViewController* Cancel() {
    if (page == nullptr) page = pagetest::MakePage("OL_QuickJoinController", nullptr, &sink);
    pagetest::Act(*page, "GO_BACK");
    return page.get();
  }
};

TEST_F(QuickJoinCancelTest, GoingBackWhileSearchingWaitsForTheMatchMakerToBeIdle) {
  matchMaker->m_state = ONLINE::kMMQuickJoining;
  ASSERT_NE(Cancel(), nullptr);
  EXPECT_EQ(matchMaker->m_quickCancels, 1);
  EXPECT_EQ(matchMaker->m_leaves, 0);
  Frames(5);
  EXPECT_TRUE(sink.labels.empty()) << "the match-maker still quick-joins";
  // The label depends on the match-maker's state, not on the cancel call: five frames in the
  // joining state sent nothing, and five idle frames send exactly one label.
  matchMaker->m_state = ONLINE::kMMIdle;
  Frames(5);
  EXPECT_EQ(sink.labels, (Labels{"BACK_TO_ONLINE_MENU"})) << "once";
}

TEST_F(QuickJoinCancelTest, GoingBackInASessionLeavesItAndAFailedMatchMakerCountsAsDone) {
  // The manager has to hear of both states in turn to hold a session, which the assertion below
  // confirms. The fake's own m_state is a separate field that the notifications do not set, so it
  // is assigned as well.
  manager->OnMatchMakerState(ONLINE::kMMQuickJoinCreating);
  matchMaker->m_state = ONLINE::kMMInSession;
  manager->OnMatchMakerState(ONLINE::kMMInSession);
  ASSERT_NE(manager->GetSession(), nullptr);
  Cancel();
  EXPECT_EQ(matchMaker->m_leaves, 1);
  EXPECT_EQ(matchMaker->m_quickCancels, 0);
  // A failed match-maker will not become idle by itself in this test, so the page must accept this
  // state as an end too, or it would wait without limit.
  matchMaker->m_state = ONLINE::kMMFailed;
  Frames(1);
  EXPECT_EQ(sink.labels, (Labels{"BACK_TO_ONLINE_MENU"}));
}

// ---------------------------------------------------------------------------------------------------
// The spectator's page over loopback: the host races, the client watches from the lobby

using GamePeer = SessionLoopback::BasicPeer<ONLINE::OnlineSession>;
using SessionLoopback::kClientId;
using SessionLoopback::kHostId;
using SessionLoopback::kThirdId;

// The race as the host's session sees it: always running, with the riders in the order of the
// vector. That order is the race order, so a test stages an overtaking by swapping two entries.
class Standings : public ONLINE::ISpectatorRaceAccess {
 public:
  bool IsRaceRunning() const override { return true; }
  void GetStandings(std::vector<ONLINE::SpectatorRider>& out) const override { out = riders; }
  std::vector<ONLINE::SpectatorRider> riders;
};

// Makes an active rider with a valid record. Z is the negated X, so a dot's two coordinates differ
// in sign and a test can tell whether each came from the right axis.
ONLINE::SpectatorRider Rider(KIV::uint64 id, float x, bool hidden = false) {
  ONLINE::SpectatorRider rider;
  rider.m_ParticipantId = id;
  rider.m_HasRecord = true;
  rider.m_Active = true;
  rider.m_StateFlag = true;
  rider.m_RecordFlags = hidden ? 0x100u : 0u;
  rider.m_X = x;
  rider.m_Z = -x;
  return rider;
}

// Cuts each UTF-16 unit down to one char, which is enough for the plain ASCII names of these tests
// but would garble others. A null text gives an empty string.
std::string NameOf(const TextLib::TextEntry& text) {
  std::string out;
  for (const char16_t* c = text.GetText(nullptr); c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

constexpr const char* kBodyView =
    "MapImg:string,Players:[Name:text,Number:uint,State:string],"
    "Points:[Position:vec2,Visible:bool,State:string],NumPlayers:uint,MaxPlayers:uint,StartingIndex:int,FocusIndex:int";

// Sets up a host and a third player who race and a client who watches. Standings put into race
// travel with the host's snapshots to the client's session, and the page under test reads that
// session and the lobby configuration and writes to a data view. Tests check the view, so each
// assertion covers the whole path from the host's race to what is shown.
class SpectatorPageTest : public SessionLoopback::BasicLoopbackTest<GamePeer> {
 protected:
  void SetUp() override {
    BasicLoopbackTest<GamePeer>::SetUp();
    host->session->SetSpectatorRace(&race);
    hostConf.SetKeys({kHostId, kThirdId});
    host->Embed<ONLINE::QuickRaceSessionModule>(&hostConf);
    client->Embed<ONLINE::QuickRaceSessionModule>(&clientConf);
    GamePeer& third = AddThird();
    // The third player joins before the spectator, so both racers are already there when the
    // client comes in and its tracker lists two participants.
    Join(third, u"Third Theo");
    Join(*client, u"Spectating Sam", true);
    participants = std::make_unique<GameData::ParticipantsList>(16);
    // Both kinds of add-on must be attached before AddParticipant below, which looks them up on
    // each participant and uses the result without a null check.
    participants->AttachOLPlayerDataAddOns();
    participants->AttachOLParticipantInfoAddOns();
    for (KIV::uint64 id : {kHostId, kThirdId}) AddParticipant(id);
    config.m_pParticipants = participants.get();
    config.m_MaxPlayers = 8;
    config.m_Laps = 3;
    lobby.config = &config;
    // The page gets the client's session, so it sees what reached the spectator over the loopback
    // and not the host's own state.
    pages.session = client->session.get();
    Screens::SetOnlinePagesAccess(&pages);
    Screens::SetOnlineLobbyAccess(&lobby);
    view = views.Add(OL_SpectatorBodyController::kDataViewId, kBodyView);
    // Four dots are made and all switched on beforehand. A dot found invisible later must
    // therefore have been switched off by the page, including those with no rider.
    Widgets::DataView::IArrayModel* points = Screens::FindArrayChild(view, "Points");
    points->Resize(4);
    for (unsigned i = 0; i < points->GetCount(); ++i) Screens::SetValue(points->GetItem(i), "Visible", true);
  }
  void TearDown() override {
    page.reset();
    Screens::SetOnlinePagesAccess(nullptr);
    Screens::SetOnlineLobbyAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    BasicLoopbackTest<GamePeer>::TearDown();
  }
  // Links a player to the lobby's list through the player data that the client's session holds, so
  // the session must know the id already. Both add-ons share that one reference. The downcast
  // relies on SetUp having attached the online kind of info add-on.
  void AddParticipant(KIV::uint64 id) {
    GameData::Participant* participant = participants->AddParticipant(ParticipantId(id));
    participant->AddFlagBits(9);
    const ONLINE::PlayerDataRef shared = client->session->GetPlayerData(id);
    participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->SetPlayerData(shared);
    static_cast<GameData::OLParticipantInfoAddOn*>(participant->FindAddOn<GameData::BaseParticipantInfoAddOn>())
        ->SetPlayerData(shared);
  }
  OL_SpectatorBodyController* Open() {
    page = pagetest::MakePage("OL_SpectatorBodyController", nullptr, &sink);
    auto* body = static_cast<OL_SpectatorBodyController*>(page.get());
    if (body != nullptr) body->OnEnter();
    return body;
  }
  // The host's race goes on: snapshots at these match times reach the spectator.
  void Snapshots(std::initializer_list<KIV::uint32> times) {
    // The move from lobby to race happens once per test, at the first call. Later calls just
    // continue the running match.
    if (!feedOn) {
      SetState(ONLINE::kMMInGame);
      host->session->OnGameStarting();
      client->matchMaker.m_state = ONLINE::kMMInSession2;
      feedOn = true;
    }
    // Each step is pumped through before the next one, so the client gets the snapshots one by one
    // and in order. Callers pass rising times, also from one call to the next.
    for (KIV::uint32 t : times) {
      host->session->HostGameStep(t);
      loop.Pump();
    }
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (unsigned i = 0; i < pagetest::RowsOf(view, "Players"); ++i) {
      names.push_back(NameOf(pagetest::ValueAt<TextLib::TextEntry>(view, ("Players/" + std::to_string(i) + "/Name").c_str())));
    }
    return names;
  }
  template <class T>
  T At(const std::string& path) const {
    return pagetest::ValueAt<T>(view, path.c_str());
  }
  std::string RowState(int row) const { return At<KIV::TString<char>>("Players/" + std::to_string(row) + "/State").c_str(); }

  Standings race;
  SessionLoopback::FakeGameModeConf hostConf;
  SessionLoopback::FakeGameModeConf clientConf;
  std::unique_ptr<GameData::ParticipantsList> participants;
  Screens::OnlineLobbyConfiguration config;
  FakeLobbyAccess lobby;
  FakePagesAccess pages;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
  bool feedOn = false;
};

TEST_F(SpectatorPageTest, ListsTheRacingPlayersOfTheWelcomeStreamThatTheLobbyKnows) {
  ASSERT_EQ(client->session->GetSpectatorTracker().GetParticipants().Count(), 2);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Hosting Harry", "Third Theo"}));
  // The number shown counts from 1, so the second row shows 2.
  EXPECT_EQ(At<unsigned>("Players/1/Number"), 2u);
  EXPECT_EQ(RowState(0), "State_InRace") << "nobody followed yet";
  EXPECT_EQ(At<unsigned>("NumPlayers"), 2u);
  EXPECT_EQ(At<unsigned>("MaxPlayers"), 8u);
}

TEST_F(SpectatorPageTest, TwelveRowsAtMostAndNoneForRidersTheLobbyDoesNotList) {
  KIV::CGrowableArray<ParticipantId> riders;
  // Of 14 riders the lobby lists 13, all but 0x503. Rows 0 to 2 hold 0x500 to 0x502, row 3 holds
  // 0x504 and row 11 holds 0x50C; the last one, 0x50D, finds no room. Both limits are thus tested
  // at once, since skipping the unlisted rider must not leave an empty row.
  for (KIV::uint64 i = 0; i < 14; ++i) {
    riders.PushBack(ParticipantId(0x500 + i));
    if (i != 3) participants->AddParticipant(ParticipantId(0x500 + i));
  }
  client->session->GetSpectatorTracker().SetParticipants(riders);
  OL_SpectatorBodyController* body = Open();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->GetRowCount(), 12);
  EXPECT_EQ(body->GetRow(2).GetKey(), 0x502u);
  EXPECT_EQ(body->GetRow(3).GetKey(), 0x504u) << "the unlisted rider is skipped";
  EXPECT_EQ(pagetest::RowsOf(view, "Players"), 12u);
}

TEST_F(SpectatorPageTest, DotsMoveBetweenTheTwoOldestSnapshotsAndHiddenOrMissingRidersAreNotShown) {
  OL_SpectatorBodyController* body = Open();
  ASSERT_NE(body, nullptr);
  // The leader is at 10 in the snapshot of 2000 and at 20 in those of 3600 and 5200. With three
  // snapshots in, playback has begun and starts from the oldest, so the first dot stands at 10
  // although newer positions are known.
  race.riders = {Rider(kHostId, 10.0f), Rider(kThirdId, 4.0f, true)};
  Snapshots({2000});
  race.riders = {Rider(kHostId, 20.0f), Rider(kThirdId, 8.0f, true)};
  Snapshots({3600, 5200});
  const ONLINE::SpectatorPlayback& playback = client->session->GetSpectatorTracker().GetPlayback();
  ASSERT_FALSE(playback.IsBuffering());
  page->Update(1.0f / 60.0f);
  // No map file: the identity projection, and the scale 1 until the map widget is measured.
  EXPECT_FALSE(body->IsMapScaleKnown());
  EXPECT_FLOAT_EQ(At<KIV::GVector2>("Points/0/Position").x, 10.0f);
  EXPECT_FLOAT_EQ(At<KIV::GVector2>("Points/0/Position").y, -10.0f);
  EXPECT_TRUE(At<bool>("Points/0/Visible"));
  EXPECT_FALSE(At<bool>("Points/1/Visible")) << "the host flagged the second rider hidden";
  EXPECT_FLOAT_EQ(At<KIV::GVector2>("Points/1/Position").x, 4.0f) << "a hidden rider's dot still follows him";
  for (int i : {2, 3}) EXPECT_FALSE(At<bool>("Points/" + std::to_string(i) + "/Visible")) << "no rider " << i;

  // Half an interval of the lobby's frames: the leader's dot is half-way to his next sample.
  Frames(45);
  ASSERT_GT(playback.GetProgress(), 0.0f);
  ASSERT_LT(playback.GetProgress(), 1.0f);
  // The frames above come from the loopback fixture and move the sessions, not the page, so the
  // page needs its own update before the dots are read.
  page->Update(1.0f / 60.0f);
  // The dot lies on the straight line between the two samples: at progress 0.45, for example, 10 +
  // 10 * 0.45 = 14.5. The check against 14 below asks for a progress above 0.4, so a dot that
  // hardly moved would fail.
  const float expected = 10.0f + 10.0f * playback.GetProgress();
  EXPECT_NEAR(At<KIV::GVector2>("Points/0/Position").x, expected, 1e-4f);
  EXPECT_GT(At<KIV::GVector2>("Points/0/Position").x, 14.0f);
}

TEST_F(SpectatorPageTest, TheFollowedRiderKeepsTheFocusWhenHeOvertakes) {
  OL_SpectatorBodyController* body = Open();
  ASSERT_NE(body, nullptr);
  Screens::SetValue(view, "StartingIndex", 0);
  Screens::SetValue(view, "FocusIndex", 0);
  pagetest::Change(OL_SpectatorBodyController::kPlayersList, 1);
  EXPECT_EQ(body->GetFollowed(), ParticipantId()) << "no rider is followed before the table is active";

  // The same list change was ignored a moment ago. Only this event lies between the two, so it is
  // what makes the page accept a choice.
  EventRegistry::GetInstance()->RaiseEvent(OL_SpectatorBodyController::kActivateTableEvent, nullptr, nullptr);
  pagetest::Change(OL_SpectatorBodyController::kPlayersList, 1);
  Screens::SetValue(view, "FocusIndex", 1);
  EXPECT_EQ(body->GetFollowed().GetKey(), kThirdId);
  page->Update(1.0f / 60.0f);
  // Despite its name, this state marks the followed rider and not the leader: it sits on row 1
  // here and goes with him to row 0 after he overtakes.
  EXPECT_EQ(RowState(1), "State_First");
  EXPECT_EQ(RowState(0), "State_InRace");

  // The third passes the host: the rows swap and the focus moves up with him.
  race.riders = {Rider(kThirdId, 5.0f), Rider(kHostId, 4.0f)};
  Snapshots({2000});
  // The rows are read with no page update since the snapshot, and after a single one. The table
  // thus follows each snapshot as it arrives, while the dots wait for playback and take their
  // state in the update further down.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Third Theo", "Hosting Harry"}));
  EXPECT_EQ(RowState(0), "State_First");
  EXPECT_EQ(RowState(1), "State_InRace");
  EXPECT_EQ(At<int>("FocusIndex"), 0);
  EXPECT_EQ(At<int>("StartingIndex"), 0);
  EXPECT_EQ(body->GetFollowed().GetKey(), kThirdId);
  page->Update(1.0f / 60.0f);
  EXPECT_EQ(At<KIV::TString<char>>("Points/0/State"), KIV::TString<char>("State_Selected"));
  EXPECT_EQ(At<KIV::TString<char>>("Points/1/State"), KIV::TString<char>("State_Default"));
}

TEST_F(SpectatorPageTest, EverybodyBackInTheLobbyEndsThePageEachTime) {
  ASSERT_NE(Open(), nullptr);
  // The page does not remember that it has already answered: two notes give two labels.
  for (int i = 0; i < 2; ++i) client->session->Notify(ONLINE::kNoteAllAgainInLobby, 0);
  EXPECT_EQ(sink.labels, (Labels{"PROCEED", "PROCEED"}));
  pagetest::Act(*page, "GO_BACK");
  EXPECT_EQ(sink.labels.back(), "GO_BACK_REQUEST");
}

TEST_F(SpectatorPageTest, TheHeaderShowsTheSpectatedLapNoFurtherThanTheRace) {
  pagetest::DataViews headerViews;
  Widgets::DataView::IModel* header = headerViews.Add("SpectatorHeaderDataView", "CurrentLap:uint", "SpectatorHeaderDV");
  page = pagetest::MakePage("OL_SpectatorHeaderController", nullptr, &sink);
  auto* controller = static_cast<OL_SpectatorHeaderController*>(page.get());
  ASSERT_NE(controller, nullptr);
  struct Case {
    KIV::uint8 lapByte;  // from 0, as the host sends it
    KIV::uint32 laps;    // 0: the match has no lap count
    unsigned shown;
  };
  KIV::uint32 time = 2000;
  // The lap shown is the byte plus one, cut to the race's laps: 0 gives 1, and 4 gives 5, cut to
  // 3. Byte 255 must give 256, cut to 3, and not wrap round to 0. With no lap count there is no
  // limit, so 4 shows 5.
  for (const Case& c : {Case{0, 3, 1}, Case{1, 3, 2}, Case{4, 3, 3}, Case{255, 3, 3}, Case{4, 0, 5}}) {
    SCOPED_TRACE(static_cast<int>(c.lapByte));
    // Changed while the page is open, so the header has to read the lap count anew on each update.
    config.m_Laps = c.laps;
    race.riders = {Rider(kHostId, 1.0f)};
    race.riders[0].m_Lap = c.lapByte;
    Snapshots({time});
    // Match time must keep rising from case to case, because all of them feed the same running
    // race.
    time += 1600;
    controller->Update(1.0f / 60.0f);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(header, "CurrentLap"), c.shown);
  }
  pages.session = nullptr;
  controller->Update(1.0f / 60.0f);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(header, "CurrentLap"), 1u) << "without a session";
}

TEST_F(SpectatorPageTest, TheRootStartsOnTheMenuAndSwitchesViews) {
  page = pagetest::MakePage("OL_SpectatorMainController", nullptr, &sink);
  auto* root = static_cast<OL_SpectatorMainController*>(page.get());
  ASSERT_NE(root, nullptr);
  root->OnEnter();
  EXPECT_FALSE(root->IsTableViewActive());
  pagetest::Act(*root, "VIEW_RIGHT");
  EXPECT_TRUE(root->IsTableViewActive());
  // A second press to the right changes nothing: the action selects the table view and does not
  // toggle it.
  pagetest::Act(*root, "VIEW_RIGHT");
  EXPECT_TRUE(root->IsTableViewActive());
  pagetest::Act(*root, "VIEW_LEFT");
  EXPECT_FALSE(root->IsTableViewActive());
}

}  // namespace quick_match_spectator_tests
