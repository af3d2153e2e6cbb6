/*
 * Runs the local end of a peer mesh: it drives the transport once a frame, answers handshakes,
 * routes mesh messages to m_mesh and queues everything else as events for the owner. The transport
 * calls in through the handlers the constructor binds; these change the router's graph, append to
 * m_events, or both, and Update hands the queue over by swapping it. Init must come before Start,
 * since Init creates the transport, and Start clears earlier state before it enters the local
 * node. A join answer is built in m_replyStream, which is shared by all handshakes and therefore
 * cleared at the start of each.
 */
#include "net/mesh/Peer.h"

#include <new>

#include "kiv/core/TString.h"
#include "net/mesh/JoinPayload.h"
#include "net/transport/NetPacket.h"
#include "net/transport/UGNetworkManager.h"

namespace NET {

using KIV::int32;
using KIV::uint16;
using KIV::uint32;
using KIV::uint64;
using KIV::uint8;

namespace {

// What a handshake packet carries besides its 10-byte header: an answer longer than this would be
// sent by nobody, and the joiner would wait for it in vain.
constexpr uint32 kMaxHandshakeData = kMaxPayloadLength - 10;

// Latin-1, cut to what a node's name holds; characters beyond Latin-1 become '?'.
void NarrowName(const char16_t* wide, char (&out)[MeshNode::kNameSize]) {
  // The copy stops one short of kNameSize so that the terminator always has room, and a null name
  // becomes an empty string. A surrogate pair is decoded as one character and so takes one byte of
  // the result.
  size_t length = 0;
  if (wide != nullptr) {
    const char16_t* at = wide;
    while (*at != 0 && length < MeshNode::kNameSize - 1) KIV::EncodeLatin1(KIV::DecodeUtf16(at), &out[length++]);
  }
  out[length] = '\0';
}

}  // namespace

const KIV::LogContext& Peer::Log() {
  static const KIV::LogContext log("/LIBS/NETWORK/PEER");
  return log;
}

// The handlers capture this, so they are tied to this object's address; copying is deleted in the
// class. They take effect only when Init passes m_callbacks to the transport. A negotiationOff of
// 0 gives the mesh true, which makes it open negotiations when the host's graph arrives.
Peer::Peer(int32 negotiationOff) : m_mesh(negotiationOff == 0, this) {
  m_callbacks.connectionRequest = [this](uint64 node, EConnectionResult result, const BitStream* request,
                                         BitStream* reply) { return OnConnectionRequest(node, result, request, reply); };
  m_callbacks.connectionResult = [this](uint64 node, const BitStream* data, EConnectionResult result, bool initiator) {
    OnConnectionResult(node, data, result, initiator);
  };
  m_callbacks.disconnection = [this](uint64 node, EDisconnectionReason reason) { return OnDisconnected(node, reason); };
  m_callbacks.receive = [this](uint64 sender, uint32 channel, const BitStream& stream) {
    OnReceive(sender, channel, stream);
  };
  m_callbacks.routeQuery = [this](uint64 destination, uint64 origin, uint64 sender, RouteInfo& route) {
    OnRouteQuery(destination, origin, sender, route);
  };
  m_callbacks.criticalSituation = [this](ECriticalSituation situation) { OnCriticalSituation(situation); };
}

Peer::~Peer() {
  if (m_transport != nullptr) {
    Log().Error("the peer is destroyed with its transport: shut down now");
    Shutdown();
  }
  m_replyStream.ReleaseHeapBuffer();
  m_events.clear();
}

// May be called again: an existing transport is kept and configured anew, while the feature mask
// goes back to 0, so SetFeatureMask belongs after Init. Without an owner in the config, all owner
// callbacks are empty and the peer falls back to its defaults. If Configure fails, the transport
// stays allocated until Shutdown.
bool Peer::Init(const PeerConfig& config) {
  m_protocol = config.m_protocol;
  m_featureMask = 0;
  m_owner = config.m_owner != nullptr ? *config.m_owner : PeerOwnerCallbacks();
  m_meshChannel = config.m_meshChannel;
  m_secondMeshChannel = config.m_secondMeshChannel;
  // Must be set before Configure below, which is where the transport receives m_callbacks.
  m_callbacks.rawDatagram = m_owner.rawDatagram;
  if (m_transport == nullptr) m_transport = UGNetworkManager::Create();
  if (m_transport == nullptr) {
    Log().Error("the NET pool is exhausted: the peer has no transport");
    return false;
  }
  if (!m_transport->Configure(m_callbacks, config.m_channels, config.m_channelCount, nullptr)) {
    Log().Error("the transport refused its configuration (%u channels)", config.m_channelCount);
    return false;
  }
  return true;
}

void Peer::SetAddressResolver(INATAddressResolver* resolver) {
  // The former resolver is detached first, so that two resolvers do not both refer to this peer.
  // Setting the same one again skips the detour through null.
  if (m_resolver != nullptr && m_resolver != resolver) m_resolver->SetPeer(nullptr);
  m_resolver = resolver;
  if (resolver != nullptr) resolver->SetPeer(this);
}

void Peer::SetIsHost(bool host) {
  DefaultRouterHelper& router = m_mesh.Router();
  if (host) {
    // The host is named by the local node's identifier, so this has to follow Start, which sets
    // that identifier and also turns m_joining back on. Before it the identifier may still be 0,
    // and IsLocalHost takes 0 for no host.
    router.SetHostNode(router.GetLocalNode());
    m_joining = false;
  } else {
    router.SetHostNode(0);
  }
}

bool Peer::ResetState() {
  m_running = false;
  m_joining = true;
  m_events.clear();
  m_droppedEvents = 0;
  // Deletes the open negotiation records, after telling the resolver of those still connecting.
  m_mesh.Reset();
  m_replyStream.Reset();
  return m_transport != nullptr && m_transport->Restart();
}

bool Peer::Start(uint32 maxConnections, uint16 port, uint64 localNode, const char16_t* localName) {
  // The result is not needed here: the missing transport is checked next. Even a start that fails
  // has therefore dropped the previous events, negotiations and running flag.
  ResetState();
  if (m_transport == nullptr) {
    Log().Error("start: the peer has no transport (Init first)");
    return false;
  }
  if (localNode == 0) {
    Log().Error("start: node 0 is no node");
    return false;
  }
  char name[MeshNode::kNameSize];
  NarrowName(localName, name);
  DefaultRouterHelper& router = m_mesh.Router();
  // The local node is entered in the graph like any other, which is why loops over the graph, such
  // as the one in Broadcast, have to skip it.
  router.AddNode(localNode, name);
  router.SetLocalNode(localNode);
  router.SetLocalName(name);
  m_running = m_transport->Start(maxConnections, port, localNode);
  if (!m_running) Log().Error("start: the transport did not start (error %u)", m_transport->LastError());
  return m_running;
}

// Returns 0 without touching the network when there is no transport or the request cannot be
// written; otherwise the transport's own result. The caller's request follows the mesh part in the
// stream.
int32 Peer::Connect(const UGNetAddress& address, const BitStream* request) {
  if (m_transport == nullptr) {
    Log().Error("connect: the peer has no transport");
    return 0;
  }
  BitStream stream;
  JoinRequest join;
  join.m_protocol = m_protocol;
  join.m_features = m_featureMask;
  join.m_isHost = m_mesh.IsLocalHost();
  if (!join.Write(stream, request)) return 0;
  // The last argument tells a join (0) from a link made once joined (1); m_joining turns false
  // with the first accepted connection or when this peer becomes host.
  return m_transport->Connect(address, &stream, m_joining ? 0 : 1);
}

bool Peer::Broadcast(const BitStream& stream, uint32 channel, uint32 priority, uint32 sendMode) {
  if (m_transport == nullptr) return false;
  const uint64 local = m_mesh.Router().GetLocalNode();
  // A failed send does not end the loop, so the remaining nodes still get the message. With no
  // other node in the graph the result is true, unlike PeerMesh::Broadcast, which returns false
  // then.
  bool all = true;
  for (const auto& entry : m_mesh.Router().GetGraph()) {
    if (entry.first == local) continue;
    if (!m_transport->Send(entry.first, stream, channel, priority, sendMode, 0)) all = false;
  }
  return all;
}

void Peer::RemoveNode(uint64 node) {
  if (node == 0 || node == m_mesh.Router().GetLocalNode()) {
    Log().Warning("remove node %llu: not another node of the mesh", LogId(node));
    return;
  }
  // The graph loses the node before the transport closes its connection, so nothing sent from here
  // on by walking the graph is addressed to it.
  m_mesh.RemoveNode(node);
  if (m_transport != nullptr) m_transport->Disconnect(node, true);
}

void Peer::SetNodeName(uint64 node, const char16_t* name) {
  MeshNode* found = m_mesh.Router().FindNode(node);
  if (found == nullptr) return;
  char narrow[MeshNode::kNameSize];
  NarrowName(name, narrow);
  found->SetName(narrow);
}

int32 Peer::DisconnectAll(bool immediate) { return m_transport != nullptr ? m_transport->DisconnectAll(immediate) : 1; }

// The transport runs first because its handlers fill m_events; only then is the queue handed over.
// Anything queued after the swap waits for the next call. When the peer is not running, the
// owner's queue is left untouched, so it still holds the events of the last frame.
void Peer::Update(PeerEventQueue& ownerQueue) {
  if (!m_running || m_transport == nullptr) return;
  // A result of 0 with kNetErrorNoConnection is no failure, merely a peer with nobody connected,
  // and would otherwise raise an event every frame.
  if (m_transport->Update() == 0 && m_transport->LastError() != kNetErrorNoConnection) {
    QueueTransportFailure(m_transport->LastError());
  }
  if (m_transport->FlushAll() == 0) QueueTransportFailure(m_transport->LastError());
  // The owner's queue takes this frame's events, whatever it held before.
  ownerQueue.clear();
  // Since the owner's queue was just emptied, the swap leaves m_events empty for the next frame
  // and copies no event.
  ownerQueue.swap(m_events);
  if (m_droppedEvents != 0) {
    Log().Warning("%zu events beyond %zu in one frame were dropped", m_droppedEvents, kMaxEvents);
    m_droppedEvents = 0;
  }
  m_mesh.Tick();
}

uint32 Peer::GetNodeLinkCount(uint64 node) const {
  const MeshNode* found = m_mesh.Router().FindNode(node);
  return found != nullptr ? static_cast<uint32>(found->m_links.size()) : 0;
}

int32 Peer::Stop(uint32 timeoutMs) {
  ResetState();
  m_mesh.Router().SetHostNode(0);
  if (m_transport == nullptr) return 1;
  // The transport takes seconds: 1500 ms becomes 1.5. Without a transport the result above is 1,
  // the same as when everything is closed.
  return m_transport->Stop(static_cast<float>(timeoutMs) / 1000.0f);
}

bool Peer::Reset() { return ResetState(); }

// Can be called repeatedly, since a null transport ends it early. Pointers obtained from
// GetTransport are invalid afterwards; the graph and the queued events stay as they are.
void Peer::Shutdown() {
  m_running = false;
  if (m_transport == nullptr) return;
  m_transport->Shutdown(0.0f);
  UGNetworkManager::Destroy(m_transport);
  m_transport = nullptr;
}

bool Peer::ApproveNode(uint64 node) { return !m_owner.approveNode || m_owner.approveNode(node); }

void Peer::QueueTransportFailure(uint32 errorCode) {
  // An event's value is one byte, so the code travels as its low eight bits. Node 0 marks an event
  // that concerns no single node.
  Queue(kPeerEventTransportFailure, static_cast<uint8>(errorCode), 0, nullptr);
}

bool Peer::IsMeshChannel(uint32 channel) const {
  // The sign is tested before the cast because -1, the value for an unset channel, would turn into
  // 4294967295 and could match a channel of that number.
  return (m_meshChannel >= 0 && channel == static_cast<uint32>(m_meshChannel)) ||
         (m_secondMeshChannel >= 0 && channel == static_cast<uint32>(m_secondMeshChannel));
}

// Accepts events until kMaxEvents are held. With 4096 waiting, the next one is dropped with a
// warning and later ones are merely counted, so a flood does not fill the log too; Update then
// reports the total and sets the counter back to 0.
void Peer::Queue(PeerEventKind kind, uint8 value, uint64 node, const BitStream* payload) {
  if (m_events.size() >= kMaxEvents) {
    if (m_droppedEvents++ == 0) {
      Log().Warning("%zu events wait for the owner: event %u from %llu dropped, and what follows this frame",
                    m_events.size(), unsigned(kind), LogId(node));
    }
    return;
  }
  PeerEvent event;
  event.m_kind = kind;
  event.m_value = value;
  event.m_node = node;
  if (payload != nullptr) {
    event.m_payload = SharedStream(payload);
    // An event whose payload could not be made is dropped whole, so that the owner does not
    // mistake it for one that came without data.
    if (event.m_payload.Get() == nullptr) {
      Log().Error("the NET pool is exhausted: event %u from %llu dropped", unsigned(kind), LogId(node));
      return;
    }
  }
  // The exception is caught here because most callers are handlers running inside the transport,
  // which should lose one event and not be unwound.
  try {
    m_events.push_back(event);
  } catch (const std::bad_alloc&) {
    Log().Error("the NET pool is exhausted: event %u from %llu dropped", unsigned(kind), LogId(node));
  }
}

// --- the transport's callbacks ------------------------------------------------------------------

ConnectionResponse Peer::OnConnectionRequest(uint64 node, EConnectionResult result, const BitStream* request,
                                             BitStream* reply) {
  ConnectionResponse response;
  response.code = result;
  // A request the transport has already turned down goes back with its code unchanged and no reply
  // data.
  if (result != kConnectionAccepted) return response;
  // The stream still holds the previous handshake's answer, which would otherwise be sent to this
  // node.
  m_replyStream.Reset();
  const DefaultRouterHelper& router = m_mesh.Router();
  if (node == 0 || node == router.GetLocalNode()) {
    Log().Warning("join from %llu refused: the local node's own identifier", LogId(node));
    response.code = kConnectionRefused;
    return response;
  }
  if (request == nullptr) {
    Log().Warning("join from %llu refused: it carries no request", LogId(node));
    response.code = kJoinNoRequest;
    return response;
  }
  if (m_mesh.IsLocalHost()) {
    response = AnswerJoin(node, *request);
  } else {
    // Members link only with members the host told them of: whoever else asks is no member.
    if (router.FindNode(node) == nullptr) {
      Log().Warning("link from %llu refused: no node of the mesh", LogId(node));
      response.code = kConnectionRefused;
      return response;
    }
    // A member only checks that the request can be read; protocol and features were the host's to
    // judge when the node joined.
    JoinRequest join;
    if (!join.Read(*request)) {
      Log().Warning("link from %llu refused: its request is short", LogId(node));
      response.code = kJoinNoRequest;
      return response;
    }
    JoinReply answer;
    // The asker's own protocol is echoed, and with m_isHost false ReadJoinReply on the other side
    // stops at once, so a member's answer carries no graph and changes no host.
    answer.m_protocol = join.m_protocol;
    answer.m_isHost = false;
    answer.Write(m_replyStream, nullptr, nullptr);
  }
  // Refusals for protocol, features or a full mesh leave the stream empty and send only their
  // code. A refusal by the owner does get here with data, so the joiner can read what the owner
  // wrote.
  if (reply != nullptr && m_replyStream.GetLength() > 0) {
    reply->Reset();
    reply->WriteStreamBits(m_replyStream);
  }
  return response;
}

// The cheap checks on the request and the node limit come first, so the owner is asked only about
// joins the mesh could take. Reading the request also moves it past the mesh part, to where the
// owner's data begins.
ConnectionResponse Peer::AnswerJoin(uint64 node, const BitStream& request) {
  ConnectionResponse response;
  JoinRequest join;
  if (!join.Read(request)) {
    Log().Warning("join from %llu refused: its request is short", LogId(node));
    response.code = kJoinNoRequest;
    return response;
  }
  response.code = join.Admission(m_protocol, m_featureMask);
  if (response.code == kJoinWrongProtocol) {
    Log().Warning("join from %llu refused: protocol %08X, the host's is %08X", LogId(node), join.m_protocol, m_protocol);
    return response;
  }
  // With a mask of 6 and a joiner offering 2, the missing bits are 6 & ~2 = 4, which is what the
  // log shows.
  if (response.code == kJoinMissingFeature) {
    Log().Warning("join from %llu refused: features %08X lack %08X", LogId(node), join.m_features,
                  m_featureMask & ~join.m_features);
    return response;
  }
  const DefaultRouterHelper& router = m_mesh.Router();
  // A node already in the graph passes even when the mesh is full, because it would not add an
  // entry.
  if (router.FindNode(node) == nullptr && router.GetGraph().size() >= DefaultRouterHelper::kMaxNodes) {
    Log().Warning("join from %llu refused: the mesh holds %zu nodes", LogId(node), router.GetGraph().size());
    response.code = kConnectionLimit;
    return response;
  }
  BitStream ownerReply;
  const bool accepted =
      !m_owner.acceptConnection || m_owner.acceptConnection(node, kConnectionAccepted, &request, &ownerReply);
  // Filled only for an accepted join; a refused one gets an answer without the graph. The list is
  // built before the node is added, which happens later in the mesh's OnConnectionResult.
  MsgEdgeList graph;
  JoinReply answer;
  answer.m_protocol = join.m_protocol;
  answer.m_isHost = true;
  if ((accepted && !router.BuildEdgeList(graph)) ||
      !answer.Write(m_replyStream, accepted ? &graph : nullptr, ownerReply.GetLength() > 0 ? &ownerReply : nullptr) ||
      m_replyStream.GetByteLength() > kMaxHandshakeData) {
    Log().Warning("join from %llu refused: the answer (%u bytes) does not fit a handshake packet", LogId(node),
                  m_replyStream.GetByteLength());
    // The partly written or oversized answer is discarded so that the caller sends the code alone.
    // The owner has been asked by then, so a join it accepted can still end as kConnectionLimit.
    m_replyStream.Reset();
    response.code = kConnectionLimit;
    return response;
  }
  if (!accepted) {
    Log().Info("join from %llu refused by the owner", LogId(node));
    response.code = kJoinRefusedByOwner;
  }
  return response;
}

void Peer::ReadJoinReply(uint64 node, const BitStream& data, EConnectionResult result) {
  JoinReply reply;
  // An answer that is short, comes from a plain member or belongs to a refused connection leaves
  // the router alone.
  if (!reply.Read(data) || !reply.m_isHost || result != kConnectionAccepted) return;
  DefaultRouterHelper& router = m_mesh.Router();
  // Only the host that was joined hands over its graph; a member claiming the host later is ignored.
  if (!m_joining && node != router.GetHostNode()) {
    Log().Warning("the answer of %llu claims the host, which is %llu: not applied", LogId(node),
                  LogId(router.GetHostNode()));
    return;
  }
  // Has to precede HandleMessage: the edge list handler skips the host when it connects to the
  // listed nodes and opens negotiations, and would otherwise treat it as one more member.
  router.SetHostNode(node);
  if (data.GetRemainingBits() < 8) {
    Log().Warning("the host's answer from %llu carries no graph", LogId(node));
    return;
  }
  const uint8 id = data.ReadUInt8();
  // The id was only peeked at. Moving back 8 bits lets the message's Read start at its id, as it
  // does for messages that arrive through OnReceive.
  data.SetPosition(data.GetPosition() - 8);
  if (id != kMsgEdgeList) {
    Log().Warning("the host's answer from %llu carries message %u where its graph belongs: not applied", LogId(node),
                  unsigned(id));
    return;
  }
  m_mesh.HandleMessage(id, data, node);
}

void Peer::OnConnectionResult(uint64 node, const BitStream* data, EConnectionResult result, bool initiator) {
  // The answer is applied before the mesh hears of the connection, because the mesh compares the
  // node with the host that this call may just have set.
  if (initiator && data != nullptr) ReadJoinReply(node, *data, result);
  m_mesh.OnConnectionResult(node, result == kConnectionAccepted);
  // Taken before m_joining is cleared, so the connection that completes the join is still reported
  // as a join result. A member's later links become kPeerEventMeshConnectionResult; on the host
  // every result counts as a join.
  const bool joinResult = m_mesh.IsLocalHost() || m_joining;
  if (m_joining && result == kConnectionAccepted) m_joining = false;
  Queue(joinResult ? kPeerEventJoinResult : kPeerEventMeshConnectionResult, result, node, data);
}

bool Peer::OnDisconnected(uint64 node, EDisconnectionReason reason) {
  Queue(kPeerEventDisconnected, reason, node, nullptr);
  DefaultRouterHelper& router = m_mesh.Router();
  const uint64 local = router.GetLocalNode();
  // Cached routes may lead over the lost link, so they are dropped together with it. Only the link
  // goes: the node stays in the graph and may be reached through others.
  router.InvalidateRoutes();
  router.RemoveLink(local, node);
  // The lost node is left out of the list, since the direct link to it is what has just gone. If
  // the list cannot be built, the local graph is still updated.
  PoolVector<uint64> others;
  try {
    for (const auto& entry : router.GetGraph()) {
      if (entry.first != local && entry.first != node) others.push_back(entry.first);
    }
  } catch (const std::bad_alloc&) {
    Log().Error("the NET pool is exhausted: nobody is told that %llu is gone", LogId(node));
    return false;
  }
  if (!others.empty()) m_mesh.SendToList(others, MsgDelConn(local, node));
  // Kept as a routed peer: the owner decides whether the node leaves.
  return false;
}

void Peer::OnReceive(uint64 sender, uint32 channel, const BitStream& stream) {
  // An empty datagram counts as first byte 0, without reading its data. Both the channel and the
  // id must match, so a message on a mesh channel with another first byte goes to the owner.
  const uint8 first = stream.GetByteLength() > 0 ? stream.GetData()[0] : 0;
  if (IsMeshChannel(channel) && IsMeshMessageId(first)) {
    m_mesh.HandleMessage(first, stream, sender);
    return;
  }
  Queue(kPeerEventMessageReceived, static_cast<uint8>(channel), sender, &stream);
}

void Peer::OnRouteQuery(uint64 destination, uint64 origin, uint64 sender, RouteInfo& route) {
  route = m_mesh.Router().GetRoute(destination, origin, sender);
  // A next hop of 0 means that no route exists; the debug line is the only trace, and no event is
  // queued.
  if (route.nextHop == 0) {
    Log().Debug("no route to %llu for a datagram from %llu by %llu: dropped", LogId(destination), LogId(origin),
                LogId(sender));
  }
}

void Peer::OnCriticalSituation(ECriticalSituation situation) { Queue(kPeerEventCriticalSituation, situation, 0, nullptr); }

}  // namespace NET
