#pragma once
// The table access the lookups share: a table of the database by its member, and find, at and
// count over it, each answering null or 0 without a database.
#include "db/DBLookups.h"
#include "db/DataBaseMng.h"

namespace DB::lookup {

// The table of the database, or null without a database.
template <class Table>
Table* TableOf(Table* DataBaseMng::*member) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? database->*member : nullptr;
}

template <class Table>
auto* Find(Table* DataBaseMng::*member, const CObjectId& key) {
  Table* table = TableOf(member);
  return table != nullptr ? table->Find(key) : nullptr;
}

template <class Table>
auto* At(Table* DataBaseMng::*member, KIV::uint32 index) {
  Table* table = TableOf(member);
  return table != nullptr ? table->GetAt(index) : nullptr;
}

template <class Table>
int Count(Table* DataBaseMng::*member) {
  Table* table = TableOf(member);
  return table != nullptr ? table->CountRecords() : 0;
}

// The global index of the first record with the key; 0 when absent or without a database.
template <class Table>
int IndexOf(Table* DataBaseMng::*member, const CObjectId& key) {
  Table* table = TableOf(member);
  return table != nullptr ? table->GetRecordIndex(key) : 0;
}

// True when the record's key folded to 32 bits (low word XOR high word) is the number.
template <class T>
bool KeyHashIs(const void* record, const void* number) {
  return static_cast<const T*>(record)->m_Key.GetHash() == *static_cast<const KIV::uint32*>(number);
}

// The first record, in global order, that passes the test (by default: the key's hash is number).
template <class Table>
auto* FindByNumber(Table* DataBaseMng::*member, KIV::uint32 number,
                   bool (*test)(const void*, const void*) = &KeyHashIs<typename Table::Record>) {
  Table* table = TableOf(member);
  return table != nullptr ? static_cast<const typename Table::Record*>(table->FindRecordIf(test, &number)) : nullptr;
}

// The entry of a reward list for position + 1, else for the next positions up to the largest
// number of opponents (position + 1 is always tried; the count is compared signed, so without
// globals it ends there); the first entry of the nearest position; null when none. One pass over the
// entries, whatever the counts and positions hold.
template <class Entry, class PositionOf>
const Entry* FindEntryFromPosition(const KIV::CGrowableArray<Entry*>& entries, KIV::int32 position, PositionOf positionOf) {
  const KIV::int64 first = static_cast<KIV::int64>(position) + 1;
  const KIV::int64 opponents = static_cast<KIV::int64>(GetRaceMaxOpponentsCount()) + 1;
  const KIV::int64 last = opponents > first ? opponents : first;
  const Entry* best = nullptr;
  KIV::int64 bestPosition = 0;
  for (const Entry* entry : entries) {
    const KIV::int64 at = positionOf(*entry);
    if (at < first || at > last || (best != nullptr && at >= bestPosition)) continue;
    best = entry;
    bestPosition = at;
  }
  return best;
}

// Appends the value unless out holds it already.
template <class T>
void AppendIfMissing(KIV::CGrowableArray<T>& out, const T& value) {
  for (const T& held : out) {
    if (held == value) return;
  }
  out.PushBack(value);
}

}  // namespace DB::lookup
