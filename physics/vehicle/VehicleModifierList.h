#pragma once
// The modifiers of a vehicle (strength, agility, energy drink, ...): entries found by the hash of
// their name, each a range and a value. Game rules set a value as a fraction of its range. The list is
// empty until the vehicle model fills it.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class VehicleModifierList {
 public:
  struct Entry {
    CObjectId Id;
    KIV::uint32 Range = 0;
    KIV::int32 Value = 0;
  };

  // Appends an entry, or gives the range to the entry of that id.
  Entry& Add(const CObjectId& id, KIV::uint32 range);
  Entry* Find(const CObjectId& id);
  const Entry* Find(const CObjectId& id) const;
  // Value = fraction x range, truncated; false without an entry of that id.
  bool SetFraction(const CObjectId& id, float fraction);
  int Count() const { return m_Entries.Count(); }
  void Clear() { m_Entries.Clear(); }

 private:
  KIV::CGrowableArray<Entry> m_Entries;
};
