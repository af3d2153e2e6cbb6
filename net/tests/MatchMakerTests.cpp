// The match-maker core: which operations start in which state, which tasks each state runs, the
// error state and its clean-up, the reports to its owner, the ban list; then hosts and members
// over loopback (joining, the lobby data, start and end, the host leaving, the refusals); and the
// online service's match-maker over the back-end system and a loopback punch-through server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/Hash.h"
#include "net/CRN_System.h"
#include "net/ZL_Profile.h"
#include "net/matchmaker/CRN_NetMatchMaker.h"
#include "net/session/CRN_Session.h"
#include "net/tests/LogCapture.h"
#include "net/tests/MatchMakerTestSupport.h"
#include "net/tests/PunchthroughServer.h"
#include "online/session/MessageListener.h"

namespace NET::test {
namespace {

using MM = NetMatchMakerBase;

template <typename T>
std::vector<T> Tail(const std::vector<T>& calls, size_t from) {
  // The start is clamped to the size: from 1 of three entries gives the last two, and from 5 gives
  // an empty vector, so a missing report shows up as a failed comparison.
  return std::vector<T>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end());
}

// The state is set directly and no frame is run, so what is checked is the decision of the
// operation itself: a refused one leaves its task's Begin uncalled.
TEST_F(MatchMakerTest, OperationsStartOnlyInTheStatesThatAllowThem) {
  struct Case {
    const char* what;
    int32_t state;
    // The task whose Begin tells whether the operation was taken.
    MM::ETask task;
    std::function<void(TestMatchMaker&)> call;
    bool starts;
  };
  CRN_NetSessionQueryFormat query;
  const auto create = [](TestMatchMaker& m) { m.CreateSession(4); };
  const auto search = [&](TestMatchMaker& m) { m.Search(&query, 10, nullptr); };
  // The machine joins itself; as no frame follows, the address is never connected to.
  const auto join = [](TestMatchMaker& m) { m.JoinSession(m); };
  const auto quick = [&](TestMatchMaker& m) { m.QuickJoin(&query, nullptr); };
  const auto start = [](TestMatchMaker& m) { m.Start(); };
  const auto end = [](TestMatchMaker& m) { m.End(); };
  // The numbers are the core's state values, such as 0 for idle, 6 for the lobby, 13 for in game
  // and 16 for leaving. Unlike a join, a quick join is taken even during a leave.
  const Case cases[] = {
      {"create when idle", 0, MM::kCreateTask, create, true},
      {"create in the lobby", 6, MM::kCreateTask, create, false},
      {"search when idle", 0, MM::kSearchTask, search, true},
      {"search while creating", 2, MM::kSearchTask, search, false},
      {"join when idle", 0, MM::kJoinTask, join, true},
      {"join while leaving", 16, MM::kJoinTask, join, false},
      {"quick join when idle", 0, MM::kQuickJoinTask, quick, true},
      {"quick join while leaving", 16, MM::kQuickJoinTask, quick, true},
      {"start in the lobby", 6, MM::kStartTask, start, true},
      {"start in state 8", 8, MM::kStartTask, start, true},
      {"start when idle", 0, MM::kStartTask, start, false},
      {"start in game", 13, MM::kStartTask, start, false},
      {"end in game", 13, MM::kEndTask, end, true},
      {"end in the lobby", 6, MM::kEndTask, end, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new machine for each case, so `begins` counts from zero and no earlier task is still
    // running.
    TestMatchMaker m(11);
    m.SetState(c.state);
    c.call(m);
    EXPECT_EQ(m.Task(c.task).begins, c.starts ? 1 : 0);
    EXPECT_EQ(m.Task(c.task).IsRunning(), c.starts);
  }

  // A session of mode 0 starts only from state 10.
  TestMatchMaker m(11);
  m.session.mode = 0;
  m.SetState(6);
  m.Start();
  EXPECT_EQ(m.Task(MM::kStartTask).begins, 0);
  m.SetState(10);
  m.Start();
  EXPECT_EQ(m.Task(MM::kStartTask).begins, 1);
}

// The expected names are in the order of running, which is part of the check: the start and end
// tasks run before the clock, and the clock before the game.
TEST_F(MatchMakerTest, EachStateRunsItsOwnTasks) {
  const std::pair<int32_t, std::vector<std::string>> table[] = {
      {0, {}},
      {1, {"search"}},
      {2, {"create"}},
      {3, {"join"}},
      {4, {"quick"}},
      {5, {"quick"}},
      {6, {"clock", "game"}},
      {7, {"clock", "game"}},
      {8, {}},
      {9, {}},
      {10, {}},
      {11, {"start", "clock"}},
      {12, {"start", "clock"}},
      {13, {"clock", "game"}},
      {14, {"end", "clock"}},
      {15, {"clock", "game"}},
      {16, {"leave"}},
  };
  TestMatchMaker m(11);
  for (int kind = 0; kind < MM::kTaskCount; ++kind) {
    PlainTask& task = m.Task(static_cast<MM::ETask>(kind));
    task.step = nullptr;  // only recorded
    // The core skips idle tasks, so each one is given a step as if it had begun. Otherwise no name
    // would be recorded, whatever the state.
    task.SetStep(3);
  }
  for (const auto& [state, expected] : table) {
    SCOPED_TRACE(state);
    m.SetState(state);
    m.Frame();
    EXPECT_EQ(m.stepped, expected);
    // With the step hooks cleared nothing moves the state, so each row sees only the tasks of its
    // own state.
    EXPECT_EQ(m.GetState(), state);
  }
  // An idle task is not run.
  m.Task(MM::kClockTask).SetStep(NetSessionOperation::kStepIdle);
  // State 6 ran both the clock and the game in the table; with the clock idle only the game is
  // left.
  m.SetState(6);
  m.Frame();
  EXPECT_EQ(m.stepped, (std::vector<std::string>{"game"}));
}

TEST_F(MatchMakerTest, AFailedTaskReportsItsErrorAndTheNextUpdateCleansUp) {
  TestMatchMaker m(11);
  // Only the step is replaced. The begin hook still runs and moves the machine to state 2, from
  // where the failure starts.
  m.Task(MM::kCreateTask).step = [](PlainTask& t) { t.SetFailed(MM::kErrorCreate, 4); };
  m.CreateSession(4);
  EXPECT_TRUE(m.IsHost());
  m.Frame();  // the step fails
  // The failing step changes neither the state nor the owner's record; both wait for the next
  // update.
  EXPECT_EQ(m.GetState(), MM::kCreating);
  m.Frame();  // its Fail runs
  EXPECT_EQ(m.GetState(), MM::kError);
  EXPECT_EQ(m.GetPreviousState(), MM::kCreating);
  EXPECT_EQ(m.Task(MM::kCreateTask).fails, 1);
  EXPECT_FALSE(m.Task(MM::kCreateTask).IsRunning());
  m.Frame();  // the clean-up
  // The failure reaches the owner through OnError alone: there is no line for the error state
  // between the error and state 0.
  EXPECT_EQ(m.owner.calls, (std::vector<std::string>{"state 2", "error 8100005/4", "state 0"}));
  EXPECT_EQ(m.GetState(), MM::kIdle);
  EXPECT_FALSE(m.IsHost());
  EXPECT_FALSE(m.GetLobby().GetSlots().active);

  // Already in the error state only the session's 0x8100003/16 is reported again.
  m.SetState(MM::kError);
  m.EnterErrorState(MM::kErrorJoin, 4);
  m.EnterErrorState(MM::kErrorSession, 16);
  // Three reports came before, and the direct SetState added a fourth, so index 4 is the first
  // that EnterErrorState could have made. The join error left nothing there.
  EXPECT_EQ(Tail(m.owner.calls, 4), (std::vector<std::string>{"error 8100003/16"}));
}

TEST_F(MatchMakerTest, ATransportFailureIsReportedThenCleanedUpOneUpdateLater) {
  TestMatchMaker m(11);
  m.CreateSession(4);
  m.Frame();
  ASSERT_EQ(m.GetState(), MM::kLobby);
  ASSERT_EQ(m.Order(), (std::vector<uint64_t>{11}));
  const size_t before = m.owner.calls.size();
  // Only queued here; the next update takes it. The 3 does not reach the owner, who gets the
  // create error with detail 13.
  m.GetPeer()->QueueTransportFailure(3);
  m.Frame();
  EXPECT_EQ(Tail(m.owner.calls, before), (std::vector<std::string>{"error 8100005/13"}));
  EXPECT_EQ(m.GetState(), MM::kError);
  // Queued while the machine is in the error state, so the same update meets a new failure and the
  // pending clean-up.
  m.GetPeer()->QueueTransportFailure(3);
  m.Frame();
  EXPECT_EQ(Tail(m.owner.calls, before), (std::vector<std::string>{"error 8100005/13", "state 0"}))
      << "a second failure in the error state is not reported";
  EXPECT_TRUE(m.Order().empty());
  EXPECT_FALSE(m.GetPeer()->IsRunning());
}

// A failed session update becomes an error whose detail is the session's status, so status 3 is
// reported as "error 8100003/3". With status 6 or 8 the machine stays in the lobby and the owner
// hears nothing of it.
TEST_F(MatchMakerTest, ASessionFailureIsReportedUnlessItsStatusIsSixOrEight) {
  const std::pair<uint32_t, bool> table[] = {{0, true}, {3, true}, {6, false}, {8, false}};
  for (const auto& [status, reported] : table) {
    SCOPED_TRACE(status);
    TestMatchMaker m(11);
    m.SetState(MM::kLobby);
    m.session.updateResult = -1;
    m.session.status = status;
    m.Frame();
    EXPECT_EQ(m.owner.Called(RecordingOwner::Code("error", MM::kErrorSession, status)), reported);
    EXPECT_EQ(m.GetState(), reported ? MM::kError : MM::kLobby);
  }
}

TEST_F(MatchMakerTest, ALostConnectionEndsTheSessionWithItsDetail) {
  // Declared before the machines, which are given its address, so that it outlives them.
  CZL_Profile profile;
  profile.m_uSignInState = CZL_Profile::kSignedInOnline;
  for (const bool alternative : {false, true}) {
    SCOPED_TRACE(alternative);
    TestMatchMaker m(11);
    ASSERT_EQ(m.SetLocalProfile(&profile), 0);
    m.SetState(MM::kLobby);
    alternative ? m.ReportConnectionLostAlt() : m.ReportConnectionLost();
    // The report only leaves a request. This one update tells the owner and begins the leave, so
    // the state is already leaving afterwards.
    m.Frame();
    EXPECT_TRUE(m.owner.Called(RecordingOwner::Code("kicked", MM::kErrorConnection, alternative ? 25 : 13)));
    EXPECT_EQ(m.GetState(), MM::kLeaving);
    // The leave keeps the state it started from, which the machine's own state no longer shows.
    EXPECT_EQ(m.Task(MM::kLeaveTask).Arguments().stateAtLeave, MM::kLobby);
    // The plain leave cleans up in its tenth run, so as many frames as `leaveFrames` bring it to
    // idle.
    for (int i = 0; i < m.leaveFrames; ++i) m.Frame();
    EXPECT_EQ(m.GetState(), MM::kIdle) << "the leave ran to its end";
    m.Frame();
    EXPECT_EQ(m.Task(MM::kLeaveTask).begins, 1) << "the request is cleared";
  }

  // Without a profile the request is dropped.
  TestMatchMaker plain(12);
  plain.SetState(MM::kLobby);
  plain.ReportConnectionLost();
  // Two frames, to show that the request is dropped and not merely held back for one update.
  plain.Frame();
  plain.Frame();
  EXPECT_EQ(plain.GetState(), MM::kLobby);
  EXPECT_EQ(plain.owner.calls, (std::vector<std::string>{"state 6"}));

  // A join under way fails instead, and reports at its next run.
  TestMatchMaker joiner(13);
  ASSERT_EQ(joiner.SetLocalProfile(&profile), 0);
  // Without its step the join connects nowhere and stays where the test puts it, here at step 5,
  // waiting for the host's answer.
  joiner.Task(MM::kJoinTask).step = nullptr;
  joiner.JoinSession(joiner);
  joiner.Task(MM::kJoinTask).SetStep(5);
  joiner.ReportConnectionLost();
  joiner.Frame();
  EXPECT_EQ(joiner.GetState(), MM::kJoining);
  EXPECT_EQ(joiner.Task(MM::kJoinTask).GetStep(), NetSessionOperation::kStepFailed);
  // The first of these frames runs the task's Fail and reports the error, the second cleans up. No
  // leave is begun and no "kicked" is reported.
  joiner.Frame();
  joiner.Frame();
  EXPECT_EQ(joiner.owner.calls, (std::vector<std::string>{"state 3", "error 8200000/15", "state 0"}));
}

TEST_F(MatchMakerTest, OnlyTheProfileFirstGivenIsTaken) {
  CZL_Profile first;
  CZL_Profile second;
  TestMatchMaker m(11);
  EXPECT_FALSE(m.HasProfile());
  // Null is refused like a wrong profile; it is not a way to clear the one held.
  EXPECT_EQ(m.SetLocalProfile(nullptr), -1);
  EXPECT_EQ(m.SetLocalProfile(&first), 0);
  EXPECT_EQ(m.SetLocalProfile(&first), 0);
  // Neither profile has been filled in, so the refusal rests on which object is given. The
  // service's match-maker further down compares the user instead.
  EXPECT_EQ(m.SetLocalProfile(&second), -1);
  EXPECT_EQ(m.LeaveNow(), 0);
  EXPECT_FALSE(m.HasProfile()) << "leaving at once forgets it";
  EXPECT_EQ(m.SetLocalProfile(&second), 0);
}

TEST_F(MatchMakerTest, SessionIdsAreTheHashOfTheWideNameWithItsTerminator) {
  // Two letters and the terminator are three units of two bytes, hence 6. The length is passed
  // because the text has zeros inside, where a plain string would end.
  EXPECT_EQ(SessionIdFromName(u"Ab"), KIV::Hash64("A\0b\0\0\0", 6)) << "UTF-16 bytes, low byte first";
  EXPECT_EQ(SessionIdFromName(u"pass"), SessionIdFromName(u"pass"));
  EXPECT_NE(SessionIdFromName(u"pass"), SessionIdFromName(u"pasS"));
  TestMatchMaker m(11);
  EXPECT_FALSE(m.HasSessionId());
  m.SetSessionIdFromName(u"pass");
  EXPECT_EQ(m.GetSessionId(), SessionIdFromName(u"pass"));
  m.Leave();
  EXPECT_FALSE(m.HasSessionId()) << "a leave forgets it";
}

TEST_F(MatchMakerTest, EveryWayOfGivingAPasswordNamesTheSameSession) {
  // The creating host types it, a joiner types it on the session list, an invited player's page
  // hands its hash: the host's session id check must see one value.
  TestMatchMaker host(11), joiner(12), invited(13), wrong(14);
  host.SetSessionPassword(u"Gr\u00fcn 7");
  joiner.SetJoinPassword(u"Gr\u00fcn 7");
  const std::u16string typed = u"Gr\u00fcn 7";
  // The length is that of the text without its terminator. The caller does the hashing here, and
  // the result must equal what the two setters above work out for themselves.
  invited.SetSessionPasswordHash(HashWideName(typed.data(), typed.size()));
  // Differs only in the case of its first letter, which is enough for another id.
  wrong.SetJoinPassword(u"gr\u00fcn 7");
  EXPECT_TRUE(host.HasSessionId());
  EXPECT_EQ(joiner.GetSessionId(), host.GetSessionId());
  EXPECT_EQ(invited.GetSessionId(), host.GetSessionId());
  EXPECT_NE(wrong.GetSessionId(), host.GetSessionId());
  EXPECT_NE(host.GetSessionId(), SessionIdFromName(u"Gr\u00fcn 7")) << "a password is seeded, a session name is not";
}

TEST_F(MatchMakerTest, WithoutTasksOperationsAreRefusedAndALeaveClosesAtOnce) {
  // Started before the machine is made, so that its log lines are captured from the beginning. The
  // context must be named here, as it sets the log filter.
  NetTests::LogCapture log("/LIBS/NETWORK/MATCHMAKER");
  // The third argument makes CreateTask return null, so Task() must not be used on this machine.
  TestMatchMaker m(11, u"rider", false);
  m.CreateSession(4);
  EXPECT_EQ(m.GetState(), MM::kIdle);
  EXPECT_FALSE(m.IsHost());
  // The create was refused, so the lobby state has to be set by hand before there is anything to
  // leave.
  m.SetState(MM::kLobby);
  m.Leave();
  m.Frame();
  const std::string text = log.Stop();
  // The state goes from 6 straight to 0: without a leave task there is no state 16 on the way.
  EXPECT_EQ(m.owner.calls, (std::vector<std::string>{"state 6", "state 0"}));
  EXPECT_NE(text.find("create ignored: the match-maker has no create task"), std::string::npos) << text;
  EXPECT_NE(text.find("without a leave task: the session is closed at once"), std::string::npos) << text;
}

// Lobby records played by hand: member n holds player n + 1000.
void AddRemote(TestMatchMaker& m, uint64_t node) {
  // Taken from the lobby's free records and filled by hand, as no connection stands behind it. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  CRN_NetClient* member = m.GetLobby().Members().TakeFree();
  ASSERT_NE(member, nullptr);
  member->SetNodeId(node);
  member->SetPlayerCounts(1, 0);
  member->Player().SetPlayerId(node + 1000);
  ASSERT_TRUE(m.GetLobby().AddMember(member, false));
}

TEST_F(MatchMakerTest, KicksAreTheHostsAndReasonTwoBansTheSmallestIdGoingFirst) {
  TestMatchMaker m(11);
  AddRemote(m, 20);
  // The member exists but this machine has not created a session yet, so the refusal is about the
  // host role and not the id.
  EXPECT_FALSE(m.Kick(1020, 2)) << "only a host kicks";
  EXPECT_TRUE(m.GetBanned().empty());
  m.CreateSession(8);
  m.Frame();
  ASSERT_TRUE(m.IsHost());
  EXPECT_FALSE(m.Kick(1011, 2)) << "not the local player";
  EXPECT_FALSE(m.Kick(4242, 2)) << "nor a stranger";
  // Accepted with another reason: the kick itself succeeds, but the player id is not kept.
  EXPECT_TRUE(m.Kick(1020, 5));
  EXPECT_FALSE(m.IsBanned(1020)) << "only reason 2 bans";

  // Fifty-one players banned from the largest id down: the smallest id held goes when it is full.
  for (uint64_t node = 150; node >= 100; --node) {
    AddRemote(m, node);
    ASSERT_TRUE(m.Kick(node + 1000, 2));
    // A kick leaves the member's record in the lobby. With no connection whose end would remove
    // it, the test does so by hand, and one place serves all the players in turn.
    CNetClientBase* member = m.GetLobby().Members().Find(node);
    ASSERT_NE(member, nullptr);
    m.GetLobby().RemoveMember(member);
    member->Reset();
  }
  EXPECT_EQ(m.GetBanned().size(), MM::kMaxBanned);
  EXPECT_TRUE(m.IsBanned(1100)) << "the last one is in";
  EXPECT_FALSE(m.IsBanned(1101)) << "the smallest before it went";
  EXPECT_TRUE(m.IsBanned(1150)) << "not the oldest";
  m.Leave();
  EXPECT_TRUE(m.GetBanned().empty()) << "a leave empties the list";
}

TEST_F(MatchMakerTest, AHostAndAMemberJoinShareTheLobbyDataStartAndEnd) {
  TestMatchMaker host(11, u"Host");
  TestMatchMaker ana(12, u"Ana");
  host.CreateSession(4);
  Frames({&host, &ana}, 2);
  ASSERT_EQ(host.GetState(), MM::kLobby);
  EXPECT_TRUE(host.IsJoinable());
  EXPECT_EQ(host.GetGameMode(), 7) << "from the create format";
  ana.JoinSession(host);
  // Twelve rounds leave room for the whole exchange: the request, the host's answer, the lobby
  // data and the frames in which the join task acts on each.
  Frames({&host, &ana}, 12);

  EXPECT_EQ(ana.owner.states, (std::vector<int32_t>{3, 6}));
  // Built with the byte length, because the data carries no terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ana.GetLobbyData().GetData()),
                        ana.GetLobbyData().GetByteLength()),
            "grid=22")
      << "what the host's owner wrote for her";
  EXPECT_TRUE(host.owner.Called("lobby data for 1012"));
  EXPECT_TRUE(ana.owner.Called("added 1011"));
  for (TestMatchMaker* m : {&host, &ana}) {
    SCOPED_TRACE(m->id);
    // Both machines list the host first, so the order is the host's and not each machine's own
    // view with itself in front.
    EXPECT_EQ(m->Order(), (std::vector<uint64_t>{11, 12}));
    ASSERT_NE(m->GetHostPlayer(), nullptr);
    EXPECT_EQ(m->GetHostPlayer()->GetPlayerId(), 1011u);
    EXPECT_EQ(m->GetMemberCount(), 2);
    EXPECT_EQ(m->GetRemoteMemberCount(), 1);
  }
  EXPECT_FALSE(ana.IsHost());

