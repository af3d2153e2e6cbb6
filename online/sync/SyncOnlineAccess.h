#pragma once
// What the synchroniser needs of the online session and the race it replicates: the session's
// state, its participants and network frame number, the local player, the participant entries the
// send timers serve, the world position of an entry's rider and the sending of a batch to one entry.
// With nothing installed the synchroniser's frame step does nothing and no object is owned locally.
#include "kiv/core/Types.h"

namespace KIV {
struct GVector3;
}

namespace NET {
class BitStream;
}

namespace SyncServices {

class ISyncOnlineAccess {
 public:
  // The session state in which a race is played.
  static constexpr int kStateInGame = 13;
  // Delivery mode of the state batches.
  static constexpr int kDeliveryStateBatch = 3;

  virtual ~ISyncOnlineAccess() = default;
  virtual int GetSessionState() = 0;
  virtual int GetParticipantCount() = 0;
  // The session's current network frame number.
  virtual KIV::int32 GetFrameNumber() = 0;
  // The player id of the local entry.
  virtual KIV::uint64 GetLocalPlayerId() = 0;
  // Whether the entry is served by the send timers: connected, not the local player, not AI.
  virtual bool IsTimedDestination(int entry) = 0;
  // The world position of the entry's race vehicle (the first race vehicle when the entry's vehicle
  // index lies beyond the race's vehicles); false (out untouched) when there is none.
  virtual bool GetDestinationPosition(int entry, KIV::GVector3& out) = 0;
  // Sends the stream's bytes to the entry's peer with that delivery mode.
  virtual bool SendToParticipant(int entry, const NET::BitStream& stream, int deliveryMode) = 0;
  // The local entry's race has started (batches are read from then on).
  virtual bool HasLocalStarted() = 0;
  // The human entry of the player, or -1.
  virtual int FindSenderEntry(KIV::uint64 sender) = 0;
  virtual int GetHostEntryIndex() = 0;
  // A batch from the host carried that frame number (20 bits): the race clock follows it.
  virtual void OnHostFrame(KIV::uint32 hostFrame) = 0;
  // The session's match-maker lists the player.
  virtual bool IsKnownPlayer(KIV::uint64 player) = 0;
};

ISyncOnlineAccess* GetSyncOnlineAccess();
void SetSyncOnlineAccess(ISyncOnlineAccess* access);

}  // namespace SyncServices
