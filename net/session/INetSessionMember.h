#pragma once
// What the session and the voice layer read and write of a lobby member (one machine of the
// session); the match-maker's member record implements it.
#include <cstdint>

#include "net/transport/TransportTypes.h"

namespace NET {

class INetSessionPlayer;

class INetSessionMember {
 public:
  virtual ~INetSessionMember() = default;
  // The member's RakNet GUID, also its node id in the mesh.
  virtual uint64_t GetNodeId() const = 0;
  virtual bool IsHostMember() const = 0;
  virtual bool UsesPrivateSlot() const = 0;
  virtual bool IsInGame() const = 0;
  // The address a punch-through found; storing it sets the resolved flag.
  virtual void SetResolvedAddress(const UGNetAddress& address) = 0;
  virtual const UGNetAddress& GetResolvedAddress() const = 0;
  virtual bool IsResolved() const = 0;
  // The member's players, public ones first; an empty place is null.
  virtual int GetPlayerCount() const = 0;
  virtual INetSessionPlayer* GetPlayer(int index) const = 0;
};

// A player of a member as the voice layer keeps it: its talker id and index and the flags the voice
// layer sets.
class INetSessionPlayer {
 public:
  virtual ~INetSessionPlayer() = default;
  virtual uint64_t GetPlayerId() const = 0;
  // Its slot number (-1 when not set): the talker index.
  virtual int32_t GetSlotNumber() const = 0;
  // The player's name is known: the voice layer counts it as registered.
  virtual bool HasDetails() const = 0;
  virtual bool IsTalking() const = 0;
  virtual void SetTalking(bool on) = 0;
  virtual bool IsMutedBySomebody() const = 0;
  virtual bool IsMuted() const = 0;
  virtual void SetMuted(bool on) = 0;
  virtual bool IsBlocked() const = 0;
  virtual bool IsAudible() const = 0;
  virtual void SetAudible(bool on) = 0;
};

}  // namespace NET
