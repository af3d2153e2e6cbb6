/*
 * Turns UDP datagrams into connections and message packets, and back. Datagrams pass from the
 * socket through the installed hook into m_kept, either on the receive thread or through
 * PollSocket. Receive then drains them on the owner's thread, where HandleFrame and AdvanceTimers
 * change m_remotes, and QueuePacket shows each resulting packet to the plug-ins before storing it.
 * Connect only records an attempt, so without regular Receive calls no request is sent, no ping
 * goes out and no timeout is noticed. Connection state is kept under the recursive
 * m_connectionLock, while the hook and the kept datagrams have a lock each.
 */
#include "raknet/RakPeerInterface.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "kiv/core/LogContext.h"
#include "raknet/PluginInterface2.h"
#include "raknet/SocketSend.h"

namespace RakNet {

namespace {

// Zero is drawn again because UNASSIGNED_RAKNET_GUID has g 0, so a started peer must not carry it.
uint64_t NewGuid() {
  std::random_device device;
  uint64_t value = 0;
  while (value == 0) value = (uint64_t(device()) << 32) ^ device();
  return value;
}

// Reads one datagram without waiting; false when none is there.
bool ReadOne(int socket, RNS2RecvStruct& record) {
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // A longer datagram is cut to the 1492 bytes of the buffer. An empty one gives n 0 and still
  // counts as read, so the callers go on with the next.
  const ssize_t n = recvfrom(socket, record.data, sizeof record.data, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return false;
  record.bytesRead = static_cast<int>(n);
  // Address and port stay in network byte order, so they compare directly with the stored remotes
  // and go back to the socket unconverted.
  record.systemAddress.address = from.sin_addr.s_addr;
  record.systemAddress.port = from.sin_port;
  return true;
}

}  // namespace

RakPeerInterface* RakPeerInterface::GetInstance() { return new RakPeerInterface(); }

void RakPeerInterface::DestroyInstance(RakPeerInterface* peer) { delete peer; }

RakPeerInterface::RakPeerInterface() = default;

// Shutdown joins the receive thread first, since destroying a std::thread that is still joinable
// ends the process.
RakPeerInterface::~RakPeerInterface() { Shutdown(); }

namespace {

// A frame of the peer's own: the tag, the kind, the sender's GUID (8 bytes, least significant
// first), then the owner's bytes.
constexpr uint8_t kTag0 = 0xA7;
constexpr uint8_t kTag1 = 0x5C;
// Two tag bytes, one kind byte and eight GUID bytes. kMaxFrameData in the header subtracts the
// same 11 (1492 - 11 = 1481), so both must change together.
constexpr int kFrameHeader = 11;
// HandleFrame accepts the range kRequest to kData, so a kind added after kData is dropped until
// that check is widened too.
enum FrameKind : uint8_t {
  kRequest = 1,
  kAccept = 2,
  kAlready = 3,
  kFull = 4,
  kDisconnect = 5,
  kPing = 6,
  kData = 7,
};

const KIV::LogContext& PeerLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

std::string AddressText(const SystemAddress& address) {
  char text[INET_ADDRSTRLEN] = "";
  in_addr in{};
  in.s_addr = address.address;
  inet_ntop(AF_INET, &in, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.port));
}

}  // namespace

StartupResult RakPeerInterface::Startup(unsigned maxConnections, const SocketDescriptor* descriptors,
                                        unsigned descriptorCount, int threadPriority) {
  (void)threadPriority;
  // A maximum of 0 is refused here because the later checks read m_maxConnections 0 as no limit.
  if (descriptors == nullptr || descriptorCount == 0 || maxConnections == 0) return SOCKET_FAILED_TO_BIND;
  const StartupResult result =
      Startup(descriptors[0].port, descriptors[0].hostAddress.empty() ? nullptr : descriptors[0].hostAddress.c_str(), true);
  // The limit is stored only for a fresh start, so a call that finds the peer already running
  // leaves the old limit in place.
  if (result == RAKNET_STARTED) {
    std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
    m_maxConnections = maxConnections;
  }
  return result;
}

// The count is looked at only when a new request arrives, so lowering it does not drop systems
// that are already connected.
void RakPeerInterface::SetMaximumIncomingConnections(unsigned short count) {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  m_maxIncoming = count;
}

// Sends nothing itself. It stores a Remote that is not yet connected and due at once, and the next
// Receive sends the first request through AdvanceTimers. With the defaults, requests leave at
// about 0, 500, up to 5500 ms, and the attempt fails at about 6000 ms.
ConnectionAttemptResult RakPeerInterface::Connect(const char* host, unsigned short remotePort, const char* password,
                                                  int passwordLength, void* publicKey, unsigned socketIndex,
                                                  unsigned attemptCount, unsigned attemptIntervalMs,
                                                  unsigned timeoutMs) {
  (void)password;
  (void)passwordLength;
  (void)publicKey;
  (void)socketIndex;
  if (host == nullptr || host[0] == '\0' || remotePort == 0 || m_socket < 0) return INVALID_PARAMETER;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // A name lookup can block for long, so it is done before the lock is taken and does not hold up
  // Receive meanwhile. Only the first address found is used.
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return CANNOT_RESOLVE_DOMAIN_NAME;
  SystemAddress address;
  address.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  address.port = htons(remotePort);
  freeaddrinfo(found);
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  if (const Remote* remote = FindRemote(address)) {
    return remote->connected ? ALREADY_CONNECTED_TO_ENDPOINT : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
  }
  // Attempts still under way take up a place as well as finished connections.
  if (m_maxConnections != 0 && m_remotes.size() >= m_maxConnections) return INVALID_PARAMETER;
  Remote remote;
  remote.address = address;
  // At least one request and an interval of at least 1 ms, even when the caller passes 0.
  remote.attemptsLeft = std::max(1u, attemptCount);
  remote.intervalMs = std::max(1u, attemptIntervalMs);
  remote.timeoutMs = timeoutMs != 0 ? timeoutMs : kConnectionTimeoutMs;
  remote.nextAttempt = Clock::now();
  m_remotes.push_back(remote);
  return CONNECTION_ATTEMPT_STARTED;
}

// No packet is queued for the owner here, and an unknown address is ignored. The notice is sent
// once; if it gets lost, the other side notices only through its own timeout.
void RakPeerInterface::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                                       unsigned char orderingChannel, PacketPriority priority) {
  (void)orderingChannel;
  (void)priority;
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  const Remote* remote = FindRemote(target);
  if (remote == nullptr) return;
  if (sendDisconnectionNotification && remote->connected) SendFrame(kDisconnect, target, nullptr, 0);
  RemoveRemote(target);
}

