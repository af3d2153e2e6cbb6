#pragma once
// PooledList: ordered lists of pointers whose entries come from one fixed pool.
//
// A pool owns a fixed number of list records and a fixed number of entries shared by all of its
// lists; both are allocated once, when the pool is built, so taking a list or appending an entry
// never allocates. Entries are doubly linked; every entry not in a list is on the pool's free chain.
// Taking an entry moves the first free entry to the tail of a list; an entry given back goes to the
// end of the free chain.
//
// A list has an iteration position (the entry a running walk is at). Removing the entry at the
// position first moves the position to the following entry, so a walk survives the removal of the
// entry it stands on; the list remembers that it did (PositionMoved) so that the walker can resume
// at the following entry instead of stepping past it.
//
// No locks: a pool and its lists belong to one thread.
#include "kiv/core/Types.h"

class PooledList {
 public:
  struct Entry {
    void* value;
    Entry* prev;
    Entry* next;
  };
  class Pool;

  constexpr PooledList() = default;
  PooledList(const PooledList&) = delete;
  PooledList& operator=(const PooledList&) = delete;

  int Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  int Index() const { return m_index; }
  Entry* First() const { return m_first; }
  Entry* Last() const { return m_last; }
  Entry* Position() const { return m_position; }
  Pool* GetPool() const { return m_pool; }

  // Gives every entry back to the pool in one splice and empties the list.
  void Clear();
  // The position becomes the first entry (index 0); returns it, null for an empty list.
  Entry* Begin();
  // Moves the position to the following (previous) entry and returns it; null, with the position
  // kept, at the end (start) or when there is no position.
  Entry* Next();
  Entry* Prev();
  // First entry holding value, or null.
  Entry* Find(const void* value) const;
  // Appends value at the end; null when the pool has no free entry. The first entry of an empty
  // list also becomes its position.
  Entry* Append(void* value);
  // Unlinks an entry of this list and gives it back to the pool; when it is the position, the
  // position first moves to the following entry.
  void EraseAt(Entry* entry);
  // EraseAt of the first entry holding value; false when there is none.
  bool Remove(const void* value);

  // Set whenever EraseAt moved the position; the walker clears it before each step.
  bool PositionMoved() const { return m_positionMoved; }
  // The entry the position was moved to by the last such removal (null at the end).
  Entry* MovedTo() const { return m_movedTo; }
  void ClearPositionMoved() {
    m_positionMoved = false;
    m_movedTo = nullptr;
  }

 private:
  friend class Pool;

  void Reset(Pool* pool);
  // Links entry after the last one (entry must not be in a list).
  void LinkLast(Entry* entry);
  void Unlink(Entry* entry);

  int m_count = 0;
  int m_index = 0;
  Entry* m_first = nullptr;
  Entry* m_last = nullptr;
  Entry* m_position = nullptr;
  Pool* m_pool = nullptr;
  bool m_positionMoved = false;
  Entry* m_movedTo = nullptr;
};

class PooledList::Pool {
 public:
  // An empty pool: no storage, no lists, no entries (constant initialisation).
  constexpr Pool() = default;
  // Takes all storage now; on an allocation failure the pool stays empty.
  Pool(int listCount, int entryCount) { Create(listCount, entryCount); }
  ~Pool() { Destroy(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Allocates the list records, the entries and the in-use bytes through the engine allocator and
  // puts every entry on the free chain. False (and an empty pool) when the counts are not positive,
  // the pool already has storage, or the allocator refuses.
  bool Create(int listCount, int entryCount);
  // Frees the storage and zeroes the counts. Lists handed out before are dead afterwards.
  void Destroy();

  // The first list record not in use, emptied; null when all are in use.
  PooledList* Acquire();
  // When the list is one of this pool's records in use: its entries go back, the record becomes free
  // and the in-use count drops; true then.
  bool Release(PooledList* list);
  // Whether list is one of this pool's records and in use.
  bool Owns(const PooledList* list) const;
  // Removes the first entry holding value from every list in use; returns how many were removed.
  int RemoveFromAllLists(const void* value);

  bool IsCreated() const { return m_lists != nullptr; }
  int GetListCount() const { return m_listCount; }
  int GetEntryCount() const { return m_entryCount; }
  int GetListsInUse() const { return m_listsInUse; }
  int GetFreeEntryCount() const { return m_free.m_count; }

 private:
  friend class PooledList;

  // Index of list among the records, or -1.
  int IndexOf(const PooledList* list) const;
  Entry* TakeFree();
  void GiveBack(Entry* entry);

  int m_listsInUse = 0;
  int m_listCount = 0;
  int m_entryCount = 0;
  PooledList* m_lists = nullptr;
  Entry* m_entries = nullptr;
  KIV::uint8* m_inUse = nullptr;
  PooledList m_free;  // the free chain: count, first, last
};
