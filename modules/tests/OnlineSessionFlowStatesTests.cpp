// The online flow's invitation and session states over an online manager whose match-maker is a
// loopback stand-in: an invitation becomes the jump to its session only when it can be followed,
// a prepared session is created and a found one joined before the flow goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "modules/online/InvitationAccess.h"
#include "modules/online/InviteModule.h"
#include "modules/states/CheckInviteState.h"
#include "modules/states/OL_EndLoadingState.h"
#include "modules/states/OnlineCreateSessionState.h"
#include "modules/states/OnlineJoinSessionState.h"
#include "modules/states/OnlineLeaveMatchState.h"
#include "modules/states/OnlineQuickJoinSessionState.h"
#include "modules/states/EnableOnlineErrorState.h"
#include "flow/states/StateBehaviour.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/PlayerChoice.h"
#include "modules/online/OnlineLobbyModule.h"
#include "modules/online/OnlineModule.h"
#include "online/behaviours/OL_ResetVotingStateBehaviour.h"
#include "gamelib/AbsRace/Race.h"
#include "online/CZL_OnlineManager.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "online/session/SyncKickTask.h"
#include "online/tests/FakeMatchMaker.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace online_session_flow_states_tests {

using ONLINE::OnlineManagerBase;

// Runs single flow states against a fake match-maker and checks the labels they send to the state
// machine. A state finds its online manager through the global login manager pointer, so each test
// publishes one, enters and ticks the state, then reads the recorded labels and the fake's
// counters. Sessions come about by stepping the fake through its states and reporting each to the
// manager. A test that makes its own manager publishes it in place of the fixture's and clears the
// pointer before that manager dies.
class Labels : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> labels;
};

class Search : public ONLINE::SearchManagerBase {
 public:
  using SearchManagerBase::SearchManagerBase;
  void BuildQuery(const ONLINE::MatchData&) override {}
  // Accepts each found session without reading anything from it; the join test needs only the
  // names.
  bool ReadFoundSession(const ONLINE::FoundSession&, ONLINE::MatchData&) override { return true; }
};

class FlowSession : public ONLINE::OnlineSessionBase {
 public:
  static const ClassID s_ClassID;
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
};
const ClassID FlowSession::s_ClassID("SessionFlowTestSession", nullptr);

class Manager : public OnlineManagerBase {
 public:
  explicit Manager(onlinetest::FakeMatchMaker* matchMaker)
      : OnlineManagerBase(matchMaker, 1, 2), search(matchMaker), fake(matchMaker) {
    // Done in the body because search is a member and does not exist yet while the base class is
    // being constructed.
    SetSearchManager(&search);
  }
  void PostUpdate(float) override {}
  // Returns null until JoinSession allows building, so the create and join tests run without a
  // session object ever appearing.
  ONLINE::OnlineSessionBase* BuildSession() override { return buildsSessions ? new FlowSession(this) : nullptr; }
  void PrepareCreateFormat() override {}
  // The match-maker joins a session: the manager builds its session.
  void JoinSession() {
    buildsSessions = true;
    // Both steps are reported in the order a real join takes. The fake's own state is set before
    // each report, so the manager reads the same state from the match-maker as it is told.
    for (KIV::uint32 state : {ONLINE::kMMJoining, ONLINE::kMMInSession}) {
      fake->m_state = state;
      OnStateChange(state);
    }
  }
  Search search;
  // A second pointer to the match-maker given to the base class, kept for reading its counters and
  // setting its state.
  onlinetest::FakeMatchMaker* fake;
  bool buildsSessions = false;
};

// Supplies both structs with a GameMode of 1. SetUp stores it as Data/Online.xml before it makes
// the manager.
constexpr const char* kShape = R"(<?xml version="1.0"?>
<root>
  <element key="MatchData" type="struct">
    <element key="GameMode" type="uint" value="1"/>
  </element>
  <element key="CreateMatchData" type="struct">
    <element key="GameMode" type="uint" value="1"/>
  </element>
</root>
)";

class FakeInvitations : public Invitations::IInvitationAccess {
 public:
  bool HasPendingInvitation() override { return available; }
  bool CopyInvitationData(uint8_t (&out)[Invitations::kInvitationBytes]) override {
    std::memset(out, 0x5A, sizeof out);
    return available;
  }
  // Dropping really removes the invitation here, so each case has to set its availability again.
  void DropInvitation() override { available = false; }
  uint64_t GetInvitedUserId() override { return 0; }
  bool LeadsToCurrentSession(const uint8_t (&)[Invitations::kInvitationBytes]) override { return ownSession; }
  bool available = false;
  bool ownSession = false;
};

class SessionFlowStateTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The registry is a singleton, so entries from an earlier test would otherwise stand beside
    // the image made next.
    NamedXmlDataRegistry::GetInstance().Clear();
    ASSERT_TRUE(MakeImage("Data/Online.xml", kShape));
    CZL_ProfileMng::DestroyInstance();
    m_profiles = CZL_ProfileMng::GetInstance(0, 0);
    std::strcpy(m_profiles->GetProfile(0)->m_szUserId, "rider");
    m_profiles->SetActiveUser(0);
    Invitations::SetInvitationAccess(&m_access);
    m_manager = std::make_unique<Manager>(new onlinetest::FakeMatchMaker(onlinetest::kClientId));
    // Published last, when the data, the active user and the invitation access are all in place.
    ONLINE::SetLoginOnlineManager(m_manager.get());
  }
  void TearDown() override {
    // The global pointer goes first, so nothing can reach the manager while it is being destroyed.
    ONLINE::SetLoginOnlineManager(nullptr);
    m_manager.reset();
    Invitations::SetInvitationAccess(nullptr);
    CZL_ProfileMng::DestroyInstance();
    NamedXmlDataRegistry::GetInstance().Clear();
    xmltest::XmlFolderTest::TearDown();
  }
  template <class T>
  std::vector<std::string> Enter(CMacroController* controller) {
    // Declared before the state, which keeps a pointer to it, so it also outlives the state. The
    // state gets one Enter and one Tick and no OnExit: the labels returned are those of its first
    // update, and an empty list means that it is still waiting.
    Labels machine;
    T state(&machine, "Online", controller);
    state.Enter();
    state.Tick();
    return machine.labels;
  }

  CZL_ProfileMng* m_profiles = nullptr;
  FakeInvitations m_access;
  std::unique_ptr<Manager> m_manager;
};

TEST_F(SessionFlowStateTest, AnInvitationJumpsToItsSessionOnlyWhenItCanBeFollowed) {
  InviteModule invites;
  CMacroController controller(nullptr);
  ASSERT_TRUE(controller.AddModule(&invites));
  struct Case {
    const char* what;
    bool pending;
    int level;
    bool ownSession;
    // Compared as a whole. An empty list means the state neither goes on nor jumps, as with an
    // invitation that arrives before the login.
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"no invitation", false, OnlineManagerBase::kLoggedIn, false, {"PROCEED"}},
      {"no invitation, not logged in", false, OnlineManagerBase::kNotLoggedIn, false, {"PROCEED"}},
      {"an invitation", true, OnlineManagerBase::kLoggedIn, false, {"JOIN_INVITE"}},
      {"an invitation before the login", true, OnlineManagerBase::kNotLoggedIn, false, {}},
      {"an invitation to the player's own session", true, OnlineManagerBase::kLoggedIn, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_access.available = c.pending;
    m_access.ownSession = c.ownSession;
    m_manager->SetLoginUser(c.level);
    EXPECT_EQ(Enter<CheckInviteState>(&controller), c.labels);
  }
  // Needed before the next check: a lookup from a newer controller also reaches older ones, so the
  // module would still be found through bare.
  controller.RemoveModule(&invites);
  CMacroController bare(nullptr);
  m_access.available = true;
  EXPECT_EQ(Enter<CheckInviteState>(&bare), std::vector<std::string>{"PROCEED"}) << "no invitation module";
}

TEST_F(SessionFlowStateTest, ThePreparedSessionIsCreatedAndTheSelectedOneJoinedBeforeTheFlowGoesOn) {
  CMacroController controller(nullptr);
  EXPECT_EQ(Enter<OnlineCreateSessionState>(&controller), std::vector<std::string>{"PROCEED"});
  // Shows that the label alone is not enough: the state also goes on when there is no manager, and
  // only this counter proves that a session was requested.
  EXPECT_EQ(m_manager->fake->m_creates, 1);

  // Nothing found yet: the flow goes on and nothing is joined.
  EXPECT_EQ(Enter<OnlineJoinSessionState>(&controller), std::vector<std::string>{"PROCEED"});
  EXPECT_TRUE(m_manager->fake->m_joined.empty());
  auto found = std::make_unique<ONLINE::FoundSessionList>();
  // Two results, with the second one selected below, so that joining simply the first of the list
  // would be noticed.
  for (const char16_t* name : {u"Alpha", u"Beta"}) {
    ONLINE::FoundSession session;
    session.m_Name = name;
    found->push_back(session);
  }
  // The search takes over the list, and the selection comes after it because the index refers to
  // these results.
  m_manager->search.OnSearchComplete(0, 0, std::move(found));
  m_manager->search.SetSelectedIndex(1);
  EXPECT_EQ(Enter<OnlineJoinSessionState>(&controller), std::vector<std::string>{"PROCEED"});
  EXPECT_EQ(m_manager->fake->m_joined, u"Beta");

  // The fixture's manager still exists; only the published pointer is cleared. The states look at
  // that pointer and go on without it.
  ONLINE::SetLoginOnlineManager(nullptr);
  EXPECT_EQ(Enter<OnlineCreateSessionState>(&controller), std::vector<std::string>{"PROCEED"}) << "no manager";
  EXPECT_EQ(Enter<OnlineJoinSessionState>(&controller), std::vector<std::string>{"PROCEED"});
}

