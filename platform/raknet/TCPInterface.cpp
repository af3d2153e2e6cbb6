#include "raknet/TCPInterface.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace RakNet {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kReadChunk = 16384;

}  // namespace

struct TCPInterface::Connection {
  enum class State { kResolving, kConnecting, kConnected };
  uint32_t number = 0;
  std::string host;
  unsigned short port = 0;
  State state = State::kResolving;
  int fd = -1;
  SystemAddress address = UNASSIGNED_SYSTEM_ADDRESS;
  std::string outgoing;
  Clock::time_point deadline;
};

TCPInterface::TCPInterface() = default;

TCPInterface::~TCPInterface() { Stop(); }

bool TCPInterface::Start(unsigned short port, unsigned short maxIncomingConnections, unsigned short maxConnections,
                         int threadPriority, unsigned short socketFamily, const char* bindAddress) {
  (void)port;
  (void)maxIncomingConnections;
  (void)maxConnections;
  (void)threadPriority;
  (void)bindAddress;
  if (socketFamily != AF_INET) return false;
  if (m_started.load()) return true;
  if (pipe(m_wake) != 0) {
    m_wake[0] = m_wake[1] = -1;
    return false;
  }
  fcntl(m_wake[0], F_SETFL, O_NONBLOCK);
  fcntl(m_wake[1], F_SETFL, O_NONBLOCK);
  m_stop = false;
  m_worker = std::thread([this] { Run(); });
  m_started = true;
  return true;
}

void TCPInterface::Stop() {
  if (!m_started.exchange(false)) return;
  m_stop = true;
  Wake();
  if (m_worker.joinable()) m_worker.join();
  std::lock_guard<std::mutex> hold(m_lock);
  for (Connection* c : m_connections) {
    if (c->fd >= 0) close(c->fd);
    delete c;
  }
  m_connections.clear();
  for (Packet* p : m_packets) {
    delete[] p->data;
    delete p;
  }
  m_packets.clear();
  m_events.clear();
  close(m_wake[0]);
  close(m_wake[1]);
  m_wake[0] = m_wake[1] = -1;
}

void TCPInterface::Wake() {
  if (m_wake[1] < 0) return;
  const char byte = 1;
  ssize_t ignored = write(m_wake[1], &byte, 1);
  (void)ignored;
}

uint32_t TCPInterface::Connect(const char* host, unsigned short remotePort) {
  if (!m_started.load() || host == nullptr || host[0] == '\0') return 0;
  uint32_t number = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto* c = new Connection();
    number = c->number = m_nextConnection++;
    if (m_nextConnection == 0) m_nextConnection = 1;
    c->host = host;
    c->port = remotePort;
    c->deadline = Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    m_connections.push_back(c);
  }
  Wake();
  return number;
}

void TCPInterface::Send(const char* data, unsigned int length, const SystemAddress& address) {
  if (data == nullptr || length == 0) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = std::find_if(m_connections.begin(), m_connections.end(), [&](const Connection* c) {
      return c->state == Connection::State::kConnected && IsSameAddress(c->address, address);
    });
    if (it == m_connections.end()) return;
    (*it)->outgoing.append(data, length);
  }
  Wake();
}

void TCPInterface::Forget(uint32_t number) {
  auto it = std::find_if(m_connections.begin(), m_connections.end(),
                         [&](const Connection* c) { return c->number == number; });
  if (it != m_connections.end()) {
    if ((*it)->fd >= 0) close((*it)->fd);
    delete *it;
    m_connections.erase(it);
  }
  for (auto p = m_packets.begin(); p != m_packets.end();) {
    if ((*p)->connection == number) {
      delete[] (*p)->data;
      delete *p;
      p = m_packets.erase(p);
    } else {
      ++p;
    }
  }
  m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                [&](const Event& e) { return e.connection == number; }),
                 m_events.end());
}

