#pragma once
// Map properties: a reflected member that is a KIV::MapArray keyed by CObjectId (or any key with a
// property constructor, such as a class identifier's 64-bit value).
//
//   MakeMapProperty<Map[, kOwned]>(property, name, offset, key)
//
// The property's elements are the map's entries, in key order. Each entry is described by a small
// class of two properties, "Key" and "Value", so in XML an entry is one child element per entry:
//   <JumpSpeedInfo><Key>JUMP_1</Key><Value>...</Value></JumpSpeedInfo>
// A reader writes the entries in file order; once it is done (Accessor::EndUpdate) the entries are
// sorted by key again and of two entries with one key the later one is kept. With kOwned the values
// are pointers to reflected records that the map owns: an entry dropped by a shrink or a doubled key
// destroys its record through the record's class.
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/MapArray.h"

namespace meta_detail {

template <class Value>
void DestroyOwnedValue(Value& value) {
  if constexpr (std::is_pointer_v<Value>) {
    using Record = std::remove_cv_t<std::remove_pointer_t<Value>>;
    if (value != nullptr) {
      const KIV::Metadata::Class* cls = Record::GetMetadata();
      if (cls != nullptr && cls->GetInstancer() != nullptr) cls->GetInstancer()->Destroy(const_cast<Record*>(value));
    }
    value = nullptr;
  }
}

// The reflected class of one entry of Map: "Key" then "Value", at their places in the entry.
template <class Map, bool kOwned>
const KIV::Metadata::Class* MapEntryClass() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using Entry = typename Map::Entry;
  static KIV::Metadata::Class s_class(sizeof(Entry), nullptr, 0, "MapEntry", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    using Key = decltype(Entry::key);
    using Value = decltype(Entry::value);
    MakeProperty<Key>(s_properties[0], "Key", offsetof(Entry, key), sizeof(Key), true);
    MakeProperty<Value>(s_properties[1], "Value", offsetof(Entry, value), sizeof(Value), false);
    if (kOwned) s_properties[1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

}  // namespace meta_detail

template <class Map, bool kOwned>
class MapArrayAccessor : public KIV::Metadata::MemberAccessor {
 public:
  using Entry = typename Map::Entry;

  explicit MapArrayAccessor(size_t offset) : KIV::Metadata::MemberAccessor(offset) {}

  void* GetPointer(void* object, int index) const override {
    Map* map = static_cast<Map*>(Member(object));
    if (map == nullptr || index < 0 || index >= map->Count()) return nullptr;
    return &(*map)[index];
  }

  int GetCount(const void* object) const override {
    const Map* map = static_cast<const Map*>(Member(object));
    return map != nullptr ? map->Count() : 0;
  }

  bool Resize(void* object, int count) const override {
    Map* map = static_cast<Map*>(Member(object));
    if (map == nullptr || count < 0) return false;
    auto& entries = map->EntriesForUpdate();
    if (kOwned) {
      for (int i = count; i < entries.Count(); ++i) meta_detail::DestroyOwnedValue(entries[i].value);
    }
    return entries.Resize(count);
  }

  bool IsResizable() const override { return true; }

  void EndUpdate(void* object) const override {
    Map* map = static_cast<Map*>(Member(object));
    if (map == nullptr) return;
    auto& entries = map->EntriesForUpdate();
    const auto& less = map->GetLess();
    Entry* first = entries.Data();
    Entry* last = first + entries.Count();
    std::stable_sort(first, last, [&less](const Entry& a, const Entry& b) { return less(a.key, b.key); });
    // Of a run of equal keys the last one read stays.
    int kept = 0;
    for (int i = 0; i < entries.Count(); ++i) {
      const bool doubled = i + 1 < entries.Count() && !less(entries[i].key, entries[i + 1].key);
      if (doubled) {
        if (kOwned) meta_detail::DestroyOwnedValue(entries[i].value);
        continue;
      }
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
    entries.Resize(kept);
  }
};

template <class Map, bool kOwned = false>
KIV::Metadata::Property& MakeMapProperty(KIV::Metadata::Property& property, const char* name, size_t offset, bool key) {
  using namespace meta_detail;
  const KIV::Metadata::Class* entryClass = MapEntryClass<Map, kOwned>();
  const Description d{KIV::Metadata::kXmlStruct, entryClass, nullptr, false, sizeof(typename Map::Entry)};
  Fill(property, name, d, key, NewAccessor<MapArrayAccessor<Map, kOwned>>(offset));
  if (kOwned) property.SetFlag(KIV::Metadata::kPropertyOwned, true);
  return property;
}
