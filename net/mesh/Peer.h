#pragma once
// The local player's end of the peer mesh: owns the UDP transport and the mesh, answers the handshake
// of every peer that connects, and turns what its owner (the match-maker) must know into events the
// owner takes once a frame.
//
// Joins, handshake answers and mesh messages come from other machines: a join that fails a check is
// answered with its refusal code, a handshake answer that claims what its sender is not is not
// applied, mesh traffic from a node outside the graph is dropped, and the event queue is bounded;
// each with a line in the log "/LIBS/NETWORK/PEER".
//
// Everything runs on the thread that calls Update: the transport calls the handlers from inside its
// Update and FlushAll, which the peer's Update drives.
#include <functional>

#include "kiv/core/LogContext.h"
#include "kiv/core/Types.h"
#include "net/BitStream.h"
#include "net/SharedStream.h"
#include "net/mesh/INATAddressResolver.h"
#include "net/mesh/PeerMesh.h"
#include "net/transport/PoolAllocator.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class UGNetworkManager;

enum PeerEventKind : KIV::uint8 {
  kPeerEventJoinResult = 0,            // value: the result code; payload: the handshake data
  kPeerEventMeshConnectionResult = 1,  // the same, for a connection made once joined
  kPeerEventDisconnected = 2,          // value: the EDisconnectionReason
  kPeerEventMessageReceived = 3,       // value: the channel; payload: the datagram's
  kPeerEventCriticalSituation = 4,     // value: the ECriticalSituation; node 0
  kPeerEventTransportFailure = 5,      // value: the transport's error code; node 0
};

struct PeerEvent {
  PeerEventKind m_kind = kPeerEventJoinResult;
  KIV::uint8 m_value = 0;
  KIV::uint64 m_node = 0;
  SharedStream m_payload;  // empty when there is none
};

using PeerEventQueue = PoolDeque<PeerEvent>;

struct PeerOwnerCallbacks {
  // The host's decision on a join: the request is positioned after the mesh part; what the owner
  // writes into `reply` follows the mesh part of the answer. Absent: every join that passes the
  // peer's own checks is accepted.
  std::function<bool(KIV::uint64 node, EConnectionResult result, const BitStream* request, BitStream* reply)>
      acceptConnection;
  // Handed to the transport as its raw datagram handler; may be absent.
  std::function<void(const UGNetAddress& sender, const KIV::uint8* bytes, KIV::uint32 length)> rawDatagram;
  // Allows the negotiation of a direct connection with the node. Absent: always allowed.
  std::function<bool(KIV::uint64 node)> approveNode;
};

struct PeerConfig {
  const ChannelDescriptor* m_channels = nullptr;
  KIV::uint32 m_channelCount = 0;
  KIV::uint32 m_protocol = 0;
  const PeerOwnerCallbacks* m_owner = nullptr;  // copied at Init
  KIV::int32 m_meshChannel = -1;
  KIV::int32 m_secondMeshChannel = -1;
};

class Peer {
 public:
  // What the match-maker starts its peer with.
  static constexpr KIV::uint32 kDefaultConnections = 16;
  static constexpr KIV::uint16 kDefaultPort = 33766;
  // Events a frame may hold for the owner; a flood beyond is dropped (and logged).
  static constexpr size_t kMaxEvents = 4096;

