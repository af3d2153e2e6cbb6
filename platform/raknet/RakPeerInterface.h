#pragma once
// The peer of the game's UDP traffic: one UDP socket over IPv4, a receive thread, and a hook through
// which the transport takes the datagrams it recognises before the peer sees them.
//
// The receive thread reads each datagram into a receive record and hands it to the installed hook
// (on that thread). A hook that returns true has consumed it; every other datagram is kept, in
// arrival order, for the peer's own use (ReceiveRaw). A peer started without the receive thread
// reads its socket only when PollSocket is called, on the caller's thread: tests drive it that way.
//
// Above the socket the peer keeps connections of its own: a request answered by an accept, kept
// alive by pings, closed by a notice or lost after kConnectionTimeoutMs of silence. Its frames carry
// a tag the transport does not take. The connection work, the attached plug-ins and the packets for
// the owner (first byte: a DefaultMessageIDTypes value) all advance in Receive, on the owner's
// thread; Connect, CloseConnection and Send may be called from any thread. Frames are single
// datagrams without resend: only the connection request is repeated.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raknet/MessageIdentifiers.h"

namespace RakNet {

// IPv4 address and port, both in network byte order, as the receive record carries them.
struct SystemAddress {
  uint32_t address = 0;
  uint16_t port = 0;
};

// No address: what the Has... calls answer when nothing happened.
inline constexpr SystemAddress UNASSIGNED_SYSTEM_ADDRESS{0xFFFFFFFFu, 0xFFFF};
inline bool IsSameAddress(const SystemAddress& a, const SystemAddress& b) {
  return a.address == b.address && a.port == b.port;
}
inline bool IsAssigned(const SystemAddress& a) { return !IsSameAddress(a, UNASSIGNED_SYSTEM_ADDRESS); }

struct RakNetGUID {
  uint64_t g = 0;
  uint16_t systemIndex = 0xFFFF;
};
inline constexpr RakNetGUID UNASSIGNED_RAKNET_GUID{0, 0xFFFF};

// One socket to open: the port (0: one the system picks) and the IPv4 address to bind (empty: all).
struct SocketDescriptor {
  SocketDescriptor() = default;
  SocketDescriptor(uint16_t p, const char* address) : port(p) {
    if (address != nullptr) hostAddress = address;
  }
  uint16_t port = 0;
  std::string hostAddress;
};

enum ConnectionAttemptResult {
  CONNECTION_ATTEMPT_STARTED = 0,
  INVALID_PARAMETER,
  CANNOT_RESOLVE_DOMAIN_NAME,
  ALREADY_CONNECTED_TO_ENDPOINT,
  CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS,
  SECURITY_INITIALIZATION_FAILED,
};

// Received bytes: of a TCP connection, or one packet of the peer (first byte its message id).
struct Packet {
  SystemAddress systemAddress;
  unsigned int length = 0;
  unsigned char* data = nullptr;
  uint32_t connection = 0;  // the TCP interface's own number of the connection
  RakNetGUID guid;          // the peer's packets: the sender's GUID
};

class PluginInterface2;

// One received datagram: up to 1492 data bytes, their count and the sender.
struct RNS2RecvStruct {
  static constexpr int kMaxData = 1492;
  char data[kMaxData];
  int bytesRead = 0;
  SystemAddress systemAddress;
};

// The peer's socket as the transport sees it: the native descriptor.
class RakNetSocket2 {
 public:
  explicit RakNetSocket2(int handle) : m_handle(handle) {}
  int GetNativeSocket() const { return m_handle; }

 private:
  int m_handle;
};

enum StartupResult {
  RAKNET_STARTED = 0,
  RAKNET_ALREADY_STARTED = 1,
  SOCKET_FAILED_TO_BIND = 2,
  SOCKET_FAILED_TEST_SEND = 3,
};

// Returns true when it consumed the datagram. Runs on the receive thread. The context is the one
// installed with the handler, so that every peer of a process may serve a receiver of its own.
using IncomingDatagramHandler = bool (*)(RNS2RecvStruct* record, void* context);

class RakPeerInterface {
 public:
  static RakPeerInterface* GetInstance();
  static void DestroyInstance(RakPeerInterface* peer);

  RakPeerInterface();
  ~RakPeerInterface();
  RakPeerInterface(const RakPeerInterface&) = delete;
  RakPeerInterface& operator=(const RakPeerInterface&) = delete;

  // Binds a UDP socket to the port (0: one the system picks) on the given IPv4 address (null: every
  // address) and starts the receive thread unless told not to.
  StartupResult Startup(uint16_t port, const char* bindAddress = nullptr, bool receiveThread = true);
  // The same for the first descriptor, with at most maxConnections connections; the thread priority
  // is the platform's and not used here. Only one socket is opened.
  StartupResult Startup(unsigned maxConnections, const SocketDescriptor* descriptors, unsigned descriptorCount,
                        int threadPriority = -99999);
  // How many remote systems may connect to us (0 by default: none).
  void SetMaximumIncomingConnections(unsigned short count);
  unsigned short GetMaximumIncomingConnections() const { return m_maxIncoming; }

