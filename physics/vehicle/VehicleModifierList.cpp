/*
 * Keeps one entry per identifier, found by linear search, and turns a fraction into a whole number
 * scaled by the entry's range.
 */
#include "physics/vehicle/VehicleModifierList.h"

VehicleModifierList::Entry& VehicleModifierList::Add(const CObjectId& id, KIV::uint32 range) {
  if (Entry* entry = Find(id)) {
    // Value is left alone, so it stays scaled to the old range until the next SetFraction.
    entry->Range = range;
    return *entry;
  }
  Entry entry;
  entry.Id = id;
  entry.Range = range;
  m_Entries.PushBack(entry);
  return m_Entries.Back();
}

VehicleModifierList::Entry* VehicleModifierList::Find(const CObjectId& id) {
  for (Entry& entry : m_Entries) {
    if (entry.Id == id) return &entry;
  }
  return nullptr;
}

const VehicleModifierList::Entry* VehicleModifierList::Find(const CObjectId& id) const {
  return const_cast<VehicleModifierList*>(this)->Find(id);
}

bool VehicleModifierList::SetFraction(const CObjectId& id, float fraction) {
  Entry* entry = Find(id);
  if (entry == nullptr) return false;
  // The cast truncates toward zero and nothing clamps the fraction: 0.5 of 255 gives 127, 1.5 of
  // 100 gives 150.
  entry->Value = static_cast<KIV::int32>(fraction * static_cast<float>(entry->Range));
  return true;
}
