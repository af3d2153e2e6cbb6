// The lobby countdown, the shared clocks and the synchronised confirmation over two or three
// sessions on the loopback: the countdown reaching every peer, a late joiner brought up to date,
// clients' clocks following the host's, a silent peer kicked, players and the host leaving; and the
// refusal of clock times and confirmations that do not come from where they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "genericlib/events/SynchronizableTimerClock.h"
#include "genericlib/events/TimerClockRegistry.h"
#include "kiv/core/LogContext.h"
#include "online/Stopwatch.h"
#include "online/session/SessionMessages.h"
#include "online/session/SyncKickTask.h"
#include "online/session/TimerClockModule.h"
#include "online/session/TimerModule.h"
#include "online/tests/SessionLoopback.h"

namespace {
namespace timer_tests {

using namespace SessionLoopback;
using ONLINE::SyncKickTask;
using ONLINE::TimerClockModule;
using ONLINE::TimerModule;

// Thirty seconds, so a test that runs 29 s expects about 1000 ms left and one that runs 12.5 s
// expects about 17500. The figures written out in the tests below are derived from this value.
constexpr KIV::uint32 kLobbyTime = 30000;  // ms
// The key every machine gives its own copy of the task. Confirmations carry it, and it is how a
// session finds the task they belong to.
constexpr KIV::uint32 kGoToRaceKey = 2;

// Every machine's session embeds a lobby timer, as the game's session does, with the same lobby time.
class SessionTimerTest : public LoopbackSessionTest {
 protected:
  // The manual clock is switched on before the base fixture builds the sessions, so no part of
  // them sees real time. Host and client exist only after the base SetUp, hence the order of the
  // Equip calls.
  void SetUp() override {
    Stopwatch::UseManualClock(true);
    SessionLoopback::LoopbackSessionTest::SetUp();
    Equip(*host);
    Equip(*client);
  }
  void TearDown() override { Stopwatch::UseManualClock(false); }

  // The peer keeps the embedded module, and the map only borrows the pointer. Every machine gets
  // the same duration because an end time from the host is judged against the receiver's own lobby
  // time.
  void Equip(Peer& peer) {
    TimerModule* timer = peer.Embed<TimerModule>();
    timer->SetDuration(kLobbyTime);
    timers[&peer] = timer;
  }
  Peer& JoinThird() {
    Peer& joining = AddThird();
    // The timer has to be in place before the join, since the welcome stream brings the running
    // countdown with it.
    Equip(joining);
    Join(joining, u"Third Theo");
    return joining;
  }
  // The peer must have been through Equip. For any other peer the map would insert a null pointer
  // and this would dereference it.
  TimerModule& Timer(Peer& peer) { return *timers[&peer]; }

