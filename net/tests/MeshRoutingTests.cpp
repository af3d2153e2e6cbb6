// The mesh graph and its routes: link weights, graph changes, shortest paths where a fault hides
// (ties, a lost link, a node leaving, a route back to the sender), and the graph messages applied.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "net/BitStream.h"
#include "net/mesh/DefaultRouterHelper.h"
#include "net/mesh/DijkstraRouter.h"

namespace NET {
namespace {

using Links = std::set<std::pair<KIV::uint64, KIV::uint64>>;

// A helper whose local node is `local`, holding the nodes and links given.
void Build(DefaultRouterHelper& helper, KIV::uint64 local, std::initializer_list<KIV::uint64> nodes,
           std::initializer_list<std::pair<KIV::uint64, KIV::uint64>> links) {
  // Nodes go in before links, because a link to an unknown node is answered with
  // kGraphNodeMissing. A failed ASSERT leaves only this function, so the calling test runs on with
  // a half-built graph.
  helper.SetLocalNode(local);
  for (KIV::uint64 node : nodes) ASSERT_EQ(helper.AddNode(node, ""), kGraphOk);
  for (const auto& link : links) ASSERT_EQ(helper.AddLink(link.first, link.second), kGraphOk);
}

// Writes straight into the link object, which both ends share, so both directions change. The
// helper is not told: a test that has already asked for routes must call InvalidateRoutes before
// it asks again.
void SetLatency(DefaultRouterHelper& helper, KIV::uint64 a, KIV::uint64 b, float latency) {
  MeshLink* link = helper.FindLink(a, b);
  ASSERT_NE(link, nullptr);
  link->m_latency = latency;
}

// Every link once, lower identifier first, as seen from both of its ends.
Links LinksOf(const DefaultRouterHelper& helper) {
  // Each link is met twice, once from either end. Ordering the pair makes both visits insert the
  // same entry: 10-20 and 20-10 both become {10, 20}.
  Links links;
  for (const auto& [id, node] : helper.GetGraph()) {
    for (const auto& [neighbour, link] : node->m_links) {
      EXPECT_EQ(helper.FindLink(neighbour, id), link) << "one link object from both ends";
      links.insert({std::min(id, neighbour), std::max(id, neighbour)});
    }
  }
  return links;
}

// The expected weights are the latency of 40 plus a penalty that is 0 up to 8908 bytes sent,
// climbs in a straight line and stops at 400 from 20787 on. For 14848 bytes that is 400 * (14848 -
// 8908) / (20787 - 8908) = 200.017, so 240.017 in all.
TEST(MeshRoutingTest, LinkWeightIsLatencyPlusTheBusyNodesPenalty) {
  DefaultRouterHelper helper;
  MeshLink link;
  link.m_latency = 40.0f;
  struct Case {
    KIV::uint32 bytesSent;
    float weight;
  };
  for (const Case& k : {Case{0, 40.0f}, Case{8000, 40.0f}, Case{8908, 40.0f}, Case{14848, 240.017f},
                        Case{20786, 439.966f}, Case{20787, 440.0f}, Case{1000000, 440.0f}}) {
    MeshNodeStatistics statistics;
    statistics.m_bytesSent = k.bytesSent;
    // The expected fractions are rounded to three decimals, hence a tolerance instead of equality.
    EXPECT_NEAR(helper.LinkWeight(&link, &statistics), k.weight, 0.001f) << k.bytesSent;
  }
  // A missing link or missing node statistics gives a weight of 5000, ten times that of an
  // unmeasured link, instead of a crash or a free path.
  EXPECT_EQ(helper.LinkWeight(nullptr, nullptr), 5000.0f);
  EXPECT_EQ(helper.LinkWeightToNode(&link, nullptr), 5000.0f);
  Build(helper, 1, {1, 2}, {{1, 2}});
  EXPECT_EQ(helper.WeightBetween(1, 2), 500.0f) << "a link not yet measured";
  // 30000 bytes is past the end of the climb, so the full 400 is added to the default 500. Only
  // the direction into node 2 pays it: one link object can weigh differently each way.
  helper.FindNode(2)->m_statistics.m_bytesSent = 30000;
  EXPECT_EQ(helper.WeightBetween(1, 2), 900.0f) << "the penalty of the node it leads into";
  EXPECT_EQ(helper.WeightBetween(2, 1), 500.0f);
  EXPECT_EQ(helper.WeightBetween(1, 3), 5000.0f);
}

TEST(MeshRoutingTest, GraphChangesAnswerWithTheirCodes) {
  DefaultRouterHelper helper;
  EXPECT_EQ(helper.AddNode(1, "local"), kGraphOk);
  EXPECT_EQ(helper.AddNode(1, "again"), kGraphNodePresent);
  EXPECT_STREQ(helper.FindNode(1)->m_name, "local") << "a present node keeps its name";
  EXPECT_EQ(helper.AddNode(2, "a name longer than thirty-one characters"), kGraphOk);
  // The stored name is cut to 31 characters, and adding the node still succeeds.
  EXPECT_STREQ(helper.FindNode(2)->m_name, "a name longer than thirty-one c");
  EXPECT_EQ(helper.AddNode(3, nullptr), kGraphOk);
  // Identifier 0 cannot be a node, since it stands for "none" elsewhere: as the next hop of a
  // missing route and as the local and host node after a reset.
  EXPECT_EQ(helper.AddNode(0, ""), kGraphRefused);
  EXPECT_EQ(helper.AddLink(1, 9), kGraphNodeMissing);
  EXPECT_EQ(helper.AddLink(1, 1), kGraphRefused);
  EXPECT_EQ(helper.AddLink(1, 2), kGraphOk);
  EXPECT_EQ(helper.AddLink(2, 1), kGraphLinked) << "undirected";
  EXPECT_EQ(helper.AddLink(2, 3), kGraphOk);
  // Looked up with the ends swapped, the same link is found, and its stored ends still read 2,
  // then 3.
  const MeshLink* link = helper.FindLink(3, 2);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->m_first, 2u);
  EXPECT_EQ(link->m_second, 3u);
  EXPECT_EQ(link->m_latency, 500.0f);
  EXPECT_EQ(link->m_loss, 0.5f);
  EXPECT_EQ(link->m_traffic, 0u);
  EXPECT_EQ(helper.RemoveLink(1, 3), kGraphNoLink);
  // The answer depends on the second argument. Here that is node 1, left without links, while 2
  // still has 3. Below, RemoveLink(1, 2) strips node 1 just the same but answers kGraphOk, because
  // its second argument, 2, is still linked. Swapping the arguments changes the code returned.
  EXPECT_EQ(helper.RemoveLink(2, 1), kGraphLastLinkGone) << "1 has no link left";
  EXPECT_EQ(helper.RemoveLink(2, 1), kGraphNoLink);
  ASSERT_EQ(helper.AddLink(1, 2), kGraphOk);
  EXPECT_EQ(helper.RemoveLink(1, 2), kGraphOk) << "2 keeps its link to 3";
  EXPECT_EQ(helper.RemoveNodeAndLinks(9), kGraphNodeMissing);
  ASSERT_EQ(helper.AddLink(1, 2), kGraphOk);
  EXPECT_EQ(helper.RemoveNodeAndLinks(2), kGraphOk);
  EXPECT_EQ(helper.FindNode(2), nullptr);
  EXPECT_TRUE(helper.FindNode(1)->m_links.empty()) << "no link is left pointing at the removed node";
  EXPECT_TRUE(helper.FindNode(3)->m_links.empty());
  // Despite its name, ResetRoutes drops the nodes as well as the local and host identifiers, so a
  // helper has to be built anew after it.
  helper.SetLocalNode(1);
  helper.SetHostNode(3);
  helper.ResetRoutes();
  EXPECT_TRUE(helper.GetGraph().empty());
  EXPECT_EQ(helper.GetLocalNode(), 0u);
  EXPECT_EQ(helper.GetHostNode(), 0u);
}

TEST(MeshRoutingTest, TheGraphHoldsNoMoreNodesThanAnEdgeListCanName) {
  DefaultRouterHelper helper;
  // Identifier 0 is refused, so the count starts at 1 and reaches exactly 255 nodes. The full
  // graph must still be writable: its identifiers alone take 255 * 8 = 2040 bytes.
  for (KIV::uint64 id = 1; id <= 255; ++id) ASSERT_EQ(helper.AddNode(id, ""), kGraphOk);
  EXPECT_EQ(helper.AddNode(256, ""), kGraphRefused);
  EXPECT_EQ(helper.GetGraph().size(), 255u);
  BitStream stream = BitStream::BitStreamSized(4096);
  EXPECT_TRUE(helper.WriteEdgeList(stream));
}

// 1 is the local node; 5 and 9 both lead to 3 at the same cost; 4 has no link.
class RoutesTest : public ::testing::Test {
 protected:
  // All links keep the default latency of 500, so 1-9-3 and 1-5-3 both cost 1000.
  void SetUp() override { Build(m_helper, 1, {1, 3, 4, 5, 9}, {{1, 9}, {9, 3}, {1, 5}, {5, 3}}); }
  DefaultRouterHelper m_helper;
  DijkstraRouter m_router{&m_helper};
  PoolVector<KIV::uint64> m_none;
};

TEST_F(RoutesTest, EqualCostPathsTakeTheLowerIdentifier) {
  float cost = 0.0f;
  RouteHop hop = m_router.RouteTo(m_helper.GetGraph(), 1, m_none, 3, &cost);
  EXPECT_EQ(hop.m_nextHop, 5u) << "9's links were added first, 5 is still picked first";
  EXPECT_EQ(hop.m_destination, 3u);
  EXPECT_EQ(cost, 1000.0f);
  // The arguments are the destination, the origin and the node that handed the datagram over, with
  // 0 for a datagram that nobody relayed.
  const RouteInfo route = m_helper.GetRoute(3, 1, 0);
  EXPECT_EQ(route.nextHop, 5u);
  EXPECT_EQ(route.metric, 1000);
  // Seen from 3 the tie is settled the same way.
  hop = m_router.RouteTo(m_helper.GetGraph(), 3, m_none, 1, &cost);
  EXPECT_EQ(hop.m_nextHop, 5u);
}

TEST_F(RoutesTest, TheCheaperPathWinsAndABusyNodeIsAvoided) {
  // The path through 9 now costs 500 + 100 = 600 against 1000 through 5.
  SetLatency(m_helper, 9, 3, 100.0f);
  m_helper.InvalidateRoutes();
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 9u);
  EXPECT_EQ(m_helper.GetRouteCost(3), 600);
  // With the latencies equal again the tie would go to 5. The busy node turns its path into 900 +
  // 500 = 1400, so 9 stays ahead at 1000.
  SetLatency(m_helper, 9, 3, 500.0f);
  m_helper.FindNode(5)->m_statistics.m_bytesSent = 20787;
  m_helper.InvalidateRoutes();
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 9u) << "the link into 5 costs 400 more";
}

