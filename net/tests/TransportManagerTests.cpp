// The manager's states, its refusals by state, and what it reports without traffic.
#include <gtest/gtest.h>

#include "TransportTestSupport.h"
#include "net/NetMemoryPool.h"
#include "raknet/SocketSend.h"

namespace NET::test {
namespace {

// These tests walk a manager through its states and check which calls each one refuses, then cover
// sends without a connection, a silent link, discovery and an exhausted memory pool. The state
// tests build a bare manager, because Side's constructor already configures and starts its own.
// The others use pairs of sides, stepped by hand on the manual clock.
class ManagerTest : public ManualClockTest {};

TEST_F(ManagerTest, StatesFromConfigureToShutdown) {
  RakNet::RakPeerInterface peer;
  ASSERT_EQ(peer.Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
  UGNetworkManager* manager = UGNetworkManager::Create();
  manager->SetRakPeer(&peer);
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kConfigured);
  // Start needs a configured set of channels first. The refusal leaves a state error behind, and
  // Configure still works afterwards.
  EXPECT_FALSE(manager->Start(4, 33766, 1));
  EXPECT_EQ(manager->LastError(), kNetErrorState);
  EXPECT_EQ(manager->Connect(UGNetAddress(0, 1, 1), nullptr, 0), 0) << "not running";
  const std::vector<ChannelDescriptor> channels = FourChannels();
  TransportCallbacks callbacks;
  ASSERT_TRUE(manager->Configure(callbacks, channels.data(), 4, nullptr));
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kInitialised);
  EXPECT_TRUE(manager->Configure(callbacks, channels.data(), 4, nullptr)) << "already configured";
  ASSERT_TRUE(manager->Start(4, 33766, 1));
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kRunning);
  // The new port and id are ignored although the call succeeds: the next two checks still find id
  // 1 and port 33766.
  EXPECT_TRUE(manager->Start(4, 40000, 2)) << "running: succeeds at once";
  EXPECT_EQ(manager->OwnId(), 1u);
  EXPECT_EQ(manager->OwnAddress().GetPort(), 33766) << "the port is stored, the socket is borrowed";
  // The figures scale with the seconds asked for: 2 x 29696 = 59392 in total and 0.5 x 7168 = 3584
  // reserved. What is free is the difference, 22528 for one second.
  EXPECT_EQ(manager->TotalBandwidthFor(2.0f), 59392u);
  EXPECT_EQ(manager->ReservedBandwidthFor(0.5f), 3584u);
  EXPECT_EQ(manager->FreeBandwidthFor(1.0f), 29696 - 7168);
  EXPECT_EQ(manager->GetLinkStats(0), manager->CurrentStats());
  EXPECT_EQ(manager->GetLinkStats(77), nullptr);
  // Stop keeps the configuration, so Start works again without Configure. Shutdown goes one state
  // further back, and from there Restart is refused.
  EXPECT_EQ(manager->Stop(0.0f), 1);
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kInitialised);
  EXPECT_TRUE(manager->Start(4, 33766, 1));
  EXPECT_EQ(manager->Shutdown(0.0f), 1);
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kConfigured);
  EXPECT_FALSE(manager->Restart());
  UGNetworkManager::Destroy(manager);
}

TEST_F(ManagerTest, StartWithoutASocketIsAnErrorThatRestartRecovers) {
  RakNet::RakPeerInterface peer;  // never started: no socket
  UGNetworkManager* manager = UGNetworkManager::Create();
  manager->SetRakPeer(&peer);
  const std::vector<ChannelDescriptor> channels = FourChannels();
  ASSERT_TRUE(manager->Configure(TransportCallbacks(), channels.data(), 4, nullptr));
  // The missing socket comes to light only here, not in SetRakPeer or Configure, and it puts the
  // manager into the error state, where even Configure is refused.
  EXPECT_FALSE(manager->Start(4, 33766, 1));
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kError);
  EXPECT_FALSE(manager->Configure(TransportCallbacks(), channels.data(), 4, nullptr));
  EXPECT_EQ(manager->LastError(), kNetErrorState);
  ASSERT_EQ(peer.Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
  // Restart keeps the channels given earlier, since the Start below succeeds without another
  // Configure.
  EXPECT_TRUE(manager->Restart());
  EXPECT_EQ(manager->State(), AbstractNetworkManager::kInitialised);
  EXPECT_TRUE(manager->Start(4, 33766, 1));
  UGNetworkManager::Destroy(manager);
}

