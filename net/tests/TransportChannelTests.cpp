// What each channel kind hands to the receiver, packet by packet.
#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "net/transport/NetChannel.h"

namespace NET::test {
namespace {

// The difference is taken modulo 2048 and mapped to the range -1023 to 1024. For (0, 2047) the
// plain result -2047 becomes 1, so 0 counts as the number after 2047.
TEST(SequenceDiff, WrapsOnTheElevenBitCircle) {
  EXPECT_EQ(SequenceDiff(0, 2047), 1);
  EXPECT_EQ(SequenceDiff(2047, 0), -1);
  EXPECT_EQ(SequenceDiff(12, 10), 2);
  EXPECT_EQ(SequenceDiff(10, 12), -2);
  // Exactly half the circle counts as ahead; one step more, 1025, turns into 1025 - 2048 = -1023
  // and counts as behind.
  EXPECT_EQ(SequenceDiff(1024, 0), 1024);
  EXPECT_EQ(SequenceDiff(1025, 0), -1023);
}

class ChannelTest : public ManualClockTest {
 protected:
  // A packet as it arrives: sequence, text, fragment (count, index) when count is not 0.
  struct In {
    KIV::uint16 sequence;
    std::string text;
    KIV::uint8 count = 0;
    KIV::uint8 index = 0;
  };

