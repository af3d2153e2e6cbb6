// The fast paths through online play: the search page that joins the first unnamed private quick
// race one second after its search completed, the page that creates one, the lobby that declares
// ready and starts the race on the host once (over loopback sessions), and the race start that
// reaches the grid, the start stage and the end of the race.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/macro/BaseRaceMacroController.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/AbsRace/Race.h"
#include "gamedata/online/OLMatchOptions.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/online/OnlineModule.h"
#include "online/tests/FakeMatchMaker.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "online/Stopwatch.h"
#include "online/race/NetRaceMng.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_SearchSessionMainController.h"
#include "screens/online/OL_SkipLobbyMainController.h"
#include "screens/online/OL_SkipMenuMainController.h"
#include "screens/online/OL_SkipStartingMainController.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace online_skip_pages_tests {

using ONLINE::FoundSession;
using ONLINE::OnlineManagerBase;

// The match-maker as the manager and the search manager reach it: what they asked.
class RecordingMatchMaker : public onlinetest::FakeMatchMaker {
 public:
  RecordingMatchMaker() : FakeMatchMaker(onlinetest::kClientId, false) {}
  bool GetSessionFlag() const override { return false; }
  bool SendToPlayer(const ONLINE::SessionPlayerEntry&, NET::BitStream&, int, int, int) override { return false; }
  bool SendToAll(NET::BitStream&, int, int, int) override { return false; }
  // Notes the request and reports success without ever calling the callback. A search ends when a
  // test calls OnSearchComplete itself, which puts the timing in the test's hands.
  bool Search(const ONLINE::SessionFormat&, KIV::int32 parameter, ONLINE::ISearchCompleteCallback*,
              ONLINE::SessionOrder filter) override {
    searches.push_back({parameter, filter == nullptr});
    return true;
  }
  // Takes a copy of the password at the moment of joining, so a test can tell that it was set
  // before the join and not after.
  bool Join(const FoundSession& session) override {
    joined.push_back(session.m_Value);
    passwordAtJoin = password;
    return true;
  }
  void SetSessionPassword(const std::u16string& text) override { password = text; }

  struct SearchAsked {
    KIV::int32 parameter;
    bool defaultFilter;
  };
  std::vector<SearchAsked> searches;
  std::vector<KIV::uint32> joined;
  std::u16string password, passwordAtJoin;
};

// The search manager's game side: the request it was given.
class TestSearch : public ONLINE::SearchManagerBase {
 public:
  explicit TestSearch(ONLINE::IOnlineMatchMakerAccess* matchMaker) : SearchManagerBase(matchMaker) {}
  // Keeps the requests in the order they came, so a test can check both how many searches were
  // built and what they asked for.
  void BuildQuery(const ONLINE::MatchData& request) override {
    requests.emplace_back();
    requests.back().Assign(request);
  }
  bool ReadFoundSession(const FoundSession&, ONLINE::MatchData&) override { return false; }
  std::vector<ONLINE::MatchData> requests;
};

// Records the match descriptions and counts the creations without building a session.
// CreateSession increments first and then compares, so it reports success from the first call on.
class TestManager : public OnlineManagerBase {
 public:
  explicit TestManager(RecordingMatchMaker* matchMaker) : OnlineManagerBase(matchMaker, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
  void SetMatchData(const ONLINE::MatchData& match) override {
    given.emplace_back();
    given.back().Assign(match);
  }
  bool CreateSession() override { return ++creates > 0; }
  std::vector<ONLINE::MatchData> given;
  int creates = 0;
};

class FakeAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return search; }
  OnlineManagerBase* GetOnlineManager() override { return manager; }
  // Gives the network manager only when there is a race, so a page opened without one gets null
  // even if network is set.
  ONLINE::NetRaceMng* GetRaceNetManager(CAbsRace* race) override { return race != nullptr ? network : nullptr; }
  ONLINE::OnlineSessionBase* session = nullptr;
  ONLINE::SearchManagerBase* search = nullptr;
  OnlineManagerBase* manager = nullptr;
  ONLINE::NetRaceMng* network = nullptr;
};

