#pragma once
// A NAT punch-through server for the tests, on 127.0.0.1 at a port the system picks: it accepts
// connections, and for a client's request for a GUID tells both systems where to punch (or the
// asker that the GUID is not connected). A thread pumps its peer.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raknet/MessageIdentifiers.h"
#include "raknet/NatPunchthroughClient.h"
#include "raknet/RakPeerInterface.h"

namespace NetTests {

class PunchthroughServer {
 public:
  PunchthroughServer() {
    const RakNet::SocketDescriptor socket(0, "127.0.0.1");
    EXPECT_EQ(m_peer.Startup(64, &socket, 1), RakNet::RAKNET_STARTED);
    m_peer.SetMaximumIncomingConnections(64);
    m_thread = std::thread([this] { Run(); });
  }
  ~PunchthroughServer() { GoSilent(); }
  unsigned short Port() const { return m_peer.GetBoundPort(); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }
  RakNet::RakPeerInterface& Peer() { return m_peer; }
  int Requests() const { return m_requests; }
  size_t Clients() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clients.size();
  }
  // The next request is answered with a message of the wrong size.
  void AnswerDamaged() { m_damaged = true; }
  // Stops answering (and pinging): its clients lose the connection.
  void GoSilent() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_peer.Shutdown();
  }

 private:
  void Run() {
    while (!m_stop) {
      while (RakNet::Packet* packet = m_peer.Receive()) {
        Handle(*packet);
        m_peer.DeallocatePacket(packet);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Handle(const RakNet::Packet& packet) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (packet.data[0] == RakNet::ID_NEW_INCOMING_CONNECTION) m_clients[packet.guid.g] = packet.systemAddress;
    if (packet.data[0] != RakNet::ID_NAT_PUNCHTHROUGH_REQUEST || packet.length != 9) return;
    ++m_requests;
    const uint64_t target = RakNet::NatPunchthroughClient::ReadGuid(packet.data + 1);
    if (m_damaged.exchange(false)) {
      const char damaged[3] = {static_cast<char>(RakNet::ID_NAT_CONNECT_AT), 1, 2};
      m_peer.Send(damaged, 3, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, packet.systemAddress);
      return;
    }
    auto found = m_clients.find(target);
    if (found == m_clients.end()) {
      uint8_t answer[9] = {RakNet::ID_NAT_TARGET_NOT_CONNECTED};
      RakNet::NatPunchthroughClient::WriteGuid(answer + 1, target);
      m_peer.Send(reinterpret_cast<const char*>(answer), 9, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0,
                  packet.systemAddress);
      return;
    }
    Tell(packet.systemAddress, target, found->second);
    Tell(found->second, packet.guid.g, packet.systemAddress);
  }
  void Tell(const RakNet::SystemAddress& to, uint64_t other, const RakNet::SystemAddress& at) {
    uint8_t message[15] = {RakNet::ID_NAT_CONNECT_AT};
    RakNet::NatPunchthroughClient::WriteGuid(message + 1, other);
    std::memcpy(message + 9, &at.address, 4);
    std::memcpy(message + 13, &at.port, 2);
    m_peer.Send(reinterpret_cast<const char*>(message), 15, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, to);
  }

  RakNet::RakPeerInterface m_peer;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_damaged{false};
  std::atomic<int> m_requests{0};
  std::mutex m_lock;
  std::map<uint64_t, RakNet::SystemAddress> m_clients;
  std::thread m_thread;
};

}  // namespace NetTests