// The first byte of data becomes the message id at the receiver. True means the datagram was
// handed to the socket, not that it arrived.
bool RakPeerInterface::Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                            char channel, const SystemAddress& target, bool broadcast) {
  (void)priority;
  (void)reliability;
  (void)channel;
  if (data == nullptr || length <= 0 || length > kMaxFrameData) return false;
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  // In a broadcast the target is the one system left out, so UNASSIGNED_SYSTEM_ADDRESS reaches
  // everyone connected. The answer is true when at least one send worked.
  if (broadcast) {
    bool any = false;
    for (const Remote& remote : m_remotes) {
      if (remote.connected && !IsSameAddress(remote.address, target)) {
        // SendFrame stands left of the ||, so it still runs for the remaining systems after one
        // has succeeded.
        any = SendFrame(kData, remote.address, reinterpret_cast<const uint8_t*>(data), length) || any;
      }
    }
    return any;
  }
  const Remote* remote = FindRemote(target);
  if (remote == nullptr || !remote->connected) return false;
  return SendFrame(kData, target, reinterpret_cast<const uint8_t*>(data), length);
}

bool RakPeerInterface::SendUnconnected(const char* data, int length, const SystemAddress& target) {
  if (data == nullptr || length <= 0 || length > kMaxFrameData) return false;
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  return SendFrame(kData, target, reinterpret_cast<const uint8_t*>(data), length);
}

bool RakPeerInterface::IsConnected(const SystemAddress& target) const {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  const Remote* remote = FindRemote(target);
  return remote != nullptr && remote->connected;
}

bool RakPeerInterface::IsConnectionPending(const SystemAddress& target) const {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  const Remote* remote = FindRemote(target);
  return remote != nullptr && !remote->connected;
}

RakNetGUID RakPeerInterface::GetGuidFromSystemAddress(const SystemAddress& address) const {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  const Remote* remote = FindRemote(address);
  // An attempt still under way has no GUID from the other side yet, so it answers like an unknown
  // address.
  return remote != nullptr && remote->connected ? remote->guid : UNASSIGNED_RAKNET_GUID;
}