  // Builds the packet without a channel index, which the caller must set before OnReceive.
  static NetPacket Make(const In& in) {
    NetPacket packet;
    packet.m_type = kPacketData;
    packet.m_sequence = in.sequence;
    packet.m_fragment = in.count != 0;
    packet.m_fragmentCount = in.count;
    packet.m_fragmentIndex = in.index;
    // The copy lets the packet outlive its In, which may be a temporary that is gone after the
    // statement.
    packet.SetPayload(reinterpret_cast<const KIV::uint8*>(in.text.data()), static_cast<KIV::uint32>(in.text.size()),
                      NetPacket::kCopy);
    return packet;
  }
};

TEST_F(ChannelTest, EachKindDeliversWhatItShould) {
  // The two long pieces differ in their letter, so pieces joined in the wrong order would show in
  // the delivered text.
  const std::string f0(946, 'x');
  const std::string f1(946, 'y');
  const std::string f2 = "z";
  // results needs one entry for each packet, as it is read by the same index. delivered can be
  // shorter, since dropped or joined packets add no message of their own.
  struct Case {
    const char* what;
    KIV::uint32 kind;
    std::vector<In> packets;
    std::vector<int> results;            // 0 dropped, 1 duplicate, 2 accepted
    std::vector<std::string> delivered;  // in order
  };
  // Accepted means taken in, not yet delivered: the ordered channel answers 2 for packets 1 and 2
  // while it still waits for 0. An old number on the reliable channel depends on its past: 300
  // after 600 was not seen before and gives 0, while 10 after 400 had been taken and gives 1. The
  // sequential channel answers 0 even for an exact repeat. In the fragment rows, sequence minus
  // index is the same for all pieces of one message, as in 20 - 2 = 18 - 0.
  const Case cases[] = {
      {"unreliable: out of order, duplicate, too far ahead", kChannelUnreliable,
       {{10, "a"}, {12, "c"}, {11, "b"}, {11, "b"}, {300, "far"}},
       {2, 2, 2, 1, 0},
       {"a", "c", "b"}},
      {"sequential: only newer", kChannelSequential, {{10, "a"}, {12, "c"}, {11, "b"}, {12, "c"}}, {2, 2, 0, 0}, {"a", "c"}},
      {"ordered: held until the gap closes", kChannelOrdered, {{1, "b"}, {2, "c"}, {0, "a"}}, {2, 2, 2}, {"a", "b", "c"}},
      {"reliable: arrival order, duplicates dropped", kChannelReliable, {{5, "a"}, {7, "c"}, {6, "b"}, {7, "c"}},
       {2, 2, 2, 1}, {"a", "c", "b"}},
      {"wrap 2047 to 0 on every kind (unreliable)", kChannelUnreliable, {{2047, "a"}, {0, "b"}}, {2, 2}, {"a", "b"}},
      {"wrap (sequential)", kChannelSequential, {{2047, "a"}, {0, "b"}}, {2, 2}, {"a", "b"}},
      {"wrap (reliable)", kChannelReliable, {{2047, "a"}, {0, "b"}}, {2, 2}, {"a", "b"}},
      {"too old (reliable)", kChannelReliable, {{600, "a"}, {300, "old"}}, {2, 0}, {"a"}},
      {"resend of one taken long ago is acknowledged as a duplicate", kChannelReliable,
       {{10, "a"}, {200, "b"}, {400, "c"}, {10, "a"}}, {2, 2, 2, 1}, {"a", "b", "c"}},
      {"fragments reassembled whatever the order (reliable)", kChannelReliable,
       {{20, f2, 3, 2}, {18, f0, 3, 0}, {19, f1, 3, 1}}, {2, 2, 2}, {f0 + f1 + f2}},
      {"fragments reassembled (ordered)", kChannelOrdered, {{1, f1, 2, 1}, {0, f0, 2, 0}, {2, "next"}}, {2, 2, 2},
       {f0 + f1, "next"}},
      {"fragments one by one (unreliable)", kChannelUnreliable, {{18, f0, 3, 0}, {20, f2, 3, 2}}, {2, 2}, {f0, f2}},
  };
  for (const Case& c : cases) {
    // A new side and link for each case keep sequence state and received messages from leaking
    // into the next. The side is declared first, so its manager outlives the link that uses it.
    Side side(101);
    UGNetConnection link(side.manager);
    link.AttachRouted(UGNetAddress(55, 0, 0));  // usable, and its messages come from peer 55
    NetChannelBase* channel = link.Channel(c.kind);
    ASSERT_NE(channel, nullptr);
    for (size_t i = 0; i < c.packets.size(); ++i) {
      NetPacket packet = Make(c.packets[i]);
      packet.m_channelIndex = static_cast<KIV::uint8>(c.kind);
      EXPECT_EQ(channel->OnReceive(packet), c.results[i]) << c.what << ", packet " << i;
    }
    std::vector<std::string> delivered;
    for (const Received& r : side.received) {
      EXPECT_EQ(r.sender, 55u);
      delivered.push_back(r.bytes);
    }
    EXPECT_EQ(delivered, c.delivered) << c.what;
  }
}

TEST_F(ChannelTest, WindowIsReArmedForTheNextLap) {
  Side side(101);
  UGNetConnection link(side.manager);
  link.AttachRouted(UGNetAddress(55, 0, 0));
  NetChannelBase* channel = link.Channel(kChannelReliable);
  // Two laps of every number: each one is new again on the second lap.
  for (int lap = 0; lap < 2; ++lap) {
    // A number taken on the first lap must be forgotten before it returns, or packet 0 of the
    // second lap would be reported as a duplicate. It follows 2047 directly, a difference of 1.
    for (int s = 0; s < 2048; ++s) {
      NetPacket packet = Make({static_cast<KIV::uint16>(s), "p"});
      packet.m_channelIndex = kChannelReliable;
      ASSERT_EQ(channel->OnReceive(packet), NetChannelBase::kAccepted) << "lap " << lap << " number " << s;
    }
  }
  // Two laps of 2048 numbers give 4096 messages, so each accepted packet was also delivered.
  EXPECT_EQ(side.received.size(), 4096u);
}

TEST_F(ChannelTest, OrderedChannelNumbersItsFirstPacketZero) {
  Side side(101);
  UGNetConnection link(side.manager);
  // The ordered receiver holds everything until number 0 arrives, so a sender starting elsewhere
  // would stall it. Each call uses up a number, and none of this needs an attached address.
  EXPECT_EQ(link.Channel(kChannelOrdered)->NextSequence(), 0);
  EXPECT_EQ(link.Channel(kChannelOrdered)->NextSequence(), 1);
}

}  // namespace
}  // namespace NET::test