  // Negotiation of direct connections is on when `negotiationOff` is 0 (the match-maker's case).
  explicit Peer(KIV::int32 negotiationOff);
  // The transport must be shut down first.
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Creates the transport and configures it; false when it cannot be made or configured.
  bool Init(const PeerConfig& config);
  void SetAddressResolver(INATAddressResolver* resolver);
  void SetIsHost(bool host);
  bool Start(KIV::uint32 maxConnections, KIV::uint16 port, KIV::uint64 localNode, const char16_t* localName);
  // Joins a host (while joining) or links to another member: the transport's Connect result.
  KIV::int32 Connect(const UGNetAddress& address, const BitStream* request = nullptr);
  // To every node of the graph but the local one; false when a send failed.
  bool Broadcast(const BitStream& stream, KIV::uint32 channel, KIV::uint32 priority, KIV::uint32 sendMode);
  void RemoveNode(KIV::uint64 node);
  void SetNodeName(KIV::uint64 node, const char16_t* name);
  // 1 all closed, 2 some still closing, 0 failed.
  KIV::int32 DisconnectAll(bool immediate);
  // Once a frame: drives the transport, hands the owner this frame's events (replacing what its
  // queue held), then ticks the mesh.
  void Update(PeerEventQueue& ownerQueue);
  bool HasPendingNegotiations() const { return m_mesh.HasPendingNegotiations(); }
  KIV::uint32 GetNodeLinkCount(KIV::uint64 node) const;
  KIV::int32 Stop(KIV::uint32 timeoutMs);
  bool Reset();
  void Shutdown();

  // A peer that wants to join must carry every bit of the host's mask.
  void SetFeatureMask(KIV::uint32 mask) { m_featureMask = mask; }
  KIV::uint32 GetFeatureMask() const { return m_featureMask; }
  bool IsRunning() const { return m_running; }
  bool IsJoining() const { return m_joining; }
  // Null before Init and after Shutdown. The owner sends to single nodes through it.
  UGNetworkManager* GetTransport() const { return m_transport; }
  PeerMesh& GetMesh() { return m_mesh; }
  const PeerMesh& GetMesh() const { return m_mesh; }
  DefaultRouterHelper& GetRouter() { return m_mesh.Router(); }

  // For the mesh.
  KIV::uint32 GetMeshChannel() const { return static_cast<KIV::uint32>(m_meshChannel); }
  bool ApproveNode(KIV::uint64 node);
  void QueueTransportFailure(KIV::uint32 errorCode);
  INATAddressResolver* GetAddressResolver() const { return m_resolver; }

  static const KIV::LogContext& Log();

 private:
  ConnectionResponse OnConnectionRequest(KIV::uint64 node, EConnectionResult result, const BitStream* request,
                                         BitStream* reply);
  void OnConnectionResult(KIV::uint64 node, const BitStream* data, EConnectionResult result, bool initiator);
  bool OnDisconnected(KIV::uint64 node, EDisconnectionReason reason);
  void OnReceive(KIV::uint64 sender, KIV::uint32 channel, const BitStream& stream);
  void OnRouteQuery(KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender, RouteInfo& route);
  void OnCriticalSituation(ECriticalSituation situation);

  // The host's answer; the reply is built in m_replyStream.
  ConnectionResponse AnswerJoin(KIV::uint64 node, const BitStream& request);
  // Applies the mesh part of a handshake answer to a connection this peer made.
  void ReadJoinReply(KIV::uint64 node, const BitStream& data, EConnectionResult result);
  // Running false, joining true, events dropped, mesh reset, transport restarted.
  bool ResetState();
  void Queue(PeerEventKind kind, KIV::uint8 value, KIV::uint64 node, const BitStream* payload);
  bool IsMeshChannel(KIV::uint32 channel) const;

  PeerEventQueue m_events;
  // Before the mesh: its records name the resolver until the mesh is gone.
  INATAddressResolver* m_resolver = nullptr;
  PeerMesh m_mesh;
  KIV::uint32 m_protocol = 0;
  KIV::uint32 m_featureMask = 0;
  bool m_running = false;
  bool m_joining = true;
  KIV::int32 m_meshChannel = -1;
  KIV::int32 m_secondMeshChannel = -1;
  UGNetworkManager* m_transport = nullptr;
  PeerOwnerCallbacks m_owner;
  TransportCallbacks m_callbacks;
  BitStream m_replyStream;
  size_t m_droppedEvents = 0;
};

}  // namespace NET
