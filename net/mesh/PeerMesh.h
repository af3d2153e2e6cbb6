#pragma once
// The peer's upkeep of the mesh: applies the mesh messages to the graph, announces its own
// connections, measures its links every 2 s and tells the others every 5 s, and negotiates direct
// connections between members that only reach each other through the host.
//
// A joining peer connects to the host first and gets the host's graph in the handshake reply; it
// learns of every later member from the host's MsgNewNode, and opens negotiations with the others.
// Runs on the peer's thread only.
#include "kiv/core/Types.h"
#include "net/mesh/DefaultRouterHelper.h"
#include "net/mesh/INATAddressResolver.h"
#include "net/mesh/P2PMessage.h"
#include "net/transport/PoolAllocator.h"
#include "online/Stopwatch.h"

namespace NET {

class BitStream;
class Peer;
class PeerMesh;

// One negotiation of a direct connection with another node.
class NegotiationRecord {
 public:
  enum EState : KIV::int32 {
    kWaitingTurn = 0,      // a responder's record opened by a request
    kInitiating = 1,       // will send the request
    kAwaitingAccept = 2,   // the initiator waits for the accept
    kAccepting = 3,        // the responder's turn: will send the accept
    kResolving = 4,        // resolving the other node's address
    kConnecting = 5,       // connecting or connected directly
    kCancelled = 7,
    kFailed = 8,
    kFinished = 9,
  };

  NegotiationRecord(PeerMesh* mesh, EState state, KIV::uint64 node, bool responder);

  // One tick's step of the record.
  void Step();
  void HandleResponse(const MsgNegotiateResponse& message);
  // The direct connection with the node failed.
  void OnConnectFailed();
  // Leaving the connecting state ends the resolver's negotiation first.
  void SetState(EState state);
  bool IsOver() const { return m_state == kCancelled || m_state == kFailed || m_state == kFinished; }
  // The side that connects: the responder unless the roles were exchanged.
  bool IsConnectingSide() const { return m_responder != m_swapped; }

  PeerMesh* m_mesh;
  EState m_state;
  KIV::uint64 m_node;
  KIV::uint32 m_token = 0;
  bool m_responder;
  bool m_swapped = false;
};

class PeerMesh {
 public:
  static constexpr KIV::uint64 kGraphRefreshMicros = 5000000;
  static constexpr KIV::uint64 kLinkStatisticsMicros = 2000000;
  // Two per other node (its own and the other's) at most; a flood of requests beyond is refused.
  static constexpr size_t kMaxRecords = 2 * DefaultRouterHelper::kMaxNodes;
  // The mesh's sends take the mesh channel's default priority and send mode.
  static constexpr KIV::uint32 kChannelDefault = kSendDefault;

  PeerMesh(bool negotiationMode, Peer* peer);
  ~PeerMesh();
  PeerMesh(const PeerMesh&) = delete;
  PeerMesh& operator=(const PeerMesh&) = delete;

  // Graph and routes cleared, local and host forgotten, every negotiation dropped.
  void Reset();
  // Once a frame while the peer runs.
  void Tick();
  // A mesh message (its first byte `id`) from `sender`; false when it was refused or dropped.
  bool HandleMessage(KIV::uint8 id, const BitStream& stream, KIV::uint64 sender);
  // The transport's result of a connection with the node.
  void OnConnectionResult(KIV::uint64 node, bool success);
  void RemoveNode(KIV::uint64 node);

  bool SendTo(KIV::uint64 node, const P2PMessage& message);
  bool SendToList(const PoolVector<KIV::uint64>& nodes, const P2PMessage& message);
  // To every node of the graph but the local one.
  bool Broadcast(const P2PMessage& message);
  // A routed-only connection to the node; a refusal becomes a transport-failure event.
  void ConnectToNode(KIV::uint64 node);
  void AnnounceConnection(KIV::uint64 localNode, KIV::uint64 otherNode, bool directNode);
  void OpenNegotiations();
  void OpenNegotiationFromRequest(const MsgNegotiateResponse& request, KIV::uint64 sender);

  // The oldest record for the node; null without one.
  NegotiationRecord* FindRecord(KIV::uint64 node) const;
  bool HasPendingNegotiations() const { return !m_records.empty(); }
  const PoolDeque<NegotiationRecord*>& Records() const { return m_records; }
  DefaultRouterHelper& Router() { return m_router; }
  const DefaultRouterHelper& Router() const { return m_router; }
  NET::Peer* GetPeer() const { return m_peer; }
  INATAddressResolver* Resolver() const;
  bool IsNegotiationMode() const { return m_negotiationMode; }
  bool IsLocalHost() const;

 private:
  // Counts down from its start; only whole elapsed seconds count.
  struct CountdownTimer {
    Stopwatch m_watch;
    KIV::uint64 m_durationMicros = 0;
    void Restart(KIV::uint64 durationMicros) {
      m_watch.Start();
      m_durationMicros = durationMicros;
    }
    bool HasRun() const { return m_watch.ElapsedMicroseconds() / 1000000 >= m_durationMicros / 1000000; }
  };

  // Every graph node but the local one and `except`.
  bool OthersThan(KIV::uint64 except, PoolVector<KIV::uint64>& nodes) const;
  bool AppendRecord(NegotiationRecord::EState state, KIV::uint64 node, bool responder);
  void MeasureLinks();

  CountdownTimer m_graphRefreshTimer;
  CountdownTimer m_linkStatisticsTimer;
  bool m_negotiationMode;
  DefaultRouterHelper m_router;
  NET::Peer* m_peer;
  PoolDeque<NegotiationRecord*> m_records;
};

}  // namespace NET
