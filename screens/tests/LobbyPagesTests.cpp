// The online lobby's pages: entering the lobby (the root's views, pop-up and start), the loading
// pages that wait for the session or go back, the page that leaves, the match settings header
// (from the lobby's configuration and from a search result), the lobby menu's "START" button, and
// the search results list with its joins, with and without a password. Sessions run over loopback.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/DataBaseMng.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLSessionData.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "online/tests/FakeMatchMaker.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "online/Stopwatch.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_LobbyListMainController.h"
#include "screens/online/OL_LobbyMainController.h"
#include "screens/online/OL_LobbyMenuController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace lobby_pages_tests {

using ONLINE::FoundSession;
using ONLINE::OnlineManagerBase;
using pagetest::Labels;
using SessionLoopback::kClientId;
using SessionLoopback::kHostId;

// ---------------------------------------------------------------------------------------------------
// Test doubles

// The match-maker as the manager reaches it: a state the test sets, the leave requests and the
// join password it was given.
class StateMatchMaker : public onlinetest::FakeMatchMaker {
 public:
  StateMatchMaker() : FakeMatchMaker(onlinetest::kClientId, false) {}
  KIV::uint32 GetState() const override { return state; }
  bool GetSessionFlag() const override { return false; }
  bool SendToPlayer(const ONLINE::SessionPlayerEntry&, NET::BitStream&, int, int, int) override { return false; }
  bool SendToAll(NET::BitStream&, int, int, int) override { return false; }
  // The search is accepted and counted, but the callback is left uncalled. A test ends the search
  // itself through TestSearch::Complete or OnSearchComplete, so it can look at the page while the
  // search is still running.
  bool Search(const ONLINE::SessionFormat&, KIV::int32, ONLINE::ISearchCompleteCallback*, ONLINE::SessionOrder) override {
    ++searches;
    return true;
  }
  void Leave() override { ++leaves; }
  void SetJoinPassword(const std::u16string& text) override { joinPassword = text; }

  // The state starts as joining, so a page that waits for the match-maker to finish keeps waiting
  // until the test writes kMMIdle or kMMFailed here.
  KIV::uint32 state = ONLINE::kMMJoining;
  int leaves = 0;
  int searches = 0;
  std::u16string joinPassword;
};

// The smallest manager that can be built: it creates no session of its own. The pages get their
// session from FakePagesAccess instead, while the notifications, errors and entry kind under test
// are those of OnlineManagerBase.
class TestManager : public OnlineManagerBase {
 public:
  explicit TestManager(StateMatchMaker* matchMaker) : OnlineManagerBase(matchMaker, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

// The search manager's game side: each found session's match description by its 64-bit id.
class TestSearch : public ONLINE::SearchManagerBase {
 public:
  struct Match {
    // With 101 a result is joined as a quick race and with 102 as a championship, as the join
    // test's labels show. Tests that don't care about the mode keep the default.
    KIV::int32 gameMode = 101;
    std::vector<std::pair<std::string, KIV::uint32>> values;
  };
  explicit TestSearch(ONLINE::IOnlineMatchMakerAccess* matchMaker) : SearchManagerBase(matchMaker) {}
  void BuildQuery(const ONLINE::MatchData& request) override {
    requests.emplace_back();
    // The request is copied so that a test can inspect it after the page has finished building its
    // query.
    requests.back().Assign(request);
  }
  bool ReadFoundSession(const FoundSession& session, ONLINE::MatchData& match) override {
    auto at = matches.find(session.m_Value64);
    // An id that no Complete call registered makes the read fail, rather than giving a description
    // with default values.
    if (at == matches.end()) return false;
    match.m_ValueB = at->second.gameMode;
    for (const auto& [key, value] : at->second.values) {
      // A key that the match description lacks is skipped without an error. A misspelt key in a
      // test therefore shows up only as a value missing from the page, not as a failure here.
      if (KVElement* element = match.FindElement(key.c_str())) element->value.SetUInt(value);
    }
    return true;
  }
  // Completes a search with the sessions (host name, players, match).
  void Complete(const std::vector<std::tuple<std::u16string, KIV::uint32, Match>>& found) {
    auto list = std::make_unique<ONLINE::FoundSessionList>();
    // Ids restart at 1 in each call, so a second search overwrites the descriptions of the first.
    // After three sessions and then one, id 1 has the new match; 2 and 3 stay in the map, but no
    // session in the new list carries them.
    KIV::uint64 id = 1;
    for (const auto& [name, players, match] : found) {
      FoundSession session;
      session.m_Name = name;
      session.m_Value = players;
      session.m_Value64 = id;
      matches[id++] = match;
      list->push_back(session);
    }
    // The leading 0 reports success; the failed search in the tests passes 1 and a null list.
    // Ownership of the list moves to the search manager with this call.
    OnSearchComplete(0, 0, std::move(list));
  }
  std::vector<ONLINE::MatchData> requests;
  std::map<KIV::uint64, Match> matches;
};

// What the pages see as the online state, held as plain pointers that are not owned. A test lets a
// session appear or vanish by assigning or clearing the pointer between two page updates, and null
// stands for nothing installed.
class FakePagesAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return search; }
  OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::OnlineSessionBase* session = nullptr;
  ONLINE::SearchManagerBase* search = nullptr;
  OnlineManagerBase* manager = nullptr;
};

// The same configuration and record are returned whatever controller or session is asked about, so
// a test switches the lobby by changing one pointer. A null configuration is how a page without a
// lobby module is tested.
class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return config; }
  ONLINE::OLCommonRaceSessionData* GetSessionData(ONLINE::OnlineSessionBase*) override { return data; }
  const Screens::OnlineLobbyConfiguration* config = nullptr;
  ONLINE::OLCommonRaceSessionData* data = nullptr;
};

// The mode's session data as its session-data module keeps it: every proposed change is kept.
class ChangeRecorder : public ONLINE::ISessionDataChangeHandler {
 public:
  // Just the proposed step is noted and the record itself is left alone. An empty list therefore
  // means that no change was proposed at all, which differs from proposing the step already held.
  void OnSessionDataChange(const ONLINE::OLCommonRaceSessionData& newData) override { steps.push_back(newData.SessionStep); }
  std::vector<int> steps;
};

// The lobby's synchronised confirmation: counts its confirmations.
class CountingSyncTask : public ONLINE::ISessionSyncTask {
 public:
  // The counter belongs to the test and is shared by several tasks, so a task with the wrong key
  // that gets confirmed raises the same number. It must outlive the last Confirm call.
  CountingSyncTask(KIV::uint32 key, int* confirmations) : m_key(key), m_confirmations(confirmations) {}
  KIV::uint32 GetKey() const override { return m_key; }
  int Update() override { return 0; }
  void OnPlayerLeft(KIV::uint64) override {}
  void OnPlayerRemoved(KIV::uint64) override {}
  bool OnSyncKick(const ONLINE::MsgSyncKick&, KIV::uint64) override { return true; }
  void Confirm() override { ++*m_confirmations; }

 private:
  KIV::uint32 m_key;
  int* m_confirmations;
};

// The mode's module as far as the lobby menu reads it: a pending lobby the test sets, and the join
// observers it tells when the test says so.
class PendingModeModule : public ONLINE::BaseGameModeSessionModule {
 public:
  static inline const ClassID s_ClassID{"LobbyPagesModeModule", &ONLINE::BaseGameModeSessionModule::s_ClassID};
  using BaseGameModeSessionModule::BaseGameModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnPlayerDataAdded(const ONLINE::SessionPlayerEntry*) override {}
  void OnPlayerDataUpdated(const ONLINE::SessionPlayerEntry*) override {}
  KIV::uint8 GetAllAgainInLobbyByte() override { return 0; }
  void OnPlayerLeft(const ONLINE::SessionPlayerEntry*) override {}
  void AddLocalPlayer() override {}
  bool IsPending() const override { return pending; }
  void WriteState(const ONLINE::SessionPlayerEntry*, NET::BitStream&) override {}
  bool HasState() const override { return false; }
  bool ReadState(const NET::BitStream&) override { return true; }
  void SendRaceResults() override {}
  bool OnRaceResults(const NET::BitStream&, KIV::uint64) override { return true; }
  void BuildGrid() override {}
  void SendRaceSetup() override {}
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override { return nullptr; }
  bool OnRaceSetup(const NET::BitStream&, KIV::uint64) override { return true; }
  // This only tells the observers; it does not add the player to the session. A test has to join
  // the peer first, because the menu looks at the session's players when it is told.
  void Joined(KIV::uint64 id) {
    GetPublisher().Notify([id](ONLINE::IPlayerJoinObserver& o) { o.OnPlayerJoined(id); });
  }
  void Left(KIV::uint64 id) {
    GetPublisher().Notify([id](ONLINE::IPlayerJoinObserver& o) { o.OnPlayerLeft(id); });
  }
  bool pending = true;
};

