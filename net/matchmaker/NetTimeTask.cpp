/*
 * Estimates how far this machine's clock runs ahead of the host's. Step sends numbered requests
 * from a member and notes each in a ring of slots; the host echoes the number and adds its own
 * time. OnTimeReply matches the echo to its slot, turns the round trip into a measured offset and
 * picks the next request interval. Step then moves the published offset, the one GetSyncedTime
 * subtracts, towards the measured one a little each frame.
 */
#include "net/matchmaker/NetTimeTask.h"

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/lobby/CNetPlayerBase.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/mesh/Peer.h"
#include "net/transport/UGNetworkManager.h"

namespace NET {
namespace {

constexpr uint32_t kConnected = 3;

void PutUInt32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetUInt32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

bool IsConnected(const NetMatchMakerBase& owner, uint64_t node) {
  const Peer* peer = owner.GetPeer();
  const UGNetworkManager* transport = peer != nullptr ? peer->GetTransport() : nullptr;
  return transport != nullptr && transport->GetConnectionState(node, nullptr) == kConnected;
}

}  // namespace

NetTimeTask::NetTimeTask(NetMatchMakerBase& owner) : NetSessionOperation(owner) {
  // Started once and left alone by FullReset, so local time keeps running across sessions.
  m_start.Start();
  FullReset();
}

uint32_t NetTimeTask::GetLocalTime() const { return static_cast<uint32_t>(m_start.ElapsedMilliseconds()); }

void NetTimeTask::Restart() {
  // A full interval already counts as elapsed, so the next Step can send at once.
  m_elapsed = kFastInterval;
  m_interval = kFastInterval;
  m_synced = 0;
  m_seeding = 3;
  m_warmUp = 0;
}

void NetTimeTask::FullReset() {
  m_elapsed = 0.0f;
  m_interval = kFastInterval;
  m_measuredOffset = 0;
  m_publishedOffset = 0;
  m_synced = 0;
  m_sequence = 0;
  m_nextSlot = 0;
  m_smoothedHalf = 0;
  m_lastSampleTime = 0;
  m_warmUp = 0;
  m_sampleCount = 0;
  m_seeding = 3;
  for (Slot& slot : m_slots) slot = Slot();
}

void NetTimeTask::Step(float seconds) {
  // The published offset slews so that the synced time never jumps by much in one frame.
  const int64_t gap = m_measuredOffset - m_publishedOffset;
  // A gap of 12 closes as 5, 5, then 2: once it is within 4 the offset lands exactly instead of
  // swinging around the target.
  if (gap > 4 || gap < -4) {
    m_publishedOffset += gap > 0 ? 5 : -5;
  } else {
    m_publishedOffset = m_measuredOffset;
  }
  m_elapsed += seconds;
  if (m_elapsed < m_interval) return;
  // Cleared before the checks below, so a turn that cannot send waits a whole interval before
  // trying again.
  m_elapsed = 0.0f;
  NetMatchMakerBase& owner = Owner();
  const int32_t state = owner.GetState();
  if (state < NetMatchMakerBase::kLobby || state > NetMatchMakerBase::kEnded) return;
  if (owner.IsHost()) {
    m_synced = 1;
    return;
  }
  const CNetClientBase* host = owner.GetLobby().GetHostMember();
  if (host == nullptr || host->IsLocal() || !IsConnected(owner, host->GetNodeId())) return;
  // The ring overwrites its oldest entry, so a request still unanswered after eight newer ones can
  // no longer be matched.
  Slot& slot = m_slots[static_cast<size_t>(m_nextSlot)];
  slot.sequence = static_cast<uint32_t>(m_sequence++);
  slot.sendTime = GetLocalTime();
  m_nextSlot = (m_nextSlot + 1) % static_cast<int32_t>(kSlotCount);
  uint8_t bytes[kRequestBytes] = {kRequestId, 0, 0, 0};
  PutUInt32(bytes + 4, slot.sequence);
  PutUInt32(bytes + 8, slot.sendTime);
  BitStream stream;
  stream.WriteBytes(bytes, kRequestBytes);
  owner.SendToPlayerRecord(host->GetFirstPlayer(), stream, kChannel, kPriority, kSendMode);
}

void NetTimeTask::OnClockMessage(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) return;
  if (bytes[0] == kRequestId) {
    OnTimeRequest(sender, bytes, count);
  } else if (bytes[0] == kReplyId) {
    OnTimeReply(sender, bytes, count);
  }
}

