#pragma once
// The operations over a record's own list of sub-records: the entry at an index, the entry with a
// key, the position of a key. Linear, in stored order; the first match wins.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

// The key of an entry: its GetId() for the record interfaces, its leading key otherwise.
template <class T>
const CObjectId& EntryKey(const T& entry) {
  if constexpr (requires { entry.GetId(); }) {
    return entry.GetId();
  } else {
    return entry.m_Key;
  }
}

// Null when index is not below the count.
template <class T>
T* GetEntryAt(const KIV::CGrowableArray<T*>& entries, KIV::uint32 index) {
  return index < static_cast<KIV::uint32>(entries.Count()) ? entries[static_cast<int>(index)] : nullptr;
}

template <class T>
T* FindEntryById(const KIV::CGrowableArray<T*>& entries, const CObjectId& key) {
  for (T* entry : entries) {
    if (EntryKey(*entry) == key) return entry;
  }
  return nullptr;
}

// Position of the first entry with the key; 0 when none has it.
template <class T>
KIV::int32 GetEntryIndexById(const KIV::CGrowableArray<T*>& entries, const CObjectId& key) {
  for (int i = 0; i < entries.Count(); ++i) {
    if (EntryKey(*entries[i]) == key) return i;
  }
  return 0;
}

// Destroys the owned entries (each by its destructor) and frees the array.
template <class T>
void DeleteEntries(KIV::CGrowableArray<T*>& entries);
template <class T>
void AppendSubRecord(KIV::CGrowableArray<T*>& entries, CZL_XmlElement* child, void (*read)(T&, CZL_XmlElement*));

}  // namespace DB

#include "genericlib/MemoryHelpers.h"

// A new sub-record read from child, appended to the owner's list (dropped when the list cannot grow).
template <class T>
void DB::AppendSubRecord(KIV::CGrowableArray<T*>& entries, CZL_XmlElement* child, void (*read)(T&, CZL_XmlElement*)) {
  T* entry = MemNew<T>();
  if (entry == nullptr) return;
  read(*entry, child);
  if (!entries.PushBack(entry)) MemDelete(entry);
}

template <class T>
void DB::DeleteEntries(KIV::CGrowableArray<T*>& entries) {
  for (T* entry : entries) MemDelete(entry);
  entries.Free();
}
