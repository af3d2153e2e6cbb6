// The mesh over the real transport on loopback: a host and two members join, learn each other
// through the host, relay through it, negotiate a direct connection, share their measurements, and
// refuse what a hostile member sends.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TransportTestSupport.h"
#include "kiv/core/LogContext.h"
#include "net/mesh/JoinPayload.h"
#include "net/mesh/PeerMesh.h"

namespace NET::test {
namespace {

constexpr KIV::uint32 kProtocol = 0x5A5A0001;
constexpr KIV::uint32 kMeshChannel = 1;

std::string NodeBytes(KIV::uint64 id) {
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(id >> (8 * i)));
  return out;
}

std::string StreamBytes(const BitStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetByteLength());
}

// One machine: its transport side, its mesh, and the peer's part in between (which hands the mesh
// what arrives on the mesh channel and the connection results) with the owner's answers and a
// resolver that knows the other members' loopback addresses.
struct Member : IMeshPeerAccess, INATAddressResolver {
  Side side;
  size_t receivedSeen = 0;
  size_t resultsSeen = 0;
  std::vector<Received> ownerMessages;    // what is not mesh traffic
  std::vector<KIV::uint32> failures;
  std::vector<KIV::uint32> ended;         // tokens of ended negotiations
  std::vector<const Member*> directory;  // whose addresses the resolver knows
  bool approve = true;
  bool joined = false;  // direct connections keep the routed way as their fallback once joined
  KIV::uint32 nextToken = 7000;
  PeerMesh mesh{true, this};  // last: its reset at the end still tells the resolver

  explicit Member(KIV::uint64 id) : side(id) {
    mesh.Router().SetLocalNode(id);
    mesh.Router().AddNode(id, "");
    side.route = [this](KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender, RouteInfo& info) {
      info = mesh.Router().GetRoute(destination, origin, sender);
    };
  }
  void MakeHost() {
    mesh.Router().SetHostNode(side.id);
    // The host's answer to a join: its graph as it stands.
    BitStream reply = BitStream::BitStreamSized(4096);
    MsgEdgeList graph;
    ASSERT_TRUE(mesh.Router().BuildEdgeList(graph));
    JoinReply answer;
    answer.m_protocol = kProtocol;
    answer.m_isHost = true;
    ASSERT_TRUE(answer.Write(reply, &graph, nullptr));
    side.reply = StreamBytes(reply);
  }

  AbstractNetworkManager* GetTransport() override { return side.manager; }
  KIV::uint32 GetMeshChannel() const override { return kMeshChannel; }
  bool ApproveNode(KIV::uint64) override { return approve; }
  KIV::int32 Connect(const UGNetAddress& address) override {
    BitStream request;
    JoinRequest join;
    join.m_protocol = kProtocol;
    join.Write(request, nullptr);
    return side.manager->Connect(address, &request, joined ? 1 : 0);
  }
  void QueueTransportFailure(KIV::uint32 code) override { failures.push_back(code); }
  INATAddressResolver* GetAddressResolver() override { return this; }

  KIV::uint32 NewToken(KIV::uint32& token) override { return token = nextToken++; }
  KIV::int32 Resolve(NegotiationRecord* record, KIV::uint32, bool, UGNetAddress& address) override {
    for (const Member* other : directory) {
      if (other->side.id == record->m_node) {
        address = other->side.Address();
        return kResolved;
      }
    }
    return kImpossible;
  }
  void NegotiationEnded(KIV::uint32 token) override { ended.push_back(token); }
  bool GetOwnAddress(UGNetAddress&) override { return false; }

