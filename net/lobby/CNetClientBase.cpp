/*
 * Carries a lobby member over a bit stream as a header followed by the player records it names.
 * Write and Read take the two steps in the same order; on reading, the player step gets its count
 * from the numbers the header step has just stored, so the header has to come first. The records
 * themselves belong to the derived class, and this code keeps pointers to them in the order they
 * were added.
 */
#include "net/lobby/CNetClientBase.h"

#include "kiv/core/LogContext.h"
#include "net/lobby/LobbyMessages.h"
#include "net/BitStream.h"

namespace NET {
void CNetClientBase::Reset() {
  m_nodeId = 0;
  m_kind = 0;
  m_routeCost = 0;
  m_memberIndex = -1;
  m_local = m_host = m_privateSlot = m_privateSlotRequest = m_inGame = m_inUse = false;
  m_lastKickTime = 0;
  m_publicPlayers = m_privatePlayers = 0;
  m_headerWord = 0;
  m_slotWord = -1;
  m_resolvedAddress = UGNetAddress();
  m_resolved = false;
  if (!m_players.empty()) m_players[0]->Reset();
}

INetSessionPlayer* CNetClientBase::GetPlayer(int index) const {
  return index >= 0 && index < static_cast<int>(m_players.size()) ? m_players[static_cast<size_t>(index)] : nullptr;
}

// The sum is taken in 64 bits because SetPlayerCounts stores any values: 0xFFFFFFFF and 1 would
// wrap to 0 in 32 bits instead of being capped at the records held.
uint32_t CNetClientBase::GetNamedPlayerCount() const {
  const uint64_t named = uint64_t(m_publicPlayers) + m_privatePlayers;
  return named < m_players.size() ? static_cast<uint32_t>(named) : static_cast<uint32_t>(m_players.size());
}

// The owner link lets the player's ReadHeader hand its slot word back to this member. Only the
// pointer is kept, so the record has to stay alive while the member uses it.
void CNetClientBase::AddPlayerRecord(CNetPlayerBase* player) {
  player->SetOwner(this);
  m_players.push_back(player);
}

bool CNetClientBase::Write(BitStream& stream) const { return WriteHeader(stream) && WritePlayers(stream); }

bool CNetClientBase::Read(const BitStream& stream) { return ReadHeader(stream) && ReadPlayers(stream); }

bool CNetClientBase::WriteHeader(BitStream& stream) const {
  uint8_t node[8];
  for (int i = 0; i < 8; ++i) node[i] = static_cast<uint8_t>(m_nodeId >> (8 * i));
  stream.WriteBytes(node, 8);
  stream.WriteUInt8(m_kind);
  // The counts name the players that follow, so they never exceed the records written.
  const uint32_t named = GetNamedPlayerCount();
  // Public players are kept first when the counts are cut: 3 public and 2 private with 4 records
  // go out as 3 and 1.
  const uint32_t publicCount = m_publicPlayers < named ? m_publicPlayers : named;
  stream.WriteUInt32(publicCount);
  stream.WriteUInt32(named - publicCount);
  stream.WriteUInt32(static_cast<uint32_t>(m_memberIndex));
  stream.WriteUInt32(m_headerWord);
  stream.WriteBit(m_privateSlot);
  stream.WriteBit(m_privateSlotRequest);
  stream.WriteBit(m_inGame);
  stream.WriteBit(m_host);
  return !stream.HasFailed();
}

bool CNetClientBase::WritePlayers(BitStream& stream) const {
  const uint32_t count = GetNamedPlayerCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (!m_players[i]->Write(stream)) return false;
  }
  return true;
}

bool CNetClientBase::ReadHeader(const BitStream& stream) {
  // All fields are read into locals first, so a refused header leaves the member as it was.
  uint8_t node[8];
  stream.ReadBytes(node, 8);
  const uint8_t kind = stream.ReadUInt8();
  const uint32_t publicCount = stream.ReadUInt32();
  const uint32_t privateCount = stream.ReadUInt32();
  const uint32_t memberIndex = stream.ReadUInt32();
  const uint32_t word = stream.ReadUInt32();
  const bool privateSlot = stream.ReadBit();
  const bool privateRequest = stream.ReadBit();
  const bool inGame = stream.ReadBit();
  const bool host = stream.ReadBit();
  if (stream.HasFailed()) {
    LobbyLog().Warning("member header refused: short (%u bits)", stream.GetLength());
    return false;
  }
  // Past this check GetNamedPlayerCount returns the full sum, so ReadPlayers reads exactly the
  // players the sender named.
  if (uint64_t(publicCount) + privateCount > m_players.size()) {
    LobbyLog().Warning("member header refused: %u public and %u private players, the record holds %zu", publicCount,
                  privateCount, m_players.size());
    stream.MarkFailed();
    return false;
  }
  // Cleared first because the loop ORs the bytes in, lowest first.
  m_nodeId = 0;
  for (int i = 0; i < 8; ++i) m_nodeId |= uint64_t(node[i]) << (8 * i);
  m_kind = kind;
  m_publicPlayers = publicCount;
  m_privatePlayers = privateCount;
  m_memberIndex = static_cast<int32_t>(memberIndex);
  m_headerWord = word;
  m_privateSlot = privateSlot;
  m_privateSlotRequest = privateRequest;
  m_inGame = inGame;
  m_host = host;
  return true;
}

bool CNetClientBase::ReadPlayers(const BitStream& stream) {
  // A short player ends the loop with the header and the players before it already stored.
  const uint32_t count = GetNamedPlayerCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (!m_players[i]->Read(stream)) {
      LobbyLog().Warning("member %016llx refused: player %u is short", static_cast<unsigned long long>(m_nodeId), i);
      return false;
    }
  }
  return true;
}

}  // namespace NET
