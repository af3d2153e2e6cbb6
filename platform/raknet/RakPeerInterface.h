#pragma once
// The peer of the game's UDP traffic: one UDP socket over IPv4, a receive thread, and a hook through
// which the transport takes the datagrams it recognises before the peer sees them.
//
// The receive thread reads each datagram into a receive record and hands it to the installed hook
// (on that thread). A hook that returns true has consumed it; every other datagram is kept, in
// arrival order, for the peer's own use (ReceiveRaw). A peer started without the receive thread
// reads its socket only when PollSocket is called, on the caller's thread: tests drive it that way.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace RakNet {

// IPv4 address and port, both in network byte order, as the receive record carries them.
struct SystemAddress {
  uint32_t address = 0;
  uint16_t port = 0;
};

struct RakNetGUID {
  uint64_t g = 0;
};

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
