#pragma once
// A plug-in of the TCP interface or of the peer: told of the events on the thread that pumps its
// owner (Receive and the Has... calls), before the caller sees them.
#include <cstdint>

#include "raknet/RakPeerInterface.h"

namespace RakNet {

struct Packet;
class TCPInterface;
class RakPeerInterface;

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

  // The peer's side: attached with RakPeerInterface::AttachPlugin; OnReceive sees each of its
  // packets, PeerUpdate runs in each of its Receive calls.
  virtual void OnAttachToPeer(RakPeerInterface* peer) { m_peer = peer; }
  virtual void OnDetachFromPeer() { m_peer = nullptr; }
  virtual void PeerUpdate() {}

 protected:
  TCPInterface* m_tcp = nullptr;
  RakPeerInterface* m_peer = nullptr;
};

}  // namespace RakNet
