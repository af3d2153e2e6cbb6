#pragma once
// The link operations of a doubly linked chain whose entries carry `prev` and `next` pointers, as the
// pooled lists keep them: the chain is its first entry, its last entry and its count; and the storage
// of such pools.
#include <cstddef>
#include <cstdint>

#include "kiv/core/Allocator.h"

// Links entry after the last one; entry must not be in a chain.
template <class Entry>
inline void ChainLinkLast(Entry*& first, Entry*& last, int& count, Entry* entry) {
  entry->prev = last;
  entry->next = nullptr;
  if (last != nullptr) {
    last->next = entry;
  } else {
    first = entry;
  }
  last = entry;
  ++count;
}

// Takes entry, which must be in the chain, out of it; its links are cleared.
template <class Entry>
inline void ChainUnlink(Entry*& first, Entry*& last, int& count, Entry* entry) {
  if (entry->prev != nullptr) {
    entry->prev->next = entry->next;
  } else {
    first = entry->next;
  }
  if (entry->next != nullptr) {
    entry->next->prev = entry->prev;
  } else {
    last = entry->prev;
  }
  entry->prev = nullptr;
  entry->next = nullptr;
  --count;
}

// Gives the three blocks of AllocateChainPoolBlocks back (null blocks are skipped).
inline void FreeChainPoolBlocks(void* lists, void* entries, void* inUse) {
  KIV::IAllocator* allocator = KIV::IAllocator::Instance();
  allocator->Free(lists, "", 0, "", KIV::kAllocRaw);
  allocator->Free(entries, "", 0, "", KIV::kAllocRaw);
  allocator->Free(inUse, "", 0, "", KIV::kAllocRaw);
}

// The storage of a pool of chains: the list records, the entries and one in-use byte per list, taken
// from the engine allocator (raw blocks) all together or not at all. False, with nothing taken, when
// a count is not positive, a size overflows or the allocator refuses.
inline bool AllocateChainPoolBlocks(size_t listSize, int listCount, size_t entrySize, int entryCount, void*& lists,
                                    void*& entries, void*& inUse) {
  lists = entries = inUse = nullptr;
  if (listCount <= 0 || entryCount <= 0) return false;
  if (static_cast<size_t>(listCount) > SIZE_MAX / listSize || static_cast<size_t>(entryCount) > SIZE_MAX / entrySize) {
    return false;
  }
  KIV::IAllocator* allocator = KIV::IAllocator::Instance();
  lists = allocator->Allocate(listSize * static_cast<size_t>(listCount), "", 0, "", KIV::kAllocRaw);
  entries = allocator->Allocate(entrySize * static_cast<size_t>(entryCount), "", 0, "", KIV::kAllocRaw);
  inUse = allocator->Allocate(static_cast<size_t>(listCount), "", 0, "", KIV::kAllocRaw);
  if (lists != nullptr && entries != nullptr && inUse != nullptr) return true;
  FreeChainPoolBlocks(lists, entries, inUse);
  lists = entries = inUse = nullptr;
  return false;
}