TEST_F(RoutesTest, ANodeWithoutLinksHasNoRoute) {
  float cost = 0.0f;
  // Unreachable looks different at each level: the router gives hop 0 and cost -1, GetRoute gives
  // hop 0 and metric 666, and GetRouteCost gives 500. That last figure equals one unmeasured link,
  // so a cost alone does not prove that a route exists; test the next hop.
  const RouteHop hop = m_router.RouteTo(m_helper.GetGraph(), 1, m_none, 4, &cost);
  EXPECT_EQ(hop.m_nextHop, 0u);
  EXPECT_EQ(hop.m_destination, 0u);
  EXPECT_EQ(cost, -1.0f);
  const RouteInfo route = m_helper.GetRoute(4, 1, 0);
  EXPECT_EQ(route.nextHop, 0u);
  EXPECT_EQ(route.metric, 666);
  EXPECT_EQ(m_helper.GetRouteCost(4), 500) << "no recorded cost";
  EXPECT_EQ(m_helper.GetRouteCost(77), 500) << "not in the graph";
  EXPECT_EQ(m_helper.GetRoute(1, 1, 0).nextHop, 0u) << "none to the local node itself";
  EXPECT_EQ(m_helper.GetRoute(1, 1, 0).metric, 666);
  EXPECT_EQ(m_router.RouteTo(m_helper.GetGraph(), 77, m_none, 3, &cost).m_nextHop, 0u) << "from outside the graph";
}

