// Peers on loopback: joins and their refusals, routed messages between every member, a member
// leaving and coming back, the host leaving, and what a hostile or flooding peer sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MeshTestSupport.h"
#include "kiv/core/LogContext.h"

namespace NET::test {
namespace {

// Captures what the peer's log prints meanwhile.
class PeerLog {
 public:
  // The variable has to be set before ReloadFilter reads it, and the capture starts last.
  // Googletest allows one stderr capture at a time, so a second PeerLog may be made only after
  // Take has ended the first.
  PeerLog() {
    setenv("ZEPH_LOG", "/LIBS/NETWORK/PEER", 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
  }
  // Ends the capture and puts the filter back, so it is called once for each PeerLog, after the
  // frames whose output matters.
  std::string Take() {
    const std::string text = testing::internal::GetCapturedStderr();
    unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    return text;
  }
};

using PeerTest = MeshTest;
using Message = std::tuple<KIV::uint64, KIV::uint32, std::string>;

// Messages of different senders may arrive in any order, so they are compared without one. A
// multiset still counts copies, so a message delivered twice makes the comparison fail.
std::multiset<Message> MessagesOf(const Member& member) {
  std::multiset<Message> messages;
  for (const Received& received : member.Messages()) messages.insert({received.sender, received.channel, received.bytes});
  return messages;
}

TEST_F(PeerTest, AJoinIsAnsweredByTheHostsChecks) {
  // One row is one join. The protocol and joinerFeatures belong to the joiner, hostMask and
  // ownerAccepts to the host. A null log means no line is looked for.
  struct Case {
    const char* what;
    KIV::uint32 protocol;
    KIV::uint32 joinerFeatures;
    // Bits the joiner must have, with extra ones allowed: 0x3 satisfies a mask of 0x1, while 0x5
    // against 0x3 lacks 0x2 and is refused.
    KIV::uint32 hostMask;
    bool ownerAccepts;
    bool withRequest;
    KIV::uint8 result;
    // The host's own checks come before its owner is asked, so this is false where the request,
    // the protocol or the features already failed.
    bool ownerAsked;
    const char* log;
  };
  const Case cases[] = {
      {"accepted", kProtocol, 0x3, 0x1, true, true, kJoinAccepted, true, nullptr},
      {"no mask on the host", kProtocol, 0, 0, true, true, kJoinAccepted, true, nullptr},
      {"no request", kProtocol, 0, 0, true, false, kJoinNoRequest, false, "join from 101 refused: it carries no request"},
      {"another protocol", 0x5A5A0002, 0, 0, true, true, kJoinWrongProtocol, false,
       "join from 101 refused: protocol 5A5A0002, the host's is 5A5A0001"},
      {"a feature missing", kProtocol, 0x5, 0x3, true, true, kJoinMissingFeature, false,
       "join from 101 refused: features 00000005 lack 00000002"},
      {"the owner refuses", kProtocol, 0, 0, false, true, kJoinRefusedByOwner, true, "join from 101 refused by the owner"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Both members are new for each row, so no connection, event or graph is carried from one row
    // to the next.
    Member host(202);
    Member joiner(101, 8, u"rider", k.protocol);
    host.accept = k.ownerAccepts;
    host.ownerReply = "host's";
    host.peer.SetIsHost(true);
    host.peer.SetFeatureMask(k.hostMask);
    joiner.peer.SetFeatureMask(k.joinerFeatures);
    PeerLog log;
    BitStream request;
    Fill(request, "joiner's");
    // Peer::Connect puts the mesh's own part in front of the given data. Connecting on the bare
    // transport leaves that part out, which is how a join without a request is produced.
    if (k.withRequest) {
      ASSERT_EQ(joiner.peer.Connect(host.Endpoint(), &request), 2);
    } else {
      ASSERT_EQ(joiner.Transport().Connect(host.Endpoint(), nullptr, 0), 2);
    }
    Frames({&host, &joiner}, 8);
    const std::string text = log.Take();
    if (k.log != nullptr) {
      EXPECT_NE(text.find(k.log), std::string::npos) << text;
    }

    // Accepted or refused, the joiner hears exactly one result, and it names the host as the node.
    const auto results = joiner.EventsOf(kPeerEventJoinResult);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_node, 202u);
    EXPECT_EQ(results[0]->m_value, k.result);
    ASSERT_EQ(host.requests.size(), k.ownerAsked ? 1u : 0u);
    if (k.ownerAsked) {
      EXPECT_EQ(host.requests[0], "joiner's") << "the owner's data follows the mesh part";
    }
    if (k.result == kJoinAccepted) {
      EXPECT_FALSE(joiner.peer.IsJoining());
      EXPECT_EQ(joiner.Router().GetHostNode(), 202u);
      EXPECT_EQ(PayloadBytes(*results[0]), "host's") << "the host's graph is read, its owner's reply is left";
      EXPECT_EQ(LinksOf(joiner), (Pairs{{101, 202}}));
      EXPECT_EQ(LinksOf(host), (Pairs{{101, 202}}));
      const auto joins = host.EventsOf(kPeerEventJoinResult);
      ASSERT_EQ(joins.size(), 1u) << "the host hears of the joiner too";
      EXPECT_EQ(joins[0]->m_node, 101u);
      EXPECT_EQ(joins[0]->m_value, kJoinAccepted);
    } else {
      // A refused joiner is left as it was before the attempt: still joining and without a host.
      // The host has neither added the node nor told its owner of a join.
      EXPECT_TRUE(joiner.peer.IsJoining());
      EXPECT_EQ(joiner.Router().GetHostNode(), 0u);
      EXPECT_EQ(host.Router().FindNode(101), nullptr);
      EXPECT_TRUE(host.EventsOf(kPeerEventJoinResult).empty());
    }
  }
}

TEST_F(PeerTest, AMemberLinksOnlyWithNodesTheHostToldItOf) {
  Member host(202);
  Member a(101);
  Member stranger(404);
  Member bare(505);
  // Here a is an ordinary member, so the two attempts below reach a node that is not the host.
  Join(a, host, {&host, &a});
  PeerLog log;
  // The stranger sends a proper request and is turned away for not being a known node; bare sends
  // none and fails on that first. The two reasons come back as different codes, kConnectionRefused
  // and kJoinNoRequest.
  ASSERT_EQ(stranger.peer.Connect(a.Endpoint()), 2);
  ASSERT_EQ(bare.Transport().Connect(a.Endpoint(), nullptr, 0), 2);
  Frames({&host, &a, &stranger, &bare}, 8);
  const std::string text = log.Take();
  EXPECT_NE(text.find("link from 404 refused: no node of the mesh"), std::string::npos) << text;
  EXPECT_NE(text.find("join from 505 refused: it carries no request"), std::string::npos) << text;
  ASSERT_EQ(stranger.EventsOf(kPeerEventJoinResult).size(), 1u);
  EXPECT_EQ(stranger.EventsOf(kPeerEventJoinResult)[0]->m_value, kConnectionRefused);
  EXPECT_EQ(stranger.Router().GetHostNode(), 0u);
  ASSERT_EQ(bare.EventsOf(kPeerEventJoinResult).size(), 1u);
  EXPECT_EQ(bare.EventsOf(kPeerEventJoinResult)[0]->m_value, kJoinNoRequest);
  EXPECT_EQ(LinksOf(a), (Pairs{{101, 202}}));
  EXPECT_EQ(a.To(stranger), nullptr);
  EXPECT_EQ(a.events.size(), 1u) << "a's own join only";
}

TEST_F(PeerTest, RoutedMessagesReachEveryMember) {
  Member host(202, 8, u"H\u00f4te \u2603 of the longest name a mesh has ever held");
  Member a(101);
  Member c(303);
  Member d(404);
  // Nobody's resolver knows another member: every member reaches the others through the host.
  Join(a, host, {&host, &a, &c, &d});
  Join(c, host, {&host, &a, &c, &d});
  Join(d, host, {&host, &a, &c, &d});
  Frames({&host, &a, &c, &d}, 10);
  // Links are written with the lower id first and in ascending order, so the host's 202 comes
  // second beside 101 and first beside 303 and 404.
  const Pairs star = {{101, 202}, {202, 303}, {202, 404}};
  for (const Member* member : {&host, &a, &c, &d}) {
    EXPECT_EQ(LinksOf(*member), star) << member->Id();
    EXPECT_FALSE(member->peer.HasPendingNegotiations());
  }
  EXPECT_EQ(host.EventsOf(kPeerEventJoinResult).size(), 3u);
  // The host holds all three links of the star, every other member one, and an unknown node counts
  // 0 instead of failing.
  EXPECT_EQ(host.peer.GetNodeLinkCount(202), 3u);
  EXPECT_EQ(a.peer.GetNodeLinkCount(303), 1u);
  EXPECT_EQ(a.peer.GetNodeLinkCount(999), 0u);
  EXPECT_STREQ(host.Router().GetLocalName(), "H\xf4te ? of the longest name a me") << "Latin-1, cut to 31";
  host.peer.SetNodeName(101, u"Ana");
  EXPECT_STREQ(host.Router().FindNode(101)->m_name, "Ana");

  // Everybody writes to everybody else; a also broadcasts on the unreliable channel.
  std::vector<Member*> all = {&host, &a, &c, &d};
  for (const Member* from : all) {
    for (const Member* to : all) {
      if (from != to) {
        // Four members writing to three others each make twelve messages. The text names both
        // ends, so one delivered to the wrong member shows in the comparison.
        ASSERT_TRUE(from->SendTo(to->Id(), std::to_string(from->Id()) + ">" + std::to_string(to->Id())));
      }
    }
  }
  BitStream everybody;
  Fill(everybody, "all from a");
  ASSERT_TRUE(a.peer.Broadcast(everybody, kChannelUnreliable, kSendDefault, kSendDefault));
  Frames({&host, &a, &c, &d}, 10);
  for (const Member* to : all) {
    // What a member must hold is three addressed messages, plus the broadcast for all but a, its
    // sender. Equality also rules out strays and duplicates.
    std::multiset<Message> expected;
    for (const Member* from : all) {
      if (from != to) expected.insert({from->Id(), kChannelReliable, std::to_string(from->Id()) + ">" + std::to_string(to->Id())});
    }
    if (to != &a) expected.insert({101, kChannelUnreliable, "all from a"});
    EXPECT_EQ(MessagesOf(*to), expected) << to->Id();
  }
  // The destination comes first; origin and sender are both the local node for a message that
  // starts here. The next hop is the host, since 101 has no link of its own to 404.
  EXPECT_EQ(a.peer.GetRouter().GetRoute(404, 101, 101).nextHop, 202u);
}

TEST_F(PeerTest, AMemberLeavingTakesItsRoutesAlongAndComesBack) {
  Member host(202);
  Member a(101);
  Member c(303);
  Member d(404);
  Join(a, host, {&host, &a, &c, &d});
  Join(c, host, {&host, &a, &c, &d});
  Join(d, host, {&host, &a, &c, &d});
  Frames({&host, &a, &c, &d}, 10);

  // Stopping empties d's graph and puts it back into the joining state, which is what allows the
  // later Start and Join on the same object.
  EXPECT_EQ(d.peer.Stop(0), 1);
  EXPECT_FALSE(d.peer.IsRunning());
  EXPECT_TRUE(d.peer.IsJoining());
  EXPECT_TRUE(d.Router().GetGraph().empty());
  Frames({&host, &a, &c, &d}, 10);
  const auto lost = host.EventsOf(kPeerEventDisconnected);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0]->m_node, 404u);
  EXPECT_EQ(lost[0]->m_value, kDisconnectionClosed);
  // The host told the others; its owner has not removed d yet.
  const Pairs left = {{101, 202}, {202, 303}};
  // Losing a link and losing a node are separate steps: the 202-404 link is gone from every graph
  // while node 404 is still listed, until RemoveNode is called.
  EXPECT_EQ(LinksOf(host), left);
  EXPECT_EQ(LinksOf(a), left);
  EXPECT_EQ(LinksOf(c), left);
  EXPECT_NE(host.Router().FindNode(404), nullptr);
  // A next hop of 0 means no route. Node 303 keeps its route through the host, so only the
  // departed node has become unreachable.
  EXPECT_EQ(a.peer.GetRouter().GetRoute(404, 101, 101).nextHop, 0u);
  EXPECT_EQ(a.peer.GetRouter().GetRoute(303, 101, 101).nextHop, 202u);
  // The result is left unchecked on purpose. The rule tested is that the message turns up nowhere,
  // neither at the host nor at d.
  a.SendTo(404, "to nobody");
  ASSERT_TRUE(a.SendTo(303, "still here"));
  Frames({&host, &a, &c, &d}, 10);
  EXPECT_EQ(MessagesOf(c), (std::multiset<Message>{{101, kChannelReliable, "still here"}}));
  EXPECT_TRUE(host.Messages().empty() && d.Messages().empty());

