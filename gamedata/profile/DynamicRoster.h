#pragma once
// Rosters the game builds at run time (the championship's custom roster): an ordered array of
// entries, of which the first "used" take part, and room for one extra entry held outside the array
// and shown at a chosen position.
#include "db/records/RiderRecords.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class DynamicRosterItem : public DB::IRosterItem {
 public:
  void Read(CZL_XmlElement*) override {}
  bool IsFixed() const override { return m_bFixed; }
  const CObjectId& GetId() const override { return m_Pilot; }

  static KIV::Metadata::Class* GetMetadata();

  bool m_bFixed = false;
  CObjectId m_Pilot;
};

class DynamicRoster : public DB::IRoster {
 public:
  DynamicRoster() = default;
  // count default entries in the array; none of them used yet.
  explicit DynamicRoster(int count);
  // Key, entries, used count, extra entry (shared, not copied) and its position.
  DynamicRoster(const DynamicRoster& other) = default;
  DynamicRoster& operator=(const DynamicRoster& other) = default;
  // Frees the entries; the extra entry belongs to someone else.
  ~DynamicRoster() override;

  void Read(CZL_XmlElement*) override {}
  // The array position of the rider's first entry (one further from the extra position on when the
  // extra position is not 0); the extra position for the extra entry's rider; else 0.
  KIV::int32 IndexOf(const CObjectId& key) const override;
  // Among the used entries, then the extra entry.
  DB::IRosterItem* Find(const CObjectId& key) const override;
  KIV::uint32 GetCount() const override;
  // Entries 0 .. P-1, then the extra entry at P, then the following entries; null past the array.
  DB::IRosterItem* GetAt(KIV::uint32 index) const override;
  KIV::int32 GetTotalParticipantCount() const override { return static_cast<KIV::int32>(GetCount()); }
  const CObjectId& GetId() const override { return m_Key; }

  // The extra entry (not owned; null for none) and the position it is shown at.
  void SetExtraItem(DynamicRosterItem* item, KIV::uint32 position) {
    m_pDynamiRosterItemAddon = item;
    m_ExtraPosition = position;
  }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_Key;
  KIV::CGrowableArray<DynamicRosterItem> m_RosterItem;
  KIV::int32 m_UsedRosterItems = 0;
  DynamicRosterItem* m_pDynamiRosterItemAddon = nullptr;
  KIV::uint32 m_ExtraPosition = 0;
};

class DynamicRosterAddon {
 public:
  DynamicRosterAddon() = default;
  // rosters rosters of entries entries each.
  DynamicRosterAddon(int rosters, int entries);
  DynamicRosterAddon(const DynamicRosterAddon&) = delete;
  DynamicRosterAddon& operator=(const DynamicRosterAddon&) = delete;
  ~DynamicRosterAddon();

  // Null when index is not below the count.
  DynamicRoster* GetRosterAt(int index);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<DynamicRoster> DynamicRosters;
};

}  // namespace GameData