SystemAddress RakPeerInterface::GetSystemAddressFromGuid(RakNetGUID guid) const {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  for (const Remote& remote : m_remotes) {
    // Only g is compared. systemIndex is no part of the identity: HandleFrame sets it to 0, while
    // other values keep the default 0xFFFF.
    if (remote.connected && remote.guid.g == guid.g) return remote.address;
  }
  return UNASSIGNED_SYSTEM_ADDRESS;
}

unsigned RakPeerInterface::GetConnectionCount() const {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  return static_cast<unsigned>(std::count_if(m_remotes.begin(), m_remotes.end(), [](const Remote& r) { return r.connected; }));
}

Packet* RakPeerInterface::Receive() {
  // Without a receive thread the socket is read here. This comes before the lock, so Receive does
  // not hold m_connectionLock while the hook runs.
  if (m_socket >= 0 && !m_thread.joinable()) PollSocket();
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  RNS2RecvStruct record;
  while (ReceiveRaw(record)) HandleFrame(record);
  // Timers run after the kept frames are handled, so a frame that was already waiting renews
  // lastHeard before the silence is measured.
  AdvanceTimers();
  // The list is walked directly, so a plug-in must not attach or detach any plug-in from
  // PeerUpdate; the recursive lock would not stop it. The same holds for OnReceive.
  for (PluginInterface2* plugin : m_plugins) plugin->PeerUpdate();
  if (m_packets.empty()) return nullptr;
  Packet* packet = m_packets.front();
  m_packets.pop_front();
  return packet;
}

void RakPeerInterface::DeallocatePacket(Packet* packet) {
  if (packet == nullptr) return;
  delete[] packet->data;
  delete packet;
}

