#pragma once
// ONLINE::PlayerGameData: what the game keeps of one player of a session besides his player data:
// his short online statistics and two race values. Message 89 carries it: the id byte, the
// participant id (64 bits), the value (32 bits), one bit set when the sender hosts the session and,
// after a set bit, the host value (32 bits).
#include "gamedata/online/OLPlayerStats.h"
#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}

namespace ONLINE {

class PlayerGameData {
 public:
  PlayerGameData();
  PlayerGameData(const PlayerGameData& other);
  PlayerGameData& operator=(const PlayerGameData& other);
  virtual ~PlayerGameData();

  // Message 89 with its id byte; the host value only when `fromHost`.
  bool Write(NET::BitStream& stream, bool fromHost) const;
  // After the id byte. All or nothing: a stream that runs out leaves the record as it was.
  // `fromHost` tells whether the sender said he hosts (the host value was read then).
  bool Read(const NET::BitStream& stream, bool& fromHost);

  KIV::uint64 m_ParticipantId = 0;
  KIV::int32 m_Value = 0;
  KIV::int32 m_HostValue = -1;
  OLPlayerShortStats m_ShortStats;
};

}  // namespace ONLINE
