/*
 * Keeps a peer's list of connections and moves datagrams between them and a socket borrowed from
 * RakNet. A hook on RakNet's receive thread copies framed datagrams into a queue; Update drains it
 * on the caller's side, checks frame and checksum, and hands the packets to a connection, a
 * callback or the next hop of a route. The calls go in the order Configure, Start, then repeated
 * Update and FlushAll, and at the end Stop or Shutdown, with m_state deciding what each call may
 * do. A graceful stop is finished by later updates. The public calls wrap the Impl methods so that
 * an exhausted pool becomes a failed result instead of an exception.
 */
#include "net/transport/UGNetworkManager.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "genericlib/math/NumericRoutines.h"
#include "kiv/core/LogContext.h"
#include "net/transport/NetChannel.h"
#include "net/transport/UGNetConnection.h"
#include "raknet/RakPeerInterface.h"
#include "raknet/SocketSend.h"
#include "net/CRN_System.h"

namespace NET {

namespace {

const KIV::LogContext& NetworkLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

// A datagram is framed by a 16-bit header length and a 16-bit magic, both low byte first. The
// checksum is the last four bytes and covers all that stands before it, the frame included.
constexpr KIV::uint32 kFrameBytes = 4;
constexpr KIV::uint32 kChecksumBytes = 4;
// Silence, in milliseconds, after which the application is told that no valid datagram arrives
// although connections exist.
constexpr KIV::uint64 kCriticalSilenceMs = 5000;

// Joins the bytes low byte first, so the result does not depend on the host's byte order or on
// alignment: 2C 01 and six zeros give 300. The caller must have checked that eight bytes can be
// read.
KIV::uint64 ReadId(const KIV::uint8* bytes) {
  KIV::uint64 value = 0;
  for (int i = 0; i < 8; ++i) value |= KIV::uint64(bytes[i]) << (8 * i);
  return value;
}

// The first IPv4 address of the host that is not a loopback one (network order); 0 when none.
KIV::uint32 FirstHostAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  KIV::uint32 found = 0;
  for (ifaddrs* entry = list; entry != nullptr && found == 0; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so the pointer is tested before the
    // family.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const KIV::uint32 address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    // Only the loopback test needs host order, where the first octet is the top byte; the stored
    // result stays in network order.
    if ((ntohl(address) >> 24) != 127) found = address;
  }
  freeifaddrs(list);
  return found;
}

// sendto errors that a datagram survives (the link's own checks notice real loss).
bool TolerableSendError(int error) {
  // SendDatagram counts these as sent. EWOULDBLOCK is also the value it uses while the socket is
  // not bound, so taking it out of this list would turn such sends into socket errors.
  return error == EAGAIN || error == EWOULDBLOCK || error == ECONNREFUSED || error == ECONNRESET ||
         error == EHOSTUNREACH || error == ENETUNREACH;
}

}  // namespace

// --- addresses ----------------------------------------------------------------------------------

const UGNetAddress UGNetAddress::Any;

KIV::uint16 UGNetAddress::GetPort() const { return ntohs(m_port); }

// Two addresses that both have an IP are compared by IP, family and port, and their ids are
// ignored. That is how a received sender, built with id 0, finds its connection. If either side
// has no IP, the ids decide.
bool UGNetAddress::Equals(const UGNetAddress& other) const {
  if (m_address != 0 && other.m_address != 0) {
    return m_address == other.m_address && m_family == other.m_family && m_port == other.m_port;
  }
  return m_id == other.m_id;
}

// --- datagram queue and socket --------------------------------------------------------------------

DatagramQueue::~DatagramQueue() { Clear(); }

// Takes ownership of the record whatever the result: a full queue deletes the new record and
// returns false. Dropping the newest matters, because the oldest may be in use by PumpReceived
// through the pointer from Front. Both locks are taken in the same order as in Clear, so the two
// cannot deadlock.
bool DatagramQueue::Push(RakNet::RNS2RecvStruct* record) {
  std::lock_guard<std::recursive_mutex> outer(m_outer);
  std::lock_guard<std::recursive_mutex> inner(m_inner);
  if (m_records.size() >= kMaxRecords) {
    delete record;
    return false;
  }
  m_records.push_back(record);
  return true;
}

// The record stays owned by the queue and the lock is released on return. The pointer therefore
// holds until PopFront or Clear; a concurrent Push does not disturb it, since the container stores
// pointers.
RakNet::RNS2RecvStruct* DatagramQueue::Front() {
  std::lock_guard<std::recursive_mutex> inner(m_inner);
  return m_records.empty() ? nullptr : m_records.front();
}

void DatagramQueue::PopFront() {
  std::lock_guard<std::recursive_mutex> inner(m_inner);
  if (m_records.empty()) return;
  delete m_records.front();
  m_records.pop_front();
}

size_t DatagramQueue::Count() {
  std::lock_guard<std::recursive_mutex> inner(m_inner);
  return m_records.size();
}

void DatagramQueue::Clear() {
  std::lock_guard<std::recursive_mutex> outer(m_outer);
  std::lock_guard<std::recursive_mutex> inner(m_inner);
  for (RakNet::RNS2RecvStruct* record : m_records) delete record;
  m_records.clear();
}

// Takes the native handle of the last socket the peer lists and gives the socket references back
// at once. The handle stays the property of the peer and is not closed by this class. A null peer
// or an empty list gives false.
bool SharedSocket::Bind(RakNet::RakPeerInterface* peer) {
  m_peer = peer;
  if (peer == nullptr) return false;
  std::vector<RakNet::RakNetSocket2*> sockets;
  peer->GetSockets(sockets);
  m_handle = sockets.empty() ? -1 : sockets.back()->GetNativeSocket();
  peer->ReleaseSockets(sockets);
  if (m_handle != -1) m_state = kBound;
  return m_handle != -1;
}

// Leaves the handle open, as RakNet goes on using it. The change of state is what stops the sends,
// because SendDatagram tests for kBound.
void SharedSocket::Unbind() {
  if (m_peer == nullptr) {
    m_state = kFailed;
    return;
  }
  std::vector<RakNet::RakNetSocket2*> sockets;
  m_peer->GetSockets(sockets);
  m_peer->ReleaseSockets(sockets);
  m_state = kUnbound;
}

// --- the abstract manager ---------------------------------------------------------------------------

AbstractNetworkManager::AbstractNetworkManager() {
  m_stopClock.Start();
  m_clock.Start();
}

AbstractNetworkManager::~AbstractNetworkManager() { m_connections.clear(); }