TEST_F(RoutesTest, ALostLinkOrALeavingNodeMovesTheRoute) {
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 5u);
  // Asking for a route leaves the computed routes recorded as valid. The graph changes below must
  // discard them on their own, as this test never calls InvalidateRoutes.
  EXPECT_TRUE(m_helper.RoutesValid());
  EXPECT_EQ(m_helper.RemoveLink(5, 3), kGraphOk) << "3 keeps its link to 9";
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 9u) << "the route computed before the change is not kept";
  EXPECT_EQ(m_helper.GetRoute(5, 1, 0).nextHop, 5u);
  ASSERT_EQ(m_helper.AddLink(5, 3), kGraphOk);
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 5u);
  EXPECT_EQ(m_helper.RemoveNodeAndLinks(5), kGraphOk);
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 9u);
  EXPECT_EQ(m_helper.GetRoute(5, 1, 0).nextHop, 0u) << "gone with its node";
  // This takes the last link of node 1, yet the answer is kGraphOk because 9 still has its link to
  // 3.
  EXPECT_EQ(m_helper.RemoveLink(1, 9), kGraphOk);
  EXPECT_EQ(m_helper.GetRoute(3, 1, 0).nextHop, 0u) << "cut off";
}

TEST_F(RoutesTest, ARouteBackToWhereTheDatagramCameFromIsSearchedAround) {
  // From 5 (origin and sender) for 3: the recorded hop is 5 itself.
  RouteInfo route = m_helper.GetRoute(3, 5, 5);
  // Node 5 may not get its own datagram back, so a search that leaves it out finds 1-9-3 at 1000.
  EXPECT_EQ(route.nextHop, 9u);
  EXPECT_EQ(route.metric, 1000);
  // Origin 9 far away, relayed to us by 5: neither may have it back.
  m_helper.AddNode(7, "");
  m_helper.AddLink(1, 7);
  m_helper.AddLink(7, 3);
  route = m_helper.GetRoute(3, 9, 5);
  // With 9 and 5 both left out, the new path 1-7-3 is the only one remaining.
  EXPECT_EQ(route.nextHop, 7u);
  EXPECT_EQ(route.metric, 1000);
  // When the recorded hop is neither, the cost adds the origin's.
  route = m_helper.GetRoute(3, 9, 7);
  // The recorded hop 5 is neither origin 9 nor sender 7, so it is used without a search. The
  // metric is 1000 to reach 3 plus 500 for the origin 9.
  EXPECT_EQ(route.nextHop, 5u);
  EXPECT_EQ(route.metric, 1000 + 500);
  // Nothing around: the destination excluded, or no other way.
  route = m_helper.GetRoute(5, 5, 5);
  // Only the next hop of 0 marks the failure in both cases; the metric is 500 here and -1 below.
  EXPECT_EQ(route.nextHop, 0u);
  EXPECT_EQ(route.metric, 500);
  // Without 7 and 9 the one path left runs through 5, which is left out.
  m_helper.RemoveNodeAndLinks(7);
  m_helper.RemoveNodeAndLinks(9);
  route = m_helper.GetRoute(3, 5, 5);
  EXPECT_EQ(route.nextHop, 0u);
  EXPECT_EQ(route.metric, -1);
}