  // Each member is told separately, because removing a node here is a local act of the owner. The
  // one frame that follows lets the transport drop the connection it had kept.
  for (Member* member : {&host, &a, &c}) member->peer.RemoveNode(404);
  EXPECT_EQ(host.Router().FindNode(404), nullptr);
  EXPECT_EQ(host.peer.GetNodeLinkCount(404), 0u);
  Frames({&host, &a, &c}, 1);
  EXPECT_EQ(host.To(d), nullptr) << "the kept routed connection is gone too";

  // d starts again and joins as a new member.
  ASSERT_TRUE(d.peer.Start(8, Peer::kDefaultPort, 404, u"rider"));
  Join(d, host, {&host, &a, &c, &d});
  Frames({&host, &a, &c, &d}, 10);
  const Pairs star = {{101, 202}, {202, 303}, {202, 404}};
  for (const Member* member : {&host, &a, &c, &d}) EXPECT_EQ(LinksOf(*member), star) << member->Id();
  ASSERT_TRUE(d.SendTo(101, "back"));
  Frames({&host, &a, &c, &d}, 10);
  EXPECT_EQ(a.Messages().back().bytes, "back");
}

TEST_F(PeerTest, WhenTheHostLeavesOnlyDirectLinksRemain) {
  Member host(202);
  Member a(101);
  Member c(303);
  Member d(404);
  // With a and c in each other's directory their negotiation can find an address, so they link
  // directly. Nobody lists d, which therefore stays reachable through the host alone.
  a.directory = {&c};
  c.directory = {&a};
  Join(c, host, {&host, &a, &c, &d});
  Join(a, host, {&host, &a, &c, &d});
  // A direct link takes more frames than a plain join, since the negotiation itself first has to
  // travel through the host.
  Frames({&host, &a, &c, &d}, 30);
  Join(d, host, {&host, &a, &c, &d});
  Frames({&host, &a, &c, &d}, 30);
  ASSERT_EQ(LinksOf(a), (Pairs{{101, 202}, {101, 303}, {202, 303}, {202, 404}}));
  // c linked to a directly: a member's answer echoes the protocol with the host bit clear.
  const auto linked = c.EventsOf(kPeerEventMeshConnectionResult);
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_EQ(linked[0]->m_node, 101u);
  EXPECT_EQ(linked[0]->m_value, kJoinAccepted);
  const BitStream* answer = linked[0]->m_payload.Get();
  ASSERT_NE(answer, nullptr);
  // Rewinding lets the answer be read from its first bit: 32 bits of protocol, then the host bit,
  // which is clear because a is not the host.
  answer->SetPosition(0);
  EXPECT_EQ(answer->ReadUInt32(), kProtocol);
  EXPECT_FALSE(answer->ReadBit());

  // The host is left out of the frames from here on, so the others learn of its leaving from what
  // Stop sent.
  EXPECT_EQ(host.peer.Stop(0), 1);
  Frames({&a, &c, &d}, 10);
  for (const Member* member : {&a, &c, &d}) {
    const auto lost = member->EventsOf(kPeerEventDisconnected);
    ASSERT_EQ(lost.size(), 1u) << member->Id();
    EXPECT_EQ(lost[0]->m_node, 202u);
    EXPECT_EQ(lost[0]->m_value, kDisconnectionClosed);
    EXPECT_EQ(member->Router().GetHostNode(), 202u) << "the owner decides what the session does";
  }
  // a and c told each other over their own link; d, reached through the host only, could neither
  // tell nor be told.
  EXPECT_EQ(LinksOf(a), (Pairs{{101, 303}, {202, 404}}));
  EXPECT_EQ(LinksOf(c), (Pairs{{101, 303}, {202, 404}}));
  // Here d has noticed the loss of 202-404 alone. The other three links are outdated or out of
  // reach, but nobody could tell it so.
  EXPECT_EQ(LinksOf(d), (Pairs{{101, 202}, {101, 303}, {202, 303}}));
  // The graph still shows a and c linked, yet no link touches 404 itself, so there is no first hop
  // and the answer is 0.
  EXPECT_EQ(d.peer.GetRouter().GetRoute(101, 404, 404).nextHop, 0u);
  ASSERT_TRUE(a.SendTo(303, "just us"));
  d.SendTo(101, "lost");
  Frames({&a, &c, &d}, 10);
  EXPECT_EQ(MessagesOf(c), (std::multiset<Message>{{101, kChannelReliable, "just us"}}));
  EXPECT_TRUE(a.Messages().empty());

  // Removing the node takes its remaining links along, so the outdated 202-404 disappears although
  // nobody ever reported it lost.
  a.peer.RemoveNode(202);
  EXPECT_EQ(a.Router().FindNode(202), nullptr);
  EXPECT_EQ(LinksOf(a), (Pairs{{101, 303}}));
}

TEST_F(PeerTest, FloodsUnknownDestinationsAndASecondHostAreRefused) {
  // The second argument limits connections: the host has room for two, which c and a fill, and c
  // has room for one. Both limits are reached below.
  Member host(202, 2);
  Member a(101);
  Member c(303, 1);
  Member late(505);
  Member other(606);
  // The order matters: c joins first and its single place is taken by the host, so when the host
  // later names a there is nothing left for a routed connection.
  Join(c, host, {&host, &a, &c});
  Join(a, host, {&host, &a, &c});
  Frames({&host, &a, &c}, 6);
  // c's one connection is the host's: the routed one to a, when the host names a, is refused.
  const auto failures = c.EventsOf(kPeerEventTransportFailure);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0]->m_value, kNetErrorConnectionLimit);

  PeerLog log;
  // More messages in one frame than the owner takes.
  BitStream one;
  Fill(one, "x");
  // Calling the receive callback directly puts 4096 + 904 = 5000 messages into one frame without
  // depending on the network. The first 4096 are kept and the log must count the other 904.
  for (size_t i = 0; i < Peer::kMaxEvents + 904; ++i) host.Transport().Callbacks().receive(101, kChannelUnreliable, one);
  host.Step();
  EXPECT_EQ(host.Messages().size(), Peer::kMaxEvents);
  // The limit applies to one frame, so a message sent after the flood has to come through as
  // usual.
  ASSERT_TRUE(a.SendTo(202, "after the flood"));
  Frames({&host, &a, &c}, 6);
  EXPECT_EQ(host.Messages().back().bytes, "after the flood");

  // Route queries: to nobody, to the local node, and back to where the datagram came from.
  struct Query {
    KIV::uint64 destination, origin, sender, nextHop;
  };
  // Asked at host 202: 303 is a neighbour and is its own next hop. 999 is unknown, 202 is the
  // local node, 303 would return to its origin and 101 to its sender, so all four give 0.
  for (const Query& q : {Query{303, 101, 101, 303}, Query{999, 101, 101, 0}, Query{202, 101, 101, 0},
                         Query{303, 303, 101, 0}, Query{101, 303, 101, 0}}) {
    RouteInfo route;
    // The callback is the same entry the transport uses for a datagram it has to pass on, which is
    // also why the query for 999 leaves a line in the log.
    host.Transport().Callbacks().routeQuery(q.destination, q.origin, q.sender, route);
    EXPECT_EQ(route.nextHop, q.nextHop) << q.destination << " from " << q.origin << " by " << q.sender;
  }
  EXPECT_FALSE(a.SendTo(999, "nobody")) << "no connection to an unknown node";

  // A join beyond the host's connections is refused by its transport.
  ASSERT_EQ(late.peer.Connect(host.Endpoint()), 2);
  // A member that links to another mesh's host keeps its own host and graph.
  other.peer.SetIsHost(true);
  // This link succeeds, but other's answer has the host bit set while a already has host 202.
  // Applying it would replace a's host and graph, so it is logged and ignored.
  ASSERT_EQ(a.peer.Connect(other.Address()), 2);
  Frames({&host, &a, &c, &late, &other}, 8);
  const std::string text = log.Take();
  EXPECT_NE(text.find("904 events beyond 4096 in one frame were dropped"), std::string::npos) << text;
  EXPECT_NE(text.find("no route to 999 for a datagram from 101 by 101: dropped"), std::string::npos) << text;
  EXPECT_NE(text.find("the answer of 606 claims the host, which is 202: not applied"), std::string::npos) << text;
  // Still without a mesh, late gets its refusal as a join result. A member that has already
  // joined, like a, gets a mesh connection result instead.
  ASSERT_EQ(late.EventsOf(kPeerEventJoinResult).size(), 1u);
  EXPECT_EQ(late.EventsOf(kPeerEventJoinResult)[0]->m_value, kConnectionLimit);
  // The three entries are 202, 101 and 303: neither the refused late nor other has found its way
  // into the host's graph.
  EXPECT_EQ(host.Router().GetGraph().size(), 3u);
  EXPECT_EQ(a.Router().GetHostNode(), 202u);
  EXPECT_EQ(a.Router().FindNode(606), nullptr);
  EXPECT_EQ(LinksOf(a), (Pairs{{101, 202}, {202, 303}}));
  const auto linked = a.EventsOf(kPeerEventMeshConnectionResult);
  ASSERT_EQ(linked.size(), 1u) << "the owner hears of the link and decides";
  EXPECT_EQ(linked[0]->m_node, 606u);
}