  std::map<Peer*, TimerModule*> timers;
};

TEST_F(SessionTimerTest, TheHostsCountdownReachesEveryPeerAndEndsForAllAtOnce) {
  Join(*client);
  JoinThird();
  Frames(30);
  Timer(*host).Restart();
  EXPECT_TRUE(Timer(*host).IsRunning());
  loop.Pump();
  for (Peer* peer : m_joined) {
    SCOPED_TRACE(peer->Id());
    EXPECT_EQ(Timer(*peer).GetEndTime(), Timer(*host).GetEndTime());
    EXPECT_TRUE(Timer(*peer).IsRunning());
  }
  // Every second of the countdown, every peer shows the same time.
  for (int second = 1; second <= 29; ++second) {
    // The changed flag is cleared before each second, so that finding it set afterwards proves a
    // change within that second and not an earlier one.
    for (Peer* peer : m_joined) Timer(*peer).ClearChanged();
    Seconds(1);
    for (Peer* peer : m_joined) {
      SCOPED_TRACE(second);
      EXPECT_EQ(Timer(*peer).GetRemaining(), Timer(*host).GetRemaining());
      EXPECT_TRUE(Timer(*peer).HasChanged());
      EXPECT_FALSE(Timer(*peer).IsExpired());
    }
  }
  // 30000 - 29 * 1000 = 1000. The 20 ms of leeway is slightly more than one frame.
  EXPECT_NEAR(Timer(*host).GetRemaining(), 1000, 20);
  Seconds(1);
  for (Peer* peer : m_joined) EXPECT_TRUE(Timer(*peer).IsExpired());
  EXPECT_EQ(loop.refused, 0);

  // The host's timer asked to restart without an end time starts again for everybody.
  ONLINE::MsgLobbyTimer again;
  EXPECT_TRUE(Timer(*host).OnLobbyTimer(again));
  loop.Pump();
  // Pumping delivers messages without advancing time, so the restarted countdown must show the
  // full 30000 exactly, with no tolerance.
  for (Peer* peer : m_joined) EXPECT_EQ(Timer(*peer).GetRemaining(), kLobbyTime);
  // The lobby after a race starts without a countdown.
  host->session->ResetLobby();
  EXPECT_FALSE(Timer(*host).IsRunning());
  // An end time of zero stands for "no countdown".
  EXPECT_EQ(Timer(*host).GetEndTime(), 0u);
}

TEST_F(SessionTimerTest, ALateJoinerCountsFromTheHostsTimeAtOnce) {
  Join(*client);
  Timer(*host).Restart();
  Seconds(12.5);
  Peer& late = JoinThird();
  // Read from the welcome stream: no tick needed to show the right time.
  EXPECT_TRUE(Timer(late).IsRunning());
  EXPECT_EQ(Timer(late).GetEndTime(), Timer(*host).GetEndTime());
  EXPECT_EQ(Timer(late).GetRemaining(), Timer(*host).GetRemaining());
  // 30000 - 12500 = 17500 at the moment of joining; ten seconds later the same sum gives 7500.
  EXPECT_NEAR(Timer(late).GetRemaining(), 17500, 20);
  EXPECT_FALSE(Timer(late).IsExpired());
  Seconds(10);
  EXPECT_EQ(Timer(late).GetRemaining(), Timer(*client).GetRemaining());
  EXPECT_NEAR(Timer(late).GetRemaining(), 7500, 20);
}

TEST_F(SessionTimerTest, ALoneHostsCountdownHoldsStill) {
  Timer(*host).Restart();
  Seconds(5);
  // With nobody else in the lobby, five seconds take nothing off the countdown.
  EXPECT_EQ(Timer(*host).GetRemaining(), kLobbyTime);
  Join(*client);
  EXPECT_EQ(Timer(*client).GetEndTime(), Timer(*host).GetEndTime());
}

TEST_F(SessionTimerTest, AJoinerOfALobbyWithoutCountdownWaitsForTheHosts) {
  Join(*client);
  Seconds(3);
  EXPECT_FALSE(Timer(*client).IsRunning());
  // A timer that was not started reports its full duration as remaining, not zero, so waiting
  // cannot be mistaken for expiry.
  EXPECT_EQ(Timer(*client).GetRemaining(), kLobbyTime);
  EXPECT_FALSE(Timer(*client).IsExpired());
  Timer(*host).Restart();
  Seconds(2);
  EXPECT_EQ(Timer(*client).GetRemaining(), Timer(*host).GetRemaining());
  EXPECT_NEAR(Timer(*client).GetRemaining(), kLobbyTime - 2000, 20);
}

TEST_F(SessionTimerTest, TheHostLeavingMidCountdownLeavesTheClientWaitingNotExpired) {
  Join(*client);
  Timer(*host).Restart();
  auto* task = new SyncKickTask(client->session.get());
  task->Init(kGoToRaceKey, 10);
  ASSERT_TRUE(client->session->AddSyncTask(task));
  // The pending list is filled from the players present at this moment, so it comes after the join
  // and after the session has accepted the task.
  task->FillPending(true);
  Seconds(8);
  const KIV::uint32 left = Timer(*client).GetRemaining();
  EXPECT_NEAR(left, 22000, 20);
  client->session->ConfirmSyncTask(kGoToRaceKey);
  Leave(*host);
  client->session->OnMatchMakerError(0x8100002u, 0);
  EXPECT_EQ(client->owner.m_errorCode, ONLINE::kSessionErrorConnection);
  // Thirty seconds outlast both the 22 s left on the countdown and the 2 s left of the task's ten.
  // Had either gone on running on the client, it would have ended by now.
  Seconds(30);
  // Alone now: the countdown holds, the confirmation waits (and is sent to nobody).
  EXPECT_EQ(Timer(*client).GetRemaining(), left);
  EXPECT_FALSE(Timer(*client).IsExpired());
  EXPECT_EQ(task->GetState(), SyncKickTask::kStateRunning);
  EXPECT_TRUE(loop.m_queue.empty());
  // What the gone host still had in flight is not followed.
  ONLINE::MsgLobbyTimer late;
  // One second ahead is a plausible end time for a 30 s lobby, so the refusal below cannot be put
  // down to the value.
  late.m_EndTime = client->matchMaker.m_matchTime + 1000;
  const Bytes bytes = FixedBytes(late);
  // The first byte selects the message and the rest is its payload, hence the pointer moved by one
  // and the size reduced by one.
  EXPECT_FALSE(client->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), kHostId));
  EXPECT_EQ(Timer(*client).GetRemaining(), left);
}