TEST_F(RoutesTest, RouteToAllAnswersEveryReachableDestination) {
  PoolVector<KIV::uint64> destinations = {3, 4, 5, 9, 1};
  PoolVector<KIV::uint64> excluded = {5};
  PoolVector<RouteHop> routes;
  // An excluded node is neither answered nor used as a relay: 3 is reached through 9 although the
  // tie would favour 5. Skipped destinations leave no gap, so match answers by m_destination, not
  // by index: routes[1] is for 9, while destinations[1] is 4.
  ASSERT_TRUE(m_router.RouteToAll(m_helper.GetGraph(), 1, excluded, destinations, routes));
  ASSERT_EQ(routes.size(), 2u) << "4 unreachable, 5 excluded, 1 the source";
  EXPECT_EQ(routes[0].m_destination, 3u);
  EXPECT_EQ(routes[0].m_nextHop, 9u);
  EXPECT_EQ(routes[1].m_destination, 9u);
  EXPECT_EQ(routes[1].m_nextHop, 9u);
}

TEST_F(RoutesTest, HugeMetricsSaturateTheCost) {
  // Two such links add up to 6.0e38, past the largest float of about 3.4e38. The path must still
  // count as reachable, and its integer cost must stop at the largest 32-bit value, since
  // converting an out-of-range float to an integer is undefined.
  SetLatency(m_helper, 1, 5, 3.0e38f);
  SetLatency(m_helper, 5, 3, 3.0e38f);
  SetLatency(m_helper, 1, 9, 3.0e38f);
  SetLatency(m_helper, 9, 3, 3.0e38f);
  m_helper.InvalidateRoutes();
  const RouteInfo route = m_helper.GetRoute(3, 1, 0);
  EXPECT_EQ(route.nextHop, 5u);
  EXPECT_EQ(route.metric, 2147483647);
  EXPECT_EQ(m_helper.GetRouteCost(3), 2147483647);
}