// A module is listed under the interfaces above its own class.
class FakeOnlineModule : public OnlineModule {
 public:
  static inline const ClassID s_ClassID{"SkipTestOnlineModule", &IOnlineModule::s_ClassID};
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// Resume is the one call that leaves a trace; the start page is expected to make it once on entry.
class FakeErrorModule : public IErrorModule {
 public:
  static inline const ClassID s_ClassID{"SkipTestErrorModule", &IErrorModule::s_ClassID};
  const ClassID& GetClassID() const override { return s_ClassID; }
  void AttachHandler(ErrorHandler*) override {}
  void DetachHandler(ErrorHandler*) override {}
  void AddContext(IErrorContext*) override {}
  void RemoveContextById(const CObjectId&) override {}
  void RemoveContext(IErrorContext*) override {}
  void Pause() override {}
  void Resume() override { ++resumes; }
  void RaiseError(const CObjectId&) override {}
  void SetIgnoreHandlerNotifications(bool) override {}
  int resumes = 0;
};

// The page's view: counts the refreshes it is asked for.
class CountingView : public IDataRequester {
 public:
  // Counts requests and supplies no data, so a test sees when the page wants to be redrawn without
  // needing a real view.
  void RequestData(void*) override { ++refreshes; }
  bool OnModelChanged(Widgets::DataView::IModel*) override { return false; }
  int refreshes = 0;
};

// The menu machine's parameters as the macro controller writes them.
class Parameters : public IFSMParameterHandler {
 public:
  // Stores name and value as one string, such as "IsSilverAccount=0", so a single comparison
  // covers the name, the value and the number of writes.
  void SetParameter(const char* name, bool value) override { set.emplace_back(std::string(name) + "=" + (value ? "1" : "0")); }
  FSMParameterList& GetParameters() override { return m_list; }
  std::vector<std::string> set;

 private:
  FSMParameterList m_list;
};

// The match description's shape: the records every description copies, with the keys the fast
// paths set.
void WriteMatchRecords() {
  // The registry is shared by the process, so old children are freed before new ones are added;
  // otherwise keys would pile up from test to test. The value 7 differs from the 0 and 1 the pages
  // set, so a 7 found later shows that a key was left at its default.
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  for (const char* record : {"MatchData", "CreateMatchData"}) {
    KVElement& root = registry.Get(record);
    root.children.Free();
    for (const char* key : {"privacy", "track", "track_policy", "Laps"}) {
      KVElement element;
      element.name = key;
      element.value.SetUInt(7);
      root.children.PushBack(element);
    }
  }
}

class SkipSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records come before the manager and the pages, since match descriptions take their keys
    // from them. The manual clock makes waiting times exact.
    WriteMatchRecords();
    Stopwatch::UseManualClock(true);
    manager = std::make_unique<TestManager>(matchMaker);
    access.manager = manager.get();
    access.search = &search;
    Screens::SetOnlinePagesAccess(&access);
    menu.SetParameterHandler(&parameters);
  }
  void TearDown() override {
    // The global access pointer and the registry are cleared so that nothing from this fixture
    // reaches the next test.
    Screens::SetOnlinePagesAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    Stopwatch::UseManualClock(false);
    NamedXmlDataRegistry::GetInstance().Clear();
  }
  // Frames of 1/60 s on the page.
  void Frames(ViewController& page, int count) {
    // The clock moves before Update, so the page sees the new time in that frame. 59 frames of
    // 16667 microseconds make 0.983 seconds and 61 make 1.017, which is how the tests stand just
    // before and just after the one second wait.
    for (int i = 0; i < count; ++i) {
      Stopwatch::AdvanceManualClock(16667);
      page.Update(1.0f / 60.0f);
    }
  }
  void Complete(std::initializer_list<std::u16string> names) {
    // Values count up from 100 in list order, so a joined value of 101 means the second session of
    // the list. The list is handed over with ownership.
    auto list = std::make_unique<ONLINE::FoundSessionList>();
    KIV::uint32 value = 100;
    for (const std::u16string& name : names) {
      FoundSession found;
      found.m_Name = name;
      found.m_Value = value++;
      list->push_back(found);
    }
    search.OnSearchComplete(0, 0, std::move(list));
  }

  // Declared before search, whose initializer uses it; members are initialized in declaration
  // order, so swapping the two would pass an unset pointer.
  RecordingMatchMaker* matchMaker = new RecordingMatchMaker();  // the manager owns it
  std::unique_ptr<TestManager> manager;
  TestSearch search{matchMaker};
  FakeAccess access;
  Parameters parameters;
  CMacroController menu{nullptr};
  pagetest::LabelSink sink;
};