// Keeps the result below 1, which the scaling in RandomSequence relies on. The replacement is the
// largest float under 1.
float AbstractNetworkManager::Random() {
  const float value = Ran0(&m_random);
  return value >= 1.0f ? 0.99999994f : value;
}

// Gives 0 to 2047, an 11-bit range: 0.5 becomes 1024, and the largest value of Random, scaled to
// about 2047.9999, is cut to 2047.
KIV::uint16 AbstractNetworkManager::RandomSequence() {
  return static_cast<KIV::uint16>(std::min<KIV::uint32>(static_cast<KIV::uint32>(Random() * 2048.0f), 2047));
}

// Takes effect only in kConfigured. In the later states other than kError it returns true and
// leaves callbacks, descriptors and limits as they were, so new ones need a Shutdown first. If
// Initialise fails the state stays kConfigured and the call can be repeated. With a count of 9,
// descriptors 7 and 8 are left out.
bool AbstractNetworkManager::Configure(const TransportCallbacks& callbacks, const ChannelDescriptor* descriptors,
                                       KIV::uint32 count, const Limits* limits) {
  if (m_state == kError) {
    m_lastError = kNetErrorState;
    return false;
  }
  if (m_state != kConfigured) return true;
  m_callbacks = callbacks;
  m_callbacks.discoveryReply = nullptr;  // kept in the record, never called
  m_descriptors.clear();
  // Index 7 is the connection channel: at most 7 data channels.
  for (KIV::uint32 i = 0; i < count && i < kConnectionChannel; ++i) m_descriptors.push_back(descriptors[i]);
  m_limits = limits != nullptr ? *limits : Limits();
  if (!Initialise()) return false;
  m_state = kInitialised;
  return true;
}

// The port is given in host order and stored in network order. A failed Bind leaves the manager in
// kError, from which Restart leads back to kInitialised.
bool AbstractNetworkManager::Start(KIV::uint32 connectionLimit, KIV::uint16 port, KIV::uint64 ownId) {
  if (m_state == kRunning) return true;
  if (m_state != kInitialised) {
    m_lastError = kNetErrorState;
    return false;
  }
  m_connectionLimit = connectionLimit;
  m_connections.clear();
  m_ownAddress.m_port = htons(port);
  m_ownAddress.m_id = ownId;
  if (!Bind()) {
    m_state = kError;
    return false;
  }
  m_state = kRunning;
  // The silence is counted from here, not from the creation of the manager, which may lie far
  // back.
  m_criticalMarkMs = m_clock.ElapsedMilliseconds();
  return true;
}

// The list holds the reference; the returned pointer is a plain view of it. A new connection
// starts as kClosed, and UpdateImpl removes closed ones, so the caller has to start a handshake or
// attach it before the next update.
UGNetConnection* AbstractNetworkManager::NewConnection() {
  UGNetConnection* connection = PoolNew<UGNetConnection>(this);
  if (connection == nullptr) return nullptr;
  ConnectionRef handle(connection);
  if (!handle) return nullptr;
  m_connections.push_back(handle);
  return connection;
}

// Kind 2 attaches a routed connection, kind 1 tries a direct one with the routed way as fallback,
// and other values try a direct one alone. For a known peer 1 means connected and 2 under way; 0
// is a failure.
KIV::int32 AbstractNetworkManager::ConnectImpl(const UGNetAddress& address, const BitStream* userData, KIV::uint32 kind) {
  if (m_state != kRunning) {
    m_lastError = kNetErrorState;
    return 0;
  }
  if (UGNetConnection* known = FindByAddress(address)) {
    const KIV::uint32 state = known->State();
    // This test must come before the plain kConnected one: a connected routed peer may still be
    // raised to a direct link, and the other order would answer 1 and never try it.
    if (known->IsRouted() && state == UGNetConnection::kConnected && kind != 2) {
      return known->Connect(address, true, userData);
    }
    if (state == UGNetConnection::kConnected) return 1;
    if (state == UGNetConnection::kConnecting) return 2;
    // A known connection that is closed or disconnecting blocks a new attempt until UpdateImpl has
    // removed it from the list.
    m_lastError = kNetErrorState;
    return 0;
  }
  // The limit counts list entries, so routed connections and closed ones not yet removed take a
  // place too.
  if (m_connections.size() >= m_connectionLimit) {
    m_lastError = kNetErrorConnectionLimit;
    return 0;
  }
  UGNetConnection* connection = NewConnection();
  if (connection == nullptr) return 0;
  if (kind == 2) return connection->AttachRouted(address);
  return connection->Connect(address, kind == 1, userData);
}

// Id 0 stands for "no peer" throughout the manager, so it is refused here; otherwise it would
// match a connection whose id is not known yet.
UGNetConnection* AbstractNetworkManager::FindById(KIV::uint64 peerId) const {
  if (peerId == 0) return nullptr;
  for (const ConnectionRef& handle : m_connections) {
    if (handle && handle->PeerId() == peerId) return handle.Get();
  }
  return nullptr;
}

UGNetConnection* AbstractNetworkManager::FindByAddress(const UGNetAddress& address) const {
  for (const ConnectionRef& handle : m_connections) {
    if (handle && handle->Address().Equals(address)) return handle.Get();
  }
  return nullptr;
}

bool AbstractNetworkManager::QueryRoute(KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender,
                                        RouteInfo& route) const {
  if (!m_callbacks.routeQuery) return false;
  // Cleared before the callback, so that one which finds no route and writes nothing leaves
  // nextHop at 0, and a next hop from an earlier query cannot be taken for an answer.
  route = RouteInfo();
  m_callbacks.routeQuery(destination, origin, sender, route);
  return route.nextHop != 0;
}

// Destination 0 means a broadcast. To reach peer 7 with via 0 or 7, the message goes out on 7's
// connection with no destination in it. With via 9 it goes out on 9's connection and names 7, so
// that 9 can pass it on. A failure sets m_lastError.
bool AbstractNetworkManager::SendImpl(KIV::uint64 destinationId, const BitStream& stream, KIV::uint32 channelIndex,
                                  KIV::uint32 priority, KIV::uint32 sendMode, KIV::uint64 viaId) {
  if (m_state != kRunning) {
    m_lastError = kNetErrorState;
    return false;
  }
  if (destinationId == 0) return Broadcast(stream, channelIndex, priority, sendMode, viaId);
  const bool direct = viaId == 0 || viaId == destinationId;
  UGNetConnection* connection = FindById(direct ? destinationId : viaId);
  if (connection == nullptr || !connection->IsUsable()) {
    m_lastError = kNetErrorNoConnection;
    return false;
  }
  return connection->Send(stream, channelIndex, priority, sendMode, direct ? 0 : destinationId, false, 0);
}

