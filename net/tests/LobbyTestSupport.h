/*
 * Runs several complete lobbies in one process, with time moved only by the test. In each frame
 * every machine polls its socket, updates its peer and hands the peer's events to its lobby; the
 * lobby reports to the fakes, and what they recorded triggers the next join step. The fakes hold
 * plain public fields, so a test sets a situation by writing them and judges the outcome by
 * reading them. Call Host on one machine before another calls JoinHost, and pass every machine
 * that must answer to Frames.
 */
#pragma once
// Lobbies for the tests: a match-maker's side that records what the lobby tells it, and lobby
// machines on loopback (a NET::Peer on its own socket with the match-maker's five channels, read by
// polling on the manual clock) whose owner plays the join task's part: once the host accepts, the
// local member enters the lobby and sends its in-game flag; once the lobby data comes, it says it
// joined and the state becomes the lobby's.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/lobby/ILobbyMatchMakerAccess.h"
#include "net/lobby/NetLobby.h"
#include "net/mesh/Peer.h"
#include "net/session/NetSession.h"
#include "net/tests/TransportTestSupport.h"

namespace NET::test {

// Apart from SetState, the callbacks only record and never act: KickedOrFailed, for one, leaves
// the state alone. A change of state after a kick or a loss therefore comes from the lobby.
struct FakeMatchMaker : ILobbyMatchMakerAccess {
  int32_t state = 0;
  bool hosting = false;
  bool joinable = true;
  uint64_t sessionId = 0;
  std::set<uint64_t> banned;
  // Filled by SetState only. A test that writes state directly leaves no trace here, so the two
  // can be told apart.
  std::vector<int32_t> states;
  std::vector<std::string> calls;  // "added 11", "removed 12", "ready 12", "error 8200000/2", ...
  // Must not be empty for a join to finish, because a joining LobbyMachine takes a non-empty
  // received as the sign that the data came.
  std::string lobbyData = "track=3";
  std::string received;
  bool accepted = false;
  int connectionLost = 0;
  int starts = 0;
  int ends = 0;

  int32_t GetState() const override { return state; }
  void SetState(int32_t s) override {
    state = s;
    states.push_back(s);
  }
  bool IsHosting() const override { return hosting; }
  bool IsJoinable() const override { return joinable; }
  uint64_t GetSessionId() const override { return sessionId; }
  bool IsBanned(uint64_t id) const override { return banned.count(id) != 0; }
  int64_t GetSyncedTime() const override { return 4321; }
  // The host's side writes lobbyData here, and the joiner's LobbyDataReceived stores what arrives
  // in received, so comparing the two checks the whole way across.
  void OnLobbyDataRequested(CNetPlayerBase&, BitStream& stream) override {
    stream.WriteBytes(lobbyData.data(), static_cast<uint32_t>(lobbyData.size()));
  }
  void OnMemberAdded(CNetPlayerBase& p) override { calls.push_back("added " + std::to_string(p.GetPlayerId())); }
  void OnMemberRemoved(CNetPlayerBase& p) override { calls.push_back("removed " + std::to_string(p.GetPlayerId())); }
  void OnMemberReady(CNetPlayerBase& p) override { calls.push_back("ready " + std::to_string(p.GetPlayerId())); }
  void OnMemberReadyFinal(CNetPlayerBase& p) override {
    calls.push_back("final " + std::to_string(p.GetPlayerId()));
  }
  // The code is printed in hexadecimal without a prefix and the detail in decimal: 0x8200003 with
  // 5 becomes "kicked 8200003/5".
  static std::string Code(const char* what, uint32_t code, uint32_t detail) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %x/%u", what, code, detail);
    return text;
  }
  void OnError(uint32_t code, uint32_t detail) override { calls.push_back(Code("error", code, detail)); }
  void KickedOrFailed(uint32_t code, uint32_t detail) override { calls.push_back(Code("kicked", code, detail)); }
  void ReportConnectionLost() override { ++connectionLost; }
  void JoinAccepted() override { accepted = true; }
  void JoinFailed(uint32_t code, uint32_t detail) override { calls.push_back(Code("join failed", code, detail)); }
  void LobbyDataReceived(const uint8_t* bytes, uint32_t count) override {
    // Copies the bytes, so tests can look at them after the message itself is gone.
    received.assign(reinterpret_cast<const char*>(bytes), count);
  }
  void BeginStartTask() override { ++starts; }
  void BeginEndTask() override { ++ends; }
  void OnClockMessage(CNetPlayerBase& p, const uint8_t*, uint32_t) override {
    calls.push_back("clock " + std::to_string(p.GetPlayerId()));
  }
  void OnListenerMessage(uint8_t id, const uint8_t* bytes, uint32_t count, CNetPlayerBase& p) override {
    // to_string takes the id as a number, so 0x40 is recorded as "64" and not as the character it
    // stands for.
    calls.push_back("listener " + std::to_string(id) + " " + std::string(reinterpret_cast<const char*>(bytes), count) +
                    " from " + std::to_string(p.GetPlayerId()));
  }
  // Matches a whole entry anywhere in the history. It does not tell how often or when, so tests
  // clear calls or compare the full list when that matters.
  bool Called(const std::string& call) const {
    for (const std::string& c : calls) {
      if (c == call) return true;
    }
    return false;
  }
};

