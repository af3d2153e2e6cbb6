/*
 * Keeps the list of mesh participants and runs the handshake by which a client joins. On the host,
 * StartVerifiedJoin sends the participants to the client; there OnReceive starts connections to
 * them, and PeerUpdate reports back once no attempt is pending. The host then answers through
 * RespondOnVerifiedJoinCapable, and an acceptance fills m_participants and m_host on the client.
 * m_joinsStarted holds the joins a host has open, m_pendingJoins those a client waits on. An
 * m_host of 0 means that this system counts itself as host. PeerUpdate has to be called
 * repeatedly, or joins go unanswered and lost peers stay listed.
 */
#include "raknet/FullyConnectedMesh2.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "raknet/MessageIdentifiers.h"
#include "raknet/NatPunchthroughClient.h"
#include "raknet/RakPeerInterface.h"

namespace RakNet {

namespace {

const KIV::LogContext& MeshLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

// Address and port are held in network byte order: inet_ntop takes the address as it is, the port
// needs ntohs. The insert puts the address and a colon before the port digits.
std::string Text(const SystemAddress& address) {
  char text[INET_ADDRSTRLEN] = "";
  in_addr in{};
  in.s_addr = address.address;
  inet_ntop(AF_INET, &in, text, sizeof text);
  return std::to_string(ntohs(address.port)).insert(0, std::string(text) + ":");
}

}  // namespace

uint64_t FullyConnectedMesh2::OwnGuid() const { return m_peer != nullptr ? m_peer->GetMyGUID().g : 0; }

// Forgets the mesh state only; connections stay open and the settings stay as they are.
void FullyConnectedMesh2::Clear() {
  m_participants.clear();
  m_joinsStarted.clear();
  m_pendingJoins.clear();
  m_host = 0;
}

void FullyConnectedMesh2::ResetHostCalculation() { m_host = 0; }

bool FullyConnectedMesh2::IsHostSystem() const { return m_host == 0 || m_host == OwnGuid(); }

RakNetGUID FullyConnectedMesh2::GetHostSystem() const {
  RakNetGUID guid;
  guid.g = IsHostSystem() ? OwnGuid() : m_host;
  return guid;
}

void FullyConnectedMesh2::SetConnectOnNewRemoteConnection(bool attemptConnection, const char* password) {
  (void)password;
  m_connectOnNewRemote = attemptConnection;
}

// A zero guid, the own guid and one already listed are ignored, and so is a guid for which the
// peer has no address. The address is stored with the guid because PeerUpdate tests the connection
// by it and StartVerifiedJoin sends it on.
void FullyConnectedMesh2::AddParticipant(RakNetGUID guid) {
  if (m_peer == nullptr || guid.g == 0 || guid.g == OwnGuid()) return;
  for (const Participant& p : m_participants) {
    if (p.guid.g == guid.g) return;
  }
  const SystemAddress address = m_peer->GetSystemAddressFromGuid(guid);
  if (!IsAssigned(address)) return;
  m_participants.push_back({guid, address});
}

// Callers have already checked that m_peer is set.
void FullyConnectedMesh2::SendSimple(uint8_t id, const SystemAddress& to) {
  const char message[1] = {static_cast<char>(id)};
  m_peer->Send(message, 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to);
}

bool FullyConnectedMesh2::StartVerifiedJoin(RakNetGUID client) {
  if (m_peer == nullptr) return false;
  const SystemAddress address = m_peer->GetSystemAddressFromGuid(client);
  if (!IsAssigned(address)) return false;
  // The layout is the id, the number of entries, then the entries: guid at 0, address at 8, port
  // at 12. OnReceive reads the same offsets, so both must change together.
  std::vector<uint8_t> message(2);
  message[0] = ID_FCM2_VERIFIED_JOIN_START;
  unsigned count = 0;
  for (const Participant& p : m_participants) {
    // The client needs no entry for itself. With three participants, one of them the client, the
    // count is 2. Participants beyond kMaxListed are left out.
    if (p.guid.g == client.g || count == kMaxListed) continue;
    uint8_t entry[kListedBytes];
    NatPunchthroughClient::WriteGuid(entry, p.guid.g);
    std::memcpy(entry + 8, &p.address.address, 4);
    std::memcpy(entry + 12, &p.address.port, 2);
    message.insert(message.end(), entry, entry + kListedBytes);
    ++count;
  }
  // Known only now, since the loop may skip participants.
  message[1] = static_cast<uint8_t>(count);
  // A repeated start sends a fresh list but keeps one record, so one answer closes the join.
  if (std::find(m_joinsStarted.begin(), m_joinsStarted.end(), client.g) == m_joinsStarted.end()) {
    m_joinsStarted.push_back(client.g);
  }
  return m_peer->Send(reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()), HIGH_PRIORITY,
                      RELIABLE_ORDERED, 0, address);
}

