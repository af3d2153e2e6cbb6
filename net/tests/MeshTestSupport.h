#pragma once
// Meshes of real peers on loopback for the tests: each member a NET::Peer on its own socket, read by
// polling on the manual clock, with its owner's answers, the events its owner took, and a resolver
// that knows the loopback addresses of the members in its directory.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TransportTestSupport.h"
#include "net/mesh/Peer.h"

namespace NET::test {

constexpr KIV::uint32 kProtocol = 0x5A5A0001;
constexpr KIV::uint32 kMeshChannel = 1;
constexpr KIV::uint32 kSecondMeshChannel = 2;

inline std::string NodeBytes(KIV::uint64 id) {
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(id >> (8 * i)));
  return out;
}

// The whole bytes of an event's payload from its position on (what the owner reads); the position
// is left as it was.
inline std::string PayloadBytes(const PeerEvent& event) {
  const BitStream* stream = event.m_payload.Get();
  if (stream == nullptr) return std::string();
  const KIV::uint32 at = stream->GetPosition();
  std::string out;
  while (stream->GetRemainingBits() >= 8) out.push_back(static_cast<char>(stream->ReadUInt8()));
  stream->SetPosition(at);
  return out;
}

struct Member : INATAddressResolver {
  KIV::uint64 id;
  std::unique_ptr<RakNet::RakPeerInterface> rak = std::make_unique<RakNet::RakPeerInterface>();
  std::vector<PeerEvent> events;       // every event the owner took, in order
  std::vector<std::string> requests;  // the owner data of the joins the owner was asked about
  std::vector<KIV::uint32> ended;      // tokens of ended negotiations
  std::vector<const Member*> directory;
  bool accept = true;                 // the owner's answer to a join
  bool approve = true;                // ... and to a negotiation
  std::string ownerReply;             // what the owner adds to its answer
  KIV::uint32 nextToken = 7000;
  Peer peer{0};  // last: its mesh's closing reset still tells the resolver

  explicit Member(KIV::uint64 ownId, KIV::uint32 limit = 8, const char16_t* name = u"rider",
                  KIV::uint32 protocol = kProtocol)
      : id(ownId) {
    EXPECT_EQ(rak->Startup(0, "127.0.0.1", false), RakNet::RAKNET_STARTED);
    PeerOwnerCallbacks owner;
    owner.acceptConnection = [this](KIV::uint64, EConnectionResult, const BitStream* request, BitStream* reply) {
      requests.push_back(request != nullptr ? RemainingBytes(*request) : std::string());
      if (!ownerReply.empty()) reply->WriteBytes(ownerReply.data(), static_cast<KIV::uint32>(ownerReply.size()));
      return accept;
    };
    owner.approveNode = [this](KIV::uint64) { return approve; };
    const std::vector<ChannelDescriptor> channels = FourChannels();
    PeerConfig config;
    config.m_channels = channels.data();
    config.m_channelCount = static_cast<KIV::uint32>(channels.size());
    config.m_protocol = protocol;
    config.m_owner = &owner;
    config.m_meshChannel = kMeshChannel;
    config.m_secondMeshChannel = kSecondMeshChannel;
    EXPECT_TRUE(peer.Init(config));
    peer.GetTransport()->SetRakPeer(rak.get());
    peer.GetTransport()->SetRandomSeed(static_cast<KIV::int32>(id));
    peer.SetAddressResolver(this);
    EXPECT_TRUE(peer.Start(limit, Peer::kDefaultPort, id, name));
  }
  ~Member() override {
    peer.Shutdown();
    rak->Shutdown();
  }

  static std::string RemainingBytes(const BitStream& stream) {
    std::string out;
    while (stream.GetRemainingBits() >= 8) out.push_back(static_cast<char>(stream.ReadUInt8()));
    return out;
  }
  KIV::uint64 Id() const { return id; }
  UGNetworkManager& Transport() const { return *peer.GetTransport(); }
  UGNetAddress Address() const { return UGNetAddress(Id(), htonl(0x7F000001), htons(rak->GetBoundPort())); }
  // The address without the id, as a joiner knows the host before the handshake.
  UGNetAddress Endpoint() const { return UGNetAddress(0, htonl(0x7F000001), htons(rak->GetBoundPort())); }
  UGNetConnection* To(const Member& other) const { return Transport().FindById(other.Id()); }
  const DefaultRouterHelper& Router() const { return peer.GetMesh().Router(); }

  // Reads the socket, then the peer's frame.
  void Step() {
    rak->PollSocket();
    PeerEventQueue queue;
    peer.Update(queue);
    for (const PeerEvent& event : queue) events.push_back(event);
  }
  std::vector<const PeerEvent*> EventsOf(PeerEventKind kind) const {
    std::vector<const PeerEvent*> found;
    for (const PeerEvent& event : events) {
      if (event.m_kind == kind) found.push_back(&event);
    }
    return found;
  }
  // The owner's messages: sender, channel and bytes.
  std::vector<Received> Messages() const {
    std::vector<Received> messages;
    for (const PeerEvent* event : EventsOf(kPeerEventMessageReceived)) {
      messages.push_back({event->m_node, event->m_value, PayloadBytes(*event)});
    }
    return messages;
  }
  // Sends an owner's message to one node through the peer's transport.
  bool SendTo(KIV::uint64 node, const std::string& text, KIV::uint32 channel = kChannelReliable) const {
    BitStream message;
    message.WriteBytes(text.data(), static_cast<KIV::uint32>(text.size()));
    return Transport().Send(node, message, channel, kSendDefault, kSendDefault, 0);
  }

  KIV::uint32 NewToken(KIV::uint32& token) override { return token = nextToken++; }
  KIV::int32 Resolve(NegotiationRecord* record, KIV::uint32, bool, UGNetAddress& address) override {
    for (const Member* other : directory) {
      if (other->Id() == record->m_node) {
        address = other->Address();
        return kResolved;
      }
    }
    return kImpossible;
  }
  void NegotiationEnded(KIV::uint32 token) override { ended.push_back(token); }
  bool GetOwnAddress(UGNetAddress&) override { return false; }
};

using Pairs = std::vector<std::pair<KIV::uint64, KIV::uint64>>;

class MeshTest : public ManualClockTest {
 protected:
  static void Frames(std::initializer_list<Member*> members, int count, KIV::uint64 ms = 10) {
    for (int i = 0; i < count; ++i) {
      for (Member* member : members) member->Step();
      Advance(ms);
    }
  }
  // The joiner joins the host (made host first) and everybody runs until it is in.
  static void Join(Member& joiner, Member& host, std::initializer_list<Member*> everybody) {
    host.peer.SetIsHost(true);
    ASSERT_EQ(joiner.peer.Connect(host.Endpoint()), 2);
    Frames(everybody, 8);
    ASSERT_NE(joiner.To(host), nullptr);
    ASSERT_EQ(joiner.To(host)->State(), UGNetConnection::kConnected);
  }
  static Pairs LinksOf(const Member& member) {
    Pairs links;
    for (const auto& [id, node] : member.Router().GetGraph()) {
      for (const auto& entry : node->m_links) {
        if (id < entry.first) links.push_back({id, entry.first});
      }
    }
    return links;
  }
};

}  // namespace NET::test