// Having no connections counts as success. With a via peer a single copy is sent, marked for
// relaying, and that peer spreads it; see the kRelayBroadcast case of DispatchMessage.
bool AbstractNetworkManager::Broadcast(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority,
                                       KIV::uint32 sendMode, KIV::uint64 viaId) {
  if (m_state != kRunning) return false;
  if (m_connections.empty()) return true;
  if (viaId == 0) return SendToAll(stream, channelIndex, priority, sendMode, 0);
  UGNetConnection* via = FindById(viaId);
  if (via == nullptr || !via->IsUsable()) {
    m_lastError = kNetErrorNoConnection;
    return false;
  }
  return via->Send(stream, channelIndex, priority, sendMode, 0, true, 0);
}

// A nonzero origin means that this peer relays someone else's broadcast. The message is then
// delivered here as well, and the origin is skipped in the walk so that it does not get its own
// message back.
bool AbstractNetworkManager::SendToAll(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority,
                                       KIV::uint32 sendMode, KIV::uint64 originId) {
  if (originId != 0 && m_callbacks.receive) {
    const KIV::uint32 channelId = channelIndex < m_descriptors.size() ? m_descriptors[channelIndex].channelId : channelIndex;
    const BitStream copy = BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
    m_callbacks.receive(originId, channelId, copy);
  }
  bool all = true;
  // A copy of the handles: sends never change the list, but the walk holds a reference to each.
  for (size_t i = 0; i < m_connections.size(); ++i) {
    ConnectionRef handle = m_connections[i];
    UGNetConnection* connection = handle.Get();
    if (connection == nullptr || !connection->IsUsable()) continue;
    if (originId != 0 && connection->PeerId() == originId) continue;
    // Send stands left of the && on purpose: the other way round, the first failure would keep the
    // message from the remaining peers.
    all = connection->Send(stream, channelIndex, priority, sendMode, 0, false, originId) && all;
  }
  return all;
}

// Returns 0 on failure and 1 when there is nothing left to close, which includes the states before
// Start, where no links exist. Otherwise the connection's own result is passed on; DisconnectAll
// reads its 2 as an exchange still running.
KIV::int32 AbstractNetworkManager::Disconnect(KIV::uint64 peerId, bool immediate) {
  if (m_state == kError) {
    m_lastError = kNetErrorState;
    return 0;
  }
  if (m_state == kConfigured || m_state == kInitialised) return 1;
  UGNetConnection* connection = FindById(peerId);
  if (connection == nullptr || connection->State() == UGNetConnection::kNone) {
    m_lastError = kNetErrorNoConnection;
    return 0;
  }
  if (connection->State() == UGNetConnection::kClosed) return 1;
  return connection->Disconnect(immediate);
}

// Returns 1 when all connections are closed, 2 when some still wait for their exchange, 0 when one
// failed. Results of 1, 2 and 0 from three peers give 0 with kNetErrorMixedDisconnect, which tells
// a partial failure from a total one.
KIV::int32 AbstractNetworkManager::DisconnectAll(bool immediate) {
  if (m_state == kConfigured) return 1;
  bool allClosed = true;
  bool anyFailed = false;
  bool anyOk = false;
  for (size_t i = 0; i < m_connections.size(); ++i) {
    ConnectionRef handle = m_connections[i];
    UGNetConnection* connection = handle.Get();
    if (connection == nullptr) continue;
    const KIV::uint32 state = connection->State();
    if (state == UGNetConnection::kClosed) continue;
    // In kError the connections are just marked closed, without an exchange with the peer.
    if (state == UGNetConnection::kNone || m_state == kError) {
      connection->SetState(UGNetConnection::kClosed);
      continue;
    }
    // A graceful call does not start the exchange a second time; an immediate one goes through to
    // Disconnect and cuts it short.
    if (state == UGNetConnection::kDisconnecting && !immediate) {
      allClosed = false;
      anyOk = true;
      continue;
    }
    const KIV::int32 result = connection->Disconnect(immediate);
    if (result == 0) {
      anyFailed = true;
    } else {
      anyOk = true;
      if (result == 2) allClosed = false;
    }
  }
  if (anyFailed) {
    if (anyOk) m_lastError = kNetErrorMixedDisconnect;
    return 0;
  }
  return allClosed ? 1 : 2;
}

// The result 0 equals kNone and also stands for an unknown peer or a manager that is not running.
// The direct flag is cleared first, so it is defined on the early returns too.
KIV::uint32 AbstractNetworkManager::GetConnectionState(KIV::uint64 peerId, bool* direct) const {
  if (direct != nullptr) *direct = false;
  if (m_state != kRunning && m_state != kStopping) return 0;
  UGNetConnection* connection = FindById(peerId);
  if (connection == nullptr) return 0;
  if (direct != nullptr) *direct = !connection->IsRouted();
  return connection->State();
}

KIV::uint32 AbstractNetworkManager::TotalBandwidthFor(float seconds) const {
  return static_cast<KIV::uint32>(seconds * static_cast<float>(m_limits.totalBandwidth));
}

KIV::uint32 AbstractNetworkManager::ReservedBandwidthFor(float seconds) const {
  return static_cast<KIV::uint32>(seconds * static_cast<float>(m_limits.reservedBandwidth));
}

// Subtracts as signed numbers because the reserve may be larger than the total: 1000 and 1500 per
// second give -500 for one second, where unsigned arithmetic would give a huge budget.
KIV::int32 AbstractNetworkManager::FreeBandwidthFor(float seconds) const {
  return static_cast<KIV::int32>(TotalBandwidthFor(seconds)) - static_cast<KIV::int32>(ReservedBandwidthFor(seconds));
}

// Id 0 or the own id selects the totals of this manager. A routed peer gives null, like an unknown
// one, because its packets travel on the links of other peers.
const LinkStatsSample* AbstractNetworkManager::GetLinkStats(KIV::uint64 peerId) const {
  if (peerId == 0 || peerId == OwnId()) return CurrentStats();
  UGNetConnection* connection = FindById(peerId);
  if (connection == nullptr || connection->IsRouted()) return nullptr;
  return &connection->GetCurrentStats();
}