// ---------------------------------------------------------------------------------------------------
// Shared clocks

class SharedClockTest : public SessionTimerTest {
 protected:
  void SetUp() override {
    SessionTimerTest::SetUp();
    hostClocks = host->Embed<TimerClockModule>(true);
    hostClocks->SetClockList(&hostList);
    // Only the host is set to publish here. The client's module is left to receive.
    hostClocks->SetSynchronize(1);
    clientClocks = client->Embed<TimerClockModule>(true);
    clientClocks->SetClockList(&clientList);
    Join(*client);
  }
  // The sessions' clock modules leave their lists as they go, so the sessions go before the lists.
  void TearDown() override {
    // The lists are members of this class and the peers belong to a base, so C++ would destroy the
    // lists first if the peers were left to the destructors. Resetting third does nothing when no
    // third player joined.
    third.reset();
    client.reset();
    host.reset();
    SessionTimerTest::TearDown();
  }
  // The frames, with each machine's clock list advanced after its session, as the application does.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      hostList.Advance(static_cast<float>(KIV::CFrameClock::kFixedStep));
      clientList.Advance(static_cast<float>(KIV::CFrameClock::kFixedStep));
    }
  }

  TimerClockRegistry hostList;
  TimerClockRegistry clientList;
  TimerClockModule* hostClocks = nullptr;
  TimerClockModule* clientClocks = nullptr;
  // Host and client clocks are built from the same id, since a published time names its clock by
  // id alone.
  const CObjectId id{"OnlinePreRaceTimer"};
};

TEST_F(SharedClockTest, AClientsSharedClockFollowsTheHostsAndLocalClocksStayLocal) {
  SynchronizableTimerClock hostClock(id);
  SynchronizableTimerClock clientClock(id);
  SynchronizableTimerClock clientLocal(CObjectId("OnlineLocal"));
  for (SynchronizableTimerClock* clock : {&hostClock, &clientClock}) clock->SetDuration(15000);
  hostClocks->AddSyncClock(&hostClock);
  clientClocks->AddSyncClock(&clientClock);
  // Added a second time on purpose: the duplicate must not count. The list then holds two clocks,
  // the shared and the local one, and the module one shared clock.
  clientClocks->AddSyncClock(&clientClock);
  clientClocks->AddLocalClock(&clientLocal);
  EXPECT_EQ(clientList.Count(), 2);
  EXPECT_EQ(clientClocks->GetSyncClocks().Count(), 1);
  EXPECT_FALSE(clientClocks->AnyClockRunning());
  clientLocal.SetDuration(60000);
  clientLocal.Start();
  EXPECT_EQ(clientClocks->GetRunningClock(), &clientLocal);
  // The host's clock started a second before the client's.
  hostClock.Start();
  Run(60);
  clientClock.Start();
  EXPECT_EQ(clientClocks->GetRunningClock(), &clientClock);  // a shared clock comes first
  Run(30);
  // The head start is 60 frames of 16 whole milliseconds, 960 ms. Only 90 frames have run, about
  // 1.5 s, so the host's two-second publication has not yet evened it out.
  EXPECT_GT(hostClock.GetElapsed() - clientClock.GetElapsed(), 900);
  // Past two seconds the host has published its time, and the client runs on from it.
  Run(60);
  EXPECT_LE(std::abs(hostClock.GetElapsed() - clientClock.GetElapsed()), 20);
  // Whole milliseconds of every frame, its own only.
  EXPECT_EQ(clientLocal.GetElapsed(), 150 * 16);
  // 900 more frames add 14400 ms to the 2400 already counted, which passes the 15000 ms duration,
  // so both clocks must have stopped by themselves.
  Run(15 * 60);
  EXPECT_FALSE(hostClock.IsRunning());
  EXPECT_FALSE(clientClock.IsRunning());
  EXPECT_EQ(loop.refused, 0);
  // Removing the clock from the module takes it out of the client's list too, leaving the local
  // one.
  clientClocks->RemoveSyncClock(&clientClock);
  EXPECT_EQ(clientList.Count(), 1);
  EXPECT_EQ(clientClocks->GetSyncClocks().Count(), 0);
}

