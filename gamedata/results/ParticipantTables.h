#pragma once
// The participant index tables of an online race state: while one is installed, the item results
// write a participant as one byte (its index in the table, 255 for a GUID the table lacks) and read it
// back through the reverse table. The writer installs the key-to-index table for the time its records
// write themselves, the reader the index-to-key table; one table of each direction at a time.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace GameData {

constexpr KIV::uint8 kNoParticipantIndex = 255;

// Key to index (the writing side).
class ParticipantIndexTable {
 public:
  // False when the key is present already or 255 entries exist.
  bool Add(KIV::uint64 key, KIV::uint8 index);
  // kNoParticipantIndex when the key has no entry.
  KIV::uint8 IndexOf(KIV::uint64 key) const;

 private:
  struct Entry {
    KIV::uint64 key;
    KIV::uint8 index;
  };
  KIV::CGrowableArray<Entry> m_Entries;
};

// Index to key (the reading side): entry i is the key of index i.
class ParticipantKeyTable {
 public:
  bool Add(KIV::uint64 key) { return m_Keys.Count() < kNoParticipantIndex && m_Keys.PushBack(key); }
  // False when the index has no key.
  bool KeyOf(KIV::uint8 index, KIV::uint64& key) const;

 private:
  KIV::CGrowableArray<KIV::uint64> m_Keys;
};

// Installs (null removes) the table; the caller keeps it alive while installed.
void InstallParticipantIndexTable(const ParticipantIndexTable* table);
const ParticipantIndexTable* GetParticipantIndexTable();
void InstallParticipantKeyTable(const ParticipantKeyTable* table);
const ParticipantKeyTable* GetParticipantKeyTable();

}  // namespace GameData
