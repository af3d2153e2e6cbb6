#pragma once
// What the game's online session asks of a neighbour that is not built yet: the race's standings
// for the spectators' snapshots. The session holds what is installed (OnlineSession::SetSpectatorRace);
// with nothing installed no snapshot is sent.
#include <vector>

#include "kiv/core/Types.h"

namespace ONLINE {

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
