// The mesh's control messages and join payloads: their bytes on the wire, round trips, and what a
// damaged or hostile message gets.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/LogContext.h"
#include "net/tests/LogCapture.h"
#include "net/BitStream.h"
#include "net/mesh/JoinPayload.h"
#include "net/mesh/P2PMessage.h"

namespace NET {
namespace {

using Bytes = std::vector<KIV::uint8>;

// Ids go out least significant byte first, built by shifting so the result does not depend on the
// machine's byte order. Node(42) is 42 followed by seven zeros.
Bytes Node(KIV::uint64 id) {
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<KIV::uint8>(id >> (8 * i)));
  return out;
}

Bytes Word(KIV::uint32 value) {  // UInt32: least significant byte first
  return {static_cast<KIV::uint8>(value), static_cast<KIV::uint8>(value >> 8), static_cast<KIV::uint8>(value >> 16),
          static_cast<KIV::uint8>(value >> 24)};
}

// The float's bit pattern is taken unchanged, so NaN and infinity can be put into a message as
// easily as ordinary values. 0.5f has the pattern 0x3F000000 and becomes the bytes 0, 0, 0, 0x3F.
Bytes Real(float value) { return Word(std::bit_cast<KIV::uint32>(value)); }

// Joins the pieces in the order given. In these calls a braced {32} is one byte of value 32 and
// {2, 0} is two bytes, while Bytes(8, 0) in round brackets is eight zeros; swapping the bracket
// style changes the expected message.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Copies whole bytes, so a stream that ends inside a byte brings that last, partly filled byte
// along: 70 bits give 9 bytes.
Bytes Written(const BitStream& stream) { return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength()); }

// Prints the mesh log while it lives and hands back what was printed.
struct MeshLogCapture : NetTests::LogCapture {
  MeshLogCapture() : LogCapture("/LIBS/NETWORK/MESH") {}
};

MsgGraphRefresh TwoLinkRefresh() {
  MsgGraphRefresh message;
  message.m_sender = 0x1122334455667788ull;
  // In order: the node, bytes sent, bytes received, datagrams sent, datagrams received. The node
  // repeats the sender because the wire has a single id for both, and the reader fills both
  // members from it.
  message.m_statistics = {message.m_sender, 1000, 2000, 30, 40};
  // Listed out of order: the wire carries them in ascending neighbour order.
  message.m_links[9] = MeshLinkMetrics{12.5f, 0.25f, 777};
  // The members are latency, loss and traffic, written in that order after the neighbour's id, so
  // each link takes 20 bytes.
  message.m_links[5] = MeshLinkMetrics{500.0f, 0.5f, 0};
  return message;
}

MsgEdgeList Triangle() {
  MsgEdgeList list;
  // Pairs refer to positions in this list, not to ids: Pair(1, 2) joins node 7 to node
  // 0x0102030405060708. A position takes one byte, so the whole list is 3 bytes of id and counts,
  // 24 of nodes and 6 of pairs.
  list.m_nodes = {3, 7, 0x0102030405060708ull};
  list.m_pairs = {MsgEdgeList::Pair(0, 1), MsgEdgeList::Pair(1, 2), MsgEdgeList::Pair(0, 2)};
  return list;
}

MsgNegotiateResponse Negotiation() {
  MsgNegotiateResponse message(kNegotiateRequest);
  message.m_token = 0xA1B2C3D4u;
  message.m_hasAddress = true;
  // Address and port are handed over already in network order. 0xC0A80102 appears on the wire as
  // 192, 168, 1, 2, and 33766, which is 0x83E6, as 0x83, 0xE6.
  message.m_address = UGNetAddress(0x0A0B0C0D0E0F1011ull, htonl(0xC0A80102), htons(33766));
  return message;
}

// The messages come from factories instead of being stored, so that each run of a case, including
// each bit offset, starts with a fresh object and cannot pass on values left by an earlier read.
struct WireCase {
  const char* name;
  std::function<std::unique_ptr<P2PMessage>()> make;   // the message to write
  std::function<std::unique_ptr<P2PMessage>()> blank;  // one of the same type to read into
  Bytes wire;
  std::function<void(const P2PMessage& written, const P2PMessage& read)> same;
};

