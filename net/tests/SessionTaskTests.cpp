// The match-maker's own session tasks over loopback match-makers with a scripted session and
// search: create, search, quick join, join, start, end and leave, their time limits and the
// service's failures; the session clock between members; the address resolver and the identity.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_System.h"
#include "net/session/CRN_Session.h"
#include "net/tests/LoopbackServer.h"
#include "net/tests/PunchthroughServer.h"
#include "raknet/TCPInterface.h"

#include "kiv/core/Hash.h"
#include "net/lobby/CRN_NetClient.h"
#include "net/matchmaker/CRN_NetMatchMaker.h"
#include "net/matchmaker/NATAddressResolver.h"
#include "net/matchmaker/NetTimeTask.h"
#include "net/mesh/PeerMesh.h"
#include "net/tests/LogCapture.h"
#include "net/tests/MatchMakerTestSupport.h"

namespace NET::test {
namespace {

using MM = NetMatchMakerBase;

// A `from` past the end gives an empty vector. Callers pass `size() - 3`, which wraps to a huge
// value when fewer than three states were reported, so such a run ends in a failed comparison and
// not in a read out of bounds.
std::vector<int32_t> Tail(const std::vector<int32_t>& states, size_t from) {
  return from < states.size() ? std::vector<int32_t>(states.begin() + static_cast<long>(from), states.end())
                              : std::vector<int32_t>();
}

// A machine whose session tasks are the match-maker's own.
struct Machine : TestMatchMaker {
  explicit Machine(uint64_t id, const char16_t* name = u"rider") : TestMatchMaker(id, name, true, true, true) {}
  // Joins `host` through a found-session record that the session maps to the host's socket.
  void JoinHost(const TestMatchMaker& host) {
    // The pair is keyed by the address of `record`, so the object registered here has to be the
    // very one handed to Join. A copy would have no endpoint.
    session.endpoints.push_back({&record, host.Endpoint()});
    Join(record);
  }
  // The first number is the count of public slots, the second the slots already filled. It is a
  // member because the session keeps its address while the join runs over many frames.
  ScriptedHost record{4, 1};
};

// Keeps what a finished search reports. It owns the list it is given, so the slot counts are
// copied out before the list is destroyed, and no host pointer may be kept from one call to the
// next.
struct Receiver : CNetSearchCompleteCallback {
  void OnSearchComplete(bool cancelled, int32_t count, CNetHostListBase* hosts) override {
    ++calls;
    wasCancelled = cancelled;
    found = count;
    // `order` describes the latest search alone, while `calls` goes on counting over the life of
    // the receiver.
    order.clear();
    // The list may be null, in which case the order stays empty.
    for (int i = 0; hosts != nullptr && i < hosts->GetCount(); ++i) order.push_back(hosts->GetHost(i)->GetTotalPublic());
    CRN_NetHostList::DestroyWithHosts(hosts);
  }
  int calls = 0;
  bool wasCancelled = false;
  // Starts at -1 so that a search that found nothing (0) can be told from one that never reported.
  int32_t found = -1;
  std::vector<int32_t> order;
};

class SessionTasks : public MatchMakerTest {
 protected:
  // Gives the machines one frame each in the order of the arguments, then moves the shared test
  // clock on by 10 ms. A count of 200 is therefore two seconds of clock time, and a packet sent by
  // a later machine is seen by an earlier one in the next round at the soonest.
  template <typename... M>
  static void Run(int count, M&... machines) {
    for (int i = 0; i < count; ++i) {
      (machines.Frame(), ...);
      Advance(10);
    }
  }
  // Frames of one second each (time limits) for one machine.
  static void Seconds(TestMatchMaker& m, int count) {
    for (int i = 0; i < count; ++i) {
      // The test clock and the frame's own delta move by the same second, so limits counted on
      // either of them run at the same pace.
      Advance(1000);
      m.Frame(1.0f);
    }
  }
};

// Takes one session through its whole life. The steps build on each other: the state lists grow
// from step to step, which is why later checks look at their tails.
TEST_F(SessionTasks, CreateJoinStartEndAndLeaveOverThreeMachines) {
  Machine host(11, u"Host");
  Machine ana(12, u"Ana");
  Machine bo(13, u"Bo");
  host.CreateSession(4);
  Run(3, host, ana, bo);
  // The owner is told of states by number: 2 while the session is being created and 6 once its
  // lobby is open.
  EXPECT_EQ(host.owner.states, (std::vector<int32_t>{2, 6}));
  EXPECT_TRUE(host.IsHost());
  EXPECT_TRUE(host.IsJoinable());
  EXPECT_EQ(host.session.creates, 1);
  EXPECT_EQ(host.GetTask(MM::kCreateTask)->GetName(), "CreateTask");

  // Ana has to be in the lobby before Bo joins, because a later check wants a member who was
  // already there to be told of the new one.
  ana.JoinHost(host);
  Run(20, host, ana, bo);
  bo.JoinHost(host);
  Run(20, host, ana, bo);
  EXPECT_EQ(ana.owner.states, (std::vector<int32_t>{3, 6}));
  // The text is built from pointer and byte length, so it does not depend on a terminating zero in
  // the lobby data.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ana.GetLobbyData().GetData()), ana.GetLobbyData().GetByteLength()),
            "grid=22");
  // The members' view has to match the host's in full: same state, same game mode and the same
  // order, with the host first and the others as they joined.
  for (Machine* m : {&host, &ana, &bo}) {
    SCOPED_TRACE(m->id);
    EXPECT_EQ(m->GetState(), MM::kLobby);
    EXPECT_EQ(m->Order(), (std::vector<uint64_t>{11, 12, 13}));
    EXPECT_EQ(m->GetGameMode(), 7);
  }
  EXPECT_TRUE(ana.owner.Called("added 1013")) << "a member hears of the next one";

