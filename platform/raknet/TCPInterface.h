#pragma once
// Client TCP connections over the system's sockets, with a worker thread that resolves host names,
// connects, sends and receives. Events and received data wait in queues until the owner pumps the
// interface (HasCompletedConnectionAttempt, Receive, HasFailedConnectionAttempt, HasLostConnection);
// the attached plug-ins are told of each on the pumping thread first.
//
// Only outgoing connections are made: nothing of the game serves TCP, so Start opens no listening
// socket whatever its incoming-connection count says.
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raknet/PluginInterface2.h"
#include "raknet/RakPeerInterface.h"

namespace RakNet {

class TCPInterface {
 public:
  // A connection attempt that has not connected by then fails.
  static constexpr int kConnectTimeoutMs = 10000;

  TCPInterface();
  ~TCPInterface();
  TCPInterface(const TCPInterface&) = delete;
  TCPInterface& operator=(const TCPInterface&) = delete;

  // Starts the worker. Only IPv4 is offered; false for another family or when the worker cannot
  // start. Starting a started interface changes nothing and answers true.
  bool Start(unsigned short port, unsigned short maxIncomingConnections, unsigned short maxConnections = 0,
             int threadPriority = -99999, unsigned short socketFamily = AF_INET, const char* bindAddress = nullptr);
  // Stops the worker and closes every connection; queued events and data are dropped.
  void Stop();
  bool IsStarted() const { return m_started.load(); }

  // Asks for a connection to host:port; the answer comes as a completed or failed attempt with the
  // host's address (address 0 when the name did not resolve). Answers the interface's number of the
  // connection, 0 when the interface is not started or the host name is empty.
  uint32_t Connect(const char* host, unsigned short remotePort);
  // Queues bytes for the connection to the address; dropped when there is none.
  void Send(const char* data, unsigned int length, const SystemAddress& address);
  // Closes the connection to the address now; its queued data is dropped and no loss is reported.
  void CloseConnection(const SystemAddress& address);
  // The same for the connection of that number, resolved or not.
  void CloseConnectionNumber(uint32_t connection);

  // The oldest received data not taken by a plug-in; null when there is none.
  Packet* Receive();
  void DeallocatePacket(Packet* packet);
  SystemAddress HasCompletedConnectionAttempt();
  SystemAddress HasFailedConnectionAttempt();
  SystemAddress HasNewIncomingConnection() { return UNASSIGNED_SYSTEM_ADDRESS; }
  SystemAddress HasLostConnection();

  void AttachPlugin(PluginInterface2* plugin);
  void DetachPlugin(PluginInterface2* plugin);

 private:
  struct Connection;
  enum class EventKind { kCompleted, kFailed, kLost };
  struct Event {
    EventKind kind;
    SystemAddress address;
    uint32_t connection;
  };

  void Run();
  void Wake();
  bool TakeEvent(EventKind kind, Event& event);
  // Under the lock: closes and forgets the connection and its queued data.
  void Forget(uint32_t connection);
  void Resolve(uint32_t connection);
  void Service(Connection& connection, short revents);

  std::atomic<bool> m_started{false};
  std::atomic<bool> m_stop{false};
  std::thread m_worker;
  int m_wake[2] = {-1, -1};
  std::mutex m_lock;  // guards everything below
  std::vector<Connection*> m_connections;
  std::deque<Event> m_events;
  std::deque<Packet*> m_packets;
  uint32_t m_nextConnection = 1;
  std::vector<PluginInterface2*> m_plugins;  // main-thread side only
};

}  // namespace RakNet
