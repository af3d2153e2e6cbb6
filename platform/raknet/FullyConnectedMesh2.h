#pragma once
// Keeps the participants of a mesh of fully connected peers and its host, with the verified join: the
// host tells a newcomer whom to connect to (ID_FCM2_VERIFIED_JOIN_START), the newcomer connects to
// them and says so (ID_FCM2_VERIFIED_JOIN_CAPABLE), and the host accepts or rejects it.
//
// The host is the system that the last accepted join named; a system that joined nobody, reset its
// host calculation, or lost its host's connection is its own host. Join messages are outside input:
// one of the wrong size, or an answer nobody asked for, is dropped with a log line.
#include <cstdint>
#include <vector>

#include "raknet/PluginInterface2.h"

namespace RakNet {

class FullyConnectedMesh2 : public PluginInterface2 {
 public:
  // The most participants a join start names.
  static constexpr unsigned kMaxListed = 64;
  static constexpr unsigned kListedBytes = 14;  // GUID, IPv4 address, port (network order)

  FullyConnectedMesh2() = default;
  ~FullyConnectedMesh2() override = default;
  FullyConnectedMesh2(const FullyConnectedMesh2&) = delete;
  FullyConnectedMesh2& operator=(const FullyConnectedMesh2&) = delete;

  // Forgets participants and joins in progress; the system becomes its own host.
  void Clear();
  void ResetHostCalculation();
  bool IsHostSystem() const;
  RakNetGUID GetHostSystem() const;
  // Connecting to the remote systems of a new connection is not done by this layer: only off is
  // carried out.
  void SetConnectOnNewRemoteConnection(bool attemptConnection, const char* password);
  // New connections become participants at once.
  void SetAutoparticipateConnections(bool autoParticipate) { m_autoParticipate = autoParticipate; }
  void AddParticipant(RakNetGUID guid);
  unsigned GetParticipantCount() const { return static_cast<unsigned>(m_participants.size()); }

  // Host side: asks the connected system to join (false when it is not connected).
  bool StartVerifiedJoin(RakNetGUID client);
  // Host side, for an ID_FCM2_VERIFIED_JOIN_CAPABLE packet: accepts or rejects its sender. The
  // extra data is not carried.
  void RespondOnVerifiedJoinCapable(Packet* packet, bool accept, void* additionalData);
  // Newcomer side: the systems the host of the join start named.
  void GetVerifiedJoinRequiredProcessingList(RakNetGUID host, std::vector<SystemAddress>& addresses,
                                             std::vector<RakNetGUID>& guids) const;

  PluginReceiveResult OnReceive(Packet* packet) override;
  void PeerUpdate() override;

 private:
  struct Participant {
    RakNetGUID guid;
    SystemAddress address;
  };
  struct PendingJoin {
    RakNetGUID host;
    SystemAddress hostAddress;
    std::vector<Participant> listed;
    bool capableSent = false;
  };
  uint64_t OwnGuid() const;
  void SendSimple(uint8_t id, const SystemAddress& to);

  uint64_t m_host = 0;  // 0: ourselves
  bool m_autoParticipate = false;
  bool m_connectOnNewRemote = false;
  std::vector<Participant> m_participants;
  std::vector<uint64_t> m_joinsStarted;
  std::vector<PendingJoin> m_pendingJoins;
};

}  // namespace RakNet