TEST_F(ManagerTest, SendsNeedAUsableConnection) {
  Side a(101);
  Side b(202);
  BitStream message;
  Fill(message, "m");
  EXPECT_FALSE(a.manager->Send(202, message, 0, kSendDefault, kSendDefault, 0));
  EXPECT_EQ(a.manager->LastError(), kNetErrorNoConnection);
  EXPECT_TRUE(a.manager->Send(0, message, 0, kSendDefault, kSendDefault, 0)) << "a broadcast to nobody";
  Connect(a, b);
  EXPECT_FALSE(a.manager->Send(202, message, 7, kSendDefault, kSendDefault, 0)) << "no such channel";
  EXPECT_TRUE(a.manager->Send(202, message, 0, kSendDefault, kSendDefault, 202)) << "via the destination: direct";
  EXPECT_TRUE(a.manager->Send(0, message, 1, kSendDefault, kSendDefault, 0));
  Run({&a, &b}, 3);
  // Just the two sends made after Connect arrive. The broadcast to nobody was not kept for a later
  // connection, and the refused sends left nothing in the queues.
  ASSERT_EQ(b.received.size(), 2u);
  EXPECT_EQ(b.received[0].sender, 101u);
  EXPECT_EQ(b.received[1].sender, 101u);
  EXPECT_EQ(a.manager->Disconnect(999, false), 0);
  EXPECT_EQ(a.manager->LastError(), kNetErrorNoConnection);
}

TEST_F(ManagerTest, FiveSecondsWithoutTrafficIsACriticalSituation) {
  Side a(101);
  Side b(202);
  Connect(a, b);
  RakNet::SendFaults faults;
  // Dropping only what b sends to a's port silences one direction, so a hears nothing while its
  // own packets still reach b.
  faults.dropPort = a.peer->GetBoundPort();
  RakNet::SetSendFaults(b.manager->SocketHandle(), faults);
  // Run steps before it advances the clock, so these 49 steps end with one at 4.8 s. The two that
  // follow fall at 4.9 and 5.0 s, which brackets the limit.
  Run({&a, &b}, 49, 100);
  EXPECT_EQ(a.critical, 0);
  Run({&a, &b}, 2, 100);
  EXPECT_EQ(a.critical, 1);
  EXPECT_EQ(b.critical, 0) << "b still hears a";
}

TEST_F(ManagerTest, DiscoveryRequestsAreAnsweredWhenTheOwnerSaysSo) {
  Side a(101);
  Side b(202);
  int asked = 0;
  TransportCallbacks callbacks;
  // b's manager is configured already; a third manager with a discovery handler answers a.
  RakNet::RakPeerInterface peer;
  ASSERT_EQ(peer.Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
  UGNetworkManager* answering = UGNetworkManager::Create();
  answering->SetRakPeer(&peer);
  callbacks.discoveryRequest = [&](const UGNetAddress&, const BitStream* data, BitStream* reply) {
    ++asked;
    EXPECT_NE(data, nullptr);
    reply->WriteUInt8(42);
    return true;
  };
  const std::vector<ChannelDescriptor> channels = FourChannels();
  ASSERT_TRUE(answering->Configure(callbacks, channels.data(), 4, nullptr));
  ASSERT_TRUE(answering->Start(4, 33766, 303));
  // A code-6 packet with data, straight from a's socket.
  NetPacket request;
  request.m_type = kPacketConnection;
  request.m_channelIndex = kConnectionChannel;
  const KIV::uint8 payload[] = {6, 0, 101, 0, 0, 0, 0, 0, 0, 0, 'q'};
  request.SetPayload(payload, sizeof payload, NetPacket::kCopy);
  // The address carries id 0 and there is no connection to this manager. The packet leaves without
  // a FlushAll, as the poll on the next line already finds it.
  ASSERT_TRUE(a.manager->SendPacketTo(request, UGNetAddress(0, htonl(0x7F000001), htons(peer.GetBoundPort()))));
  // This manager belongs to no Side, so its socket must be polled before Update by hand, in the
  // order Side::Step uses.
  peer.PollSocket();
  answering->Update();
  EXPECT_EQ(asked, 1);
  // The answer reaches a as a code-5 packet, which a (without a handler) ignores.
  a.Step();
  EXPECT_TRUE(a.raw.empty());
  UGNetworkManager::Destroy(answering);
}

}  // namespace
}  // namespace NET::test

namespace NET::test {
namespace {

TEST_F(ManagerTest, AnExhaustedPoolRefusesSendsAndTheLinkCarriesOn) {
  // The small pool is set up before any side exists, and the inner block destroys both sides
  // before the pool is destroyed again.
  DestroyMemoryPool();
  ASSERT_TRUE(InitMemoryPool(384 * 1024));
  {
    Side a(101);
    Side b(202);
    Connect(a, b);
    BitStream message = BitStream::BitStreamSized(1000);
    const std::string text(1000, 'p');
    message.WriteBytes(text.data(), 1000);
    int refused = 0;
    // Nothing is stepped in this loop, so nothing drains: 2000 messages of 1000 bytes cannot fit
    // in 393216 bytes, and some sends must fail.
    for (int i = 0; i < 2000; ++i) {
      if (!a.manager->Send(202, message, kChannelReliable, kSendDefault, kSendDefault, 0)) ++refused;
    }
    EXPECT_GT(refused, 0);
    Run({&a, &b}, 2000, 20);
    // An exact count also shows that a refused send leaves no message behind and that an accepted
    // one is not lost for want of memory.
    EXPECT_EQ(b.received.size(), size_t(2000 - refused)) << "what was queued arrives";
    ASSERT_NE(a.To(b), nullptr);
    EXPECT_EQ(a.To(b)->State(), UGNetConnection::kConnected);
  }
  DestroyMemoryPool();
}

}  // namespace
}  // namespace NET::test
