#pragma once
// The HTTP client plug-in of the TCP interface: requests are sent one at a time, in the order they
// were handed in, each on a connection of its own; a reply is complete when its body holds the
// Content-Length the header gives, or, without that header, when the server closes the connection.
// Completed exchanges wait, oldest first, until GetResponse takes them.
//
// Replies are outside input. An exchange whose reply is over-long, truncated, chunked, has no header
// end or a malformed Content-Length, whose connection fails, or that takes longer than the exchange limit
// completes with an empty reply (and a log line on "/LIBS/NETWORK" naming the host and the fault),
// so that its owner learns of the failure without waiting for its own time-out.
//
// TransmitRequest may be called from any thread; everything else runs on the thread that pumps the
// TCP interface.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

#include "raknet/PluginInterface2.h"
#include "raknet/RakString.h"
#include "raknet/TCPInterface.h"

namespace RakNet {

class HTTPConnection2 : public PluginInterface2 {
 public:
  static constexpr size_t kMaxReplyBytes = 1 << 20;
  static constexpr size_t kMaxHeaderBytes = 16 << 10;
  static constexpr int kDefaultExchangeLimitMs = 30000;

  HTTPConnection2() = default;
  ~HTTPConnection2() override;

  // Queues the request text for host:port. False (nothing queued) for TLS, for an IP version other
  // than 4, a preset address, or an empty text or host.
  bool TransmitRequest(const char* stringToTransmit, const char* host, unsigned short port = 80, bool useSSL = false,
                       int ipVersion = 4, SystemAddress useAddress = UNASSIGNED_SYSTEM_ADDRESS);
  // Takes the oldest completed exchange: the text that was sent, its host, the reply and the offset
  // of the reply's body in it (-1 when it has none). False when none is complete.
  bool GetResponse(RakString& stringTransmitted, RakString& hostTransmitted, RakString& responseReceived,
                   SystemAddress& hostReceived, int& contentOffset);
  // Takes the oldest completed exchange whose sent text is the given one, leaving the others' for
  // their owners. False when there is none.
  bool GetResponseTo(const RakString& stringTransmitted, RakString& responseReceived, int& contentOffset);
  // A request is queued or in progress.
  bool IsBusy() const;
  bool HasResponse() const;

  // An exchange not complete this long after its connection was asked for is given up.
  void SetExchangeLimitMs(int milliseconds) { m_exchangeLimitMs = milliseconds; }

  void OnDetach() override;
  void Update() override;
  PluginReceiveResult OnReceive(Packet* packet) override;
  void OnNewConnection(const SystemAddress& address, uint32_t connection, bool isIncoming) override;
  void OnFailedConnectionAttempt(const SystemAddress& address, uint32_t connection) override;
  void OnClosedConnection(const SystemAddress& address, uint32_t connection) override;

 private:
  struct Exchange {
    RakString request;
    RakString host;
    unsigned short port = 80;
    SystemAddress address = UNASSIGNED_SYSTEM_ADDRESS;
    uint32_t connection = 0;
    bool connected = false;
    std::string reply;
    std::chrono::steady_clock::time_point started;
    size_t headerEnd = 0;     // offset of the body once the header's end is seen
    long long contentLength = -1;
  };

  // Under the lock.
  void StartNext();
  void Complete(bool ok, const char* fault);
  // Whether the reply so far is complete; fault set when it can never be.
  bool ReplyComplete(const char*& fault);

  mutable std::mutex m_lock;
  std::deque<Exchange> m_pending;
  Exchange m_current;
  bool m_active = false;
  struct Done {
    RakString request;
    RakString host;
    RakString reply;
    SystemAddress address;
    int contentOffset;
  };
  std::deque<Done> m_done;
  int m_exchangeLimitMs = kDefaultExchangeLimitMs;
};

}  // namespace RakNet