// Both the byte test and the bit offset test walk this table, so a new message type needs one
// entry to be covered by both. The expected bytes are spelled out by hand, starting with the
// message id.
std::vector<WireCase> WireCases() {
  return {
      {"new connection", [] { return std::make_unique<MsgNewConn>(0x0102030405060708ull, 42); },
       [] { return std::make_unique<MsgNewConn>(); }, Cat({{32}, Node(0x0102030405060708ull), Node(42)}),
       [](const P2PMessage& w, const P2PMessage& r) {
         EXPECT_EQ(static_cast<const MsgNewConn&>(r).m_first, static_cast<const MsgNewConn&>(w).m_first);
         EXPECT_EQ(static_cast<const MsgNewConn&>(r).m_second, static_cast<const MsgNewConn&>(w).m_second);
       }},
      {"deleted connection", [] { return std::make_unique<MsgDelConn>(7, 9); },
       [] { return std::make_unique<MsgDelConn>(); }, Cat({{33}, Node(7), Node(9)}),
       [](const P2PMessage&, const P2PMessage& r) {
         EXPECT_EQ(static_cast<const MsgDelConn&>(r).m_first, 7u);
         EXPECT_EQ(static_cast<const MsgDelConn&>(r).m_second, 9u);
       }},
      {"new node", [] { return std::make_unique<MsgNewNode>(0xFFFFFFFFFFFFFFFFull); },
       [] { return std::make_unique<MsgNewNode>(); }, Cat({{34}, Node(0xFFFFFFFFFFFFFFFFull)}),
       [](const P2PMessage&, const P2PMessage& r) {
         // With all 64 bits set, an id cut down to 32 bits on the way would show up here.
         EXPECT_EQ(static_cast<const MsgNewNode&>(r).m_node, 0xFFFFFFFFFFFFFFFFull);
       }},
      {"empty edge list", [] { return std::make_unique<MsgEdgeList>(); }, [] { return std::make_unique<MsgEdgeList>(); },
       Bytes{37, 0, 0},
       [](const P2PMessage&, const P2PMessage& r) {
         EXPECT_TRUE(static_cast<const MsgEdgeList&>(r).m_nodes.empty());
         EXPECT_TRUE(static_cast<const MsgEdgeList&>(r).m_pairs.empty());
       }},
      {"edge list", [] { return std::make_unique<MsgEdgeList>(Triangle()); },
       [] { return std::make_unique<MsgEdgeList>(); },
       Cat({{37, 3, 3}, Node(3), Node(7), Node(0x0102030405060708ull), {0, 1, 1, 2, 0, 2}}),
       [](const P2PMessage& w, const P2PMessage& r) {
         EXPECT_EQ(static_cast<const MsgEdgeList&>(r).m_nodes, static_cast<const MsgEdgeList&>(w).m_nodes);
         EXPECT_EQ(static_cast<const MsgEdgeList&>(r).m_pairs, static_cast<const MsgEdgeList&>(w).m_pairs);
       }},
      {"graph refresh without links",
       [] {
         auto message = std::make_unique<MsgGraphRefresh>();
         message->m_sender = 5;
         message->m_statistics = {5, 1, 2, 3, 4};
         return message;
       },
       [] { return std::make_unique<MsgGraphRefresh>(); },
       Cat({{36}, Node(5), Word(1), Word(2), Word(3), Word(4), {0}}),
       [](const P2PMessage&, const P2PMessage& r) {
         const auto& read = static_cast<const MsgGraphRefresh&>(r);
         EXPECT_EQ(read.m_sender, 5u);
         // The wire holds no separate id for the statistics, so this value has to be taken from
         // the sender.
         EXPECT_EQ(read.m_statistics.m_node, 5u);
         EXPECT_EQ(read.m_statistics.m_bytesSent, 1u);
         EXPECT_EQ(read.m_statistics.m_datagramsReceived, 4u);
         EXPECT_TRUE(read.m_links.empty());
       }},
      {"graph refresh", [] { return std::make_unique<MsgGraphRefresh>(TwoLinkRefresh()); },
       [] { return std::make_unique<MsgGraphRefresh>(); },
       Cat({{36}, Node(0x1122334455667788ull), Word(1000), Word(2000), Word(30), Word(40), {2},
            Node(5), Real(500.0f), Real(0.5f), Word(0),
            Node(9), Real(12.5f), Real(0.25f), Word(777)}),
       [](const P2PMessage&, const P2PMessage& r) {
         const auto& read = static_cast<const MsgGraphRefresh&>(r);
         EXPECT_EQ(read.m_statistics.m_bytesReceived, 2000u);
         EXPECT_EQ(read.m_statistics.m_datagramsSent, 30u);
         ASSERT_EQ(read.m_links.size(), 2u);
         EXPECT_EQ(read.m_links.at(9).m_latency, 12.5f);
         EXPECT_EQ(read.m_links.at(9).m_loss, 0.25f);
         EXPECT_EQ(read.m_links.at(9).m_traffic, 777u);
         EXPECT_EQ(read.m_links.at(5).m_latency, 500.0f);
       }},
      {"negotiation with an address", [] { return std::make_unique<MsgNegotiateResponse>(Negotiation()); },
       [] { return std::make_unique<MsgNegotiateResponse>(); },
       // has-address travels before the address; port and IPv4 address in network order.
       Cat({{43, 0}, {0xD4, 0xC3, 0xB2, 0xA1}, {1}, Bytes(8, 0), Node(0x0A0B0C0D0E0F1011ull), {2, 0},
            {0x83, 0xE6}, {192, 168, 1, 2}, Bytes(8, 0)}),
       [](const P2PMessage&, const P2PMessage& r) {
         const auto& read = static_cast<const MsgNegotiateResponse&>(r);
         EXPECT_EQ(read.m_code, kNegotiateRequest);
         EXPECT_EQ(read.m_token, 0xA1B2C3D4u);
         EXPECT_TRUE(read.m_hasAddress);
         EXPECT_EQ(read.m_address.m_id, 0x0A0B0C0D0E0F1011ull);
         // GetPort answers in host order, whereas m_address keeps network order and needs ntohl
         // before it is compared.
         EXPECT_EQ(read.m_address.GetPort(), 33766);
         EXPECT_EQ(ntohl(read.m_address.m_address), 0xC0A80102u);
       }},
      {"cancel as built for sending", [] { return std::make_unique<MsgNegotiateResponse>(kNegotiateCancel); },
       [] { return std::make_unique<MsgNegotiateResponse>(); },
       Cat({{43, 3}, Bytes(4, 0), {0}, Bytes(16, 0), {2, 0}, Bytes(14, 0)}),
       [](const P2PMessage&, const P2PMessage& r) {
         const auto& read = static_cast<const MsgNegotiateResponse&>(r);
         EXPECT_EQ(read.m_code, kNegotiateCancel);
         EXPECT_EQ(read.m_token, 0u);
         EXPECT_FALSE(read.m_hasAddress);
         // Without an address the address block is still sent, zeroed except for its family, so
         // this message has the same 39 bytes as the one that carries an address.
         EXPECT_EQ(read.m_address.m_id, 0u);
       }},
  };
}