TEST(MeshGraphMessagesTest, AnEdgeListListsEveryConnectionOnceAndRebuildsTheGraph) {
  DefaultRouterHelper host;
  Build(host, 20, {20, 10, 30, 40}, {{20, 10}, {30, 20}, {10, 30}});
  MsgEdgeList list;
  ASSERT_TRUE(host.BuildEdgeList(list));
  // Nodes are listed in ascending order, whatever order they were added in, and 40 appears
  // although it has no link.
  EXPECT_EQ(list.m_nodes, (PoolVector<KIV::uint64>{10, 20, 30, 40}));
  // Pairs hold positions in the node list, not identifiers: link 30-20 becomes Pair(1, 2), as 20
  // is at position 1 and 30 at position 2.
  EXPECT_EQ(list.m_pairs, (PoolVector<KIV::uint16>{MsgEdgeList::Pair(0, 1), MsgEdgeList::Pair(0, 2),
                                                   MsgEdgeList::Pair(1, 2)}));
  BitStream stream;
  ASSERT_TRUE(host.WriteEdgeList(stream));
  ASSERT_TRUE(stream.SetPosition(0));
  MsgEdgeList read;
  ASSERT_TRUE(read.Read(stream));
  // A member that knows itself and one node already: merged, nothing doubled.
  DefaultRouterHelper member;
  Build(member, 50, {50, 10}, {{50, 10}});
  member.FindNode(10)->SetName("ten");
  EXPECT_TRUE(member.ApplyEdgeList(read));
  // The four listed nodes plus the member's own 50; node 10 was already there.
  EXPECT_EQ(member.GetGraph().size(), 5u);
  EXPECT_STREQ(member.FindNode(10)->m_name, "ten") << "a known node is left as it is";
  EXPECT_EQ(LinksOf(member), (Links{{10, 20}, {10, 30}, {20, 30}, {10, 50}}));
  EXPECT_TRUE(member.ApplyEdgeList(read)) << "again: nothing changes";
  EXPECT_EQ(LinksOf(member), (Links{{10, 20}, {10, 30}, {20, 30}, {10, 50}}));
  EXPECT_TRUE(member.ApplyEdgeList(MsgEdgeList())) << "an empty list merges nothing";
  EXPECT_EQ(member.GetGraph().size(), 5u);
  EXPECT_EQ(member.GetRoute(20, 50, 0).nextHop, 10u);
}