  // The peer's share of a frame: mesh messages to the mesh, results of joins and links to it, then
  // the mesh's tick.
  void Pump() {
    for (; receivedSeen < side.received.size(); ++receivedSeen) {
      const Received& message = side.received[receivedSeen];
      const KIV::uint8 first = message.bytes.empty() ? 0 : static_cast<KIV::uint8>(message.bytes[0]);
      if (message.channel == kMeshChannel && IsMeshMessageId(first)) {
        const BitStream stream = BitStream::BitStreamOnBuffer(message.bytes.data(), static_cast<KIV::uint32>(message.bytes.size()));
        mesh.HandleMessage(first, stream, message.sender);
      } else {
        ownerMessages.push_back(message);
      }
    }
    for (; resultsSeen < side.results.size(); ++resultsSeen) {
      const ResultEvent& result = side.results[resultsSeen];
      if (result.initiator && !result.data.empty()) {
        const BitStream stream = BitStream::BitStreamOnBuffer(result.data.data(), static_cast<KIV::uint32>(result.data.size()));
        JoinReply reply;
        if (reply.Read(stream) && reply.m_isHost && result.result == kConnectionAccepted) {
          mesh.Router().SetHostNode(result.peer);
          // The host's edge list follows: its identifier byte, read and stepped back over.
          const KIV::uint8 id = stream.ReadUInt8();
          if (!stream.HasFailed() && stream.SetPosition(stream.GetPosition() - 8)) {
            mesh.HandleMessage(id, stream, result.peer);
          }
        }
      }
      if (result.result == kConnectionAccepted) joined = true;
      mesh.OnConnectionResult(result.peer, result.result == kConnectionAccepted);
    }
    mesh.Tick();
  }
};

class MeshTransportTest : public ManualClockTest {
 protected:
  static void Frames(std::initializer_list<Member*> members, int count, KIV::uint64 ms = 10) {
    for (int i = 0; i < count; ++i) {
      for (Member* member : members) member->side.Step();
      for (Member* member : members) member->Pump();
      Advance(ms);
    }
  }
  static void Join(Member& joiner, Member& host, std::initializer_list<Member*> everybody) {
    host.MakeHost();
    ASSERT_EQ(joiner.Connect(host.side.Endpoint()), 2);
    Frames(everybody, 8);
    ASSERT_NE(joiner.side.To(host.side), nullptr);
    ASSERT_EQ(joiner.side.To(host.side)->State(), UGNetConnection::kConnected);
  }
  static std::vector<std::pair<KIV::uint64, KIV::uint64>> LinksOf(const Member& member) {
    std::vector<std::pair<KIV::uint64, KIV::uint64>> links;
    for (const auto& [id, node] : member.mesh.Router().GetGraph()) {
      for (const auto& entry : node->m_links) {
        if (id < entry.first) links.push_back({id, entry.first});
      }
    }
    return links;
  }
};

using Pairs = std::vector<std::pair<KIV::uint64, KIV::uint64>>;

TEST_F(MeshTransportTest, MembersLearnEachOtherThroughTheHostAndTalkThroughIt) {
  Member host(202);
  Member a(101);
  Member c(303);
  Join(c, host, {&host, &a, &c});
  EXPECT_EQ(host.side.requests.size(), 1u);
  JoinRequest request;
  const std::string& data = host.side.requests[0];
  ASSERT_TRUE(request.Read(BitStream::BitStreamOnBuffer(data.data(), static_cast<KIV::uint32>(data.size()))));
  EXPECT_EQ(request.Admission(kProtocol, 0), kJoinAccepted) << "the join request arrived whole";
  EXPECT_EQ(c.mesh.Router().GetHostNode(), 202u) << "from the reply's host bit";
  EXPECT_EQ(LinksOf(host), (Pairs{{202, 303}}));
  EXPECT_EQ(LinksOf(c), (Pairs{{202, 303}}));

  Join(a, host, {&host, &a, &c});
  Frames({&host, &a, &c}, 6);
  // a got the host's graph with c in it; c heard of a from the host.
  const Pairs star = {{101, 202}, {202, 303}};
  EXPECT_EQ(LinksOf(host), star);
  EXPECT_EQ(LinksOf(a), star);
  EXPECT_EQ(LinksOf(c), star);
  EXPECT_TRUE(host.ownerMessages.empty() && a.ownerMessages.empty() && c.ownerMessages.empty());
  EXPECT_TRUE(a.failures.empty());
  EXPECT_EQ(a.mesh.Router().GetRoute(303, 101, 101).nextHop, 202u);

  // An owner's message from a to c goes through the host, over the routes the meshes computed.
  // Nobody's resolver knows another member's address: the negotiation gave up, a reaches c routed.
  ASSERT_NE(a.side.To(c.side), nullptr);
  EXPECT_TRUE(a.side.To(c.side)->IsRouted());
  EXPECT_FALSE(a.mesh.HasPendingNegotiations());
  BitStream message;
  Fill(message, "hello c");
  ASSERT_TRUE(a.side.manager->Send(303, message, kChannelReliable, kSendDefault, kSendDefault, 0));
  Frames({&host, &a, &c}, 8);
  ASSERT_EQ(c.ownerMessages.size(), 1u);
  EXPECT_EQ(c.ownerMessages[0].sender, 101u);
  EXPECT_EQ(c.ownerMessages[0].bytes, "hello c");
  EXPECT_TRUE(host.ownerMessages.empty()) << "the host only passes it on";
  Fill(message, "hello a");
  ASSERT_TRUE(c.side.manager->Send(101, message, kChannelReliable, kSendDefault, kSendDefault, 0));
  Frames({&host, &a, &c}, 8);
  ASSERT_EQ(a.ownerMessages.size(), 1u);
  EXPECT_EQ(a.ownerMessages[0].bytes, "hello a");

  // The host drops c: nobody routes to it any more.
  host.mesh.RemoveNode(303);
  a.mesh.RemoveNode(303);
  EXPECT_EQ(a.mesh.Router().GetRoute(303, 101, 101).nextHop, 0u);
  EXPECT_EQ(host.mesh.Router().GetRoute(303, 101, 101).nextHop, 0u);
}