void TCPInterface::CloseConnection(const SystemAddress& address) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<uint32_t> numbers;
  for (const Connection* c : m_connections) {
    if (IsSameAddress(c->address, address)) numbers.push_back(c->number);
  }
  for (uint32_t n : numbers) Forget(n);
}

void TCPInterface::CloseConnectionNumber(uint32_t connection) {
  std::lock_guard<std::mutex> hold(m_lock);
  Forget(connection);
}

Packet* TCPInterface::Receive() {
  for (PluginInterface2* plugin : m_plugins) plugin->Update();
  for (;;) {
    Packet* packet = nullptr;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_packets.empty()) return nullptr;
      packet = m_packets.front();
      m_packets.pop_front();
    }
    bool taken = false;
    for (PluginInterface2* plugin : m_plugins) {
      if (plugin->OnReceive(packet) == RR_STOP_PROCESSING_AND_DEALLOCATE) {
        taken = true;
        break;
      }
    }
    if (!taken) return packet;
    DeallocatePacket(packet);
  }
}

void TCPInterface::DeallocatePacket(Packet* packet) {
  if (packet == nullptr) return;
  delete[] packet->data;
  delete packet;
}

bool TCPInterface::TakeEvent(EventKind kind, Event& event) {
  std::lock_guard<std::mutex> hold(m_lock);
  // A loss is told only once the data that came before it has been received: the worker queues a
  // reply's last bytes and then the close, and a caller reading the events between the two would
  // otherwise see the connection end before its reply.
  const auto dataPending = [this](const SystemAddress& address) {
    return std::any_of(m_packets.begin(), m_packets.end(),
                       [&](const Packet* packet) { return IsSameAddress(packet->systemAddress, address); });
  };
  auto it = std::find_if(m_events.begin(), m_events.end(), [&](const Event& e) {
    return e.kind == kind && (kind != EventKind::kLost || !dataPending(e.address));
  });
  if (it == m_events.end()) return false;
  event = *it;
  m_events.erase(it);
  return true;
}

SystemAddress TCPInterface::HasCompletedConnectionAttempt() {
  Event event{};
  if (!TakeEvent(EventKind::kCompleted, event)) return UNASSIGNED_SYSTEM_ADDRESS;
  for (PluginInterface2* plugin : m_plugins) plugin->OnNewConnection(event.address, event.connection, false);
  return event.address;
}

SystemAddress TCPInterface::HasFailedConnectionAttempt() {
  Event event{};
  if (!TakeEvent(EventKind::kFailed, event)) return UNASSIGNED_SYSTEM_ADDRESS;
  for (PluginInterface2* plugin : m_plugins) plugin->OnFailedConnectionAttempt(event.address, event.connection);
  return event.address;
}

SystemAddress TCPInterface::HasLostConnection() {
  Event event{};
  if (!TakeEvent(EventKind::kLost, event)) return UNASSIGNED_SYSTEM_ADDRESS;
  for (PluginInterface2* plugin : m_plugins) plugin->OnClosedConnection(event.address, event.connection);
  return event.address;
}

void TCPInterface::AttachPlugin(PluginInterface2* plugin) {
  if (plugin == nullptr || std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end()) return;
  m_plugins.push_back(plugin);
  plugin->OnAttach(this);
}

void TCPInterface::DetachPlugin(PluginInterface2* plugin) {
  auto it = std::find(m_plugins.begin(), m_plugins.end(), plugin);
  if (it == m_plugins.end()) return;
  m_plugins.erase(it);
  plugin->OnDetach();
}

