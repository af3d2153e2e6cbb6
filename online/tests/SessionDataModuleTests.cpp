// The race modes' session-data modules over loopback sessions of the game, on the sample database:
// the host's record reaching the peers and a joiner, the host's menu selections in a joiner's
// welcome stream, the listeners, and what is refused from other machines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gamedata/options/PlayerChoice.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "online/session/ChampionshipSessionDataSessionModule.h"
#include "online/session/OnlineSession.h"
#include "online/session/QuickRaceSessionDataSessionModule.h"
#include "online/session/SprintSeasonSessionDataSessionModule.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::OLCommonRaceSessionData;
using ONLINE::SessionDataSessionModule;

using GamePeer = BasicPeer<ONLINE::OnlineSession>;

// The loopback sessions inside a test on the sample database.
struct LoopHarness : BasicLoopbackTest<GamePeer> {
  // googletest declares TestBody pure virtual. The harness is a plain member of another fixture,
  // not a registered test, so it needs this empty body to be instantiable.
  void TestBody() override {}
  // googletest runs SetUp for the test it executes and knows nothing of a harness held as a
  // member, so the outer fixture must call this itself before using the peers.
  void Start() { SetUp(); }
  using BasicLoopbackTest::AddThird;
  using BasicLoopbackTest::client;
  using BasicLoopbackTest::host;
  using BasicLoopbackTest::Join;
  using BasicLoopbackTest::loop;
  using BasicLoopbackTest::third;
};

// Writes down each notification in two parallel vectors, entry i of both coming from the same
// call. The step is copied out during the call, so later changes to the record do not alter the
// log.
class StepLog : public ONLINE::SessionDataListener {
 public:
  void OnSessionData(const void* anchor, const OLCommonRaceSessionData& record) override {
    anchors.push_back(anchor);
    steps.push_back(record.SessionStep);
  }
  std::vector<const void*> anchors;
  std::vector<int> steps;
};

// One machine's menu selections of the online quick race.
struct Selections {
  Selections() { module.SetCurrentContext(CObjectId("Online_QuickRace")); }
  // Declared ahead of the module, which receives its address: members are constructed in
  // declaration order and destroyed in reverse, so the record exists for the module's whole life.
  GameData::UIPlayerSelections record;
  UIPlayerSelectionsModule module{&record};
};

// Combines two fixtures: it inherits the sample database and holds the loopback sessions as a
// member, since both come with a SetUp of their own.
class SessionDataTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    net.Start();
  }
  // Embeds a module of the requested type in the peer. Null selections are passed on as a null
  // module pointer, which is how the tests make a machine that has no menu selections.
  template <class Module>
  Module* Give(GamePeer& peer, Selections* selections) {
    return peer.Embed<Module>(selections != nullptr ? &selections->module : nullptr);
  }
  // Returns a reference to the module's live record. Assigning through it changes the record in
  // place, without going through ProposeChange.
  static OLCommonRaceSessionData& RecordOf(SessionDataSessionModule* module) { return *module->GetSessionData().Get(); }
  // Hands a raw message straight to the peer's dispatch table, so a test can name any sender. The
  // first byte is the message id and the rest the payload: an id alone gives length 0. The bytes
  // must not be empty.
  bool Deliver(GamePeer& to, KIV::uint64 from, const Bytes& bytes) {
    return to.table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), from);
  }
  // Both ends of the id range are included, and the ids keep the order of the delivery list, so a
  // comparison with the result also checks the order of arrival.
  std::vector<KIV::uint8> IdsTo(KIV::uint64 to, KIV::uint8 first, KIV::uint8 last) const {
    std::vector<KIV::uint8> ids;
    for (const auto& delivery : net.loop.delivered) {
      if (delivery.to == to && delivery.id >= first && delivery.id <= last) ids.push_back(delivery.id);
    }
    return ids;
  }

  LoopHarness net;
};