// The events raised on the registry under the paths given, in order.
class EventLog {
 public:
  // Each path is stored under its 64-bit id, since an event node carries the id and not the text;
  // Heard turns it back. The log binds its own address into the handlers, so it must stay where it
  // was built.
  explicit EventLog(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
      m_names[CObjectId(path).ToUInt64()] = path;
      // A deque keeps its elements in place when it grows at the end. A vector could move handlers
      // that are already subscribed.
      auto& handler = m_handlers.emplace_back();
      handler.Subscribe(path, nullptr);
      handler.Bind(this, &EventLog::Heard);
    }
  }
  void Heard(EventRegistry::EventNode* node) { seen.push_back(m_names[node->PathId.ToUInt64()]); }
  // Reading also empties the log, so each expectation covers just the events raised since the
  // previous Take.
  Labels Take() { return std::exchange(seen, {}); }
  Labels seen;

 private:
  std::map<KIV::uint64, std::string> m_names;
  std::deque<RegistryMethodHandlerMultiple<EventLog>> m_handlers;
};

// Each UTF-16 unit is cut down to one char, so this suits ASCII text such as "12" or "Harry".
// Names with other characters are compared as std::u16string in the tests. A null text gives an
// empty string.
std::string Literal(const TextLib::TextEntry& text) {
  std::string out;
  for (const char16_t* c = text.GetText(nullptr); c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

TextLib::TextEntry Key(const char* key, KIV::uint16 row = 0) { return TextLib::TextEntry::FromKey(key, row); }

// The match descriptions' shape: every key the lobby pages read.
void WriteMatchRecords() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  for (const char* record : {"MatchData", "CreateMatchData"}) {
    KVElement& root = registry.Get(record);
    // The registry is a process-wide singleton, so old children are removed first; calling this
    // twice would otherwise leave each key in the record twice.
    root.children.Free();
    for (const char* key : {"privacy", "maxplayers", "maxretire", "raceinfo", "current_session", "category", "numraces",
                            "champstatus", "racelength", "ai", "simlevel", "track", "track_policy", "collisions",
                            "qualifying", "game_version", "ss_level"}) {
      KVElement element;
      element.name = key;
      // Zero is the value a session has for a key its test does not list. That is why a match
      // without "privacy" is shown as public and one without "raceinfo" as still in its lobby.
      element.value.SetUInt(0);
      root.children.PushBack(element);
    }
  }
}

// The values of a match description are 32-bit numbers, so a record is referred to by the hash of
// its name: "category" holds H("MX1"), not the text.
KIV::uint32 H(const char* name) { return CObjectId(name).GetHash(); }

// One layout serves the lobby header, the search results header and the info pop-up. The views
// built from it share the id "LobbyHeaderDataView" and differ in their instance name,
// "LobbyHeaderDv" or "InfoPopUpDV".
constexpr const char* kHeaderFields =
    "Category:text,GameMode:id,Laps:text,Session:text,AILevel:text,TrackSelection:text,TrackText:text,"
    "SimulationSelection:text,CollisionEnabled:bool,QualifyingEnabled:bool,ChampionshipNumRaces:uint,"
    "ChampionshipCurrentRace:uint,Hostname:text,IsLobby:bool,ShowLobbyInfo:bool";

// ---------------------------------------------------------------------------------------------------
// The lobby's root over two loopback sessions

class LobbyMainTest : public SessionLoopback::LoopbackSessionTest {
 protected:
  void SetUp() override {
    // The clock is switched before the sessions are built and switched back after they are torn
    // down, so no session runs partly on real time.
    Stopwatch::UseManualClock(true);
    SessionLoopback::LoopbackSessionTest::SetUp();
    Screens::SetOnlinePagesAccess(&pages);
    Screens::SetOnlineLobbyAccess(&lobby);
    pages.session = host->session.get();
    config.m_GameModeId = GameDataIds::kOnlineQuickRace;
    config.m_WeekendSessionId = CObjectId("Online_Race");
    lobby.config = &config;
    // Proposed steps reach the recorder through the record's observer. Without this line the step
    // expectations would see an empty list.
    record.Observer = &changes;
    lobby.data = &record;
  }
  void TearDown() override {
    // The access objects are members of the fixture, so the global pointers to them have to be
    // cleared before the fixture is destroyed.
    Screens::SetOnlinePagesAccess(nullptr);
    Screens::SetOnlineLobbyAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    SessionLoopback::LoopbackSessionTest::TearDown();
    Stopwatch::UseManualClock(false);
  }
  pagetest::PagePtr Enter(ONLINE::OnlineSessionBase* session) {
    // The page reads its session through the access object, so the session is set before the page
    // is built. Calling Enter with the client's session makes the page act as the client.
    pages.session = session;
    pagetest::PagePtr page = pagetest::MakePage("OL_LobbyMainController", &macro, &sink);
    if (page != nullptr) page->OnEnter();
    return page;
  }
  // The player-data messages (66) the host sent to the client.
  int PlayerDataSent() const {
    // The count runs over the whole delivery log, which is not cleared here and already holds the
    // traffic of joining. Tests take a value first and compare differences.
    int count = 0;
    for (const auto& d : loop.delivered) count += d.from == kHostId && d.id == ONLINE::kMsgPlayerData ? 1 : 0;
    return count;
  }
  void PageFrames(ViewController& page, double seconds) {
    // Sessions advance before the page in each frame. The frame count is truncated: 1.9 seconds
    // gives 114 frames and a further 0.2 gives 12, so the two calls in the entry test end at frame
    // 126, on either side of the two-second mark at 120.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Frames(1);
      page.Update(1.0f / 60.0f);
    }
  }

  FakePagesAccess pages;
  FakeLobbyAccess lobby;
  Screens::OnlineLobbyConfiguration config;
  ONLINE::OLQuickRaceSessionData record;
  ChangeRecorder changes;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  EventLog events{"DeactivateTableView", "ActivateMenuView", "DeactivateMenuView", "ActivateTableView",
                  "ActivateFocusOnInfo", "DeactivateFocusOnInfo"};
};

