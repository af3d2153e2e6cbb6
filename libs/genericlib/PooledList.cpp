#include "genericlib/PooledList.h"

#include "genericlib/LinkedChain.h"

#include <climits>
#include <cstring>
#include <new>

#include "kiv/core/Allocator.h"

// --- list -------------------------------------------------------------------------------------------

void PooledList::Reset(Pool* pool) {
  m_count = 0;
  m_index = 0;
  m_first = nullptr;
  m_last = nullptr;
  m_position = nullptr;
  m_pool = pool;
  m_positionMoved = false;
  m_movedTo = nullptr;
}

void PooledList::LinkLast(Entry* entry) { ChainLinkLast(m_first, m_last, m_count, entry); }

void PooledList::Unlink(Entry* entry) { ChainUnlink(m_first, m_last, m_count, entry); }

void PooledList::Clear() {
  if (m_first != nullptr && m_pool != nullptr) {
    PooledList& chain = m_pool->m_free;
    m_first->prev = chain.m_last;
    if (chain.m_last != nullptr) {
      chain.m_last->next = m_first;
    } else {
      chain.m_first = m_first;
    }
    chain.m_last = m_last;
    chain.m_count += m_count;
  }
  m_count = 0;
  m_index = 0;
  m_first = nullptr;
  m_last = nullptr;
  m_position = nullptr;
}

PooledList::Entry* PooledList::Begin() {
  m_position = m_first;
  m_index = 0;
  return m_position;
}

PooledList::Entry* PooledList::Next() {
  if (m_position == nullptr || m_position->next == nullptr) return nullptr;
  m_position = m_position->next;
  ++m_index;
  return m_position;
}

PooledList::Entry* PooledList::Prev() {
  if (m_position == nullptr || m_position->prev == nullptr) return nullptr;
  m_position = m_position->prev;
  --m_index;
  return m_position;
}

PooledList::Entry* PooledList::Find(const void* value) const {
  for (Entry* e = m_first; e != nullptr; e = e->next) {
    if (e->value == value) return e;
  }
  return nullptr;
}

PooledList::Entry* PooledList::Append(void* value) {
  if (m_pool == nullptr) return nullptr;
  Entry* entry = m_pool->TakeFree();
  if (entry == nullptr) return nullptr;
  const bool wasEmpty = m_first == nullptr;
  LinkLast(entry);
  entry->value = value;
  if (wasEmpty) {
    m_position = entry;
    m_index = 0;
  }
  return entry;
}

void PooledList::EraseAt(Entry* entry) {
  if (entry == nullptr || m_pool == nullptr) return;
  if (entry == m_position) {
    m_position = entry->next;
    m_positionMoved = true;
    m_movedTo = m_position;
  }
  Unlink(entry);
  m_pool->GiveBack(entry);
}

bool PooledList::Remove(const void* value) {
  Entry* entry = Find(value);
  if (entry == nullptr) return false;
  EraseAt(entry);
  return true;
}

// --- pool -------------------------------------------------------------------------------------------

bool PooledList::Pool::Create(int listCount, int entryCount) {
  if (m_lists != nullptr || listCount <= 0 || entryCount <= 0) return false;
  void* lists = nullptr;
  void* entries = nullptr;
  void* inUse = nullptr;
  if (!AllocateChainPoolBlocks(sizeof(PooledList), listCount, sizeof(Entry), entryCount, lists, entries, inUse)) {
    return false;
  }
  m_lists = static_cast<PooledList*>(lists);
  for (int i = 0; i < listCount; ++i) new (m_lists + i) PooledList();
  m_entries = static_cast<Entry*>(entries);
  m_inUse = static_cast<KIV::uint8*>(inUse);
  std::memset(m_inUse, 0, static_cast<size_t>(listCount));
  m_listCount = listCount;
  m_entryCount = entryCount;
  m_listsInUse = 0;
  m_free.Reset(this);
  for (int i = 0; i < entryCount; ++i) {
    m_entries[i].value = nullptr;
    m_free.LinkLast(m_entries + i);
  }
  return true;
}

void PooledList::Pool::Destroy() {
  if (m_lists != nullptr) {
    for (int i = 0; i < m_listCount; ++i) m_lists[i].~PooledList();
  }
  FreeChainPoolBlocks(m_lists, m_entries, m_inUse);
  m_lists = nullptr;
  m_entries = nullptr;
  m_inUse = nullptr;
  m_listCount = 0;
  m_entryCount = 0;
  m_listsInUse = 0;
  m_free.Reset(nullptr);
}

int PooledList::Pool::IndexOf(const PooledList* list) const {
  if (list == nullptr || m_lists == nullptr) return -1;
  // Compare addresses as integers: list may point anywhere.
  const auto address = reinterpret_cast<uintptr_t>(list);
  const auto first = reinterpret_cast<uintptr_t>(m_lists);
  if (address < first) return -1;
  const uintptr_t offset = address - first;
  if (offset % sizeof(PooledList) != 0) return -1;
  const uintptr_t index = offset / sizeof(PooledList);
  return index < static_cast<uintptr_t>(m_listCount) ? static_cast<int>(index) : -1;
}

PooledList* PooledList::Pool::Acquire() {
  for (int i = 0; i < m_listCount; ++i) {
    if (m_inUse[i] == 0) {
      m_inUse[i] = 1;
      ++m_listsInUse;
      m_lists[i].Reset(this);
      return m_lists + i;
    }
  }
  return nullptr;
}

bool PooledList::Pool::Release(PooledList* list) {
  const int index = IndexOf(list);
  if (index < 0 || m_inUse[index] == 0) return false;
  list->Clear();
  m_inUse[index] = 0;
  --m_listsInUse;
  return true;
}

bool PooledList::Pool::Owns(const PooledList* list) const {
  const int index = IndexOf(list);
  return index >= 0 && m_inUse[index] != 0;
}

int PooledList::Pool::RemoveFromAllLists(const void* value) {
  int removed = 0;
  for (int i = 0; i < m_listCount; ++i) {
    if (m_inUse[i] != 0 && m_lists[i].Remove(value)) ++removed;
  }
  return removed;
}

PooledList::Entry* PooledList::Pool::TakeFree() {
  Entry* entry = m_free.m_first;
  if (entry == nullptr) return nullptr;
  m_free.Unlink(entry);
  return entry;
}

void PooledList::Pool::GiveBack(Entry* entry) {
  entry->value = nullptr;
  m_free.LinkLast(entry);
}
