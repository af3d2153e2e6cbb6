// The negotiation records' rules, driven by hand in a lone member's mesh (its sends find no
// connection): whose turn it is, answers out of turn, endings, and a flood of requests.
#include <gtest/gtest.h>

#include <vector>

#include "MeshTestSupport.h"
#include "net/BitStream.h"

namespace NET {
namespace {

// A resolver that never resolves.
struct Offline : INATAddressResolver {
  // The same 55 goes out through the parameter and as the result, so a record holding 55 has taken
  // its token from this resolver.
  KIV::uint32 NewToken(KIV::uint32& token) override { return token = 55; }
  // Answering kNotYet keeps a record in kResolving across ticks, which lets a test look at the
  // queue while the oldest record is held up.
  KIV::int32 Resolve(NegotiationRecord*, KIV::uint32, bool, UGNetAddress&) override { return kNotYet; }
  void NegotiationEnded(KIV::uint32 token) override { ended.push_back(token); }
  bool GetOwnAddress(UGNetAddress&) override { return false; }

  // Tokens in the order the mesh reported them; 0 stands here for a negotiation that had none.
  std::vector<KIV::uint32> ended;
};

// Member 1 belongs to a mesh whose host is node 9. Records are made by feeding messages in through
// Receive and are moved on by Tick, so each step of a negotiation can be checked by itself.
class PeerMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_member.peer.SetAddressResolver(&m_resolver);
    m_mesh.Router().SetHostNode(9);
    m_mesh.Router().AddNode(9, "");
  }
  // The message is written out and read back, so its serialisation is exercised too. Without the
  // rewind HandleMessage would start reading at the end of the stream. The sender travels beside
  // the message, and false means the mesh dropped it.
  bool Receive(const MsgNegotiateResponse& message, KIV::uint64 sender) {
    BitStream stream;
    message.Write(stream);
    stream.SetPosition(0);
    return m_mesh.HandleMessage(kMsgNegotiateResponse, stream, sender);
  }
  // The index is a place in the queue and not an identity: once Tick prunes the front record,
  // index 0 means the next one.
  NegotiationRecord::EState State(size_t index) const { return m_mesh.Records()[index]->m_state; }
  Offline m_resolver;  // outlives the member's mesh
  test::Member m_member{1};
  // Bound to the peer inside m_member, so it has to be declared after it.
  PeerMesh& m_mesh = m_member.peer.GetMesh();
};

TEST_F(PeerMeshTest, OnlyTheOldestRecordLeavesItsTurnAndAnswersGoToTheOldest) {
  MsgNegotiateResponse request(kNegotiateRequest);
  request.m_token = 31;
  // The three requests make the queue 5, 6, 5. Both the turn order and the choice between the two
  // records of node 5 depend on that arrangement.
  ASSERT_TRUE(Receive(request, 5));
  ASSERT_TRUE(Receive(request, 6));
  ASSERT_TRUE(Receive(request, 5)) << "a second record for the same node";
  ASSERT_EQ(m_mesh.Records().size(), 3u);
  EXPECT_EQ(m_mesh.Records()[0]->m_token, 31u) << "the request's token";
  EXPECT_TRUE(m_mesh.Records()[0]->m_responder);
  m_mesh.Tick();
  EXPECT_EQ(State(0), NegotiationRecord::kAccepting);
  EXPECT_EQ(State(1), NegotiationRecord::kWaitingTurn) << "a later record waits";
  m_mesh.Tick();  // accept sent
  EXPECT_EQ(State(0), NegotiationRecord::kResolving);
  EXPECT_EQ(State(1), NegotiationRecord::kWaitingTurn) << "the oldest is still there, resolving";
  // An accept for a record that is not waiting for one fails it; it goes to the oldest of node 5.
  ASSERT_TRUE(Receive(MsgNegotiateResponse(kNegotiateAccept), 5));
  EXPECT_EQ(State(0), NegotiationRecord::kFailed);
  EXPECT_EQ(State(2), NegotiationRecord::kWaitingTurn);
  // A single tick removes the failed record and also gives the next one its turn, so node 6 is
  // already accepting when the tick returns.
  m_mesh.Tick();  // pruned: node 6's record is the oldest now
  ASSERT_EQ(m_mesh.Records().size(), 2u);
  EXPECT_EQ(m_mesh.Records()[0]->m_node, 6u);
  EXPECT_EQ(State(0), NegotiationRecord::kAccepting);
  EXPECT_FALSE(Receive(MsgNegotiateResponse(kNegotiateCancel), 7)) << "no negotiation with 7: dropped";
}

