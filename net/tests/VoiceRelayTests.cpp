// The voice layer: its playback queue, the null layer's mute states when players join, and two
// layers with a scripted device exchanging talking states, mute states and voice over the loopback
// transport, with the refusals of damaged messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/BitStream.h"
#include "net/session/INetSessionMember.h"
#include "net/tests/LogCapture.h"
#include "net/tests/TransportTestSupport.h"
#include "net/voice/CNetVoiceBase.h"
#include "net/voice/IVoiceMatchMakerAccess.h"
#include "net/voice/Null_NetVoice.h"

namespace VoiceRelayTests {

using NET::CNetVoiceBase;
using NET::test::Side;

class Player : public NET::INetSessionPlayer {
 public:
  Player(uint64_t id, int32_t slot) : m_id(id), m_slot(slot) {}
  uint64_t GetPlayerId() const override { return m_id; }
  int32_t GetSlotNumber() const override { return m_slot; }
  bool HasDetails() const override { return true; }
  bool IsTalking() const override { return m_talking; }
  void SetTalking(bool on) override { m_talking = on; }
  bool IsMutedBySomebody() const override { return false; }
  bool IsMuted() const override { return m_muted; }
  void SetMuted(bool on) override { m_muted = on; }
  bool IsBlocked() const override { return false; }
  bool IsAudible() const override { return m_audible; }
  void SetAudible(bool on) override { m_audible = on; }

 private:
  uint64_t m_id;
  int32_t m_slot;
  bool m_talking = false;
  bool m_muted = false;
  bool m_audible = false;
};

class Member : public NET::INetSessionMember {
 public:
  Member(uint64_t node, uint64_t playerId) : m_node(node), m_player(playerId, 0) {}
  uint64_t GetNodeId() const override { return m_node; }
  bool IsHostMember() const override { return false; }
  bool UsesPrivateSlot() const override { return false; }
  bool IsInGame() const override { return false; }
  void SetResolvedAddress(const NET::UGNetAddress&) override {}
  const NET::UGNetAddress& GetResolvedAddress() const override { return m_address; }
  bool IsResolved() const override { return false; }
  int GetPlayerCount() const override { return 1; }
  NET::INetSessionPlayer* GetPlayer(int) const override { return const_cast<Player*>(&m_player); }
  Player& Talker() { return m_player; }

 private:
  uint64_t m_node;
  Player m_player;
  NET::UGNetAddress m_address;
};

// The match-maker's side over one transport side: sends to every connected peer or to one.
class MatchMaker : public NET::IVoiceMatchMakerAccess {
 public:
  MatchMaker(Side& side, std::vector<uint64_t> peers) : m_side(side), m_peers(std::move(peers)) {}
  uint32_t GetCurrentBandwidth() const override { return 900; }
  bool SendToAll(const NET::BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode) override {
    ++toAll;
    for (uint64_t peer : m_peers) m_side.manager->Send(peer, stream, channel, priority, sendMode, 0);
    return true;
  }
  bool SendToOne(NET::BitStream& stream, const NET::INetSessionMember& member) override {
    ++toOne;
    stream.AlignWritePosition();
    return m_side.manager->Send(member.GetNodeId(), stream, 1, 4, 4, 0);
  }
  NET::AbstractNetworkManager* GetTransport() override { return m_side.manager; }
  int toAll = 0;
  int toOne = 0;

