#pragma once
// SendRequests: the replicated objects waiting to be sent to one destination peer of an online race.
//
// Objects are queued with the network frame at which they became due and leave the queue once they
// were packed for the destination. Refresh ages the queue: the destination with the largest sort
// value is served first, so a destination whose objects did not fit gains priority frame by frame.
#include <vector>

#include "kiv/core/Types.h"

// The key of a replicated object: the player id of its creation owner and the word that holds its
// serial.
struct SynchronizableKey {
  KIV::uint64 m_uOwnerId = 0;
  KIV::uint64 m_uSerialWord = 0;

  bool operator==(const SynchronizableKey& other) const {
    return m_uOwnerId == other.m_uOwnerId && m_uSerialWord == other.m_uSerialWord;
  }
  bool operator<(const SynchronizableKey& other) const {
    return m_uOwnerId != other.m_uOwnerId ? m_uOwnerId < other.m_uOwnerId : m_uSerialWord < other.m_uSerialWord;
  }
};

class SendRequests {
 public:
  // Room reserved for this many items when the table is set up; the queue grows beyond when needed.
  static constexpr int kReservedItems = 12;

  struct Item {
    SynchronizableKey m_Key;
    KIV::int32 m_iPriority = 0;  // always 0 in a race
    KIV::int32 m_iQueuedFrame = 0;
  };

  SendRequests() = default;
  // Takes the destination index and reserves the room.
  void Init(int destination);

  // Adds the object queued at that frame unless it is queued already; false then.
  bool Enqueue(const SynchronizableKey& key, KIV::int32 priority, KIV::int32 frame);
  // Removes the object; false when it was not queued.
  bool Dequeue(const SynchronizableKey& key);
  // At network frame now: the pending frames are the sum of the items' ages (now - queued frame),
  // the sort value the sum of priority + age + 1.
  void Refresh(KIV::int32 now);

  bool IsQueued(const SynchronizableKey& key) const;
  bool HasPending() const { return !m_Items.empty(); }
  int GetDestination() const { return m_iDestination; }
  const std::vector<Item>& GetItems() const { return m_Items; }
  std::size_t GetReserved() const { return m_Items.capacity(); }

  int m_iDestination = -1;
  KIV::int32 m_iSortValue = 0;     // "m_iSortValue"
  KIV::int32 m_iPendingFrames = 0;  // "m_iPendingFrames"

 private:
  std::vector<Item> m_Items;               // in queueing order
  std::vector<SynchronizableKey> m_Queued;  // sorted
};
