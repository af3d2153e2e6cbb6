/*
 * Packs and unpacks lobby messages that have fixed sizes, and maps join results to the detail
 * codes reported for them. Each message is built in a zeroed byte array at fixed offsets, numbers
 * low byte first, and goes to the stream in one call. Gaps therefore travel as zeros, and the
 * layout depends on neither struct padding nor the machine's byte order.
 */
#include "net/lobby/LobbyMessages.h"

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"

namespace NET {
namespace {

void PutWord(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* at) {
  // The casts come before the shifts because a plain byte promotes to signed int, where a top byte
  // of 0x80 or more would reach the sign bit.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutNode(uint8_t* at, uint64_t node) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(node >> (8 * i));
}

uint64_t GetNode(const uint8_t* at) {
  uint64_t node = 0;
  for (int i = 0; i < 8; ++i) node |= uint64_t(at[i]) << (8 * i);
  return node;
}

}  // namespace

const KIV::LogContext& LobbyLog() {
  // Built on the first call, so logging does not depend on the order in which files initialise
  // their statics.
  static const KIV::LogContext log("/LIBS/NETWORK/LOBBY");
  return log;
}

bool JoinRequestData::Write(BitStream& stream) const {
  uint8_t bytes[kBytes] = {};
  bytes[1] = m_privateSlotRequest ? 1 : 0;
  bytes[2] = m_quickJoin ? 1 : 0;
  PutNode(bytes + 8, m_sessionId);
  return stream.WriteBytes(bytes, kBytes);
}

bool JoinRequestData::Read(const BitStream& stream) {
  uint8_t bytes[kBytes];
  if (!stream.ReadBytes(bytes, kBytes)) return false;
  m_privateSlotRequest = bytes[1] != 0;
  m_quickJoin = bytes[2] != 0;
  m_sessionId = GetNode(bytes + 8);
  return true;
}

bool JoinReplyData::Write(BitStream& stream) const {
  uint8_t bytes[kBytes] = {};
  PutWord(bytes, 1);
  PutWord(bytes + 4, m_result);
  // A refusal leaves the remaining fields zero, so after Read the totals, join number and member
  // index mean something only when m_result is kJoinReplyAccepted.
  if (m_result == kJoinReplyAccepted) {
    PutWord(bytes + 8, static_cast<uint32_t>(m_totalPrivate));
    PutWord(bytes + 12, static_cast<uint32_t>(m_totalPublic));
    PutWord(bytes + 16, static_cast<uint32_t>(m_joinNumber));
    PutWord(bytes + 20, static_cast<uint32_t>(m_memberIndex));
    bytes[36] = m_gameInProgress ? 1 : 0;
    bytes[37] = m_privateSlot ? 1 : 0;
  }
  return stream.WriteBytes(bytes, kBytes);
}

bool JoinReplyData::Read(const BitStream& stream) {
  uint8_t bytes[kBytes];
  if (!stream.ReadBytes(bytes, kBytes)) return false;
  m_result = GetWord(bytes + 4);
  m_totalPrivate = static_cast<int32_t>(GetWord(bytes + 8));
  m_totalPublic = static_cast<int32_t>(GetWord(bytes + 12));
  m_joinNumber = static_cast<int32_t>(GetWord(bytes + 16));
  m_memberIndex = static_cast<int32_t>(GetWord(bytes + 20));
  m_gameInProgress = bytes[36] != 0;
  m_privateSlot = bytes[37] != 0;
  return true;
}

uint32_t JoinDetailForReply(uint32_t code) {
  switch (code) {
    case kJoinReplyAccepted: return 0;
    case kJoinReplyFull: return 6;
    case kJoinReplyNotJoinable: return 7;
    case kJoinReplyNotInSession: return 8;
    case kJoinReplyBanned: return 3;
    case kJoinReplyWrongSession: return 9;
    case kJoinReplyGameRunning: return 10;
    case kJoinReplyUnused: return 11;
    default: return 15;
  }
}

uint32_t JoinDetailForPeerResult(uint32_t result) {
  // These codes are numbered apart from the join replies: 4 here gives 6, the same detail as
  // kJoinReplyFull, while 6 here gives 19.
  switch (result) {
    case 4: return 6;
    case 6: return 19;
    default: return 15;
  }
}

bool WriteMemberRemoved(BitStream& stream, uint64_t node) {
  uint8_t bytes[kMatchRemovedBytes] = {};
  bytes[0] = kMatchMemberRemoved;
  PutNode(bytes + 8, node);
  return stream.WriteBytes(bytes, kMatchRemovedBytes);
}

bool WriteKick(BitStream& stream, uint64_t node, uint32_t reason) {
  uint8_t bytes[kMatchKickBytes] = {};
  bytes[0] = kMatchKick;
  PutNode(bytes + 8, node);
  PutWord(bytes + 16, reason);
  return stream.WriteBytes(bytes, kMatchKickBytes);
}

bool ReadMessageNode(const uint8_t* bytes, uint32_t count, uint64_t& node) {
  // The node sits at offset 8 in both the removed and the kick message, so one reader serves both.
  // The id in byte 0 is not looked at, so the caller must already know the message type; on false,
  // node is untouched.
  if (count < kMatchRemovedBytes) return false;
  node = GetNode(bytes + 8);
  return true;
}

}  // namespace NET