TEST_F(PeerMeshTest, ARecordConnectingHoldsTheQueueAndEndsItsNegotiationWhenItLeaves) {
  MsgNegotiateResponse direct(kNegotiateRequest);
  direct.m_hasAddress = true;
  direct.m_token = 77;
  direct.m_address = UGNetAddress(0, 0x0100007F, 0x1234);
  ASSERT_TRUE(Receive(direct, 5));
  // There has been no Tick yet: a request with an address starts connecting while it is being
  // handled and skips the accepting and resolving states.
  EXPECT_EQ(State(0), NegotiationRecord::kConnecting) << "the request carried an address";
  const UGNetConnection* connecting = m_member.Transport().FindById(5);
  ASSERT_NE(connecting, nullptr) << "the record's node with the message's address";
  EXPECT_EQ(connecting->State(), UGNetConnection::kConnecting);
  EXPECT_EQ(connecting->Address().m_address, 0x0100007Fu);
  EXPECT_EQ(connecting->Address().m_port, 0x1234);
  ASSERT_TRUE(Receive(MsgNegotiateResponse(kNegotiateRequest), 6));
  m_mesh.Tick();
  EXPECT_EQ(State(1), NegotiationRecord::kWaitingTurn) << "the oldest is connecting: nobody else's turn";
  // A responder whose connection fails does nothing; the node's result finishes it.
  m_mesh.OnConnectionResult(5, false);
  EXPECT_EQ(State(0), NegotiationRecord::kConnecting);
  EXPECT_TRUE(m_resolver.ended.empty());
  // Success is what finishes the record, and the resolver is told at that moment, before any tick
  // prunes it. The token reported is 0 although the message carried 77.
  m_mesh.OnConnectionResult(5, true);
  EXPECT_EQ(State(0), NegotiationRecord::kFinished);
  EXPECT_EQ(m_resolver.ended, (std::vector<KIV::uint32>{0})) << "a request with an address has no token";
  m_mesh.Tick();
  ASSERT_EQ(m_mesh.Records().size(), 1u);
  EXPECT_EQ(State(0), NegotiationRecord::kAccepting);
  // A reset drops what is left, telling the resolver of a connecting one.
  ASSERT_TRUE(Receive(direct, 8));
  // At this point node 6 is accepting and node 8 is connecting. The count goes from 1 to 2, so the
  // reset reports node 8's record and not the one that had only begun accepting.
  m_mesh.Reset();
  EXPECT_FALSE(m_mesh.HasPendingNegotiations());
  EXPECT_EQ(m_resolver.ended.size(), 2u);
  EXPECT_TRUE(m_mesh.Router().GetGraph().empty());
}

TEST_F(PeerMeshTest, ANewTokenSwapsTheRolesAndANodeLeavingFinishesItsRecord) {
  m_mesh.Router().AddNode(5, "");
  // The router knows nodes 5 and 9. Node 9 is the host, which leaves one record to open.
  m_mesh.OpenNegotiations();
  ASSERT_EQ(m_mesh.Records().size(), 1u) << "none with the host";
  EXPECT_EQ(m_mesh.Records()[0]->m_node, 5u);
  m_mesh.Tick();
  EXPECT_EQ(State(0), NegotiationRecord::kAwaitingAccept);
  EXPECT_EQ(m_mesh.Records()[0]->m_token, 55u) << "the resolver's token";
  EXPECT_FALSE(m_mesh.Records()[0]->IsConnectingSide()) << "the initiator waits";
  MsgNegotiateResponse token(kNegotiateNewToken);
  token.m_token = 91;
  ASSERT_TRUE(Receive(token, 5));
  EXPECT_EQ(State(0), NegotiationRecord::kResolving);
  EXPECT_EQ(m_mesh.Records()[0]->m_token, 91u);
  EXPECT_TRUE(m_mesh.Records()[0]->IsConnectingSide()) << "swapped: the initiator connects";
  // Removal marks the record finished but leaves it in the queue, which is why State(0) can still
  // be read; pruning is left to Tick.
  m_mesh.RemoveNode(5);
  EXPECT_EQ(State(0), NegotiationRecord::kFinished);
  EXPECT_EQ(m_mesh.Router().FindNode(5), nullptr);
}

TEST_F(PeerMeshTest, AFloodOfRequestsIsBounded) {
  // Results are ignored because requests past the limit may be refused. What counts is that 600
  // requests leave exactly kMaxRecords records.
  for (int i = 0; i < 600; ++i) Receive(MsgNegotiateResponse(kNegotiateRequest), 5);
  EXPECT_EQ(m_mesh.Records().size(), PeerMesh::kMaxRecords);
}

}  // namespace
}  // namespace NET