TEST_F(SharedClockTest, TheHostPublishesEveryTwoSecondsOnlyClocksWithTimeLeft) {
  SynchronizableTimerClock running(id);
  SynchronizableTimerClock finished(CObjectId("Finished"));
  running.SetDuration(9000);
  hostClocks->AddSyncClock(&running);
  hostClocks->AddSyncClock(&finished);
  // Messages left over from joining would spoil the counts below.
  loop.m_queue.clear();
  hostClocks->Update(0.7f);
  hostClocks->Update(0.7f);
  // Two updates make 1.4 s, short of the two seconds; the third reaches 2.1 s and triggers the
  // publication.
  EXPECT_TRUE(loop.m_queue.empty());
  hostClocks->Update(0.7f);
  // One message for two clocks: the finished one was given no duration and so has no time left.
  // The other was not started, which does not keep it from being published.
  ASSERT_EQ(loop.m_queue.size(), 1u);
  EXPECT_EQ(loop.m_queue.front().bytes[0], ONLINE::kMsgTimerClockSynch);
  // The 100 ms beyond two seconds are dropped, not carried into the next interval.
  EXPECT_EQ(hostClocks->GetAccumulated(), 0u);
  // A client publishes nothing.
  loop.m_queue.clear();
  SynchronizableTimerClock clientClock(id);
  clientClocks->AddSyncClock(&clientClock);
  clientClocks->SetSynchronize(1);
  // Past the interval in a single step and with publishing switched on, so the client's role is
  // what keeps the queue empty.
  clientClocks->Update(2.5f);
  EXPECT_TRUE(loop.m_queue.empty());
}

TEST_F(SharedClockTest, ModuleGoneTheListHoldsNoneOfItsClocks) {
  SynchronizableTimerClock shared(id);
  SynchronizableTimerClock local(CObjectId("Local"));
  SynchronizableTimerClock other(CObjectId("Other"));
  clientList.AddClock(&other);
  clientClocks->AddSyncClock(&shared);
  clientClocks->AddLocalClock(&local);
  ASSERT_EQ(clientList.Count(), 3);
  // The session lets go of the module before the peer's list destroys it, so the session is not
  // left with a pointer to a dead module. After the erase clientClocks dangles and must not be
  // used.
  client->session->RemoveModule(clientClocks);
  client->modules.erase(std::remove_if(client->modules.begin(), client->modules.end(),
                                       [&](const auto& module) { return module.get() == clientClocks; }),
                        client->modules.end());
  ASSERT_EQ(clientList.Count(), 1);
  // The clock added straight to the list is not the module's and has to survive it.
  EXPECT_EQ(clientList[0], &other);
}

// ---------------------------------------------------------------------------------------------------
// Synchronised confirmation

class SyncKickTest : public SessionTimerTest {
 protected:
  void SetUp() override {
    SessionTimerTest::SetUp();
    Join(*client);
    JoinThird();
  }
  // As the game's session starts it on every machine.
  SyncKickTask* Start(Peer& peer, KIV::uint32 seconds = 10) {
    auto* task = new SyncKickTask(peer.session.get());
    task->Init(kGoToRaceKey, seconds);
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and this
    // function has to return the task.
    EXPECT_TRUE(peer.session->AddSyncTask(task));
    task->FillPending(true);
    return task;
  }
  void StartEverywhere() {
    for (Peer* peer : m_joined) tasks[peer] = Start(*peer);
  }
  // Asks the recorded notification and not the task, because a finished task is dropped from its
  // session and its pointer should no longer be relied on.
  bool Finished(Peer& peer) { return peer.recorder.Saw(ONLINE::kNoteSyncTaskFinished, kGoToRaceKey); }

  // Returns a reference to the map's slot, so a test can start the tasks one by one and store them
  // in its own order.
  SyncKickTask*& Task(Peer& peer) { return tasks[&peer]; }
  std::map<Peer*, SyncKickTask*> tasks;
};

