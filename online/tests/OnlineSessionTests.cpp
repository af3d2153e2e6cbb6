// Two online sessions, a host and a client, talking through a loopback match-maker: joining with
// the host's welcome stream, status and ready changes, the way to the race and back to the lobby,
// players and the host leaving; and the refusal of damaged or foreign messages.
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "net/BitStream.h"
#include "online/session/ISessionModule.h"
#include "online/session/MessageListener.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/RTTModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionOwnerAccess.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;

using OnlineSessionTest = LoopbackSessionTest;

TEST_F(OnlineSessionTest, AJoiningClientLearnsEveryPlayerAndIsLearnt) {
  Join(*client);
  EXPECT_EQ(loop.refused, 0);
  // The client read the host's record from the welcome stream, named by his match-maker entry.
  ONLINE::PlayerDataRef hostSeen = client->session->GetPlayerData(kHostId);
  ASSERT_TRUE(hostSeen);
  EXPECT_EQ(std::u16string(hostSeen->Name.c_str()), u"Hosting Harry");
  EXPECT_FALSE(hostSeen->IsLocal);
  EXPECT_TRUE(client->session->IsLocalPlayerRegistered());
  EXPECT_TRUE(client->session->GetPlayerData(kClientId)->IsLocal);
  // The host got the client's record the client sent once joined.
  ONLINE::PlayerDataRef clientSeen = host->session->GetPlayerData(kClientId);
  ASSERT_TRUE(clientSeen);
  EXPECT_EQ(std::u16string(clientSeen->Name.c_str()), u"Client Carla");
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusLobby);
  EXPECT_TRUE(host->recorder.Saw(ONLINE::kNotePlayerAdded, kClientId));
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNoteMatchData, 0));
  EXPECT_EQ(client->session->GetHostId(), kHostId);
  EXPECT_FALSE(client->session->IsHost());
  EXPECT_TRUE(client->session->IsInLobby());
}