TEST_F(LobbyMainTest, EnteringShowsTheMenuConfirmsTheLobbyAndSendsThePlayerDataOnceTwoSecondsLater) {
  // Player data is counted as messages from host to client, so without a joined client there would
  // be nobody to send it to and the counts would not move.
  Join(*client);
  int confirmations = 0;
  host->session->AddSyncTask(new CountingSyncTask(OL_LobbyMainController::kLobbySyncKey, &confirmations));
  host->session->AddSyncTask(new CountingSyncTask(2, &confirmations));
  const int before = PlayerDataSent();
  pagetest::PagePtr page = Enter(host->session.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(events.Take(), (Labels{"DeactivateTableView", "ActivateMenuView"}));
  EXPECT_EQ(confirmations, 1) << "the lobby's task only";

  PageFrames(*page, 1.9);
  EXPECT_EQ(PlayerDataSent(), before) << "not before two seconds";
  PageFrames(*page, 0.2);
  EXPECT_EQ(PlayerDataSent(), before + 1);
  PageFrames(*page, 3.0);
  EXPECT_EQ(PlayerDataSent(), before + 1) << "once per entry, not every frame";

  // The same page object is entered a second time, which shows that OnEnter itself restarts the
  // two-second wait and that it does not depend on a newly built page.
  page->OnEnter();
  PageFrames(*page, 2.1);
  EXPECT_EQ(PlayerDataSent(), before + 2) << "each entry sends again";
}

TEST_F(LobbyMainTest, ViewSwitchesAndTheInfoPopUpRaiseTheirEventsOnlyWhenTheyChangeSomething) {
  pagetest::PagePtr page = Enter(host->session.get());
  // The events of entering are thrown away here, so that the next Take holds only what the view
  // switches raise.
  events.Take();
  pagetest::Act(*page, "VIEW_LEFT");
  EXPECT_TRUE(events.Take().empty()) << "the menu view is active already";
  pagetest::Act(*page, "VIEW_RIGHT");
  EXPECT_EQ(events.Take(), (Labels{"DeactivateMenuView", "ActivateTableView"}));
  pagetest::Act(*page, "VIEW_RIGHT");
  EXPECT_TRUE(events.Take().empty());
  pagetest::Act(*page, "VIEW_LEFT");
  EXPECT_EQ(events.Take(), (Labels{"DeactivateTableView", "ActivateMenuView"}));

  // Without the pop-up's data view the events still go out.
  pagetest::Act(*page, "LOBBY_INFO");
  EXPECT_EQ(events.Take(), (Labels{"ActivateFocusOnInfo", "DeactivateMenuView"}));
  pagetest::DataViews views;
  // The view is added after the page was built and entered, so the page has to look it up when the
  // action arrives.
  Widgets::DataView::IModel* info = views.Add("LobbyHeaderDataView", kHeaderFields, "InfoPopUpDV");
  pagetest::Act(*page, "LOBBY_INFO");
  EXPECT_TRUE(pagetest::ValueAt<bool>(info, "ShowLobbyInfo"));
  pagetest::Act(*page, "HIDE_LOBBY_INFO");
  EXPECT_FALSE(pagetest::ValueAt<bool>(info, "ShowLobbyInfo"));
  // One Take covers opening and closing: the focus moves to the pop-up and the menu view goes off,
  // then both are undone in the same order.
  EXPECT_EQ(events.Take(), (Labels{"ActivateFocusOnInfo", "DeactivateMenuView", "DeactivateFocusOnInfo", "ActivateMenuView"}));

  // The pop-up's own page closes it through the lobby's root.
  pagetest::PagePtr popup = pagetest::MakePage("OL_LobbyInfoPopupController", &macro, &sink);
  ASSERT_NE(popup, nullptr);
  // Forwarding hands the pop-up's unhandled steps to the lobby's root. The empty sink below shows
  // that "GO_BACK" ended as closing the pop-up and did not leave the page as a navigation label.
  popup->SetForwardTarget(page.get());
  popup->SetForwarding(true);
  pagetest::Act(*page, "LOBBY_INFO");
  pagetest::Act(*popup, "GO_BACK");
  EXPECT_FALSE(pagetest::ValueAt<bool>(info, "ShowLobbyInfo"));
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(LobbyMainTest, StartMarksAClientReadyAndOnTheHostWithTwoPlayersStartsTheMatchOnce) {
  // Alone: nothing, not even ready.
  pagetest::PagePtr alone = Enter(host->session.get());
  pagetest::Act(*alone, "START");
  EXPECT_NE(host->session->GetPlayerStatus(kHostId), ONLINE::kStatusReady);
  EXPECT_EQ(host->matchMaker.m_startRequests, 0);
  alone.reset();

  Join(*client);
  pagetest::PagePtr clientPage = Enter(client->session.get());
  pagetest::Act(*clientPage, "START");
  // The ready status travels as a message, so the host knows nothing of it until the loopback has
  // delivered what is queued.
  loop.Pump();
  EXPECT_EQ(client->session->GetPlayerStatus(kClientId), ONLINE::kStatusReady);
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusReady) << "the host sees the client ready";
  EXPECT_EQ(client->matchMaker.m_startRequests, 0);
  EXPECT_TRUE(changes.steps.empty());

  pagetest::PagePtr hostPage = Enter(host->session.get());
  pagetest::Act(*hostPage, "START");
  EXPECT_EQ(host->session->GetPlayerStatus(kHostId), ONLINE::kStatusReady);
  EXPECT_EQ(host->matchMaker.m_startRequests, 1);
  EXPECT_EQ(changes.steps, std::vector<int>{OL_LobbyMainController::kStageRace});
  pagetest::Act(*hostPage, "START");
  // The limit belongs to the page object, not to the session: the next test gets one more start
  // from each new page on the same host.
  EXPECT_EQ(host->matchMaker.m_startRequests, 1) << "once per page";
  EXPECT_EQ(changes.steps.size(), 1u);
}

TEST_F(LobbyMainTest, TheStartsStepFollowsTheSessionQualifyingAndTheMode) {
  Join(*client);
  struct Case {
    // The mode, session and qualifying flag go into the lobby's configuration, and stepBefore is
    // the step the record already holds. An empty proposed list expects no change at all.
    CObjectId mode;
    const char* session;
    bool qualifying;
    KIV::uint8 stepBefore;
    std::vector<int> proposed;
  };
  // A race session with qualifying on proposes step 5. With qualifying off, or when the session is
  // already "Online_Qualifying", the step is 2. If the record holds 2 already, the proposal would
  // change nothing and is not made. A mode other than quick race and championship has no step
  // here.
  const Case cases[] = {
      {GameDataIds::kOnlineQuickRace, "Online_Race", true, 1, {5}},
      {GameDataIds::kOnlineQuickRace, "Online_Race", false, 1, {2}},
      {GameDataIds::kOnlineQuickRace, "Online_Qualifying", true, 1, {2}},
      {GameDataIds::kOnlineQuickRace, "Online_Race", false, 2, {}},  // already there: nothing proposed
      {GameDataIds::kOnlineChampionship, "Online_Race", true, 1, {5}},
      {CObjectId("Online_Domination"), "Online_Race", true, 1, {}},
  };
  ONLINE::OLChampionshipSessionData championship;
  championship.Observer = &changes;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.session) + (c.qualifying ? " qualifying" : ""));
    config.m_GameModeId = c.mode;
    config.m_WeekendSessionId = CObjectId(c.session);
    config.m_Qualifying = c.qualifying;
    // Both records get the starting step, so it does not matter to the case which of them the
    // lobby hands out.
    record.SessionStep = c.stepBefore;
    championship.SessionStep = c.stepBefore;
    // The two records are different classes, and the conditional operator needs one common pointer
    // type, hence the cast of one arm to the shared base.
    lobby.data = c.mode == GameDataIds::kOnlineChampionship ? static_cast<ONLINE::OLCommonRaceSessionData*>(&championship)
                                                             : &record;
    changes.steps.clear();
    // The match-maker's count keeps rising over the cases, so each case compares with the value
    // before it. The page is new in each round because one page starts a match only once.
    const int starts = host->matchMaker.m_startRequests;
    pagetest::PagePtr page = Enter(host->session.get());
    pagetest::Act(*page, "START");
    EXPECT_EQ(changes.steps, c.proposed);
    EXPECT_EQ(host->matchMaker.m_startRequests, starts + 1) << "the match-maker starts whatever the mode";
  }
  // The wrong mode's record is no record of the mode: nothing proposed.
  config.m_GameModeId = GameDataIds::kOnlineChampionship;
  lobby.data = &record;
  changes.steps.clear();
  pagetest::PagePtr page = Enter(host->session.get());
  pagetest::Act(*page, "START");
  EXPECT_TRUE(changes.steps.empty());
}

// ---------------------------------------------------------------------------------------------------
// Loading and leaving pages

class LobbyLoadTest : public SessionLoopback::LoopbackSessionTest {
 protected:
  void SetUp() override {
    WriteMatchRecords();
    SessionLoopback::LoopbackSessionTest::SetUp();
    // From here the manager owns the match-maker, and the raw pointer in the fixture is valid only
    // until the manager is reset in TearDown.
    manager = std::make_unique<TestManager>(matchMaker);
    pages.manager = manager.get();
    Screens::SetOnlinePagesAccess(&pages);
  }
  void TearDown() override {
    Screens::SetOnlinePagesAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    manager.reset();
    NamedXmlDataRegistry::GetInstance().Clear();
    SessionLoopback::LoopbackSessionTest::TearDown();
  }
  void Step(ViewController& page, int frames = 1) {
    // Only the page is updated; neither the sessions nor the manager run. Whatever changes during
    // a Step comes from the page looking at the state the test has set.
    for (int i = 0; i < frames; ++i) page.Update(1.0f / 60.0f);
  }

  StateMatchMaker* matchMaker = new StateMatchMaker();  // the manager owns it
  std::unique_ptr<TestManager> manager;
  FakePagesAccess pages;
  pagetest::LabelSink sink;
};

