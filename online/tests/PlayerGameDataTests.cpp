// The players' game records of the game's session over loopback: the local player's records made
// when the session knows him, sent to the others, taken from them, and removed; and the record's
// message read back or refused.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/online/OLPlayerStats.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "net/BitStream.h"
#include "online/session/OnlineSession.h"
#include "online/session/PlayerGameData.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::PlayerGameData;
using ONLINE::PlayerGameDataSessionModule;

using GamePeer = BasicPeer<ONLINE::OnlineSession>;
using GameDataTest = BasicLoopbackTest<GamePeer>;

// Returns the session's own module by reference, so writing through Find changes the very record
// that a later broadcast sends.
PlayerGameDataSessionModule& GameDataOf(GamePeer& peer) { return peer.session->GetPlayerGameDataModule(); }

// Stands for the online race mode's filler of the local player's data.
class RiderFill : public PlayerGameDataSessionModule::FillFunctor {
 public:
  // Level 42 can't be mistaken for the 0 a record holds when no functor has filled it.
  void operator()(ONLINE::PlayerData* record) override {
    record->Level = 42;
    ++calls;
  }
  int calls = 0;
};

// Message 89 as the module sends it, read back on the machine it reached.
bool ReadSent(const Bytes& bytes, PlayerGameData& out, bool& fromHost) {
  NET::BitStream stream;
  // SetBuffer takes a writable pointer, hence the cast; the stream is only read from here.
  stream.SetBuffer(const_cast<KIV::uint8*>(bytes.data()), static_cast<KIV::uint32>(bytes.size()));
  // The id byte has to be consumed first because Read starts right behind it. On another id the
  // function returns before it touches out or fromHost.
  if (stream.ReadUInt8() != ONLINE::kMsgPlayerGameData) return false;
  return out.Read(stream, fromHost);
}

TEST_F(GameDataTest, LocalPlayerKnownMakesHisRecordsWithTheStatusOfHisEntry) {
  struct Case {
    const char* what;
    bool spectator;
    KIV::uint32 status;
  };
  // The two rows differ in the spectator flag of the match entry: a racer's record gets the lobby
  // status, a spectator's the session-defined one.
  for (const Case& c : {Case{"racer", false, ONLINE::kStatusLobby}, Case{"spectator", true, ONLINE::kStatusSessionDefined}}) {
    SCOPED_TRACE(c.what);
    GamePeer peer(&loop, kClientId);
    peer.matchMaker.AddPlayer(kHostId, u"Hosting Harry");
    peer.matchMaker.AddPlayer(kClientId, u"Client Carla", c.spectator);
    RiderFill fill;
    // Set before the match result is applied, because applying it makes the local player's record
    // and fills it through this functor.
    GameDataOf(peer).SetFillFunctor(&fill);
    peer.session->ApplyMatchResult(nullptr);
    ONLINE::PlayerDataRef record = peer.session->GetPlayerData(kClientId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->BaseValue, c.status);
    EXPECT_EQ(record->Name.c_str(), std::u16string(u"Client Carla"));
    EXPECT_TRUE(record->IsLocal);
    EXPECT_EQ(record->Level, 42) << "the local player's record is filled";
    const PlayerGameData* game = GameDataOf(peer).Find(kClientId);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->m_ParticipantId, kClientId);
    // -1 is what the host value reads as long as no host has given one.
    EXPECT_EQ(game->m_HostValue, -1);
  }
}

TEST_F(GameDataTest, WithoutAFillFunctorTheRecordKeepsItsEntryValues) {
  GamePeer peer(&loop, kClientId);
  peer.matchMaker.AddPlayer(kClientId, u"Client Carla");
  peer.session->ApplyMatchResult(nullptr);
  ASSERT_TRUE(peer.session->GetPlayerData(kClientId));
  EXPECT_EQ(peer.session->GetPlayerData(kClientId)->Level, 0);
  // Asking for the fill directly, with no functor set, must be harmless as well: the level stays
  // 0.
  GameDataOf(peer).FillLocalPlayerData();
  EXPECT_EQ(peer.session->GetPlayerData(kClientId)->Level, 0);
}

