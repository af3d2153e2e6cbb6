// The game's session over loopback: a late joiner's three requests and replies, the spectators'
// snapshots and their playback, and what is refused from other machines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "gamedata/online/OLPlayerStats.h"
#include "online/session/GameSessionAccess.h"
#include "online/session/OnlineSession.h"
#include "online/session/QuickRaceSessionModule.h"
#include "online/tests/FakeGameModeConf.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::MsgSpectatorInfo;
using ONLINE::OnlineSession;
using ONLINE::SpectatorRider;

using GamePeer = BasicPeer<OnlineSession>;

// The rank points of a short-statistics row.
OLPlayerShortStats PointsRow(KIV::int32 rankPoints) {
  OLPlayerShortStats row;
  row.GetValue("RankPoints")->SetInt(rankPoints);
  return row;
}

KIV::int32 PointsOf(OnlineSession& session, KIV::uint64 id) {
  const ONLINE::PlayerGameData* record = session.GetPlayerGameDataModule().Find(id);
  return record != nullptr ? record->m_ShortStats.FindValue("RankPoints")->GetInt() : -1;
}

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
    host->session->SetSpectatorRace(&race);
  }
  const ONLINE::SpectatorDataTrackerSessionModule& TrackerOf(GamePeer& peer) {
    return peer.session->GetSpectatorTracker();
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

  LobbyRace race;
};