TEST_F(LobbyLoadTest, TheLoadingPageMovesOnOnceWhenTheSessionIsReachedAsPlayerOrSpectator) {
  for (bool spectator : {false, true}) {
    sink.labels.clear();
    pagetest::PagePtr page = pagetest::MakePage("OL_LobbyLoadMainController", nullptr, &sink);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->DetachesViewOnRelease());
    if (spectator) {
      Join(*client, u"Watching Walt", true);
      pages.session = client->session.get();
    } else {
      pages.session = host->session.get();
    }
    IObject stranger;
    stranger.AddObserver(dynamic_cast<IObject*>(page.get()));
    // The code is the very one that would send the page on if the manager sent it. The page has to
    // check who is notifying, not just the number.
    stranger.Notify(OnlineManagerBase::kNoteHosting, 0);
    EXPECT_TRUE(sink.labels.empty()) << "another notifier's code 1";
    // The page is destroyed before this notifier goes out of scope, so it is taken off the list by
    // hand to leave no stale observer behind.
    stranger.RemoveObserver(dynamic_cast<IObject*>(page.get()));
    manager->Notify(OnlineManagerBase::kNoteHosting, 0);
    // Either note is enough to move on. Sending both, one after the other, checks that the second
    // adds no second label.
    manager->Notify(OnlineManagerBase::kNoteJoinedAsClient, 0);
    EXPECT_EQ(sink.labels, Labels{spectator ? "GOTO_SPECTATOR" : "GT_DECS_AF_LOBBY_LOAD"});
    page.reset();
    // A page that stayed registered would be called after its destruction, at the manager's next
    // notification.
    EXPECT_EQ(manager->GetObserverCount(), 0) << "the page left the manager's observers";
  }
}

TEST_F(LobbyLoadTest, ErrorsAndCode43StopTheLoadingPageAndNoMatchFoundLeadsBackOnceTheMatchMakerIsIdle) {
  pages.session = host->session.get();
  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyLoadMainController", nullptr, &sink);
  manager->RecordError(OnlineManagerBase::kErrorMatchMaking, 7);
  manager->Notify(OnlineManagerBase::kNoteHosting, 0);
  // With code 5 the second argument decides: 1 means that no match was found and 0 that one was.
  // Here the pending error keeps the page quiet although the argument is 1.
  manager->Notify(5, 1);
  EXPECT_TRUE(sink.labels.empty()) << "a pending error stops the page";
  manager->ClearErrors();

  manager->Notify(5, 0);
  EXPECT_TRUE(sink.labels.empty()) << "a quick match that found a session";
  manager->Notify(5, 1);
  EXPECT_EQ(sink.labels, Labels{"MATCH_NOT_FOUND"});
  // The label that the page sent comes back to it as an action, and that begins the leaving. From
  // then on the page polls the match-maker's state.
  pagetest::Act(*page, "MATCH_NOT_FOUND");
  Step(*page, 10);
  EXPECT_EQ(sink.labels.size(), 1u) << "the match-maker is still joining";
  manager->Notify(OnlineManagerBase::kNoteHosting, 0);
  EXPECT_EQ(sink.labels.size(), 1u) << "a leaving page does not go to the lobby";
  // A failed match-maker counts as finished too, just as an idle one does in the next test. Three
  // updates still give a single "GO_BACK".
  matchMaker->state = ONLINE::kMMFailed;
  Step(*page, 3);
  EXPECT_EQ(sink.labels, (Labels{"MATCH_NOT_FOUND", "GO_BACK"}));
}

TEST_F(LobbyLoadTest, BackingOutOfTheLoadingPageLeavesTheMatchMakerOrTheManager) {
  // Before a session: the match-maker's leave, once however often the player backs out.
  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyLoadMainController", nullptr, &sink);
  pagetest::Act(*page, "GO_BACK");
  pagetest::Act(*page, "GO_BACK");
  EXPECT_EQ(matchMaker->leaves, 1);
  Step(*page, 5);
  EXPECT_TRUE(sink.labels.empty());
  matchMaker->state = ONLINE::kMMIdle;
  Step(*page, 5);
  EXPECT_EQ(sink.labels, Labels{"GO_BACK"});

  // With a session: the manager leaves (its leave notification goes out).
  SessionLoopback::NoteRecorder heard;
  manager->AddObserver(&heard);
  pages.session = host->session.get();
  // In this state with a session present, the page goes through the manager rather than straight
  // to the match-maker. The manager in turn leaves the match-maker, so the count goes from 1 to 2.
  matchMaker->state = ONLINE::kMMInSession;
  pagetest::PagePtr second = pagetest::MakePage("OL_LobbyLoadMainController", nullptr, &sink);
  pagetest::Act(*second, "GO_BACK");
  EXPECT_TRUE(heard.Saw(OnlineManagerBase::kNoteLeft, 0));
  EXPECT_EQ(matchMaker->leaves, 2);
  // The recorder is a local of this test while the manager lives until TearDown, so it must be
  // removed before it goes out of scope.
  manager->RemoveObserver(&heard);
}

TEST_F(LobbyLoadTest, TheLobbyLoadPageGoesBackToWhereTheMatchWasEnteredFrom) {
  struct Case {
    KIV::int32 kind;
    const char* label;
  };
  for (const Case& c : {Case{OnlineManagerBase::kEntrySearchResults, "GOTO_SEARCH"},
                        Case{OnlineManagerBase::kEntryCreated, "GOTO_CREATE"},
                        Case{OnlineManagerBase::kEntryFriends, "GOTO_FRIENDS"},
                        Case{OnlineManagerBase::kEntryQuickMatch, "GOTO_MAIN"},
                        Case{OnlineManagerBase::kEntryNone, "GOTO_MAIN"}}) {
    sink.labels.clear();
    manager->SetEntryKind(c.kind);
    // The round before left the state idle. Without this reset the page would go back at once and
    // the wait would not be tested.
    matchMaker->state = ONLINE::kMMJoining;
    pages.session = nullptr;
    pagetest::PagePtr page = pagetest::MakePage("OL_LobbyLoadController", nullptr, &sink);
    ASSERT_NE(page, nullptr);
    pagetest::Act(*page, "GO_BACK");
    Step(*page, 3);
    EXPECT_TRUE(sink.labels.empty());
    matchMaker->state = ONLINE::kMMIdle;
    Step(*page, 3);
    EXPECT_EQ(sink.labels, Labels{c.label});
  }
}

TEST_F(LobbyLoadTest, TheLobbyLoadPageEntersTheLobbyOnceASessionExistsAndResetsItsLobbyWhenBackedOut) {
  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyLoadController", nullptr, &sink);
  Step(*page, 5);
  EXPECT_TRUE(sink.labels.empty()) << "no session yet";
  manager->Notify(OnlineManagerBase::kNoteHosting, 0);
  EXPECT_TRUE(sink.labels.empty()) << "only the session's existence moves this page";
  Join(*client);
  pages.session = client->session.get();
  // Five updates with a session present give one label, so the page remembers that it has already
  // moved on instead of sending it in each frame.
  Step(*page, 5);
  EXPECT_EQ(sink.labels, Labels{"GT_LOBBY_AF_IN"});
  // The page still listens to the manager after it has sent the lobby label, so a late report that
  // no match was found is passed on as well.
  manager->Notify(5, 1);
  EXPECT_EQ(sink.labels, (Labels{"GT_LOBBY_AF_IN", "MATCH_NOT_FOUND"}));

  // Backing out with a session resets the session's lobby: its players' data is gone.
  ASSERT_TRUE(client->session->GetPlayerData(kHostId));
  // The data is known to be there just before this action, which is what makes its absence
  // afterwards meaningful.
  pagetest::Act(*page, "GO_BACK");
  EXPECT_FALSE(client->session->GetPlayerData(kHostId));
  EXPECT_EQ(matchMaker->leaves, 0) << "the match-maker is left by the online flow";
}

TEST_F(LobbyLoadTest, TheLeavingPageLeavesOnEntryAndProceedsOnceTheSessionIsGone) {
  pages.session = host->session.get();
  matchMaker->state = ONLINE::kMMInSession;
  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyUnloadMainController", nullptr, &sink);
  ASSERT_NE(page, nullptr);
  // Leaving belongs to OnEnter, not to the page's construction. One entry makes one leave request.
  page->OnEnter();
  EXPECT_EQ(matchMaker->leaves, 1);
  Step(*page, 10);
  EXPECT_TRUE(sink.labels.empty());
  // The match-maker's state stays at kMMInSession, so it is the missing session alone that lets
  // the page proceed. Ten updates still give one label.
  pages.session = nullptr;
  Step(*page, 10);
  EXPECT_EQ(sink.labels, Labels{"PROCEED"});
}

