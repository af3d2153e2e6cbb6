// Two managers in one process over a lossy loopback: every message of the reliable kinds arrives
// exactly once, and in sending order on the ordered channel.
#include <gtest/gtest.h>

#include <map>

#include "TransportTestSupport.h"
#include "raknet/SocketSend.h"

namespace NET::test {
namespace {

// Each side sends the other 500 numbered messages on both reliable channels while the two sockets
// lose, duplicate and reorder what they send. One loop feeds the managers and steps them on the
// manual clock until both have received all 1000 messages or the steps run out. The checks then
// sort the arrivals by channel and compare their numbers with 0 to 499.
class LossyLinkTest : public ManualClockTest {};

TEST_F(LossyLinkTest, ReliableAndOrderedMessagesArriveExactlyOnce) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  // The faults start only after Connect, which allows the handshake just six steps and asserts
  // both ends connected; a lost packet there could fail the set-up.
  RakNet::SendFaults faults;
  faults.loss = 0.20;
  faults.duplication = 0.05;
  faults.reorder = 0.10;
  faults.holdBack = 3;
  faults.seed = 7;
  RakNet::SetSendFaults(a.manager->SocketHandle(), faults);
  faults.seed = 11;
  RakNet::SetSendFaults(b.manager->SocketHandle(), faults);

  constexpr int kMessages = 500;
  int queued = 0;
  int steps = 0;
  const auto done = [&](const Side& side) {
    int count = 0;
    for (const Received& r : side.received) count += r.channel == kChannelOrdered || r.channel == kChannelReliable;
    // The test is for equality, so a duplicate that pushes the count past 1000 leaves the loop
    // running to 3000 steps.
    return count == 2 * kMessages;
  };
  // At most 30 s of the manual clock.
  for (; steps < 3000 && !(done(a) && done(b)); ++steps) {
    // Ten numbers a step puts all 500 in the queues within 50 steps. Each number is sent four
    // times, once per side and channel.
    for (int i = 0; i < 10 && queued < kMessages; ++i, ++queued) {
      BitStream message;
      for (Side* from : {&a, &b}) {
        for (KIV::uint32 channel : {KIV::uint32(kChannelOrdered), KIV::uint32(kChannelReliable)}) {
          message.Reset();
          message.WriteUInt32(static_cast<KIV::uint32>(queued));
          message.WriteUInt64(from->id);
          ASSERT_TRUE(from->manager->Send(from == &a ? 202 : 101, message, channel, kSendDefault, kSendDefault, 0));
        }
      }
    }
    Run({&a, &b}, 1);
  }
  ASSERT_TRUE(a.disconnects.empty()) << "lost after " << steps << " steps, reason " << int(a.disconnects[0].reason);
  ASSERT_TRUE(b.disconnects.empty()) << "lost after " << steps << " steps, reason " << int(b.disconnects[0].reason);
  ASSERT_NE(a.To(b), nullptr);
  ASSERT_NE(b.To(a), nullptr);
  for (const Side* side : {&a, &b}) {
    const KIV::uint64 peer = side == &a ? 202 : 101;
    std::map<KIV::uint32, std::vector<KIV::uint32>> seen;
    for (const Received& r : side->received) {
      if (r.channel != kChannelOrdered && r.channel != kChannelReliable) continue;
      ASSERT_EQ(r.sender, peer);
      const BitStream stream = BitStream::BitStreamOnBuffer(r.bytes.data(), static_cast<KIV::uint32>(r.bytes.size()));
      const KIV::uint32 index = stream.ReadUInt32();
      EXPECT_EQ(stream.ReadUInt64(), peer);
      seen[r.channel].push_back(index);
    }
    for (KIV::uint32 channel : {KIV::uint32(kChannelOrdered), KIV::uint32(kChannelReliable)}) {
      std::vector<KIV::uint32>& indices = seen[channel];
      ASSERT_EQ(indices.size(), size_t(kMessages)) << "channel " << channel << " at " << side->id;
      if (channel == kChannelOrdered) {
        for (int i = 0; i < kMessages; ++i) ASSERT_EQ(indices[i], KIV::uint32(i)) << "in order";
      } else {
        // This channel promises no order, hence the sort; with the size already checked, a
        // duplicate or a gap shows as a mismatch.
        std::sort(indices.begin(), indices.end());
        for (int i = 0; i < kMessages; ++i) ASSERT_EQ(indices[i], KIV::uint32(i)) << "each exactly once";
      }
    }
  }
  EXPECT_GT(a.To(b)->Resends(), 0u) << "the faults were felt";
  EXPECT_LT(steps, 3000);
}

}  // namespace
}  // namespace NET::test
