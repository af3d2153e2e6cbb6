/*
 * Turns the race snapshots a waiting spectator receives into a delayed playback. OnSpectatorInfo
 * merges a record into the rider table and hands the whole table to Take, which adds one sample
 * per rider and one snapshot to the queue. Advance then consumes the queue from its old end as
 * frame time passes. The queue and the riders' sample lists must shrink together, so both are cut
 * only in DropOldest. The participant list travels separately, through the welcome stream.
 */
#include "online/session/SpectatorDataTrackerSessionModule.h"

#include <cmath>

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerDataSessionModule.h"

namespace ONLINE {

const ClassID ISpectatorDataTrackerSessionModule::s_ClassID("ISpectatorDataTrackerSessionModule",
                                                            &ISessionModule::s_ClassID);
const ClassID SpectatorDataTrackerSessionModule::s_ClassID("SpectatorDataTrackerSessionModule",
                                                           &ISpectatorDataTrackerSessionModule::s_ClassID);

namespace {

const KIV::LogContext& TrackerLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION/SPECTATOR");
  return log;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Playback

void SpectatorPlayback::Take(const RiderTable& riders, const MsgSpectatorInfo& record) {
  if (m_FirstSnapshot != 0) {
    for (const auto& [key, entry] : riders) m_Tracks.try_emplace(key);
  }
  Snapshot snapshot;
  // The riders come from the table, not from the record: one missing from this record is sampled
  // again with his previous entry, which keeps his samples in step with the queue.
  for (const auto& [key, entry] : riders) {
    Track& track = m_Tracks[key];
    track.m_Samples.push_back({entry.m_PositionIndex, entry.m_FlagA, entry.m_X, entry.m_Z, entry.m_FlagB});
    track.m_Latest = entry;
    // Positions from 12 up get a sample but no slot. m_Used is the highest filled index plus one,
    // so positions 0 and 3 alone give 4, with default keys in slots 1 and 2.
    if (entry.m_PositionIndex < static_cast<KIV::uint32>(kSlots)) {
      const int index = static_cast<int>(entry.m_PositionIndex);
      snapshot.m_Slots[index] = key;
      if (snapshot.m_Used < index + 1) snapshot.m_Used = index + 1;
    }
  }
  m_Queue.push_back(snapshot);
  if (static_cast<int>(m_Queue.size()) > kMaxQueued) DropOldest();
  m_FirstSnapshot = 0;
  // Buffering ends with the third queued snapshot and is not switched on again when the queue runs
  // low; Advance then just waits for a second snapshot.
  if (m_Buffering != 0 && static_cast<int>(m_Queue.size()) > kBufferedAbove) m_Buffering = 0;
  m_Lap = record.m_Lap;
  m_AllFlag = record.m_AllFlag;
}

bool SpectatorPlayback::Advance(float seconds) {
  if (m_Buffering != 0 || m_Queue.size() <= 1) return false;
  // A frame time that is not a time (negative, NaN) does not move the playback.
  if (std::isfinite(seconds) && seconds > 0.0f) m_Progress += seconds / kInterval;
  if (m_Progress < 1.0f) return false;
  // The remainder carries over: 0.9 plus a 0.3 s frame is 1.1, which drops one snapshot and leaves
  // 0.1. One call drops at most one, so a long frame is caught up over the following calls.
  m_Progress -= 1.0f;
  DropOldest();
  return true;
}

void SpectatorPlayback::DropOldest() {
  if (m_Queue.empty()) return;
  m_Queue.pop_front();
  // A rider seen only in the newer snapshots keeps his samples: they stay in step with the queue.
  const size_t kept = m_Queue.size();
  for (auto& [key, track] : m_Tracks) {
    while (track.m_Samples.size() > kept) track.m_Samples.pop_front();
  }
}

// ---------------------------------------------------------------------------------------------------
// Tracker

SpectatorDataTrackerSessionModule::SpectatorDataTrackerSessionModule(OnlineSessionBase* session)
    : ISpectatorDataTrackerSessionModule(session) {}

SpectatorDataTrackerSessionModule::~SpectatorDataTrackerSessionModule() = default;

void SpectatorDataTrackerSessionModule::SetParticipants(const KIV::CGrowableArray<ParticipantId>& list) {
  m_Participants = list;
}

void SpectatorDataTrackerSessionModule::WriteParticipants(const SessionPlayerEntry* entry, NET::BitStream& stream) {
  (void)entry;
  // A null list is still passed on when there is no session or no matching game mode. The list
  // sent is the game mode's, not m_Participants.
  const KIV::CGrowableArray<ParticipantId>* list = nullptr;
  if (m_pSession != nullptr) {
    if (auto* mode = dynamic_cast<BaseGameModeSessionModule*>(m_pSession->Find<IGameModeSessionModule>())) {
      list = mode->GetParticipantList();
    }
  }
  BaseGameModeSessionModule::WriteParticipantList(list, stream);
}

bool SpectatorDataTrackerSessionModule::ReadParticipants(const NET::BitStream& stream) {
  if (BaseGameModeSessionModule::ReadParticipantList(stream, m_Participants)) return true;
  TrackerLog().Warning("participant list of the welcome stream (%u bytes) does not hold its entries: refused",
                       stream.GetByteLength());
  return false;
}

bool SpectatorDataTrackerSessionModule::OnSpectatorInfo(const MsgSpectatorInfo& record) {
  if (m_pSession == nullptr || m_pSession->GetPlayerDataModule() == nullptr) return false;
  const int count = record.m_Count <= MsgSpectatorInfo::kMaxRiders ? record.m_Count : MsgSpectatorInfo::kMaxRiders;
  for (int i = 0; i < count; ++i) {
    const MsgSpectatorInfo::Rider& entry = record.m_Riders[i];
    const SpectatorRiderKey key{entry.m_ParticipantId, entry.m_Ai};
    // Only human riders are checked against the session; AI entries go straight into the table.
    if (entry.m_Ai == 0) {
      PlayerDataRef player = m_pSession->GetPlayerData(entry.m_ParticipantId);
      if (!player) {
        TrackerLog().Info("snapshot rider %016llx is no player of the session: dropped",
                          static_cast<unsigned long long>(entry.m_ParticipantId));
        continue;
      }
      player->BaseValue = kStatusSpectated;
    }
    m_Riders[key] = entry;
  }
  m_Playback.Take(m_Riders, record);
  // Sent after Take, so whoever reacts to it finds the new snapshot already queued.
  m_pSession->Notify(kNoteSnapshot, 0);
  return true;
}

}  // namespace ONLINE