Bytes SentBytes(const NET::BitStream& stream) {
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

TEST_F(GameSessionTest, LateJoinerFetchesPlayersGameDataAndShortStatsFromTheHost) {
  Join(*client);
  host->session->GetPlayerGameDataModule().SetShortStats(PointsRow(1200), kHostId);
  host->session->GetPlayerGameDataModule().SetShortStats(PointsRow(800), kClientId);
  GamePeer& theo = AddThird();
  // The third knows game data of the host only: the client's row is read and skipped.
  theo.session->GetPlayerGameDataModule().SetShortStats(PointsRow(0), kHostId);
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
  EXPECT_EQ(PointsOf(*theo.session, kHostId), 1200);
  EXPECT_FALSE(theo.session->GetPlayerGameDataModule().Contains(kClientId));
  EXPECT_TRUE(theo.recorder.Saw(ONLINE::kNotePlayerChanged, kHostId));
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
  Join(theo, u"Third Theo");
  // The host and an AI rider are taken; the third is not active, 0xC has withdrawn, and 0xE is in
  // the host's standings but no player the spectator's session knows.
  race.riders = {StandingsRider(kHostId, 1.0f), StandingsRider(kThirdId, 2.0f, false),
                 StandingsRider(0xC, 3.0f, true, true), StandingsRider(0xD, 4.0f), StandingsRider(0xE, 5.0f)};
  race.riders[3].m_Ai = true;
  race.riders[3].m_StateFlag = false;
  race.riders[3].m_RecordFlags = 0x100;
  SetState(ONLINE::kMMInGame);
  host->session->OnGameStarting();
  ASSERT_TRUE(host->session->IsSpectatorFeedOn());
  // The spectator waits in the lobby while the others race.
  client->matchMaker.m_state = ONLINE::kMMInSession2;

  host->session->HostGameStep(1500);
  loop.Pump();
  EXPECT_TRUE(TrackerOf(*client).GetRiders().empty());
  host->session->HostGameStep(1501);
  loop.Pump();
  const auto& riders = TrackerOf(*client).GetRiders();
  ASSERT_EQ(riders.size(), 2u);
  const auto hostAt = riders.find({kHostId, 0});
  const auto aiAt = riders.find({0xD, 1});
  ASSERT_NE(hostAt, riders.end());
  ASSERT_NE(aiAt, riders.end());
  EXPECT_EQ(hostAt->second.m_PositionIndex, 0u);
  EXPECT_EQ(aiAt->second.m_PositionIndex, 1u);
  EXPECT_EQ(aiAt->second.m_FlagB, 1);
  EXPECT_FLOAT_EQ(aiAt->second.m_Z, -4.0f);
  const ONLINE::SpectatorPlayback& playback = TrackerOf(*client).GetPlayback();
  ASSERT_EQ(playback.GetQueue().size(), 1u);
  EXPECT_EQ(playback.GetQueue()[0].m_Used, 2) << "the stranger has no slot";
  EXPECT_EQ(playback.GetLap(), 2);
  EXPECT_EQ(playback.GetAllFlag(), 0);
  // The spectator sees the host racing.
  EXPECT_EQ(client->session->GetPlayerStatus(kHostId), ONLINE::SpectatorDataTrackerSessionModule::kStatusSpectated);
  EXPECT_TRUE(client->recorder.Saw(ONLINE::SpectatorDataTrackerSessionModule::kNoteSnapshot, 0));
  // The player who rides gets no snapshot.
  EXPECT_TRUE(TrackerOf(theo).GetRiders().empty());

  // The game's end forces one more, well inside the interval, and the return to the lobby waits
  // for every player's confirmation.
  host->session->HostGameStep(1600);
  host->session->OnGameEnded();
  loop.Pump();
  EXPECT_EQ(TrackerOf(*client).GetPlayback().GetQueue().size(), 2u);
  EXPECT_NE(host->session->FindSyncTask(OnlineSession::kGoToLobbyTask), nullptr);
  // Back in the lobby the feed stops.
  SetState(ONLINE::kMMInSession);
  host->session->OnMatchMakerJoined();
  host->session->HostGameStep(9000);
  loop.Pump();
  EXPECT_EQ(TrackerOf(*client).GetPlayback().GetQueue().size(), 2u);
}

TEST_F(GameSessionTest, SpectatorJoinerReadsTheParticipantsAndPlaysBackInTheLobby) {
  FakeGameModeConf hostConf;
  hostConf.SetKeys({kHostId, 0xD});
  host->Embed<ONLINE::QuickRaceSessionModule>(&hostConf);
  FakeGameModeConf clientConf;
  client->Embed<ONLINE::QuickRaceSessionModule>(&clientConf);
  Join(*client, u"Spectating Sam", true);
  std::vector<KIV::uint64> participants;
  for (const ParticipantId& id : TrackerOf(*client).GetParticipants()) participants.push_back(id.GetKey());
  EXPECT_EQ(participants, (std::vector<KIV::uint64>{kHostId, 0xD}));
  // The game mode's own state came first in the welcome stream.
  EXPECT_EQ(clientConf.Keys(), hostConf.Keys());

  // Three snapshots 1.5 s apart end the buffering; the playback then moves one snapshot on every
  // 1.5 s of the lobby's frames.
  race.riders = {StandingsRider(kHostId, 1.0f)};
  SetState(ONLINE::kMMInGame);
  host->session->OnGameStarting();
  client->matchMaker.m_state = ONLINE::kMMInSession2;
  for (KIV::uint32 t : {2000u, 3600u, 5200u}) host->session->HostGameStep(t);
  loop.Pump();
  ASSERT_EQ(TrackerOf(*client).GetPlayback().GetQueue().size(), 3u);
  EXPECT_FALSE(TrackerOf(*client).GetPlayback().IsBuffering());
  // The race ends: no more snapshots, the spectator plays back what he has.
  race.running = false;
  Frames(85);
  EXPECT_FALSE(client->recorder.Saw(OnlineSession::kNoteSpectatorPlayback, 0));
  Frames(10);
  EXPECT_TRUE(client->recorder.Saw(OnlineSession::kNoteSpectatorPlayback, 0));
  EXPECT_EQ(TrackerOf(*client).GetPlayback().GetQueue().size(), 2u);
  // Only the host's samples of the two snapshots still queued are kept.
  EXPECT_EQ(TrackerOf(*client).GetPlayback().GetTracks().at({kHostId, 0}).m_Samples.size(), 2u);
}

// Every message below is refused and changes nothing the player would see.
TEST_F(GameSessionTest, RefusesDamagedAndMisaddressedMessages) {
  Join(*client);
  host->session->GetPlayerGameDataModule().SetShortStats(PointsRow(5), kClientId);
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
    EXPECT_TRUE(TrackerOf(*client).GetRiders().empty());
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