// The session as far as the lobby uses it: its slot totals, its join-in-progress rule and the
// members it was given.
struct FakeSession : NetSession {
  // Off by default, which makes a host refuse joins into a running game; HostDecision switches it
  // on.
  bool joinInProgress = false;
  int32_t mode = 1;
  std::vector<uint64_t> members;
  uint32_t GetStatus() const override { return 0; }
  // Not the limit the tests fill up: a machine hosting with three public slots is full at three,
  // since SetSlotTotals sets the lobby's own totals.
  int32_t GetTotalPublic() const override { return 6; }
  int32_t GetFilledPublic() const override { return 0; }
  int32_t GetTotalPrivate() const override { return 1; }
  int32_t GetFilledPrivate() const override { return 0; }
  int32_t GetSessionMode() const override { return mode; }
  bool AllowsJoinInProgress() const override { return joinInProgress; }
  bool GetSecondCreateFlag() const override { return false; }
  void Reset() override {}
  void Reserved() override {}
  int Create(const CRN_NetSessionCreateFormat&) override { return 0; }
  int Join(const INetHost&) override { return 0; }
  void JoinByInvite(const void*) override {}
  void RemoveRow() override {}
  void SetStarted() override {}
  void ClearStarted() override {}
  void CountPlayer(const INetSessionMember&) override {}
  void AddMember(INetSessionMember* member) override { members.push_back(member->GetNodeId()); }
  // Erases every entry with this node id and does nothing when there is none.
  void RemoveMember(INetSessionMember* member) override { std::erase(members, member->GetNodeId()); }
  void SetAttribute(const char*, const NetAttribute&) override {}
  int Update() override { return 0; }
  bool IsBusy() const override { return false; }
  bool IsStarted() const override { return false; }
  bool IsReady() const override { return true; }
  bool IsNotStarted() const override { return true; }
  void WriteStats(const StatsWriteSet*, int32_t*) override {}
  bool PrepareJoin(int32_t, uint32_t, int32_t, int32_t, bool) override { return true; }
};

// The channels the match-maker gives its peer.
inline std::vector<ChannelDescriptor> MatchChannels() {
  // One row per channel, in the field order of ChannelDescriptor. The third column equals the
  // row's index, and channels 1 and 2 are the ones LobbyMachine names as mesh channels.
  const KIV::uint32 rows[5][5] = {{1, 0, 0, 1, 0}, {1, 2, 1, 0, 3}, {1, 0, 2, 0, 0}, {0, 1, 3, 0, 0}, {1, 2, 4, 0, 3}};
  std::vector<ChannelDescriptor> list(5);
  for (int i = 0; i < 5; ++i) {
    list[i] = {rows[i][0], rows[i][1], rows[i][2], rows[i][3], rows[i][4]};
  }
  return list;
}

// Switches address negotiation off: a token is still handed out, but resolving is impossible at
// once and no own address is known.
struct NoResolver : INATAddressResolver {
  KIV::uint32 NewToken(KIV::uint32& token) override { return token = 1; }
  KIV::int32 Resolve(NegotiationRecord*, KIV::uint32, bool, UGNetAddress&) override { return kImpossible; }
  void NegotiationEnded(KIV::uint32) override {}
  bool GetOwnAddress(UGNetAddress&) override { return false; }
};

