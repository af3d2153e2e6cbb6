/*
 * Copies one player's game record and carries its race values through a bit stream; the short
 * statistics are copied but do not travel in this message. Write puts the message id first while
 * Read starts behind it, so the caller must have consumed that byte.
 */
#include "online/session/PlayerGameData.h"

#include "net/BitStream.h"
#include "online/session/SessionMessages.h"

namespace ONLINE {

PlayerGameData::PlayerGameData() { m_ShortStats.Reset(); }

PlayerGameData::PlayerGameData(const PlayerGameData& other)
    : m_ParticipantId(other.m_ParticipantId), m_Value(other.m_Value), m_HostValue(other.m_HostValue) {
  m_ShortStats.Assign(other.m_ShortStats);
}

PlayerGameData& PlayerGameData::operator=(const PlayerGameData& other) {
  if (this == &other) return *this;
  m_ParticipantId = other.m_ParticipantId;
  m_Value = other.m_Value;
  m_HostValue = other.m_HostValue;
  m_ShortStats.Assign(other.m_ShortStats);
  return *this;
}

PlayerGameData::~PlayerGameData() = default;

bool PlayerGameData::Write(NET::BitStream& stream, bool fromHost) const {
  stream.WriteUInt8(kMsgPlayerGameData);
  stream.WriteUInt64(m_ParticipantId);
  stream.WriteUInt32(static_cast<KIV::uint32>(m_Value));
  stream.WriteBit(fromHost);
  // A client's message ends at 105 bits (8 + 64 + 32 + 1); the host's has 137.
  if (fromHost) stream.WriteUInt32(static_cast<KIV::uint32>(m_HostValue));
  return !stream.HasFailed();
}

bool PlayerGameData::Read(const NET::BitStream& stream, bool& fromHost) {
  const KIV::uint64 id = stream.ReadUInt64();
  const KIV::int32 value = static_cast<KIV::int32>(stream.ReadUInt32());
  const bool host = stream.ReadBit();
  const KIV::int32 hostValue = host ? static_cast<KIV::int32>(stream.ReadUInt32()) : -1;
  // Members are assigned only past this check. Without the host bit, the -1 above is dropped and
  // the held host value stays.
  if (stream.HasFailed()) return false;
  m_ParticipantId = id;
  m_Value = value;
  fromHost = host;
  if (host) m_HostValue = hostValue;
  return true;
}

}  // namespace ONLINE