// The order matters: received packets are handled first, so that acknowledgements and answers
// count before the connections run their timers; closed connections are removed next, and only
// then is a running stop tested for completion. The result is the highest one the connections
// return, at least 1, or 0 on failure.
KIV::int32 AbstractNetworkManager::UpdateImpl() {
  if (PumpReceived() == 0) return 0;
  KIV::int32 result = 1;
  // The grace period is over: the remaining exchanges are cut off. FinishStop has set kInitialised
  // by the time it returns 1, and a stop begun by Shutdown goes on from there to kConfigured.
  if (m_state == kStopping && m_stopClock.ElapsedMilliseconds() >= m_graceMs) {
    if (FinishStop(true) != 1) {
      m_lastError = kNetErrorNone;
      return 0;
    }
    if (m_stopTarget == kConfigured) {
      Deinitialise();
      m_descriptors.clear();
      m_state = kConfigured;
    }
  } else if (m_state == kRunning || m_state == kStopping) {
    if (m_updatesEnabled) {
      // Walks by index and copies the handle, because an update can reach application callbacks,
      // and one that connects to a new peer appends to this list. Iterators would not survive
      // that; the copy keeps the current connection alive.
      for (size_t i = 0; i < m_connections.size(); ++i) {
        ConnectionRef handle = m_connections[i];
        if (handle && handle->State() != UGNetConnection::kClosed) result = std::max(result, handle->Update());
      }
    }
  }
  // Routed ones too: a routed peer that was disconnected would otherwise keep its address from
  // ever connecting again.
  m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                     [](const ConnectionRef& handle) {
                                       return !handle || handle->State() == UGNetConnection::kClosed;
                                     }),
                      m_connections.end());
  // A graceful stop ends here ahead of its grace period once the removal above has left no open
  // connection.
  if (m_state == kStopping) {
    bool open = false;
    for (const ConnectionRef& handle : m_connections) open = open || handle->State() != UGNetConnection::kClosed;
    if (!open) {
      DropAllConnections();
      m_state = kInitialised;
      if (m_stopTarget == kConfigured) {
        Deinitialise();
        m_descriptors.clear();
        m_state = kConfigured;
      }
    }
  }
  return result;
}

// A failed flush makes the result 0 but does not keep the other connections from sending. A
// manager that is not running, or has sends switched off, has nothing to do and reports 1.
KIV::int32 AbstractNetworkManager::FlushAllImpl() {
  if (m_state != kRunning && m_state != kStopping) return 1;
  if (!m_sendsEnabled) return 1;
  KIV::int32 result = 1;
  for (size_t i = 0; i < m_connections.size(); ++i) {
    ConnectionRef handle = m_connections[i];
    UGNetConnection* connection = handle.Get();
    if (connection == nullptr || !connection->IsUsable()) continue;
    const KIV::int32 flushed = connection->Flush();
    if (flushed == 0) result = 0;
  }
  return result;
}

// Turns the result of DisconnectAll into a state: 1 becomes kInitialised with connections and
// socket let go, 2 becomes kStopping and keeps both so that UpdateImpl can finish the exchange,
// and 0 becomes kError.
KIV::int32 AbstractNetworkManager::FinishStop(bool immediate) {
  const KIV::int32 result = DisconnectAll(immediate);
  if (result == 1) {
    m_state = kInitialised;
    DropAllConnections();
  } else if (result == 2) {
    m_state = kStopping;
  } else {
    m_state = kError;
  }
  return result;
}

void AbstractNetworkManager::DropAllConnections() {
  m_connections.clear();
  Unbind();
}

// Stop and Shutdown differ only in the target. The result 2 means that updates must go on until
// the exchange ends or the grace period runs out; UpdateImpl then reads m_stopTarget, which a
// later call replaces.
KIV::int32 AbstractNetworkManager::ShutdownTo(EState target, float seconds) {
  m_stopTarget = target;
  if (m_state == kError && target == kConfigured) {
    m_lastError = kNetErrorState;
    return 0;
  }
  // Whole milliseconds: zero, a negative time and 0.0005 seconds all become 0, which means an
  // immediate stop.
  const KIV::uint64 grace = seconds > 0.0f ? static_cast<KIV::uint64>(seconds * 1000.0f) : 0;
  if (m_state == kRunning) {
    m_graceMs = grace;
    m_stopClock.Start();
    KIV::int32 result = 2;
    if (grace == 0) {
      result = FinishStop(true);
    } else {
      result = FinishStop(false);
    }
    if (result == 1 && target == kConfigured) {
      Deinitialise();
      m_descriptors.clear();
      m_state = kConfigured;
    }
    return result;
  }
  if (m_state == kStopping) {
    // A second call can shorten the wait but not extend it. With 3000 ms granted and 1000 gone,
    // 2000 remain: a call with 1 second sets 1000 and restarts the clock, a call with 5 seconds
    // changes nothing.
    const KIV::uint64 remaining = m_graceMs > m_stopClock.ElapsedMilliseconds() ? m_graceMs - m_stopClock.ElapsedMilliseconds() : 0;
    if (grace == 0) {
      const KIV::int32 result = FinishStop(true);
      if (result == 1 && target == kConfigured) {
        Deinitialise();
        m_descriptors.clear();
        m_state = kConfigured;
      }
      return result;
    }
    if (grace < remaining) {
      m_graceMs = grace;
      m_stopClock.Start();
    }
    return 2;
  }
  if (m_state == kInitialised && target == kConfigured) {
    Deinitialise();
    m_descriptors.clear();
    m_state = kConfigured;
  }
  return 1;
}

KIV::int32 AbstractNetworkManager::Shutdown(float seconds) { return ShutdownTo(kConfigured, seconds); }

KIV::int32 AbstractNetworkManager::Stop(float seconds) { return ShutdownTo(kInitialised, seconds); }

// Returns to kInitialised with callbacks and descriptors kept, so Start must follow. If an
// immediate stop does not succeed, or the manager is in kError, the connections are dropped
// without an exchange and the socket is bound anew to see that it can still be had.
bool AbstractNetworkManager::Restart() {
  if (m_state == kConfigured) return false;
  if (m_state == kInitialised) return true;
  if ((m_state == kRunning || m_state == kStopping) && Stop(0.0f) == 1) return true;
  if (m_descriptors.empty()) {
    m_state = kConfigured;
    return false;
  }
  m_connections.clear();
  m_state = kInitialised;
  m_connectionLimit = 0;
  Unbind();
  return Rebind();
}

// The pool's containers report an exhausted pool by throwing; nothing of that leaves the transport.
KIV::int32 AbstractNetworkManager::Connect(const UGNetAddress& address, const BitStream* userData, KIV::uint32 kind) {
  try {
    return ConnectImpl(address, userData, kind);
  } catch (const std::bad_alloc&) {
    NetworkLog().Error("the NET pool is exhausted: no connection");
    return 0;
  }
}

