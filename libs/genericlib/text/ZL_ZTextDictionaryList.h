#pragma once
// CZL_ZTextDictionaryList: the ordered set of up to 32 global text dictionaries, with a cache of the 32
// texts resolved last.
//
// Slot order is search order: a key is answered by the first dictionary that has a text for it. The
// dictionaries come from the list document "Data\DictionariesList.xml" and from content packages
// (added and removed by name). The cache is emptied whenever the set of dictionaries changes, so a
// lookup never returns a text of an unloaded dictionary nor misses one added later.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ZTextDictionary;

class CZL_ZTextDictionaryList {
 public:
  static constexpr int kSlotCount = 32;
  static constexpr int kCacheSize = 32;
  // Longest "file" attribute of the list document (characters).
  static constexpr int kMaxListedNameLength = 63;

  CZL_ZTextDictionaryList();
  ~CZL_ZTextDictionaryList();
  CZL_ZTextDictionaryList(const CZL_ZTextDictionaryList&) = delete;
  CZL_ZTextDictionaryList& operator=(const CZL_ZTextDictionaryList&) = delete;

  // Loads the dictionary of name (its extension becomes ".ztd") into the first free slot, unless a
  // loaded dictionary already matches the name or every slot is taken.
  void AddDictionary(const char* name);
  // Unloads the first dictionary that matches the name.
  void RemoveDictionary(const char* name);
  // Adds the dictionary of every "Dictionary" child of the document's root, in order. An unreadable
  // document loads nothing.
  void LoadDictionaryList(const char* xmlFileName);
  // Unloads every dictionary, slot 31 first. Always 0.
  int UnloadAll();

  // The first text for key and row in slot order, or the undefined marker (also for the empty-name
  // identifier).
  const char16_t* GetString(const CObjectId& key, KIV::uint32 row);
  // Whether a dictionary has the key with more than row rows (the cache is not used).
  bool HasString(const CObjectId& key, KIV::uint32 row) const;
  // The duplicate keys of every dictionary, slot 0 first (CZL_ZTextDictionary::CollectDuplicateKeys).
  void CollectDuplicateKeys(KIV::CGrowableArray<CObjectId>* keys, KIV::CGrowableArray<const char*>* names) const;

  CZL_ZTextDictionary* GetSlot(int index) const {
    return index >= 0 && index < kSlotCount ? m_slots[index] : nullptr;
  }
  KIV::uint32 GetCacheCount() const { return m_cacheCount; }

 private:
  struct CacheEntry {
    CObjectId key;
    KIV::uint32 row = 0;
    const char16_t* text = nullptr;
  };

  void ClearCache() { m_cacheCount = 0; }

  CZL_ZTextDictionary* m_slots[kSlotCount] = {};
  CacheEntry m_cache[kCacheSize];  // newest first
  KIV::uint32 m_cacheCount = 0;
};