  // Loaded: the host's owner hears it.
  ASSERT_TRUE(ana.SendLobbyLoaded());
  Frames({&host, &ana}, 4);
  EXPECT_TRUE(host.owner.Called("ready 1012"));

  // The host starts: both walk the start states to the game.
  host.Start();
  Frames({&host, &ana}, 8);
  // Each machine had two states before the start: 2 and 6 for the host, 3 and 6 for the member.
  // The rest is the start walk, the same for both although only the host called Start.
  EXPECT_EQ(Tail(host.owner.states, 2), (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(Tail(ana.owner.states, 2), (std::vector<int32_t>{11, 12, 13}));
  host.End();
  // Only the host is run from here on, so the end is checked on its side alone.
  Frames({&host}, 2);
  // Two states up to the lobby and three for the start come before, so the end begins at index 5.
  EXPECT_EQ(Tail(host.owner.states, 5), (std::vector<int32_t>{14, 15}));
  // Takes effect in the call itself; no frame is needed before the state is read.
  host.BackToLobby();
  EXPECT_EQ(host.GetState(), MM::kLobby);
}

TEST_F(MatchMakerTest, ThreeMachinesMeetAndTheHostLeavingEndsTheSessionForAll) {
  TestMatchMaker host(11, u"Host");
  TestMatchMaker ana(12, u"Ana");
  TestMatchMaker bo(13, u"Bo");
  host.CreateSession(4);
  Frames({&host, &ana, &bo}, 2);
  ana.JoinSession(host);
  Frames({&host, &ana, &bo}, 12);
  // The second member joins only when the first is settled, which fixes the order 11, 12, 13 that
  // is expected on all three machines.
  bo.JoinSession(host);
  Frames({&host, &ana, &bo}, 12);
  for (TestMatchMaker* m : {&host, &ana, &bo}) {
    SCOPED_TRACE(m->id);
    EXPECT_EQ(m->GetState(), MM::kLobby);
    EXPECT_EQ(m->Order(), (std::vector<uint64_t>{11, 12, 13}));
  }
  EXPECT_TRUE(ana.owner.Called("added 1013")) << "a member hears of the next one";

  // The members close their side once the transport's linger is over (0.7 s of transport time).
  host.Leave();
  // Eighty rounds of 10 ms are 0.8 s, just over the linger. The host's own leave needs only ten of
  // them.
  Frames({&host, &ana, &bo}, 80);
  EXPECT_EQ(Tail(host.owner.states, 2), (std::vector<int32_t>{16, 0}));
  for (TestMatchMaker* m : {&ana, &bo}) {
    SCOPED_TRACE(m->id);
    // The members did not ask to leave, so they hear of a kick, and their own leave then takes
    // them to idle.
    EXPECT_TRUE(m->owner.Called("kicked 8100000/13")) << "the host was lost";
    EXPECT_EQ(m->GetState(), MM::kIdle);
    EXPECT_EQ(m->owner.states.back(), 0);
    EXPECT_TRUE(m->Order().empty());
    EXPECT_EQ(m->GetHostPlayer(), nullptr);
  }
  EXPECT_TRUE(host.Order().empty());
  EXPECT_FALSE(host.IsHost());
}

// Writes each message down as its id, its bytes and the sender, and returns true for handled. Bits
// left over that do not fill a byte are not read.
struct RecordingListener : MessageListenerT<unsigned int> {
  std::vector<std::string> got;
  bool OnMessage(unsigned int id, const BitStream& stream, KIV::uint64 sender) override {
    std::string bytes;
    while (stream.GetRemainingBits() >= 8) bytes.push_back(static_cast<char>(stream.ReadUInt8()));
    got.push_back(std::to_string(id) + " " + bytes + " from " + std::to_string(sender));
    return true;
  }
};

TEST_F(MatchMakerTest, PeersMessagesGoToTheirListenersAndBadOnesAreRefused) {
  TestMatchMaker host(11, u"Host");
  TestMatchMaker ana(12, u"Ana");
  host.CreateSession(4);
  Frames({&host, &ana}, 2);
  ana.JoinSession(host);
  Frames({&host, &ana}, 12);
  ASSERT_EQ(host.Order(), (std::vector<uint64_t>{11, 12}));
  RecordingListener listener;
  // Only message 70 gets a listener, so 71 below has nobody to take it.
  ASSERT_TRUE(listener.RegisterMessage(70, nullptr));

  // Started after the join, so the text holds only what the four messages cause.
  NetTests::LogCapture log("/LIBS/NETWORK/MATCHMAKER,/LIBS/NETWORK/LOBBY");
  // The first byte is the message id and the rest its body. Three rounds follow each send, so a
  // message is dealt with before the next one goes out.
  const auto send = [&](std::initializer_list<uint8_t> bytes) {
    BitStream stream;
    for (uint8_t b : bytes) stream.WriteUInt8(b);
    EXPECT_TRUE(ana.SendToPlayer(1011, stream, 1, 4, 4));
    Frames({&host, &ana}, 3);
  };
  send({70, 'h', 'i'});
  send({71, 'n', 'o'});  // nobody listens
  send({5});             // a member message without its member
  send({7, 1});          // a kick from a member that is not the host
  const std::string text = log.Stop();
  EXPECT_EQ(listener.got, (std::vector<std::string>{"70 hi from 1012"})) << "the bytes after the id, the sender's player";
  // The sender is printed as sixteen hexadecimal digits: 3f4 is 1012. The 2 bytes are 'n' and 'o',
  // so the id is not counted.
  EXPECT_NE(text.find("message 71 of 2 bytes from player 00000000000003f4 refused"), std::string::npos) << text;
  EXPECT_NE(text.find("[/LIBS/NETWORK/LOBBY]"), std::string::npos) << text;
  EXPECT_EQ(host.GetState(), MM::kLobby) << "nothing of that moved the host";
  EXPECT_EQ(host.Order(), (std::vector<uint64_t>{11, 12}));
  // Searching by prefix, as rfind at position 0 matches only the beginning, and reaching the end
  // means that there was no error or kick with any code.
  EXPECT_EQ(host.owner.calls.end(),
            std::find_if(host.owner.calls.begin(), host.owner.calls.end(),
                         [](const std::string& c) { return c.rfind("error", 0) == 0 || c.rfind("kicked", 0) == 0; }));
}

TEST_F(MatchMakerTest, ABannedPlayerIsKickedAndCannotJoinAgain) {
  TestMatchMaker host(11, u"Host");
  TestMatchMaker ana(12, u"Ana");
  host.CreateSession(4);
  Frames({&host, &ana}, 2);
  ana.JoinSession(host);
  Frames({&host, &ana}, 12);
  ASSERT_EQ(ana.GetState(), MM::kLobby);
  ASSERT_TRUE(host.Kick(1012, 2));
  Frames({&host, &ana}, 20);
  // The detail is the reason given to Kick. For this reason the member gets an error, where losing
  // the host gives "kicked".
  EXPECT_TRUE(ana.owner.Called("error 8200000/2")) << "banned";
  EXPECT_EQ(ana.GetState(), MM::kIdle);
  EXPECT_EQ(host.Order(), (std::vector<uint64_t>{11}));

  // The first stay has left its own reports, so the second attempt is compared from this point on.
  const size_t before = ana.owner.calls.size();
  ana.JoinSession(host);
  Frames({&host, &ana}, 20);
  // State 6 is missing: the host turns her away by her player id, 1012, before she ever reaches
  // the lobby.
  EXPECT_EQ(Tail(ana.owner.calls, before), (std::vector<std::string>{"state 3", "error 8200000/15", "state 0"}))
      << "the refusal reaches her without its code over this transport";
  EXPECT_EQ(host.Order(), (std::vector<uint64_t>{11}));
}

// The address leaves the port at zero, so the system picks an unused one and getsockname tells
// which. The socket is closed before returning, so that the back-end peer can bind the port
// itself.
uint16_t FreeUdpPort() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// The online service's match-maker in a folder whose "Data/BackEnd.ini" names a loopback
// punch-through server.
class ServiceMatchMaker : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    // Kept because the ini file is found relative to the current folder, which is changed for the
    // whole process and must be put back.
    m_old = std::filesystem::current_path();
    // The process id keeps test processes that run at the same time out of each other's folders.
    m_dir = std::filesystem::temp_directory_path() / ("zeph_mm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "Data");
    std::filesystem::current_path(m_dir);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the back-end system is created. The server is a member of the fixture and already has
    // its address here.
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nMATCHMAKING_HOST = \nNATPUNCH_HOST = "
                                                   << m_server.Host() << "\nPEER_PORT = " << FreeUdpPort() << "\n";
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "key"));
    // Answers at once that no port could be mapped, so the session never asks a real router.
    CRN_Session::SetPortMapper([](uint16_t, std::string& why) {
      why = "no router in the tests";
      return false;
    });
  }
  // Also runs after a failed ASSERT in SetUp. The current folder is restored before the test
  // folder is removed.
  void TearDown() override {
    CRN_Session::SetPortMapper(nullptr);
    RakNet::CRN_System::Destroy();
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }
  NetTests::PunchthroughServer m_server;
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
};

