#pragma once
// Opens a UDP path to another system through a punch-through server both are connected to: the
// server tells each side the other's public address, and both send punch datagrams there until one
// answers. The owner learns the outcome as ID_NAT_PUNCHTHROUGH_SUCCEEDED (the packet's address is
// where the other system answered) or ID_NAT_PUNCHTHROUGH_FAILED (the packet's GUID is the target).
//
// Messages from the server and punches from other systems are outside input: a message of the
// wrong size, or server news from a system we are not connected to, is dropped with a log line.
#include <cstdint>
#include <vector>

#include "raknet/PluginInterface2.h"

namespace RakNet {

struct PunchthroughConfiguration {
  unsigned punchAttempts = 10;      // punch datagrams sent before the path is given up
  unsigned punchIntervalMs = 200;
};

class NatPunchthroughClient : public PluginInterface2 {
 public:
  // Bytes of the server's and the punches' messages, first byte included.
  static constexpr unsigned kRequestBytes = 9;     // id, target GUID
  static constexpr unsigned kConnectAtBytes = 15;  // id, other GUID, IPv4 address, port (network order)
  static constexpr unsigned kNotConnectedBytes = 9;
  static constexpr unsigned kPunchBytes = 2;       // id, answer flag

  NatPunchthroughClient() = default;
  ~NatPunchthroughClient() override = default;
  NatPunchthroughClient(const NatPunchthroughClient&) = delete;
  NatPunchthroughClient& operator=(const NatPunchthroughClient&) = delete;

  // Asks the server for a path to the GUID. False, with nothing sent, without a peer, a connection
  // to the server or a GUID.
  bool OpenNAT(RakNetGUID destination, const SystemAddress& facilitator);
  // Our server does not measure the router's port stride: the punches go to the bound port the
  // server saw. Kept so that callers stay as they are.
  void FindRouterPortStride(const SystemAddress& facilitator) { (void)facilitator; }
  PunchthroughConfiguration* GetPunchthroughConfiguration() { return &m_configuration; }

  PluginReceiveResult OnReceive(Packet* packet) override;
  void PeerUpdate() override;

  // The wire helpers the server side shares.
  static void WriteGuid(uint8_t* out, uint64_t guid);
  static uint64_t ReadGuid(const uint8_t* in);

 private:
  struct Punch {
    uint64_t guid = 0;
    SystemAddress address;
    unsigned attemptsLeft = 0;
    unsigned waitedMs = 0;
    bool sentOnce = false;
  };
  void SendPunch(const SystemAddress& to, bool answer);

  PunchthroughConfiguration m_configuration;
  std::vector<Punch> m_punches;
  uint64_t m_lastUpdateMs = 0;
};

}  // namespace RakNet
