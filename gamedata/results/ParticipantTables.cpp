/*
 * Searches entries linearly for a key's index, reads a key straight from its array position, and
 * keeps one installed table per direction as a plain pointer that nothing here frees.
 */
#include "gamedata/results/ParticipantTables.h"

namespace GameData {

namespace {
const ParticipantIndexTable* g_pIndexTable = nullptr;
const ParticipantKeyTable* g_pKeyTable = nullptr;
}  // namespace

bool ParticipantIndexTable::Add(KIV::uint64 key, KIV::uint8 index) {
  // The full check comes first, so a table of 255 entries refuses without searching.
  if (m_Entries.Count() >= kNoParticipantIndex || IndexOf(key) != kNoParticipantIndex) return false;
  return m_Entries.PushBack(Entry{key, index});
}

KIV::uint8 ParticipantIndexTable::IndexOf(KIV::uint64 key) const {
  for (const Entry& entry : m_Entries) {
    if (entry.key == key) return entry.index;
  }
  return kNoParticipantIndex;
}

bool ParticipantKeyTable::KeyOf(KIV::uint8 index, KIV::uint64& key) const {
  // At most 255 keys fit, so index 255 fails here; key stays unwritten on failure.
  if (index >= m_Keys.Count()) return false;
  key = m_Keys[index];
  return true;
}

void InstallParticipantIndexTable(const ParticipantIndexTable* table) { g_pIndexTable = table; }
const ParticipantIndexTable* GetParticipantIndexTable() { return g_pIndexTable; }
void InstallParticipantKeyTable(const ParticipantKeyTable* table) { g_pKeyTable = table; }
const ParticipantKeyTable* GetParticipantKeyTable() { return g_pKeyTable; }

}  // namespace GameData
