// Messages per second through two transport managers on loopback (an ordered channel, acknowledged
// and resent as needed, batched into datagrams under the send budget), against a raw UDP loop that
// sends and receives the same messages one datagram each. The managers run on the manual clock,
// advanced 50 ms a step, so that the figure is the transport's own cost and not its send rate.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "BenchRatio.h"
#include "net/BitStream.h"
#include "net/transport/UGNetConnection.h"
#include "net/transport/UGNetworkManager.h"
#include "online/Stopwatch.h"
#include "raknet/RakPeerInterface.h"

namespace {

// Both benchmarks move this many messages per iteration, 100 x 64 = 6,400 payload bytes, so their
// times compare directly.
constexpr int kMessages = 100;
constexpr KIV::uint32 kMessageBytes = 64;

// One end of the loopback connection. The manager keeps a pointer to peer and the receive callback
// captures this, so an instance has to stay where it was constructed.
struct BenchSide {
  RakNet::RakPeerInterface peer;
  NET::UGNetworkManager* manager = nullptr;
  KIV::uint64 id;
  long received = 0;

  explicit BenchSide(KIV::uint64 ownId) : id(ownId) {
    // Port 0 names no fixed port, which is why the connecting side asks the other one for
    // GetBoundPort.
    peer.Startup(0, "127.0.0.1", false);
    manager = NET::UGNetworkManager::Create();
    manager->SetRakPeer(&peer);
    NET::ChannelDescriptor ordered;
    ordered.kind = NET::kChannelOrdered;
    NET::TransportCallbacks callbacks;
    callbacks.connectionRequest = [](KIV::uint64, NET::EConnectionResult, const NET::BitStream*, NET::BitStream*) {
      return NET::ConnectionResponse();
    };
    callbacks.connectionResult = [](KIV::uint64, const NET::BitStream*, NET::EConnectionResult, bool) {};
    callbacks.disconnection = [](KIV::uint64, NET::EDisconnectionReason) { return true; };
    callbacks.receive = [this](KIV::uint64, KIV::uint32, const NET::BitStream&) { ++received; };
    manager->Configure(callbacks, &ordered, 1, nullptr);
    manager->Start(4, 33766, ownId);
  }
  ~BenchSide() {
    // The manager goes first because it was given the address of peer, which is still running at
    // this point.
    NET::UGNetworkManager::Destroy(manager);
    peer.Shutdown();
  }
  void Step() {
    // Polling comes first so that the update sees datagrams that have just arrived; the flush
    // comes last so that whatever Send or the update queued leaves in the same step.
    peer.PollSocket();
    manager->Update();
    manager->FlushAll();
  }
};

void BM_TransportMessages(benchmark::State& state) {
  // The manual clock is on before either side exists and goes off only after the inner block has
  // destroyed both, so no manager sees the time source change.
  Stopwatch::UseManualClock(true);
  {
    BenchSide a(1);
    BenchSide b(2);
    a.manager->Connect(NET::UGNetAddress(0, htonl(0x7F000001), htons(b.peer.GetBoundPort())), nullptr, 0);
    // Ten rounds of 10 ms each let the connection come up before timing starts; the timed loop
    // counts on it being there.
    for (int i = 0; i < 10; ++i) {
      a.Step();
      b.Step();
      Stopwatch::AdvanceManualClock(10000);
    }
    unsigned char bytes[kMessageBytes] = {};
    for (auto _ : state) {
      // The counter runs on across iterations, so the goal is relative: with 300 already received,
      // this iteration ends at 400.
      const long target = b.received + kMessages;
      NET::BitStream message;
      message.WriteBytes(bytes, kMessageBytes);
      for (int i = 0; i < kMessages; ++i) a.manager->Send(2, message, 0, NET::kSendDefault, NET::kSendDefault, 0);
      // Side a keeps stepping after its sends because it also has to take in acknowledgements and
      // resend; the 50 ms per round gives the send budget time to refill.
      while (b.received < target) {
        a.Step();
        b.Step();
        Stopwatch::AdvanceManualClock(50000);
      }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
  }
  Stopwatch::UseManualClock(false);
}
BENCHMARK(BM_TransportMessages)->Repetitions(3);

void BM_RawUdpMessages(benchmark::State& state) {
  const int sender = socket(AF_INET, SOCK_DGRAM, 0);
  const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x7F000001);
  bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // No port was set, so bind picks a free one. getsockname writes it back into address, which then
  // serves as the destination of sendto; length must hold the buffer size beforehand.
  socklen_t length = sizeof address;
  getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
  unsigned char bytes[kMessageBytes] = {};
  unsigned char in[1500];
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      sendto(sender, bytes, kMessageBytes, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // The whole batch has been sent by now and waits in the receiver's socket buffer; recv blocks
    // until a datagram is there, and only successful reads count.
    for (int got = 0; got < kMessages;) {
      if (recv(receiver, in, sizeof in, 0) > 0) ++got;
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  close(sender);
  close(receiver);
}
BENCHMARK(BM_RawUdpMessages)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("100 messages through the transport / raw UDP", "BM_TransportMessages",
                      "BM_RawUdpMessages");
  return 0;
}
