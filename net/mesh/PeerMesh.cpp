/*
 * Keeps the mesh's graph in step with the other nodes and negotiates direct connections between
 * members. Messages enter through HandleMessage and connection results through OnConnectionResult;
 * both update m_router, and some are passed on to the other nodes. Each negotiation is a record in
 * m_records that moves on by its Step in every Tick, by answers from the other node, or by the
 * result of a connection. The mesh owns these records, and apart from Reset only Tick deletes
 * them, so a record that has ended stays findable until the next Tick.
 */
#include "net/mesh/PeerMesh.h"

#include <new>

#include "net/BitStream.h"
#include "net/mesh/Peer.h"
#include "net/transport/UGNetworkManager.h"

namespace NET {

using KIV::int32;
using KIV::uint32;
using KIV::uint64;
using KIV::uint8;

NegotiationRecord::NegotiationRecord(PeerMesh* mesh, EState state, uint64 node, bool responder)
    : m_mesh(mesh), m_state(state), m_node(node), m_responder(responder) {}

// Leaving kConnecting, for whatever state, tells the resolver that the negotiation under this
// token has ended. State changes should go through here; Reset, which deletes records without a
// new state, does the same by hand.
void NegotiationRecord::SetState(EState state) {
  if (m_state == kConnecting) {
    if (INATAddressResolver* resolver = m_mesh->Resolver()) resolver->NegotiationEnded(m_token);
  }
  m_state = state;
}

// Called once per Tick. States without a case here do nothing and wait for a message, a connection
// result or their turn.
void NegotiationRecord::Step() {
  Peer* peer = m_mesh->GetPeer();
  INATAddressResolver* resolver = m_mesh->Resolver();
  switch (m_state) {
    case kInitiating: {
      // Without approval the state stays as it is, so the owner is asked again on the next Tick.
      if (peer == nullptr || !peer->ApproveNode(m_node)) return;
      if (resolver == nullptr) {
        MeshLog().Warning("negotiation with %llu: no address resolver", LogId(m_node));
        SetState(kFailed);
        return;
      }
      MsgNegotiateResponse request(kNegotiateRequest);
      UGNetAddress own;
      // With a known address of our own, the request carries it and the other side connects to us,
      // so this side only waits in kConnecting. Without one, a fresh token goes out and both sides
      // look each other up through the resolver once the request is accepted.
      if (resolver->GetOwnAddress(own)) {
        request.m_address = own;
        request.m_hasAddress = true;
        SetState(kConnecting);
      } else {
        resolver->NewToken(m_token);
        request.m_token = m_token;
        SetState(kAwaitingAccept);
      }
      m_mesh->SendTo(m_node, request);
      return;
    }
    case kAccepting:
      if (peer == nullptr || !peer->ApproveNode(m_node)) return;
      // The acceptance moves the initiator from kAwaitingAccept to kResolving, so both sides then
      // resolve with the token from the request.
      m_mesh->SendTo(m_node, MsgNegotiateResponse(kNegotiateAccept));
      SetState(kResolving);
      return;
    case kResolving: {
      if (resolver == nullptr) {
        MeshLog().Warning("negotiation with %llu: no address resolver", LogId(m_node));
        SetState(kFailed);
        return;
      }
      UGNetAddress address;
      const bool connecting = IsConnectingSide();
      switch (resolver->Resolve(this, m_token, connecting, address)) {
        case INATAddressResolver::kResolved:
          SetState(kConnecting);
          // Only the connecting side dials; the other stays in kConnecting until the connection
          // arrives and OnConnectionResult finishes the record.
          if (connecting && peer != nullptr) peer->Connect(UGNetAddress(m_node, address.m_address, address.m_port));
          return;
        case INATAddressResolver::kImpossible:
          SetState(kFailed);
          return;
        // The resolver has no result yet: the state stays kResolving and the next Tick asks again.
        default:
          return;
      }
    }
    default:
      return;
  }
}

void NegotiationRecord::HandleResponse(const MsgNegotiateResponse& message) {
  switch (message.m_code) {
    case kNegotiateRequest:
      // A request with an address is answered by connecting at once, without waiting for a turn.
      // One with only a token leaves the record in kWaitingTurn until Tick makes it kAccepting.
      if (message.m_hasAddress) {
        SetState(kConnecting);
        if (Peer* peer = m_mesh->GetPeer()) {
          peer->Connect(UGNetAddress(m_node, message.m_address.m_address, message.m_address.m_port));
        }
      } else {
        m_token = message.m_token;
      }
      return;
    case kNegotiateAccept:
      // An acceptance makes sense only while one is awaited; in any other state it ends the
      // negotiation as failed.
      SetState(m_state == kAwaitingAccept ? kResolving : kFailed);
      return;
    case kNegotiateNewToken:
      m_swapped = true;
      m_token = message.m_token;
      SetState(kResolving);
      return;
    case kNegotiateCancel:
      SetState(kCancelled);
      return;
    default:
      return;
  }
}

void NegotiationRecord::OnConnectFailed() {
  // The responder keeps its record and waits for the initiator's kNegotiateCancel, which
  // HandleResponse turns into kCancelled. As only the initiator sends it, the two sides do not
  // cancel each other.
  if (m_responder) return;
  SetState(kCancelled);
  m_mesh->SendTo(m_node, MsgNegotiateResponse(kNegotiateCancel));
}

PeerMesh::PeerMesh(bool negotiationMode, Peer* peer) : m_negotiationMode(negotiationMode), m_peer(peer) {
  // Both timers start with a full interval, so the first Tick neither broadcasts nor measures.
  m_graphRefreshTimer.Restart(kGraphRefreshMicros);
  m_linkStatisticsTimer.Restart(kLinkStatisticsMicros);
}

PeerMesh::~PeerMesh() { Reset(); }

INATAddressResolver* PeerMesh::Resolver() const { return m_peer != nullptr ? m_peer->GetAddressResolver() : nullptr; }

// Deletes the records directly instead of ending them, so no cancel is sent to the other nodes;
// only the resolver hears of those still connecting.
void PeerMesh::Reset() {
  m_router.ResetRoutes();
  INATAddressResolver* resolver = Resolver();
  for (NegotiationRecord* record : m_records) {
    if (record->m_state == NegotiationRecord::kConnecting && resolver != nullptr) {
      resolver->NegotiationEnded(record->m_token);
    }
    PoolDelete(record);
  }
  m_records.clear();
}

bool PeerMesh::IsLocalHost() const {
  // Before Start both identifiers can be 0 and would compare equal, hence the test for a real
  // local node.
  return m_router.GetLocalNode() != 0 && m_router.GetLocalNode() == m_router.GetHostNode();
}

// Lists every node but the local one and `except`; 0 leaves out nobody, as it is no node's
// identifier. On failure the list is emptied, so a caller that ignores the result sends to nobody
// and not to a random part of the mesh.
bool PeerMesh::OthersThan(uint64 except, PoolVector<uint64>& nodes) const {
  nodes.clear();
  try {
    for (const auto& entry : m_router.GetGraph()) {
      if (entry.first != m_router.GetLocalNode() && entry.first != except) nodes.push_back(entry.first);
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("mesh: the NET pool is exhausted, no list of nodes");
    nodes.clear();
    return false;
  }
  return true;
}

bool PeerMesh::SendToList(const PoolVector<uint64>& nodes, const P2PMessage& message) {
  AbstractNetworkManager* transport = m_peer != nullptr ? m_peer->GetTransport() : nullptr;
  // An empty list counts as not sent, so a broadcast from a node that is alone returns false.
  if (transport == nullptr || nodes.empty()) return false;
  BitStream stream;
  // The message is written once and the same stream goes to each node. One failed send makes the
  // result false but does not keep the others from getting it.
  if (!message.Write(stream)) return false;
  bool all = true;
  for (uint64 node : nodes) {
    if (!transport->Send(node, stream, m_peer->GetMeshChannel(), kChannelDefault, kChannelDefault, 0)) all = false;
  }
  return all;
}

bool PeerMesh::SendTo(uint64 node, const P2PMessage& message) {
  PoolVector<uint64> one;
  try {
    one.push_back(node);
  } catch (const std::bad_alloc&) {
    MeshLog().Error("mesh: the NET pool is exhausted, nothing sent to %llu", LogId(node));
    return false;
  }
  return SendToList(one, message);
}

bool PeerMesh::Broadcast(const P2PMessage& message) {
  PoolVector<uint64> nodes;
  return OthersThan(0, nodes) && SendToList(nodes, message);
}

void PeerMesh::ConnectToNode(uint64 node) {
  AbstractNetworkManager* transport = m_peer != nullptr ? m_peer->GetTransport() : nullptr;
  if (transport == nullptr) return;
  // Only the node's identifier is given, with address and port 0. A result of 0 reaches the owner
  // as a transport failure event, since the callers here get no return value.
  if (transport->Connect(UGNetAddress(node, 0, 0), nullptr, 2) == 0) m_peer->QueueTransportFailure(transport->LastError());
}

// Adds the link to the local graph and tells everyone but the other end. When C joins host H in a
// mesh with A and B, A and B are sent MsgNewNode(C) and then MsgNewConn(H, C), so the node is
// named before a link to it. A link between two members sends only the second message.
void PeerMesh::AnnounceConnection(uint64 localNode, uint64 otherNode, bool directNode) {
  if (directNode) m_router.AddNode(otherNode, "");
  PoolVector<uint64> others;
  OthersThan(otherNode, others);
  if (directNode && IsLocalHost()) SendToList(others, MsgNewNode(otherNode));
  m_router.InvalidateRoutes();
  m_router.AddLink(localNode, otherNode);
  SendToList(others, MsgNewConn(localNode, otherNode));
}

// The list is bounded by kMaxRecords because requests from other nodes also add to it. False means
// that nothing was added.
bool PeerMesh::AppendRecord(NegotiationRecord::EState state, uint64 node, bool responder) {
  if (m_records.size() >= kMaxRecords) {
    MeshLog().Warning("mesh: %zu negotiations are open, none more with %llu", m_records.size(), LogId(node));
    return false;
  }
  NegotiationRecord* record = PoolNew<NegotiationRecord>(this, state, node, responder);
  if (record == nullptr) {
    MeshLog().Error("mesh: the NET pool is exhausted, no negotiation with %llu", LogId(node));
    return false;
  }
  try {
    m_records.push_back(record);
  } catch (const std::bad_alloc&) {
    MeshLog().Error("mesh: the NET pool is exhausted, no negotiation with %llu", LogId(node));
    // The list did not take the pointer, so the record would be lost if it were not freed here.
    PoolDelete(record);
    return false;
  }
  return true;
}

void PeerMesh::OpenNegotiations() {
  for (const auto& entry : m_router.GetGraph()) {
    // The host is left out because the join already made a direct connection to it.
    if (entry.first == m_router.GetLocalNode() || entry.first == m_router.GetHostNode()) continue;
    AppendRecord(NegotiationRecord::kInitiating, entry.first, false);
  }
}

void PeerMesh::OpenNegotiationFromRequest(const MsgNegotiateResponse& request, uint64 sender) {
  if (!AppendRecord(NegotiationRecord::kWaitingTurn, sender, true)) return;
  // The new record is taken from the back, not through FindRecord, which returns the oldest record
  // and could find an earlier one for the same node.
  m_records.back()->HandleResponse(request);
}

NegotiationRecord* PeerMesh::FindRecord(uint64 node) const {
  for (NegotiationRecord* record : m_records) {
    if (record->m_node == node) return record;
  }
  return nullptr;
}

// False means the message was short, unknown or not applicable; it is then dropped. The stream
// still starts with the id, although the id is also passed separately.
bool PeerMesh::HandleMessage(uint8 id, const BitStream& stream, uint64 sender) {
  switch (id) {
    case kMsgNewConn: {
      MsgNewConn message;
      if (!message.Read(stream)) return false;
      // Links decide routes, so cached routes are dropped with every change to them.
      m_router.InvalidateRoutes();
      m_router.AddLink(message.m_first, message.m_second);
      return true;
    }
    case kMsgDelConn: {
      MsgDelConn message;
      if (!message.Read(stream)) return false;
      m_router.InvalidateRoutes();
      m_router.RemoveLink(message.m_first, message.m_second);
      return true;
    }
    case kMsgNewNode: {
      MsgNewNode message;
      if (!message.Read(stream)) return false;
      // Connecting to ourselves would give the transport a connection to its own id.
      if (message.m_node == m_router.GetLocalNode()) {
        MeshLog().Warning("MsgNewNode from %llu names the local node", LogId(sender));
        return false;
      }
      m_router.AddNodeFromMessage(message);
      // The host announces a newcomer to all members, and each of them connects to it in turn.
      ConnectToNode(message.m_node);
      return true;
    }
    case kMsgGraphRefresh: {
      MsgGraphRefresh message;
      return message.Read(stream) && m_router.ApplyGraphRefresh(message);
    }
    case kMsgEdgeList: {
      MsgEdgeList message;
      if (!message.Read(stream)) return false;
      // The graph is applied first, because the steps below walk it. In a mesh of host H with A
      // and B, the joiner C then connects to A and B, announces its link C-H to them and, if
      // negotiation is on, opens a record for each of the two.
      m_router.ApplyEdgeList(message);
      for (uint64 node : message.m_nodes) {
        if (node != m_router.GetLocalNode() && node != m_router.GetHostNode()) ConnectToNode(node);
      }
      AnnounceConnection(m_router.GetLocalNode(), sender, true);
      if (m_negotiationMode) OpenNegotiations();
      return true;
    }
    case kMsgNegotiateResponse: {
      MsgNegotiateResponse message;
      if (!message.Read(stream)) return false;
      // A request always opens a record of its own; every other code needs one that exists
      // already.
      if (message.m_code == kNegotiateRequest) {
        OpenNegotiationFromRequest(message, sender);
        return true;
      }
      NegotiationRecord* record = FindRecord(sender);
      if (record == nullptr) {
        MeshLog().Debug("MsgNegotiateResponse %d from %llu: no negotiation with it", message.m_code, LogId(sender));
        return false;
      }
      record->HandleResponse(message);
      return true;
    }
    default:
      MeshLog().Debug("mesh message %u from %llu: no such message, dropped", id, LogId(sender));
      return false;
  }
}

void PeerMesh::OnConnectionResult(uint64 node, bool success) {
  const bool localIsHost = IsLocalHost();
  const bool nodeIsHost = node == m_router.GetHostNode();
  // A member's own connection to the host is not announced here, because handling the host's edge
  // list does that. The host announces the newcomer as a node as well, a member just the link.
  if (success && (localIsHost || !nodeIsHost)) AnnounceConnection(m_router.GetLocalNode(), node, localIsHost || nodeIsHost);
  // Negotiations run between members only, so results on or with the host end here.
  if (nodeIsHost || localIsHost || m_router.GetHostNode() == 0) return;
  NegotiationRecord* record = FindRecord(node);
  if (record == nullptr) return;
  if (success) {
    record->SetState(NegotiationRecord::kFinished);
  } else {
    record->OnConnectFailed();
  }
}

void PeerMesh::RemoveNode(uint64 node) {
  m_router.InvalidateRoutes();
  m_router.RemoveNodeAndLinks(node);
  // OpenNegotiations makes no record for the host, so there is none to finish. For other nodes the
  // record is only marked, and the next Tick deletes it.
  if (node == m_router.GetHostNode()) return;
  if (NegotiationRecord* record = FindRecord(node)) record->SetState(NegotiationRecord::kFinished);
}

void PeerMesh::MeasureLinks() {
  AbstractNetworkManager* transport = m_peer != nullptr ? m_peer->GetTransport() : nullptr;
  if (transport == nullptr) return;
  PoolVector<uint64> neighbours;
  m_router.ListLocalNeighbours(neighbours);
  for (uint64 neighbour : neighbours) {
    const LinkStatsSample* sample = transport->GetLinkStats(neighbour);
    MeshLink* link = m_router.FindLink(m_router.GetLocalNode(), neighbour);
    // A neighbour without a sample or a link keeps its previous values.
    if (sample == nullptr || link == nullptr) continue;
    link->m_latency = static_cast<float>(sample->roundTrip);
    link->m_loss = sample->loss;
    // Traffic counts both directions: 1200 bytes sent and 800 received give 2000.
    link->m_traffic = sample->bytesSent + sample->bytesReceived;
  }
  if (const LinkStatsSample* own = transport->GetLinkStats(m_router.GetLocalNode())) m_router.SetLocalStatistics(*own);
}

// The refresh is sent before the links are measured, so when both timers run out in one call it
// carries the figures of the previous measurement.
void PeerMesh::Tick() {
  if (m_graphRefreshTimer.HasRun()) {
    MsgGraphRefresh refresh;
    if (m_router.FillGraphRefresh(refresh)) Broadcast(refresh);
    m_graphRefreshTimer.Restart(kGraphRefreshMicros);
  }
  if (m_linkStatisticsTimer.HasRun()) {
    MeasureLinks();
    m_linkStatisticsTimer.Restart(kLinkStatisticsMicros);
  }
  // By index: a step may send, never add or remove a record.
  for (size_t i = 0; i < m_records.size(); ++i) m_records[i]->Step();
  for (auto at = m_records.begin(); at != m_records.end();) {
    if ((*at)->IsOver()) {
      // The object is freed before its pointer leaves the list; erase returns the next position,
      // so the iterator moves on only in the other branch.
      PoolDelete(*at);
      at = m_records.erase(at);
    } else {
      ++at;
    }
  }
  // Requests that wait are taken one at a time in list order: only the front record gets its turn,
  // and those behind it wait until every record ahead has been deleted. As this comes after the
  // steps, the acceptance itself is sent on the next Tick.
  if (!m_records.empty() && m_records.front()->m_state == NegotiationRecord::kWaitingTurn) {
    m_records.front()->SetState(NegotiationRecord::kAccepting);
  }
}

}  // namespace NET
