#pragma once
// Two-sided transport set-ups for the tests: managers on their own peers bound to 127.0.0.1 on ports
// the system picks, read by polling (no receive thread), on the manual clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "net/BitStream.h"
#include "net/transport/UGNetConnection.h"
#include "net/transport/UGNetworkManager.h"
#include "online/Stopwatch.h"
#include "raknet/RakPeerInterface.h"

namespace NET::test {

struct Received {
  KIV::uint64 sender;
  KIV::uint32 channel;
  std::string bytes;
};

struct ResultEvent {
  KIV::uint64 peer;
  EConnectionResult result;
  bool initiator;
  std::string data;
};

struct DisconnectEvent {
  KIV::uint64 peer;
  EDisconnectionReason reason;
};

inline std::string Bytes(const BitStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetByteLength());
}

// The channels every side uses: one of each kind, at the index of its kind.
inline std::vector<ChannelDescriptor> FourChannels() {
  std::vector<ChannelDescriptor> list(4);
  for (KIV::uint32 i = 0; i < 4; ++i) {
    list[i].channelId = i;
    list[i].kind = i;
    list[i].defaultPriority = 1;
  }
  return list;
}

// One side: a peer, a manager and what its callbacks saw.
struct Side {
  std::unique_ptr<RakNet::RakPeerInterface> peer = std::make_unique<RakNet::RakPeerInterface>();
  UGNetworkManager* manager = nullptr;
  KIV::uint64 id = 0;
  std::vector<Received> received;
  std::vector<ResultEvent> results;
  std::vector<DisconnectEvent> disconnects;
  std::vector<std::string> requests;  // user data of the requests the responder saw
  std::vector<std::string> raw;
  int critical = 0;
  ConnectionResponse answer;          // what the responder answers
  std::string reply;                  // the responder's reply data
  bool keepOnDisconnect = false;      // the disconnection callback's answer is !keep
  std::function<void(KIV::uint64, KIV::uint64, KIV::uint64, RouteInfo&)> route;

  explicit Side(KIV::uint64 ownId, KIV::uint32 limit = 8, std::vector<ChannelDescriptor> channels = FourChannels())
      : id(ownId) {
    EXPECT_EQ(peer->Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
    manager = UGNetworkManager::Create();
    manager->SetRakPeer(peer.get());
    manager->SetRandomSeed(static_cast<KIV::int32>(ownId));
    TransportCallbacks callbacks;
    callbacks.connectionRequest = [this](KIV::uint64, EConnectionResult, const BitStream* data, BitStream* out) {
      requests.push_back(data != nullptr ? Bytes(*data) : std::string());
      if (!reply.empty()) out->WriteBytes(reply.data(), static_cast<KIV::uint32>(reply.size()));
      return answer;
    };
    callbacks.connectionResult = [this](KIV::uint64 peerId, const BitStream* data, EConnectionResult result, bool initiator) {
      results.push_back({peerId, result, initiator, data != nullptr ? Bytes(*data) : std::string()});
    };
    callbacks.disconnection = [this](KIV::uint64 peerId, EDisconnectionReason reason) {
      disconnects.push_back({peerId, reason});
      return !keepOnDisconnect;
    };
    callbacks.receive = [this](KIV::uint64 sender, KIV::uint32 channel, const BitStream& message) {
      received.push_back({sender, channel, Bytes(message)});
    };
    callbacks.rawDatagram = [this](const UGNetAddress&, const KIV::uint8* bytes, KIV::uint32 length) {
      raw.emplace_back(reinterpret_cast<const char*>(bytes), length);
    };
    callbacks.routeQuery = [this](KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender, RouteInfo& info) {
      if (route) route(destination, origin, sender, info);
    };
    callbacks.criticalSituation = [this](ECriticalSituation) { ++critical; };
    EXPECT_TRUE(manager->Configure(callbacks, channels.data(), static_cast<KIV::uint32>(channels.size()), nullptr));
    EXPECT_TRUE(manager->Start(limit, 33766, ownId));
  }
  ~Side() {
    UGNetworkManager::Destroy(manager);
    peer->Shutdown();
  }

  UGNetAddress Address() const {
    return UGNetAddress(id, htonl(0x7F000001), htons(peer->GetBoundPort()));
  }
  // The address without the id, as a peer knows it before the handshake.
  UGNetAddress Endpoint() const { return UGNetAddress(0, htonl(0x7F000001), htons(peer->GetBoundPort())); }
  UGNetConnection* To(const Side& other) const { return manager->FindById(other.id); }
  // Reads the socket and updates; then sends.
  void Step() {
    peer->PollSocket();
    manager->Update();
    manager->FlushAll();
  }
};

// Switches the manual clock on for the test's lifetime.
class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override { Stopwatch::UseManualClock(true); }
  void TearDown() override { Stopwatch::UseManualClock(false); }
  static void Advance(KIV::uint64 ms) { Stopwatch::AdvanceManualClock(ms * 1000); }
  // Steps both sides `steps` times, `ms` apart.
  static void Run(std::initializer_list<Side*> sides, int steps, KIV::uint64 ms = 10) {
    for (int i = 0; i < steps; ++i) {
      for (Side* side : sides) side->Step();
      Advance(ms);
    }
  }
  static void Connect(Side& a, Side& b, const std::string& userData = "") {
    BitStream data;
    if (!userData.empty()) data.WriteBytes(userData.data(), static_cast<KIV::uint32>(userData.size()));
    ASSERT_EQ(a.manager->Connect(b.Endpoint(), userData.empty() ? nullptr : &data, 0), 2);
    Run({&a, &b}, 6);
    ASSERT_NE(a.To(b), nullptr);
    ASSERT_EQ(a.To(b)->State(), UGNetConnection::kConnected);
    ASSERT_NE(b.To(a), nullptr);
    ASSERT_EQ(b.To(a)->State(), UGNetConnection::kConnected);
  }
  static void Fill(BitStream& stream, const std::string& text) {
    stream.Reset();
    stream.WriteBytes(text.data(), static_cast<KIV::uint32>(text.size()));
  }
};

}  // namespace NET::test