TEST_F(GameDataTest, GameDataBroadcastCarriesTheHostValueOnlyFromTheHost) {
  Join(*client);
  // The four numbers all differ, so a value that turns up in the wrong record or field can be told
  // by sight. The client's 9 is the one that must not travel.
  GameDataOf(*host).Find(kHostId)->m_Value = 5;
  GameDataOf(*host).Find(kHostId)->m_HostValue = 3;
  GameDataOf(*client).Find(kClientId)->m_Value = 8;
  GameDataOf(*client).Find(kClientId)->m_HostValue = 9;
  std::vector<Bytes> sent;
  for (GamePeer* peer : {host.get(), client.get()}) {
    // Emptied before each broadcast so that the single message found afterwards is this peer's.
    // Its bytes are copied out because the next turn clears the queue again.
    loop.m_queue.clear();
    ASSERT_TRUE(GameDataOf(*peer).BroadcastGameData());
    ASSERT_EQ(loop.m_queue.size(), 1u);
    sent.push_back(loop.m_queue.front().bytes);
  }
  loop.m_queue.clear();
  PlayerGameData fromHost, fromClient;
  // Both flags start as the opposite of what is expected, so the checks pass only if reading
  // really sets them.
  bool hostBit = false, clientBit = true;
  ASSERT_TRUE(ReadSent(sent[0], fromHost, hostBit));
  ASSERT_TRUE(ReadSent(sent[1], fromClient, clientBit));
  EXPECT_TRUE(hostBit);
  EXPECT_EQ(fromHost.m_HostValue, 3);
  EXPECT_FALSE(clientBit);
  // The client's own host value was 9, yet the reader gets -1: without the host's flag the value
  // isn't taken from the message.
  EXPECT_EQ(fromClient.m_HostValue, -1);
  EXPECT_EQ(fromClient.m_Value, 8);

  // The client takes the host's value; the host keeps its own against a client's.
  GameDataOf(*client).OnGameDataReceived(fromHost);
  EXPECT_EQ(GameDataOf(*client).Find(kHostId)->m_Value, 5);
  EXPECT_EQ(GameDataOf(*client).Find(kHostId)->m_HostValue, 3);
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNotePlayerChanged, kHostId));
  // The record read back holds -1, so 99 is put in by hand to give the host something to ignore.
  // It takes the 8 of the same record and leaves its host value at -1.
  fromClient.m_HostValue = 99;
  GameDataOf(*host).OnGameDataReceived(fromClient);
  EXPECT_EQ(GameDataOf(*host).Find(kClientId)->m_Value, 8);
  EXPECT_EQ(GameDataOf(*host).Find(kClientId)->m_HostValue, -1);
  // A record of the local player is sent on to the others.
  PlayerGameData own;
  own.m_ParticipantId = kClientId;
  own.m_Value = 11;
  GameDataOf(*client).OnGameDataReceived(own);
  // The queue was last emptied before the two records were handed over above. Exactly one message
  // therefore also shows that taking another player's record sends nothing on.
  ASSERT_EQ(loop.m_queue.size(), 1u);
  EXPECT_EQ(loop.m_queue.front().bytes[0], ONLINE::kMsgPlayerGameData);
  loop.Pump();
}

TEST_F(GameDataTest, JoinSendsTheShortStatisticsAndRecordsAreRemovedById) {
  // Cleared before the join, so that what is searched below is the traffic of this join.
  loop.delivered.clear();
  Join(*client);
  // The joiner's short statistics (93) and his player data (66) went to the host.
  bool stats = false, data = false;
  for (const auto& delivery : loop.delivered) {
    if (delivery.from != kClientId || delivery.to != kHostId) continue;
    // The flags gather over the whole list, so neither the order of the two messages nor a repeat
    // matters.
    stats = stats || delivery.id == ONLINE::kMsgPlayerShortStats;
    data = data || delivery.id == ONLINE::kMsgPlayerData;
  }
  EXPECT_TRUE(stats);
  EXPECT_TRUE(data);
  EXPECT_EQ(loop.refused, 0) << "89 and 93 are accepted";

  OLPlayerShortStats row;
  row.GetValue("RankPoints")->SetInt(640);
  // The row is stored under the participant's id, and Find with the same id must give the 640
  // back.
  GameDataOf(*host).SetShortStats(row, kClientId);
  ASSERT_TRUE(GameDataOf(*host).Contains(kClientId));
  EXPECT_EQ(GameDataOf(*host).Find(kClientId)->m_ShortStats.FindValue("RankPoints")->GetInt(), 640);
  GameDataOf(*host).Remove(kClientId);
  EXPECT_FALSE(GameDataOf(*host).Contains(kClientId));
  // After a removal Find answers null, so a caller has to check it before use. The host's own
  // record stays, as removal goes by id.
  EXPECT_EQ(GameDataOf(*host).Find(kClientId), nullptr);
  EXPECT_TRUE(GameDataOf(*host).Contains(kHostId));
}