TEST_F(OnlineSessionTest, StatusAndReadyChangesReachTheOtherPeer) {
  Join(*client);
  client->session->SetReady(true);
  loop.Pump();
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusReady);
  EXPECT_EQ(client->session->GetPlayerStatus(kClientId), ONLINE::kStatusReady);
  EXPECT_TRUE(host->recorder.Saw(ONLINE::kNotePlayerChanged, kClientId));
  client->session->SetReady(false);
  host->session->SetReady(true);
  loop.Pump();
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusLobby);
  EXPECT_EQ(client->session->GetPlayerStatus(kHostId), ONLINE::kStatusReady);
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(OnlineSessionTest, TheRaceStartsOnceEveryRiderSentHisRaceDataAndEndsBackInTheLobby) {
  Join(*client);
  host->session->GoToRace();
  EXPECT_EQ(host->matchMaker.m_startRequests, 1);
  EXPECT_EQ(host->session->GetRacePlayerCount(), 2);
  // The match-maker reached "start sent" on both machines.
  SetState(ONLINE::kMMStartSent);
  host->session->OnGameStarting();
  EXPECT_TRUE(host->session->IsStartPending());
  client->session->OnGameStarting();
  EXPECT_EQ(client->session->GetPlayerStatus(kClientId), ONLINE::kStatusGoingToRace);
  loop.Pump();
  // The host had every rider's race data: game init end went to the client.
  EXPECT_FALSE(host->session->IsStartPending());
  EXPECT_EQ(host->session->m_initEnded, 1);
  EXPECT_EQ(client->session->m_initEnded, 1);
  EXPECT_EQ(client->session->GetRacePlayerCount(), 2);
  EXPECT_EQ(client->owner.m_activity, ONLINE::kActivityRaceStarting);
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNoteRaceStartConfirmed, 0));
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusGoingToRace);
  EXPECT_EQ(client->matchMaker.GetEntry(kClientId)->m_GridNumber, 1);
  EXPECT_EQ(client->matchMaker.GetEntry(kHostId)->m_EntryState, 16u);

  // Racing, then ended: the host waits for every player to be back before the lobby call.
  SetState(ONLINE::kMMInGame);
  host->session->OnGameStarted();
  client->session->OnGameStarted();
  host->session->EndGame();
  client->session->EndGame();
  loop.Pump();
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusRacing);
  SetState(ONLINE::kMMEnded);
  host->session->OnGameEnded();
  client->session->OnGameEnded();
  host->session->LeaveAfterEnd();
  loop.Pump();
  host->session->Update(1.0f / 60);
  loop.Pump();
  // One player still racing keeps the host from calling everybody back.
  EXPECT_EQ(client->session->m_returned, 0);
  EXPECT_EQ(host->session->GetLobbyMarker(), ONLINE::OnlineSessionBase::kMarkerBackToLobby);
  client->session->LeaveAfterEnd();
  loop.Pump();
  host->session->Update(1.0f / 60);
  loop.Pump();
  EXPECT_EQ(client->session->m_returned, 1);
  EXPECT_EQ(client->matchMaker.m_state, ONLINE::kMMInSession);
  EXPECT_EQ(client->records.m_backInLobby, 1);
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNoteAllAgainInLobby, 0));
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusLobby);
  EXPECT_EQ(host->session->GetLobbyMarker(), ONLINE::OnlineSessionBase::kMarkerNone);
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(OnlineSessionTest, PlayersAndTheHostLeaving) {
  Join(*client);
  // The client leaves: the host drops his record and says so.
  host->matchMaker.RemovePlayer(kClientId);
  SessionPlayerEntry gone;
  gone.m_Id = kClientId;
  host->session->OnPlayerLost(&gone);
  EXPECT_FALSE(host->session->GetPlayerData(kClientId));
  EXPECT_TRUE(host->recorder.Saw(ONLINE::kNotePlayerLost, kClientId));
  // In the lobby one player left is no error.
  EXPECT_EQ(host->owner.m_errorCode, ONLINE::kSessionErrorNone);

  // Starting the race alone is.
  host->matchMaker.m_state = ONLINE::kMMStartSent;
  host->session->OnPlayerLost(&gone);
  EXPECT_EQ(host->owner.m_errorCode, ONLINE::kSessionErrorEnded);

  // The host leaves the client: his record goes, and the match-maker's error ends the session.
  SessionPlayerEntry hostGone;
  hostGone.m_Id = kHostId;
  client->matchMaker.RemovePlayer(kHostId);
  client->session->OnPlayerLost(&hostGone);
  EXPECT_FALSE(client->session->GetPlayerData(kHostId));
  EXPECT_TRUE(client->recorder.Saw(ONLINE::kNotePlayerLost, kHostId));
  EXPECT_EQ(client->owner.m_errorCode, ONLINE::kSessionErrorNone);  // a client never checks the count
  client->session->OnMatchMakerError(0x8100002u, 25);
  EXPECT_EQ(client->owner.m_errorCode, ONLINE::kSessionErrorConnection);
  EXPECT_EQ(client->owner.m_errorDetail, 22);
  host->session->OnMatchMakerError(0x8200003u, 0);  // the host ignores it
  EXPECT_EQ(host->owner.m_errorDetail, 0);
}

// The session end request ends the match for everyone who hears it: a member's own one ends nothing
// anywhere, the host's ends it on every other machine.
TEST_F(OnlineSessionTest, OnlyTheHostEndsTheSessionForAll) {
  Join(*client);
  Peer& third = AddThird();
  Join(third, u"Third Theo");
  SetState(ONLINE::kMMInGame);
  auto sendEnd = [](Peer& from) {
    NET::BitStream stream;
    stream.WriteUInt8(ONLINE::kMsgSessionEndRequest);
    from.session->SendToAll(stream);
  };

  SessionLogCapture log;
  sendEnd(*client);
  loop.Pump();
  const std::string lines = log.Take();
  EXPECT_EQ(loop.refused, 2) << "the host and the third member both refuse it";
  EXPECT_NE(lines.find("session end request from 2000000000000002, which does not host the session"),
            std::string::npos)
      << lines;
  for (Peer* peer : {host.get(), client.get(), &third}) {
    EXPECT_EQ(peer->owner.m_errorCode, ONLINE::kSessionErrorNone) << std::hex << peer->Id();
  }
  EXPECT_EQ(host->session->GetPlayerCount(), 3) << "nobody was dropped";

  sendEnd(*host);
  loop.Pump();
  EXPECT_EQ(loop.refused, 2);
  EXPECT_EQ(client->owner.m_errorCode, ONLINE::kSessionErrorEnded);
  EXPECT_EQ(third.owner.m_errorCode, ONLINE::kSessionErrorEnded);
  EXPECT_EQ(host->owner.m_errorCode, ONLINE::kSessionErrorNone) << "the host does not hear its own";
}

