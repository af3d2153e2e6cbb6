#pragma once
// What the game's online session asks of neighbours that are not built yet: the player game-data
// module (each player's game record and short statistics), the spectator data tracker (the race as
// a spectator follows it) and the race's standings for the spectators' snapshots. The session holds
// what is installed (OnlineSession::SetPlayerGameData, SetSpectatorTracker, SetSpectatorRace); with
// nothing installed the step is skipped.
#include <vector>

#include "kiv/core/Types.h"

class OLPlayerShortStats;

namespace NET {
class BitStream;
}

namespace ONLINE {

struct MsgSpectatorInfo;

class IPlayerGameDataAccess {
 public:
  virtual ~IPlayerGameDataAccess() = default;
  virtual bool HasGameData(KIV::uint64 id) const = 0;
  // The player's short statistics into `out`; false when the player has no game data.
  virtual bool GetShortStats(KIV::uint64 id, OLPlayerShortStats& out) const = 0;
  // Copies the statistics into the player's record and stores them; false when he has none.
  virtual bool SetShortStats(KIV::uint64 id, const OLPlayerShortStats& stats) = 0;
  // After a late join has brought every record.
  virtual void Refresh() = 0;
};

class ISpectatorTrackerAccess {
 public:
  virtual ~ISpectatorTrackerAccess() = default;
  // The host's snapshot; false when refused.
  virtual bool OnSpectatorInfo(const MsgSpectatorInfo& info) = 0;
  // The race's participants for a joining spectator's welcome stream.
  virtual void WriteParticipants(NET::BitStream& stream) const = 0;
  // All or nothing: false, nothing kept, when the stream does not hold a whole list.
  virtual bool ReadParticipants(const NET::BitStream& stream) = 0;
  virtual void AdvancePlayback(float seconds) = 0;
};

// One rider of the race's standings, as the spectators' snapshot takes it.
struct SpectatorRider {
  KIV::uint64 m_ParticipantId = 0;
  bool m_Ai = false;
  bool m_HasRecord = false;
  bool m_Active = false;
  bool m_Withdrawn = false;
  bool m_StateFlag = false;     // the rider's state flag
  KIV::uint32 m_RecordFlags = 0;
  float m_X = 0.0f;
  float m_Z = 0.0f;
  KIV::uint32 m_Lap = 0;  // counted from 0
};

class ISpectatorRaceAccess {
 public:
  virtual ~ISpectatorRaceAccess() = default;
  // Whether a race exists and runs.
  virtual bool IsRaceRunning() const = 0;
  // The riders in standings order.
  virtual void GetStandings(std::vector<SpectatorRider>& out) const = 0;
};

}  // namespace ONLINE