void RakPeerInterface::AttachPlugin(PluginInterface2* plugin) {
  if (plugin == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  // Attaching twice has no effect, otherwise the plug-in would see every packet twice.
  if (std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end()) return;
  m_plugins.push_back(plugin);
  plugin->OnAttachToPeer(this);
}

void RakPeerInterface::DetachPlugin(PluginInterface2* plugin) {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  auto at = std::find(m_plugins.begin(), m_plugins.end(), plugin);
  if (at == m_plugins.end()) return;
  m_plugins.erase(at);
  plugin->OnDetachFromPeer();
}

void RakPeerInterface::PushPacket(uint8_t id, const SystemAddress& address, RakNetGUID guid, const uint8_t* data,
                                  unsigned length) {
  std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
  // With null data the length is taken as 0, so the packet holds just its id. A plug-in may call
  // this from its own callbacks because the lock is recursive, but it then sees the new packet in
  // OnReceive too.
  QueuePacket(id, address, guid, data, data != nullptr ? length : 0);
}

// Plug-ins are asked in the order they were attached, and the first that stops the packet ends the
// walk. The packet is freed at once, so such a plug-in must copy what it wants to keep. Callers
// should hold no Remote pointer across this call, since a plug-in may open or close connections.
void RakPeerInterface::QueuePacket(uint8_t id, const SystemAddress& address, RakNetGUID guid, const uint8_t* data,
                                   unsigned length) {
  auto* packet = new Packet();
  packet->systemAddress = address;
  packet->guid = guid;
  // The id takes one byte in front of the data: 3 data bytes make a packet of length 4.
  packet->length = 1 + length;
  packet->data = new unsigned char[packet->length];
  packet->data[0] = id;
  if (length != 0) std::memcpy(packet->data + 1, data, length);
  for (PluginInterface2* plugin : m_plugins) {
    if (plugin->OnReceive(packet) == RR_STOP_PROCESSING_AND_DEALLOCATE) {
      DeallocatePacket(packet);
      return;
    }
  }
  // An owner that stops reading must not let packets pile up without bound.
  constexpr size_t kMaxPackets = 4096;
  // At the limit the oldest packet is freed to make room, so the newest events survive.
  if (m_packets.size() >= kMaxPackets) {
    DeallocatePacket(m_packets.front());
    m_packets.pop_front();
  }
  m_packets.push_back(packet);
}

// The pointer is good only until m_remotes next grows or shrinks.
RakPeerInterface::Remote* RakPeerInterface::FindRemote(const SystemAddress& address) {
  for (Remote& remote : m_remotes) {
    if (IsSameAddress(remote.address, address)) return &remote;
  }
  return nullptr;
}

const RakPeerInterface::Remote* RakPeerInterface::FindRemote(const SystemAddress& address) const {
  for (const Remote& remote : m_remotes) {
    if (IsSameAddress(remote.address, address)) return &remote;
  }
  return nullptr;
}

void RakPeerInterface::RemoveRemote(const SystemAddress& address) {
  m_remotes.erase(std::remove_if(m_remotes.begin(), m_remotes.end(),
                                 [&](const Remote& r) { return IsSameAddress(r.address, address); }),
                  m_remotes.end());
}

// The limit on length keeps header and data within the 1492 bytes of frame. Kinds without data
// pass null and 0.
bool RakPeerInterface::SendFrame(uint8_t kind, const SystemAddress& to, const uint8_t* data, int length) {
  if (m_socket < 0 || length < 0 || length > kMaxFrameData) return false;
  uint8_t frame[RNS2RecvStruct::kMaxData];
  frame[0] = kTag0;
  frame[1] = kTag1;
  frame[2] = kind;
  // Least significant byte first: a GUID of 0x0102 puts 0x02 in frame[3] and 0x01 in frame[4].
  for (int i = 0; i < 8; ++i) frame[3 + i] = static_cast<uint8_t>(m_guid.g >> (8 * i));
  if (length > 0) std::memcpy(frame + kFrameHeader, data, static_cast<size_t>(length));
  return SocketSendTo(m_socket, frame, kFrameHeader + length, to.address, to.port) == 0;
}

// Works in three steps: drop what is not a frame, check the sender's GUID against a connection at
// that address, then act on the kind. Replies go straight out, while events for the owner go
// through QueuePacket.
void RakPeerInterface::HandleFrame(const RNS2RecvStruct& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data);
  const SystemAddress& from = record.systemAddress;
  if (record.bytesRead < kFrameHeader || bytes[0] != kTag0 || bytes[1] != kTag1 || bytes[2] < kRequest ||
      bytes[2] > kData) {
    PeerLog().Error("peer: a datagram of %d bytes from %s is no frame of ours; dropped", record.bytesRead,
                    AddressText(from).c_str());
    return;
  }
  RakNetGUID guid;
  guid.g = 0;
  for (int i = 0; i < 8; ++i) guid.g |= uint64_t(bytes[3 + i]) << (8 * i);
  guid.systemIndex = 0;
  const Clock::time_point now = Clock::now();
  Remote* remote = FindRemote(from);
  if (remote != nullptr && remote->connected) {
    // A peer restarted on the same port has a new GUID, so its frames are dropped here until the
    // old connection is closed or times out. Dropped frames do not renew lastHeard.
    if (remote->guid.g != guid.g) {
      PeerLog().Error("peer: a frame from %s names another system than the one connected there; dropped",
                      AddressText(from).c_str());
      return;
    }
    // Any frame with the right GUID counts as a sign of life, so data keeps a connection up as
    // well as pings do.
    remote->lastHeard = now;
  }
  switch (bytes[2]) {
    case kRequest:
      if (remote != nullptr && remote->connected) {
        // Our accept was lost and the request repeated; a system we connected to ourselves is told
        // that it already is.
        SendFrame(remote->incoming ? kAccept : kAlready, from, nullptr, 0);
        return;
      }
      if (remote != nullptr) {
        // Both sides asked at once: the connection stands.
        remote->connected = true;
        remote->guid = guid;
        remote->lastHeard = remote->lastPing = now;
        SendFrame(kAccept, from, nullptr, 0);
        QueuePacket(ID_CONNECTION_REQUEST_ACCEPTED, from, guid, nullptr, 0);
        return;
      }
      {
        const auto incoming = std::count_if(m_remotes.begin(), m_remotes.end(),
                                            [](const Remote& r) { return r.connected && r.incoming; });
        // Two limits apply: connected incoming systems against m_maxIncoming, and all remotes,
        // attempts included, against m_maxConnections. With m_maxIncoming 2, a third system is
        // told kFull.
        if (incoming >= m_maxIncoming || (m_maxConnections != 0 && m_remotes.size() >= m_maxConnections)) {
          SendFrame(kFull, from, nullptr, 0);
          return;
        }
        Remote added;
        added.address = from;
        added.guid = guid;
        added.connected = true;
        added.incoming = true;
        added.lastHeard = added.lastPing = now;
        m_remotes.push_back(added);
        SendFrame(kAccept, from, nullptr, 0);
        QueuePacket(ID_NEW_INCOMING_CONNECTION, from, guid, nullptr, 0);
      }
      return;
    case kAccept:
    case kAlready:
      // Counts only for an attempt of ours still under way; a repeated or unrequested answer
      // changes nothing.
      if (remote == nullptr || remote->connected) return;
      remote->connected = true;
      remote->guid = guid;
      remote->lastHeard = remote->lastPing = now;
      // Both answers establish the connection, and only the id tells the owner that the other side
      // already had it.
      QueuePacket(bytes[2] == kAccept ? ID_CONNECTION_REQUEST_ACCEPTED : ID_ALREADY_CONNECTED, from, guid, nullptr, 0);
      return;
    case kFull:
      if (remote == nullptr || remote->connected) return;
      // Removed before the packet is queued, so a plug-in reacting to it can call Connect for the
      // same address at once. remote dangles from here on, hence from and guid below.
      RemoveRemote(from);
      QueuePacket(ID_NO_FREE_INCOMING_CONNECTIONS, from, guid, nullptr, 0);
      return;
    case kDisconnect:
      if (remote == nullptr || !remote->connected) return;
      RemoveRemote(from);
      QueuePacket(ID_DISCONNECTION_NOTIFICATION, from, guid, nullptr, 0);
      return;
    // Nothing more to do, as lastHeard was renewed above.
    case kPing: return;
    case kData:
      // A data frame without data has no byte to serve as the id.
      if (record.bytesRead == kFrameHeader) return;
      // A datagram of 15 bytes has its id at index 11 and 3 bytes after it. Data from addresses
      // without a connection is queued too, which is how SendUnconnected reaches an owner.
      QueuePacket(bytes[kFrameHeader], from, guid, bytes + kFrameHeader + 1,
                  static_cast<unsigned>(record.bytesRead - kFrameHeader - 1));
      return;
    default: return;
  }
}

