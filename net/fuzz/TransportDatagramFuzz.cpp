// Hands random datagrams to the transport, as from an unknown sender and from a connected peer.
//
// The first input byte chooses: bit 0 the sender (0 unknown, 1 the connected peer); bit 1 seals the
// rest into a frame that passes the checks (length, magic and checksum written over it), so that
// the packet readers see random packets rather than only the frame check. Messages handed to the
// receiver are read byte by byte, so the sanitizers see any read outside the datagram. Between
// inputs the two managers update and exchange what they send; a lost link is made again.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "net/BitStream.h"
#include "net/transport/NetPacket.h"
#include "net/transport/UGNetConnection.h"
#include "net/transport/UGNetworkManager.h"
#include "online/Stopwatch.h"
#include "raknet/RakPeerInterface.h"

namespace {

struct FuzzSide {
  RakNet::RakPeerInterface peer;
  NET::UGNetworkManager* manager = nullptr;
  KIV::uint64 id;
  KIV::uint32 sum = 0;

  explicit FuzzSide(KIV::uint64 ownId) : id(ownId) {
    peer.Startup(0, "127.0.0.1", false);
    manager = NET::UGNetworkManager::Create();
    manager->SetRakPeer(&peer);
    NET::ChannelDescriptor channels[4];
    for (KIV::uint32 i = 0; i < 4; ++i) {
      channels[i].channelId = i;
      channels[i].kind = i;
    }
    NET::TransportCallbacks callbacks;
    callbacks.connectionRequest = [](KIV::uint64, NET::EConnectionResult, const NET::BitStream*, NET::BitStream*) {
      return NET::ConnectionResponse();
    };
    callbacks.connectionResult = [](KIV::uint64, const NET::BitStream*, NET::EConnectionResult, bool) {};
    callbacks.disconnection = [](KIV::uint64, NET::EDisconnectionReason) { return true; };
    callbacks.receive = [this](KIV::uint64, KIV::uint32, const NET::BitStream& message) {
      for (KIV::uint32 i = 0; i < message.GetByteLength(); ++i) sum += message.GetData()[i];
    };
    callbacks.rawDatagram = [this](const NET::UGNetAddress&, const KIV::uint8* bytes, KIV::uint32 length) {
      for (KIV::uint32 i = 0; i < length; ++i) sum += bytes[i];
    };
    callbacks.routeQuery = [](KIV::uint64 destination, KIV::uint64, KIV::uint64, NET::RouteInfo& route) {
      route.nextHop = destination;
    };
    manager->Configure(callbacks, channels, 4, nullptr);
    manager->Start(8, 33766, ownId);
  }
  NET::UGNetAddress Endpoint() const { return NET::UGNetAddress(0, htonl(0x7F000001), htons(peer.GetBoundPort())); }
  void Step() {
    peer.PollSocket();
    manager->Update();
    manager->FlushAll();
  }
};

FuzzSide* g_a = nullptr;
FuzzSide* g_b = nullptr;

void Exchange(int steps) {
  for (int i = 0; i < steps; ++i) {
    g_a->Step();
    g_b->Step();
    Stopwatch::AdvanceManualClock(10000);
  }
}

void EnsureConnected() {
  NET::UGNetConnection* link = g_a->manager->FindById(g_b->id);
  if (link != nullptr && link->State() == NET::UGNetConnection::kConnected && !link->IsRouted()) return;
  g_a->manager->Connect(g_b->Endpoint(), nullptr, 0);
  Exchange(8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_a == nullptr) {
    Stopwatch::UseManualClock(true);
    g_a = new FuzzSide(101);
    g_b = new FuzzSide(202);
  }
  if (size == 0 || size > 1493) return 0;
  EnsureConnected();
  const std::uint8_t flags = data[0];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if ((flags & 2) != 0 && bytes.size() >= 8) {
    const std::uint32_t h = bytes[0] % (bytes.size() - 7) + 1;
    bytes[0] = static_cast<std::uint8_t>(h);
    bytes[1] = static_cast<std::uint8_t>(h >> 8);
    bytes[2] = 0x47;
    bytes[3] = 0x55;
    const std::uint32_t checked = static_cast<std::uint32_t>(bytes.size() - 4);
    const std::uint32_t sum = NET::TransportChecksum(bytes.data(), checked);
    for (int i = 0; i < 4; ++i) bytes[checked + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
  // Exactly the datagram's bytes on the heap: a read past them is seen.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  const NET::UGNetAddress sender =
      (flags & 1) != 0 ? g_b->Endpoint() : NET::UGNetAddress(0, htonl(0x7F000001), htons(9));
  g_a->manager->ProcessDatagram(copy.get(), static_cast<KIV::uint32>(bytes.size()), sender);
  Exchange(1);
  return 0;
}
