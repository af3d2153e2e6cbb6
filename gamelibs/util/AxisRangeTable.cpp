/*
 * Keeps entries in the order they were added and searches them one by one; AddIfAbsent searches
 * first, so it adds no duplicate.
 */
#include "gamelibs/util/AxisRangeTable.h"

AxisRangeTable::AxisRangeTable(int capacity) {
  if (capacity > 0) m_entries.Reserve(capacity);
}

AxisRangeTable::Entry* AxisRangeTable::Find(KIV::uint64 id) {
  for (Entry& entry : m_entries) {
    if (entry.GetId() == id) return &entry;
  }
  return nullptr;
}

bool AxisRangeTable::AddIfAbsent(KIV::uint64 id, float rangeStart, float rangeEnd) {
  if (Find(id) != nullptr) return true;
  // GetId joins these two halves again.
  m_entries.PushBack(Entry{static_cast<KIV::uint32>(id), static_cast<KIV::uint32>(id >> 32), rangeStart, rangeEnd, {0.0f, 0.0f}});
  return false;
}