TEST_F(SkipSearchTest, TheSkipMenuSearchesPrivateQuickRacesAndJoinsTheFirstUnnamedOneASecondLater) {
  // The login state is set before the page is made, because the account parameter is already
  // written by then, ahead of OnEnter.
  manager->SetLoginUser(OnlineManagerBase::kLoggedIn);
  pagetest::PagePtr page = pagetest::MakePage("OL_SkipMenuMainController", &menu, &sink);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(parameters.set, std::vector<std::string>{"IsSilverAccount=0"});
  page->OnEnter();
  ASSERT_EQ(search.requests.size(), 1u);
  const ONLINE::MatchData& request = search.requests[0];
  EXPECT_EQ(request.m_ValueA, 1);
  EXPECT_EQ(request.m_ValueB, 101) << "the online quick race";
  // The page sets privacy to 1 over the default 7, while Laps keeps its 7, so the request starts
  // from the default record and changes selected keys.
  EXPECT_EQ(request.GetIntValue("privacy"), 1);
  EXPECT_EQ(request.GetIntValue("Laps"), 7) << "the rest of the default search description";
  ASSERT_EQ(matchMaker->searches.size(), 1u);
  EXPECT_EQ(search.GetSearchParameter(), 30);
  EXPECT_TRUE(matchMaker->searches[0].defaultFilter);

  // The named match at index 0 is passed over. Of the two unnamed ones the earlier is taken, index
  // 1, which carries the value 101.
  Complete({u"Named match", u"", u""});
  EXPECT_EQ(static_cast<OL_SkipMenuMainController*>(page.get())->GetChosenIndex(), 1);
  Frames(*page, 59);
  EXPECT_TRUE(matchMaker->joined.empty()) << "the join waits its second";
  EXPECT_TRUE(sink.labels.empty());
  Frames(*page, 2);
  EXPECT_EQ(matchMaker->joined, std::vector<KIV::uint32>{101});
  // Compares the copy taken at the join, which proves the order of the two calls and not just the
  // final password.
  EXPECT_EQ(matchMaker->passwordAtJoin, OL_SkipJoinPageBase::GetSkipPathPassword());
  EXPECT_EQ(OL_SkipJoinPageBase::GetSkipPathPassword().size(), 4u);
  EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntrySearchResults);
  EXPECT_EQ(sink.labels, pagetest::Labels{"GOTO_FAKE_LOBBY"});
  // Two more seconds show that the finished wait does not fire again.
  Frames(*page, 120);
  EXPECT_EQ(matchMaker->joined.size(), 1u) << "once per completed search";
  EXPECT_EQ(sink.labels.size(), 1u);

  // A second completion restarts the wait with its own choice.
  Complete({u"", u"Other"});
  // The first completion chose index 0, value 100, and is dropped after 30 frames. By the next
  // check 89 frames have passed since then, more than a second, yet nothing was joined because the
  // second completion started the wait anew. The join then takes 101, the second list's own
  // choice.
  Frames(*page, 30);
  Complete({u"Other", u""});
  Frames(*page, 59);
  EXPECT_EQ(matchMaker->joined.size(), 1u);
  Frames(*page, 2);
  EXPECT_EQ(matchMaker->joined, (std::vector<KIV::uint32>{101, 101}));
}

TEST_F(SkipSearchTest, WithoutAnUnnamedSessionOrOnAFailedSearchThePageWaits) {
  manager->SetLoginUser(OnlineManagerBase::kLoggedInSilver);
  pagetest::PagePtr page = pagetest::MakePage("OL_SkipMenuMainController", &menu, &sink);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(parameters.set, std::vector<std::string>{"IsSilverAccount=1"});
  page->OnEnter();
  Complete({u"Named", u"Also named"});
  Frames(*page, 120);
  // A failed search arrives with a nonzero result and a null list, so the page must not read the
  // list in that case.
  search.OnSearchComplete(1, 0, nullptr);
  Frames(*page, 120);
  EXPECT_TRUE(matchMaker->joined.empty());
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntryNone);
  // Another manager's notification with the same code is not the search.
  IObject stranger;
  // The page observes this object too and gets the same code from it, so it has to check who sent
  // a notification and not just its number.
  stranger.AddObserver(static_cast<OL_SkipMenuMainController*>(page.get()));
  stranger.Notify(ONLINE::SearchManagerBase::kNoteSearchComplete, 0);
  EXPECT_FALSE(static_cast<OL_SkipMenuMainController*>(page.get())->IsJoinPending());
}