TEST(MeshGraphMessagesTest, AHandBuiltListWithABadPairAddsWhatItCan) {
  DefaultRouterHelper helper;
  MsgEdgeList list;
  list.m_nodes = {1, 2};
  // Position 5 is outside the two-node list and (1, 1) links a node to itself. The good pair comes
  // last, to show that bad ones do not stop the merge. A false result therefore does not mean that
  // the graph is unchanged.
  list.m_pairs = {MsgEdgeList::Pair(0, 5), MsgEdgeList::Pair(1, 1), MsgEdgeList::Pair(0, 1)};
  EXPECT_FALSE(helper.ApplyEdgeList(list));
  EXPECT_EQ(LinksOf(helper), (Links{{1, 2}}));
}

TEST(MeshGraphMessagesTest, ARefreshCarriesTheSendersFiguresToTheOthers) {
  DefaultRouterHelper sender;
  Build(sender, 2, {1, 2, 3}, {{2, 1}, {2, 3}});
  LinkStatsSample sample;
  sample.bytesSent = 11;
  sample.bytesReceived = 22;
  sample.datagramsSent = 33;
  sample.datagramsReceived = 44;
  sender.SetLocalStatistics(sample);
  // These figures differ from the defaults of 500, 0 and 0.5, so a value that arrives can be told
  // from one that was never set.
  SetLatency(sender, 2, 3, 42.0f);
  sender.FindLink(2, 3)->m_traffic = 900;
  sender.FindLink(2, 1)->m_loss = 1.5f;
  MsgGraphRefresh refresh;
  ASSERT_TRUE(sender.FillGraphRefresh(refresh));
  BitStream stream;
  ASSERT_TRUE(refresh.Write(stream));
  ASSERT_TRUE(stream.SetPosition(0));
  MsgGraphRefresh read;
  ASSERT_TRUE(read.Read(stream));

  // Node 1 knows 2-1 and 2-3, and a node 3 the sender does not list.
  DefaultRouterHelper other;
  Build(other, 1, {1, 2, 3}, {{1, 2}, {2, 3}});
  EXPECT_TRUE(other.ApplyGraphRefresh(read));
  const MeshNodeStatistics& statistics = other.FindNode(2)->m_statistics;
  EXPECT_EQ(statistics.m_node, 2u);
  EXPECT_EQ(statistics.m_bytesSent, 11u);
  EXPECT_EQ(statistics.m_bytesReceived, 22u);
  EXPECT_EQ(statistics.m_datagramsSent, 33u);
  EXPECT_EQ(statistics.m_datagramsReceived, 44u);
  EXPECT_EQ(other.FindLink(2, 3)->m_latency, 42.0f);
  EXPECT_EQ(other.FindLink(2, 3)->m_traffic, 900u);
  EXPECT_EQ(other.FindLink(2, 1)->m_loss, 0.5f) << "the link to the local node is measured here";

  // A third helper lacks the link 2-3: the refresh creates none.
  DefaultRouterHelper third;
  Build(third, 3, {1, 2, 3}, {{1, 2}});
  EXPECT_TRUE(third.ApplyGraphRefresh(read));
  EXPECT_EQ(third.FindLink(2, 3), nullptr);
  // Node 1 kept its own loss for this link because it is an end of it. Node 3 is not, so it takes
  // the sender's 1.5.
  EXPECT_EQ(third.FindLink(2, 1)->m_loss, 1.5f);

  // Unknown senders change nothing; nobody else speaks for the local node.
  DefaultRouterHelper stranger;
  Build(stranger, 7, {7}, {});
  // True does not mean that something was applied: a refresh from an unknown node is passed over
  // without an error. One that names the receiver's own node, as below, is answered with false.
  EXPECT_TRUE(stranger.ApplyGraphRefresh(read));
  EXPECT_EQ(stranger.GetGraph().size(), 1u);
  EXPECT_FALSE(sender.ApplyGraphRefresh(read));
  EXPECT_EQ(sender.FindNode(2)->m_statistics.m_bytesSent, 11u);
}

}  // namespace
}  // namespace NET
