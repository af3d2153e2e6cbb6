// The datagram frame, packet headers and their checks on receipt.
#include <gtest/gtest.h>

#include <cstring>

#include "TransportTestSupport.h"
#include "net/transport/NetPacket.h"

namespace NET::test {
namespace {

// Builds a datagram of packets the way the connection does (reliable-channel payloads after the
// header section) and frames it.
struct DatagramBuilder {
  // Holds the packet headers, and also the payloads of packets that are written whole. Tests may
  // change its bytes before Frame is called, and the checksum will then cover the change.
  std::vector<KIV::uint8> header;
  // Holds only the payloads split off from their headers, in the same order as those headers,
  // since nothing else ties the two together.
  std::vector<KIV::uint8> payloads;

  void Add(const NetPacket& packet, bool reliableChannel) {
    BitStream stream;
    // Only data and acknowledgement packets on a reliable channel are split. Any other packet
    // keeps its payload directly behind its header, inside the header section.
    if (reliableChannel && (packet.m_type == kPacketData || packet.m_type == kPacketAck)) {
      packet.WriteHeader(stream);
      payloads.insert(payloads.end(), packet.Payload(), packet.Payload() + packet.m_payloadLength);
    } else {
      packet.Write(stream);
    }
    header.insert(header.end(), stream.GetData(), stream.GetData() + stream.GetByteLength());
  }
  // The frame is a two-byte length with the low byte first, two fixed marker bytes, the header
  // section, the payloads and a four-byte checksum over all that precedes it. The length counts
  // the header section only. One unreliable "hello" has a section of 4 + 5 = 9 bytes and a frame
  // of 4 + 9 + 4 = 17.
  std::vector<KIV::uint8> Frame() const {
    std::vector<KIV::uint8> bytes;
    const KIV::uint32 h = static_cast<KIV::uint32>(header.size());
    bytes = {static_cast<KIV::uint8>(h), static_cast<KIV::uint8>(h >> 8), 0x47, 0x55};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), payloads.begin(), payloads.end());
    const KIV::uint32 sum = TransportChecksum(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<KIV::uint8>(sum >> (8 * i)));
    return bytes;
  }
};

// Replaces the last four bytes with a new checksum after a frame was changed on purpose. Without
// this the datagram would fail its checksum and vanish before the check under test is reached. The
// input has to be a complete frame of at least four bytes.
void Reseal(std::vector<KIV::uint8>& bytes) {
  bytes.resize(bytes.size() - 4);
  const KIV::uint32 sum = TransportChecksum(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<KIV::uint8>(sum >> (8 * i)));
}

NetPacket DataPacket(KIV::uint8 channel, KIV::uint16 sequence, const std::string& text) {
  NetPacket packet;
  packet.m_type = kPacketData;
  packet.m_channelIndex = channel;
  packet.m_sequence = sequence;
  // Callers pass temporary strings that are gone when the packet is written, so the packet needs
  // its own copy of the bytes.
  packet.SetPayload(reinterpret_cast<const KIV::uint8*>(text.data()), static_cast<KIV::uint32>(text.size()),
                    NetPacket::kCopy);
  return packet;
}

TEST(TransportChecksum, SumsBytesAsSignedValues) {
  const KIV::uint8 abc[] = {'a', 'b', 'c'};
  // The low half is the plain sum, 97 + 98 + 99 = 294 or 0x126. The high half adds up the running
  // sums, 97 + 195 + 294 = 586 or 0x24A.
  EXPECT_EQ(TransportChecksum(abc, 3), 0x024A0126u);
  const KIV::uint8 ff[] = {0xFF};
  // As a signed byte 0xFF is -1, which sets both halves to 0xFFFF. Unsigned arithmetic would give
  // 0x00FF00FF.
  EXPECT_EQ(TransportChecksum(ff, 1), 0xFFFFFFFFu);
  EXPECT_EQ(TransportChecksum(abc, 0), 0u);
}