  // Asks host:port (an IPv4 address or a name) for a connection, sending the request up to
  // attemptCount times, attemptIntervalMs apart; the answer comes as a packet. The password, key and
  // socket index are not used (one socket, no security); timeoutMs 0 is kConnectionTimeoutMs.
  ConnectionAttemptResult Connect(const char* host, unsigned short remotePort, const char* password,
                                  int passwordLength, void* publicKey = nullptr, unsigned socketIndex = 0,
                                  unsigned attemptCount = 12, unsigned attemptIntervalMs = 500,
                                  unsigned timeoutMs = 0);
  // Forgets the connection (or the attempt) to the address; the other side is told when asked.
  void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                       unsigned char orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
  // Sends the bytes as one frame to a connected system (false when there is none or the bytes do not
  // fit a datagram). Priority, reliability and channel are not used.
  bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char channel,
            const SystemAddress& target, bool broadcast = false);
  // The same to any address, connected or not (the punch-through's own datagrams).
  bool SendUnconnected(const char* data, int length, const SystemAddress& target);
  bool IsConnected(const SystemAddress& target) const;
  // A connection attempt to the address is still running.
  bool IsConnectionPending(const SystemAddress& target) const;
  // The connected system's GUID (UNASSIGNED_RAKNET_GUID when not connected), and the other way round.
  RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
  SystemAddress GetSystemAddressFromGuid(RakNetGUID guid) const;
  unsigned GetConnectionCount() const;

  // Advances connections and plug-ins, then hands out the oldest packet for the owner (null: none).
  // Each packet goes back with DeallocatePacket.
  Packet* Receive();
  void DeallocatePacket(Packet* packet);

  // The plug-ins see every packet first and are updated in every Receive. Not owned.
  void AttachPlugin(PluginInterface2* plugin);
  void DetachPlugin(PluginInterface2* plugin);
  // For plug-ins: queues a packet for the owner (the plug-ins see it too).
  void PushPacket(uint8_t id, const SystemAddress& address, RakNetGUID guid, const uint8_t* data = nullptr,
                  unsigned length = 0);

  static constexpr unsigned kConnectionTimeoutMs = 10000;
  static constexpr unsigned kPingIntervalMs = 1000;
  // The most bytes one frame carries for its owner.
  static constexpr int kMaxFrameData = RNS2RecvStruct::kMaxData - 11;
  // Stops the receive thread and closes the socket; kept datagrams are dropped.
  void Shutdown();
  bool IsActive() const { return m_socket >= 0; }
  // The port the socket is bound to, in host order (0 when not started).
  uint16_t GetBoundPort() const { return m_boundPort; }
  RakNetGUID GetMyGUID() const { return m_guid; }

  // The peer's sockets (one while started, none otherwise). The list is handed back with
  // ReleaseSockets when the caller is done with it.
  void GetSockets(std::vector<RakNetSocket2*>& sockets);
  void ReleaseSockets(std::vector<RakNetSocket2*>& sockets);

  // Installs the hook (null removes it). It takes effect for the next datagram read.
  void SetIncomingDatagramEventHandler(IncomingDatagramHandler handler, void* context = nullptr);
  // Removes the hook only when it is still the one installed with this context.
  void ClearIncomingDatagramEventHandler(void* context);

  // Reads every datagram waiting on the socket now and handles it as the receive thread would.
  // Returns the number read. Only for a peer started without the receive thread.
  int PollSocket();
  // The oldest datagram the hook left for the peer; false when there is none.
  bool ReceiveRaw(RNS2RecvStruct& out);

 private:
  void ReceiveLoop();
  // Hands one record to the hook, or keeps it.
  void Handle(RNS2RecvStruct& record);

  using Clock = std::chrono::steady_clock;
  struct Remote {
    SystemAddress address;
    RakNetGUID guid = UNASSIGNED_RAKNET_GUID;
    bool connected = false;
    bool incoming = false;
    unsigned attemptsLeft = 0;
    unsigned intervalMs = 0;
    unsigned timeoutMs = kConnectionTimeoutMs;
    Clock::time_point nextAttempt;
    Clock::time_point lastHeard;
    Clock::time_point lastPing;
  };
  // Under m_connectionLock.
  void HandleFrame(const RNS2RecvStruct& record);
  void AdvanceTimers();
  bool SendFrame(uint8_t kind, const SystemAddress& to, const uint8_t* data, int length);
  Remote* FindRemote(const SystemAddress& address);
  const Remote* FindRemote(const SystemAddress& address) const;
  void RemoveRemote(const SystemAddress& address);
  void QueuePacket(uint8_t id, const SystemAddress& address, RakNetGUID guid, const uint8_t* data, unsigned length);

  mutable std::recursive_mutex m_connectionLock;  // guards everything below
  unsigned m_maxConnections = 0;
  unsigned short m_maxIncoming = 0;
  std::vector<Remote> m_remotes;
  std::deque<Packet*> m_packets;
  std::vector<PluginInterface2*> m_plugins;

  int m_socket = -1;
  uint16_t m_boundPort = 0;
  RakNetGUID m_guid;
  RakNetSocket2* m_socketObject = nullptr;
  std::mutex m_handlerLock;  // held while the hook runs, so that removing it waits for the call
  IncomingDatagramHandler m_handler = nullptr;
  void* m_handlerContext = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_keptLock;
  std::deque<RNS2RecvStruct> m_kept;
};

}  // namespace RakNet