void FullyConnectedMesh2::RespondOnVerifiedJoinCapable(Packet* packet, bool accept, void* additionalData) {
  (void)additionalData;
  if (m_peer == nullptr || packet == nullptr) return;
  auto at = std::find(m_joinsStarted.begin(), m_joinsStarted.end(), packet->guid.g);
  if (at == m_joinsStarted.end()) {
    // A second answer queued beside the first passed the receive check while the join was still
    // open: it is refused here, once the first has closed it.
    MeshLog().Error("mesh: a join answer from %s nobody asked for; dropped", Text(packet->systemAddress).c_str());
    return;
  }
  // Closed before the verdict goes out, so each open join gets one verdict.
  m_joinsStarted.erase(at);
  if (!accept) {
    SendSimple(ID_FCM2_VERIFIED_JOIN_REJECTED, packet->systemAddress);
    return;
  }
  AddParticipant(packet->guid);
  uint8_t message[9];
  message[0] = ID_FCM2_VERIFIED_JOIN_ACCEPTED;
  // GetHostSystem turns an m_host of 0 into the own guid. A 0 sent as it is would make the client
  // count itself as host.
  NatPunchthroughClient::WriteGuid(message + 1, GetHostSystem().g);
  m_peer->Send(reinterpret_cast<const char*>(message), sizeof message, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
               packet->systemAddress);
}

void FullyConnectedMesh2::GetVerifiedJoinRequiredProcessingList(RakNetGUID host, std::vector<SystemAddress>& addresses,
                                                                std::vector<RakNetGUID>& guids) const {
  addresses.clear();
  guids.clear();
  for (const PendingJoin& join : m_pendingJoins) {
    // At most one join matches, as OnReceive replaces an earlier one from the same host.
    if (join.host.g != host.g) continue;
    for (const Participant& p : join.listed) {
      addresses.push_back(p.address);
      guids.push_back(p.guid);
    }
  }
}