 private:
  Side& m_side;
  std::vector<uint64_t> m_peers;
};

// A device that captures what the test gives it, talks when told and plays what it is given.
class ScriptedVoice : public CNetVoiceBase {
 public:
  ScriptedVoice() { SetDevicePresent(true); }
  void PlatformStart() override {}
  void PlatformStop() override {}
  bool HasCapturedData(const LocalTalker&) override { return !captured.empty(); }
  uint32_t ReadCapturedData(LocalTalker&, uint8_t* out, uint32_t capacity) override {
    const uint32_t n = std::min<uint32_t>(capacity, static_cast<uint32_t>(captured.size()));
    std::copy(captured.begin(), captured.begin() + n, out);
    captured.erase(0, n);
    return n;
  }
  bool IsLocalTalking(const LocalTalker&) override { return talking; }
  bool IsPlaybackAvailable() override { return true; }
  uint32_t Play(PeerEntry&, const uint8_t* bytes, uint32_t count) override {
    played.append(reinterpret_cast<const char*>(bytes), count);
    return count;
  }
  void RegisterTalker(LocalTalker&) override { ++registered; }
  void OnPeerMuteChanged(LocalTalker&, TalkerSlot&) override { ++muteHooks; }
  bool AllowsAudible(const NET::INetSessionPlayer&) override { return true; }
  std::string captured;
  std::string played;
  bool talking = false;
  int registered = 0;
  int muteHooks = 0;
};

struct TalkLog : NET::IVoiceTalkListener {
  void OnTalkingChanged(NET::INetSessionPlayer&) override { ++talking; }
  void OnMuteStateChanged(NET::INetSessionPlayer&) override { ++mutes; }
  void OnVoiceReceived(NET::INetSessionPlayer&) override { ++voice; }
  int talking = 0;
  int mutes = 0;
  int voice = 0;
};

// One machine: its transport side, its member, the members it knows of, its voice layer.
struct Machine {
  Machine(uint64_t node, uint64_t other, CNetVoiceBase& layer)
      : side(node), self(node, node + 100), remote(other, other + 100), access(side, {other}), voice(layer) {
    voice.SetMatchMaker(&access);
    voice.SetListeners(nullptr, &talk);
    voice.SetActive(true);
    voice.AddLocalMember(&self);
  }
  // Hands what arrived to the voice layer as the match-maker's dispatch does.
  void Deliver() {
    for (const NET::test::Received& r : side.received) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(r.bytes.data());
      if (r.channel == 1) {
        voice.OnMessage(remote, bytes, static_cast<uint32_t>(r.bytes.size()));
      } else {
        voice.OnVoicePayload(remote, bytes, static_cast<uint32_t>(r.bytes.size()));
      }
    }
    seen.insert(seen.end(), side.received.begin(), side.received.end());
    side.received.clear();
  }
  int Count(uint32_t channel, uint8_t kind) const {
    int n = 0;
    for (const auto& r : seen) n += r.channel == channel && !r.bytes.empty() && uint8_t(r.bytes[0]) == kind ? 1 : 0;
    return n;
  }
  Side side;
  Member self;
  Member remote;
  MatchMaker access;
  CNetVoiceBase& voice;
  TalkLog talk;
  std::vector<NET::test::Received> seen;
};

class VoiceRelay : public NET::test::ManualClockTest {
 protected:
  // Frames of 16 ms: both layers update, both sides step, then what arrived is delivered.
  static void Frames(Machine& a, Machine& b, int count) {
    for (int i = 0; i < count; ++i) {
      a.voice.Update(0.016f);
      b.voice.Update(0.016f);
      Run({&a.side, &b.side}, 2, 8);
      a.Deliver();
      b.Deliver();
    }
  }
};

TEST(VoiceQueue, AFullOrOverlongRunEmptiesTheQueue) {
  struct Case {
    uint32_t queued;
    uint32_t added;
    uint32_t after;
    uint8_t first;  // the first queued byte after the append
  };
  const Case cases[] = {
      {0, 100, 100, 2},
      {2000, 40, 2040, 1},
      {2000, 100, 100, 2},   // would pass the end: emptied first
      {1948, 100, 100, 2},   // exactly 2048: emptied first too
      {10, 2049, 0, 0},      // longer than the queue: emptied and dropped
      {0, 2048, 2048, 2},
  };
  for (const Case& c : cases) {
    CNetVoiceBase::PeerEntry peer;
    std::fill(peer.queue, peer.queue + CNetVoiceBase::kQueueBytes, 1);
    peer.queued = c.queued;
    const std::vector<uint8_t> bytes(c.added, 2);
    CNetVoiceBase::AppendToQueue(peer, bytes.data(), c.added);
    EXPECT_EQ(peer.queued, c.after) << c.queued << " + " << c.added;
    if (c.after != 0) {
      EXPECT_EQ(peer.queue[0], c.first) << c.queued << " + " << c.added;
    }
  }
}