void RakPeerInterface::AdvanceTimers() {
  const Clock::time_point now = Clock::now();
  // Ended remotes are copied and dealt with after the walk, because removing them, or a plug-in
  // calling Connect or CloseConnection, would change m_remotes under the loop.
  std::vector<std::pair<uint8_t, Remote>> ended;
  for (Remote& remote : m_remotes) {
    if (!remote.connected) {
      if (now < remote.nextAttempt) continue;
      // Checked only once nextAttempt has passed, so the last request also gets its full interval
      // to be answered.
      if (remote.attemptsLeft == 0) {
        ended.emplace_back(ID_CONNECTION_ATTEMPT_FAILED, remote);
        continue;
      }
      SendFrame(kRequest, remote.address, nullptr, 0);
      --remote.attemptsLeft;
      remote.nextAttempt = now + std::chrono::milliseconds(remote.intervalMs);
      continue;
    }
    if (now - remote.lastHeard >= std::chrono::milliseconds(remote.timeoutMs)) {
      ended.emplace_back(ID_CONNECTION_LOST, remote);
      continue;
    }
    // Pings go out every second whatever else was sent, so with the default timeout about ten in a
    // row must go missing before the other side gives up.
    if (now - remote.lastPing >= std::chrono::milliseconds(kPingIntervalMs)) {
      SendFrame(kPing, remote.address, nullptr, 0);
      remote.lastPing = now;
    }
  }
  for (const auto& [id, remote] : ended) {
    RemoveRemote(remote.address);
    QueuePacket(id, remote.address, remote.guid, nullptr, 0);
  }
}

// Members are set only after the bind succeeded, so a failed start leaves the peer stopped and may
// be tried again. Each start draws a new GUID.
StartupResult RakPeerInterface::Startup(uint16_t port, const char* bindAddress, bool receiveThread) {
  if (m_socket >= 0) return RAKNET_ALREADY_STARTED;
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return SOCKET_FAILED_TO_BIND;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Takes a numeric IPv4 address only; a host name fails here.
  if (bindAddress != nullptr && inet_pton(AF_INET, bindAddress, &address.sin_addr) != 1) {
    close(s);
    return SOCKET_FAILED_TO_BIND;
  }
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return SOCKET_FAILED_TO_BIND;
  }
  sockaddr_in bound{};
  socklen_t boundLength = sizeof bound;
  // Reads back the real port, which matters when port 0 let the system pick one.
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  // Sends never block the main thread: a full socket buffer is reported and tolerated.
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  m_socket = s;
  m_boundPort = ntohs(bound.sin_port);
  m_guid.g = NewGuid();
  m_socketObject = new RakNetSocket2(s);
  // An earlier Shutdown left this true, and the new thread would end at once. The thread starts
  // last because it reads m_socket.
  m_stop = false;
  if (receiveThread) m_thread = std::thread([this] { ReceiveLoop(); });
  return RAKNET_STARTED;
}