TEST_F(MeshTransportTest, MembersNegotiateADirectConnectionAndShareTheirMeasurements) {
  Member host(202);
  Member a(101);
  Member c(303);
  a.directory = {&c};
  c.directory = {&a};
  Stopwatch since;
  since.Start();
  Join(c, host, {&host, &a, &c});
  Join(a, host, {&host, &a, &c});
  ASSERT_EQ(a.mesh.Records().size(), 1u) << "a opens a negotiation with c";
  Frames({&host, &a, &c}, 30);
  // a asked (through the host), c accepted, both resolved, c connected straight to a.
  ASSERT_NE(c.side.To(a.side), nullptr);
  ASSERT_FALSE(c.side.To(a.side)->IsRouted());
  EXPECT_EQ(c.side.To(a.side)->State(), UGNetConnection::kConnected);
  EXPECT_FALSE(a.mesh.HasPendingNegotiations());
  EXPECT_FALSE(c.mesh.HasPendingNegotiations());
  // c's record left the connecting state when its connection came through, with a's token. a's may
  // finish before it resolves: c's greeting, sent straight, can overtake the accept the host relays.
  EXPECT_EQ(c.ended, (std::vector<KIV::uint32>{7000}));
  EXPECT_LE(a.ended.size(), 1u);
  const Pairs full = {{101, 202}, {101, 303}, {202, 303}};
  ASSERT_EQ(LinksOf(host), full);
  ASSERT_EQ(LinksOf(a), full);
  ASSERT_EQ(LinksOf(c), full);
  EXPECT_EQ(a.mesh.Router().GetRoute(303, 101, 101).nextHop, 303u) << "straight now";
  EXPECT_EQ(a.mesh.Router().GetRouteCost(303), 500);

  // Measured at 2 s, told at 5 s: the host learns the a-c link it cannot measure itself.
  while (since.ElapsedMicroseconds() < 4900000) Frames({&host, &a, &c}, 1, 50);
  EXPECT_EQ(host.mesh.Router().FindLink(101, 303)->m_latency, 500.0f) << "no refresh before 5 s";
  const float measured = a.mesh.Router().FindLink(101, 303)->m_latency;
  EXPECT_NE(measured, 500.0f) << "a measured its link at 2 s and 4 s";
  EXPECT_EQ(a.mesh.Router().FindNode(101)->m_statistics.m_node, 101u);
  EXPECT_GT(a.mesh.Router().FindNode(101)->m_statistics.m_datagramsSent, 0u) << "the transport's own sample";
  while (since.ElapsedMicroseconds() < 5400000) Frames({&host, &a, &c}, 1, 50);
  // Both ends tell the host their measurement of it: the later refresh stands.
  const float told = host.mesh.Router().FindLink(101, 303)->m_latency;
  EXPECT_TRUE(told == measured || told == c.mesh.Router().FindLink(101, 303)->m_latency) << told;
  EXPECT_GT(host.mesh.Router().FindNode(101)->m_statistics.m_datagramsSent, 0u);
}

