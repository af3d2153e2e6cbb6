#pragma once
// The match-making messages between the members of a lobby (identified by their first byte) and the
// data of the join handshake: the joiner's request and the host's 40-byte answer. Layouts are fixed:
// peers of every build read them field by field.
#include <cstdint>

namespace KIV {
class LogContext;
}

namespace NET {

class BitStream;

// "/LIBS/NETWORK/LOBBY": the refusals of what peers send.
const KIV::LogContext& LobbyLog();

enum EMatchMessage : uint8_t {
  kMatchInGameFlag = 2,    // joiner -> host: UInt8 in-game flag
  kMatchLobbyData = 3,     // host -> joiner: the owner's lobby data
  kMatchJoined = 4,        // joiner -> host
  kMatchMember = 5,        // host -> members: a member record
  kMatchMemberRemoved = 6,  // host -> all: 7 zero bytes, the node id (16 bytes)
  kMatchKick = 7,          // host -> one: 7 zero bytes, node id, UInt32 reason, 4 reserved (24 bytes)
  kMatchStart = 8,         // host -> all
  kMatchEnd = 9,
  kMatchLobbyLoaded = 10,  // member -> host
  kMatchPlatformStart = 11,
  kMatchClockRequest = 20,
  kMatchClockReply = 21,
  kMatchVoiceTalking = 22,
  kMatchVoiceMute = 24,
  kMatchInGameState = 25,  // host -> member: UInt8 in-game flag
  kMatchFirstListener = 64,
};

constexpr uint32_t kMatchRemovedBytes = 16;
constexpr uint32_t kMatchKickBytes = 24;

// The error codes of a failed join and of a session lost.
constexpr uint32_t kJoinFailedCode = 0x8200000;
constexpr uint32_t kKickedCode = 0x8200003;
constexpr uint32_t kMemberLostCode = 0x8100000;

enum EJoinReplyCode : uint32_t {
  kJoinReplyAccepted = 0,
  kJoinReplyFull = 1,
  kJoinReplyNotJoinable = 2,
  kJoinReplyNotInSession = 3,
  kJoinReplyBanned = 4,
  kJoinReplyWrongSession = 6,
  kJoinReplyGameRunning = 7,
  kJoinReplyUnused = 8,
};

// The 16 bytes ahead of the joiner's member in its join request.
struct JoinRequestData {
  static constexpr uint32_t kBytes = 16;
  bool Write(BitStream& stream) const;
  bool Read(const BitStream& stream);

  bool m_privateSlotRequest = false;
  bool m_quickJoin = false;
  uint64_t m_sessionId = 0;
};

// The host's answer ahead of its own member (accepted only).
struct JoinReplyData {
  static constexpr uint32_t kBytes = 40;
  bool Write(BitStream& stream) const;
  bool Read(const BitStream& stream);

  uint32_t m_result = kJoinReplyAccepted;
  int32_t m_totalPrivate = 0;
  int32_t m_totalPublic = 0;
  int32_t m_joinNumber = -1;
  int32_t m_memberIndex = -1;
  bool m_gameInProgress = false;
  bool m_privateSlot = false;
};

// The join task's error detail for the host's answer code, and for a peer result without an answer.
uint32_t JoinDetailForReply(uint32_t code);
uint32_t JoinDetailForPeerResult(uint32_t result);

// Message 6 and message 7 with their node id (and reason).
bool WriteMemberRemoved(BitStream& stream, uint64_t node);
bool WriteKick(BitStream& stream, uint64_t node, uint32_t reason);
// The node id of an id byte followed by 7 bytes at `bytes` (count bytes in all, the id included);
// false when too short.
bool ReadMessageNode(const uint8_t* bytes, uint32_t count, uint64_t& node);

}  // namespace NET