TEST_F(OnlineSessionTest, ChatLinesAreKeptFortyDeepAndOnlyFromListedPlayers) {
  Join(*client);
  for (int i = 0; i < 42; ++i) {
    ONLINE::MsgChat chat;
    chat.m_Value = static_cast<KIV::uint32>(i);
    chat.m_Text = u"line";
    NET::BitStream stream;
    ASSERT_TRUE(ONLINE::WriteMessage(chat, stream));
    client->session->SendToAll(stream);
  }
  loop.Pump();
  const auto& log = host->session->GetChatLog();
  ASSERT_EQ(log.size(), 40u);
  EXPECT_EQ(log.front().m_Value, 2u);
  EXPECT_EQ(log.back().m_SenderName, u"Client Carla");
  // Muted players' lines are dropped quietly; strangers' refused.
  host->matchMaker.GetEntry(kClientId)->m_Muted = true;
  ONLINE::MsgChat chat;
  NET::BitStream stream;
  ONLINE::WriteMessage(chat, stream);
  EXPECT_TRUE(host->table.Dispatch(ONLINE::kMsgChat, stream.GetData() + 1, stream.GetByteLength() - 1, kClientId));
  EXPECT_FALSE(host->table.Dispatch(ONLINE::kMsgChat, stream.GetData() + 1, stream.GetByteLength() - 1, kThirdId));
  EXPECT_EQ(host->session->GetChatLog().back().m_Value, 41u);
}

TEST_F(OnlineSessionTest, PlayerDataOutsideTheSessionStatesIsReadPastAndIgnored) {
  Join(*client);
  client->session->GetPlayerData(kClientId)->BaseValue = ONLINE::kStatusReady;
  host->matchMaker.m_state = ONLINE::kMMLeaving;
  client->session->BroadcastLocalPlayerData();
  loop.Pump();
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusLobby);
  host->matchMaker.m_state = ONLINE::kMMInSession;
  client->session->BroadcastLocalPlayerData();
  loop.Pump();
  EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusReady);
  EXPECT_TRUE(host->recorder.Saw(ONLINE::kNotePlayerChanged, kClientId));
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(OnlineSessionTest, RoundTripBarsFollowTheMatchMakersTimes) {
  Join(*client);
  const ONLINE::RTTModule* rtt = host->session->Find<ONLINE::IRTTModule>() == nullptr
                                     ? nullptr
                                     : host->session->GetRTTModule();
  ASSERT_NE(rtt, nullptr);
  struct Case {
    KIV::uint32 ms;
    int bars;
  };
  for (const Case& c : {Case{59, 4}, Case{60, 3}, Case{109, 2}, Case{110, 1}, Case{169, 1}, Case{170, 0}}) {
    host->matchMaker.GetEntry(kClientId)->m_RoundTripMs = c.ms;
    EXPECT_EQ(rtt->GetConnectionQuality(kClientId), c.bars) << c.ms;
  }
  EXPECT_EQ(rtt->GetConnectionQuality(kHostId), 0);
  EXPECT_EQ(rtt->GetConnectionQuality(kThirdId), 0);
}

// ---------------------------------------------------------------------------------------------------
// Refusals: what other machines send is checked before it changes anything.

