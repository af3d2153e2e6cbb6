// One end of the two-process transport test: a peer on 127.0.0.1 with its receive thread, a manager
// with an ordered channel, and injected loss on its sends.
//
//   net_transport_peer accept <id> <messages> <loss>
//   net_transport_peer connect <id> <messages> <loss> <peer port> <peer id>
//
// Prints "PORT <n>" once bound. Sends <messages> numbered messages on the ordered channel, checks
// that the peer's arrive complete and in order; the connecting side then closes with the disconnect
// exchange. Exit code 0 when everything arrived and the exchange ended the link, else 1-4.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/BitStream.h"
#include "net/transport/UGNetConnection.h"
#include "net/transport/UGNetworkManager.h"
#include "online/Stopwatch.h"
#include "os/PerformanceCounter.h"
#include "raknet/RakPeerInterface.h"
#include "raknet/SocketSend.h"

int main(int argc, char** argv) {
  if (argc < 5) return 4;
  const bool connecting = std::strcmp(argv[1], "connect") == 0;
  if (connecting && argc < 7) return 4;
  const KIV::uint64 id = std::strtoull(argv[2], nullptr, 10);
  const KIV::uint32 messages = static_cast<KIV::uint32>(std::strtoul(argv[3], nullptr, 10));
  const double loss = std::atof(argv[4]);

  RakNet::RakPeerInterface peer;
  if (peer.Startup(0, "127.0.0.1", true) != RakNet::RAKNET_STARTED) return 4;
  std::printf("PORT %u\n", unsigned(peer.GetBoundPort()));
  std::fflush(stdout);

  NET::ChannelDescriptor ordered;
  ordered.kind = NET::kChannelOrdered;
  KIV::uint64 peerId = connecting ? std::strtoull(argv[6], nullptr, 10) : 0;
  KIV::uint32 expected = 0;
  bool outOfOrder = false;
  bool closed = false;
  bool connected = false;
  NET::TransportCallbacks callbacks;
  callbacks.connectionRequest = [](KIV::uint64, NET::EConnectionResult, const NET::BitStream*, NET::BitStream*) {
    return NET::ConnectionResponse();
  };
  callbacks.connectionResult = [&](KIV::uint64 peer, const NET::BitStream*, NET::EConnectionResult result, bool) {
    if (result == NET::kConnectionAccepted) {
      connected = true;
      peerId = peer;
    }
  };
  callbacks.disconnection = [&](KIV::uint64, NET::EDisconnectionReason reason) {
    closed = reason == NET::kDisconnectionClosed;
    if (!closed) std::fprintf(stderr, "peer %llu: link lost\n", static_cast<unsigned long long>(id));
    return true;
  };
  callbacks.receive = [&](KIV::uint64, KIV::uint32, const NET::BitStream& message) {
    const KIV::uint32 index = message.ReadUInt32();
    if (index != expected) outOfOrder = true;
    ++expected;
  };

  NET::UGNetworkManager* manager = NET::UGNetworkManager::Create();
  manager->SetRakPeer(&peer);
  manager->SetRandomSeed(static_cast<KIV::int32>(id));
  if (!manager->Configure(callbacks, &ordered, 1, nullptr) || !manager->Start(4, 33766, id)) return 4;
  RakNet::SendFaults faults;
  faults.loss = loss;
  faults.seed = static_cast<uint32_t>(id);
  RakNet::SetSendFaults(manager->SocketHandle(), faults);
  if (connecting) {
    const NET::UGNetAddress address(0, htonl(0x7F000001), htons(static_cast<uint16_t>(std::atoi(argv[5]))));
    if (manager->Connect(address, nullptr, 0) != 2) return 4;
  }

  KIV::uint32 sent = 0;
  bool disconnecting = false;
  const uint64_t start = os::MonotonicMilliseconds();
  int code = 3;
  while (os::MonotonicMilliseconds() - start < 50000) {
    manager->Update();
    NET::UGNetConnection* link = manager->FindById(peerId);
    if (connected && link != nullptr && link->State() == NET::UGNetConnection::kConnected) {
      // Keep a few hundred in the queues; the channel's window paces the rest.
      while (sent < messages && link->QueuedCount() < 300) {
        NET::BitStream message;
        message.WriteUInt32(sent);
        message.WriteUInt32(~sent);
        if (!manager->Send(peerId, message, 0, NET::kSendDefault, NET::kSendDefault, 0)) break;
        ++sent;
      }
      const bool done = sent == messages && expected == messages && link->QueuedCount() == 0 &&
                        link->PendingCount() == 0;
      if (connecting && done && !disconnecting) {
        disconnecting = true;
        manager->Disconnect(peerId, false);
      }
    }
    manager->FlushAll();
    if (closed) {
      code = outOfOrder ? 1 : (expected != messages || sent != messages) ? 2 : 0;
      break;
    }
    os::SleepMilliseconds(1);
  }
  if (code != 0) {
    std::fprintf(stderr, "peer %llu: code %d, sent %u, received %u%s\n", static_cast<unsigned long long>(id), code,
                 sent, expected, outOfOrder ? ", out of order" : "");
  }
  NET::UGNetworkManager::Destroy(manager);
  peer.Shutdown();
  return code;
}
