// The game's session over loopback: a late joiner's three requests and replies, the spectators'
// snapshots, and what is refused from other machines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "gamedata/online/OLPlayerStats.h"
#include "online/session/GameSessionAccess.h"
#include "online/session/OnlineSession.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::MsgSpectatorInfo;
using ONLINE::OnlineSession;
using ONLINE::SpectatorRider;

using GamePeer = BasicPeer<OnlineSession>;

class LobbyGameData : public ONLINE::IPlayerGameDataAccess {
 public:
  void Add(KIV::uint64 id, KIV::int32 rankPoints) {
    m_points[id] = rankPoints;
  }
  bool HasGameData(KIV::uint64 id) const override { return m_points.count(id) != 0; }
  bool GetShortStats(KIV::uint64 id, OLPlayerShortStats& out) const override {
    auto at = m_points.find(id);
    if (at == m_points.end()) return false;
    out.GetValue("RankPoints")->SetInt(at->second);
    return true;
  }
  bool SetShortStats(KIV::uint64 id, const OLPlayerShortStats& stats) override {
    if (!HasGameData(id)) return false;
    m_points[id] = stats.FindValue("RankPoints")->GetInt();
    return true;
  }
  void Refresh() override { ++m_refreshes; }
  std::map<KIV::uint64, KIV::int32> m_points;
  int m_refreshes = 0;
};

class LobbyTracker : public ONLINE::ISpectatorTrackerAccess {
 public:
  bool OnSpectatorInfo(const MsgSpectatorInfo& info) override {
    snapshots.push_back(info);
    return true;
  }
  void WriteParticipants(NET::BitStream& stream) const override {
    stream.WriteUInt8(static_cast<KIV::uint8>(participants.size()));
    for (KIV::uint64 id : participants) stream.WriteUInt64(id);
  }
  bool ReadParticipants(const NET::BitStream& stream) override {
    const KIV::uint32 count = stream.ReadUInt8();
    std::vector<KIV::uint64> read;
    for (KIV::uint32 i = 0; i < count; ++i) read.push_back(stream.ReadUInt64());
    if (stream.HasFailed()) return false;
    participants = read;
    return true;
  }
  void AdvancePlayback(float seconds) override { played += seconds; }
  std::vector<MsgSpectatorInfo> snapshots;
  std::vector<KIV::uint64> participants;
  float played = 0.0f;
};

class LobbyRace : public ONLINE::ISpectatorRaceAccess {
 public:
  bool IsRaceRunning() const override { return running; }
  void GetStandings(std::vector<SpectatorRider>& out) const override { out = riders; }
  bool running = true;
  std::vector<SpectatorRider> riders;
};

SpectatorRider StandingsRider(KIV::uint64 id, float x, bool active = true, bool withdrawn = false) {
  SpectatorRider rider;
  rider.m_ParticipantId = id;
  rider.m_HasRecord = true;
  rider.m_Active = active;
  rider.m_Withdrawn = withdrawn;
  rider.m_StateFlag = true;
  rider.m_X = x;
  rider.m_Z = -x;
  rider.m_Lap = 2;
  return rider;
}

class GameSessionTest : public BasicLoopbackTest<GamePeer> {
 protected:
  void SetUp() override {
    BasicLoopbackTest<GamePeer>::SetUp();
    host->session->SetPlayerGameData(&hostData);
    host->session->SetSpectatorRace(&race);
    // Every machine's session has its tracker.
    host->session->SetSpectatorTracker(&hostTracker);
    client->session->SetSpectatorTracker(&clientTracker);
  }

  // Hands the bytes to the machine as if `from` had sent them.
  bool Deliver(PeerCore& to, KIV::uint64 from, const Bytes& bytes) {
    return to.table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), from);
  }
  std::vector<KIV::uint8> IdsBetween(KIV::uint64 a, KIV::uint64 b) const {
    std::vector<KIV::uint8> ids;
    for (const auto& delivery : loop.delivered) {
      if ((delivery.from == a && delivery.to == b) || (delivery.from == b && delivery.to == a)) {
        if (delivery.id >= ONLINE::kMsgPlayerDataRequest) ids.push_back(delivery.id);
      }
    }
    return ids;
  }

  LobbyGameData hostData;
  LobbyGameData thirdData;
  LobbyRace race;
  LobbyTracker hostTracker;
  LobbyTracker clientTracker;
};

