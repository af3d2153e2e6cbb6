#pragma once
// The link operations of a doubly linked chain whose entries carry `prev` and `next` pointers, as the
// pooled lists keep them: the chain is its first entry, its last entry and its count.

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