// Remote systems get no notice and find out through their timeouts. Plug-ins and the hook stay
// installed for a later start, and packets already handed out remain the owner's to free. Must not
// be called from the hook, which would make the receive thread join itself.
void RakPeerInterface::Shutdown() {
  if (m_socket < 0) return;
  m_stop = true;
  // Joined before the close, so the thread never polls a descriptor that is closed or already
  // reused.
  if (m_thread.joinable()) m_thread.join();
  ClearSendFaults(m_socket);
  close(m_socket);
  m_socket = -1;
  m_boundPort = 0;
  delete m_socketObject;
  m_socketObject = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(m_connectionLock);
    m_remotes.clear();
    for (Packet* packet : m_packets) DeallocatePacket(packet);
    m_packets.clear();
  }
  std::lock_guard<std::mutex> lock(m_keptLock);
  m_kept.clear();
}

// The objects stay the peer's own and are deleted in Shutdown, so the caller must not use them
// after that.
void RakPeerInterface::GetSockets(std::vector<RakNetSocket2*>& sockets) {
  sockets.clear();
  if (m_socketObject != nullptr) sockets.push_back(m_socketObject);
}

void RakPeerInterface::ReleaseSockets(std::vector<RakNetSocket2*>& sockets) { sockets.clear(); }

void RakPeerInterface::SetIncomingDatagramEventHandler(IncomingDatagramHandler handler, void* context) {
  // Waits for a running hook to return. The mutex is not recursive, so the hook must not install
  // or remove a hook itself.
  std::lock_guard<std::mutex> lock(m_handlerLock);
  m_handler = handler;
  m_handlerContext = context;
}

void RakPeerInterface::ClearIncomingDatagramEventHandler(void* context) {
  std::lock_guard<std::mutex> lock(m_handlerLock);
  // Another receiver may have installed its hook since; that one stays. Once this returns, the
  // hook no longer runs with the given context, so the context can be destroyed.
  if (m_handlerContext != context) return;
  m_handler = nullptr;
  m_handlerContext = nullptr;
}

// The count includes datagrams the hook consumed.
int RakPeerInterface::PollSocket() {
  if (m_socket < 0) return 0;
  int count = 0;
  RNS2RecvStruct record;
  while (ReadOne(m_socket, record)) {
    Handle(record);
    ++count;
  }
  return count;
}

// Shares its queue with Receive, which empties it, so an owner that calls Receive finds little
// left here.
bool RakPeerInterface::ReceiveRaw(RNS2RecvStruct& out) {
  std::lock_guard<std::mutex> lock(m_keptLock);
  if (m_kept.empty()) return false;
  out = m_kept.front();
  m_kept.pop_front();
  return true;
}

void RakPeerInterface::Handle(RNS2RecvStruct& record) {
  {
    std::lock_guard<std::mutex> lock(m_handlerLock);
    if (m_handler != nullptr && m_handler(&record, m_handlerContext)) return;
  }
  std::lock_guard<std::mutex> lock(m_keptLock);
  // The peer's own messages are read by its owner; an owner that reads none must not let them pile up.
  constexpr size_t kMaxKept = 1024;
  // At 1024 kept datagrams the oldest goes, as with the packets.
  if (m_kept.size() >= kMaxKept) m_kept.pop_front();
  m_kept.push_back(record);
}

void RakPeerInterface::ReceiveLoop() {
  RNS2RecvStruct record;
  // m_stop is tested here and before each read, so neither a quiet socket (at most about 20 ms of
  // waiting) nor steady traffic holds up the join in Shutdown.
  while (!m_stop) {
    pollfd waiting{m_socket, POLLIN, 0};
    // A short wait so that Shutdown is seen soon.
    if (poll(&waiting, 1, 20) <= 0) continue;
    while (!m_stop && ReadOne(m_socket, record)) Handle(record);
  }
}

}  // namespace RakNet