bool AbstractNetworkManager::Send(KIV::uint64 destinationId, const BitStream& stream, KIV::uint32 channelIndex,
                                  KIV::uint32 priority, KIV::uint32 sendMode, KIV::uint64 viaId) {
  try {
    return SendImpl(destinationId, stream, channelIndex, priority, sendMode, viaId);
  } catch (const std::bad_alloc&) {
    NetworkLog().Error("the NET pool is exhausted: a message was not sent");
    return false;
  }
}

KIV::int32 AbstractNetworkManager::Update() {
  try {
    return UpdateImpl();
  } catch (const std::bad_alloc&) {
    NetworkLog().Error("the NET pool is exhausted during an update");
    return 0;
  }
}

KIV::int32 AbstractNetworkManager::FlushAll() {
  try {
    return FlushAllImpl();
  } catch (const std::bad_alloc&) {
    NetworkLog().Error("the NET pool is exhausted during a flush");
    return 0;
  }
}

// PumpReceived removes the record after this returns. An exception passing through would leave the
// same datagram at the front of the queue for the next update, so it ends here; packets handled
// before the throw keep their effect.
void AbstractNetworkManager::ProcessDatagram(const KIV::uint8* bytes, KIV::uint32 count, const UGNetAddress& sender) {
  try {
    ProcessDatagramImpl(bytes, count, sender);
  } catch (const std::bad_alloc&) {
    NetworkLog().Error("the NET pool is exhausted: a datagram was dropped");
  }
}

// --- receiving ------------------------------------------------------------------------------------

void AbstractNetworkManager::ProcessDatagramImpl(const KIV::uint8* bytes, KIV::uint32 count, const UGNetAddress& sender) {
  if (bytes == nullptr) return;
  // Datagrams without this transport's frame are offered to the application as they came.
  const auto raw = [&] {
    if (m_callbacks.rawDatagram) m_callbacks.rawDatagram(sender, bytes, count);
  };
  // Frame and checksum alone take 8 bytes. The test also allows the reads of the first four bytes
  // and keeps the subtraction of the checksum size from wrapping.
  if (count <= 7) {
    raw();
    return;
  }
  const KIV::uint32 headerLength = KIV::uint32(bytes[0]) | (KIV::uint32(bytes[1]) << 8);
  const KIV::uint32 magic = KIV::uint32(bytes[2]) | (KIV::uint32(bytes[3]) << 8);
  if (headerLength == 0 || count < headerLength + kFrameBytes || magic != kTransportMagic) {
    raw();
    return;
  }
  const KIV::uint32 checked = count - kChecksumBytes;
  const KIV::uint32 stored = KIV::uint32(bytes[checked]) | (KIV::uint32(bytes[checked + 1]) << 8) |
                             (KIV::uint32(bytes[checked + 2]) << 16) | (KIV::uint32(bytes[checked + 3]) << 24);
  // The magic was right, so this is a damaged datagram of the transport: it is dropped without
  // being offered as raw and without touching the statistics.
  if (TransportChecksum(bytes, checked) != stored) return;
  const KIV::uint32 headerEnd = kFrameBytes + headerLength;
  // The header section must end before the checksum.
  if (headerEnd > checked) {
    m_lastError = kNetErrorBadPacket;
    return;
  }
  UGNetConnection* connection = FindByAddress(sender);
  // Holds a reference for the whole loop, so that a packet which removes the connection from the
  // list does not destroy it while its datagram is being handled.
  ConnectionRef hold;
  if (connection != nullptr) {
    for (const ConnectionRef& handle : m_connections) {
      if (handle.Get() == connection) hold = handle;
    }
    connection->OnDatagramReceived(count, 1);
  }
  m_stats.OnBytesReceived(count);
  m_stats.OnDatagramReceived(1);
  m_criticalMarkMs = m_clock.ElapsedMilliseconds();
  const BitStream stream = BitStream::BitStreamOnBuffer(bytes, checked);
  // Stream positions count bits, the offsets here count bytes, hence the factors of 8.
  stream.SetPosition(kFrameBytes * 8);
  KIV::uint32 payloadOffset = headerEnd;
  while (stream.GetPosition() < headerEnd * 8) {
    NetPacket packet;
    if (!packet.Read(stream, headerEnd, payloadOffset, checked, m_descriptors.data(),
                     static_cast<KIV::uint32>(m_descriptors.size()))) {
      // The next header cannot be located after one that failed to parse, so the rest of the
      // datagram is given up. The packets before it have already been handled.
      m_lastError = kNetErrorBadPacket;
      return;
    }
    // The sender's connection may have been made or dropped by the packet before.
    connection = FindByAddress(sender);
    ProcessPacket(packet, sender, connection);
  }
}

// Decides whether a packet is for this peer, for a connection's handshake, or to be passed on. The
// hop count is lowered on entry, so the tests below see the hops that remain.
void AbstractNetworkManager::ProcessPacket(NetPacket& packet, const UGNetAddress& sender, UGNetConnection* connection) {
  if (packet.m_hopCount == 0) return;
  --packet.m_hopCount;
  const bool control = packet.m_type == kPacketConnection || packet.m_type == kPacketControl;
  // Connection and control packets are let through because the connection channel has no
  // descriptor; data needs one for its index.
  if (!control && packet.m_channelIndex >= m_descriptors.size()) return;
  ++m_stats.Front().packetsReceived;
  if (packet.m_relayMode != kRelayRelayed) {
    if (packet.m_type == kPacketConnection) {
      ProcessConnectionPacket(packet, sender, connection);
      return;
    }
    // A connected routed peer is expected to arrive relayed, so its unrelayed packets are not
    // taken.
    if (connection == nullptr || (connection->IsRouted() && connection->State() == UGNetConnection::kConnected)) return;
    connection->Receive(packet);
    return;
  }
  if (packet.m_hasDestination && packet.m_destinationId != OwnId()) {
    if (packet.m_hopCount == 0) return;
    KIV::uint64 origin = packet.m_originId;
    // A count of 2 after the decrement is read as the first hop: the packet then comes straight
    // from its origin, and the neighbour's id can stand in. Further along, the origin has to be
    // named in the packet, or it is dropped.
    if (!packet.m_hasOrigin) origin = (packet.m_hopCount == 2 && connection != nullptr) ? connection->PeerId() : 0;
    if (origin == 0) return;
    RouteInfo route;
    if (!QueryRoute(packet.m_destinationId, origin, connection != nullptr ? connection->PeerId() : 0, route)) return;
    UGNetConnection* next = FindById(route.nextHop);
    // The next hop must be a direct link, since a routed connection has no datagram path of its
    // own and would need routing again.
    if (next == nullptr || next->IsRouted()) return;
    packet.m_originId = origin;
    NetPacket relayed(packet);
    relayed.m_relayMode = kRelayRelayed;
    relayed.m_hasOrigin = true;
    next->Forward(relayed, packet.m_destinationId, origin);
    return;
  }
  // The packet is for this peer, so it goes to the connection of its origin, not to that of the
  // neighbour which handed it over. An unknown origin is 0, for which FindById gives null.
  KIV::uint64 origin = packet.m_hasOrigin ? packet.m_originId : 0;
  if (origin == 0 && connection != nullptr && packet.m_hopCount == 2) origin = connection->PeerId();
  UGNetConnection* from = FindById(origin);
  if (from == nullptr) return;
  from->Receive(packet);
}