TEST_F(MeshTransportTest, AMemberThatRefusesWaitsAndAFailedConnectionCancels) {
  Member host(202);
  Member a(101);
  Member c(303);
  a.directory = {&c};  // c cannot resolve a: it gives up
  Join(c, host, {&host, &a, &c});
  a.approve = false;
  Join(a, host, {&host, &a, &c});
  Frames({&host, &a, &c}, 10);
  ASSERT_EQ(a.mesh.Records().size(), 1u);
  EXPECT_EQ(a.mesh.Records()[0]->m_state, NegotiationRecord::kInitiating) << "the owner has not agreed";
  EXPECT_FALSE(c.mesh.HasPendingNegotiations()) << "nothing was asked";
  a.approve = true;
  Frames({&host, &a, &c}, 10);
  EXPECT_FALSE(c.mesh.HasPendingNegotiations()) << "resolving failed and the record was pruned";
  ASSERT_EQ(a.mesh.Records().size(), 1u);
  EXPECT_EQ(a.mesh.Records()[0]->m_state, NegotiationRecord::kConnecting) << "a waits for c to connect";
  EXPECT_TRUE(a.ended.empty());
  // The direct connection fails on the initiator's side: it cancels, and tells c.
  a.mesh.OnConnectionResult(303, false);
  EXPECT_EQ(a.mesh.Records()[0]->m_state, NegotiationRecord::kCancelled);
  EXPECT_EQ(a.ended, (std::vector<KIV::uint32>{7000}));
  Frames({&host, &a, &c}, 6);
  EXPECT_FALSE(a.mesh.HasPendingNegotiations());
  EXPECT_EQ(LinksOf(a), (Pairs{{101, 202}, {202, 303}})) << "no link for a failed connection";
}

TEST_F(MeshTransportTest, HostileMeshTrafficLeavesTheGraphAsItWas) {
  Member host(202);
  Member a(101);
  Member c(303);
  Join(c, host, {&host, &a, &c});
  Join(a, host, {&host, &a, &c});
  Frames({&host, &a, &c}, 6);
  const Pairs before = LinksOf(host);
  const size_t nodes = host.mesh.Router().GetGraph().size();
  setenv("ZEPH_LOG", "/LIBS/NETWORK/MESH", 1);
  KIV::LogContext::ReloadFilter();
  testing::internal::CaptureStderr();
  struct Case {
    KIV::uint32 channel;
    std::string bytes;
    bool owners;  // passed to the owner rather than to the mesh
  };
  const std::vector<Case> cases = {
      {kMeshChannel, "\x21" + NodeBytes(1) + NodeBytes(0), false},           // a connection to node 0
      {kMeshChannel, "\x20" + NodeBytes(1) + NodeBytes(1), false},           // a node linked to itself
      {kMeshChannel, std::string("\x25\x05\x00", 3) + NodeBytes(1), false},  // five nodes announced, one sent
      {kMeshChannel, "\x22" + NodeBytes(202), false},                        // the host itself as a new node
      {kMeshChannel, "\x28" "anything", false},                                 // unused mesh value: dropped
      {kMeshChannel, "\x2Downer's", true},                                   // past the range
      {kMeshChannel, "\x1Fowner's", true},
      {kChannelUnreliable, std::string("\x25\x00\x00", 3), true},            // not on a mesh channel
  };
  BitStream message;
  for (const Case& k : cases) {
    Fill(message, k.bytes);
    ASSERT_TRUE(a.side.manager->Send(202, message, k.channel, kSendDefault, kSendDefault, 0));
  }
  Frames({&host, &a, &c}, 8);
  const std::string log = testing::internal::GetCapturedStderr();
  unsetenv("ZEPH_LOG");
  KIV::LogContext::ReloadFilter();
  EXPECT_NE(log.find("MsgDelConn: node 0 is no node"), std::string::npos) << log;
  EXPECT_NE(log.find("MsgNewConn: node 1 is linked to itself"), std::string::npos);
  EXPECT_NE(log.find("MsgEdgeList: 5 nodes and 0 pairs announced, 8 bytes follow"), std::string::npos);
  EXPECT_NE(log.find("MsgNewNode from 101 names the local node"), std::string::npos);
  EXPECT_EQ(LinksOf(host), before);
  EXPECT_EQ(host.mesh.Router().GetGraph().size(), nodes);
  std::multiset<std::pair<KIV::uint32, char>> owners;
  for (const Received& received : host.ownerMessages) owners.insert({received.channel, received.bytes[0]});
  EXPECT_EQ(owners, (std::multiset<std::pair<KIV::uint32, char>>{
                        {kMeshChannel, '\x1F'}, {kMeshChannel, '\x2D'}, {kChannelUnreliable, '\x25'}}));
  EXPECT_EQ(host.mesh.Router().GetRoute(303, 101, 101).nextHop, 303u) << "routes as before";
}

}  // namespace
}  // namespace NET::test
