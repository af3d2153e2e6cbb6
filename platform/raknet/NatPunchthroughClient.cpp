#include "raknet/NatPunchthroughClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "raknet/MessageIdentifiers.h"
#include "raknet/RakPeerInterface.h"

namespace RakNet {

namespace {

const KIV::LogContext& PunchLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

void NatPunchthroughClient::WriteGuid(uint8_t* out, uint64_t guid) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(guid >> (8 * i));
}

uint64_t NatPunchthroughClient::ReadGuid(const uint8_t* in) {
  uint64_t guid = 0;
  for (int i = 0; i < 8; ++i) guid |= uint64_t(in[i]) << (8 * i);
  return guid;
}

bool NatPunchthroughClient::OpenNAT(RakNetGUID destination, const SystemAddress& facilitator) {
  if (m_peer == nullptr || destination.g == 0 || !m_peer->IsConnected(facilitator)) return false;
  uint8_t message[kRequestBytes];
  message[0] = ID_NAT_PUNCHTHROUGH_REQUEST;
  WriteGuid(message + 1, destination.g);
  return m_peer->Send(reinterpret_cast<const char*>(message), sizeof message, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                      facilitator);
}

void NatPunchthroughClient::SendPunch(const SystemAddress& to, bool answer) {
  const uint8_t message[kPunchBytes] = {ID_NAT_PUNCH, static_cast<uint8_t>(answer ? 1 : 0)};
  m_peer->SendUnconnected(reinterpret_cast<const char*>(message), sizeof message, to);
}

PluginReceiveResult NatPunchthroughClient::OnReceive(Packet* packet) {
  if (m_peer == nullptr || packet == nullptr || packet->length == 0) return RR_CONTINUE_PROCESSING;
  const uint8_t id = packet->data[0];
  if (id != ID_NAT_CONNECT_AT && id != ID_NAT_TARGET_NOT_CONNECTED && id != ID_NAT_PUNCH) {
    return RR_CONTINUE_PROCESSING;
  }
  const unsigned wanted = id == ID_NAT_CONNECT_AT ? kConnectAtBytes
                          : id == ID_NAT_PUNCH    ? kPunchBytes
                                                  : kNotConnectedBytes;
  if (packet->length != wanted) {
    PunchLog().Error("punch-through: message %u of %u bytes (not %u); dropped", unsigned(id), packet->length, wanted);
    return RR_STOP_PROCESSING_AND_DEALLOCATE;
  }
  if (id != ID_NAT_PUNCH && !m_peer->IsConnected(packet->systemAddress)) {
    PunchLog().Error("punch-through: server message %u from a system we are not connected to; dropped", unsigned(id));
    return RR_STOP_PROCESSING_AND_DEALLOCATE;
  }
  if (id == ID_NAT_TARGET_NOT_CONNECTED) {
    RakNetGUID target;
    target.g = ReadGuid(packet->data + 1);
    m_punches.erase(std::remove_if(m_punches.begin(), m_punches.end(), [&](const Punch& p) { return p.guid == target.g; }),
                    m_punches.end());
    m_peer->PushPacket(ID_NAT_PUNCHTHROUGH_FAILED, UNASSIGNED_SYSTEM_ADDRESS, target);
    return RR_STOP_PROCESSING_AND_DEALLOCATE;
  }
  if (id == ID_NAT_CONNECT_AT) {
    Punch punch;
    punch.guid = ReadGuid(packet->data + 1);
    std::memcpy(&punch.address.address, packet->data + 9, 4);
    std::memcpy(&punch.address.port, packet->data + 13, 2);
    punch.attemptsLeft = std::max(1u, m_configuration.punchAttempts);
    if (punch.guid == 0 || punch.address.port == 0) {
      PunchLog().Error("punch-through: the server named no system to punch towards; dropped");
      return RR_STOP_PROCESSING_AND_DEALLOCATE;
    }
    m_punches.erase(std::remove_if(m_punches.begin(), m_punches.end(), [&](const Punch& p) { return p.guid == punch.guid; }),
                    m_punches.end());
    m_punches.push_back(punch);
    return RR_STOP_PROCESSING_AND_DEALLOCATE;
  }
  // A punch: the path is open both ways once one arrives. An unanswered punch is answered, so that
  // the other side learns it too.
  const bool answer = packet->data[1] != 0;
  if (!answer) SendPunch(packet->systemAddress, true);
  auto at = std::find_if(m_punches.begin(), m_punches.end(), [&](const Punch& p) { return p.guid == packet->guid.g; });
  if (at != m_punches.end()) {
    m_punches.erase(at);
    RakNetGUID from = packet->guid;
    from.systemIndex = 0xFFFF;
    m_peer->PushPacket(ID_NAT_PUNCHTHROUGH_SUCCEEDED, packet->systemAddress, from);
  }
  return RR_STOP_PROCESSING_AND_DEALLOCATE;
}

void NatPunchthroughClient::PeerUpdate() {
  if (m_peer == nullptr) return;
  const uint64_t now = NowMs();
  const unsigned elapsed = m_lastUpdateMs == 0 ? 0 : static_cast<unsigned>(std::min<uint64_t>(now - m_lastUpdateMs, 60000));
  m_lastUpdateMs = now;
  std::vector<uint64_t> failed;
  for (Punch& punch : m_punches) {
    punch.waitedMs += elapsed;
    if (punch.sentOnce && punch.waitedMs < m_configuration.punchIntervalMs) continue;
    if (punch.attemptsLeft == 0) {
      failed.push_back(punch.guid);
      continue;
    }
    SendPunch(punch.address, false);
    --punch.attemptsLeft;
    punch.sentOnce = true;
    punch.waitedMs = 0;
  }
  for (uint64_t guid : failed) {
    m_punches.erase(std::remove_if(m_punches.begin(), m_punches.end(), [&](const Punch& p) { return p.guid == guid; }),
                    m_punches.end());
    RakNetGUID target;
    target.g = guid;
    m_peer->PushPacket(ID_NAT_PUNCHTHROUGH_FAILED, UNASSIGNED_SYSTEM_ADDRESS, target);
  }
}

}  // namespace RakNet