// ---------------------------------------------------------------------------------------------------
// The match settings header, with the shipped database

class LobbyHeaderTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    for (const char* table : {"DB_Categories.xml", "DB_Tracks.xml", "DB_WeekendSessions.xml", "DB_AiDifficulties.xml",
                              "DB_SimulationLevels.xml", "DB_OLStageSelectionPolicies.xml", "DB_GameModes.xml"}) {
      // This form of copy_file throws if the target exists, so the folder must be empty for each
      // test. A page that reads from another table needs that table added to the list above.
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / "DB" / table, fs::path("Data/DB") / table);
    }
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The tables have to be in place before the database is created on the folder, and loading
    // comes after creation. The backslashes are part of the path format given to CreateDataBase.
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    Screens::SetOnlinePagesAccess(&pages);
    Screens::SetOnlineLobbyAccess(&lobby);
  }
  void TearDown() override {
    Screens::SetOnlinePagesAccess(nullptr);
    Screens::SetOnlineLobbyAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    NamedXmlDataRegistry::GetInstance().Clear();
    dbtest::DbFolderTest::TearDown();
  }
  TextLib::TextEntry Text(Widgets::DataView::IModel* view, const char* name) {
    return pagetest::ValueAt<TextLib::TextEntry>(view, name);
  }

  FakePagesAccess pages;
  FakeLobbyAccess lobby;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
};

TEST_F(LobbyHeaderTest, TheHeaderShowsTheLobbysSettings) {
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = views.Add("LobbyHeaderDataView", kHeaderFields, "LobbyHeaderDv");
  const TextLib::TextEntry empty = Key("EMPTY_STRING", 5);

  // No lobby module: nothing but "EMPTY_STRING", and no championship.
  Screens::SetValue(view, "ChampionshipCurrentRace", 99u);
  // Stale values are written first so that the two fields can be told apart: the page clears the
  // game mode but does not touch the current race, which stays at 99.
  Screens::SetValue(view, "GameMode", CObjectId("stale"));
  pagetest::PagePtr bare = pagetest::MakePage("OL_LobbyHeaderController", &macro, &sink);
  ASSERT_NE(bare, nullptr);
  bare->OnEnter();
  for (const char* text : {"Category", "Laps", "Session", "AILevel", "TrackSelection", "TrackText", "SimulationSelection"}) {
    EXPECT_EQ(Text(view, text), empty) << text;
  }
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(view, "GameMode"), CObjectId());
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "ChampionshipCurrentRace"), 99u);
  bare.reset();

  struct Case {
    const char* name;
    CObjectId mode;
    const char *track, *policy, *ai, *simulation;
    bool aiEnabled;
    KIV::uint32 race, races;
    // Expected.
    TextLib::TextEntry trackText, aiText, simulationText;
    // The value 99 means that the page left the field as the test had set it. A championship
    // writes the race counted from one, so a stored race 0 is shown as 1.
    unsigned shownRace;
  };
  // With the AI switched off the text is "NO_AI" even though a level is configured. With the AI
  // switched on, an unknown level gives the empty text. A simulation level found in the database
  // shows its own name.
  const Case cases[] = {
      {"quick race", GameDataIds::kOnlineQuickRace, "TRK_ALDORIA_HILLS", "Voting", "AI_HARD", "SIM_PRO", true, 0, 0,
       Key("TRK_ALDORIA_HILLS_NAME"), Key("AI_DIFFICULTY_HARD"), Key("SIM_PRO_NAME"), 99u},
      {"no AI", GameDataIds::kOnlineQuickRace, "TRK_ALDORIA_HILLS", "Voting", "AI_HARD", "SIM_PRO", false, 0, 0,
       Key("TRK_ALDORIA_HILLS_NAME"), Key("NO_AI"), Key("SIM_PRO_NAME"), 99u},
      {"track by vote", GameDataIds::kOnlineQuickRace, "", "Voting", "AI_EASY", "OL_SIMULATION_FREE", true, 0, 0,
       Key("NOT_SELECTED"), Key("AI_DIFFICULTY_EASY"), Key("OL_SIMULATION_FREE"), 99u},
      {"unknown records", GameDataIds::kOnlineQuickRace, "TRK_NOWHERE", "Nope", "AI_NONE", "SIM_NONE", true, 0, 0, empty,
       empty, empty, 99u},
      {"championship", GameDataIds::kOnlineChampionship, "TRK_ALDORIA_HILLS", "Random", "AI_MEDIUM", "SIM_STANDARD", true,
       0, 3, Key("TRK_ALDORIA_HILLS_NAME"), Key("AI_DIFFICULTY_MEDIUM"), Key("SIM_STANDARD_NAME"), 1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screens::OnlineLobbyConfiguration config;
    config.m_GameModeId = c.mode;
    config.m_CategoryId = CObjectId("MX2");
    config.m_WeekendSessionId = CObjectId("Race1");
    config.m_TrackId = CObjectId(c.track);
    config.m_TrackSelectionId = CObjectId(c.policy);
    config.m_AiLevelId = CObjectId(c.ai);
    config.m_SimulationLevelId = CObjectId(c.simulation);
    config.m_AiEnabled = c.aiEnabled;
    config.m_Laps = 12;
    config.m_Collisions = true;
    config.m_CurrentChampionshipRace = c.race;
    config.m_NumRaces = c.races;
    lobby.config = &config;
    // The marker is written again for each case, so a value left by an earlier page cannot pass
    // for an untouched field.
    Screens::SetValue(view, "ChampionshipCurrentRace", 99u);
    pagetest::PagePtr page = pagetest::MakePage("OL_LobbyHeaderController", &macro, &sink);
    page->OnEnter();
    EXPECT_EQ(Text(view, "Category"), Key("CATEGORY_MX2_NAME"));
    EXPECT_EQ(Text(view, "Session"), Key("SESSION_RACE1"));
    EXPECT_EQ(Literal(Text(view, "Laps")), "12");
    EXPECT_EQ(pagetest::ValueAt<CObjectId>(view, "GameMode"), c.mode);
    EXPECT_EQ(Text(view, "TrackText"), c.trackText);
    EXPECT_EQ(Text(view, "AILevel"), c.aiText);
    EXPECT_EQ(Text(view, "SimulationSelection"), c.simulationText);
    EXPECT_TRUE(pagetest::ValueAt<bool>(view, "CollisionEnabled"));
    EXPECT_FALSE(pagetest::ValueAt<bool>(view, "QualifyingEnabled"));
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "ChampionshipCurrentRace"), c.shownRace);
    // The configuration is a local of this round, so the lobby must let go of it before the next
    // round begins.
    lobby.config = nullptr;
  }
}

TEST_F(LobbyHeaderTest, NewMatchDataAddsTheHostsNameBoundedOnceTheHostsParticipantExists) {
  SessionLoopback::Loopback loop;
  SessionLoopback::Peer host(&loop, kHostId);
  loop.m_peers = {&host};
  // The match-maker knows the player, but the list of participants is still empty. The header
  // waits for the participant, which is why "IsLobby" is false after entry.
  host.matchMaker.AddPlayer(kHostId, u"Host");
  pages.session = host.session.get();
  GameData::ParticipantsList participants(16);
  // Both kinds of add-on are attached before the participant is added further down; the test then
  // expects to find the info add-on on that participant.
  participants.AttachOLPlayerDataAddOns();
  participants.AttachOLParticipantInfoAddOns();
  Screens::OnlineLobbyConfiguration config;
  config.m_GameModeId = GameDataIds::kOnlineQuickRace;
  config.m_pParticipants = &participants;
  lobby.config = &config;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = views.Add("LobbyHeaderDataView", kHeaderFields, "LobbyHeaderDv");

  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyHeaderController", &macro, &sink);
  page->OnEnter();
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "IsLobby")) << "no host participant yet";

  // The host's name as his peer sent it: with a control character and half a surrogate pair.
  std::u16string sent = u"Host\x0007";
  // The string becomes "Host", a control character, a lone high surrogate and "xyz". The control
  // character is dropped and the lone surrogate is replaced by U+FFFD, so the header shows "Host",
  // U+FFFD, "xyz".
  sent.push_back(u'\xD800');
  sent += u"xyz";
  ONLINE::PlayerData data;
  data.Key = kHostId;
  data.Name = sent.c_str();
  host.session->GetPlayerDataModule()->GetContainer()->Insert(data, kHostId);
  GameData::Participant* participant = participants.AddParticipant(ParticipantId(kHostId));
  auto* info = static_cast<GameData::OLParticipantInfoAddOn*>(participant->FindAddOn<GameData::BaseParticipantInfoAddOn>());
  // The name reaches the header by way of the participant's info add-on, so the add-on is linked
  // to the session's stored copy of the data and not to the local variable.
  info->SetPlayerData(host.session->GetPlayerData(kHostId));
  // The lap count changes after entry, between the two readings. The notification below brings in
  // the host's name but does not read the settings again, so the laps stay at 0.
  config.m_Laps = 9;
  host.session->Notify(ONLINE::kNoteMatchData, 0);
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "IsLobby"));
  const TextLib::TextEntry hostname = Text(view, "Hostname");  // the text lives as long as its entry
  const char16_t* shown = hostname.GetText(nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::u16string(shown), u"Host\xFFFDxyz");
  EXPECT_EQ(Literal(Text(view, "Laps")), "0") << "the snapshot is copied on entry only";
  page.reset();
  EXPECT_EQ(host.session->GetObserverCount(), 1) << "only the peer's own recorder is left";
}

