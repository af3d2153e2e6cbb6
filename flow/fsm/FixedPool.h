#pragma once
// FixedPool<T>: a fixed number of lists of T records sharing a fixed number of entries.
//
// The state machines keep their transitions and their state lists here so that building and running
// a machine never allocates after start-up: both arrays (list headers and entries) are taken once,
// through the engine allocator, when the pool is created. Entries are doubly linked; every entry that
// no list holds is on the pool's free chain. Appending moves the first free entry to the tail of a
// list; releasing a list gives all its entries back. Each list has a cursor for walks (First, Next,
// Prev).
//
// A pool with no header or no entry left answers null: callers report it and stop the operation.
// No locks: pools belong to the main thread.
#include <new>
#include <type_traits>

#include "genericlib/LinkedChain.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Types.h"

template <class T>
class FixedPool {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "pool records are plain records");

 public:
  struct Entry {
    Entry* prev;
    Entry* next;
    T value;
  };

  class List {
   public:
    int Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Entry* GetFirst() const { return m_first; }
    Entry* GetLast() const { return m_last; }
    FixedPool* GetPool() const { return m_pool; }

    // Cursor walk: First puts the cursor on the first entry; Next and Prev move it. Null at the ends
    // (the cursor stays where it was).
    Entry* First() {
      m_cursor = m_first;
      m_cursorIndex = 0;
      return m_cursor;
    }
    Entry* Next() {
      if (m_cursor == nullptr || m_cursor->next == nullptr) return nullptr;
      m_cursor = m_cursor->next;
      ++m_cursorIndex;
      return m_cursor;
    }
    Entry* Prev() {
      if (m_cursor == nullptr || m_cursor->prev == nullptr) return nullptr;
      m_cursor = m_cursor->prev;
      --m_cursorIndex;
      return m_cursor;
    }

    // Appends a copy of value; null when the pool has no free entry.
    T* Append(const T& value) {
      Entry* entry = m_pool != nullptr ? m_pool->TakeFree() : nullptr;
      if (entry == nullptr) return nullptr;
      entry->value = value;
      ChainLinkLast(m_first, m_last, m_count, entry);
      return &entry->value;
    }

    // The first entry whose record satisfies equal(record), or null.
    template <class Pred>
    Entry* FindIf(Pred&& equal) const {
      for (Entry* e = m_first; e != nullptr; e = e->next) {
        if (equal(e->value)) return e;
      }
      return nullptr;
    }
    Entry* Find(const T& value) const {
      return FindIf([&](const T& v) { return v == value; });
    }

    // Unlinks an entry of this list and gives it back; the cursor moves off it.
    void Erase(Entry* entry) {
      if (entry == nullptr) return;
      if (m_cursor == entry) m_cursor = entry->next != nullptr ? entry->next : entry->prev;
      ChainUnlink(m_first, m_last, m_count, entry);
      m_pool->GiveBack(entry);
    }
    // Removes the first entry equal to value; false when there is none.
    bool Remove(const T& value) {
      Entry* entry = Find(value);
      if (entry == nullptr) return false;
      Erase(entry);
      return true;
    }
    // Removes every entry whose record satisfies match(record); answers how many.
    template <class Pred>
    int RemoveIf(Pred&& match) {
      int removed = 0;
      Entry* e = m_first;
      while (e != nullptr) {
        Entry* next = e->next;
        if (match(e->value)) {
          Erase(e);
          ++removed;
        }
        e = next;
      }
      return removed;
    }

   private:
    friend class FixedPool;

    int m_count = 0;
    int m_cursorIndex = 0;
    Entry* m_first = nullptr;
    Entry* m_last = nullptr;
    Entry* m_cursor = nullptr;
    FixedPool* m_pool = nullptr;
  };

  FixedPool(int listCount, int entryCount) { Create(listCount, entryCount); }
  ~FixedPool() { Destroy(); }
  FixedPool(const FixedPool&) = delete;
  FixedPool& operator=(const FixedPool&) = delete;

  bool IsCreated() const { return m_lists != nullptr; }
  int GetListCount() const { return m_listCount; }
  int GetEntryCount() const { return m_entryCount; }
  int GetListsInUse() const { return m_listsInUse; }
  int GetFreeEntryCount() const { return m_freeCount; }

  // The first header not in use, emptied; null when all are in use.
  List* Acquire() {
    for (int i = 0; i < m_listCount; ++i) {
      if (m_inUse[i] != 0) continue;
      m_inUse[i] = 1;
      ++m_listsInUse;
      List* list = &m_lists[i];
      *list = List();
      list->m_pool = this;
      return list;
    }
    return nullptr;
  }

  // Gives the list's entries back and frees its header. A list that is not one of this pool's headers
  // in use is left alone (false).
  bool Release(List* list) {
    const int index = IndexOf(list);
    if (index < 0 || m_inUse[index] == 0) return false;
    Entry* e = list->m_first;
    while (e != nullptr) {
      Entry* next = e->next;
      GiveBack(e);
      e = next;
    }
    *list = List();
    m_inUse[index] = 0;
    --m_listsInUse;
    return true;
  }

 private:
  bool Create(int listCount, int entryCount) {
    void* lists = nullptr;
    void* entries = nullptr;
    void* inUse = nullptr;
    if (!AllocateChainPoolBlocks(sizeof(List), listCount, sizeof(Entry), entryCount, lists, entries, inUse)) {
      return false;
    }
    m_lists = static_cast<List*>(lists);
    m_entries = static_cast<Entry*>(entries);
    m_inUse = static_cast<KIV::uint8*>(inUse);
    m_listCount = listCount;
    m_entryCount = entryCount;
    for (int i = 0; i < listCount; ++i) {
      new (&m_lists[i]) List();
      m_inUse[i] = 0;
    }
    m_freeFirst = nullptr;
    m_freeLast = nullptr;
    m_freeCount = 0;
    for (int i = 0; i < entryCount; ++i) {
      Entry* entry = &m_entries[i];
      entry->prev = nullptr;
      entry->next = nullptr;
      GiveBack(entry);
    }
    return true;
  }

  void Destroy() {
    FreeChainPoolBlocks(m_lists, m_entries, m_inUse);
    m_lists = nullptr;
    m_entries = nullptr;
    m_inUse = nullptr;
    m_listCount = 0;
    m_entryCount = 0;
    m_listsInUse = 0;
    m_freeFirst = nullptr;
    m_freeLast = nullptr;
    m_freeCount = 0;
  }

  int IndexOf(const List* list) const {
    if (list == nullptr || m_lists == nullptr || list < m_lists || list >= m_lists + m_listCount) return -1;
    return static_cast<int>(list - m_lists);
  }

  Entry* TakeFree() {
    Entry* entry = m_freeFirst;
    if (entry != nullptr) ChainUnlink(m_freeFirst, m_freeLast, m_freeCount, entry);
    return entry;
  }

  void GiveBack(Entry* entry) { ChainLinkLast(m_freeFirst, m_freeLast, m_freeCount, entry); }

  List* m_lists = nullptr;
  Entry* m_entries = nullptr;
  KIV::uint8* m_inUse = nullptr;
  int m_listCount = 0;
  int m_entryCount = 0;
  int m_listsInUse = 0;
  Entry* m_freeFirst = nullptr;
  Entry* m_freeLast = nullptr;
  int m_freeCount = 0;
};