// The match's category gives the player-data record its rider, on the sample database.
class GameDataRiderTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The registry is a single shared instance, so definitions left by an earlier test are dropped
    // before this test's Online.xml is made. The default category in it, 4294967295, equals the
    // 0xffffffff of the "no category" row below.
    NamedXmlDataRegistry::GetInstance().Clear();
    ASSERT_TRUE(MakeImage("Data/Online.xml", R"(<?xml version="1.0"?>
<root>
  <element key="MatchData" type="struct">
    <element key="category" type="uint" value="4294967295"/>
  </element>
</root>
)"));
  }
  void TearDown() override {
    // Cleared again so that this MatchData definition doesn't reach the tests that run later.
    NamedXmlDataRegistry::GetInstance().Clear();
    gdtest::SampleDbTest::TearDown();
  }
  Loopback loop;
};

TEST_F(GameDataRiderTest, TheRecordRidesTheMatchCategorysFirstRider) {
  struct Case {
    const char* what;
    KIV::uint32 category;
    CObjectId rider;
  };
  // A category is the hash of its object id. The hash of MX2 leads to PIL_21, while the other two
  // rows must end in an empty id and not in a failure.
  const Case cases[] = {
      {"MX2", CObjectId("MX2").GetHash(), CObjectId("PIL_21")},
      {"no category", 0xffffffffu, CObjectId()},
      {"a category the database lacks", 0x1234u, CObjectId()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new peer for each row, so no rider from the row before can remain in the record.
    GamePeer peer(&loop, kClientId);
    peer.matchMaker.AddPlayer(kClientId, u"Client Carla");
    ONLINE::MatchData match;
    ASSERT_NE(match.FindElement("category"), nullptr);
    // Set before the result is applied, since the record gets its rider from the category at that
    // point.
    match.FindElement("category")->value.SetUInt(c.category);
    peer.session->ApplyMatchResult(&match);
    ASSERT_TRUE(peer.session->GetPlayerData(kClientId));
    EXPECT_EQ(peer.session->GetPlayerData(kClientId)->PilotId, c.rider);
  }
}

TEST(PlayerGameDataRecord, ReadsBackAndACutRecordChangesNothing) {
  PlayerGameData sent;
  // Eight different bytes in the id and a negative value below would show a swapped byte order, a
  // lost half or a lost sign.
  sent.m_ParticipantId = 0x0123456789abcdefull;
  sent.m_Value = -7;
  sent.m_HostValue = 12;
  NET::BitStream stream;
  // Passing true writes the record as the host's, which is why the 12 can be read back. The
  // message id is written too, as ReadSent expects it first.
  ASSERT_TRUE(sent.Write(stream, true));
  const Bytes whole(stream.GetData(), stream.GetData() + stream.GetByteLength());
  PlayerGameData back;
  bool host = false;
  ASSERT_TRUE(ReadSent(whole, back, host));
  EXPECT_EQ(back.m_ParticipantId, sent.m_ParticipantId);
  EXPECT_EQ(back.m_Value, -7);
  EXPECT_TRUE(host);
  EXPECT_EQ(back.m_HostValue, 12);

  // Starting at 1 keeps the id byte in every cut, so the refusal comes from reading the record and
  // not from a missing id.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    PlayerGameData kept;
    kept.m_Value = 1;
    Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_FALSE(ReadSent(bytes, kept, host));
    // A failed read leaves its target as it was, even when the cut lies behind fields that could
    // still be read: the value stays 1 and the id 0.
    EXPECT_EQ(kept.m_Value, 1);
    EXPECT_EQ(kept.m_ParticipantId, 0u);
  }
}

}  // namespace
