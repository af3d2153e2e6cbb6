/*
 * Keeps each waiting object in two lists, one in queueing order for sending and one sorted by key
 * for fast lookup, which Enqueue and Dequeue must change together.
 */
#include "online/sync/SendRequests.h"

#include <algorithm>

void SendRequests::Init(int destination) {
  m_iDestination = destination;
  m_Items.reserve(kReservedItems);
  m_Queued.reserve(kReservedItems);
}

bool SendRequests::IsQueued(const SynchronizableKey& key) const {
  return std::binary_search(m_Queued.begin(), m_Queued.end(), key);
}

bool SendRequests::Enqueue(const SynchronizableKey& key, KIV::int32 priority, KIV::int32 frame) {
  const auto at = std::lower_bound(m_Queued.begin(), m_Queued.end(), key);
  if (at != m_Queued.end() && *at == key) return false;
  m_Queued.insert(at, key);
  m_Items.push_back(Item{key, priority, frame});
  return true;
}

bool SendRequests::Dequeue(const SynchronizableKey& key) {
  const auto at = std::lower_bound(m_Queued.begin(), m_Queued.end(), key);
  if (at == m_Queued.end() || !(*at == key)) return false;
  m_Queued.erase(at);
  // The find result needs no check because a key in m_Queued is also in m_Items.
  m_Items.erase(std::find_if(m_Items.begin(), m_Items.end(), [&key](const Item& item) { return item.m_Key == key; }));
  return true;
}

void SendRequests::Refresh(KIV::int32 now) {
  m_iPendingFrames = 0;
  m_iSortValue = 0;
  for (const Item& item : m_Items) {
    const KIV::int32 age = now - item.m_iQueuedFrame;
    m_iPendingFrames += age;
    // The extra 1 lets an object queued this frame count. At frame 100, items from 97 and 100 with
    // priority 0 give 4 + 1 = 5.
    m_iSortValue += item.m_iPriority + age + 1;
  }
}