// The end of loading confirms the session's loading barrier, and only it, then goes on; without a
// session the flow still goes on.
TEST_F(SessionFlowStateTest, TheEndOfLoadingConfirmsTheLoadingBarrierAndGoesOn) {
  CMacroController controller(nullptr);
  EXPECT_EQ(Enter<OL_EndLoadingState>(&controller), std::vector<std::string>{"PROCEED"}) << "no session";

  m_manager->JoinSession();
  ONLINE::OnlineSessionBase* session = m_manager->GetSession();
  ASSERT_NE(session, nullptr);
  // Both tasks are handed to the session, and the test keeps plain pointers to read them
  // afterwards. The session therefore has to stay open until the last IsConfirmed check.
  auto* loading = new ONLINE::SyncKickTask(session);
  loading->Init(OL_EndLoadingState::kLoadingSyncKey, 30);
  auto* other = new ONLINE::SyncKickTask(session);
  // Differs from the loading barrier in its key alone, so a state that confirmed each task it met
  // would fail the check below.
  other->Init(OL_EndLoadingState::kLoadingSyncKey + 1, 30);
  ASSERT_TRUE(session->AddSyncTask(loading));
  ASSERT_TRUE(session->AddSyncTask(other));
  // Taken after the join, which may itself send, so that only messages sent by the state count.
  const int sends = m_manager->fake->m_sends;
  EXPECT_EQ(Enter<OL_EndLoadingState>(&controller), std::vector<std::string>{"PROCEED"});
  EXPECT_TRUE(loading->IsConfirmed());
  EXPECT_FALSE(other->IsConfirmed());
  EXPECT_GT(m_manager->fake->m_sends, sends) << "the client tells the host it has loaded";

  ONLINE::SetLoginOnlineManager(nullptr);
  EXPECT_EQ(Enter<OL_EndLoadingState>(&controller), std::vector<std::string>{"PROCEED"}) << "no manager";
}

// The game's manager, whose match-maker joins sessions that the test builds.
class GameManager : public ONLINE::CZL_OnlineManager {
 public:
  explicit GameManager(onlinetest::FakeMatchMaker* matchMaker) : CZL_OnlineManager(matchMaker), fake(matchMaker) {}
  // Builds a session whenever one is asked for, so JoinSession needs no switch first.
  ONLINE::OnlineSessionBase* BuildSession() override { return new FlowSession(this); }
  void JoinSession() {
    for (KIV::uint32 state : {ONLINE::kMMJoining, ONLINE::kMMInSession}) {
      fake->m_state = state;
      OnStateChange(state);
    }
  }
  // Reporting the idle state makes the manager let go of its session: GetSession returns null
  // afterwards, and earlier session pointers must not be used.
  void MatchMakerIdle() {
    fake->m_state = ONLINE::kMMIdle;
    OnStateChange(ONLINE::kMMIdle);
  }
  onlinetest::FakeMatchMaker* fake;
};