TEST(MeshMessageTest, EveryMessageHasItsBytesAndReadsBack) {
  for (const WireCase& k : WireCases()) {
    SCOPED_TRACE(k.name);
    const std::unique_ptr<P2PMessage> written = k.make();
    BitStream stream;
    ASSERT_TRUE(written->Write(stream));
    // Checked against the table's bytes, so a layout change made alike in Write and Read still
    // fails, although the round trip would succeed.
    EXPECT_EQ(Written(stream), k.wire);
    EXPECT_EQ(stream.GetLength(), k.wire.size() * 8) << "whole bytes, nothing after";
    // The reader gets the table's bytes and not the stream just written, which ties Read to the
    // wire format by itself.
    const BitStream in = BitStream::BitStreamOnBuffer(k.wire.data(), static_cast<KIV::uint32>(k.wire.size()));
    const std::unique_ptr<P2PMessage> read = k.blank();
    ASSERT_TRUE(read->Read(in));
    EXPECT_EQ(in.GetRemainingBits(), 0u) << "the reader takes the whole message";
    k.same(*written, *read);
  }
}

TEST(MeshMessageTest, MessagesReadBackAtAnyBitOffset) {
  // A host's edge list follows 33 bits of join reply: messages are not byte-aligned on the wire.
  for (const WireCase& k : WireCases()) {
    for (KIV::uint32 lead : {1u, 3u, 7u}) {
      SCOPED_TRACE(std::string(k.name) + " after " + std::to_string(lead) + " bits");
      const std::unique_ptr<P2PMessage> written = k.make();
      BitStream stream;
      // The filler pushes the message off the byte boundary, so each of its bytes straddles two
      // bytes of the stream.
      stream.WriteUIntBits(0x55, lead);
      ASSERT_TRUE(written->Write(stream));
      // With a bit left behind the message, a reader that insists on the stream ending there, or
      // that runs on to its end, is noticed.
      stream.WriteBit(true);  // something after it
      // Positions count bits. The same stream is read back, starting just behind the filler.
      ASSERT_TRUE(stream.SetPosition(lead));
      const std::unique_ptr<P2PMessage> read = k.blank();
      ASSERT_TRUE(read->Read(stream));
      // The reader must stop exactly at the end of its message so that the next one can follow. A
      // new connection of 17 bytes after 3 bits ends at 3 + 136 = 139.
      EXPECT_EQ(stream.GetPosition(), lead + k.wire.size() * 8);
      k.same(*written, *read);
    }
  }
}