// The search results page: its root, the list and the header, wired as the page's layers wire them.
class LobbyListTest : public LobbyHeaderTest {
 protected:
  void SetUp() override {
    LobbyHeaderTest::SetUp();
    // The keys must exist before the search manager and the pages work with match descriptions;
    // the values of the found sessions are written into these keys.
    WriteMatchRecords();
    manager = std::make_unique<TestManager>(matchMaker);
    search = std::make_unique<TestSearch>(matchMaker);
    pages.manager = manager.get();
    pages.search = search.get();
    // The views are registered before any page is entered, because entering the root already
    // starts a search and shows the please-wait indicator.
    list = views.Add("OL_LobbyListDataView",
                     "DropDownEnabled:bool,StartingIndex:int,FocusIndex:int,Lobbies:[Number:uint,HostName:text,"
                     "IsPrivate:bool,CurrentPlayers:uint,MaxPlayers:uint,RetireRate:uint,SessionState:text]");
    header = views.Add("LobbyHeaderDataView", kHeaderFields, "LobbyHeaderDv");
    wait = views.Add("PleaseWaitDataView", "IsPleaseWaitVisible:bool");
    root = pagetest::MakePage("OL_LobbyListMainController", &macro, &sink);
    listPage = pagetest::MakePage("OL_LobbyListController", &macro, &sink);
    headerPage = pagetest::MakePage("OL_SearchResultsHeaderController", &macro, &sink);
    ASSERT_TRUE(root && listPage && headerPage);
    for (ViewController* layer : {listPage.get(), headerPage.get()}) {
      // The list and header layers pass what they do not handle on to the root, so the tests can
      // act on a layer and watch the effect in the root or in the sink.
      layer->SetForwardTarget(root.get());
      layer->SetForwarding(true);
    }
    // The root gets hold of the header layer under this name; the tests rely on it when a new
    // selection has to appear in the header.
    root->AddControllerProvider(CObjectId("OL_SearchResultsHeaderController"), headerPage.get());
    // This entry sends the first search, so each test of this fixture starts with one request made
    // and not yet completed.
    root->OnEnter();
    listPage->OnEnter();
    headerPage->OnEnter();
  }
  void TearDown() override {
    // Pages go first, while the search and the manager they use still exist. The search goes
    // before the manager, since the manager owns the match-maker that the search was built on.
    root.reset();
    listPage.reset();
    headerPage.reset();
    search.reset();
    manager.reset();
    LobbyHeaderTest::TearDown();
  }
  OL_LobbyListMainController& Root() { return *static_cast<OL_LobbyListMainController*>(root.get()); }
  template <class T>
  T Row(unsigned row, const char* field) {
    // The path names the array, the row counted from zero and the field, such as
    // "Lobbies/0/HostName".
    return pagetest::ValueAt<T>(list, ("Lobbies/" + std::to_string(row) + "/" + field).c_str());
  }
  static TestSearch::Match Quick(std::vector<std::pair<std::string, KIV::uint32>> values, KIV::int32 mode = 101) {
    return TestSearch::Match{mode, std::move(values)};
  }

  StateMatchMaker* matchMaker = new StateMatchMaker();  // the manager owns it
  std::unique_ptr<TestManager> manager;
  std::unique_ptr<TestSearch> search;
  pagetest::DataViews views;
  Widgets::DataView::IModel* list = nullptr;
  Widgets::DataView::IModel* header = nullptr;
  Widgets::DataView::IModel* wait = nullptr;
  pagetest::PagePtr root, listPage, headerPage;
};

TEST_F(LobbyListTest, EnteringSearchesForAnyModeOfThisGameVersionWithThePleaseWaitShown) {
  ASSERT_EQ(search->requests.size(), 1u);
  const ONLINE::MatchData& request = search->requests[0];
  EXPECT_EQ(request.m_ValueA, 1);
  EXPECT_EQ(request.m_ValueB, OL_LobbyListMainController::kAnyGameMode);
  // GetIntValue yields a signed number, so it is converted before the comparison with the unsigned
  // constant.
  EXPECT_EQ(static_cast<KIV::uint32>(request.GetIntValue("game_version")), 0x1000001u);
  EXPECT_EQ(request.GetIntValue("ss_level"), 4);
  EXPECT_EQ(search->GetSearchParameter(), 30);
  EXPECT_EQ(matchMaker->searches, 1);
  EXPECT_TRUE(pagetest::ValueAt<bool>(wait, "IsPleaseWaitVisible"));
  EXPECT_FALSE(Root().IsListViewActive());

  // A failed search empties the list and hides the indicator.
  pagetest::Act(*root, "VIEW_RIGHT");
  EXPECT_FALSE(Root().IsListViewActive()) << "no data yet";
  // Two rows are put in by hand so that the failed search has something to clear; an already empty
  // list would pass without the page doing anything.
  Screens::FindArrayChild(list, "Lobbies")->Resize(2);
  search->OnSearchComplete(1, 0, nullptr);
  EXPECT_EQ(pagetest::RowsOf(list, "Lobbies"), 0u);
  EXPECT_FALSE(Root().HasData());
  EXPECT_FALSE(pagetest::ValueAt<bool>(wait, "IsPleaseWaitVisible"));
}

TEST_F(LobbyListTest, EachFoundSessionIsARowWithItsValuesBounded) {
  std::u16string longName(80, u'n');
  // Dropping the line break leaves 79 letters, from which the name is cut. The expected full
  // length shows that the dropped character does not use up one of the places.
  longName[3] = u'\n';
  // Without "raceinfo" a session counts as being in its lobby; with it, "current_session" chooses
  // between qualifying and race. The player count 0 of the second session is raised to 1, and its
  // retire rate of 150 is out of range and becomes 0, while 100 is still accepted.
  search->Complete({
      {u"Harry", 3, Quick({{"privacy", 1}, {"maxplayers", 12}, {"maxretire", 100}})},
      {longName, 0, Quick({{"maxplayers", 8}, {"maxretire", 150}, {"raceinfo", H("OnlineSessionRace")},
                           {"current_session", H("Online_Qualifying")}})},
      {u"Carla\U0001F3CD", 5,
       Quick({{"maxretire", 20}, {"raceinfo", H("OnlineSessionRace")}, {"current_session", H("Online_Race")}})},
  });
  ASSERT_EQ(pagetest::RowsOf(list, "Lobbies"), 3u);
  EXPECT_EQ(Row<unsigned>(0, "Number"), 1u);
  EXPECT_EQ(Row<unsigned>(2, "Number"), 3u);
  EXPECT_EQ(Literal(Row<TextLib::TextEntry>(0, "HostName")), "Harry");
  EXPECT_EQ(Literal(Row<TextLib::TextEntry>(1, "HostName")), std::string(kMaxShownNameLength, 'n'))
      << "cut, the control character dropped";
  EXPECT_EQ(std::u16string(Row<TextLib::TextEntry>(2, "HostName").GetText(nullptr)), u"Carla\U0001F3CD")
      << "a whole surrogate pair stays";
  EXPECT_TRUE(Row<bool>(0, "IsPrivate"));
  EXPECT_FALSE(Row<bool>(1, "IsPrivate"));
  EXPECT_EQ(Row<unsigned>(0, "CurrentPlayers"), 3u);
  EXPECT_EQ(Row<unsigned>(1, "CurrentPlayers"), 1u) << "the host is always there";
  EXPECT_EQ(Row<unsigned>(0, "MaxPlayers"), 12u);
  EXPECT_EQ(Row<unsigned>(0, "RetireRate"), 100u);
  EXPECT_EQ(Row<unsigned>(1, "RetireRate"), 0u) << "150 is no rate";
  EXPECT_EQ(Row<TextLib::TextEntry>(0, "SessionState"), Key("LOBBY_IN_LOBBY"));
  EXPECT_EQ(Row<TextLib::TextEntry>(1, "SessionState"), Key("LOBBY_IN_QUALIFYING"));
  EXPECT_EQ(Row<TextLib::TextEntry>(2, "SessionState"), Key("LOBBY_IN_RACE"));
  EXPECT_TRUE(Root().HasData());
  EXPECT_FALSE(pagetest::ValueAt<bool>(wait, "IsPleaseWaitVisible"));

  // A smaller list keeps the focus on it.
  Screens::SetValue(list, "StartingIndex", 1);
  // The focused row is the sum of the two indices, here row 2. The next search finds a single
  // session, so the sum has to come back to 0.
  Screens::SetValue(list, "FocusIndex", 1);
  search->Complete({{u"Only", 1, Quick({})}});
  EXPECT_EQ(pagetest::RowsOf(list, "Lobbies"), 1u);
  EXPECT_EQ(pagetest::ValueAt<int>(list, "FocusIndex") + pagetest::ValueAt<int>(list, "StartingIndex"), 0);
}