// Leaving a match: the manager and the race hear that the player leaves, the session is left, and
// the state waits for it to close; then it goes on, in the online menus towards the lobby the player
// came from. The leaving flag lasts as long as the state.
TEST_F(SessionFlowStateTest, LeavingAMatchWaitsForTheSessionToCloseAndNamesTheLobbyLeft) {
  GameManager game(new onlinetest::FakeMatchMaker(onlinetest::kClientId));
  ONLINE::SetLoginOnlineManager(&game);
  CMacroController controller(nullptr);
  struct Case {
    const char* what;
    bool menuMode;
    KIV::int32 entryKind;
    bool closedByMessage;  // else the match-maker drops the session
    const char* label;
  };
  // Outside the online menus the entry kind plays no part: the first two cases share kEntryCreated
  // and still get different labels. Inside them, kind 3 goes the way of a quick match, and having
  // no entry goes the way of the search results.
  const Case cases[] = {
      {"outside the online menus", false, OnlineManagerBase::kEntryCreated, false, "PROCEED"},
      {"host", true, OnlineManagerBase::kEntryCreated, true, "LEAVE_LOBBY_HOST"},
      {"kind 3", true, 3, false, "LEAVE_LOBBY_CLIENT_QUICK"},
      {"quick match", true, OnlineManagerBase::kEntryQuickMatch, true, "LEAVE_LOBBY_CLIENT_QUICK"},
      {"friends", true, OnlineManagerBase::kEntryFriends, false, "LEAVE_LOBBY_CLIENT_FRIENDS"},
      {"search results", true, OnlineManagerBase::kEntrySearchResults, false, "LEAVE_LOBBY_CLIENT"},
      {"no entry", true, OnlineManagerBase::kEntryNone, true, "LEAVE_LOBBY_CLIENT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.JoinSession();
    ONLINE::OnlineSessionBase* session = game.GetSession();
    ASSERT_NE(session, nullptr);
    game.SetEntryKind(c.entryKind);
    CRace race;
    // The state is not given the race, so it has to be the current one for the state to tell it
    // that the player leaves.
    race.MakeCurrent();
    Labels machine;
    OnlineLeaveMatchState state(&machine, "LeaveMatch", &controller);
    state.SetOnlineMenuMode(c.menuMode);
    // One fake serves all cases and its counters keep growing, so the checks compare with the
    // value before Enter.
    const int leaves = game.fake->m_leaves;
    const int observers = session->GetObserverCount();
    state.Enter();
    EXPECT_EQ(session->GetObserverCount(), observers + 1) << "the delegate listens";
    EXPECT_TRUE(game.IsLeaving());
    EXPECT_TRUE(race.IsPlayerLeaving());
    EXPECT_EQ(game.fake->m_leaves, leaves + 1);
    // Two updates, to show that the state really waits for the session to close and does not
    // merely go on one update late.
    state.Tick();
    state.Tick();
    EXPECT_TRUE(machine.labels.empty()) << "the session has not closed yet";
    if (c.closedByMessage) {
      // The message next to the awaited one must change nothing, so the delegate has to compare
      // the number and not react to whatever it hears.
      session->Notify(OnlineLeaveMatchState::kSessionClosed - 1, 0);
      state.Tick();
      EXPECT_TRUE(machine.labels.empty()) << "another message of the session";
      session->Notify(OnlineLeaveMatchState::kSessionClosed, 0);
      // The delegate detaches while the message is being handled, before the next update. Only
      // this branch can check it, since in the other one the session is gone.
      EXPECT_EQ(session->GetObserverCount(), observers) << "the delegate stops listening";
    } else {
      game.MatchMakerIdle();
      ASSERT_EQ(game.GetSession(), nullptr);
    }
    state.Tick();
    ASSERT_FALSE(machine.labels.empty());
    EXPECT_EQ(machine.labels.front(), c.label);
    state.OnExit();
    EXPECT_FALSE(game.IsLeaving()) << "cleared when the state is left";
    // The closing message alone leaves the session in place. It is dropped here so that the next
    // case starts from an idle match-maker and gets a session of its own.
    if (game.GetSession() != nullptr) game.MatchMakerIdle();
  }

  // Without a session nothing is left and the flow goes on at the first update.
  Labels machine;
  OnlineLeaveMatchState state(&machine, "LeaveMatch", &controller);
  state.Enter();
  // Each of the seven cases above left once, and entering without a session adds nothing.
  EXPECT_EQ(game.fake->m_leaves, 7);
  state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"PROCEED"});
  state.OnExit();
  ONLINE::SetLoginOnlineManager(nullptr);
  Labels bare;
  OnlineLeaveMatchState alone(&bare, "LeaveMatch", &controller);
  // Menu mode with no manager to give an entry kind ends in the same label as having no entry.
  alone.SetOnlineMenuMode(true);
  alone.Enter();
  alone.Tick();
  EXPECT_EQ(bare.labels, std::vector<std::string>{"LEAVE_LOBBY_CLIENT"}) << "no manager";
  alone.OnExit();
}

