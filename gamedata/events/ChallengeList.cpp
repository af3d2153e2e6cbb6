/*
 * Converts challenges to and from a bit stream, the list writing its count and then letting each
 * record write itself. Records carry no tags or lengths, so reader and writer must go through the
 * fields in the same order.
 */
#include "gamedata/events/ChallengeList.h"

#include "net/BitStream.h"

namespace GameData {

namespace {
void WriteChallengeId(NET::BitStream& stream, const CObjectId& id) { stream.WriteUInt64(id.ToUInt64()); }
CObjectId ReadChallengeId(const NET::BitStream& stream) { return CObjectId::FromUInt64(stream.ReadUInt64()); }
}  // namespace

// The fields add up to kWireBytes: seven ids of 8 bytes, two flags, two 4-byte values and 12
// single bytes make 78. A field added here must also go into Deserialize and that constant.
void ChallengeSettings::Serialize(NET::BitStream& stream) const {
  WriteChallengeId(stream, m_FirstId);
  WriteChallengeId(stream, m_SecondId);
  stream.WriteChar(static_cast<char>(m_FirstFlag));
  stream.WriteChar(static_cast<char>(m_SecondFlag));
  for (const CObjectId& id : m_Ids) WriteChallengeId(stream, id);
  stream.WriteRaw32(static_cast<KIV::uint32>(m_FirstValue));
  for (KIV::uint8 byte : m_Bytes) stream.WriteChar(static_cast<char>(byte));
  stream.WriteRaw32(static_cast<KIV::uint32>(m_SecondValue));
  WriteChallengeId(stream, m_LastId);
}

void ChallengeSettings::Deserialize(const NET::BitStream& stream) {
  m_FirstId = ReadChallengeId(stream);
  m_SecondId = ReadChallengeId(stream);
  m_FirstFlag = static_cast<KIV::uint8>(stream.ReadChar());
  m_SecondFlag = static_cast<KIV::uint8>(stream.ReadChar());
  for (CObjectId& id : m_Ids) id = ReadChallengeId(stream);
  m_FirstValue = static_cast<KIV::int32>(stream.ReadUInt32());
  for (KIV::uint8& byte : m_Bytes) byte = static_cast<KIV::uint8>(stream.ReadChar());
  m_SecondValue = static_cast<KIV::int32>(stream.ReadUInt32());
  m_LastId = ReadChallengeId(stream);
}

void ChallengeList::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(static_cast<KIV::uint32>(m_Entries.Count()));
  for (const ChallengeSettings& entry : m_Entries) entry.Serialize(stream);
}

void ChallengeList::Deserialize(const NET::BitStream& stream) {
  m_Entries.Clear();
  const KIV::uint32 count = stream.ReadUInt32();
  // After a failed read the count means nothing, so it must not size the list.
  if (stream.HasFailed()) return;
  // Checked before memory is reserved, so a huge count cannot cause a huge allocation. The 64-bit
  // product cannot wrap; 2 records need 1248 bits.
  if (static_cast<KIV::uint64>(count) * ChallengeSettings::kWireBytes * 8 > stream.GetRemainingBits()) {
    stream.MarkFailed();
    return;
  }
  if (!m_Entries.Reserve(static_cast<int>(count))) {
    stream.MarkFailed();
    return;
  }
  for (KIV::uint32 i = 0; i < count; ++i) {
    ChallengeSettings entry;
    entry.Deserialize(stream);
    m_Entries.PushBack(entry);
  }
}

}  // namespace GameData