// One machine of a lobby: node id n, player id n + 1000.
struct LobbyMachine {
  KIV::uint64 id;
  std::unique_ptr<RakNet::RakPeerInterface> rak = std::make_unique<RakNet::RakPeerInterface>();
  FakeMatchMaker mm;
  FakeSession session;
  NetLobby lobby;
  NoResolver resolver;
  bool sentFlag = false;
  bool sentJoined = false;
  // Declared last and so destroyed first, before the lobby, resolver and socket it was given
  // pointers to.
  Peer peer{0};

  LobbyMachine(KIV::uint64 ownId, const char16_t* name) : id(ownId) {
    // EXPECT and not ASSERT, because a fatal check returns from its function and cannot be used in
    // a constructor.
    EXPECT_EQ(rak->Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
    PeerOwnerCallbacks owner;
    // The callbacks capture this, so a machine must stay where it was built and not be copied or
    // moved.
    owner.acceptConnection = [this](KIV::uint64 node, EConnectionResult result, const BitStream* request,
                                    BitStream* reply) { return lobby.OnJoinRequest(node, result, request, reply); };
    owner.approveNode = [this](KIV::uint64 node) { return lobby.IsKnownMember(node); };
    const std::vector<ChannelDescriptor> channels = MatchChannels();
    PeerConfig config;
    config.m_channels = channels.data();
    config.m_channelCount = static_cast<KIV::uint32>(channels.size());
    config.m_protocol = 0x5A5A0001;
    config.m_owner = &owner;
    config.m_meshChannel = 1;
    config.m_secondMeshChannel = 2;
    EXPECT_TRUE(peer.Init(config));
    peer.GetTransport()->SetRakPeer(rak.get());
    // Seeded with the node id, so each machine has its own random sequence and repeats it from run
    // to run.
    peer.GetTransport()->SetRandomSeed(static_cast<KIV::int32>(id));
    peer.SetAddressResolver(&resolver);
    EXPECT_TRUE(peer.Start(16, Peer::kDefaultPort, id, name));
    lobby.Attach(&peer, &session, nullptr, &mm);
    lobby.SetLocalIdentity(id, id + 1000, name);
  }
  ~LobbyMachine() {
    // The transport still points at rak, so the peer shuts down first.
    peer.Shutdown();
    rak->Shutdown();
  }
  UGNetAddress Endpoint() const { return UGNetAddress(0, htonl(0x7F000001), htons(rak->GetBoundPort())); }

  void Host(int32_t totalPublic) {
    mm.hosting = true;
    mm.state = NetLobby::kStateLobby;
    peer.SetIsHost(true);
    lobby.SetSlotTotals(totalPublic, 0);
    // The host's own member takes a public slot, so totalPublic = 3 leaves room for two joiners.
    lobby.AddLocalMember();
  }
  void JoinHost(const LobbyMachine& host, bool quick = false) {
    mm.state = NetLobby::kStateJoining;
    BitStream request;
    ASSERT_TRUE(lobby.WriteJoinRequest(request, quick));
    ASSERT_EQ(peer.Connect(host.Endpoint(), &request), 2);
  }
  // Events are handled before the join part below, so an acceptance that arrives in this step is
  // acted on in the same step.
  void Step() {
    rak->PollSocket();
    PeerEventQueue queue;
    peer.Update(queue);
    for (const PeerEvent& event : queue) lobby.HandleEvent(event);
    // The join task's part.
    if (mm.accepted && !sentFlag) {
      // accepted stays true for good, so without this flag the local member would be added again
      // in every step. A host is never accepted by anyone and skips both parts.
      sentFlag = true;
      lobby.AddLocalMember();
      lobby.SendInGameFlag(false);
    }
    if (!mm.received.empty() && !sentJoined) {
      sentJoined = true;
      lobby.SendJoined();
      mm.SetState(NetLobby::kStateLobby);
    }
  }
  // The node ids of the active members, in list order.
  std::vector<uint64_t> Order() const {
    std::vector<uint64_t> order;
    for (const CNetClientBase* member : lobby.Members().Active()) order.push_back(member->GetNodeId());
    return order;
  }
};

class LobbyTest : public ManualClockTest {
 protected:
  // The machines step in list order and the clock moves after all of them, so a whole frame shares
  // one time. A message may reach a machine later in the list within the frame, but an answer to
  // an earlier one waits for the next.
  static void Frames(std::initializer_list<LobbyMachine*> machines, int count) {
    for (int i = 0; i < count; ++i) {
      for (LobbyMachine* machine : machines) machine->Step();
      Advance(10);
    }
  }
};

}  // namespace NET::test