void AbstractNetworkManager::ProcessConnectionPacket(NetPacket& packet, const UGNetAddress& sender,
                                                     UGNetConnection* connection) {
  // A connection packet starts with code, result and an 8-byte id. The test also keeps the length
  // of the rest from wrapping below.
  if (packet.m_payloadLength < 10) return;
  const KIV::uint8* payload = packet.Payload();
  const KIV::uint8 code = payload[0];
  const KIV::uint8 result = payload[1];
  const KIV::uint64 id = ReadId(payload + 2);
  const KIV::uint32 restLength = packet.m_payloadLength - 10;
  const BitStream rest = BitStream::BitStreamOnBuffer(payload + 10, restLength);
  // The handshake runs 0, 1, 2, 4: the initiator greets, the acceptor answers the greeting, the
  // initiator sends its request with user data, and the acceptor sends the verdict. Codes 5 and 6
  // belong to discovery.
  switch (code) {
    case 0:
      if (packet.m_payloadLength == 10 && id != 0) OnGreeting(id, sender, connection);
      return;
    case 1:
      if (packet.m_payloadLength != 10 || connection == nullptr) return;
      if (connection->Side() != UGNetConnection::kInitiator || connection->State() != UGNetConnection::kConnecting) return;
      // A direct connection may have been started from an address alone and learns the peer's id
      // here. A routed one keeps the id it is already found by.
      if (!connection->IsRouted()) connection->AdoptId(id);
      connection->SendRequest();
      return;
    case 2:
      if (connection != nullptr) OnConnectionRequest(*connection, packet);
      return;
    case 4:
      if (connection == nullptr) return;
      if (result != kConnectionAccepted) {
        OnConnectionAnswer(*connection, id, result, restLength > 0 ? &rest : nullptr);
        return;
      }
      if (connection->Side() == UGNetConnection::kInitiator && connection->State() == UGNetConnection::kConnecting) {
        connection->Complete(true, restLength > 0 ? &rest : nullptr);
      }
      return;
    case 5:
    case 6:
      OnDiscovery(packet, sender);
      return;
    default:
      return;
  }
}

// Finds the connection by address or, failing that, by id. A direct link already held under that
// id makes the greeting void; a routed one is given the sender's address so that the same
// connection can become direct.
void AbstractNetworkManager::OnGreeting(KIV::uint64 id, const UGNetAddress& sender, UGNetConnection* connection) {
  UGNetAddress address = sender;
  address.m_id = id;
  if (connection == nullptr) {
    UGNetConnection* byId = FindById(id);
    if (byId != nullptr && !byId->IsRouted()) return;
    if (byId != nullptr) {
      byId->SetAddress(address);
      connection = byId;
    }
  }
  if (connection != nullptr) {
    if (connection->IsRouted() && connection->State() == UGNetConnection::kConnected) {
      connection->BeginAccepting(address);
      connection->SendGreetingAnswer();
    } else if (connection->State() == UGNetConnection::kConnecting || connection->State() == UGNetConnection::kConnected) {
      // A repeated greeting suggests that the answer was lost, so the accepting side sends the
      // stored one again rather than starting over.
      if (connection->Side() == UGNetConnection::kAcceptor) connection->ResendStoredGreetingAnswer();
    }
    return;
  }
  EConnectionResult proposed = kConnectionAccepted;
  if (m_state != kRunning) {
    proposed = kConnectionNotRunning;
  } else if (m_connections.size() >= m_connectionLimit) {
    proposed = kConnectionLimit;
  }
  if (proposed != kConnectionAccepted) {
    BitStream reply;
    // The callback may fill the reply data, but its verdict is not used here: the refusal stands.
    if (m_callbacks.connectionRequest) m_callbacks.connectionRequest(id, proposed, nullptr, &reply);
    // Answered once, straight to the address: no connection is made for a refused peer.
    NetPacket answer;
    answer.m_type = kPacketConnection;
    answer.m_channelIndex = kConnectionChannel;
    answer.m_sequence = RandomSequence();
    KIV::uint8 bytes[kMaxPayloadLength];
    // The reply is cut to what fits behind the 10 bytes of code, result and id.
    const KIV::uint32 replyBytes = std::min<KIV::uint32>(reply.GetByteLength(), kMaxPayloadLength - 10);
    bytes[0] = 4;
    bytes[1] = proposed;
    for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<KIV::uint8>(OwnId() >> (8 * i));
    if (replyBytes > 0) std::memcpy(bytes + 10, reply.GetData(), replyBytes);
    answer.SetPayload(bytes, 10 + replyBytes, NetPacket::kCopy);
    SendPacketTo(answer, address);
    return;
  }
  UGNetConnection* created = NewConnection();
  if (created == nullptr) return;
  // The application is not asked yet; that happens in OnConnectionRequest, when the peer's user
  // data has arrived.
  created->BeginAccepting(address);
  created->SendGreetingAnswer();
}

