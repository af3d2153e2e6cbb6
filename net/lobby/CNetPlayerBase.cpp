/*
 * Keeps one player's state and carries it over a bit stream as a fixed header and an optional
 * block with the name. The header's last bit is m_hasDetails, which tells the reader whether the
 * name block follows, so ReadHeader has to run before Read can decide. Reading a header can also
 * update the owning member.
 */
#include "net/lobby/CNetPlayerBase.h"

#include "net/BitStream.h"
#include "net/lobby/CNetClientBase.h"

namespace NET {

void CNetPlayerBase::Reset() {
  // The owner link survives a reset, since the member sets it only when the record is added.
  CNetClientBase* owner = m_owner;
  m_playerId = 0;
  for (char16_t& c : m_name) c = 0;
  m_firstSlotWord = 0;
  m_joinNumber = -1;
  m_slotNumber = -1;
  m_talking = m_mutedBySomebody = m_muted = m_blocked = m_audible = m_hasDetails = false;
  m_words[0] = m_words[1] = 0;
  m_owner = owner;
}

void CNetPlayerBase::SetName(std::u16string_view name) {
  size_t n = 0;
  for (; n < name.size() && n < static_cast<size_t>(kNameChars) && name[n] != 0; ++n) m_name[n] = name[n];
  // Clears the tail of a longer earlier name and writes the terminator: "Bob" fills 0 to 2, and 3
  // to 64 become zero.
  for (; n <= static_cast<size_t>(kNameChars); ++n) m_name[n] = 0;
  m_hasDetails = true;
}

bool CNetPlayerBase::Write(BitStream& stream) const {
  if (!WriteHeader(stream)) return false;
  return !m_hasDetails || WriteDetails(stream);
}

bool CNetPlayerBase::Read(const BitStream& stream) {
  if (!ReadHeader(stream)) return false;
  return !m_hasDetails || ReadDetails(stream);
}

bool CNetPlayerBase::WriteHeader(BitStream& stream) const {
  uint8_t id[8];
  for (int i = 0; i < 8; ++i) id[i] = static_cast<uint8_t>(m_playerId >> (8 * i));
  stream.WriteBytes(id, 8);
  stream.WriteUInt32(static_cast<uint32_t>(m_slotNumber));
  stream.WriteUInt32(static_cast<uint32_t>(m_joinNumber));
  stream.WriteBit(m_talking);
  stream.WriteBit(m_hasDetails);
  return !stream.HasFailed();
}

bool CNetPlayerBase::WriteDetails(BitStream& stream) const {
  uint8_t bytes[kNameBytes];
  // The full 64 characters are sent whatever the name's length, low byte first, so 0x0041 goes out
  // as 41 00. The terminator at index 64 is not sent; ReadDetails writes it itself.
  for (int i = 0; i < kNameChars; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(m_name[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(m_name[i] >> 8);
  }
  return stream.WriteBytes(bytes, kNameBytes);
}

bool CNetPlayerBase::ReadHeader(const BitStream& stream) {
  uint8_t id[8];
  stream.ReadBytes(id, 8);
  const uint32_t slot = stream.ReadUInt32();
  const uint32_t join = stream.ReadUInt32();
  const bool talking = stream.ReadBit();
  const bool details = stream.ReadBit();
  if (stream.HasFailed()) return false;
  m_playerId = 0;
  for (int i = 0; i < 8; ++i) m_playerId |= uint64_t(id[i]) << (8 * i);
  m_slotNumber = static_cast<int32_t>(slot);
  m_joinNumber = static_cast<int32_t>(join);
  m_talking = talking;
  m_hasDetails = details;
  // The word is not in the stream: it is the value this record already holds, 0 after a Reset. The
  // null test covers a record that was never added to a member.
  if (m_slotNumber == 0 && m_owner != nullptr) m_owner->SetSlotWord(m_firstSlotWord);
  return true;
}

bool CNetPlayerBase::ReadDetails(const BitStream& stream) {
  uint8_t bytes[kNameBytes];
  if (!stream.ReadBytes(bytes, kNameBytes)) return false;
  for (int i = 0; i < kNameChars; ++i) m_name[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  m_name[kNameChars] = 0;
  return true;
}

}  // namespace NET