TEST_F(SkipSearchTest, TheSearchSessionPageCreatesAPrivateQuickRaceOnAnyTrackOnlyWithTheOnlineModule) {
  // The run without the module shows what does not depend on it: the password and the label to the
  // lobby come out in both runs, while the description and the creation need the module.
  for (bool withModule : {false, true}) {
    FakeOnlineModule online;
    if (withModule) menu.AddModule(&online);
    sink.labels.clear();
    pagetest::PagePtr page = pagetest::MakePage("OL_SearchSessionMainController", &menu, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
    EXPECT_EQ(sink.labels, pagetest::Labels{"GOTO_FAKE_LOBBY"}) << withModule;
    EXPECT_EQ(matchMaker->password, OL_SkipJoinPageBase::GetSkipPathPassword());
    if (!withModule) {
      EXPECT_TRUE(manager->given.empty());
      EXPECT_EQ(manager->creates, 0);
      EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntryNone);
      continue;
    }
    ASSERT_EQ(manager->given.size(), 1u);
    const ONLINE::MatchData& create = manager->given[0];
    EXPECT_EQ(create.m_ValueA, 1);
    EXPECT_EQ(create.m_ValueB, 101);
    EXPECT_EQ(static_cast<KIV::uint32>(create.GetIntValue("track")), CObjectId().GetHash()) << "any track";
    EXPECT_EQ(create.GetIntValue("track_policy"), 0);
    EXPECT_EQ(create.GetIntValue("privacy"), 1);
    EXPECT_EQ(manager->creates, 1);
    EXPECT_EQ(manager->GetEntryKind(), OnlineManagerBase::kEntryCreated);
    // The module is a local of this loop, so the page is released and the module removed before
    // the iteration ends.
    page.reset();
    menu.RemoveModule(&online);
  }
}

// ---- the lobby and the race start over loopback sessions