TEST(MeshMessageTest, TheMeshRangeOwnsUnusedValuesToo) {
  EXPECT_FALSE(IsMeshMessageId(31));
  EXPECT_FALSE(IsMeshMessageId(45));
  for (KIV::uint8 id = 32; id <= 44; ++id) {
    EXPECT_TRUE(IsMeshMessageId(id)) << int(id);
    // The remaining values, 35, 38 to 42 and 44, belong to the mesh range without standing for a
    // known message, so the two checks must disagree on them.
    const bool used = id == 32 || id == 33 || id == 34 || id == 36 || id == 37 || id == 43;
    EXPECT_EQ(IsKnownMeshMessageId(id), used) << int(id);
  }
}

TEST(MeshMessageTest, HasAddressIsOnlyTheValueOne) {
  // A has-address byte of 2 does not get the message refused; it is read as no address, and the
  // other fields are still taken.
  Bytes wire = Cat({{43, 1}, Bytes(4, 0), {2}, Bytes(16, 0), {2, 0}, Bytes(14, 0)});
  MsgNegotiateResponse read;
  ASSERT_TRUE(read.Read(BitStream::BitStreamOnBuffer(wire.data(), static_cast<KIV::uint32>(wire.size()))));
  EXPECT_FALSE(read.m_hasAddress);
  EXPECT_EQ(read.m_code, kNegotiateAccept);
}

TEST(MeshMessageTest, ListsTooLongForTheirCountsAreNotSent) {
  MsgEdgeList list;
  // Counts travel in one byte, so 255 is the largest list that can be announced and 256 is the
  // first that cannot.
  for (KIV::uint64 id = 1; id <= 256; ++id) list.m_nodes.push_back(id);
  // 256 nodes would need 3 + 2048 = 2051 bytes, which fit in 4096. The refusal below therefore
  // comes from the count and not from lack of room.
  BitStream stream = BitStream::BitStreamSized(4096);  // past the inline buffer's 1024 bytes
  {
    MeshLogCapture log;
    EXPECT_FALSE(list.Write(stream));
    EXPECT_NE(log.Stop().find("256 nodes and 0 pairs do not fit"), std::string::npos);
  }
  // The count has to be checked before the id byte is written; otherwise the caller would be left
  // with the start of a message in its stream.
  EXPECT_EQ(stream.GetLength(), 0u) << "nothing of it is written";
  list.m_nodes.pop_back();
  EXPECT_TRUE(list.Write(stream)) << "255 fit";
  EXPECT_EQ(stream.GetByteLength(), 3u + 255 * 8);

  MsgGraphRefresh refresh;
  refresh.m_sender = 1;
  // Ids 2 to 257 make 256 links, and starting at 2 keeps the sender, node 1, out of its own
  // neighbours.
  for (KIV::uint64 id = 2; id <= 257; ++id) refresh.m_links[id] = MeshLinkMetrics{};
  BitStream other;
  EXPECT_FALSE(refresh.Write(other));
  EXPECT_EQ(other.GetLength(), 0u);

  MsgNegotiateResponse negotiation(4);
  EXPECT_FALSE(negotiation.Write(other)) << "no such step";

  // The size is in bytes. A connection message needs 1 for its id and 8 for each of its two nodes.
  BitStream small = BitStream::BitStreamSized(10);
  EXPECT_FALSE(MsgNewConn(1, 2).Write(small)) << "17 bytes do not fit 10";
}

