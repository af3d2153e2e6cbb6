#pragma once
// KIV::MapArray<Key, Value, Less>: a sorted array of (key, value) entries, searched by binary search.
//
// Keys are unique and kept in ascending order of Less; two keys are equal when neither is less than
// the other. Entries live in a CGrowableArray, so an insert or erase moves the later entries by one
// place and may move the whole block: pointers into the map are valid until the next change.
// Operations that may allocate report the allocator's refusal with a null pointer.
#include <cstdint>
#include <functional>
#include <utility>

#include "kiv/core/GrowableArray.h"

namespace KIV {

template <class Key, class Value, class Less = std::less<Key>>
class MapArray {
 public:
  struct Entry {
    Key key;
    Value value;
  };
  using iterator = Entry*;
  using const_iterator = const Entry*;

  MapArray() = default;
  explicit MapArray(Less less) : m_less(std::move(less)) {}

  int Count() const { return m_entries.Count(); }
  bool IsEmpty() const { return m_entries.IsEmpty(); }

  // Entry by index, in key order.
  Entry& operator[](int index) { return m_entries[index]; }
  const Entry& operator[](int index) const { return m_entries[index]; }

  Entry* begin() { return m_entries.begin(); }
  Entry* end() { return m_entries.end(); }
  const Entry* begin() const { return m_entries.begin(); }
  const Entry* end() const { return m_entries.end(); }

  // Index of the first entry whose key is not less than key (Count() when there is none).
  int LowerBound(const Key& key) const {
    int first = 0;
    int count = m_entries.Count();
    while (count > 0) {
      const int half = count / 2;
      if (m_less(m_entries[first + half].key, key)) {
        first += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return first;
  }

  // The value stored under key, or null.
  Value* Find(const Key& key) {
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &m_entries[index].value;
  }
  const Value* Find(const Key& key) const {
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &m_entries[index].value;
  }

  // Index of the entry of key, or -1.
  int IndexOf(const Key& key) const {
    const int index = LowerBound(key);
    if (index < m_entries.Count() && !m_less(key, m_entries[index].key)) return index;
    return -1;
  }

  // Adds (key, value) at its sorted place. When the key is present already, the entry stays as it
  // was and is returned with false. {null, false} when the allocator refused.
  std::pair<Entry*, bool> Insert(const Key& key, Value value) {
    const int index = LowerBound(key);
    if (index < m_entries.Count() && !m_less(key, m_entries[index].key)) return {&m_entries[index], false};
    if (!m_entries.Insert(index, Entry{key, std::move(value)})) return {nullptr, false};
    return {&m_entries[index], true};
  }

  // Adds (key, value), or replaces the value of an existing key. Null when the allocator refused.
  Entry* InsertOrAssign(const Key& key, Value value) {
    const int index = LowerBound(key);
    if (index < m_entries.Count() && !m_less(key, m_entries[index].key)) {
      m_entries[index].value = std::move(value);
      return &m_entries[index];
    }
    if (!m_entries.Insert(index, Entry{key, std::move(value)})) return nullptr;
    return &m_entries[index];
  }

  // The value of key, inserting a value-initialised one at its sorted place when absent. Null when
  // the allocator refused.
  Value* GetOrInsert(const Key& key) {
    const int index = LowerBound(key);
    if (index < m_entries.Count() && !m_less(key, m_entries[index].key)) return &m_entries[index].value;
    if (!m_entries.Insert(index, Entry{key, Value()})) return nullptr;
    return &m_entries[index].value;
  }

  // Removes the entry at index; the later entries move down by one.
  bool EraseAt(int index) { return m_entries.EraseAt(index); }

  // Removes the entry that entry points at (one of this map's entries); the later entries move down
  // by one. The erased position, or -1 for a pointer that is not one of the entries.
  int EraseAt(const Entry* entry) {
    // Compared as addresses: a pointer from elsewhere is not an entry.
    const uintptr_t address = reinterpret_cast<uintptr_t>(entry);
    const uintptr_t first = reinterpret_cast<uintptr_t>(m_entries.begin());
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_entries.end());
    if (entry == nullptr || address < first || address >= end || (address - first) % sizeof(Entry) != 0) return -1;
    const int index = static_cast<int>((address - first) / sizeof(Entry));
    m_entries.EraseAt(index);
    return index;
  }

  // Removes the entry of key; false when there is none.
  bool Erase(const Key& key) { return m_entries.EraseAt(IndexOf(key)); }

  // The entries in storage order, for a reader that fills keys in place (the reflection's map
  // accessor): it must put them back in ascending key order, keys unique, before the next search.
  CGrowableArray<Entry>& EntriesForUpdate() { return m_entries; }
  const Less& GetLess() const { return m_less; }

  // Destroys every entry; Clear keeps the block, Free gives it back.
  void Clear() { m_entries.Clear(); }
  void Free() { m_entries.Free(); }
  bool Reserve(int capacity) { return m_entries.Reserve(capacity); }

 private:
  CGrowableArray<Entry> m_entries;
  [[no_unique_address]] Less m_less;
};

}  // namespace KIV