Bytes SentBytes(const NET::BitStream& stream) {
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

TEST_F(GameSessionTest, LateJoinerFetchesPlayersGameDataAndShortStatsFromTheHost) {
  Join(*client);
  hostData.Add(kHostId, 1200);
  hostData.Add(kClientId, 800);
  GamePeer& theo = AddThird();
  // The third knows game data of the host only: the client's row is read and skipped.
  thirdData.Add(kHostId, 0);
  theo.session->SetPlayerGameData(&thirdData);
  loop.delivered.clear();
  Join(theo, u"Third Theo");

  // The three request-and-reply pairs in order, between the joiner and the host only.
  const std::vector<KIV::uint8> expected = {101, 102, 103, 104, 105, 106};
  EXPECT_EQ(IdsBetween(kThirdId, kHostId), expected);
  EXPECT_TRUE(IdsBetween(kThirdId, kClientId).empty());
  for (KIV::uint64 id : {kHostId, kClientId}) {
    ASSERT_TRUE(theo.session->GetPlayerData(id)) << std::hex << id;
  }
  EXPECT_EQ(theo.session->GetPlayerData(kClientId)->Name.c_str(), std::u16string(u"Client Carla"));
  EXPECT_EQ(thirdData.m_points.at(kHostId), 1200);
  EXPECT_EQ(thirdData.m_points.count(kClientId), 0u);
  EXPECT_TRUE(theo.recorder.Saw(ONLINE::kNotePlayerChanged, kHostId));
  EXPECT_EQ(thirdData.m_refreshes, 1);
  EXPECT_EQ(theo.owner.m_lateJoins, 1);
  EXPECT_EQ(theo.session->GetLobbyMarker(), ONLINE::OnlineSessionBase::kMarkerNone);
  // Its own data went to everyone once the statistics arrived.
  EXPECT_TRUE(client->session->GetPlayerData(kThirdId));
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(GameSessionTest, PlayerDataReplyDropsUnknownPlayersAndAsksForTheJoinData) {
  Join(*client);
  loop.delivered.clear();
  ONLINE::PlayerData known;
  known.Key = kThirdId;
  ONLINE::PlayerData stranger;
  stranger.Key = 0x7777;
  client->matchMaker.AddPlayer(kThirdId, u"Third Theo");
  NET::BitStream reply;
  reply.WriteUInt8(ONLINE::kMsgPlayerDataReply);
  reply.WriteUInt8(2);
  for (const ONLINE::PlayerData* record : {&known, &stranger}) {
    reply.WriteUInt8(ONLINE::kMsgPlayerData);
    record->Serialize(reply);
  }
  SessionLogCapture log;
  EXPECT_TRUE(Deliver(*client, kHostId, SentBytes(reply)));
  const std::string text = log.Take();
  EXPECT_EQ(client->session->GetPlayerData(kThirdId)->Name.c_str(), std::u16string(u"Third Theo"));
  EXPECT_FALSE(client->session->GetPlayerData(0x7777));
  EXPECT_NE(text.find("0000000000007777 is not in the session"), std::string::npos) << text;
  loop.Pump();
  EXPECT_EQ(IdsBetween(kClientId, kHostId), (std::vector<KIV::uint8>{103, 104, 105, 106}));
}

TEST_F(GameSessionTest, SpectatorsGetASnapshotEveryIntervalAndOneAtTheEnd) {
  Join(*client, u"Spectating Sam", true);
  GamePeer& theo = AddThird();
  LobbyTracker theoTracker;
  theo.session->SetSpectatorTracker(&theoTracker);
  Join(theo, u"Third Theo");
  race.riders = {StandingsRider(0xA, 1.0f), StandingsRider(0xB, 2.0f, false), StandingsRider(0xC, 3.0f, true, true), StandingsRider(0xD, 4.0f)};
  race.riders[3].m_Ai = true;
  race.riders[3].m_StateFlag = false;
  race.riders[3].m_RecordFlags = 0x100;
  SetState(ONLINE::kMMInGame);
  host->session->OnGameStarting();
  ASSERT_TRUE(host->session->IsSpectatorFeedOn());

  host->session->HostGameStep(1500);
  loop.Pump();
  EXPECT_TRUE(clientTracker.snapshots.empty());
  host->session->HostGameStep(1501);
  loop.Pump();
  ASSERT_EQ(clientTracker.snapshots.size(), 1u);
  const MsgSpectatorInfo& info = clientTracker.snapshots[0];
  ASSERT_EQ(info.m_Count, 2);
  EXPECT_EQ(info.m_Riders[0].m_ParticipantId, 0xAu);
  EXPECT_EQ(info.m_Riders[1].m_ParticipantId, 0xDu);
  EXPECT_EQ(info.m_Riders[1].m_PositionIndex, 1u);
  EXPECT_EQ(info.m_Riders[1].m_Ai, 1);
  EXPECT_EQ(info.m_Riders[1].m_FlagB, 1);
  EXPECT_FLOAT_EQ(info.m_Riders[1].m_Z, -4.0f);
  EXPECT_EQ(info.m_Lap, 2);
  EXPECT_EQ(info.m_AllFlag, 0);
  // The player who rides gets no snapshot.
  EXPECT_TRUE(theoTracker.snapshots.empty());

  // The game's end forces one more, well inside the interval, and the return to the lobby waits
  // for every player's confirmation.
  host->session->HostGameStep(1600);
  host->session->OnGameEnded();
  loop.Pump();
  EXPECT_EQ(clientTracker.snapshots.size(), 2u);
  EXPECT_NE(host->session->FindSyncTask(OnlineSession::kGoToLobbyTask), nullptr);
  // Back in the lobby the feed stops.
  SetState(ONLINE::kMMInSession);
  host->session->OnMatchMakerJoined();
  host->session->HostGameStep(9000);
  loop.Pump();
  EXPECT_EQ(clientTracker.snapshots.size(), 2u);
}

TEST_F(GameSessionTest, SpectatorJoinerReadsTheParticipantsAndPlaysBackInTheLobby) {
  hostTracker.participants = {0xA, 0xD};
  Join(*client, u"Spectating Sam", true);
  EXPECT_EQ(clientTracker.participants, (std::vector<KIV::uint64>{0xA, 0xD}));
  SetState(ONLINE::kMMInSession2);
  Frames(30);
  EXPECT_NEAR(clientTracker.played, 0.5f, 1e-4f);
  EXPECT_TRUE(client->recorder.Saw(OnlineSession::kNoteSpectatorPlayback, 0));
}

// Every message below is refused and changes nothing the player would see.
TEST_F(GameSessionTest, RefusesDamagedAndMisaddressedMessages) {
  Join(*client);
  hostData.Add(kClientId, 5);
  auto spectatorInfo = [](KIV::uint8 count, float x, bool cut) {
    NET::BitStream stream;
    MsgSpectatorInfo info;
    info.m_Count = std::min<KIV::uint8>(count, 16);
    for (auto& rider : info.m_Riders) rider.m_X = x;
    info.Write(stream);
    Bytes bytes = SentBytes(stream);
    if (count > 16) bytes[1] = count;
    if (cut) bytes.resize(bytes.size() - 3);
    return bytes;
  };
  NET::BitStream stats;
  stats.WriteUInt8(ONLINE::kMsgShortStatsReply);
  stats.WriteUInt8(3);  // three rows announced, one follows
  stats.WriteUInt64(kHostId);
  OLPlayerShortStats row;
  row.Serialize(stats);
  NET::BitStream records;
  records.WriteUInt8(ONLINE::kMsgPlayerDataReply);
  records.WriteUInt8(2);  // two records announced, none follows
  records.WriteUInt8(ONLINE::kMsgPlayerData);

  struct Case {
    const char* what;
    bool toHost;
    KIV::uint64 from;
    Bytes bytes;
  };
  const Case cases[] = {
      {"snapshot from a player who does not host", false, kThirdId, spectatorInfo(1, 1.0f, false)},
      {"snapshot counting 17 riders", false, kHostId, spectatorInfo(17, 1.0f, false)},
      {"snapshot cut short", false, kHostId, spectatorInfo(4, 1.0f, true)},
      {"snapshot with a position that is no number", false, kHostId,
       spectatorInfo(2, std::numeric_limits<float>::quiet_NaN(), false)},
      {"empty snapshot", false, kHostId, Bytes{ONLINE::kMsgSpectatorInfo}},
      {"statistics counting past their rows", false, kHostId, SentBytes(stats)},
      {"player data counting past its records", false, kHostId, SentBytes(records)},
      {"join data reply from a player who does not host", false, kThirdId, Bytes{ONLINE::kMsgJoinDataReply}},
      {"race setup from a player who does not host", false, kThirdId, Bytes{ONLINE::kMsgRaceSetup, 0}},
      {"player data request to a client", false, kThirdId, Bytes{ONLINE::kMsgPlayerDataRequest}},
      {"statistics request to a client", false, kThirdId, Bytes{ONLINE::kMsgShortStatsRequest}},
      {"statistics reply to the host", true, kClientId, SentBytes(stats)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loop.delivered.clear();
    const int lateJoins = client->owner.m_lateJoins;
    SessionLogCapture log;
    EXPECT_FALSE(Deliver(c.toHost ? static_cast<PeerCore&>(*host) : static_cast<PeerCore&>(*client), c.from, c.bytes));
    EXPECT_FALSE(log.Take().empty());
    loop.Pump();
    EXPECT_TRUE(loop.delivered.empty());
    EXPECT_TRUE(clientTracker.snapshots.empty());
    EXPECT_EQ(client->owner.m_lateJoins, lateJoins);
  }
  EXPECT_FALSE(client->session->GetPlayerData(0));
  // The ignored messages are accepted.
  EXPECT_TRUE(Deliver(*client, kHostId, Bytes{ONLINE::kMsgPlayerGameData}));
  EXPECT_TRUE(Deliver(*client, kHostId, Bytes{ONLINE::kMsgPlayerShortStats}));
}

TEST(SpectatorInfoRecord, ReadsBackWhatItWrites) {
  MsgSpectatorInfo info;
  info.m_Count = 3;
  info.m_Lap = 4;
  info.m_AllFlag = 1;
  for (KIV::uint32 i = 0; i < 3; ++i) {
    info.m_Riders[i].m_ParticipantId = 0x1000000000000000ull + i;
    info.m_Riders[i].m_PositionIndex = i;
    info.m_Riders[i].m_X = 10.5f * static_cast<float>(i);
    info.m_Riders[i].m_Z = -3.25f;
    info.m_Riders[i].m_Ai = i == 1 ? 1 : 0;
    info.m_Riders[i].m_FlagB = i == 2 ? 1 : 0;
  }
  NET::BitStream stream;
  ASSERT_TRUE(info.Write(stream));
  stream.SetPosition(0);
  stream.ReadUInt8();
  MsgSpectatorInfo back;
  ASSERT_TRUE(back.Read(stream));
  ASSERT_EQ(back.m_Count, 3);
  EXPECT_EQ(back.m_Lap, 4);
  EXPECT_EQ(back.m_AllFlag, 1);
  for (KIV::uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(back.m_Riders[i].m_ParticipantId, info.m_Riders[i].m_ParticipantId);
    EXPECT_EQ(back.m_Riders[i].m_X, info.m_Riders[i].m_X);
    EXPECT_EQ(back.m_Riders[i].m_Ai, info.m_Riders[i].m_Ai);
    EXPECT_EQ(back.m_Riders[i].m_FlagB, info.m_Riders[i].m_FlagB);
  }
}

}  // namespace