// The logged text is a fragment looked for anywhere in the captured output. It ties each refusal
// to its reason, so a message turned down for some other reason fails the test.
struct RefusalCase {
  const char* name;
  std::function<std::unique_ptr<P2PMessage>()> blank;
  Bytes wire;
  const char* logged;
};

TEST(MeshMessageTest, DamagedAndHostileMessagesAreRefused) {
  const auto conn = [] { return std::make_unique<MsgNewConn>(); };
  const auto node = [] { return std::make_unique<MsgNewNode>(); };
  const auto edges = [] { return std::make_unique<MsgEdgeList>(); };
  const auto refresh = [] { return std::make_unique<MsgGraphRefresh>(); };
  const auto negotiate = [] { return std::make_unique<MsgNegotiateResponse>(); };
  const Bytes stats = Cat({Word(1), Word(2), Word(3), Word(4)});
  // This is a link without its neighbour id, which each case puts in front, so the same valid
  // metrics serve links that are wrong only in where they lead.
  const Bytes goodLink = Cat({Real(10.0f), Real(0.5f), Word(0)});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Announced counts are held against the bytes present: 3 nodes need 24 bytes where 16 follow,
  // and 2 links need 40 where 20 follow. Pair positions start at 0, so position 2 is already past
  // a list of 2 nodes. A short negotiation has 38 bytes, one fewer than the full 39.
  const std::vector<RefusalCase> cases = {
      {"empty", conn, {}, "the message is empty"},
      {"connection cut short", conn, Cat({{32}, Node(1), {2, 0, 0}}), "ends before its fields"},
      {"connection to node 0", conn, Cat({{32}, Node(1), Node(0)}), "node 0 is no node"},
      {"connection to itself", conn, Cat({{33}, Node(6), Node(6)}), "node 6 is linked to itself"},
      {"new node 0", node, Cat({{34}, Node(0)}), "node 0 is no node"},
      {"new node cut short", node, Bytes{34, 1, 2}, "ends before its fields"},
      {"edge list without counts", edges, Bytes{37, 2}, "ends before its fields"},
      {"edge list counting past its end", edges, Cat({{37, 3, 0}, Node(1), Node(2)}), "3 nodes and 0 pairs announced"},
      {"edge list of 255 nodes in 19 bytes", edges, Cat({{37, 255, 255}, Node(1), Node(2)}), "255 nodes and 255 pairs"},
      {"edge list with node 0", edges, Cat({{37, 2, 0}, Node(1), Node(0)}), "entry 1 is node 0"},
      {"edge list with a node twice", edges, Cat({{37, 2, 0}, Node(4), Node(4)}), "node 4 is listed twice"},
      {"edge to an unlisted node", edges, Cat({{37, 2, 1}, Node(1), Node(2), {0, 2}}), "names a node past the 2 listed"},
      {"edge from a node to itself", edges, Cat({{37, 2, 1}, Node(1), Node(2), {1, 1}}), "links node 2 to itself"},
      {"refresh cut short", refresh, Cat({{36}, Node(5), Word(1)}), "ends before its fields"},
      {"refresh counting past its end", refresh, Cat({{36}, Node(5), stats, {2}, Node(6), goodLink}),
       "2 links announced"},
      {"refresh from node 0", refresh, Cat({{36}, Node(0), stats, {0}}), "node 0 is no sender"},
      {"refresh link to node 0", refresh, Cat({{36}, Node(5), stats, {1}, Node(0), goodLink}), "leads to node 0"},
      {"refresh link to its sender", refresh, Cat({{36}, Node(5), stats, {1}, Node(5), goodLink}), "leads to itself"},
      {"refresh with a neighbour twice", refresh,
       Cat({{36}, Node(5), stats, {2}, Node(6), goodLink, Node(6), goodLink}), "neighbour 6 is listed twice"},
      {"refresh latency not a number", refresh, Cat({{36}, Node(5), stats, {1}, Node(6), Real(nan), Real(0), Word(0)}),
       "has latency nan"},
      {"refresh latency infinite", refresh, Cat({{36}, Node(5), stats, {1}, Node(6), Real(inf), Real(0), Word(0)}),
       "has latency inf"},
      {"refresh loss negative", refresh, Cat({{36}, Node(5), stats, {1}, Node(6), Real(1), Real(-2), Word(0)}),
       "and loss -2"},
      {"negotiation cut short", negotiate, Cat({{43, 0}, Bytes(36, 0)}), "ends before its fields"},
      {"negotiation step 4", negotiate, Cat({{43, 4}, Bytes(4, 0), {0}, Bytes(16, 0), {2, 0}, Bytes(14, 0)}),
       "4 is no negotiation step"},
      {"negotiation of another address family", negotiate,
       Cat({{43, 1}, Bytes(4, 0), {1}, Bytes(16, 0), {10, 0}, Bytes(14, 0)}), "address family 10 is not IPv4"},
  };
  for (const RefusalCase& k : cases) {
    SCOPED_TRACE(k.name);
    const std::unique_ptr<P2PMessage> message = k.blank();
    // A new capture for each case keeps the log of an earlier refusal from satisfying this one.
    MeshLogCapture log;
    // In the empty case the length is 0 and the vector's data pointer may be null, so Read has to
    // look at the length first.
    EXPECT_FALSE(message->Read(BitStream::BitStreamOnBuffer(k.wire.data(), static_cast<KIV::uint32>(k.wire.size()))));
    EXPECT_NE(log.Stop().find(k.logged), std::string::npos) << "logged: " << log.Stop();
  }
}

