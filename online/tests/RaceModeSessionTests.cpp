// The race modes' session modules over loopback sessions of the game: the players kept in the
// configuration, the host's race setup and results reaching every peer, a client in the wrong step
// leaving, and what is refused from other machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/events/Subscriber.h"
#include "online/Stopwatch.h"
#include "online/session/ChampionshipSessionModule.h"
#include "online/session/OnlineSession.h"
#include "online/session/QuickRaceSessionModule.h"
#include "online/session/SprintSeasonSessionModule.h"
#include "online/tests/FakeGameModeConf.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::RaceModeSessionModule;

// One machine of the game with a race mode's module over its configuration.
struct ModePeer : BasicPeer<ONLINE::OnlineSession> {
  using BasicPeer::BasicPeer;
  // Builds the module over this peer's own configuration, keeps it as the common base for the
  // tests and returns the concrete type. The tests call it before Join, so that the module is
  // there when players arrive.
  template <class Module>
  Module* UseMode() {
    auto* made = Embed<Module>(&conf);
    mode = made;
    return made;
  }
  FakeGameModeConf conf;
  // Null until UseMode has run.
  RaceModeSessionModule* mode = nullptr;
};

// All three events go into one list, so a test can check their order as well as their number.
class ModeJoinLog : public ONLINE::IPlayerJoinObserver {
 public:
  void OnPlayerJoined(KIV::uint64 id) override { events.push_back("joined " + std::to_string(id)); }
  void OnPlayerLeaving(KIV::uint64 id) override { events.push_back("leaving " + std::to_string(id)); }
  void OnPlayerLeft(KIV::uint64 id) override { events.push_back("left " + std::to_string(id)); }
  std::vector<std::string> events;
};

// Writes a race setup by hand: id (1 byte), step (8), count (4), 16 bytes per participant, start
// time (4). One key gives 1 + 8 + 4 + 16 + 4 = 33 bytes. Tests cut or change the result at these
// offsets.
Bytes SetupBytes(KIV::uint64 step, const std::vector<KIV::uint64>& keys, KIV::uint32 start) {
  NET::BitStream stream;
  stream.WriteUInt8(ONLINE::kMsgRaceSetup);
  stream.WriteUInt64(step);
  stream.WriteUInt32(static_cast<KIV::uint32>(keys.size()));
  for (KIV::uint64 key : keys) {
    // A single key is widened to the two 64-bit numbers that the message carries for a
    // participant.
    const ParticipantId id(key);
    stream.WriteUInt64(id.GetId().ToUInt64());
    stream.WriteUInt64(id.GetGuid());
  }
  stream.WriteUInt32(start);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

class RaceModeTest : public BasicLoopbackTest<ModePeer> {
 protected:
  // Dispatches straight to the peer's message table, past the loopback queue, so a test can name
  // any sender and see at once whether the message was accepted. The bytes must hold at least the
  // id, which is split off as the table's key; an id alone arrives with length 0.
  bool Deliver(ModePeer& to, KIV::uint64 from, const Bytes& bytes) {
    return to.table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), from);
  }
  // Host, client and third, each with the module of the mode.
  template <class Module>
  void ThreeOf() {
    // The modules are in place on all three machines before the first join, so none of them misses
    // a player.
    host->UseMode<Module>();
    client->UseMode<Module>();
    AddThird().template UseMode<Module>();
    Join(*client);
    Join(*third, u"Third Theo");
  }
  // The steps as plain 64-bit numbers, the form in which a setup carries them.
  const KIV::uint64 raceStep = RaceModeSessionModule::s_RaceStep.ToUInt64();
  const KIV::uint64 qualifyingStep = RaceModeSessionModule::s_QualifyingStep.ToUInt64();
};