TEST(TransportPacket, HeaderSizesAndFieldsSurviveTheWire) {
  struct Case {
    bool origin;
    bool destination;
    KIV::uint32 bytes;
  };
  // The base header is 4 bytes and each id that is present adds 8.
  for (const Case& c : {Case{false, false, 4}, Case{true, false, 12}, Case{true, true, 20}}) {
    NetPacket ack;
    ack.m_type = kPacketAck;
    ack.m_channelIndex = 5;
    ack.m_sequence = 2047;
    ack.m_hasOrigin = c.origin;
    // Set in every case, even without the origin flag, to show that the flag decides whether the
    // id is written. Without it the reader ends up with 0.
    ack.m_originId = 0x1122334455667788ull;
    ack.m_hasDestination = c.destination;
    ack.m_destinationId = 0x99;
    ack.m_relayMode = (c.origin || c.destination) ? kRelayRelayed : kRelayNone;
    BitStream stream;
    ASSERT_TRUE(ack.Write(stream));
    EXPECT_EQ(stream.GetByteLength(), c.bytes);
    EXPECT_EQ(ack.WireSize(), c.bytes);
    NetPacket back;
    stream.SetPosition(0);
    ASSERT_TRUE(back.ReadHeader(stream, c.bytes)) << c.bytes;
    EXPECT_EQ(back.m_type, kPacketAck);
    EXPECT_EQ(back.m_channelIndex, 5);
    EXPECT_EQ(back.m_sequence, 2047);
    // The hop count is never set here, so 3 is what a new packet starts with.
    EXPECT_EQ(back.m_hopCount, 3);
    EXPECT_EQ(back.m_relayMode, ack.m_relayMode);
    EXPECT_EQ(back.m_originId, c.origin ? 0x1122334455667788ull : 0);
  }
}

TEST(TransportPacket, RelayModesReadFromTheThreeBits) {
  struct Case {
    KIV::uint8 written;
    bool origin;
    bool destination;
    KIV::uint8 read;
  };
  // The mode is not stored as one number, since it shares three bits with the two id flags. That
  // is why kRelayOne with both ids present is read back as kRelayRelayed.
  const Case cases[] = {
      {kRelayNone, false, false, kRelayNone},     {kRelayOne, false, true, kRelayOne},
      {kRelayOne, true, false, kRelayOne},        {kRelayBroadcast, false, false, kRelayBroadcast},
      {kRelayRelayed, true, false, kRelayRelayed}, {kRelayOne, true, true, kRelayRelayed},  // never sent
  };
  for (const Case& c : cases) {
    NetPacket packet = DataPacket(0, 1, "");
    packet.m_relayMode = c.written;
    packet.m_hasOrigin = c.origin;
    packet.m_hasDestination = c.destination;
    BitStream stream;
    packet.Write(stream);
    NetPacket back;
    stream.SetPosition(0);
    ASSERT_TRUE(back.ReadHeader(stream, stream.GetByteLength()));
    EXPECT_EQ(back.m_relayMode, c.read) << int(c.written) << c.origin << c.destination;
  }
}

TEST(TransportPacket, FragmentsAreCheckedBeforeTheyAreCopied) {
  NetPacket whole;
  NetPacket first = DataPacket(1, 10, std::string(946, 'a'));
  first.m_fragment = true;
  first.m_fragmentCount = 2;
  first.m_fragmentIndex = 0;
  // The first fragment fixes the count of 2 that later ones have to match, and the message stays
  // open until the second arrives.
  ASSERT_EQ(whole.AddFragment(first), NetPacket::kFragmentAdded);
  struct Case {
    const char* what;
    KIV::uint8 count;
    KIV::uint8 index;
    size_t bytes;
  };
  const Case rejected[] = {
      {"count 0", 0, 0, 10},           {"index not below the count", 2, 2, 10},
      {"another count", 3, 1, 10},     {"last fragment over 946 bytes", 2, 1, 947},
      {"short fragment not the last", 3, 0, 10},
  };
  for (const Case& c : rejected) {
    NetPacket fragment = DataPacket(1, 11, std::string(c.bytes, 'b'));
    fragment.m_fragment = true;
    fragment.m_fragmentCount = c.count;
    fragment.m_fragmentIndex = c.index;
    // Each case works on a copy, so whatever a rejected fragment does to its target cannot reach
    // the next case or the message completed below.
    NetPacket target(whole);
    EXPECT_EQ(target.AddFragment(fragment), NetPacket::kFragmentRejected) << c.what;
  }
  NetPacket last = DataPacket(1, 11, std::string(67, 'b'));
  last.m_fragment = true;
  last.m_fragmentCount = 2;
  last.m_fragmentIndex = 1;
  ASSERT_EQ(whole.AddFragment(last), NetPacket::kMessageComplete);
  EXPECT_EQ(whole.m_payloadLength, 1013u);
  // The whole message keeps the sequence number of its first fragment, 10, and not that of the
  // last, 11.
  EXPECT_EQ(whole.m_sequence, 10);
  // Offset 945 is the last byte of the first fragment and 946 the first of the second, so "ab"
  // proves that the parts join without a gap or an overlap.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.Payload()) + 945, 2), "ab");
}

class FramingTest : public ManualClockTest {};