// A request on an established direct link means that the peer has not seen the verdict, so the
// stored answer goes out again and the application is not asked twice. Otherwise the request
// counts only on the accepting side, right after the greeting was answered.
void AbstractNetworkManager::OnConnectionRequest(UGNetConnection& connection, const NetPacket& packet) {
  const KIV::uint32 state = connection.State();
  if (state == UGNetConnection::kClosed || state == UGNetConnection::kDisconnecting) return;
  if (state == UGNetConnection::kConnected && !connection.IsRouted()) {
    connection.ResendStoredAnswer();
    return;
  }
  if (connection.Side() != UGNetConnection::kAcceptor || connection.Step() != UGNetConnection::kStepGreetingAnswered) return;
  const KIV::uint64 id = ReadId(packet.Payload() + 2);
  const KIV::uint32 restLength = packet.m_payloadLength - 10;
  const BitStream userData = BitStream::BitStreamOnBuffer(packet.Payload() + 10, restLength);
  BitStream reply;
  ConnectionResponse response;
  response.code = m_state == kRunning ? kConnectionAccepted : kConnectionNotRunning;
  if (m_callbacks.connectionRequest) {
    response = m_callbacks.connectionRequest(id, m_state == kRunning ? kConnectionAccepted : kConnectionNotRunning,
                                             restLength > 0 ? &userData : nullptr, &reply);
  }
  if (response.code == kConnectionAccepted) {
    // The id is set before the handshake completes, so that the connection is already known by it
    // when Complete runs.
    connection.AdoptId(id);
    connection.SendAnswer(reply.GetByteLength() > 0 ? &reply : nullptr);
    connection.Complete(false, nullptr);
    return;
  }
  NetPacket refusal;
  refusal.m_type = kPacketConnection;
  refusal.m_channelIndex = kConnectionChannel;
  refusal.m_sequence = RandomSequence();
  KIV::uint8 bytes[10];
  bytes[0] = 4;
  bytes[1] = response.code;
  for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<KIV::uint8>(OwnId() >> (8 * i));
  refusal.SetPayload(bytes, 10, NetPacket::kCopy);
  // Must come before the state change: SendPacketNow sends nothing for a routed connection outside
  // kConnecting, so the refusal would be lost.
  SendPacketNow(refusal, connection);
  // Refusing the direct link does not end the routed one, which goes back to kConnected. A direct
  // connection is closed and removed by the next update.
  if (connection.IsRouted()) {
    connection.SetState(UGNetConnection::kConnected);
  } else {
    connection.SetState(UGNetConnection::kClosed);
  }
}

// The state test makes a repeated refusal harmless: the first one closes the connection and the
// callback runs once. It runs last, so it already finds the connection closed.
void AbstractNetworkManager::OnConnectionAnswer(UGNetConnection& connection, KIV::uint64 id, KIV::uint8 result,
                                                const BitStream* data) {
  if (connection.State() != UGNetConnection::kConnecting) return;
  connection.SetState(UGNetConnection::kClosed);
  if (m_callbacks.connectionResult) {
    m_callbacks.connectionResult(id, data, static_cast<EConnectionResult>(result), true);
  }
}

void AbstractNetworkManager::OnDiscovery(const NetPacket& packet, const UGNetAddress& sender) {
  // The last test leaves out this peer's own discovery packets when they come back to it. The 10
  // bytes subtracted below were checked by ProcessConnectionPacket.
  if (!m_discoveryAnswers || !m_callbacks.discoveryRequest || sender.Equals(m_ownAddress)) return;
  const KIV::uint32 restLength = packet.m_payloadLength - 10;
  const BitStream data = BitStream::BitStreamOnBuffer(packet.Payload() + 10, restLength);
  BitStream reply;
  if (!m_callbacks.discoveryRequest(sender, restLength > 0 ? &data : nullptr, &reply)) return;
  NetPacket answer;
  answer.m_type = kPacketConnection;
  answer.m_channelIndex = kConnectionChannel;
  answer.m_sequence = RandomSequence();
  KIV::uint8 bytes[kMaxPayloadLength];
  const KIV::uint32 replyBytes = std::min<KIV::uint32>(reply.GetByteLength(), kMaxPayloadLength - 10);
  bytes[0] = 5;
  bytes[1] = 0;
  for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<KIV::uint8>(OwnId() >> (8 * i));
  if (replyBytes > 0) std::memcpy(bytes + 10, reply.GetData(), replyBytes);
  answer.SetPayload(bytes, 10 + replyBytes, NetPacket::kCopy);
  SendPacketTo(answer, sender);
}

// Delivers a complete message or passes it on, by the relay mode of its packet. Broadcasts go
// through SendToAll, which also delivers them here under the sender's id.
void AbstractNetworkManager::DispatchMessage(UGNetConnection& connection, const ChannelDescriptor& descriptor,
                                             const NetPacket& packet, const BitStream& message) {
  switch (packet.m_relayMode) {
    case kRelayNone:
      if (m_callbacks.receive) m_callbacks.receive(connection.PeerId(), descriptor.channelId, message);
      return;
    case kRelayRelayed:
      if (m_callbacks.receive) m_callbacks.receive(packet.m_hasOrigin ? packet.m_originId : connection.PeerId(),
                                                   descriptor.channelId, message);
      return;
    case kRelayBroadcast:
      SendToAll(message, descriptor.channelId, packet.m_priority, descriptor.defaultSendMode, connection.PeerId());
      return;
    case kRelayOne:
      // An origin in the packet means that the relay has done its part and this peer is the goal.
      // Without one this peer is the relay: for a message from 5 to 8 it sends on 8's connection
      // and names 5 as the origin.
      if (packet.m_hasOrigin) {
        if (m_callbacks.receive) m_callbacks.receive(packet.m_originId, descriptor.channelId, message);
        return;
      }
      if (UGNetConnection* target = FindById(packet.m_destinationId); target != nullptr && target->IsUsable()) {
        target->Send(message, descriptor.channelId, packet.m_priority, descriptor.defaultSendMode, 0, false,
                     connection.PeerId());
      } else {
        m_lastError = kNetErrorNoConnection;
      }
      return;
    default:
      return;
  }
}

// --- sending ----------------------------------------------------------------------------------------

bool AbstractNetworkManager::SendPacketNow(const NetPacket& packet, UGNetConnection& connection) {
  // A routed connection sends nothing of its own, except the handshake of a direct connection it
  // tries (with the routed way kept as the fallback): that goes straight to the peer's address.
  if (connection.IsRouted() && connection.State() != UGNetConnection::kConnecting) return true;
  BitStream& stream = BeginDatagram();
  if (!packet.Write(stream)) return false;
  const KIV::uint32 bytes = stream.GetByteLength();
  // A datagram made here has one packet, and all that Write produced counts as its header section.
  // With 24 bytes in the stream the header length is 20, so the receiver finds the end of the
  // headers exactly at the checksum.
  if (!SendDatagram(stream, connection.Address(), bytes - kFrameBytes)) return false;
  // The size was taken before SendDatagram appended the checksum, so those four bytes are added
  // for the statistics.
  connection.OnDatagramSent(bytes + kChecksumBytes, 1);
  return true;
}

// For receivers without a connection, such as refused peers and discovery: the traffic counts in
// the manager's statistics alone.
bool AbstractNetworkManager::SendPacketTo(const NetPacket& packet, const UGNetAddress& address) {
  BitStream& stream = BeginDatagram();
  if (!packet.Write(stream)) return false;
  return SendDatagram(stream, address, stream.GetByteLength() - kFrameBytes);
}