TEST_F(SessionDataTest, JoinerGetsTheHostsSelectionsRecordAndTrackInOrder) {
  Selections hostMenu, clientMenu;
  hostMenu.module.SetOLGameModeId(CObjectId("Online_QuickRace"));
  hostMenu.module.SetCategory(CObjectId("MX2"));
  hostMenu.module.SetStageSelectionPolicy(CObjectId("Voting"));
  hostMenu.module.SetSelectionsByte(6);
  hostMenu.module.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  auto* hostData = Give<ONLINE::QuickRaceSessionDataSessionModule>(*net.host, &hostMenu);
  // Set before the join and different from the client's 0, so a 3 in the client's log can have
  // come from the host alone.
  RecordOf(hostData).SessionStep = 3;
  auto* clientData = Give<ONLINE::QuickRaceSessionDataSessionModule>(*net.client, &clientMenu);
  StepLog log;
  // The listener has to be in place before the join, because the notifications checked below
  // happen during it.
  clientData->AddListener(&log);
  // Forgets earlier traffic, so that the ids compared below are those of this join.
  net.loop.delivered.clear();
  net.Join(*net.client);

  // The welcome stream gave the selections and the record; then 83 came before 84.
  EXPECT_EQ(clientMenu.module.GetOLGameModeId(), CObjectId("Online_QuickRace"));
  EXPECT_EQ(clientMenu.module.GetCategory(), CObjectId("MX2"));
  EXPECT_EQ(clientMenu.module.GetStageSelectionPolicy(), CObjectId("Voting"));
  EXPECT_EQ(clientMenu.module.GetSelectionsByte(), 6);
  EXPECT_EQ(clientMenu.module.GetTrack(), CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(IdsTo(kClientId, ONLINE::kMsgSessionData, ONLINE::kMsgSessionTrack),
            (std::vector<KIV::uint8>{ONLINE::kMsgSessionData, ONLINE::kMsgSessionTrack}));
  // One join tells the listener twice, both times with the host's step.
  EXPECT_EQ(log.steps, (std::vector<int>{3, 3}));
  // The anchor a listener receives is the address of the list it was added to, which tells it
  // which module is calling.
  EXPECT_EQ(log.anchors[0], &clientData->GetListeners());
  // The client keeps its own record.
  EXPECT_EQ(RecordOf(clientData).SessionStep, 0);
  EXPECT_EQ(net.loop.refused, 0);
}

TEST_F(SessionDataTest, HostsChangeReachesEveryPeerAndAClientsChangeNobody) {
  auto* hostData = Give<ONLINE::SprintSeasonSessionDataSessionModule>(*net.host, nullptr);
  auto* clientData = Give<ONLINE::SprintSeasonSessionDataSessionModule>(*net.client, nullptr);
  GamePeer& theo = net.AddThird();
  auto* thirdData = Give<ONLINE::SprintSeasonSessionDataSessionModule>(theo, nullptr);
  net.Join(*net.client);
  net.Join(theo, u"Third Theo");
  StepLog hostLog, clientLog, thirdLog;
  // The logs are attached after both joins, as a join notifies listeners too and would put extra
  // steps ahead of the 5.
  hostData->AddListener(&hostLog);
  clientData->AddListener(&clientLog);
  thirdData->AddListener(&thirdLog);

  ONLINE::OLSprintSeasonSessionData proposed;
  proposed.SessionStep = 5;
  RecordOf(hostData).ProposeChange(&proposed);
  // Whatever the proposal sent is delivered here, so the peers' logs are checked after it.
  net.loop.Pump();
  EXPECT_EQ(RecordOf(hostData).SessionStep, 5);
  EXPECT_EQ(hostLog.steps, (std::vector<int>{5}));
  EXPECT_EQ(clientLog.steps, (std::vector<int>{5}));
  EXPECT_EQ(thirdLog.steps, (std::vector<int>{5}));

  // Emptied so that anything found after the next pump must stem from the client's proposal.
  net.loop.delivered.clear();
  proposed.SessionStep = 1;
  RecordOf(clientData).ProposeChange(&proposed);
  net.loop.Pump();
  EXPECT_TRUE(net.loop.delivered.empty());
  EXPECT_EQ(clientLog.steps.size(), 1u);
  // Still 0, neither the host's 5 nor the proposed 1: a client's listeners are shown the host's
  // record without it being stored in the client's own, and a client's proposal is dropped.
  EXPECT_EQ(RecordOf(clientData).SessionStep, 0);
}

TEST_F(SessionDataTest, AListenerAddedTwiceIsToldOnceAndLeavesWhenDestroyed) {
  auto* hostData = Give<ONLINE::QuickRaceSessionDataSessionModule>(*net.host, nullptr);
  auto* other = Give<ONLINE::ChampionshipSessionDataSessionModule>(*net.host, nullptr);
  StepLog first;
  hostData->AddListener(&first);
  // The second add leaves the list as it was, so the count stays 1 and the listener would be
  // called once per change.
  hostData->AddListener(&first);
  EXPECT_EQ(hostData->GetListeners().Count(), 1);
  {
    StepLog second;
    hostData->AddListener(&second);
    EXPECT_EQ(hostData->GetListeners().Count(), 2);
  }
  EXPECT_EQ(hostData->GetListeners().Count(), 1);
  // Added to another module, it leaves the first one's list.
  other->AddListener(&first);
  EXPECT_EQ(hostData->GetListeners().Count(), 0);
  EXPECT_EQ(other->GetListeners().Count(), 1);
}

// The sizes add up as follows: game mode, category and policy take 4 bytes each, the selections
// byte 1, the track 4 and the record 1, which makes 18. The championship's two selections bring it
// to 20.
TEST_F(SessionDataTest, JoinDataWithoutSelectionsAndTheChampionshipsOwnRule) {
  // A quick-race host without selections writes the record alone; a championship host writes
  // nothing; a championship host with selections adds its two bytes.
  struct Case {
    const char* what;
    bool championship;
    bool hostSelections;
    int bytes;
  };
  for (const Case& c : {Case{"quick race, no selections", false, false, 1}, Case{"championship, no selections", true, false, 0},
                        Case{"championship, selections", true, true, 20}, Case{"quick race, selections", false, true, 18}}) {
    SCOPED_TRACE(c.what);
    // A new peer for each case, so no module embedded for an earlier case can take part.
    GamePeer peer(&net.loop, kHostId);
    peer.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
    Selections menu;
    menu.module.SetChampSelection(0, 2);
    menu.module.SetChampSelection(1, 7);
    Selections* used = c.hostSelections ? &menu : nullptr;
    // The two branches yield different pointer types; casting one to the common base lets the
    // other convert to it.
    SessionDataSessionModule* module = c.championship
                                           ? static_cast<SessionDataSessionModule*>(Give<ONLINE::ChampionshipSessionDataSessionModule>(peer, used))
                                           : Give<ONLINE::QuickRaceSessionDataSessionModule>(peer, used);
    NET::BitStream stream;
    module->WriteJoinData(nullptr, stream);
    EXPECT_EQ(stream.GetByteLength(), static_cast<KIV::uint32>(c.bytes));
    // The case with 20 bytes goes on to be read back; the others are done once their size is
    // checked.
    if (!c.championship || !c.hostSelections) continue;
    // A championship client takes the two bytes.
    GamePeer reader(&net.loop, kClientId);
    reader.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
    reader.matchMaker.AddPlayer(kClientId, u"Client Carla");
    Selections readMenu;
    auto* readModule = Give<ONLINE::ChampionshipSessionDataSessionModule>(reader, &readMenu);
    // Writing left the position at the end, so the stream is rewound before the same bytes are
    // read.
    stream.SetPosition(0);
    ASSERT_TRUE(readModule->ReadJoinData(stream));
    // The two entries were given different values, 2 and 7, so reading them in the wrong order
    // would show.
    EXPECT_EQ(readMenu.module.GetChampSelection(0), 2);
    EXPECT_EQ(readMenu.module.GetChampSelection(1), 7);
  }
}

// Numbers the database has no record of leave the client's selection; the null identifier's
// number clears it.
TEST_F(SessionDataTest, UnknownNumbersLeaveTheSelectionsAndTheNullNumberClearsThem) {
  Selections clientMenu;
  clientMenu.module.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  clientMenu.module.SetCategory(CObjectId("MX1"));
  auto* module = Give<ONLINE::SprintSeasonSessionDataSessionModule>(*net.client, &clientMenu);
  // This test does not join, so the host and the client are entered in the match maker by hand.
  net.client->matchMaker.AddPlayer(kHostId, u"Hosting Harry");
  net.client->matchMaker.AddPlayer(kClientId, u"Client Carla");
  // Built by hand in the order ReadJoinData expects: three 4-byte numbers, the selections byte,
  // the track's number, then the record's byte. A change to the stream's layout has to be repeated
  // here.
  NET::BitStream welcome;
  welcome.WriteUInt32(0x12345678);          // game mode: no record
  welcome.WriteUInt32(0x12345678);          // category: no record
  welcome.WriteUInt32(CObjectId().GetHash());  // policy: the null identifier
  welcome.WriteUInt8(1);
  welcome.WriteUInt32(0x0badf00d);          // track: no record
  welcome.WriteUInt8(3);                    // the record
  welcome.SetPosition(0);
  // Unknown numbers do not make the read fail: the stream is accepted and the selections concerned
  // keep their values.
  ASSERT_TRUE(module->ReadJoinData(welcome));
  EXPECT_EQ(clientMenu.module.GetCategory(), CObjectId("MX1"));
  EXPECT_EQ(clientMenu.module.GetTrack(), CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_TRUE(clientMenu.module.GetStageSelectionPolicy().IsEmpty());

  NET::BitStream track;
  track.WriteUInt8(ONLINE::kMsgSessionTrack);
  track.WriteUInt32(CObjectId().GetHash());
  // The track survived the unknown number above, so finding it empty after this message shows that
  // the null number did the clearing.
  EXPECT_TRUE(Deliver(*net.client, kHostId, Bytes(track.GetData(), track.GetData() + track.GetByteLength())));
  EXPECT_TRUE(clientMenu.module.GetTrack().IsEmpty());
}

// Each is refused with a log line and changes neither the selections nor the listeners.
TEST_F(SessionDataTest, RefusesRecordsAndTracksNotFromTheHostOrCutShort) {
  Selections clientMenu;
  clientMenu.module.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  auto* clientData = Give<ONLINE::QuickRaceSessionDataSessionModule>(*net.client, &clientMenu);
  Selections hostMenu;
  auto* hostData = Give<ONLINE::QuickRaceSessionDataSessionModule>(*net.host, &hostMenu);
  // The host gets the client's track before the join, because the welcome stream carries the
  // host's selections over and an empty track would clear the client's.
  hostMenu.module.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  net.Join(*net.client);
  // Attached after the join, so that the logs start empty and any entry would come from a message
  // that should have been refused.
  StepLog clientLog, hostLog;
  clientData->AddListener(&clientLog);
  hostData->AddListener(&hostLog);
  // A full four-byte payload, so in the case using it the sender is the one thing wrong.
  const KIV::uint8 noTrack[] = {0, 0, 0, 0};
  struct Case {
    const char* what;
    GamePeer* to;
    KIV::uint64 from;
    Bytes bytes;
  };
  // Each message has a single defect: a sender who does not host, the host as receiver, or a
  // payload too short. The cut track brings 2 of its 4 bytes.
  const Case cases[] = {
      {"record from a player who does not host", net.client.get(), kThirdId, Bytes{ONLINE::kMsgSessionData, 5}},
      {"record sent to the host", net.host.get(), kClientId, Bytes{ONLINE::kMsgSessionData, 5}},
      {"record of its id alone", net.client.get(), kHostId, Bytes{ONLINE::kMsgSessionData}},
      {"track from a player who does not host", net.client.get(), kThirdId,
       Bytes{ONLINE::kMsgSessionTrack, noTrack[0], noTrack[1], noTrack[2], noTrack[3]}},
      {"track cut short", net.client.get(), kHostId, Bytes{ONLINE::kMsgSessionTrack, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A capture per case, so the line found must have been logged for this very message.
    SessionLogCapture log;
    EXPECT_FALSE(Deliver(*c.to, c.from, c.bytes));
    EXPECT_FALSE(log.Take().empty());
  }
  EXPECT_TRUE(clientLog.steps.empty());
  EXPECT_TRUE(hostLog.steps.empty());
  EXPECT_EQ(clientMenu.module.GetTrack(), CObjectId("TRK_ALDORIA_HILLS"));

  // A welcome stream cut inside the selections applies none of them.
  NET::BitStream cut;
  // Two of the numbers make 8 bytes, so the stream ends where the policy should follow, before the
  // track and the record.
  cut.WriteUInt32(CObjectId().GetHash());
  cut.WriteUInt32(CObjectId().GetHash());
  cut.SetPosition(0);
  SessionLogCapture log;
  EXPECT_FALSE(clientData->ReadJoinData(cut));
  EXPECT_FALSE(log.Take().empty());
  EXPECT_EQ(clientMenu.module.GetTrack(), CObjectId("TRK_ALDORIA_HILLS"));
  // The record comes after the selections in the stream, so a failure among them means that no
  // listener is told.
  EXPECT_TRUE(clientLog.steps.empty());
}

}  // namespace