TEST_F(FramingTest, OnlyWellFramedDatagramsReachTheTransport) {
  Side side(101);
  struct Case {
    const char* what;
    std::vector<KIV::uint8> bytes;
    bool taken;
  };
  // The length in the first two bytes must not be 0, and the datagram must hold that many bytes
  // besides the 4-byte head. A length of 9 needs 13 bytes and gets 8, while a length of 2 needs 6
  // and has exactly that. The checksum plays no part at this stage, so the last frame is taken
  // without one.
  const Case cases[] = {
      {"length 0", {0, 0, 0x47, 0x55, 1, 2, 3, 4, 5, 6}, false},
      {"shorter than length + 4", {9, 0, 0x47, 0x55, 1, 2, 3, 4}, false},
      {"wrong magic", {2, 0, 0x55, 0x47, 1, 2}, false},
      {"three bytes", {1, 0, 0x47}, false},
      {"6-byte frame", {2, 0, 0x47, 0x55, 1, 2}, true},
  };
  for (const Case& c : cases) {
    RakNet::RNS2RecvStruct record;
    std::memcpy(record.data, c.bytes.data(), c.bytes.size());
    record.bytesRead = static_cast<int>(c.bytes.size());
    EXPECT_EQ(UGNetworkManager::OnIncomingDatagram(&record, side.manager), c.taken) << c.what;
  }
  // The receive callback only stores the datagram, and it is handed on when the manager is
  // updated.
  side.manager->Update();
  ASSERT_EQ(side.raw.size(), 1u) << "only the 6-byte frame reached the transport";
  // The explicit length of 6 is needed because the second byte is zero and would otherwise end the
  // string.
  EXPECT_EQ(side.raw[0], std::string("\x02\x00\x47\x55\x01\x02", 6));
}

TEST_F(FramingTest, OneChangedByteMakesADatagramVanish) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  DatagramBuilder builder;
  builder.Add(DataPacket(kChannelUnreliable, 5, "hello"), false);
  std::vector<KIV::uint8> bytes = builder.Frame();
  // The frame is passed in directly with b's address, so it counts as coming from the connected
  // peer without using a socket.
  a.manager->ProcessDatagram(bytes.data(), static_cast<KIV::uint32>(bytes.size()), b.Endpoint());
  ASSERT_EQ(a.received.size(), 1u);
  // The payload starts at offset 8, after the 4-byte head and the 4-byte packet header, so this
  // turns the first "l" of "hello" into an "m" and leaves the old checksum in place.
  bytes[10] ^= 0x01;
  a.manager->ProcessDatagram(bytes.data(), static_cast<KIV::uint32>(bytes.size()), b.Endpoint());
  EXPECT_EQ(a.received.size(), 1u);
  EXPECT_TRUE(a.raw.empty());
  // A wrong checksum is dropped silently, whereas a bad length under a right checksum sets
  // kNetErrorBadPacket, as the next test shows.
  EXPECT_EQ(a.manager->LastError(), kNetErrorNone);
}

TEST_F(FramingTest, LengthsThatRunPastTheirSectionsAbandonTheDatagram) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  struct Case {
    const char* what;
    std::function<std::vector<KIV::uint8>()> make;
  };
  const Case cases[] = {
      {"header section beyond the datagram",
       [] {
         DatagramBuilder builder;
         builder.Add(DataPacket(kChannelUnreliable, 5, "abc"), false);
         std::vector<KIV::uint8> bytes = builder.Frame();
         // The frame has 15 bytes, so the length becomes 9 instead of 7. Head and section then end
         // at 13, two bytes past the start of the checksum at 11, yet still within the datagram.
         bytes[0] = static_cast<KIV::uint8>(bytes.size() - 6);  // into the checksum
         Reseal(bytes);
         return bytes;
       }},
      {"packet payload past the header section",
       [] {
         DatagramBuilder builder;
         NetPacket packet = DataPacket(kChannelUnreliable, 5, "abc");
         builder.Add(packet, false);
         builder.header[0] = 200;  // payload length 200 in a 7-byte section
         // These 300 bytes make the datagram long enough to hold a payload of 200, so only the
         // limit of the header section can expose the wrong length.
         builder.payloads.assign(300, 0);
         return builder.Frame();
       }},
      {"reliable payload past the payload section",
       [] {
         DatagramBuilder builder;
         builder.Add(DataPacket(kChannelReliable, 5, "abc"), true);
         // The header claims 50 bytes while the payload section holds 3.
         builder.header[0] = 50;
         return builder.Frame();
       }},
      {"packet header cut by the section end",
       [] {
         DatagramBuilder builder;
         builder.Add(DataPacket(kChannelUnreliable, 5, "abc"), false);
         builder.header.push_back(0x11);  // one byte of a next header
         return builder.Frame();
       }},
  };
  for (const Case& c : cases) {
    // Clears the error of the case before, which would otherwise let a case pass without raising
    // its own.
    a.manager->ClearError();
    const std::vector<KIV::uint8> bytes = c.make();
    a.manager->ProcessDatagram(bytes.data(), static_cast<KIV::uint32>(bytes.size()), b.Endpoint());
    EXPECT_EQ(a.manager->LastError(), kNetErrorBadPacket) << c.what;
  }
  // The last case's first packet was whole and was taken before the cut one.
  ASSERT_EQ(a.received.size(), 1u);
  EXPECT_EQ(a.received[0].bytes, "abc");
}

