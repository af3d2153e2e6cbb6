/*
 * Implements line-ups in which one extra entry, held outside the array, takes a place in the
 * numbering. The index methods step around that place, while the count is the used entries plus
 * the extra one. A second class holds several rosters of equal size, and the metadata functions
 * describe members by name, type and offset for code that handles these classes generically.
 */
#include "gamedata/profile/DynamicRoster.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace GameData {

DynamicRoster::DynamicRoster(int count) {
  // The entries exist but m_UsedRosterItems stays 0, so GetCount answers 0 until the filling code
  // raises it.
  for (int i = 0; i < count; ++i) m_RosterItem.PushBack(DynamicRosterItem());
}

DynamicRoster::~DynamicRoster() { m_RosterItem.Free(); }

KIV::int32 DynamicRoster::IndexOf(const CObjectId& key) const {
  for (int i = 0; i < m_RosterItem.Count(); ++i) {
    if (m_RosterItem[i].GetId() != key) continue;
    const KIV::uint32 position = static_cast<KIV::uint32>(i);
    // With the extra position at 2, array entry 1 stays at 1 and entry 2 becomes 3, leaving 2 to
    // the extra entry.
    return static_cast<KIV::int32>(m_ExtraPosition != 0 && position >= m_ExtraPosition ? position + 1 : position);
  }
  if (m_pDynamiRosterItemAddon != nullptr && m_pDynamiRosterItemAddon->GetId() == key) {
    return static_cast<KIV::int32>(m_ExtraPosition);
  }
  return 0;
}

DB::IRosterItem* DynamicRoster::Find(const CObjectId& key) const {
  // The used count is a separate public field and can exceed the array, hence the second bound.
  for (int i = 0; i < m_UsedRosterItems && i < m_RosterItem.Count(); ++i) {
    if (m_RosterItem[i].GetId() == key) return const_cast<DynamicRosterItem*>(&m_RosterItem[i]);
  }
  if (m_pDynamiRosterItemAddon != nullptr && m_pDynamiRosterItemAddon->GetId() == key) return m_pDynamiRosterItemAddon;
  return nullptr;
}

KIV::uint32 DynamicRoster::GetCount() const {
  // A negative count is taken as 0; cast directly, -1 would become 4294967295.
  const KIV::uint32 used = m_UsedRosterItems > 0 ? static_cast<KIV::uint32>(m_UsedRosterItems) : 0u;
  return used + (m_pDynamiRosterItemAddon != nullptr ? 1u : 0u);
}

DB::IRosterItem* DynamicRoster::GetAt(KIV::uint32 index) const {
  KIV::uint32 entry = index;
  if (m_pDynamiRosterItemAddon != nullptr) {
    if (index == m_ExtraPosition) return m_pDynamiRosterItemAddon;
    // With the extra entry at 2, index 1 is entry 1, index 2 the extra entry and index 3 entry 2.
    if (index != 0 && index > m_ExtraPosition) entry = index - 1;
  }
  // The limit is the array's size, not the used count, so a loop over participants has to stop at
  // GetCount.
  if (entry >= static_cast<KIV::uint32>(m_RosterItem.Count())) return nullptr;
  return const_cast<DynamicRosterItem*>(&m_RosterItem[static_cast<int>(entry)]);
}

DynamicRosterAddon::DynamicRosterAddon(int rosters, int entries) {
  // One model is built and copied into each roster; its extra pointer is null, so the copies share
  // nothing through it.
  const DynamicRoster model(entries);
  for (int i = 0; i < rosters; ++i) DynamicRosters.PushBack(model);
}

DynamicRosterAddon::~DynamicRosterAddon() { DynamicRosters.Free(); }

DynamicRoster* DynamicRosterAddon::GetRosterAt(int index) {
  return index >= 0 && index < DynamicRosters.Count() ? &DynamicRosters[index] : nullptr;
}

// --- metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DynamicRosterItem::GetMetadata() {
  using T = DynamicRosterItem;
  // The template number equals the members added below; keep the two in step when adding one. The
  // same holds for the two classes after this.
  return DescribeClass<T, 2>({"GameData::DynamicRosterItem"}, [](ClassProperties& p) {
    p.Add<GBool>("m_bFixed", offsetof(T, m_bFixed), sizeof(GBool));
    p.Add<CObjectId>("m_Pilot", offsetof(T, m_Pilot), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* DynamicRoster::GetMetadata() {
  using T = DynamicRoster;
  return DescribeClass<T, 4>({"GameData::DynamicRoster"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_Key", offsetof(T, m_Key), sizeof(CObjectId));
    p.AddArray<DynamicRosterItem>("m_RosterItem", offsetof(T, m_RosterItem), sizeof(T::m_RosterItem));
    p.Add<GInt>("m_UsedRosterItems", offsetof(T, m_UsedRosterItems), sizeof(GInt));
    p.Add<DynamicRosterItem*>("m_pDynamiRosterItemAddon", offsetof(T, m_pDynamiRosterItemAddon), sizeof(void*));
  });
}

KIV::Metadata::Class* DynamicRosterAddon::GetMetadata() {
  using T = DynamicRosterAddon;
  return DescribeClass<T, 1>({"GameData::DynamicRosterAddon"}, [](ClassProperties& p) {
    p.AddArray<DynamicRoster>("DynamicRosters", offsetof(T, DynamicRosters), sizeof(T::DynamicRosters));
  });
}

#pragma GCC diagnostic pop

// A const at namespace scope has internal linkage by default; this declaration makes the array
// visible to other translation units. Its initialiser runs the three GetMetadata functions.
extern const KIV::Metadata::Class* const g_DynamicRosterClasses[];
const KIV::Metadata::Class* const g_DynamicRosterClasses[] = {
    DynamicRosterItem::GetMetadata(), DynamicRoster::GetMetadata(), DynamicRosterAddon::GetMetadata()};

}  // namespace GameData