// Host names resolve on the worker, outside the lock: a slow name server holds up nobody else.
void TCPInterface::Resolve(uint32_t number) {
  std::string host;
  unsigned short port = 0;
  for (const Connection* c : m_connections) {
    if (c->number == number) {
      host = c->host;
      port = c->port;
    }
  }
  m_lock.unlock();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  sockaddr_in target{};
  const bool resolved = rc == 0 && found != nullptr && found->ai_addrlen >= sizeof(sockaddr_in);
  if (resolved) std::memcpy(&target, found->ai_addr, sizeof target);
  if (found != nullptr) freeaddrinfo(found);
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  m_lock.lock();
  auto it = std::find_if(m_connections.begin(), m_connections.end(),
                         [&](const Connection* c) { return c->number == number; });
  if (it == m_connections.end()) return;  // closed meanwhile
  Connection& c = **it;
  c.address = SystemAddress{resolved ? target.sin_addr.s_addr : 0u, target.sin_port};
  int fd = resolved ? socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    m_events.push_back(Event{EventKind::kFailed, c.address, c.number});
    m_connections.erase(it);
    delete &c;
    return;
  }
  c.fd = fd;
  c.state = Connection::State::kConnecting;
}

void TCPInterface::Service(Connection& c, short revents) {
  if (c.state == Connection::State::kConnecting) {
    if ((revents & (POLLOUT | POLLERR | POLLHUP)) == 0) return;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      m_events.push_back(Event{EventKind::kFailed, c.address, c.number});
      close(c.fd);
      c.fd = -1;
      return;
    }
    c.state = Connection::State::kConnected;
    m_events.push_back(Event{EventKind::kCompleted, c.address, c.number});
    return;
  }
  if ((revents & POLLOUT) != 0 && !c.outgoing.empty()) {
    const ssize_t n = send(c.fd, c.outgoing.data(), c.outgoing.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) c.outgoing.erase(0, static_cast<size_t>(n));
  }
  if ((revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    unsigned char buffer[kReadChunk];
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      auto* packet = new Packet();
      packet->systemAddress = c.address;
      packet->connection = c.number;
      packet->length = static_cast<unsigned>(n);
      packet->data = new unsigned char[static_cast<size_t>(n)];
      std::memcpy(packet->data, buffer, static_cast<size_t>(n));
      m_packets.push_back(packet);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      m_events.push_back(Event{EventKind::kLost, c.address, c.number});
      close(c.fd);
      c.fd = -1;
    }
  }
}

void TCPInterface::Run() {
  std::vector<pollfd> fds;
  std::vector<uint32_t> numbers;
  while (!m_stop.load()) {
    m_lock.lock();
    for (;;) {
      auto it = std::find_if(m_connections.begin(), m_connections.end(),
                             [](const Connection* c) { return c->state == Connection::State::kResolving; });
      if (it == m_connections.end() || m_stop.load()) break;
      Resolve((*it)->number);
    }
    // Connections that failed or were lost are gone once their event is queued.
    const auto now = Clock::now();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      Connection* c = *it;
      if (c->state == Connection::State::kConnecting && c->fd >= 0 && now >= c->deadline) {
        m_events.push_back(Event{EventKind::kFailed, c->address, c->number});
        close(c->fd);
        c->fd = -1;
      }
      if (c->fd < 0 && c->state != Connection::State::kResolving) {
        delete c;
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
    fds.assign(1, pollfd{m_wake[0], POLLIN, 0});
    numbers.assign(1, 0);
    for (const Connection* c : m_connections) {
      if (c->fd < 0) continue;
      short events = 0;
      if (c->state == Connection::State::kConnecting || !c->outgoing.empty()) events |= POLLOUT;
      if (c->state == Connection::State::kConnected) events |= POLLIN;
      fds.push_back(pollfd{c->fd, events, 0});
      numbers.push_back(c->number);
    }
    m_lock.unlock();
    const int ready = poll(fds.data(), fds.size(), 50);
    if (ready <= 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      char drain[64];
      while (read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto it = std::find_if(m_connections.begin(), m_connections.end(),
                             [&](const Connection* c) { return c->number == numbers[i]; });
      if (it != m_connections.end() && (*it)->fd == fds[i].fd) Service(**it, fds[i].revents);
    }
  }
}

}  // namespace RakNet
