#pragma once
// ONLINE::SpectatorDataTrackerSessionModule: what a spectator waiting in the lobby sees of the race.
// The host sends a snapshot of the standings every 1.5 s (message 90); the tracker keeps each
// rider's last entry and a short history, queues the snapshots and plays them back a few snapshots
// behind, so that the spectator pages can move the riders between the two oldest. It also carries
// the match's participants in a joining spectator's welcome stream.
//
// Main thread only.
#include <deque>
#include <map>

#include "gamelib/race/ParticipantId.h"
#include "kiv/core/GrowableArray.h"
#include "online/session/ISessionModule.h"
#include "online/session/SessionMessages.h"

namespace ONLINE {

// A rider of the snapshots: a player's or an AI rider's participant id.
struct SpectatorRiderKey {
  KIV::uint64 m_ParticipantId = 0;
  KIV::uint8 m_Ai = 0;
  // By the AI byte, then the id's high word, then its low word.
  bool operator<(const SpectatorRiderKey& other) const {
    if (m_Ai != other.m_Ai) return m_Ai < other.m_Ai;
    return m_ParticipantId < other.m_ParticipantId;
  }
  bool operator==(const SpectatorRiderKey& other) const = default;
};

class SpectatorPlayback {
 public:
  static constexpr int kSlots = 12;           // positions 0 to 11 are shown
  static constexpr int kMaxQueued = 4;        // snapshots after each message
  static constexpr int kBufferedAbove = 2;    // snapshots before the playback starts
  static constexpr float kInterval = 1.5f;    // s between two snapshots

  struct Sample {
    KIV::uint32 m_PositionIndex = 0;
    KIV::uint8 m_FlagA = 0;
    float m_X = 0.0f;
    float m_Z = 0.0f;
    KIV::uint8 m_FlagB = 0;
  };
  struct Track {
    MsgSpectatorInfo::Rider m_Latest;
    // One per queued snapshot the rider was in, oldest first.
    std::deque<Sample> m_Samples;
  };
  struct Snapshot {
    SpectatorRiderKey m_Slots[kSlots];
    int m_Used = 0;
  };
  using RiderTable = std::map<SpectatorRiderKey, MsgSpectatorInfo::Rider>;

  // A new snapshot of every rider of the table; the lap and all-flag bytes of the record.
  void Take(const RiderTable& riders, const MsgSpectatorInfo& record);
  // Moves the progress on by the frame time; true when the oldest snapshot was dropped. Nothing
  // while buffering or with one snapshot or none.
  bool Advance(float seconds);

  const std::map<SpectatorRiderKey, Track>& GetTracks() const { return m_Tracks; }
  const std::deque<Snapshot>& GetQueue() const { return m_Queue; }
  float GetProgress() const { return m_Progress; }
  bool IsBuffering() const { return m_Buffering != 0; }
  KIV::uint8 GetLap() const { return m_Lap; }
  KIV::uint8 GetAllFlag() const { return m_AllFlag; }

 private:
  void DropOldest();

  std::map<SpectatorRiderKey, Track> m_Tracks;
  std::deque<Snapshot> m_Queue;
  float m_Progress = 0.0f;
  KIV::uint8 m_Buffering = 1;
  KIV::uint8 m_FirstSnapshot = 1;
  KIV::uint8 m_Lap = 0;
  KIV::uint8 m_AllFlag = 0;
};

class ISpectatorDataTrackerSessionModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "ISpectatorDataTrackerSessionModule" over ISessionModule
  using ISessionModule::ISessionModule;
  virtual const SpectatorPlayback& GetPlayback() const = 0;
  virtual void SetParticipants(const KIV::CGrowableArray<ParticipantId>& list) = 0;
  virtual const KIV::CGrowableArray<ParticipantId>& GetParticipants() const = 0;
  // The game mode's participants (none without a game-mode module).
  virtual void WriteParticipants(const SessionPlayerEntry* entry, NET::BitStream& stream) = 0;
  // All or nothing: false, the list as it was, when the stream does not hold a whole list.
  virtual bool ReadParticipants(const NET::BitStream& stream) = 0;
};

class SpectatorDataTrackerSessionModule : public ISpectatorDataTrackerSessionModule {
 public:
  static const ClassID s_ClassID;  // "SpectatorDataTrackerSessionModule" over the interface
  // A player's status while a spectator sees him race.
  static constexpr KIV::int32 kStatusSpectated = 7;
  static constexpr int kNoteSnapshot = 22;

  explicit SpectatorDataTrackerSessionModule(OnlineSessionBase* session);
  ~SpectatorDataTrackerSessionModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  const SpectatorPlayback& GetPlayback() const override { return m_Playback; }
  void SetParticipants(const KIV::CGrowableArray<ParticipantId>& list) override;
  const KIV::CGrowableArray<ParticipantId>& GetParticipants() const override { return m_Participants; }
  void WriteParticipants(const SessionPlayerEntry* entry, NET::BitStream& stream) override;
  bool ReadParticipants(const NET::BitStream& stream) override;

  // The host's snapshot: entries of players the session holds no data of are dropped. False
  // without the session's player data.
  bool OnSpectatorInfo(const MsgSpectatorInfo& record);
  bool Advance(float seconds) { return m_Playback.Advance(seconds); }
  const SpectatorPlayback::RiderTable& GetRiders() const { return m_Riders; }

 private:
  SpectatorPlayback::RiderTable m_Riders;
  SpectatorPlayback m_Playback;
  KIV::CGrowableArray<ParticipantId> m_Participants;
};

}  // namespace ONLINE