class SkipLobbyTest : public SessionLoopback::LoopbackSessionTest {
 protected:
  void SetUp() override {
    SessionLoopback::LoopbackSessionTest::SetUp();
    Screens::SetOnlinePagesAccess(&access);
  }
  void TearDown() override {
    Screens::SetOnlinePagesAccess(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    SessionLoopback::LoopbackSessionTest::TearDown();
  }
  // Asks a peer's own session about that peer, so the result does not depend on the status having
  // reached the other side.
  KIV::int32 StatusOf(SessionLoopback::Peer& peer) { return peer.session->GetPlayerStatus(peer.Id()); }
  FakeAccess access;
  pagetest::LabelSink sink;
};

TEST_F(SkipLobbyTest, ReadyNeedsASecondPlayerAndTheHostStartsTheRaceOnce) {
  access.session = host->session.get();
  pagetest::PagePtr alone = pagetest::MakePage("OL_SkipLobbyMainController", nullptr, &sink);
  ASSERT_NE(alone, nullptr);
  alone->OnEnter();
  EXPECT_NE(StatusOf(*host), ONLINE::kStatusReady) << "alone in the lobby";
  // The first page is dropped before the client joins, so the next OnEnter is a fresh entry into a
  // lobby that now has two players.
  alone.reset();

  Join(*client);
  pagetest::PagePtr page = pagetest::MakePage("OL_SkipLobbyMainController", nullptr, &sink);
  page->OnEnter();
  EXPECT_EQ(StatusOf(*host), ONLINE::kStatusReady);
  // The start is requested during the updates or on entry, and 100 frames give a repeated request
  // ample chance to show up in the count.
  for (int i = 0; i < 100; ++i) page->Update(1.0f / 60.0f);
  EXPECT_EQ(host->matchMaker.m_startRequests, 1) << "started once however long the page stays";
  EXPECT_TRUE(static_cast<OL_SkipLobbyMainController*>(page.get())->HasStartedRace());
  EXPECT_TRUE(sink.labels.empty());

  // The client declares ready too, and never starts anything.
  access.session = client->session.get();
  pagetest::PagePtr clientPage = pagetest::MakePage("OL_SkipLobbyMainController", nullptr, &sink);
  clientPage->OnEnter();
  // The session now belongs to the client, so the same page must stop at declaring ready and leave
  // the start request to the host.
  for (int i = 0; i < 10; ++i) clientPage->Update(1.0f / 60.0f);
  EXPECT_EQ(StatusOf(*client), ONLINE::kStatusReady);
  EXPECT_EQ(client->matchMaker.m_startRequests, 0);
  EXPECT_FALSE(static_cast<OL_SkipLobbyMainController*>(clientPage.get())->HasStartedRace());
}

TEST_F(SkipLobbyTest, WithoutASessionTheLobbyAndTheStartSkipTheirSessionSteps) {
  // With neither session, network manager nor macro controller, both pages must get through their
  // entry, and the lobby through an update too, without sending a label.
  pagetest::PagePtr lobby = pagetest::MakePage("OL_SkipLobbyMainController", nullptr, &sink);
  pagetest::PagePtr start = pagetest::MakePage("OL_SkipStartingMainController", nullptr, &sink);
  ASSERT_NE(lobby, nullptr);
  ASSERT_NE(start, nullptr);
  lobby->OnEnter();
  lobby->Update(1.0f / 60.0f);
  start->OnEnter();
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_FALSE(static_cast<OL_SkipStartingMainController*>(start.get())->HasNoRaceSession()) << "no race either";
}

// The race start over the host's session, its in-race network manager and the race controller.
TEST_F(SkipLobbyTest, TheStartReachesTheGridTheStartStageAndTheEndOfTheRace) {
  Join(*client);
  CRace race;
  // The current race is a global and this one is a local, so it is set back to null at the end of
  // the test.
  SetCurrentRace(&race);
  ONLINE::NetRaceMng network(host->session.get(), nullptr);
  access.session = host->session.get();
  access.network = &network;
  OfflineRaceMacroController controller(nullptr);
  FakeErrorModule errors;
  controller.AddModule(&errors);
  CountingView view;
  {
    // The page lives in its own block, so it is destroyed while the controller and the network
    // manager still exist and their observer lists can be checked afterwards.
    pagetest::PagePtr page = pagetest::MakePage("OL_SkipStartingMainController", &controller, &sink, nullptr, &view);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
    auto* start = static_cast<OL_SkipStartingMainController*>(page.get());
    EXPECT_TRUE(page->DetachesViewOnRelease());
    EXPECT_EQ(start->GetObservedRaceController(), &controller);
    EXPECT_FALSE(start->HasNoRaceSession());
    EXPECT_EQ(errors.resumes, 1);
    EXPECT_TRUE(host->recorder.Saw(ONLINE::NetRaceMng::kNoteOnGrid, 0)) << "the local player is on the grid";

    network.Notify(ONLINE::NetRaceMng::kNoteStartMoment, 0);
    EXPECT_EQ(sink.labels, pagetest::Labels{"START_STAGE"});
    // Leaving takes two steps. EXIT opens the dialog and leaves the exit reason at none; the
    // confirmation passes its label on and sets the reason to forced.
    pagetest::Act(*page, "EXIT");
    EXPECT_EQ(sink.labels.back(), "LEAVE_RACE_DIALOG");
    EXPECT_EQ(controller.GetExitReason(), BaseRaceMacroController::kExitNone) << "asking is not leaving";
    pagetest::Act(*page, "CONFIRM_LEAVE_RACE");
    EXPECT_EQ(sink.labels.back(), "CONFIRM_LEAVE_RACE");
    EXPECT_EQ(controller.GetExitReason(), BaseRaceMacroController::kExitForced);

    // Peers getting ready or to the grid, a player leaving and the end of the race's session are
    // shown; the race's own notifications are not the page's.
    view.refreshes = 0;
    // The three notifications from here on come from two sources, the network manager and the
    // session, and are expected to cause one refresh each, which makes the count 3.
    network.Notify(ONLINE::NetRaceMng::kNotePeerReady, 0);
    network.Notify(ONLINE::NetRaceMng::kNoteReachedGrid, 0);
    const KIV::uint64 gone = SessionLoopback::kClientId;
    host->session->NotifyPointer(ONLINE::kNotePlayerLost, &gone);
    EXPECT_EQ(view.refreshes, 3);
    EXPECT_FALSE(start->HasNoRaceSession());
    // The end of the race's session sets the page's flag as well as asking for a fourth refresh.
    host->session->Notify(OL_SkipStartingMainController::kNoteNoRaceSession, 0);
    EXPECT_TRUE(start->HasNoRaceSession());
    EXPECT_EQ(view.refreshes, 4);
    race.Notify(247, 0);
    EXPECT_EQ(view.refreshes, 4);
    // The controller's end of scene is what sends FINISHED. The whole label history is compared,
    // so an extra label from any earlier step would show here.
    controller.Notify(BaseRaceMacroController::kEventEndScene, 0);
    EXPECT_EQ(sink.labels, (pagetest::Labels{"START_STAGE", "LEAVE_RACE_DIALOG", "CONFIRM_LEAVE_RACE", "FINISHED"}))
        << "the race's own notifications move nothing";
  }
  // The page observed both objects, and an entry left behind would point to a destroyed page at
  // the next notification.
  EXPECT_EQ(controller.GetObserverCount(), 0) << "the page left every list it was in";
  EXPECT_EQ(network.GetObserverCount(), 0);
  SetCurrentRace(nullptr);
}

}  // namespace online_skip_pages_tests