TEST_F(PeerTest, APeerThatDidNotStartDoesNothing) {
  PeerEventQueue queue;
  PeerEvent kept;
  // An event placed beforehand shows whether Update clears or fills the owner's queue when the
  // peer is not running; the size has to stay 1.
  kept.m_kind = kPeerEventCriticalSituation;
  queue.push_back(kept);
  Peer bare(0);
  // Start fails for two separate reasons, first because Init has not run and then, after Init,
  // because of node 0. Update and Connect must cope with both stages.
  EXPECT_FALSE(bare.Start(8, Peer::kDefaultPort, 1, u"x")) << "no transport before Init";
  bare.Update(queue);
  EXPECT_EQ(bare.Connect(UGNetAddress(0, 0x0100007F, 0x1234)), 0);
  PeerConfig config;
  ASSERT_TRUE(bare.Init(config));
  EXPECT_FALSE(bare.Start(8, Peer::kDefaultPort, 0, u"x")) << "node 0 is no node";
  bare.Update(queue);
  EXPECT_EQ(queue.size(), 1u) << "the owner's queue is left alone";
  EXPECT_FALSE(bare.IsRunning());
  // Shutting down works without a successful Start and leaves no transport behind.
  bare.Shutdown();
  EXPECT_EQ(bare.GetTransport(), nullptr);
}

}  // namespace
}  // namespace NET::test