void NetTimeTask::OnTimeRequest(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) {
  NetMatchMakerBase& owner = Owner();
  if (!owner.IsHost()) {
    NetMatchMakerBase::Log().Info("time request refused: this machine does not host");
    return;
  }
  if (count < kRequestBytes) {
    NetMatchMakerBase::Log().Warning("time request of %u bytes refused: %u expected", count, kRequestBytes);
    return;
  }
  const CNetClientBase* member = sender.GetOwner();
  if (member == nullptr || !IsConnected(owner, member->GetNodeId())) return;
  uint8_t reply[kReplyBytes] = {kReplyId, 0, 0, 0};
  PutUInt32(reply + 4, GetUInt32(bytes + 4));
  PutUInt32(reply + 8, GetUInt32(bytes + 8));
  PutUInt32(reply + 12, GetLocalTime());
  BitStream stream;
  stream.WriteBytes(reply, kReplyBytes);
  owner.SendToPlayerRecord(&sender, stream, kChannel, kPriority, kSendMode);
}

void NetTimeTask::OnTimeReply(const CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) {
  if (count < kReplyBytes) {
    NetMatchMakerBase::Log().Warning("time reply of %u bytes refused: %u expected", count, kReplyBytes);
    return;
  }
  // Only the host's clock is the session's: another member's answer would move this one's.
  const CNetClientBase* host = Owner().GetLobby().GetHostMember();
  if (host == nullptr || host->IsLocal() || sender.GetOwner() != host) {
    NetMatchMakerBase::Log().Warning("time reply refused: it does not come from the host");
    return;
  }
  const uint32_t now = GetLocalTime();
  const uint32_t sequence = GetUInt32(bytes + 4);
  Slot* slot = nullptr;
  for (Slot& candidate : m_slots) {
    // Free slots hold kFreeSlot as their sequence, so a reply carrying that number must not match
    // one.
    if (candidate.sequence == sequence && sequence != kFreeSlot) slot = &candidate;
  }
  if (slot == nullptr) {
    // Late, duplicated or made up: a reply whose request is no longer outstanding says nothing.
    NetMatchMakerBase::Log().Debug("time reply %u dropped: it answers no outstanding request", sequence);
    return;
  }
  // Freed before the sample is used, so a second copy of the same reply finds no slot.
  slot->sequence = kFreeSlot;
  // The round trip is measured from this machine's own note of the request, not the echoed time.
  const uint32_t sendTime = slot->sendTime;
  const uint32_t hostTime = GetUInt32(bytes + 12);
  const uint32_t half = (now - sendTime) / 2;
  // The host's time is taken to be half a round trip old. Sent at 10000, answered at 10100 with
  // host time 7050: half is 50 and the sample 3000, so the synced time is 7100, which is 7050 plus
  // 50.
  const int64_t sample = static_cast<int64_t>(now) - static_cast<int64_t>(hostTime) - static_cast<int64_t>(half);
  // Taken against the old offset, before an accepted sample replaces it; the interval below
  // depends on this order.
  const int64_t difference = sample >= m_measuredOffset ? sample - m_measuredOffset : m_measuredOffset - sample;
  // The first sample is taken as it is. With a smoothed half of 40, a later one needs at least 460
  // ms since the last reply and a half from 5 to 120.
  const bool accepted =
      m_sampleCount == 0 || (static_cast<int64_t>(now - m_lastSampleTime) >= 500 - static_cast<int64_t>(m_smoothedHalf) &&
                             static_cast<uint64_t>(half) <= 3ull * m_smoothedHalf && half >= 5);
  if (accepted) {
    m_measuredOffset = sample;
    m_smoothedHalf = static_cast<uint32_t>(0.35 * m_smoothedHalf + 0.65 * half);
  } else {
    // A rejected sample still moves the average, with less weight, so a lasting rise in latency
    // eventually widens the limit enough to be accepted.
    m_smoothedHalf = static_cast<uint32_t>(0.85 * m_smoothedHalf + 0.15 * half);
  }
  m_lastSampleTime = now;
  ++m_sampleCount;
  // The first three replies after a restart only warm up the filter, at the fast interval; the
  // third marks the clock synced.
  if (m_synced == 0 && m_warmUp < 3) {
    ++m_warmUp;
    m_synced = m_warmUp >= 3 ? 1 : 0;
    m_interval = kFastInterval;
    return;
  }
  // The next three replies publish their offset at once instead of letting Step slew towards it.
  if (m_seeding > 0) {
    --m_seeding;
    m_publishedOffset = m_measuredOffset;
  }
  float quality = 0.0f;
  if (difference <= 80) {
    quality = 1.0f;
  } else if (difference <= 200) {
    // A difference of 140 gives quality 0.5 and so an interval of 2.75 seconds.
    quality = static_cast<float>(200 - difference) / 120.0f;
  }
  m_synced = 1;
  m_interval = (1.0f - quality) * kFastInterval + quality * kSlowInterval;
}

}  // namespace NET