TEST_F(SyncKickTest, EveryoneConfirmedTheHostCompletesAtOnceWithoutKicking) {
  StartEverywhere();
  EXPECT_EQ(Task(*host)->GetPending(), (std::vector<KIV::uint64>{kHostId, kClientId, kThirdId}));
  for (Peer* peer : m_joined) peer->session->ConfirmSyncTask(kGoToRaceKey);
  loop.Pump();
  // Read between the pump and the next frame: the confirmations have arrived, but the host
  // completes the task only when it updates.
  EXPECT_TRUE(Task(*host)->GetPending().empty());
  Frames(1);
  for (Peer* peer : m_joined) {
    SCOPED_TRACE(peer->Id());
    EXPECT_TRUE(Finished(*peer));
    // The task leaves the session after the notification, so another frame runs before the lookup.
    Frames(1);
    EXPECT_EQ(peer->session->FindSyncTask(kGoToRaceKey), nullptr);
  }
  EXPECT_TRUE(host->matchMaker.m_kicks.empty());
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(SyncKickTest, APeerThatDoesNotConfirmInTimeIsKicked) {
  StartEverywhere();
  host->session->ConfirmSyncTask(kGoToRaceKey);
  client->session->ConfirmSyncTask(kGoToRaceKey);
  // Just inside the ten-second limit; the 0.2 s further on brings the total to 10.1 and over it.
  Seconds(9.9);
  EXPECT_FALSE(Finished(*host));
  EXPECT_EQ(Task(*host)->GetPending(), (std::vector<KIV::uint64>{kThirdId}));
  EXPECT_TRUE(Task(*client)->IsConfirmed());
  Seconds(0.2);
  // The kick is only recorded here. The third player stays connected until Leave below, which is
  // why the completion can still reach that machine.
  EXPECT_EQ(host->matchMaker.m_kicks, (std::vector<std::pair<KIV::uint64, KIV::uint32>>{{kThirdId, 0}}));
  // The host's completion reached the clients, the silent one too.
  EXPECT_TRUE(Finished(*host));
  EXPECT_TRUE(Finished(*client));
  EXPECT_TRUE(Finished(*third));
  EXPECT_EQ(client->session->FindSyncTask(kGoToRaceKey), nullptr);
  Leave(*third);
  EXPECT_FALSE(host->session->GetPlayerData(kThirdId));
}

TEST_F(SyncKickTest, APlayerLeavingNoLongerHoldsTheTask) {
  StartEverywhere();
  host->session->ConfirmSyncTask(kGoToRaceKey);
  client->session->ConfirmSyncTask(kGoToRaceKey);
  Frames(1);
  EXPECT_FALSE(Finished(*host));
  Leave(*third);
  Frames(2);
  EXPECT_TRUE(Finished(*host));
  EXPECT_TRUE(Finished(*client));
  // The task ended within a few frames because the leaver no longer counted as pending, long
  // before the time limit could have led to a kick.
  EXPECT_TRUE(host->matchMaker.m_kicks.empty());
}

TEST_F(SyncKickTest, AConfirmationTheHostMissedIsSentAgain) {
  // The client confirms before the host has started its own task: the first message finds none.
  Task(*client) = Start(*client);
  Task(*third) = Start(*third);
  client->session->ConfirmSyncTask(kGoToRaceKey);
  third->session->ConfirmSyncTask(kGoToRaceKey);
  Frames(1);
  Task(*host) = Start(*host);
  host->session->ConfirmSyncTask(kGoToRaceKey);
  Seconds(1.5);
  // The host has its own confirmation but still lacks the other two. They come again between 1.5
  // and 2.5 s, well within the ten-second limit.
  EXPECT_FALSE(Finished(*host));
  Seconds(1);
  EXPECT_TRUE(Finished(*host));
  EXPECT_TRUE(Finished(*client));
  EXPECT_TRUE(host->matchMaker.m_kicks.empty());
}

// ---------------------------------------------------------------------------------------------------
// Refusals: what other machines send is checked before it changes a timer, a clock or a task.

TEST_F(SyncKickTest, ForeignClockTimesAndConfirmationsAreRefusedWithALogLine) {
  StartEverywhere();
  Timer(*host).Restart();
  SynchronizableTimerClock clientClock(CObjectId("OnlinePreRaceTimer"));
  TimerClockModule* clocks = client->Embed<TimerClockModule>(true);
  clocks->AddSyncClock(&clientClock);
  clientClock.SetDuration(15000);
  Seconds(3);
  // Reference for every case below: no frames run from here on, so any change of end time, pending
  // list or clock must come from a dispatched message.
  const KIV::uint32 hostEnd = Timer(*host).GetEndTime();
  const KIV::uint32 now = client->matchMaker.m_matchTime;

  // Each of these helpers yields a whole message, type byte first, so a case can alter one field
  // and leave the rest valid.
  auto timer = [](KIV::uint32 end) {
    ONLINE::MsgLobbyTimer record;
    record.m_EndTime = end;
    return FixedBytes(record);
  };
  auto clock = [](KIV::uint32 elapsed, const char* name = "OnlinePreRaceTimer") {
    ONLINE::MsgTimerClockSynch record;
    record.m_ClockId = CObjectId(name).ToUInt64();
    record.m_Elapsed = elapsed;
    return FixedBytes(record);
  };
  // A player id of zero turns the confirmation into the host's completion of the task, which is
  // what the last case sends.
  auto kick = [](KIV::uint64 player, KIV::uint32 key = kGoToRaceKey) {
    ONLINE::MsgSyncKick record;
    record.m_TaskKey = key;
    record.m_PlayerId = player;
    return FixedBytes(record);
  };
  auto cut = [](Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  struct Case {
    const char* name;
    Peer* to;
    Bytes bytes;
    KIV::uint64 sender;
    const char* logged;  // null: dropped quietly
  };
  // Each case breaks one rule. A lobby end may lie about 30000 ms ahead, so now + 90000 is
  // refused; a 15000 ms clock cannot stand at 75000; 0x90000000 is above the largest signed 32-bit
  // value. The zero end time sent to the host would restart the countdown for everybody if a
  // client were obeyed.
  const std::vector<Case> cases = {
      {"lobby timer from a client to the host", host.get(), timer(0), kClientId, "does not host"},
      {"lobby timer from another client", client.get(), timer(now + 1000), kThirdId, "does not host"},
      {"lobby timer ending far after its countdown", client.get(), timer(now + kLobbyTime + 60000), kHostId, "refused"},
      {"lobby timer cut short", client.get(), cut(timer(now + 1000), 6), kHostId, nullptr},
      {"clock time from a client", client.get(), clock(100), kThirdId, "does not host"},
      {"clock time past the clock's range", client.get(), clock(0x90000000u), kHostId, "refused"},
      {"clock time far past the clock's end", client.get(), clock(15000 + 60000), kHostId, "refused"},
      {"clock time of a clock not shared here", client.get(), clock(100, "Other"), kHostId, nullptr},
      {"confirmation naming another player", host.get(), kick(kThirdId), kClientId, "refused"},
      {"confirmation from a player nobody lists", host.get(), kick(0x4000000000000004ull), 0x4000000000000004ull,
       "refused"},
      {"confirmation of a task not held", host.get(), kick(kClientId, 9), kClientId, nullptr},
      {"completion from a client", client.get(), kick(0), kThirdId, "does not host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so that a line logged by an earlier one cannot satisfy the
    // search.
    SessionLogCapture log;
    EXPECT_FALSE(c.to->table.Dispatch(c.bytes[0], c.bytes.data() + 1, static_cast<KIV::uint32>(c.bytes.size() - 1),
                                      c.sender));
    const std::string text = log.Take();
    if (c.logged != nullptr) {
      EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
    // Everything is compared after every case, not just the message's own target, so a refused
    // message that still had a side effect elsewhere is caught and traced to its case.
    for (Peer* peer : m_joined) EXPECT_EQ(Timer(*peer).GetEndTime(), hostEnd);
    EXPECT_EQ(Task(*host)->GetPending(), (std::vector<KIV::uint64>{kHostId, kClientId, kThirdId}));
    EXPECT_EQ(Task(*client)->GetState(), SyncKickTask::kStateRunning);
    EXPECT_EQ(clientClock.GetElapsed(), 0);
  }
  // The host's own, in the lobby only.
  SetState(ONLINE::kMMInGame);
  // The same bytes are sent twice with only the match state changed between them, so the state
  // alone decides between refusal and acceptance.
  const Bytes fine = timer(now + 1000);
  EXPECT_FALSE(client->table.Dispatch(fine[0], fine.data() + 1, static_cast<KIV::uint32>(fine.size() - 1), kHostId));
  SetState(ONLINE::kMMInSession);
  EXPECT_TRUE(client->table.Dispatch(fine[0], fine.data() + 1, static_cast<KIV::uint32>(fine.size() - 1), kHostId));
  // Exactly 1000, without tolerance, as no time has passed since now was read.
  EXPECT_EQ(Timer(*client).GetRemaining(), 1000u);
}

}  // namespace timer_tests
}  // namespace