TEST_F(VoiceRelay, TheNullLayerOnlyAnnouncesMuteStatesWhenPlayersJoin) {
  NET::Null_NetVoice nullA;
  NET::Null_NetVoice nullB;
  Machine a(11, 22, nullA);
  Machine b(22, 11, nullB);
  Connect(a.side, b.side);
  // Without a device the local talker is bound but not present, and the listener hears of it.
  EXPECT_EQ(nullA.GetLocalTalker(0).player, &a.self.Talker());
  EXPECT_EQ(nullA.GetLocalTalker(0).present, 0u);
  EXPECT_EQ(a.talk.talking, 1);
  nullA.OnMemberJoined(&a.remote);
  nullB.OnMemberJoined(&b.remote);
  Frames(a, b, 20);
  // Each side sent one mute state, for the other's talker; neither answered the other's.
  EXPECT_EQ(a.access.toOne, 1);
  EXPECT_EQ(b.access.toOne, 1);
  EXPECT_EQ(a.access.toAll, 0);
  EXPECT_EQ(b.access.toAll, 0);
  ASSERT_EQ(b.Count(1, CNetVoiceBase::kMuteStateMessage), 1);
  const std::string& record = b.seen.front().bytes;
  ASSERT_EQ(record.size(), 24u);
  uint64_t named = 0;
  for (int i = 0; i < 8; ++i) named |= uint64_t(uint8_t(record[8 + i])) << (8 * i);
  EXPECT_EQ(named, 122u);  // b's talker
  EXPECT_EQ(record[17], 0);
  // No voice goes anywhere, and the budget stays 0.
  nullA.OnVoicePayload(a.remote, reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(nullA.FindPeer(22)->queued, 0u);
  EXPECT_EQ(a.Count(0, 'a'), 0);
  EXPECT_EQ(nullA.GetVoiceBudget(), 0u);
  EXPECT_EQ(nullA.GetLastBandwidth(), 900u);
}

TEST_F(VoiceRelay, TalkingAndMuteStatesAndVoiceTravelBetweenTwoDevices) {
  ScriptedVoice voiceA;
  ScriptedVoice voiceB;
  Machine a(11, 22, voiceA);
  Machine b(22, 11, voiceB);
  EXPECT_EQ(voiceA.registered, 1);
  EXPECT_EQ(voiceA.GetLocalTalker(0).present, 2u);
  Connect(a.side, b.side);
  voiceA.OnMemberJoined(&a.remote);
  voiceB.OnMemberJoined(&b.remote);
  Frames(a, b, 1);
  // The join: one forced talking state and one mute state each; each mute state answered once.
  EXPECT_EQ(a.access.toAll, 1);
  Frames(a, b, 10);
  EXPECT_EQ(a.access.toAll, 1);
  EXPECT_EQ(a.access.toOne, 2);  // the announcement, then the answer to b's
  EXPECT_EQ(b.Count(1, CNetVoiceBase::kMuteStateMessage), 2);
  EXPECT_TRUE(b.remote.Talker().IsAudible());

  // Talking: 0, 3, 1 ... and after it 1, 2, 0; the other side sees the talker start and stop.
  std::vector<uint32_t> states;
  voiceA.talking = true;
  for (int i = 0; i < 3; ++i) {
    Frames(a, b, 1);
    states.push_back(voiceA.GetLocalTalker(0).state);
  }
  Frames(a, b, 5);
  EXPECT_TRUE(b.remote.Talker().IsTalking());
  voiceA.talking = false;
  for (int i = 0; i < 3; ++i) {
    Frames(a, b, 1);
    states.push_back(voiceA.GetLocalTalker(0).state);
  }
  Frames(a, b, 5);
  EXPECT_EQ(states, (std::vector<uint32_t>{3, 1, 1, 2, 0, 0}));
  EXPECT_FALSE(b.remote.Talker().IsTalking());

  // 359 bytes go at once; 100 bytes only once 200 ms passed since the last send.
  voiceA.captured = std::string(359, 'v');
  Frames(a, b, 3);
  EXPECT_EQ(voiceB.played, std::string(359, 'v'));
  voiceA.captured = std::string(100, 'w');
  Frames(a, b, 4);  // about 70 ms
  EXPECT_EQ(voiceB.played.size(), 359u);
  Frames(a, b, 12);
  EXPECT_EQ(voiceB.played, std::string(359, 'v') + std::string(100, 'w'));
  EXPECT_GT(b.talk.voice, 0);

  // b mutes a's talker: a marks b's talker muted and not audible at once, answers with the reply
  // flag, and stops sending voice to b.
  voiceB.FindPeer(11)->slot.localMutes = 1;
  uint8_t record[24];
  CNetVoiceBase::FormMessage(record, CNetVoiceBase::kMuteStateMessage, 111, 1, 0);
  NET::BitStream mute;
  mute.WriteBytes(record, 24);
  const int answersBefore = b.Count(1, CNetVoiceBase::kMuteStateMessage);
  const int hooksBefore = voiceA.muteHooks;
  b.side.manager->Send(11, mute, 1, 4, 4, 0);
  Frames(a, b, 6);
  EXPECT_TRUE(a.remote.Talker().IsMuted());
  EXPECT_FALSE(a.remote.Talker().IsAudible());
  EXPECT_EQ(voiceA.muteHooks, hooksBefore + 1);
  EXPECT_EQ(b.Count(1, CNetVoiceBase::kMuteStateMessage), answersBefore + 1);
  EXPECT_EQ(b.seen.back().bytes[17], 1);  // the answer is not answered again
  voiceA.captured = std::string(400, 'x');
  Frames(a, b, 5);
  EXPECT_EQ(voiceB.played.find('x'), std::string::npos);

  // And unmutes: audible again.
  CNetVoiceBase::FormMessage(record, CNetVoiceBase::kMuteStateMessage, 111, 0, 1);
  mute.Reset();
  mute.WriteBytes(record, 24);
  b.side.manager->Send(11, mute, 1, 4, 4, 0);
  Frames(a, b, 6);
  EXPECT_FALSE(a.remote.Talker().IsMuted());
  EXPECT_TRUE(a.remote.Talker().IsAudible());
}

TEST_F(VoiceRelay, DamagedMessagesAndStrangersAreRefusedWithALogLine) {
  ScriptedVoice voice;
  Side side(11);
  Member self(11, 111);
  Member peer(22, 122);
  Member stranger(33, 133);
  MatchMaker access(side, {22});
  voice.SetMatchMaker(&access);
  voice.SetActive(true);
  voice.AddLocalMember(&self);
  voice.OnMemberJoined(&peer);
  uint8_t good[25];
  CNetVoiceBase::FormMessage(good, CNetVoiceBase::kTalkingStateMessage, 122, 3, 0);
  good[24] = 0;
  uint8_t otherTalker[24];
  CNetVoiceBase::FormMessage(otherTalker, CNetVoiceBase::kTalkingStateMessage, 133, 3, 0);
  uint8_t unknownKind[24];
  CNetVoiceBase::FormMessage(unknownKind, 23, 122, 0, 0);
  struct Case {
    const char* name;
    const Member& sender;
    const uint8_t* bytes;
    uint32_t count;
    const char* logged;
  };
  const Case cases[] = {
      {"23 bytes", peer, good, 23, "a message of 23 bytes"},
      {"25 bytes", peer, good, 25, "a message of 25 bytes"},
      {"a stranger", stranger, good, 24, "who is not in the session"},
      {"another's talker", peer, otherTalker, 24, "who is not the sender's"},
      {"an unknown kind", peer, unknownKind, 24, "a message of kind 23"},
  };
  for (const Case& c : cases) {
    NetTests::LogCapture log("/LIBS/NETWORK");
    EXPECT_FALSE(voice.OnMessage(c.sender, c.bytes, c.count)) << c.name;
    EXPECT_NE(log.Stop().find(c.logged), std::string::npos) << c.name;
  }
  EXPECT_FALSE(peer.Talker().IsTalking());
  EXPECT_TRUE(voice.OnMessage(peer, good, 24));
  EXPECT_TRUE(peer.Talker().IsTalking());
  // Not active: nothing is heard.
  voice.SetActive(false);
  EXPECT_FALSE(voice.OnMessage(peer, good, 24));
}

}  // namespace VoiceRelayTests