TEST_F(ServiceMatchMaker, StartsOverTheBackEndAndTakesOnlyAPlayerSignedInOnline) {
  // Declared outside the inner block, so it outlives the match-maker, which in turn is gone before
  // TearDown destroys the back-end system it works over.
  RecordingOwner owner;
  {
    CRN_NetMatchMaker mm;
    const uint64_t guid = RakNet::CRN_System::GetInstance()->GetRakPeer()->GetMyGUID().g;
    EXPECT_NE(guid, 0u);
    EXPECT_EQ(mm.GetOwnGuid(), guid);
    ASSERT_EQ(mm.Init(&owner, 8, 0x10000000), 1);
    ASSERT_NE(mm.GetPeer(), nullptr);
    EXPECT_EQ(mm.GetChannels()[3].defaultPriority, 0u);
    // Real time and real sockets here, not the manual clock: the loop updates until the server has
    // seen a client, for five seconds at most, and the check after it decides.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_server.Clients() == 0 && std::chrono::steady_clock::now() < end) {
      mm.Update(0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(m_server.Clients(), 1u) << "the session keeps the back-end peer at the punch-through server";

    CZL_Profile offline;
    std::snprintf(offline.m_szUserId, sizeof offline.m_szUserId, "rider7");
    offline.m_uSignInState = CZL_Profile::kSignedInLocally;
    EXPECT_EQ(mm.SetLocalProfile(&offline), -1);
    // A copy that differs only in its sign-in state, so the refusal above can have no other cause.
    CZL_Profile online = offline;
    online.m_uSignInState = CZL_Profile::kSignedInOnline;
    ASSERT_EQ(mm.SetLocalProfile(&online), 0);
    EXPECT_EQ(mm.GetLobby().Members().Local().GetNodeId(), guid) << "the machine is its back-end GUID";
    EXPECT_NE(mm.GetLocalPlayer()->GetPlayerId(), KIV::Hash64("rider7")) << "the id is the machine identity's, not the user's";
    EXPECT_EQ(mm.GetPeer()->GetAddressResolver(), &mm.GetResolver()) << "the mesh resolves addresses through the session";
    EXPECT_EQ(std::u16string(mm.GetLocalPlayer()->GetNameView()), u"rider7");
    // Taken although it is signed in only locally: once a player is set, a further profile is
    // compared by its user.
    EXPECT_EQ(mm.SetLocalProfile(&offline), 0) << "the same user";
    CZL_Profile other = online;
    std::snprintf(other.m_szUserId, sizeof other.m_szUserId, "rider8");
    EXPECT_EQ(mm.SetLocalProfile(&other), -1);

    CRN_NetMatchMaker::SessionInfo info;
    // Set to something other than zero, so that the check shows the call clearing it and not a
    // value that was zero from the start.
    info.rowId = 5;
    mm.GetSessionInfo(info);
    EXPECT_EQ(info.rowId, 0u) << "zeros without a session";
    EXPECT_EQ(mm.GetStatsResult(), CRN_NetMatchMaker::kStatsNone);
    mm.Update(0.016f);
    EXPECT_TRUE(owner.calls.empty()) << "nothing to report while idle";
  }
  SUCCEED() << "destroyed with its session and peer";
}

}  // namespace
}  // namespace NET::test
