#include "raknet/RakPeerInterface.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "raknet/SocketSend.h"

namespace RakNet {

namespace {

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
  const ssize_t n = recvfrom(socket, record.data, sizeof record.data, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return false;
  record.bytesRead = static_cast<int>(n);
  record.systemAddress.address = from.sin_addr.s_addr;
  record.systemAddress.port = from.sin_port;
  return true;
}

}  // namespace

RakPeerInterface* RakPeerInterface::GetInstance() { return new RakPeerInterface(); }

void RakPeerInterface::DestroyInstance(RakPeerInterface* peer) { delete peer; }

RakPeerInterface::RakPeerInterface() = default;

RakPeerInterface::~RakPeerInterface() { Shutdown(); }

StartupResult RakPeerInterface::Startup(uint16_t port, const char* bindAddress, bool receiveThread) {
  if (m_socket >= 0) return RAKNET_ALREADY_STARTED;
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return SOCKET_FAILED_TO_BIND;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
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
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  // Sends never block the main thread: a full socket buffer is reported and tolerated.
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  m_socket = s;
  m_boundPort = ntohs(bound.sin_port);
  m_guid.g = NewGuid();
  m_socketObject = new RakNetSocket2(s);
  m_stop = false;
  if (receiveThread) m_thread = std::thread([this] { ReceiveLoop(); });
  return RAKNET_STARTED;
}

void RakPeerInterface::Shutdown() {
  if (m_socket < 0) return;
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  ClearSendFaults(m_socket);
  close(m_socket);
  m_socket = -1;
  m_boundPort = 0;
  delete m_socketObject;
  m_socketObject = nullptr;
  std::lock_guard<std::mutex> lock(m_keptLock);
  m_kept.clear();
}

void RakPeerInterface::GetSockets(std::vector<RakNetSocket2*>& sockets) {
  sockets.clear();
  if (m_socketObject != nullptr) sockets.push_back(m_socketObject);
}

void RakPeerInterface::ReleaseSockets(std::vector<RakNetSocket2*>& sockets) { sockets.clear(); }

void RakPeerInterface::SetIncomingDatagramEventHandler(IncomingDatagramHandler handler, void* context) {
  std::lock_guard<std::mutex> lock(m_handlerLock);
  m_handler = handler;
  m_handlerContext = context;
}

void RakPeerInterface::ClearIncomingDatagramEventHandler(void* context) {
  std::lock_guard<std::mutex> lock(m_handlerLock);
  if (m_handlerContext != context) return;
  m_handler = nullptr;
  m_handlerContext = nullptr;
}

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
  if (m_kept.size() >= kMaxKept) m_kept.pop_front();
  m_kept.push_back(record);
}

void RakPeerInterface::ReceiveLoop() {
  RNS2RecvStruct record;
  while (!m_stop) {
    pollfd waiting{m_socket, POLLIN, 0};
    // A short wait so that Shutdown is seen soon.
    if (poll(&waiting, 1, 20) <= 0) continue;
    while (!m_stop && ReadOne(m_socket, record)) Handle(record);
  }
}

}  // namespace RakNet