TEST_F(LobbyListTest, TheHeaderShowsTheSelectedResultWhileTheListHasTheFocus) {
  // The second result leaves out "track", which reads as no track chosen. Its "champstatus" of 2
  // counts from zero and is shown as race 3 of 4. The numbers 12345 and 777777 match no record:
  // the category is then empty, and the AI text is "NO_AI", unlike in the lobby's own header.
  search->Complete({
      {u"Harry", 3, Quick({{"category", H("MX1")}, {"racelength", 7}, {"ai", H("AI_HARD")}, {"simlevel", H("SIM_PRO")},
                           {"current_session", H("Race1")}, {"track", H("TRK_ALDORIA_HILLS")}, {"track_policy", H("Voting")},
                           {"collisions", 1}, {"qualifying", 0}})},
      {u"Carla", 2, Quick({{"category", 12345}, {"ai", 777777}, {"simlevel", H("OL_SIMULATION_FREE")}, {"numraces", 4},
                           {"champstatus", 2}, {"track_policy", H("Random")}}, 102)},
  });
  EXPECT_EQ(Text(header, "Category"), Key("EMPTY_STRING", 5)) << "nothing shown while the menu has the focus";
  pagetest::Act(*root, "VIEW_RIGHT");
  ASSERT_TRUE(Root().IsListViewActive());
  EXPECT_EQ(Text(header, "Category"), Key("CATEGORY_MX1_NAME"));
  EXPECT_EQ(Literal(Text(header, "Laps")), "7");
  EXPECT_EQ(Text(header, "AILevel"), Key("AI_DIFFICULTY_HARD"));
  EXPECT_EQ(Text(header, "SimulationSelection"), Key("SIM_PRO_NAME"));
  EXPECT_EQ(Text(header, "TrackText"), Key("TRK_ALDORIA_HILLS_NAME"));
  EXPECT_EQ(Text(header, "TrackSelection"), Key("OL_POLICY_VOTING"));
  EXPECT_TRUE(pagetest::ValueAt<bool>(header, "CollisionEnabled"));
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(header, "GameMode"), GameDataIds::kOnlineQuickRace);

  // The list reports the second row: a championship with unknown category and AI records.
  pagetest::Change("LobbyList", 1);
  EXPECT_EQ(Root().GetSelectedIndex(), 1);
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(header, "GameMode"), GameDataIds::kOnlineChampionship);
  EXPECT_EQ(Text(header, "Category"), Key("EMPTY_STRING", 5));
  EXPECT_EQ(Text(header, "AILevel"), Key("NO_AI")) << "without an AI record there are no AI riders";
  EXPECT_EQ(Text(header, "SimulationSelection"), Key("OL_SIMULATION_FREE"));
  EXPECT_EQ(Text(header, "TrackText"), Key("NOT_SELECTED"));
  EXPECT_EQ(pagetest::ValueAt<unsigned>(header, "ChampionshipCurrentRace"), 3u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(header, "ChampionshipNumRaces"), 4u);
  pagetest::Change("OtherList", 0);
  EXPECT_EQ(Root().GetSelectedIndex(), 1) << "another list's event";

  // Back to the menu clears the panel; a selection past the results leaves it as it was.
  EventLog events{"Online/UI/LobbyList/DeactivateListView", "Online/UI/LobbyList/ActivateMenuView"};
  pagetest::Act(*listPage, "LEFT");
  EXPECT_EQ(events.Take(), (Labels{"Online/UI/LobbyList/DeactivateListView", "Online/UI/LobbyList/ActivateMenuView"}));
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(header, "GameMode"), CObjectId());
  pagetest::Act(*root, "VIEW_RIGHT");
  // The selection survived the switch to the menu: the second result is shown again without a new
  // event from the list.
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(header, "GameMode"), GameDataIds::kOnlineChampionship) << "shown again";
  // There are two results, so index 9 points past the end. The header keeps what it showed instead
  // of being cleared.
  pagetest::Act(*root, "SELECT", 9);
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(header, "GameMode"), GameDataIds::kOnlineChampionship);
}

TEST_F(LobbyListTest, JoiningAPublicMatchGoesToItsModesLobby) {
  struct Case {
    KIV::int32 mode;
    Labels sent;
  };
  for (const Case& c : {Case{101, {"GOTO_LOBBY_QR"}}, Case{102, {"GOTO_LOBBY_CH"}}, Case{103, {}}}) {
    sink.labels.clear();
    // The entry kind still holds the value of the previous join, so it is reset to make the later
    // check show that this join set it.
    manager->SetEntryKind(OnlineManagerBase::kEntryNone);
    search->Complete({{u"A", 1, Quick({})}, {u"B", 2, Quick({}, c.mode)}});
    pagetest::Act(*root, "VIEW_RIGHT");
    pagetest::Change("LobbyList", 1);
    pagetest::Act(*root, "JOIN_MATCH");
    EXPECT_EQ(sink.labels, c.sent) << c.mode;
    // Mode 103 has no lobby page and sends no label, yet the selection and the entry kind are set
    // for it just as for the other two.
    EXPECT_EQ(search->GetSelectedIndex(), 1);
    EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntrySearchResults);
    pagetest::Change("LobbyList", 0);
  }
}

TEST_F(LobbyListTest, APrivateMatchAsksForItsPasswordOnceAndAnEmptyAnswerIsRefused) {
  search->Complete({{u"Open", 1, Quick({})}, {u"Closed", 2, Quick({{"privacy", 1}})}});
  pagetest::Act(*root, "VIEW_RIGHT");
  pagetest::Change("LobbyList", 1);
  pagetest::Act(*root, "JOIN_MATCH");
  EXPECT_EQ(sink.labels, Labels{"JOIN_PWD"});
  EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntryNone) << "not joined yet";

  // The action carries no text after its name, which counts as an empty answer: the page reports
  // it and drops the request, so the next join has to ask again.
  pagetest::Act(*root, "OL_PASS_GOT_TEXT");
  EXPECT_EQ(sink.labels, (Labels{"JOIN_PWD", "EMPTY_PWD"}));
  EXPECT_FALSE(Root().IsPasswordAsked());
  pagetest::Act(*root, "JOIN_MATCH");
  EXPECT_EQ(sink.labels.back(), "JOIN_PWD") << "asked again";

  // The answer joins the match it was asked for, even with the selection moved meanwhile.
  pagetest::Change("LobbyList", 0);
  // The answer is split at the commas and its second part is the password, here "pw"; the third
  // part is ignored. The search still joins row 1, the row the question was about, although the
  // list now stands on row 0.
  pagetest::Act(*root, "OL_PASS_GOT_TEXT,pw,extra");
  EXPECT_EQ(matchMaker->joinPassword, u"pw");
  EXPECT_EQ(Root().GetPassword(), u"pw");
  EXPECT_EQ(sink.labels.back(), "GOTO_LOBBY_QR");
  EXPECT_EQ(search->GetSelectedIndex(), 1);
  // Cancelling forgets the stored password as well as the fact that one was given, even after the
  // join has gone out.
  pagetest::Act(*root, "OL_PASS_CANCEL");
  EXPECT_EQ(Root().GetPassword(), u"");
  EXPECT_FALSE(Root().IsPasswordGiven());
}

