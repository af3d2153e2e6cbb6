#pragma once
// What an online race mode's session module asks of the mode's game-mode configuration (quick race,
// championship, sprint season), until those configurations are built: the participants kept in
// step with the session's players, the state a joining player reads, the grid order, the start time,
// the running events and their results. The session template that builds the mode's session hands
// the module the configuration's side (SetConfiguration); with none the module changes nothing and
// sends nothing.
#include "gamedata/online/PlayerData.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class ParticipantId;

namespace NET {
class BitStream;
}

namespace ONLINE {

class IGameModeConfAccess {
 public:
  virtual ~IGameModeConfAccess() = default;

  virtual void AddPlayer(const PlayerDataRef& player) = 0;
  virtual void UpdatePlayer(const PlayerDataRef& player) = 0;
  virtual void RemovePlayer(const PlayerDataRef& player) = 0;
  virtual void SetLocalParticipantId(const ParticipantId& id) = 0;
  // The configuration's step after the game's init end.
  virtual void OnInitEnd() = 0;
  // The spectator byte of MsgAllAgainInLobby.
  virtual KIV::uint8 GetAllAgainInLobbyByte() const = 0;

  // The mode's state inside a joining player's welcome stream; ReadState is all or nothing (false,
  // nothing changed, when the stream does not hold it).
  virtual void WriteState(NET::BitStream& stream) const = 0;
  virtual bool ReadState(const NET::BitStream& stream) = 0;

  // Orders the participants for the start.
  virtual void BuildGrid() = 0;
  virtual const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const = 0;
  // The host's order of the participants.
  virtual void SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) = 0;
  virtual void SetStartTime(KIV::uint32 microseconds) = 0;
  // The identifier of the current event's weekend step ("Online_Qualifying", "Online_Race", ...).
  virtual KIV::uint64 GetCurrentStepId() const = 0;

  virtual bool IsUniqueQualifyingRunning() = 0;
  virtual bool IsUniqueQualifyingCompleted() = 0;
  virtual bool IsQuickRaceRunning() = 0;
  // The sprint season's race test.
  virtual bool IsSeasonRaceRunning() = 0;

  // The unique-qualifying event's results.
  virtual void WriteQualifyingResults(NET::BitStream& stream) const = 0;
  virtual bool ReadQualifyingResults(const NET::BitStream& stream) = 0;
  // The championship's results: a bit (the championship runs), then a bit (a weekend runs) and
  // that weekend's or the championship's results.
  virtual void WriteChampionshipResults(NET::BitStream& stream) const = 0;
  virtual bool ReadChampionshipResults(const NET::BitStream& stream) = 0;
};

}  // namespace ONLINE