TEST(MeshMessageTest, ARefusedListKeepsNothingOfIt) {
  // The list starts out filled, so the checks below cover both its old contents and whatever was
  // read before the refusal.
  MsgEdgeList list = Triangle();
  // The nodes and the first pair are valid; only the last pair is wrong, naming position 9 of 2
  // nodes. The refusal thus comes after most of the list has been read.
  const Bytes wire = Cat({{37, 2, 2}, Node(1), Node(2), {0, 1, 0, 9}});
  EXPECT_FALSE(list.Read(BitStream::BitStreamOnBuffer(wire.data(), static_cast<KIV::uint32>(wire.size()))));
  EXPECT_TRUE(list.m_nodes.empty());
  EXPECT_TRUE(list.m_pairs.empty());
  MsgGraphRefresh refresh = TwoLinkRefresh();
  // The one link leads back to the sender, node 5, which is found out only after the sender and
  // the statistics have been read. The sender must go back to 0, a value that Read refuses as a
  // sender.
  const Bytes bad = Cat({{36}, Node(5), Word(1), Word(2), Word(3), Word(4), {1}, Node(5), Bytes(12, 0)});
  EXPECT_FALSE(refresh.Read(BitStream::BitStreamOnBuffer(bad.data(), static_cast<KIV::uint32>(bad.size()))));
  EXPECT_EQ(refresh.m_sender, 0u);
  EXPECT_TRUE(refresh.m_links.empty());
}

// Takes the width before the value, the reverse of WriteUIntBits.
void OwnerData(BitStream& data, KIV::uint32 bits, KIV::uint32 value) { data.WriteUIntBits(value, bits); }

TEST(MeshJoinTest, RequestCarriesTheMeshPartThenTheOwnersBits) {
  JoinRequest request;
  request.m_protocol = 0x00C0FFEE;
  request.m_features = 0x80000005u;
  request.m_isHost = true;
  BitStream owner;
  OwnerData(owner, 5, 0x15);  // 10101
  BitStream stream;
  ASSERT_TRUE(request.Write(stream, &owner));
  EXPECT_EQ(stream.GetLength(), 32u + 32 + 1 + 5);
  const Bytes wire = Written(stream);
  ASSERT_EQ(wire.size(), 9u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 8), Cat({Word(0x00C0FFEE), {0x05, 0x00, 0x00, 0x80}}));
  // Bits fill a byte from its top: 1, then 10101, then 00 make 11010100, which is 0xD4.
  EXPECT_EQ(wire[8], 0xD4) << "the host bit, then the owner's 10101, then clear bits";

  JoinRequest read;
  const BitStream in = BitStream::BitStreamOnBuffer(wire.data(), static_cast<KIV::uint32>(wire.size()));
  ASSERT_TRUE(read.Read(in));
  EXPECT_EQ(read.m_protocol, 0x00C0FFEEu);
  EXPECT_EQ(read.m_features, 0x80000005u);
  EXPECT_TRUE(read.m_isHost);
  // Read must consume exactly 65 bits. The owner's data has no length or marker in front of it, so
  // one bit more or less would shift its value.
  EXPECT_EQ(in.ReadUIntBits(5), 0x15u) << "left at the owner's data";

  BitStream plain;
  request.m_isHost = false;
  // Without owner data the request ends after the two words and the host bit, and it is still
  // valid.
  ASSERT_TRUE(request.Write(plain, nullptr));
  EXPECT_EQ(plain.GetLength(), 65u);

  // Eight bytes are 64 bits, one short of the 65 that the mesh part needs.
  const Bytes tooShort = {1, 2, 3, 4, 5, 6, 7, 8};
  MeshLogCapture log;
  EXPECT_FALSE(read.Read(BitStream::BitStreamOnBuffer(tooShort.data(), 8)));
  EXPECT_NE(log.Stop().find("64 bits are too few"), std::string::npos);
}