  // Only the host calls Start. The other two have to pass through 11, 12 and 13 because of what
  // the host sends them.
  host.Start();
  Run(10, host, ana, bo);
  for (Machine* m : {&host, &ana, &bo}) {
    SCOPED_TRACE(m->id);
    // The last three states are compared because the lists begin differently: 2, 6 on the host and
    // 3, 6 on a member.
    EXPECT_EQ(Tail(m->owner.states, m->owner.states.size() - 3), (std::vector<int32_t>{11, 12, 13}));
  }
  host.End();
  Run(4, host, ana, bo);
  EXPECT_EQ(Tail(host.owner.states, host.owner.states.size() - 2), (std::vector<int32_t>{14, 15}));
  // The return to the lobby is made by each machine for itself, so all three have to call it
  // before the next step.
  host.BackToLobby();
  ana.BackToLobby();
  bo.BackToLobby();

  // A member leaves: the others keep the session without her.
  ana.Leave();
  // Two seconds of clock time let the leave run to its end and let the others notice it. One frame
  // would do only for a machine without a session.
  Run(200, host, ana, bo);
  EXPECT_EQ(Tail(ana.owner.states, ana.owner.states.size() - 2), (std::vector<int32_t>{16, 0}));
  EXPECT_TRUE(ana.Order().empty());
  // The game mode was 7 in the lobby. After the leave it is back at -1, so nothing of the old
  // session shows through.
  EXPECT_EQ(ana.GetGameMode(), -1);
  EXPECT_EQ(ana.session.rowRemovals, 1);
  EXPECT_EQ(host.Order(), (std::vector<uint64_t>{11, 13}));
  EXPECT_EQ(bo.Order(), (std::vector<uint64_t>{11, 13}));
  EXPECT_EQ(host.GetState(), MM::kLobby);

