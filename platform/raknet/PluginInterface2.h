#pragma once
// A plug-in of the TCP interface: told of the interface's events on the thread that pumps it
// (Receive and the Has... calls), before the caller sees them.
#include <cstdint>

#include "raknet/RakPeerInterface.h"

namespace RakNet {

struct Packet;
class TCPInterface;

enum PluginReceiveResult {
  RR_STOP_PROCESSING_AND_DEALLOCATE = 0,  // the plug-in used the packet; nobody else sees it
  RR_CONTINUE_PROCESSING = 1,
};

class PluginInterface2 {
 public:
  virtual ~PluginInterface2() = default;
  virtual void OnAttach(TCPInterface* tcp) { m_tcp = tcp; }
  virtual void OnDetach() { m_tcp = nullptr; }
  virtual void Update() {}
  virtual PluginReceiveResult OnReceive(Packet* packet) {
    (void)packet;
    return RR_CONTINUE_PROCESSING;
  }
  // connection: the interface's number of the connection, as Connect answered it.
  virtual void OnNewConnection(const SystemAddress& address, uint32_t connection, bool isIncoming) {
    (void)address;
    (void)connection;
    (void)isIncoming;
  }
  virtual void OnFailedConnectionAttempt(const SystemAddress& address, uint32_t connection) {
    (void)address;
    (void)connection;
  }
  // The other side closed the connection or it broke; a close asked for locally is not reported.
  virtual void OnClosedConnection(const SystemAddress& address, uint32_t connection) {
    (void)address;
    (void)connection;
  }

 protected:
  TCPInterface* m_tcp = nullptr;
};

}  // namespace RakNet
