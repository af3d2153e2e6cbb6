#pragma once
// AxisRangeTable: named input axes (by the 64-bit hash of their name) with the range each one covers.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class AxisRangeTable {
 public:
  struct Entry {
    KIV::uint32 idLow;
    KIV::uint32 idHigh;
    float rangeStart;
    float rangeEnd;
    // Left to the user of the table (0 when added).
    float values[2];
    KIV::uint64 GetId() const { return (static_cast<KIV::uint64>(idHigh) << 32) | idLow; }
  };

  // Room for capacity entries (nothing is allocated for 0).
  explicit AxisRangeTable(int capacity);

  // The first entry with that identifier, or null. Entries stay where they are while no entry is
  // added beyond the capacity.
  Entry* Find(KIV::uint64 id);
  // True when the identifier is there already (nothing changes); otherwise appends it and answers false.
  bool AddIfAbsent(KIV::uint64 id, float rangeStart, float rangeEnd);
  int GetCount() const { return m_entries.Count(); }

 private:
  KIV::CGrowableArray<Entry> m_entries;
};