TEST_F(RaceModeTest, PlayersJoiningAndLeavingReachTheConfigurationAndTheObservers) {
  host->UseMode<ONLINE::QuickRaceSessionModule>();
  client->UseMode<ONLINE::QuickRaceSessionModule>();
  ModeJoinLog log;
  // Declared after the log it points to, so it is destroyed first and the log outlives it.
  SubscriberHelper<ONLINE::IPlayerJoinObserver> subscription(&log);
  ASSERT_TRUE(host->mode->AddSubscriber(subscription));
  Join(*client);
  // Each machine enters every player once his data arrives; the joiner's own participant is the
  // configuration's local one.
  EXPECT_EQ(client->conf.localParticipant, kClientId);
  // Exactly one entry per player: a second one would mean that he was entered twice while joining.
  for (KIV::uint64 id : {kHostId, kClientId}) EXPECT_EQ(std::count(client->conf.added.begin(), client->conf.added.end(), id), 1);
  EXPECT_EQ(std::count(host->conf.added.begin(), host->conf.added.end(), kClientId), 1);
  EXPECT_TRUE(client->mode->IsPending());

  Leave(*client);
  EXPECT_EQ(host->conf.removed, (std::vector<KIV::uint64>{kClientId}));
  const std::string id = std::to_string(kClientId);
  // The observers hear of a departure twice, before and after it, and in that order. The host's
  // own player isn't reported to them here.
  EXPECT_EQ(log.events, (std::vector<std::string>{"joined " + id, "leaving " + id, "left " + id}));
}

TEST_F(RaceModeTest, RaceSetupGivesEveryPeerTheHostsOrderAndStartTime) {
  ThreeOf<ONLINE::QuickRaceSessionModule>();
  // The order differs from the order of joining and holds an extra key, so peers can match it only
  // by taking the host's list.
  host->conf.SetKeys({kThirdId, 0xD, kHostId, kClientId});
  host->conf.step = raceStep;
  // The host announces the race step, and a client that isn't running that event would leave the
  // session.
  for (ModePeer* peer : {client.get(), third.get()}) peer->conf.raceRunning = true;
  // On the host the end of the game's init builds the grid, sets the start time and sends the
  // setup to the others.
  host->session->OnGameInitEnded();
  loop.Pump();

  EXPECT_EQ(host->conf.grids, 1);
  ASSERT_EQ(host->conf.startTimes.size(), 1u);
  for (ModePeer* peer : {client.get(), third.get()}) {
    EXPECT_EQ(peer->conf.Keys(), host->conf.Keys()) << std::hex << peer->Id();
    EXPECT_EQ(peer->conf.startTimes, host->conf.startTimes);
    EXPECT_EQ(peer->matchMaker.m_stopRequests, 0);
    EXPECT_EQ(peer->conf.grids, 0) << "only the host builds the grid";
  }
  EXPECT_EQ(loop.refused, 0);

  // A client's init end builds nothing and sends nothing.
  loop.delivered.clear();
  client->session->OnGameInitEnded();
  loop.Pump();
  // The configuration still hears of the init's end on a client; what is left out is the grid and
  // the message.
  EXPECT_EQ(client->conf.initEnds, 1);
  EXPECT_TRUE(loop.delivered.empty());
}

TEST_F(RaceModeTest, StartTimesOfSetupsOneSecondApartDifferByAMillionMicroseconds) {
  // With a manual clock the time between the two setups is exactly what the test advances, so the
  // difference can be compared for equality.
  Stopwatch::UseManualClock(true);
  host->UseMode<ONLINE::ChampionshipSessionModule>();
  host->mode->SendRaceSetup();
  Stopwatch::AdvanceManualClock(1000000);
  host->mode->SendRaceSetup();
  // Put back before the assertion, which returns from the test on failure and would leave later
  // tests on the manual clock.
  Stopwatch::UseManualClock(false);
  ASSERT_EQ(host->conf.startTimes.size(), 2u);
  // The times are unsigned 32-bit numbers, so the difference stays right even if the counter wraps
  // between the two.
  EXPECT_EQ(host->conf.startTimes[1] - host->conf.startTimes[0], 1000000u);
}