Bytes PlayerDataBytes(KIV::uint8 id, KIV::uint64 playerId, KIV::int32 status) {
  ONLINE::PlayerData record;
  record.Key = playerId;
  record.BaseValue = static_cast<KIV::uint32>(status);
  NET::BitStream stream;
  stream.WriteUInt8(id);
  record.Serialize(stream);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

TEST_F(OnlineSessionTest, DamagedOrForeignMessagesAreRefusedAndChangeNoPlayer) {
  Join(*client);
  struct Case {
    const char* name;
    Bytes bytes;
    KIV::uint64 sender;
  };
  ONLINE::MsgPlayerStatusChanged strangerStatus;
  strangerStatus.m_Status = ONLINE::kStatusReady;
  strangerStatus.m_PlayerId = kThirdId;
  ONLINE::MsgPlayerStatusChanged spoofed;
  spoofed.m_Status = ONLINE::kStatusReady;
  spoofed.m_PlayerId = kHostId;
  ONLINE::MsgPlayerStatusChanged badStatus;
  badStatus.m_Status = 77;
  badStatus.m_PlayerId = kClientId;
  ONLINE::MsgAllAgainInLobby again;
  ONLINE::MsgGameInitEnd init;
  init.m_RacePlayerCount = 500;
  Bytes shortData = PlayerDataBytes(ONLINE::kMsgPlayerData, kClientId, 2);
  shortData.resize(shortData.size() - 3);
  const Bytes shortStatus = [&] {
    Bytes b = FixedBytes(badStatus);
    b.resize(9);
    return b;
  }();
  const std::vector<Case> cases = {
      {"player data cut short", shortData, kClientId},
      {"player data of a player nobody lists", PlayerDataBytes(ONLINE::kMsgPlayerData, kThirdId, 1), kClientId},
      {"player data with no player status", PlayerDataBytes(ONLINE::kMsgPlayerData, kClientId, 9), kClientId},
      {"race data of a player nobody lists", PlayerDataBytes(ONLINE::kMsgPlayerRaceData, kThirdId, 1), kClientId},
      {"status cut short", shortStatus, kClientId},
      {"status of a player without data", FixedBytes(strangerStatus), kThirdId},
      {"status of another player", FixedBytes(spoofed), kClientId},
      {"status out of range", FixedBytes(badStatus), kClientId},
      {"back to the lobby from a client", FixedBytes(again), kClientId},
      {"game init end from a client", FixedBytes(init), kClientId},
      {"match data cut short", {ONLINE::kMsgMatchData, 0, 0}, kClientId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->recorder.notes.clear();
    EXPECT_FALSE(host->table.Dispatch(c.bytes[0], c.bytes.data() + 1, static_cast<KIV::uint32>(c.bytes.size() - 1),
                                      c.sender));
    EXPECT_TRUE(host->recorder.notes.empty());
    std::vector<KIV::uint64> ids;
    host->session->GetPlayerDataModule()->GetContainer()->CollectIds(ids);
    EXPECT_EQ(ids, (std::vector<KIV::uint64>{kHostId, kClientId}));
    EXPECT_EQ(host->session->GetPlayerStatus(kClientId), ONLINE::kStatusLobby);
    EXPECT_EQ(host->session->GetPlayerStatus(kHostId), ONLINE::kStatusLobby);
  }
  // A host-only message is taken from the host.
  const Bytes fromHost = FixedBytes(init);
  EXPECT_FALSE(client->table.Dispatch(fromHost[0], fromHost.data() + 1, 7, kHostId));  // 500 riders for 2 players
}

// A player's record is his own and the host's to send: another member's copy is for a joiner who
// holds none, and race data counts a rider as ready only when his own machine sent it.
TEST_F(OnlineSessionTest, PlayerRecordsComeFromTheirPlayerOrTheHost) {
  Join(*client);
  Join(AddThird(), u"Third Thea");
  // Every member handed the joiner its copies, which he had from the welcome: passed over.
  EXPECT_EQ(loop.refused, 0);
  ASSERT_TRUE(third->session->GetPlayerData(kClientId));

  struct Case {
    const char* name;
    Peer* to;
    Bytes bytes;
    KIV::uint64 sender;
    bool passedOver;  // read and kept out, not refused
  };
  const ONLINE::PlayerStatus ready = ONLINE::kStatusReady;
  const Case cases[] = {
      {"a member rewriting another's record on the host", host.get(),
       PlayerDataBytes(ONLINE::kMsgPlayerData, kClientId, ready), kThirdId, true},
      {"a member rewriting the host's own record", host.get(), PlayerDataBytes(ONLINE::kMsgPlayerData, kHostId, ready),
       kClientId, false},
      {"a member rewriting a client's own record", client.get(),
       PlayerDataBytes(ONLINE::kMsgPlayerData, kClientId, ready), kThirdId, false},
      {"a member rewriting the host's record on a client", client.get(),
       PlayerDataBytes(ONLINE::kMsgPlayerData, kHostId, ready), kThirdId, true},
      {"race data of another rider to the host", host.get(),
       PlayerDataBytes(ONLINE::kMsgPlayerRaceData, kThirdId, ready), kClientId, false},
      {"race data of the host to the host", host.get(), PlayerDataBytes(ONLINE::kMsgPlayerRaceData, kHostId, ready),
       kClientId, false},
      {"race data from a member to a client", client.get(),
       PlayerDataBytes(ONLINE::kMsgPlayerRaceData, kThirdId, ready), kThirdId, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.to->recorder.notes.clear();
    EXPECT_EQ(c.to->table.Dispatch(c.bytes[0], c.bytes.data() + 1, static_cast<KIV::uint32>(c.bytes.size() - 1),
                                   c.sender),
              c.passedOver);
    EXPECT_TRUE(c.to->recorder.notes.empty());
    for (KIV::uint64 id : {kHostId, kClientId, kThirdId}) {
      EXPECT_EQ(c.to->session->GetPlayerStatus(id), ONLINE::kStatusLobby) << std::hex << id;
    }
  }

  // On the way to the race, a client's race data in the third's name does not count him as ready.
  host->session->GoToRace();
  SetState(ONLINE::kMMStartSent);
  host->session->OnGameStarting();
  client->session->OnGameStarting();
  loop.Pump();
  const Bytes forged = PlayerDataBytes(ONLINE::kMsgPlayerRaceData, kThirdId, ONLINE::kStatusGoingToRace);
  EXPECT_FALSE(host->table.Dispatch(forged[0], forged.data() + 1, static_cast<KIV::uint32>(forged.size() - 1),
                                    kClientId));
  EXPECT_TRUE(host->session->IsStartPending());
  EXPECT_EQ(client->session->m_initEnded, 0);
  third->session->OnGameStarting();
  loop.Pump();
  EXPECT_FALSE(host->session->IsStartPending());
  EXPECT_EQ(client->session->m_initEnded, 1);
  EXPECT_EQ(third->session->m_initEnded, 1);
}

// The match's settings are the host's: a client speaking as host to the host or to a client that has
// the host's, or a message whose real is not a number, changes no one's match data.
TEST_F(OnlineSessionTest, MatchDataIsTakenFromTheHostOnlyAndWhole) {
  Join(*client);
  for (Peer* peer : {host.get(), client.get()}) {
    KVElement laps;
    laps.name = "laps";
    laps.value.SetUInt(3);
    KVElement wind;
    wind.name = "wind";
    wind.value.SetReal(0.5f);
    peer->session->GetMatchData().GetRoot().children.PushBack(laps);
    peer->session->GetMatchData().GetRoot().children.PushBack(wind);
  }
  const auto matchBytes = [](KIV::uint32 laps, float wind) {
    ONLINE::MatchData match;
    KVElement lapsElement;
    lapsElement.name = "laps";
    lapsElement.value.SetUInt(laps);
    KVElement windElement;
    windElement.name = "wind";
    windElement.value.SetReal(wind);
    match.GetRoot().children.PushBack(lapsElement);
    match.GetRoot().children.PushBack(windElement);
    NET::BitStream stream;
    stream.WriteUInt8(ONLINE::kMsgMatchData);
    match.Write(stream);
    return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
  };
  struct Case {
    const char* name;
    Peer* to;
    KIV::uint64 sender;
    Bytes bytes;
    bool readPast;  // a member's copy for a joiner that has the host's: passed over, not refused
  };
  const Case cases[] = {
      {"a client to the host", host.get(), kClientId, matchBytes(20, 0.5f), false},
      {"a stranger to the host", host.get(), kThirdId, matchBytes(20, 0.5f), false},
      {"the host's own id to the host", host.get(), kHostId, matchBytes(20, 0.5f), false},
      {"a member as the host to a client that has the host's", client.get(), kThirdId, matchBytes(20, 0.5f), true},
      {"the host with a real that is not a number", client.get(), kHostId,
       matchBytes(20, std::numeric_limits<float>::quiet_NaN()), false},
      {"the host with an infinite real", client.get(), kHostId, matchBytes(20, std::numeric_limits<float>::infinity()),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.to->recorder.notes.clear();
    EXPECT_EQ(c.to->table.Dispatch(c.bytes[0], c.bytes.data() + 1, static_cast<KIV::uint32>(c.bytes.size() - 1),
                                   c.sender),
              c.readPast);
    EXPECT_FALSE(c.to->recorder.Saw(ONLINE::kNoteMatchData, 0));
    const ONLINE::MatchData& match = c.to->session->GetMatchData();
    EXPECT_EQ(match.FindElement("laps")->value.GetUInt(), 3u);
    EXPECT_EQ(match.FindElement("wind")->value.GetReal(), 0.5f);
  }
  const Bytes fromHost = matchBytes(5, 0.25f);
  EXPECT_TRUE(client->table.Dispatch(fromHost[0], fromHost.data() + 1, static_cast<KIV::uint32>(fromHost.size() - 1),
                                     kHostId));
  EXPECT_EQ(client->session->GetMatchData().FindElement("laps")->value.GetUInt(), 5u);
  EXPECT_EQ(client->session->GetMatchData().FindElement("wind")->value.GetReal(), 0.25f);
  // Every member hands a joiner its copy: another member's counts until the host's has come.
  client->session->ApplyMatchResult(nullptr);
  const auto dispatch = [&](const Bytes& bytes, KIV::uint64 sender) {
    return client->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), sender);
  };
  EXPECT_TRUE(dispatch(matchBytes(7, 0.25f), kThirdId));
  EXPECT_EQ(client->session->GetMatchData().FindElement("laps")->value.GetUInt(), 7u);
  EXPECT_TRUE(dispatch(matchBytes(8, 0.25f), kHostId));
  EXPECT_TRUE(dispatch(matchBytes(9, 0.25f), kThirdId));
  EXPECT_EQ(client->session->GetMatchData().FindElement("laps")->value.GetUInt(), 8u);
}

TEST_F(OnlineSessionTest, ADamagedWelcomeStreamIsRefusedWhole) {
  host->matchMaker.AddPlayer(kClientId, u"Client Carla");
  host->matchMaker.AddPlayer(kThirdId, u"Third Theo");
  // The host knows a third player's data: the snapshot carries two records.
  ONLINE::PlayerData third;
  third.Key = kThirdId;
  host->session->GetPlayerDataModule()->GetContainer()->Insert(third, kThirdId);
  NET::BitStream welcome;
  ASSERT_TRUE(host->session->WriteJoinSnapshot(host->matchMaker.GetEntry(kClientId), welcome));
  const Bytes whole(welcome.GetData(), welcome.GetData() + welcome.GetByteLength());
  client->matchMaker.AddPlayer(kHostId, u"Hosting Harry");
  client->matchMaker.AddPlayer(kClientId, u"Client Carla");
  client->matchMaker.AddPlayer(kThirdId, u"Third Theo");

  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes truncated(whole.begin(), whole.end() - 5);
  Bytes inflated = whole;
  // The count byte stands after the id and the match data (which ends inside a byte).
  NET::BitStream matchOnly;
  ASSERT_TRUE(host->session->GetMatchData().Write(matchOnly));
  NET::BitStream patch;
  patch.SetBuffer(inflated.data(), static_cast<KIV::uint32>(inflated.size()));
  ASSERT_TRUE(patch.SetPosition(8 + matchOnly.GetLength()));
  ASSERT_EQ(patch.ReadUInt8(), 2);
  ASSERT_TRUE(patch.SetPosition(8 + matchOnly.GetLength()));
  ASSERT_TRUE(patch.WriteUInt8(9));
  for (const Case& c : {Case{"cut short", truncated}, Case{"count past what follows", inflated}}) {
    SCOPED_TRACE(c.name);
    client->matchMaker.SetWelcome(c.bytes);
    EXPECT_FALSE(client->session->OnJoinResult());
    EXPECT_FALSE(client->session->GetPlayerData(kHostId));
    EXPECT_FALSE(client->session->GetPlayerData(kThirdId));
    EXPECT_EQ(client->matchMaker.GetWelcomeStream(), nullptr);  // released
  }
  client->matchMaker.SetWelcome(whole);
  EXPECT_TRUE(client->session->OnJoinResult());
  EXPECT_TRUE(client->session->GetPlayerData(kHostId));
  EXPECT_TRUE(client->session->GetPlayerData(kThirdId));
}

TEST(OnlineSessionAloneTest, WithoutOwnerNothingIsSentAndNoPlayerKnown) {
  NET::MessageListenerTable table;
  NET::SetMessageListenerTableForTests(&table);
  {
    TestSession session(nullptr);
    NET::SetMessageListenerTableForTests(nullptr);
    session.SetReady(true);
    session.GoToRace();
    session.Update(0.1f);
    EXPECT_FALSE(session.IsHost());
    EXPECT_EQ(session.GetPlayerCount(), 0);
    EXPECT_FALSE(session.BroadcastMatchData());
    EXPECT_EQ(session.EndGame(), ONLINE::kSessionErrorNone);
    // Its messages are held while it exists, by it alone ...
    EXPECT_EQ(table.Find(ONLINE::kMsgPlayerStatusChanged)->m_pListener,
              static_cast<NET::MessageListenerT<unsigned int>*>(&session));
    NET::SetMessageListenerTableForTests(&table);
    NET::MessageListenerT<unsigned int> other;
    EXPECT_FALSE(other.RegisterMessage(ONLINE::kMsgChat, nullptr));
    NET::SetMessageListenerTableForTests(nullptr);
    EXPECT_NE(session.Find<ONLINE::IPlayerDataSessionModule>(), nullptr);
  }
  // ... and free again after.
  EXPECT_TRUE(table.GetEntries().empty());
}

}  // namespace
