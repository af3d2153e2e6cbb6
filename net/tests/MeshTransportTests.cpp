// The mesh in real peers on loopback: a host and two members join, learn each other
// through the host, relay through it, negotiate a direct connection, share their measurements, and
// refuse what a hostile member sends.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "kiv/core/LogContext.h"

namespace NET::test {
namespace {

using MeshTransportTest = MeshTest;

TEST_F(MeshTransportTest, MembersLearnEachOtherThroughTheHostAndTalkThroughIt) {
  Member host(202);
  Member a(101);
  Member c(303);
  Join(c, host, {&host, &a, &c});
  EXPECT_EQ(host.requests.size(), 1u) << "the join passed the host's checks and reached its owner";
  EXPECT_EQ(c.Router().GetHostNode(), 202u) << "from the reply's host bit";
  EXPECT_EQ(LinksOf(host), (Pairs{{202, 303}}));
  EXPECT_EQ(LinksOf(c), (Pairs{{202, 303}}));

  Join(a, host, {&host, &a, &c});
  Frames({&host, &a, &c}, 6);
  // a got the host's graph with c in it; c heard of a from the host.
  const Pairs star = {{101, 202}, {202, 303}};
  EXPECT_EQ(LinksOf(host), star);
  EXPECT_EQ(LinksOf(a), star);
  EXPECT_EQ(LinksOf(c), star);
  EXPECT_TRUE(host.Messages().empty() && a.Messages().empty() && c.Messages().empty());
  EXPECT_TRUE(a.EventsOf(kPeerEventTransportFailure).empty());
  EXPECT_EQ(a.peer.GetRouter().GetRoute(303, 101, 101).nextHop, 202u);

  // An owner's message from a to c goes through the host, over the routes the meshes computed.
  // Nobody's resolver knows another member's address: the negotiation gave up, a reaches c routed.
  ASSERT_NE(a.To(c), nullptr);
  EXPECT_TRUE(a.To(c)->IsRouted());
  EXPECT_FALSE(a.peer.HasPendingNegotiations());
  ASSERT_TRUE(a.SendTo(303, "hello c"));
  Frames({&host, &a, &c}, 8);
  ASSERT_EQ(c.Messages().size(), 1u);
  EXPECT_EQ(c.Messages()[0].sender, 101u);
  EXPECT_EQ(c.Messages()[0].bytes, "hello c");
  EXPECT_TRUE(host.Messages().empty()) << "the host only passes it on";
  ASSERT_TRUE(c.SendTo(101, "hello a"));
  Frames({&host, &a, &c}, 8);
  ASSERT_EQ(a.Messages().size(), 1u);
  EXPECT_EQ(a.Messages()[0].bytes, "hello a");

  // The host drops c: nobody routes to it any more.
  host.peer.RemoveNode(303);
  a.peer.RemoveNode(303);
  EXPECT_EQ(a.peer.GetRouter().GetRoute(303, 101, 101).nextHop, 0u);
  EXPECT_EQ(host.peer.GetRouter().GetRoute(303, 101, 101).nextHop, 0u);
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
  ASSERT_EQ(a.peer.GetMesh().Records().size(), 1u) << "a opens a negotiation with c";
  Frames({&host, &a, &c}, 30);
  // a asked (through the host), c accepted, both resolved, c connected straight to a.
  ASSERT_NE(c.To(a), nullptr);
  ASSERT_FALSE(c.To(a)->IsRouted());
  EXPECT_EQ(c.To(a)->State(), UGNetConnection::kConnected);
  EXPECT_FALSE(a.peer.HasPendingNegotiations());
  EXPECT_FALSE(c.peer.HasPendingNegotiations());
  // c's record left the connecting state when its connection came through, with a's token. a's may
  // finish before it resolves: c's greeting, sent straight, can overtake the accept the host relays.
  EXPECT_EQ(c.ended, (std::vector<KIV::uint32>{7000}));
  EXPECT_LE(a.ended.size(), 1u);
  const Pairs full = {{101, 202}, {101, 303}, {202, 303}};
  ASSERT_EQ(LinksOf(host), full);
  ASSERT_EQ(LinksOf(a), full);
  ASSERT_EQ(LinksOf(c), full);
  EXPECT_EQ(a.peer.GetRouter().GetRoute(303, 101, 101).nextHop, 303u) << "straight now";
  EXPECT_EQ(a.peer.GetRouter().GetRouteCost(303), 500);

  // Measured at 2 s, told at 5 s: the host learns the a-c link it cannot measure itself.
  while (since.ElapsedMicroseconds() < 4900000) Frames({&host, &a, &c}, 1, 50);
  EXPECT_EQ(host.Router().FindLink(101, 303)->m_latency, 500.0f) << "no refresh before 5 s";
  const float measured = a.Router().FindLink(101, 303)->m_latency;
  EXPECT_NE(measured, 500.0f) << "a measured its link at 2 s and 4 s";
  EXPECT_EQ(a.Router().FindNode(101)->m_statistics.m_node, 101u);
  EXPECT_GT(a.Router().FindNode(101)->m_statistics.m_datagramsSent, 0u) << "the transport's own sample";
  while (since.ElapsedMicroseconds() < 5400000) Frames({&host, &a, &c}, 1, 50);
  // Both ends tell the host their measurement of it: the later refresh stands.
  const float told = host.Router().FindLink(101, 303)->m_latency;
  EXPECT_TRUE(told == measured || told == c.Router().FindLink(101, 303)->m_latency) << told;
  EXPECT_GT(host.Router().FindNode(101)->m_statistics.m_datagramsSent, 0u);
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
  ASSERT_EQ(a.peer.GetMesh().Records().size(), 1u);
  EXPECT_EQ(a.peer.GetMesh().Records()[0]->m_state, NegotiationRecord::kInitiating) << "the owner has not agreed";
  EXPECT_FALSE(c.peer.HasPendingNegotiations()) << "nothing was asked";
  a.approve = true;
  Frames({&host, &a, &c}, 10);
  EXPECT_FALSE(c.peer.HasPendingNegotiations()) << "resolving failed and the record was pruned";
  ASSERT_EQ(a.peer.GetMesh().Records().size(), 1u);
  EXPECT_EQ(a.peer.GetMesh().Records()[0]->m_state, NegotiationRecord::kConnecting) << "a waits for c to connect";
  EXPECT_TRUE(a.ended.empty());
  // The direct connection fails on the initiator's side: it cancels, and tells c.
  a.peer.GetMesh().OnConnectionResult(303, false);
  EXPECT_EQ(a.peer.GetMesh().Records()[0]->m_state, NegotiationRecord::kCancelled);
  EXPECT_EQ(a.ended, (std::vector<KIV::uint32>{7000}));
  Frames({&host, &a, &c}, 6);
  EXPECT_FALSE(a.peer.HasPendingNegotiations());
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
  const size_t nodes = host.Router().GetGraph().size();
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
      {kSecondMeshChannel, "\x28" "anything", false},                           // on the other mesh channel too
      {kMeshChannel, "\x2Downer's", true},                                   // past the range
      {kMeshChannel, "\x1Fowner's", true},
      {kChannelUnreliable, std::string("\x25\x00\x00", 3), true},            // not on a mesh channel
  };
  for (const Case& k : cases) ASSERT_TRUE(a.SendTo(202, k.bytes, k.channel));
  Frames({&host, &a, &c}, 8);
  const std::string log = testing::internal::GetCapturedStderr();
  unsetenv("ZEPH_LOG");
  KIV::LogContext::ReloadFilter();
  EXPECT_NE(log.find("MsgDelConn: node 0 is no node"), std::string::npos) << log;
  EXPECT_NE(log.find("MsgNewConn: node 1 is linked to itself"), std::string::npos);
  EXPECT_NE(log.find("MsgEdgeList: 5 nodes and 0 pairs announced, 8 bytes follow"), std::string::npos);
  EXPECT_NE(log.find("MsgNewNode from 101 names the local node"), std::string::npos);
  EXPECT_EQ(LinksOf(host), before);
  EXPECT_EQ(host.Router().GetGraph().size(), nodes);
  std::multiset<std::pair<KIV::uint32, char>> owners;
  for (const Received& received : host.Messages()) owners.insert({received.channel, received.bytes[0]});
  EXPECT_EQ(owners, (std::multiset<std::pair<KIV::uint32, char>>{
                        {kMeshChannel, '\x1F'}, {kMeshChannel, '\x2D'}, {kChannelUnreliable, '\x25'}}));
  EXPECT_EQ(host.peer.GetRouter().GetRoute(303, 101, 101).nextHop, 303u) << "routes as before";
}

}  // namespace
}  // namespace NET::test