// While there are no connections the mark moves along, so the first one gets the full period.
// After a report the mark is set anew, which repeats it once per period of silence and not on each
// update.
void AbstractNetworkManager::CheckCriticalSituation() {
  const KIV::uint64 now = m_clock.ElapsedMilliseconds();
  if (m_connections.empty()) {
    m_criticalMarkMs = now;
    return;
  }
  if (now - m_criticalMarkMs >= kCriticalSilenceMs) {
    if (m_callbacks.criticalSituation) m_callbacks.criticalSituation(kCriticalNoTraffic);
    m_criticalMarkMs = now;
  }
}

// --- the transport on the borrowed socket -----------------------------------------------------------

UGNetworkManager* UGNetworkManager::Create() { return PoolNew<UGNetworkManager>(); }

// Counterpart of Create: the object lives in the pool, so a plain delete would be wrong.
void UGNetworkManager::Destroy(UGNetworkManager* manager) { PoolDelete(manager); }

// One send stream serves all datagrams. Without a RakNet peer the construction still succeeds;
// Start then fails, because Bind finds no socket.
UGNetworkManager::UGNetworkManager() : m_sendStream(BitStream::BitStreamSized(2400)) {
  if (RakNet::CRN_System* system = RakNet::CRN_System::GetInstance()) m_rakPeer = system->GetRakPeer();
}

// The shutdown must run here and not in the base destructor, where calls to Unbind would no longer
// reach this class. The hook is removed before the queue is cleared, since it could otherwise
// still push a record afterwards.
UGNetworkManager::~UGNetworkManager() {
  Shutdown(0.0f);
  // The hook may be running on the receive thread: removing it waits for that call.
  if (m_socket.m_peer != nullptr) m_socket.m_peer->ClearIncomingDatagramEventHandler(this);
  m_connections.clear();
  m_queue.Clear();
}

bool UGNetworkManager::Bind() {
  m_ownAddress.m_address = FirstHostAddress();
  if (!m_socket.Bind(m_rakPeer)) {
    NetworkLog().Error("the transport found no socket to send on");
    return false;
  }
  // Installed only once a socket was found. Unbind leaves the hook in place; the destructor
  // removes it.
  m_rakPeer->SetIncomingDatagramEventHandler(&UGNetworkManager::OnIncomingDatagram, this);
  return true;
}

void UGNetworkManager::Unbind() { m_socket.Unbind(); }

bool UGNetworkManager::Rebind() {
  if (!Bind()) {
    m_state = kError;
    return false;
  }
  return true;
}

// Runs on RakNet's receive thread, so it touches nothing of the manager but the locked queue. It
// returns false for datagrams without this transport's frame; the checksum is left to
// ProcessDatagramImpl. The record belongs to the caller, hence the copy. If the copy or the push
// fails, the datagram is dropped but still claimed with true.
bool UGNetworkManager::OnIncomingDatagram(RakNet::RNS2RecvStruct* record, void* context) {
  auto* manager = static_cast<UGNetworkManager*>(context);
  if (manager == nullptr || record == nullptr || record->bytesRead < 4) return false;
  const auto* data = reinterpret_cast<const KIV::uint8*>(record->data);
  const KIV::uint32 length = KIV::uint32(data[0]) | (KIV::uint32(data[1]) << 8);
  const KIV::uint32 magic = KIV::uint32(data[2]) | (KIV::uint32(data[3]) << 8);
  if (length == 0 || static_cast<KIV::uint32>(record->bytesRead) < length + 4 || magic != kTransportMagic) return false;
  auto* copy = new (std::nothrow) RakNet::RNS2RecvStruct(*record);
  if (copy != nullptr) manager->m_queue.Push(copy);
  return true;
}

// Works until the queue is empty or the time budget is used up; what is left waits for the next
// update, so a flood cannot hold the caller for long. The budget is tested between datagrams, so
// the last one may overrun it.
KIV::int32 UGNetworkManager::PumpReceived() {
  if (m_state == kConfigured || m_state == kInitialised) return 1;
  Stopwatch budget;
  budget.Start();
  while (budget.ElapsedMicroseconds() < m_limits.receiveBudgetMicros) {
    RakNet::RNS2RecvStruct* record = m_queue.Front();
    if (record == nullptr) break;
    // The id is not known from the socket, so it stays 0 and the connection is found by IP and
    // port.
    const UGNetAddress sender(0, record->systemAddress.address, record->systemAddress.port);
    const KIV::uint32 count = static_cast<KIV::uint32>(std::clamp(record->bytesRead, 0, RakNet::RNS2RecvStruct::kMaxData));
    ProcessDatagram(reinterpret_cast<const KIV::uint8*>(record->data), count, sender);
    // Only after processing, because the bytes are read in place from the queued record.
    m_queue.PopFront();
  }
  m_stats.Roll();
  CheckCriticalSituation();
  return 2;
}

// Writes the frame with a length of 0, which SendDatagram fills in. The stream is shared, so a
// second call discards a datagram that was begun but not sent.
BitStream& UGNetworkManager::BeginDatagram() {
  m_sendStream.Reset();
  m_sendStream.WriteUInt16(0);
  m_sendStream.WriteUInt16(kTransportMagic);
  return m_sendStream;
}

// Fills in the header length, appends the checksum and sends. The length must be set first because
// the checksum covers it: 300 is stored as 44 and 1.
bool UGNetworkManager::SendDatagram(BitStream& stream, const UGNetAddress& destination, KIV::uint32 headerLength) {
  KIV::uint8* bytes = stream.GetWriteBuffer();
  if (bytes == nullptr) return false;
  bytes[0] = static_cast<KIV::uint8>(headerLength);
  bytes[1] = static_cast<KIV::uint8>(headerLength >> 8);
  const KIV::uint32 length = stream.GetByteLength();
  // The checksum has to land at the end, wherever the writer left the position.
  stream.SetPosition(length * 8);
  if (!stream.WriteUInt32(TransportChecksum(bytes, length))) return false;
  const KIV::uint32 total = stream.GetByteLength();
  // Without a bound socket the datagram is treated like one the network could not take at the
  // moment: it returns true and is counted, and the error code stays untouched.
  int error = m_socket.m_state == SharedSocket::kBound
                  ? RakNet::SocketSendTo(m_socket.m_handle, bytes, static_cast<int>(total), destination.m_address,
                                         destination.m_port)
                  : EWOULDBLOCK;
  if (error != 0 && !TolerableSendError(error)) {
    m_lastError = kNetErrorSocket;
    NetworkLog().Warning("the socket refused a datagram (error %d)", error);
    return false;
  }
  ++m_datagramsSent;
  m_bytesSent += total;
  m_stats.OnDatagramSent(total, 1);
  return true;
}

}  // namespace NET