// The host forgets the lobby's "Voting" track before a new vote, unless a weekend runs; a client
// keeps what the host sent.
TEST_F(SessionFlowStateTest, TheHostForgetsTheVotingTrackOutsideAWeekend) {
  const CObjectId voting(OL_ResetVotingStateBehaviour::kVotingTrack), track("TRACK_SAND");
  struct Case {
    const char* what;
    bool host;
    bool weekendRuns;
    CObjectId before;
    CObjectId after;
  };
  // Only the first row changes the track. Each other row differs from it in one thing: another
  // track, the client's role or a running weekend.
  const Case cases[] = {
      {"host", true, false, voting, CObjectId()},
      {"host with a chosen track", true, false, track, track},
      {"client", false, false, voting, voting},
      {"host during a weekend", true, true, voting, voting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The id given to the match-maker decides whether this player is the host, so each case needs
    // a manager of its own.
    GameManager game(new onlinetest::FakeMatchMaker(c.host ? onlinetest::kHostId : onlinetest::kClientId));
    ONLINE::SetLoginOnlineManager(&game);
    game.JoinSession();
    OnlineModule online;
    OnlineLobbyModule lobby;
    GameData::OLPlayerChoice choice;
    choice.TrackId = c.before;
    lobby.SetPlayerChoice(&choice);
    GameData::QuickRaceContainer event;
    GameData::WeekendContainer weekend;
    // Otherwise the pointer stays as the container was constructed, which counts as no weekend.
    if (c.weekendRuns) event.EventInProgress = &weekend;
    online.SetCurrentEventContainer(&event);
    CMacroController controller(nullptr);
    ASSERT_TRUE(controller.AddModule(&online));
    ASSERT_TRUE(controller.AddModule(&lobby));
    StateBehaviour* reset = OL_ResetVotingStateBehaviour::Create();
    // The behaviour comes as a plain pointer and is given back through StateBehaviour::Destroy.
    // Its context has to be set before OnEnter, since the modules are found through that
    // controller.
    reset->SetContext(&controller);
    reset->OnEnter();
    EXPECT_EQ(choice.TrackId, c.after);
    StateBehaviour::Destroy(reset);
    // weekend is declared after event and so is destroyed first; without this the event would be
    // left pointing at it.
    event.EventInProgress = nullptr;
    controller.RemoveModule(&lobby);
    controller.RemoveModule(&online);
    // The session closes while its manager is still published, and the pointer is cleared before
    // the manager goes at the end of the pass.
    game.MatchMakerIdle();
    ONLINE::SetLoginOnlineManager(nullptr);
  }
  // Without the online module the track stays.
  GameManager game(new onlinetest::FakeMatchMaker(onlinetest::kHostId));
  ONLINE::SetLoginOnlineManager(&game);
  game.JoinSession();
  OnlineLobbyModule lobby;
  GameData::OLPlayerChoice choice;
  // The same host and track that were reset in the first case, so the absent online module is what
  // makes the difference.
  choice.TrackId = voting;
  lobby.SetPlayerChoice(&choice);
  CMacroController controller(nullptr);
  ASSERT_TRUE(controller.AddModule(&lobby));
  StateBehaviour* reset = OL_ResetVotingStateBehaviour::Create();
  reset->SetContext(&controller);
  reset->OnEnter();
  StateBehaviour::Destroy(reset);
  EXPECT_EQ(choice.TrackId, voting);
  controller.RemoveModule(&lobby);
  game.MatchMakerIdle();
  ONLINE::SetLoginOnlineManager(nullptr);
}

// A quick join starts the match-maker's quick match and marks how the player entered; the error
// state lets the manager's errors through again. Both go on whatever the manager does.
TEST_F(SessionFlowStateTest, AQuickJoinStartsTheQuickMatchAndTheErrorStateReleasesTheErrors) {
  CMacroController controller(nullptr);
  GameManager game(new onlinetest::FakeMatchMaker(onlinetest::kClientId));
  ONLINE::SetLoginOnlineManager(&game);
  EXPECT_EQ(Enter<OnlineQuickJoinSessionState>(&controller), std::vector<std::string>{"PROCEED"});
  // Checked beside the label because the state proceeds either way; the counter proves that the
  // quick match was really started.
  EXPECT_EQ(game.fake->m_quickJoins, 1);
  // The mark matters later: the leaving state reads it to name the lobby the player goes back to.
  EXPECT_EQ(game.GetEntryKind(), OnlineManagerBase::kEntryQuickMatch);

  // Turned off first, so that finding them on afterwards can only be the state's doing.
  game.SetErrorNotifications(false);
  EXPECT_EQ(Enter<EnableOnlineErrorState>(&controller), std::vector<std::string>{"PROCEED"});
  EXPECT_TRUE(game.AreErrorNotificationsOn());

  ONLINE::SetLoginOnlineManager(nullptr);
  EXPECT_EQ(Enter<OnlineQuickJoinSessionState>(&controller), std::vector<std::string>{"PROCEED"}) << "no manager";
  EXPECT_EQ(Enter<EnableOnlineErrorState>(&controller), std::vector<std::string>{"PROCEED"}) << "no manager";
}

}  // namespace online_session_flow_states_tests