  // The host leaves: the session ends for the last member too.
  host.Leave();
  Run(200, host, ana, bo);
  EXPECT_EQ(host.GetState(), MM::kIdle);
  EXPECT_FALSE(host.IsHost());
  // Bo does not call Leave. Losing the host is what takes Bo out, reported as a kick and followed
  // by the return to idle.
  EXPECT_TRUE(bo.owner.Called("kicked 8100000/13")) << "the host was lost";
  EXPECT_EQ(bo.GetState(), MM::kIdle);
  EXPECT_TRUE(bo.Order().empty());
}

TEST_F(SessionTasks, ALeaveFromIdleCleansUpAtOnceAndReportsIdle) {
  Machine m(11);
  m.Leave();
  // The state changes inside Leave itself, before a frame has run. The clean-up and the report of
  // idle follow in the next frame.
  EXPECT_EQ(m.GetState(), MM::kLeaving);
  m.Frame();
  EXPECT_EQ(m.owner.states, (std::vector<int32_t>{16, 0}));
  EXPECT_FALSE(m.GetTask(MM::kLeaveTask)->IsRunning());
}

TEST_F(SessionTasks, TimeLimitsEndCreateAndJoinWithTheirErrors) {
  {
    SCOPED_TRACE("the service never confirms the row");
    Machine m(11);
    // An unready session holds the task at its waiting step, so the time limit is the only thing
    // that can end it.
    m.session.ready = false;
    m.CreateSession(4);
    Seconds(m, 19);
    EXPECT_EQ(m.GetState(), MM::kCreating) << "19 s are not yet the limit";
    // The limit lies somewhere between 19 and 22 seconds; the test does not fix the exact frame.
    Seconds(m, 3);
    EXPECT_TRUE(m.owner.Called("error 8100005/4")) << testing::PrintToString(m.owner.calls);
    // The error is reported first, and one more frame is granted for the way back to idle.
    Seconds(m, 1);
    EXPECT_EQ(m.GetState(), MM::kIdle);
  }
  {
    SCOPED_TRACE("no NAT path to the host");
    Machine m(12);
    m.session.ready = false;
    // The machine's own socket stands for the host's address, so no second machine is needed. The
    // join is held up before a host could answer, because the session is not ready.
    m.JoinHost(m);
    Seconds(m, 22);
    EXPECT_TRUE(m.owner.Called("error 8100002/4")) << testing::PrintToString(m.owner.calls);
  }
  {
    SCOPED_TRACE("the host never answers the join request");
    Machine m(13);
    m.session.endpoints.push_back({&m.record, UGNetAddress(0, htonl(0x7F000001), htons(9))});
    m.Join(m.record);
    // This join gets two seconds more than the one above, since its limit falls later in the task.
    Seconds(m, 24);
    EXPECT_TRUE(m.owner.Called("error 8200000/4")) << testing::PrintToString(m.owner.calls);
    Seconds(m, 1);
    EXPECT_EQ(m.GetState(), MM::kIdle);
  }
}

TEST_F(SessionTasks, ASessionStatusDuringTheJoinEndsItWithItsDetail) {
  // Pairs a session status with the error it has to cause. Statuses 6 and 8 come back unchanged as
  // the detail after the slash, while 1 is turned into 15.
  const std::pair<uint32_t, const char*> cases[] = {{6, "error 8200000/6"}, {8, "error 8200000/8"}, {1, "error 8200000/15"}};
  for (const auto& [status, expected] : cases) {
    SCOPED_TRACE(status);
    Machine m(11);
    // The join would wait here for its time limit. Three short frames are far from that limit, so
    // the error can only come from the status.
    m.session.ready = false;
    m.session.status = status;
    m.JoinHost(m);
    Run(3, m);
    EXPECT_TRUE(m.owner.Called(expected)) << testing::PrintToString(m.owner.calls);
  }
}

TEST_F(SessionTasks, SearchHandsTheHostsOverInOrderOrFailsOrIsCancelled) {
  // The receiver is shared by the blocks and keeps counting calls, so a block that checks the
  // count has to start with a fresh one.
  Receiver got;
  CRN_NetSessionQueryFormat query;
  {
    Machine m(11);
    // Free slots decide the order, with at least one slot taken as filled: 8 - 1 = 7, then 6 - 1 =
    // 5 although the row says 0, then 4 - 3 = 1. That gives 8, 6, 4.
    m.search.hosts = {{4, 3}, {8, 1}, {6, 0}};
    m.Search(&query, 10, &got);
    Run(3, m);
    EXPECT_EQ(m.owner.states, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(got.found, 3);
    EXPECT_EQ(got.order, (std::vector<int32_t>{8, 6, 4})) << "most free public slots first; a host fills one at least";
  }
  {
    Machine m(12);
    m.search.silent = true;
    m.Search(&query, 10, &got);
    // The clock is not advanced here, so the limit is reached by the frames' deltas alone. Thirty
    // frames count as 29 seconds because the first one only starts the search.
    for (int i = 0; i < 30; ++i) m.Frame(1.0f);
    EXPECT_EQ(m.GetState(), MM::kSearching) << "29 s are not yet the limit";
    m.Frame(1.0f);
    m.Frame(1.0f);
    EXPECT_TRUE(m.owner.Called("error 8100006/2")) << testing::PrintToString(m.owner.calls);
    EXPECT_EQ(m.search.cancels, 2) << "cancelled at the limit and at the failure";
  }
  {
    Machine m(13);
    // A search that cannot even be started ends in the same error as one that runs out of time,
    // but within two frames.
    m.search.refuse = true;
    m.Search(&query, 10, &got);
    Run(2, m);
    EXPECT_TRUE(m.owner.Called("error 8100006/2"));
    // A null query is accepted by the call and fails afterwards as a search, so the caller hears
    // of it through the owner like of other failures.
    Machine n(14);
    n.Search(nullptr, 10, &got);
    Run(2, n);
    EXPECT_TRUE(n.owner.Called("error 8100006/2")) << "no query";
  }
  {
    Machine m(15);
    m.search.silent = true;
    // Starts the counters again, so that the single call expected below belongs to the cancelled
    // search.
    got = Receiver();
    m.Search(&query, 10, &got);
    Run(2, m);
    // A cancelled search still reports to the receiver, once and marked as cancelled. Code that
    // waits for the callback is therefore not left hanging.
    m.CancelSearch();
    Run(2, m);
    EXPECT_EQ(got.calls, 1);
    EXPECT_TRUE(got.wasCancelled);
    EXPECT_EQ(m.GetState(), MM::kIdle);
  }
}

TEST_F(SessionTasks, QuickJoinTriesTheHostsInOrderUntilOneAccepts) {
  Machine good(21, u"Good");
  Machine fullA(22, u"FullA");
  Machine fullB(23, u"FullB");
  Machine ana(12, u"Ana");
  good.CreateSession(4);
  // A session of one slot is full with its host alone, so it has to turn Ana away.
  fullA.CreateSession(1);
  fullB.CreateSession(1);
  Run(3, good, fullA, fullB, ana);
  // Found in this order; the default order tries (8,1) then (6,1) then (4,3).
  ana.search.hosts = {{4, 3}, {8, 1}, {6, 1}};
  // Matched to `search.hosts` by index: Good is the row (4,3), FullA (8,1) and FullB (6,1).
  // Changing one list means changing the other.
  const Machine* hosts[] = {&good, &fullA, &fullB};
  // The records exist only once the search has made them, so their addresses are mapped to sockets
  // in this callback. Without the mapping Ana would have no endpoint for a candidate.
  ana.search.made = [&](const ScriptedHost& host, size_t i) { ana.session.endpoints.push_back({&host, hosts[i]->Endpoint()}); };
  CRN_NetSessionQueryFormat query;
  ana.QuickJoin(&query, nullptr);
  std::vector<int32_t> tried;
  for (int i = 0; i < 400 && ana.GetState() != MM::kLobby && ana.GetState() != MM::kError; ++i) {
    // The quick join stops in front of a candidate until QuickJoinProceed is called. The pause is
    // used to note which host comes next.
    if (ana.IsQuickJoinWaiting() && ana.GetQuickJoinCandidate() != nullptr) {
      tried.push_back(ana.GetQuickJoinCandidate()->GetTotalPublic());
      ana.QuickJoinProceed();
    }
    Run(1, good, fullA, fullB, ana);
  }
  // Ana may reach her lobby before the host has finished its side. A few more frames let both
  // member lists settle.
  Run(5, good, fullA, fullB, ana);
  EXPECT_EQ(tried, (std::vector<int32_t>{8, 6, 4}));
  EXPECT_EQ(ana.GetState(), MM::kLobby) << testing::PrintToString(ana.owner.calls);
  EXPECT_EQ(ana.Order(), (std::vector<uint64_t>{21, 12}));
  EXPECT_EQ(good.Order(), (std::vector<uint64_t>{21, 12}));
  // The refused join must leave no trace in the member list of the full host.
  EXPECT_EQ(fullA.Order(), (std::vector<uint64_t>{22}));
  EXPECT_FALSE(ana.IsHost());
}

TEST_F(SessionTasks, QuickJoinWithNothingToJoinCreatesOrFails) {
  // The three switches go to the scripted search, and `createAllowed` picks the call. A null
  // `error` means that no error is checked for.
  struct Case {
    const char* name;
    bool refuse, fail, silent, createAllowed;
    std::vector<int32_t> states;
    const char* error;
  };
  // Without leave to create, the states are 4 and then 0. With it, they are 4, 5 and 6. A refused
  // search keeps its own error 8100006, while a failed, empty or unanswered one becomes 8200001.
  const Case cases[] = {
      {"no row, no create", false, false, false, false, {4, 0}, "error 8200001/1"},
      {"search failed, no create", false, true, false, false, {4, 0}, "error 8200001/1"},
      {"search refused, no create", true, false, false, false, {4, 0}, "error 8100006/1"},
      {"no answer in 10 s, no create", false, false, true, false, {4, 0}, "error 8200001/1"},
      {"no row, create", false, false, false, true, {4, 5, 6}, nullptr},
      {"search refused, create", true, false, false, true, {4, 5, 6}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m(11);
    m.search.refuse = c.refuse;
    m.search.fail = c.fail;
    m.search.silent = c.silent;
    CRN_NetSessionQueryFormat query;
    m.format.m_totalPublic = 6;
    if (c.createAllowed) {
      m.QuickJoinOrCreate(&query, nullptr, &m.format);
    } else {
      m.QuickJoin(&query, nullptr);
    }
    // Fifteen frames of one second outlast the 10 s that an unanswered search is given and leave
    // some for the steps after it.
    for (int i = 0; i < 15; ++i) {
      // Proceeding is limited to the create step, the one pause these cases can reach, as none of
      // them has a host to try.
      if (m.IsQuickJoinAtCreate() && m.IsQuickJoinWaiting()) m.QuickJoinProceed();
      m.Frame(1.0f);
    }
    EXPECT_EQ(m.owner.states, c.states) << testing::PrintToString(m.owner.calls);
    if (c.error != nullptr) {
      EXPECT_TRUE(m.owner.Called(c.error)) << testing::PrintToString(m.owner.calls);
    }
    if (c.createAllowed) {
      // With no host found, the machine ends as the host of its own open session and its sole
      // member.
      EXPECT_TRUE(m.IsHost());
      EXPECT_TRUE(m.IsJoinable());
      EXPECT_EQ(m.Order(), (std::vector<uint64_t>{11}));
    }
  }
}

TEST_F(SessionTasks, AQuickJoinStartedWhileLeavingFinishesTheLeaveFirst) {
  Machine m(11);
  m.CreateSession(4);
  Run(3, m);
  m.Leave();
  ASSERT_EQ(m.GetState(), MM::kLeaving);
  CRN_NetSessionQueryFormat query;
  // The call arrives in the middle of the leave. It has to be taken up but must not cut the leave
  // short, or the old session's row would stay behind.
  m.QuickJoinOrCreate(&query, nullptr, &m.format);
  for (int i = 0; i < 200 && m.GetState() != MM::kLobby; ++i) {
    if (m.IsQuickJoinWaiting()) m.QuickJoinProceed();
    Run(1, m);
  }
  EXPECT_EQ(m.GetState(), MM::kLobby) << testing::PrintToString(m.owner.calls);
  EXPECT_EQ(m.session.rowRemovals, 1) << "the leave ran to its end";
  // The search starts once. It is neither lost by waiting for the leave nor started a second time
  // after it.
  EXPECT_EQ(m.search.searches, 1);
}

// --- The session clock ---

TEST_F(SessionTasks, TheMembersClockConvergesOnTheHostsAndSlowsItsRequests) {
  Machine host(11, u"Host");
  Advance(3000);  // the member's clock starts three seconds later
  Machine ana(12, u"Ana");
  host.CreateSession(4);
  Run(3, host, ana);
  // Not even the host counts as synced at the start. It takes an interval of its own clock, which
  // the 60 rounds below (600 ms) cover.
  EXPECT_FALSE(host.IsClockSynced());
  Run(60, host, ana);
  EXPECT_TRUE(host.IsClockSynced()) << "the host is its own reference after one interval";
  ana.JoinHost(host);
  Run(20, host, ana);
  ASSERT_EQ(ana.GetState(), MM::kLobby);
  // Being in the lobby is not enough: the member needs replies from the host before its clock
  // counts as synced.
  EXPECT_FALSE(ana.IsClockSynced());
  Run(400, host, ana);
  EXPECT_TRUE(ana.IsClockSynced());
  // The tolerance of 20 ms is two rounds of 10 ms, the steps in which time moves in this test.
  EXPECT_LE(std::llabs(ana.GetSyncedTime() - host.GetLocalTime()), 20) << ana.GetSyncedTime() << " " << host.GetLocalTime();
  // Guards the check above. If both local clocks had started together, the times would agree
  // without any correction.
  EXPECT_GE(host.GetLocalTime() - ana.GetLocalTime(), 2900) << "the local clocks differ by about three seconds";
  EXPECT_EQ(ana.GetClock()->GetInterval(), NetTimeTask::kSlowInterval) << "a steady estimate asks rarely";

  // A restart asks again at once and keeps the estimate.
  const int64_t offset = ana.GetClock()->GetPublishedOffset();
  ana.ResetClock();
  EXPECT_FALSE(ana.IsClockSynced());
  EXPECT_EQ(ana.GetClock()->GetPublishedOffset(), offset);
  Run(200, host, ana);
  EXPECT_TRUE(ana.IsClockSynced());
  EXPECT_LE(std::llabs(ana.GetSyncedTime() - host.GetLocalTime()), 20);
}

TEST_F(SessionTasks, ClockRepliesThatAnswerNoRequestAreDropped) {
  NetTests::LogCapture log("/LIBS/NETWORK/MATCHMAKER");
  Machine m(11);
  NetTimeTask& clock = *m.GetClock();
  CNetPlayerBase sender;
  // Bytes 4 to 7 hold the request's sequence number, lowest byte first, so this reply names 0x55.
  // The machine has run no frame and has asked nothing, hence no request can match.
  const uint8_t unknown[16] = {21, 0, 0, 0, 0x55, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  // Here the number is 0xFAFAFAFA. It must not be matched with a slot that holds no request.
  const uint8_t freeSlot[16] = {21, 0, 0, 0, 0xFA, 0xFA, 0xFA, 0xFA, 1, 0, 0, 0, 2, 0, 0, 0};
  // Five bytes end inside the sequence number, so the length has to be checked before a field is
  // read.
  const uint8_t shortReply[5] = {21, 0, 0, 0, 0};
  // The first element spells out its type. The bare braces after it could not be deduced without
  // that.
  for (const auto& [bytes, count] : {std::pair<const uint8_t*, uint32_t>{unknown, 16}, {freeSlot, 16}, {shortReply, 5}}) {
    clock.OnClockMessage(sender, bytes, count);
  }
  EXPECT_EQ(clock.GetSampleCount(), 0);
  EXPECT_FALSE(clock.IsSynced());
  EXPECT_NE(log.Stop().find("time reply of 5 bytes refused"), std::string::npos);
}

TEST_F(SessionTasks, ClockRepliesFromAMemberThatDoesNotHostMoveNoClock) {
  NetTests::LogCapture log("/LIBS/NETWORK/MATCHMAKER");
  Machine host(11, u"Host");
  Machine ana(12, u"Ana");
  Machine bo(13, u"Bo");
  host.CreateSession(4);
  Run(60, host, ana, bo);
  ana.JoinHost(host);
  Run(20, host, ana, bo);
  bo.JoinHost(host);
  Run(40, host, ana, bo);
  // Both have to be in the lobby, otherwise Bo would have no record of Ana to send to and the
  // checks below would show nothing.
  ASSERT_EQ(ana.GetState(), MM::kLobby);
  ASSERT_EQ(bo.GetState(), MM::kLobby);
  std::vector<CNetPlayerBase*> players;
  bo.CopyPlayers(players);
  CNetPlayerBase* toAna = nullptr;
  for (CNetPlayerBase* player : players) {
    // Picks Bo's record of Ana by her node id, 12. A player may have no owner yet, hence the null
    // check.
    if (player->GetOwner() != nullptr && player->GetOwner()->GetNodeId() == 12) toAna = player;
  }
  ASSERT_NE(toAna, nullptr);
  // Bo answers every request Ana may have outstanding, claiming a host clock an hour ahead over a
  // short round trip, while Ana's clock starts over (and asks often).
  ana.ResetClock();
  // The largest error seen in any frame. A wrong offset that is corrected later would pass a check
  // made only at the end.
  int64_t worst = 0;
  for (int frame = 0; frame < 400; ++frame) {
    // Covers the sequence numbers 0 to 63 in each round, so Bo need not know which request is
    // open.
    for (uint32_t sequence = 0; sequence < 64; ++sequence) {
      uint8_t reply[16] = {21, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        reply[4 + i] = static_cast<uint8_t>(sequence >> (8 * i));
        // Lowest byte first, bytes 8 to 11 return Ana's own time of 20 ms ago, a believable short
        // round trip, and bytes 12 to 15 give the host's time plus 3,600,000 ms.
        reply[8 + i] = static_cast<uint8_t>((ana.GetLocalTime() - 20u) >> (8 * i));
        reply[12 + i] = static_cast<uint8_t>((host.GetLocalTime() + 3600000u) >> (8 * i));
      }
      BitStream stream;
      stream.WriteBytes(reply, sizeof reply);
      // Uses the clock task's own channel, priority and mode, so the message reaches Ana's clock
      // the way a real reply does and is turned down for its sender alone.
      bo.SendToPlayerRecord(toAna, stream, NetTimeTask::kChannel, NetTimeTask::kPriority, NetTimeTask::kSendMode);
    }
    Run(1, host, ana, bo);
    // Without a sample there is no measured offset to judge yet.
    if (ana.GetClock()->GetSampleCount() == 0) continue;
    // Both times are made signed before the subtraction, because Ana's clock may be behind the
    // host's. The two clocks start together here, so one accepted answer from Bo would show as an
    // error of about an hour.
    const int64_t trueOffset = static_cast<int64_t>(ana.GetLocalTime()) - static_cast<int64_t>(host.GetLocalTime());
    worst = std::max<int64_t>(worst, std::llabs(ana.GetClock()->GetMeasuredOffset() - trueOffset));
  }
  EXPECT_LE(worst, 40) << "no forged answer was taken, not even for a while";
  EXPECT_TRUE(ana.IsClockSynced()) << "the host's own replies still count";
  EXPECT_LE(std::llabs(ana.GetSyncedTime() - host.GetLocalTime()), 20) << ana.GetSyncedTime() << " " << host.GetLocalTime();
  EXPECT_NE(log.Stop().find("time reply refused: it does not come from the host"), std::string::npos);
}

// --- The address resolver and the identity ---

TEST_F(SessionTasks, TokensFollowTheSharedGenerator) {
  NATAddressResolver a(nullptr);
  NATAddressResolver b(nullptr);
  // The seed is shared by the resolvers and not held in one of them. Fixing it to 1 makes the
  // numbers below repeatable.
  NATAddressResolver::SeedTokens(1);
  KIV::uint32 token = 0;
  EXPECT_EQ(a.NewToken(token), 408344269u);
  EXPECT_EQ(token, 408344269u);
  EXPECT_EQ(b.NewToken(token), 366231752u) << "the second resolver goes on with the same sequence";
  EXPECT_EQ(a.NewToken(token), 379160413u);
  // NextToken takes its state as an argument, so this call does not move the shared sequence on.
  EXPECT_EQ(NATAddressResolver::NextToken(0x7FFFFFFF), 1739122841u) << "the largest state stays in range";
}

TEST_F(SessionTasks, ResolveAnswersOnlyForActiveMembersOnceTheirAddressIsKnown) {
  Machine m(11);
  NATAddressResolver resolver(nullptr);
  NegotiationRecord record(nullptr, NegotiationRecord::kResolving, 20, false);
  UGNetAddress address;
  EXPECT_EQ(resolver.Resolve(&record, 1, true, address), INATAddressResolver::kImpossible) << "no match-maker";
  resolver.SetMatchMaker(&m);
  EXPECT_EQ(resolver.Resolve(&record, 1, true, address), INATAddressResolver::kImpossible) << "no such member";
  CRN_NetClient* member = m.GetLobby().Members().TakeFree();
  ASSERT_NE(member, nullptr);
  // The node id has to equal the 20 in the negotiation record, as Resolve finds the member through
  // it.
  member->SetNodeId(20);
  member->SetPlayerCounts(1, 0);
  ASSERT_TRUE(m.GetLobby().AddMember(member, false));
  // A known member without an address gives kNotYet, which invites another try, while kImpossible
  // above does not.
  EXPECT_EQ(resolver.Resolve(&record, 1, true, address), INATAddressResolver::kNotYet);
  member->SetResolvedAddress(UGNetAddress(20, 0x0100007F, 0x3930));
  ASSERT_EQ(resolver.Resolve(&record, 1, true, address), INATAddressResolver::kResolved);
  EXPECT_EQ(address.m_id, 20u);
  EXPECT_EQ(address.m_address, 0x0100007Fu);
  EXPECT_EQ(address.m_port, 0x3930);
  EXPECT_FALSE(resolver.GetOwnAddress(address));
}

TEST(LocalIdentity, IsTheAdapterAddressAndTheRandomNumbersHash) {
  const uint8_t adapter[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  // The six bytes become upper-case hex without separators, then an underscore, then the hash of
  // the number's decimal text and not of its binary value.
  EXPECT_EQ(CRN_NetMatchMaker::IdentityText(adapter, 1234),
            "001A2B3C4D5E_" + std::to_string(KIV::Hash64("1234")));
  EXPECT_EQ(CRN_NetMatchMaker::IdentityText(nullptr, -77), "77") << "without an adapter, the number alone";
  // The magnitude of INT32_MIN does not fit an int32_t, so the sign has to be dropped in a wider
  // type.
  EXPECT_EQ(CRN_NetMatchMaker::IdentityText(nullptr, INT32_MIN), "2147483648");
}

// Two programs of one machine share its adapter: signed in within the same second, they still draw
// different numbers, and a program draws the same one again only for the same second.
TEST(LocalIdentity, TwoProgramsOfOneSecondDrawDifferentNumbers) {
  const int64_t second = 1767225600;
  EXPECT_NE(CRN_NetMatchMaker::IdentityNumber(second, 4100), CRN_NetMatchMaker::IdentityNumber(second, 4101));
  EXPECT_NE(CRN_NetMatchMaker::IdentityNumber(second, 4100), CRN_NetMatchMaker::IdentityNumber(second + 1, 4100));
  EXPECT_EQ(CRN_NetMatchMaker::IdentityNumber(second, 4100), CRN_NetMatchMaker::IdentityNumber(second, 4100));
  // The number must not be negative whatever the process id, since the identity text drops the
  // sign and two numbers could otherwise give one text.
  for (uint32_t process : {0u, 1u, 0xFFFFFFFFu}) EXPECT_GE(CRN_NetMatchMaker::IdentityNumber(second, process), 0);
}

// The online service's match-maker in a folder whose "Data/BackEnd.ini" names the loopback HTTP
// server as the match-making host and the loopback punch-through server: its own tasks search the
// service for real.
class ServiceSessionTasks : public ::testing::Test {
 protected:
  // The ini file is looked up by a relative path, so the test moves into a folder of its own. The
  // process id in the folder's name keeps test programs that run side by side apart.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() / ("zeph_stask_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "Data");
    std::filesystem::current_path(m_dir);
    // Replaces the search for a router with an immediate refusal, so the tests neither wait for
    // one nor change it.
    CRN_Session::SetPortMapper([](uint16_t, std::string& why) {
      why = "no router in the tests";
      return false;
    });
  }
  // The working directory is restored before the folder is removed, so the program is not left
  // standing in a deleted directory.
  void TearDown() override {
    CRN_Session::SetPortMapper(nullptr);
    RakNet::CRN_System::Destroy();
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }
  void UseHost(const std::string& host) {
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before CRN_System is created below.
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nMATCHMAKING_HOST = " << host
                                                   << "\nNATPUNCH_HOST = " << m_punch.Host() << "\n";
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "key"));
    RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET);
  }
  // Updates every 5 ms until `done` or 5 s of wall time.
  static void UpdateUntil(CRN_NetMatchMaker& mm, const std::function<bool()>& done) {
    // Wall time is used because the replies travel over real sockets. Running out of time is not
    // reported here; the caller's checks then fail.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      mm.Update(0.005f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  static LoopbackServer::Answer Rows(const std::string& body) {
    return NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  NetTests::PunchthroughServer m_punch;
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
};

TEST_F(ServiceSessionTasks, TheServicesRowsReachTheReceiverInTheDefaultOrder) {
  // The rows carry no filled count, so the order follows from the totals: 4, 8, 6 has to arrive as
  // 8, 6, 4.
  LoopbackServer server(Rows("{\"GET\":[{\"__rowId\":1,\"TOTALPUBLIC\":4},{\"__rowId\":2,\"TOTALPUBLIC\":8},"
                             "{\"__rowId\":3,\"TOTALPUBLIC\":6}]}"));
  UseHost(server.Host());
  RecordingOwner owner;
  CRN_NetMatchMaker mm;
  ASSERT_EQ(mm.Init(&owner, 8, 0x10000000), 1);
  Receiver got;
  CRN_NetSessionQueryFormat query;
  mm.Search(&query, 20, &got);
  UpdateUntil(mm, [&] { return got.calls > 0; });
  EXPECT_EQ(got.calls, 1);
  EXPECT_FALSE(got.wasCancelled);
  EXPECT_EQ(got.order, (std::vector<int32_t>{8, 6, 4}));
  EXPECT_EQ(owner.states, (std::vector<int32_t>{1, 0}));
  ASSERT_EQ(server.Requests().size(), 1u);
  // `rfind` with position 0 tests the beginning of the text only. The limit of 20 given to Search
  // shows up as the results hint.
  EXPECT_EQ(server.Requests()[0].rfind("GET /testServer?__gameId=Trelmo&_minResultsHint=20", 0), 0u);
}

TEST_F(ServiceSessionTasks, AFailingServiceReplyEndsTheSearchAndTheQuickJoinWithTheirErrors) {
  // The body would pass for an empty result, so it is the status 500 alone that has to fail the
  // search.
  LoopbackServer server(NetTests::Reply("HTTP/1.1 500 Oops\r\nContent-Length: 9\r\n\r\n{\"GET\":[]}"));
  UseHost(server.Host());
  RecordingOwner owner;
  CRN_NetMatchMaker mm;
  ASSERT_EQ(mm.Init(&owner, 8, 0x10000000), 1);
  Receiver got;
  CRN_NetSessionQueryFormat query;
  mm.Search(&query, 20, &got);
  UpdateUntil(mm, [&] { return owner.Called("state 0"); });
  EXPECT_TRUE(owner.Called("error 8100006/2")) << testing::PrintToString(owner.calls);
  EXPECT_EQ(got.calls, 0) << "a failed search hands nothing over";
  EXPECT_EQ(mm.GetState(), MM::kIdle);

  // Without this the "state 0" of the search would still be in the list and end the next wait at
  // once.
  owner.calls.clear();
  mm.QuickJoin(&query, nullptr);
  UpdateUntil(mm, [&] { return owner.Called("state 0"); });
  // The same reply ends a quick join in another error than a plain search, 8200001 instead of
  // 8100006, because for it a failed search means that there is nothing to join.
  EXPECT_TRUE(owner.Called("error 8200001/1")) << testing::PrintToString(owner.calls);
  EXPECT_EQ(mm.GetState(), MM::kIdle);
  // One request for each of the two calls: a failed search is not repeated.
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace NET::test
