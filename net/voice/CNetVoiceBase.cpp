#include "net/voice/CNetVoiceBase.h"

#include <algorithm>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/session/INetSessionMember.h"
#include "net/transport/UGNetworkManager.h"
#include "net/voice/IVoiceMatchMakerAccess.h"

namespace NET {

namespace {

const KIV::LogContext& VoiceLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

uint64_t ReadTalkerId(const uint8_t* bytes) {
  uint64_t id = 0;
  for (int i = 0; i < 8; ++i) id |= uint64_t(bytes[8 + i]) << (8 * i);
  return id;
}

}  // namespace

CNetVoiceBase::CNetVoiceBase() { m_watch.Start(); }

CNetVoiceBase::~CNetVoiceBase() = default;

void CNetVoiceBase::FormMessage(uint8_t out[kMessageBytes], uint8_t kind, uint64_t talkerId, uint8_t value,
                                uint8_t reply) {
  std::memset(out, 0, kMessageBytes);
  out[0] = kind;
  for (int i = 0; i < 8; ++i) out[8 + i] = static_cast<uint8_t>(talkerId >> (8 * i));
  out[16] = value;
  out[17] = reply;
}

void CNetVoiceBase::AppendToQueue(PeerEntry& peer, const uint8_t* bytes, uint32_t count) {
  if (count > kQueueBytes) {
    peer.queued = 0;
    return;
  }
  if (peer.queued + count >= kQueueBytes) peer.queued = 0;
  if (count != 0) std::memcpy(peer.queue + peer.queued, bytes, count);
  peer.queued += count;
}

void CNetVoiceBase::ResetTalker(LocalTalker& talker) { talker = LocalTalker(); }

const CNetVoiceBase::PeerEntry* CNetVoiceBase::FindPeer(uint64_t nodeId) const {
  for (const auto& peer : m_peers) {
    if (peer->member != nullptr && peer->member->GetNodeId() == nodeId) return peer.get();
  }
  return nullptr;
}

CNetVoiceBase::PeerEntry* CNetVoiceBase::FindPeer(uint64_t nodeId) {
  return const_cast<PeerEntry*>(static_cast<const CNetVoiceBase*>(this)->FindPeer(nodeId));
}

INetSessionPlayer* CNetVoiceBase::FindRemoteTalker(uint64_t talkerId) const {
  auto found = m_remoteTalkers.find(talkerId);
  return found != m_remoteTalkers.end() ? found->second : nullptr;
}

bool CNetVoiceBase::SameGameState(const INetSessionMember* a, const INetSessionMember* b) const {
  return a != nullptr && b != nullptr && a->IsInGame() == b->IsInGame();
}

void CNetVoiceBase::Update(float frameSeconds) {
  (void)frameSeconds;
  if (m_matchMaker != nullptr) {
    m_lastBandwidth = m_matchMaker->GetCurrentBandwidth();
    m_voiceBudget = m_voiceBudget > m_lastBandwidth ? m_voiceBudget - m_lastBandwidth : 0;
  }
  if (m_localMember == nullptr) return;
  CaptureStep();
  if (m_active && !m_paused) TalkingStateStep();
  m_forceAnnounce = false;
  FlushPlayback();
}

void CNetVoiceBase::CaptureStep() {
  LocalTalker& talker = m_local[0];
  if (talker.present == 0) return;
  const uint64_t now = NowMs();
  bool gated = false;
  if (HasCapturedData(talker)) {
    talker.length += ReadCapturedData(talker, talker.capture + talker.length, kCaptureBytes - talker.length);
    talker.length = std::min(talker.length, kCaptureBytes);
    if (m_devicePresent && (!m_active || m_paused || m_gates[0] || m_gates[1])) {
      talker.length = 0;
      talker.flush = false;
      talker.lastSendMs = now;
      gated = true;
    }
  }
  // The age test runs without new data too, so that the end of a sentence is not held back.
  if (m_devicePresent && !gated) {
    if (talker.length > kFlushBytes) talker.flush = true;
    if (talker.length > 0 && (now - talker.lastSendMs) * 1000 > kFlushMicros) talker.flush = true;
  }
  if (!m_active || m_paused || !talker.flush || talker.length == 0 || talker.player == nullptr ||
      !talker.player->HasDetails()) {
    return;
  }
  BitStream stream;
  stream.WriteBytes(talker.capture, talker.length);
  talker.lastSendMs = now;
  talker.length = 0;
  talker.flush = false;
  AbstractNetworkManager* transport = m_matchMaker != nullptr ? m_matchMaker->GetTransport() : nullptr;
  if (transport == nullptr) return;
  const int index = std::clamp(talker.player->GetSlotNumber(), 0, kMaxTalkers - 1);
  for (const auto& peer : m_peers) {
    if (peer->member == nullptr || peer->member == m_localMember) continue;
    const TalkerSlot& slot = peer->slot;
    if (slot.talker == nullptr || !slot.talker->HasDetails() || slot.localMutes != 0 || slot.talker->IsBlocked()) continue;
    if (slot.peerMuteMark[index] == 1 || !SameGameState(peer->member, m_localMember)) continue;
    transport->Send(peer->member->GetNodeId(), stream, 0, 4, 4, 0);
  }
}

void CNetVoiceBase::TalkingStateStep() {
  LocalTalker& talker = m_local[0];
  if (talker.present == 0 || talker.player == nullptr) return;
  const bool talking = IsLocalTalking(talker);
  if (talking) {
    talker.state = (talker.state == 0 || talker.state == 2) ? 3 : 1;
  } else {
    talker.state = (talker.state == 1 || talker.state == 3) ? 2 : 0;
  }
  talker.player->SetTalking(talking);
  if (talker.state == 3 || talker.state == 2 || m_forceAnnounce) {
    uint8_t record[kMessageBytes];
    FormMessage(record, kTalkingStateMessage, talker.player->GetPlayerId(), static_cast<uint8_t>(talker.state), 0);
    BitStream stream;
    stream.WriteBytes(record, kMessageBytes);
    if (m_matchMaker != nullptr) m_matchMaker->SendToAll(stream, 1, 4, 4);
    if (!m_forceAnnounce && m_talkListener != nullptr) m_talkListener->OnTalkingChanged(*talker.player);
  }
  RecomputeAudible();
}

void CNetVoiceBase::RecomputeAudible() {
  auto recompute = [this](INetSessionPlayer& player) {
    const bool audible = AllowsAudible(player) && !player.IsMuted() && !player.IsMutedBySomebody() && !player.IsBlocked();
    if (audible == player.IsAudible()) return;
    player.SetAudible(audible);
    if (m_audibleListener != nullptr) m_audibleListener->OnAudibleChanged(player);
  };
  if (m_local[0].player != nullptr) recompute(*m_local[0].player);
  for (auto& [id, player] : m_remoteTalkers) {
    if (player != nullptr) recompute(*player);
  }
}

void CNetVoiceBase::FlushPlayback() {
  if (!m_devicePresent || !IsPlaybackAvailable()) return;
  for (auto& peer : m_peers) {
    if (peer->queued == 0) continue;
    const uint32_t taken = std::min(Play(*peer, peer->queue, peer->queued), peer->queued);
    std::memmove(peer->queue, peer->queue + taken, peer->queued - taken);
    peer->queued -= taken;
  }
}

void CNetVoiceBase::SendMuteState(const PeerEntry& peer, uint8_t reply) {
  if (m_matchMaker == nullptr || peer.member == nullptr || peer.slot.talker == nullptr) return;
  uint8_t record[kMessageBytes];
  FormMessage(record, kMuteStateMessage, peer.slot.talker->GetPlayerId(), peer.slot.localMutes, reply);
  BitStream stream;
  stream.WriteBytes(record, kMessageBytes);
  m_matchMaker->SendToOne(stream, *peer.member);
}

bool CNetVoiceBase::OnMessage(const INetSessionMember& sender, const uint8_t* bytes, uint32_t count) {
  if (!m_active || m_localMember == nullptr) return false;
  PeerEntry* peer = FindPeer(sender.GetNodeId());
  if (peer == nullptr) {
    VoiceLog().Error("voice: a message from %016llx, who is not in the session; refused",
                     static_cast<unsigned long long>(sender.GetNodeId()));
    return false;
  }
  if (bytes == nullptr || count != kMessageBytes) {
    VoiceLog().Error("voice: a message of %u bytes (not %u) from %016llx; refused", count, kMessageBytes,
                     static_cast<unsigned long long>(sender.GetNodeId()));
    return false;
  }
  const uint64_t id = ReadTalkerId(bytes);
  if (bytes[0] == kTalkingStateMessage) {
    INetSessionPlayer* talker = FindRemoteTalker(id);
    if (talker == nullptr || talker != peer->slot.talker) {
      VoiceLog().Error("voice: a talking state for talker %016llx, who is not the sender's; refused",
                       static_cast<unsigned long long>(id));
      return false;
    }
    const bool talking = bytes[16] == 1 || bytes[16] == 3;
    if (talking != talker->IsTalking()) {
      talker->SetTalking(talking);
      if (m_talkListener != nullptr) m_talkListener->OnTalkingChanged(*talker);
    }
    return true;
  }
  if (bytes[0] != kMuteStateMessage) {
    VoiceLog().Error("voice: a message of kind %u from %016llx; refused", unsigned(bytes[0]),
                     static_cast<unsigned long long>(sender.GetNodeId()));
    return false;
  }
  LocalTalker& local = m_local[0];
  // Not about our talker, or from a peer without one: not answered.
  if (local.present == 0 || local.player == nullptr || local.player->GetPlayerId() != id) return true;
  TalkerSlot& slot = peer->slot;
  if (slot.talker == nullptr) return true;
  const int index = local.player->GetSlotNumber();
  if (index < 0 || index >= kMaxTalkers) return true;
  slot.peerMuteMark[index] = bytes[16] != 0 ? 1 : 0;
  slot.replyByte = 1;
  const bool muted = slot.peerMuteMark[0] == 1;
  slot.talker->SetMuted(muted);
  const bool audible = !muted && !slot.talker->IsMutedBySomebody() && !slot.talker->IsBlocked();
  if (audible != slot.talker->IsAudible()) {
    slot.talker->SetAudible(audible);
    if (m_audibleListener != nullptr) m_audibleListener->OnAudibleChanged(*slot.talker);
  }
  OnPeerMuteChanged(local, slot);
  if (m_talkListener != nullptr) m_talkListener->OnMuteStateChanged(*slot.talker);
  if (bytes[17] == 0) SendMuteState(*peer, slot.replyByte);
  return true;
}

void CNetVoiceBase::OnVoicePayload(const INetSessionMember& sender, const uint8_t* bytes, uint32_t count) {
  if (!m_active || m_localMember == nullptr || m_paused || bytes == nullptr || count == 0) return;
  PeerEntry* peer = FindPeer(sender.GetNodeId());
  if (peer == nullptr) {
    VoiceLog().Error("voice: voice from %016llx, who is not in the session; dropped",
                     static_cast<unsigned long long>(sender.GetNodeId()));
    return;
  }
  TalkerSlot& slot = peer->slot;
  if (slot.talker == nullptr || !slot.talker->HasDetails()) return;
  if (!SameGameState(peer->member, m_localMember)) return;
  const int index = m_local[0].player != nullptr ? std::clamp(m_local[0].player->GetSlotNumber(), 0, kMaxTalkers - 1) : 0;
  if (!m_devicePresent || slot.talker->IsBlocked() || slot.peerMuteMark[index] == 1 || slot.localMutes != 0 ||
      !IsPlaybackAvailable()) {
    return;
  }
  slot.lastVoiceSeconds = static_cast<float>(m_watch.ElapsedMicroseconds()) / 1e6f;
  if (m_talkListener != nullptr) m_talkListener->OnVoiceReceived(*slot.talker);
  if (peer->queued > 0) {
    AppendToQueue(*peer, bytes, count);
    return;
  }
  const uint32_t taken = std::min(Play(*peer, bytes, count), count);
  AppendToQueue(*peer, bytes + taken, count - taken);
}

void CNetVoiceBase::AddLocalMember(INetSessionMember* member) {
  for (LocalTalker& talker : m_local) ResetTalker(talker);
  m_localMember = member;
  if (member != nullptr) {
    for (int i = 0; i < member->GetPlayerCount(); ++i) {
      INetSessionPlayer* player = member->GetPlayer(i);
      if (player == nullptr) continue;
      const int index = player->GetSlotNumber();
      if (index < 0 || index >= kMaxTalkers) {
        VoiceLog().Error("voice: local player %016llx has talker index %d (0 to %d); not bound",
                         static_cast<unsigned long long>(player->GetPlayerId()), index, kMaxTalkers - 1);
        continue;
      }
      LocalTalker& talker = m_local[index];
      ResetTalker(talker);
      talker.player = player;
      if (m_devicePresent) {
        RegisterTalker(talker);
        talker.present = 2;
      } else if (m_talkListener != nullptr) {
        m_talkListener->OnTalkingChanged(*player);
      }
    }
  }
  Refresh();
}

void CNetVoiceBase::OnMemberJoined(INetSessionMember* member) {
  if (member == nullptr || member == m_localMember || FindPeer(member->GetNodeId()) != nullptr) return;
  auto peer = std::make_unique<PeerEntry>();
  peer->member = member;
  peer->slot.owner = peer.get();
  for (int i = 0; i < member->GetPlayerCount(); ++i) {
    INetSessionPlayer* player = member->GetPlayer(i);
    if (player == nullptr) continue;
    if (peer->slot.talker == nullptr) peer->slot.talker = player;  // a peer has one talker
    m_remoteTalkers[player->GetPlayerId()] = player;
  }
  m_peers.push_back(std::move(peer));
  for (const auto& entry : m_peers) SendMuteState(*entry, 0);
  m_forceAnnounce = true;
}

void CNetVoiceBase::OnMemberLeft(const INetSessionMember* member) {
  if (member == nullptr) return;
  for (auto at = m_peers.begin(); at != m_peers.end(); ++at) {
    if ((*at)->member != member) continue;
    for (int i = 0; i < member->GetPlayerCount(); ++i) {
      if (INetSessionPlayer* player = member->GetPlayer(i)) m_remoteTalkers.erase(player->GetPlayerId());
    }
    m_peers.erase(at);
    return;
  }
}

void CNetVoiceBase::ResetSession() {
  m_peers.clear();
  m_remoteTalkers.clear();
  for (LocalTalker& talker : m_local) ResetTalker(talker);
  m_localMember = nullptr;
}

void CNetVoiceBase::Pause(bool paused) {
  m_paused = paused;
  const uint64_t now = NowMs();
  for (LocalTalker& talker : m_local) {
    talker.lastSendMs = now;
    talker.length = 0;
  }
  for (auto& peer : m_peers) peer->queued = 0;
}

}  // namespace NET