TEST(MeshJoinTest, TheHostAdmitsOnlyItsProtocolAndFeatures) {
  struct Case {
    KIV::uint32 protocol, features;  // of the requester
    KIV::uint32 hostMask;
    EJoinResult result;
  };
  // Each bit of the host's mask must be set in the requester's features, and extra features do no
  // harm: 0xFF passes a mask of 0, but 0x2 against 0x3 lacks bit 0. The protocol is compared
  // first, so the last case reports the wrong protocol although its feature is lacking too.
  for (const Case& k : {Case{7, 0, 0, kJoinAccepted}, Case{7, 0xFF, 0, kJoinAccepted}, Case{7, 0x3, 0x1, kJoinAccepted},
                        Case{7, 0x2, 0x3, kJoinMissingFeature}, Case{8, 0x3, 0x3, kJoinWrongProtocol},
                        Case{8, 0, 0x1, kJoinWrongProtocol}}) {
    JoinRequest request;
    request.m_protocol = k.protocol;
    request.m_features = k.features;
    EXPECT_EQ(request.Admission(7, k.hostMask), k.result) << k.protocol << " " << k.features << " " << k.hostMask;
  }
}

TEST(MeshJoinTest, ReplyCarriesTheGraphOnlyFromAnAcceptingHost) {
  const MsgEdgeList graph = Triangle();
  BitStream owner;
  OwnerData(owner, 12, 0xABC);
  struct Case {
    const char* name;
    bool host;
    bool accepted;
    KIV::uint32 bits;  // of the whole reply
  };
  // 33 bytes, or 264 bits: the id and two counts, three 8-byte nodes and three 2-byte pairs. An
  // accepting host's reply is then 33 + 264 + 12 = 309 bits.
  const KIV::uint32 listBits = (3 + 3 * 8 + 3 * 2) * 8;
  for (const Case& k : {Case{"accepting host", true, true, 33 + listBits + 12}, Case{"refusing host", true, false, 33 + 12},
                        Case{"member", false, true, 33}}) {
    SCOPED_TRACE(k.name);
    JoinReply reply;
    reply.m_protocol = 99;
    reply.m_isHost = k.host;
    BitStream stream;
    // A null graph marks a refusal, yet the owner's bits still go out. The member case passes both
    // graph and owner data, and neither may be written, which leaves the 33 bits of protocol and
    // host flag.
    ASSERT_TRUE(reply.Write(stream, k.accepted ? &graph : nullptr, &owner));
    EXPECT_EQ(stream.GetLength(), k.bits);
    ASSERT_TRUE(stream.SetPosition(0));
    JoinReply read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(read.m_protocol, 99u);
    EXPECT_EQ(read.m_isHost, k.host);
    // The reply's own fields are the same whether the host accepts or refuses, so the reader has
    // to know the outcome before it tries to read a graph. Here the case supplies it.
    if (k.host && k.accepted) {
      MsgEdgeList list;
      ASSERT_TRUE(list.Read(stream));
      EXPECT_EQ(list.m_nodes, graph.m_nodes);
      EXPECT_EQ(list.m_pairs, graph.m_pairs);
    }
    if (k.host) {
      // This value comes out right only if the reads before it stopped at the correct bit, after
      // the graph when accepted and directly after the 33 bits when refused.
      EXPECT_EQ(stream.ReadUIntBits(12), 0xABCu) << "the owner's data last";
    }
  }
}

}  // namespace
}  // namespace NET