// Whether a client that gets the host's step stays in the session.
TEST_F(RaceModeTest, ClientWhoseRunningEventDoesNotMatchTheHostsStepLeaves) {
  struct Case {
    const char* what;
    int mode;  // 0 quick race, 1 championship, 2 sprint season
    bool qualifying;
    // What the client is running, one flag per kind of event. Each mode looks at its own: the
    // sprint season goes by seasonRunning and isn't satisfied by raceRunning.
    bool qualifyingRunning, raceRunning, seasonRunning;
    bool leaves;
  };
  // In the second row, for example, the host is at the qualifying while the client runs only the
  // race: the step doesn't match, and one stop request is expected. In the last row nothing runs
  // at all, yet the client stays.
  const Case cases[] = {
      {"quick race: race step, race running", 0, false, false, true, false, false},
      {"quick race: qualifying step, no qualifying running", 0, true, false, true, false, true},
      {"quick race: race step, no race running", 0, false, true, false, false, true},
      {"championship: qualifying step, qualifying running", 1, true, true, false, false, false},
      {"championship: race step, no race running", 1, false, false, false, true, true},
      {"sprint season: race step, season race running", 2, false, false, false, true, false},
      {"sprint season: race step, only the quick race running", 2, false, false, true, false, true},
      {"sprint season: qualifying step is not checked", 2, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModePeer peer(&loop, kClientId);
    peer.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
    peer.matchMaker.AddPlayer(kClientId, u"Client Carla");
    // This peer doesn't join through the loopback, so the host is named by hand; setups from
    // anyone else are refused.
    peer.matchMaker.m_hostId = kHostId;
    if (c.mode == 0) peer.UseMode<ONLINE::QuickRaceSessionModule>();
    if (c.mode == 1) peer.UseMode<ONLINE::ChampionshipSessionModule>();
    if (c.mode == 2) peer.UseMode<ONLINE::SprintSeasonSessionModule>();
    peer.conf.qualifyingRunning = c.qualifyingRunning;
    peer.conf.raceRunning = c.raceRunning;
    peer.conf.seasonRaceRunning = c.seasonRunning;
    // True even in the rows where the client leaves: the message was valid, and leaving is the
    // answer to its content.
    EXPECT_TRUE(Deliver(peer, kHostId, SetupBytes(c.qualifying ? qualifyingStep : raceStep, {kHostId}, 77)));
    EXPECT_EQ(peer.matchMaker.m_stopRequests, c.leaves ? 1 : 0);
    // Leaving or not, the order and start time are the host's.
    EXPECT_EQ(peer.conf.Keys(), (std::vector<KIV::uint64>{kHostId}));
    EXPECT_EQ(peer.conf.startTimes, (std::vector<KIV::uint32>{77}));
  }
}

TEST_F(RaceModeTest, EmptySetupClearsTheOrderAndStillSetsTheStartTime) {
  host->UseMode<ONLINE::QuickRaceSessionModule>();
  client->UseMode<ONLINE::QuickRaceSessionModule>();
  Join(*client);
  // The order is filled first so that clearing it can be seen. The running race keeps the client
  // from leaving over the step.
  client->conf.SetKeys({kHostId, kClientId});
  client->conf.raceRunning = true;
  // With no keys the count is 0 and the start time follows it directly, 17 bytes in all.
  EXPECT_TRUE(Deliver(*client, kHostId, SetupBytes(raceStep, {}, 1234)));
  EXPECT_TRUE(client->conf.Keys().empty());
  EXPECT_EQ(client->conf.startTimes, (std::vector<KIV::uint32>{1234}));
}

TEST_F(RaceModeTest, RaceResultsReachOnlyTheSpectators) {
  host->UseMode<ONLINE::QuickRaceSessionModule>();
  client->UseMode<ONLINE::QuickRaceSessionModule>();
  AddThird().UseMode<ONLINE::QuickRaceSessionModule>();
  // The flag makes the client a spectator while the third peer races, so one broadcast can be
  // checked on both kinds of receiver.
  Join(*client, u"Spectating Sam", true);
  Join(*third, u"Third Theo");
  for (ModePeer* peer : {client.get(), third.get()}) peer->conf.qualifyingRunning = true;

  // Before the qualifying has completed the host says so and nobody reads results.
  host->conf.results = 61;
  host->mode->SendRaceResults();
  loop.Pump();
  EXPECT_EQ(client->conf.results, 0u);
  // Nothing else changes between the two sends, so this flag alone decides whether the spectator
  // goes from 0 to 61.
  host->conf.qualifyingCompleted = true;
  host->mode->SendRaceResults();
  loop.Pump();
  EXPECT_EQ(client->conf.results, 61u);
  EXPECT_EQ(third->conf.results, 0u) << "a player who races keeps his own results";
  // A client sends none.
  loop.delivered.clear();
  client->mode->SendRaceResults();
  loop.Pump();
  EXPECT_TRUE(loop.delivered.empty());
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(RaceModeTest, ChampionshipResultsReachTheSpectator) {
  host->UseMode<ONLINE::ChampionshipSessionModule>();
  client->UseMode<ONLINE::ChampionshipSessionModule>();
  Join(*client, u"Spectating Sam", true);
  // Neither qualifying flag is set in this test: unlike in the quick race above, the
  // championship's results don't wait for them.
  host->conf.results = 9;
  host->mode->SendRaceResults();
  loop.Pump();
  EXPECT_EQ(client->conf.results, 9u);
}

// Each message is refused with a log line, and the configuration takes nothing of it.
TEST_F(RaceModeTest, RefusesSetupsAndResultsThatAreNotTheHostsOrDoNotRead) {
  host->UseMode<ONLINE::QuickRaceSessionModule>();
  client->UseMode<ONLINE::QuickRaceSessionModule>();
  // Joined as a spectator with the qualifying running, the client would take results if they were
  // accepted, so an unchanged 0 means a real refusal.
  Join(*client, u"Spectating Sam", true);
  client->conf.SetKeys({kClientId});
  client->conf.qualifyingRunning = true;
  Bytes countPastData = SetupBytes(raceStep, {kHostId}, 5);
  // The count fills bytes 9 to 12, behind the id and the step. With 200 in its second byte it is
  // at least 51200 in either byte order, while a single entry follows.
  countPastData[10] = 200;  // a byte of the count
  Bytes cutStart = SetupBytes(raceStep, {kHostId, kClientId}, 5);
  // The whole message is 49 bytes; at 47 the order is complete but the start time has two of its
  // four bytes.
  cutStart.resize(cutStart.size() - 2);
  NET::BitStream cutResults;
  cutResults.WriteUInt8(ONLINE::kMsgRaceResults);
  // The bit is set as for finished results, but a single byte follows it, too little for the
  // number.
  cutResults.WriteBit(true);
  cutResults.WriteUInt8(1);
  struct Case {
    const char* what;
    KIV::uint64 from;
    Bytes bytes;
  };
  const Case cases[] = {
      {"setup from a player who does not host", kThirdId, SetupBytes(raceStep, {kThirdId}, 5)},
      {"setup counting past its entries", kHostId, countPastData},
      {"setup cut in its start time", kHostId, cutStart},
      {"setup of its id alone", kHostId, Bytes{ONLINE::kMsgRaceSetup}},
      {"results from a player who does not host", kThirdId, Bytes{ONLINE::kMsgRaceResults, 0x80, 0, 0, 0, 9}},
      {"results cut short", kHostId,
       Bytes(cutResults.GetData(), cutResults.GetData() + cutResults.GetByteLength())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionLogCapture log;
    EXPECT_FALSE(Deliver(*client, c.from, c.bytes));
    EXPECT_FALSE(log.Take().empty());
    // All rows run against the same client, so its state must survive each refusal for the next
    // row to pass.
    EXPECT_EQ(client->conf.Keys(), (std::vector<KIV::uint64>{kClientId}));
    EXPECT_TRUE(client->conf.startTimes.empty());
    EXPECT_EQ(client->conf.results, 0u);
    // The test sets no race running, so an accepted setup for the race step would have made the
    // client leave.
    EXPECT_EQ(client->matchMaker.m_stopRequests, 0);
  }
}

TEST_F(RaceModeTest, JoinersWelcomeStreamCarriesTheModesStateAndADamagedOneIsRefused) {
  host->UseMode<ONLINE::SprintSeasonSessionModule>();
  client->UseMode<ONLINE::SprintSeasonSessionModule>();
  // Set before the join, because the welcome stream is made from the host's state at that moment.
  host->conf.state = 3;
  host->conf.SetKeys({kHostId, 0xD});
  Join(*client);
  EXPECT_EQ(client->conf.state, 3);
  EXPECT_EQ(client->conf.Keys(), host->conf.Keys());

  // The game's part of the welcome stream cut inside the mode's state reads back as nothing.
  ModePeer& theo = AddThird();
  theo.UseMode<ONLINE::SprintSeasonSessionModule>();
  NET::BitStream welcome;
  welcome.WriteUInt8(3);
  welcome.WriteUInt8(5);  // five participants announced, none follows
  SessionLogCapture log;
  // Called directly on a peer that hasn't joined, so the stream holds nothing but the damaged
  // part.
  EXPECT_FALSE(theo.session->ReadJoinData(welcome));
  EXPECT_FALSE(log.Take().empty());
  // The state byte 3 could be read before the data ran out, yet it isn't applied: the mode takes
  // the state and the order together or not at all.
  EXPECT_EQ(theo.conf.state, 0);
  EXPECT_TRUE(theo.conf.Keys().empty());
}

}  // namespace