TEST_F(FramingTest, HopCountLimitsRelaying) {
  Side a(101);
  Side b(202);
  Side c(303);
  Connect(a, b);
  Connect(a, c);
  a.route = [](KIV::uint64 destination, KIV::uint64, KIV::uint64, RouteInfo& info) { info.nextHop = destination; };
  // c knows b only through the mesh.
  ASSERT_EQ(c.manager->Connect(UGNetAddress(202, 0, 0), nullptr, 2), 1);
  struct Case {
    KIV::uint8 hops;
    bool received;   // hop count 0 is ignored
    bool relayed;    // only with hops left after this peer
  };
  for (const Case& k : {Case{0, false, false}, Case{1, true, false}, Case{3, true, true}}) {
    // A packet for a itself: processed unless it arrives with 0 hops.
    NetPacket own = DataPacket(kChannelUnreliable, static_cast<KIV::uint16>(100 + k.hops), "own");
    own.m_hopCount = k.hops;
    DatagramBuilder builder;
    builder.Add(own, false);
    // A relayed one from b for c: passed on only with hops to spare.
    NetPacket onward = DataPacket(kChannelUnreliable, static_cast<KIV::uint16>(200 + k.hops), "onward");
    onward.m_hopCount = k.hops;
    onward.m_relayMode = kRelayRelayed;
    onward.m_hasOrigin = true;
    // The origin is b, so c has to name 202 as the sender although the packet reaches it from a.
    onward.m_originId = 202;
    onward.m_hasDestination = true;
    onward.m_destinationId = 303;
    builder.Add(onward, false);
    const std::vector<KIV::uint8> bytes = builder.Frame();
    const size_t before = a.received.size();
    // Nothing is stepped between this reading and the check, so the difference is exactly what the
    // datagram caused to be queued for c.
    const KIV::uint32 queued = a.To(c)->QueuedCount();
    a.manager->ProcessDatagram(bytes.data(), static_cast<KIV::uint32>(bytes.size()), b.Endpoint());
    EXPECT_EQ(a.received.size() - before, k.received ? 1u : 0u) << int(k.hops);
    EXPECT_EQ(a.To(c)->QueuedCount() - queued, k.relayed ? 1u : 0u) << int(k.hops);
  }
  Run({&a, &b, &c}, 4);
  // Of the three relayed packets only the one with 3 hops was passed on.
  ASSERT_EQ(c.received.size(), 1u);
  EXPECT_EQ(c.received[0].sender, 202u);
  EXPECT_EQ(c.received[0].bytes, "onward");
}

TEST_F(FramingTest, LargeMessagesAreCutInto946ByteFragments) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  UGNetConnection* link = a.To(b);
  link->Rate().OnSent(4000, 25);  // hold the packets in the queues to count them
  struct Case {
    KIV::uint32 bytes;
    KIV::uint32 packets;
  };
  // A message of 1012 bytes still goes as one packet, and one byte more splits it into 946 + 67.
  // The 3000 bytes make three full fragments and one of 162.
  for (const Case& c : {Case{1012, 1}, Case{1013, 2}, Case{3000, 4}}) {
    const KIV::uint32 before = link->QueuedCount();
    BitStream message = BitStream::BitStreamSized(c.bytes);
    std::string text(c.bytes, 'm');
    message.WriteBytes(text.data(), c.bytes);
    ASSERT_TRUE(a.manager->Send(202, message, kChannelReliable, kSendDefault, kSendDefault, 0));
    EXPECT_EQ(link->QueuedCount() - before, c.packets) << c.bytes;
  }
  // The queues were only held back by the used-up budget, so stepping now sends all 7 packets, and
  // b has to put them together into three messages in the order they were sent.
  Run({&a, &b}, 20);
  ASSERT_EQ(b.received.size(), 3u);
  EXPECT_EQ(b.received[0].bytes.size(), 1012u);
  EXPECT_EQ(b.received[1].bytes.size(), 1013u);
  EXPECT_EQ(b.received[2].bytes, std::string(3000, 'm'));
}

}  // namespace
}  // namespace NET::test
