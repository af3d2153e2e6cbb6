#pragma once
// What the voice layer asks of its owner, the match-maker: the frame's bandwidth figure, its sends
// to all players and to one, and the transport the voice itself goes out on. Installed by the
// match-maker when it makes its voice object.
#include <cstdint>

namespace NET {

class AbstractNetworkManager;
class BitStream;
class INetSessionMember;

class IVoiceMatchMakerAccess {
 public:
  virtual ~IVoiceMatchMakerAccess() = default;
  // The bandwidth the match-maker grants this frame.
  virtual uint32_t GetCurrentBandwidth() const = 0;
  // The match-maker's send to every player of the session.
  virtual bool SendToAll(const BitStream& stream, uint32_t channel, uint32_t priority, uint32_t sendMode) = 0;
  // The match-maker's send to one member: padded to a whole byte, channel 1, priority 4, send mode 4,
  // directly.
  virtual bool SendToOne(BitStream& stream, const INetSessionMember& member) = 0;
  // Null when the session has none.
  virtual AbstractNetworkManager* GetTransport() = 0;
};

}  // namespace NET