TEST_F(LobbyListTest, TheListsDropDownTakesTheBackAndTheMovesWhileOpen) {
  search->Complete({{u"A", 1, Quick({})}});
  // While the drop-down is open the list layer keeps moves and the back action to itself. Once it
  // is closed, the same two actions reach the root and the sink.
  pagetest::Act(*listPage, "OPEN_DROPDOWN");
  EXPECT_TRUE(pagetest::ValueAt<bool>(list, "DropDownEnabled"));
  pagetest::Act(*listPage, "RIGHT");
  EXPECT_FALSE(Root().IsListViewActive()) << "a move while the drop-down is open";
  pagetest::Act(*listPage, "GO_BACK");
  EXPECT_TRUE(sink.labels.empty()) << "only closed";
  EXPECT_FALSE(pagetest::ValueAt<bool>(list, "DropDownEnabled"));
  pagetest::Act(*listPage, "RIGHT");
  EXPECT_TRUE(Root().IsListViewActive());
  pagetest::Act(*listPage, "GO_BACK");
  EXPECT_EQ(sink.labels, Labels{"BACK"});
}

// ---------------------------------------------------------------------------------------------------
// The lobby menu's "START" over loopback sessions

class LobbyMenuTest : public SessionLoopback::LoopbackSessionTest {
 protected:
  void SetUp() override {
    SessionLoopback::LoopbackSessionTest::SetUp();
    Screens::SetOnlinePagesAccess(&pages);
    view = views.Add(OL_LobbyMenuController::kDataViewId, "DropDownEnabled:bool,Buttons:[Response:string,Visible:bool,State:string]");
    Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
    // Two rows answer to "START", and the page must take the first, row 1, and hide the second.
    // All rows begin disabled, so a "State_Default" seen later was written by the page.
    buttons->Resize(3);
    const char* responses[] = {"INVITE", "START", "START"};
    for (unsigned i = 0; i < 3; ++i) {
      Screens::SetRowValue(buttons, i, "Response", KIV::TString<char>(responses[i]));
      Screens::SetRowValue(buttons, i, "State", KIV::TString<char>("State_Dis"));
    }
    // The mode module is embedded before a page exists, because the menu page listens to its join
    // notifications and asks whether the lobby is pending.
    hostMode = host->Embed<PendingModeModule>();
  }
  void TearDown() override {
    Screens::SetOnlinePagesAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    SessionLoopback::LoopbackSessionTest::TearDown();
  }
  std::string Start(const char* field) {
    KIV::TString<char> out;
    Screens::ReadValueAt(view, (std::string("Buttons/1/") + field).c_str(), out);
    return out.c_str();
  }
  bool StartVisible() { return pagetest::ValueAt<bool>(view, "Buttons/1/Visible"); }

  FakePagesAccess pages;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  PendingModeModule* hostMode = nullptr;
  pagetest::LabelSink sink;
};

TEST_F(LobbyMenuTest, TheHostsStartFollowsThePlayersJoiningAndLeaving) {
  pages.session = host->session.get();
  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyMenuController", nullptr, &sink);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  EXPECT_TRUE(StartVisible());
  EXPECT_EQ(Start("State"), "State_Dis") << "alone";
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "Buttons/2/Visible")) << "the first START button only";

  Join(*client);
  // The session already has its second player at this point; the button follows the module's
  // notification. The same order holds for leaving below, where the player is gone before the
  // observers hear of it.
  hostMode->Joined(kClientId);
  EXPECT_EQ(Start("State"), "State_Default");
  Leave(*client);
  hostMode->Left(kClientId);
  EXPECT_EQ(Start("State"), "State_Dis");

  // Back in the lobby with a pending lobby and a second player, entry enables it at once.
  Join(*client);
  page->OnEnter();
  EXPECT_EQ(Start("State"), "State_Default");
  // The button is disabled by hand so that the notification has something to change; it was
  // already enabled by the entry above.
  Screens::SetValue(view, "Buttons/1/State", KIV::TString<char>("State_Dis"));
  host->session->Notify(ONLINE::kNoteAllAgainInLobby, 0);
  EXPECT_EQ(Start("State"), "State_Default") << "everybody back in the lobby";
}

TEST_F(LobbyMenuTest, AClientNeverSeesStartAndTheDropDownTakesTheBackAndTheMoves) {
  Join(*client);
  // The client gets a pending mode module of its own, as the host has. That "START" is hidden all
  // the same is therefore due to its role and not to a missing lobby.
  client->Embed<PendingModeModule>();
  pages.session = client->session.get();
  pagetest::PagePtr root = pagetest::MakePage("OL_LobbyMainController", nullptr, &sink);
  pagetest::PagePtr page = pagetest::MakePage("OL_LobbyMenuController", nullptr, &sink);
  // The lobby's root is the forward target, so a move that the menu does not use up reaches it.
  // The state of the root's table view tells whether it arrived.
  page->SetForwardTarget(root.get());
  page->SetForwarding(true);
  root->OnEnter();
  page->OnEnter();
  EXPECT_FALSE(StartVisible());
  EXPECT_EQ(Start("State"), "State_Dis");

  auto* lobby = static_cast<OL_LobbyMainController*>(root.get());
  pagetest::Act(*page, "INVITE");
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "DropDownEnabled"));
  pagetest::Act(*page, "RIGHT");
  EXPECT_FALSE(lobby->IsTableViewActive()) << "no move while the drop-down is open";
  pagetest::Act(*page, "GO_BACK");
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "DropDownEnabled"));
  pagetest::Act(*page, "RIGHT");
  EXPECT_TRUE(lobby->IsTableViewActive()) << "the move reached the lobby's root";
  pagetest::Act(*page, "GO_BACK");
  EXPECT_EQ(sink.labels, Labels{"GO_BACK_REQUEST"});
}

}  // namespace lobby_pages_tests

namespace lobby_pages_tests {

// With no online manager, session or search installed (the program today), every lobby page runs
// its actions without one and goes back where going back needs no match-maker.
TEST(LobbyPagesWithoutOnline, EveryPageRunsAndTheLoadingAndLeavingPagesStillGoBack) {
  struct Case {
    const char* page;
    std::vector<const char*> actions;
    Labels sent;
  };
  const Case cases[] = {
      {"OL_LobbyMainController", {"START", "LOBBY_INFO", "VIEW_RIGHT"}, {}},
      {"OL_LobbyLoadMainController", {"GO_BACK"}, {"GO_BACK"}},
      {"OL_LobbyLoadController", {"GO_BACK"}, {"GOTO_MAIN"}},
      {"OL_LobbyUnloadMainController", {}, {"PROCEED"}},
      {"OL_LobbyHeaderController", {"GO_BACK"}, {}},
      {"OL_LobbyInfoPopupController", {"GO_BACK"}, {}},
      {"OL_SearchResultsHeaderController", {}, {}},
      {"OL_LobbyMenuController", {"GO_BACK"}, {"GO_BACK_REQUEST"}},
      {"OL_LobbyListMainController", {"SEARCH", "VIEW_RIGHT", "JOIN_MATCH", "OL_PASS_GOT_TEXT,x"}, {}},
      {"OL_LobbyListController", {"GO_BACK"}, {"BACK"}},
  };
  for (const Case& c : cases) {
    pagetest::LabelSink sink;
    pagetest::PagePtr page = pagetest::MakePage(c.page, nullptr, &sink);
    ASSERT_NE(page, nullptr) << c.page;
    page->OnEnter();
    for (const char* action : c.actions) pagetest::Act(*page, action);
    // 150 updates of 1/60 second make 2.5 seconds, which is longer than the two seconds after
    // which the lobby's root sends its player data. That step is thus also run without a session.
    for (int i = 0; i < 150; ++i) page->Update(1.0f / 60.0f);
    EXPECT_EQ(sink.labels, c.sent) << c.page;
  }
  // This test has no fixture, so it removes the shared factory itself, after the last page of the
  // loop is gone.
  KIV::TSingleton<CFSMFactory>::DestroyInstance();
}

}  // namespace lobby_pages_tests
