#pragma once
// What the lobby asks of its owner, the match-maker, until the match-maker is built: its state and
// its changes, the hosting and joinable flags, the session id and ban set, the owner's callbacks
// (lobby data, members added, removed and ready, errors and kicks), the join task's progress, the
// start and end tasks, the session clock and the message listener table. With none installed the
// lobby keeps its members and sends its messages, but decides nothing that needs the match-maker
// (it refuses every join) and reports nothing.
#include <cstdint>

namespace NET {

class BitStream;
class CNetPlayerBase;

class ILobbyMatchMakerAccess {
 public:
  virtual ~ILobbyMatchMakerAccess() = default;
  virtual int32_t GetState() const = 0;
  // Enters the state and reports it to the owner's callback.
  virtual void SetState(int32_t state) = 0;
  virtual bool IsHosting() const = 0;
  virtual bool IsJoinable() const = 0;
  virtual uint64_t GetSessionId() const = 0;
  virtual bool IsBanned(uint64_t playerId) const = 0;
  // The synchronised time (ms) a kick is stamped with.
  virtual int64_t GetSyncedTime() const = 0;

  // The owner's callback.
  virtual void OnLobbyDataRequested(CNetPlayerBase& player, BitStream& stream) = 0;
  virtual void OnMemberAdded(CNetPlayerBase& player) = 0;
  virtual void OnMemberRemoved(CNetPlayerBase& player) = 0;
  virtual void OnMemberReady(CNetPlayerBase& player) = 0;
  virtual void OnMemberReadyFinal(CNetPlayerBase& player) = 0;
  virtual void OnError(uint32_t code, uint32_t detail) = 0;
  // The owner's OnKicked, then the leave.
  virtual void KickedOrFailed(uint32_t code, uint32_t detail) = 0;
  // The session ends with 0x8100002/13 at the next update.
  virtual void ReportConnectionLost() = 0;

  // The join task: the host accepted (its next step), the join failed, the host's lobby data came
  // (the task copies it and finishes).
  virtual void JoinAccepted() = 0;
  virtual void JoinFailed(uint32_t code, uint32_t detail) = 0;
  virtual void LobbyDataReceived(const uint8_t* bytes, uint32_t count) = 0;
  virtual void BeginStartTask() = 0;
  virtual void BeginEndTask() = 0;
  // Messages 20 and 21 for the session clock, the whole payload.
  virtual void OnClockMessage(CNetPlayerBase& sender, const uint8_t* bytes, uint32_t count) = 0;
  // Messages 64 and above: the id, the bytes after it and the sender's player.
  virtual void OnListenerMessage(uint8_t id, const uint8_t* bytes, uint32_t count, CNetPlayerBase& sender) = 0;
};

}  // namespace NET