PluginReceiveResult FullyConnectedMesh2::OnReceive(Packet* packet) {
  if (m_peer == nullptr || packet == nullptr || packet->length == 0) return RR_CONTINUE_PROCESSING;
  const uint8_t id = packet->data[0];
  switch (id) {
    case ID_NEW_INCOMING_CONNECTION:
    case ID_CONNECTION_REQUEST_ACCEPTED:
      if (m_autoParticipate) AddParticipant(packet->guid);
      return RR_CONTINUE_PROCESSING;
    case ID_FCM2_VERIFIED_JOIN_START: {
      // The length is tested first so that the count byte exists before it is read. The size must
      // then fit the count exactly: 2 entries need 2 + 2 * kListedBytes bytes. This keeps the loop
      // below inside the packet.
      if (packet->length < 2 || packet->length != 2 + packet->data[1] * kListedBytes || packet->data[1] > kMaxListed) {
        MeshLog().Error("mesh: a join start of %u bytes from %s does not hold its list; dropped", packet->length,
                        Text(packet->systemAddress).c_str());
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
      }
      PendingJoin join;
      join.host = packet->guid;
      join.hostAddress = packet->systemAddress;
      for (unsigned i = 0; i < packet->data[1]; ++i) {
        const uint8_t* entry = packet->data + 2 + i * kListedBytes;
        Participant p;
        p.guid.g = NatPunchthroughClient::ReadGuid(entry);
        std::memcpy(&p.address.address, entry + 8, 4);
        std::memcpy(&p.address.port, entry + 12, 2);
        // The own entry is skipped, so that this system neither connects to itself nor waits for
        // itself.
        if (p.guid.g == OwnGuid()) continue;
        join.listed.push_back(p);
        if (!m_peer->IsConnected(p.address)) {
          char host[INET_ADDRSTRLEN] = "";
          in_addr in{};
          in.s_addr = p.address.address;
          inet_ntop(AF_INET, &in, host, sizeof host);
          // The outcome is not awaited here; PeerUpdate watches the attempt.
          m_peer->Connect(host, ntohs(p.address.port), nullptr, 0, nullptr, 0, 12, 500, 0);
        }
      }
      // A new start from the same host replaces the old one, so only the latest list is waited
      // for.
      m_pendingJoins.erase(std::remove_if(m_pendingJoins.begin(), m_pendingJoins.end(),
                                          [&](const PendingJoin& j) { return j.host.g == join.host.g; }),
                           m_pendingJoins.end());
      m_pendingJoins.push_back(join);
      return RR_CONTINUE_PROCESSING;
    }
    case ID_FCM2_VERIFIED_JOIN_CAPABLE:
      // Only checks the answer; the join stays open until RespondOnVerifiedJoinCapable closes it.
      if (packet->length != 1 ||
          std::find(m_joinsStarted.begin(), m_joinsStarted.end(), packet->guid.g) == m_joinsStarted.end()) {
        MeshLog().Error("mesh: a join answer from %s nobody asked for; dropped", Text(packet->systemAddress).c_str());
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
      }
      return RR_CONTINUE_PROCESSING;
    case ID_FCM2_VERIFIED_JOIN_ACCEPTED:
    case ID_FCM2_VERIFIED_JOIN_REJECTED: {
      auto at = std::find_if(m_pendingJoins.begin(), m_pendingJoins.end(),
                             [&](const PendingJoin& j) { return j.host.g == packet->guid.g; });
      // An acceptance is the id and the 8-byte guid of the host, 9 bytes in all; a rejection is
      // the id alone.
      const unsigned wanted = id == ID_FCM2_VERIFIED_JOIN_ACCEPTED ? 9u : 1u;
      if (at == m_pendingJoins.end() || packet->length != wanted) {
        MeshLog().Error("mesh: a join verdict of %u bytes from %s that we did not ask for; dropped", packet->length,
                        Text(packet->systemAddress).c_str());
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
      }
      if (id == ID_FCM2_VERIFIED_JOIN_ACCEPTED) {
        AddParticipant(at->host);
        // AddParticipant passes over listed peers without a known address, so one that was never
        // reached does not enter the mesh.
        for (const Participant& p : at->listed) AddParticipant(p.guid);
        const uint64_t host = NatPunchthroughClient::ReadGuid(packet->data + 1);
        // The own guid is stored as 0, the value that already stands for this system.
        m_host = host == OwnGuid() ? 0 : host;
      }
      // Erasing invalidates `at`, so it comes after the last use of the join.
      m_pendingJoins.erase(at);
      return RR_CONTINUE_PROCESSING;
    }
    default: return RR_CONTINUE_PROCESSING;
  }
}

void FullyConnectedMesh2::PeerUpdate() {
  if (m_peer == nullptr) return;
  m_participants.erase(std::remove_if(m_participants.begin(), m_participants.end(),
                                      [&](const Participant& p) { return !m_peer->IsConnected(p.address); }),
                       m_participants.end());
  // When the host is gone, m_host falls back to 0 and this system counts itself as host.
  if (m_host != 0 && !IsAssigned(m_peer->GetSystemAddressFromGuid(RakNetGUID{m_host, 0}))) m_host = 0;
  for (PendingJoin& join : m_pendingJoins) {
    if (join.capableSent || !m_peer->IsConnected(join.hostAddress)) continue;
    // A failed attempt settles a peer just as a connection does: two connected and one failed let
    // the answer go out, one still pending holds it back. An empty list is settled at once.
    const bool settled = std::all_of(join.listed.begin(), join.listed.end(), [&](const Participant& p) {
      return m_peer->IsConnected(p.address) || !m_peer->IsConnectionPending(p.address);
    });
    if (!settled) continue;
    SendSimple(ID_FCM2_VERIFIED_JOIN_CAPABLE, join.hostAddress);
    // The join stays listed until the verdict comes, so this flag keeps later updates from sending
    // the answer again.
    join.capableSent = true;
  }
}

}  // namespace RakNet
