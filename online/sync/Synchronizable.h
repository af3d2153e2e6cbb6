#pragma once
// Synchronizable: one replicated object of an online race (a rider or its phantom). It is keyed by
// the player id of its creation owner and a word whose low 16 bits are its serial (0 for a human
// rider, a counter value for an AI rider), is owned by one peer at a time and, while owned here,
// counts down one send timer per participant entry; a timer that runs out queues the object for
// that destination with the scheduler it is bound to.
//
// Main thread only.
#include "kiv/core/Types.h"
#include "net/SynchronizableMessages.h"
#include "online/sync/SendRequests.h"

namespace KIV {
struct GVector3;
}
namespace NET {
class BitStream;
}

class SynchronizableScheduler;
namespace SyncServices {
class ISyncOnlineAccess;
}

class Synchronizable : public NET::MessageListenerT<NET::SynchronizableMsgID> {
 public:
  static constexpr int kMaxDestinations = 12;

  // The send timer of one destination entry.
  struct DestinationTimer {
    float m_fCountdown = 0.0f;  // seconds
    bool m_bQueued = false;
  };

  Synchronizable(const SynchronizableKey& key, KIV::uint64 owner);
  ~Synchronizable() override;

  // Called every frame with the network frame number and the frame time.
  virtual void Update(KIV::int32 frame, float dt) {
    (void)frame;
    (void)dt;
  }
  // Applies what was received.
  virtual void Apply(KIV::int32 frame, float dt) {
    (void)frame;
    (void)dt;
  }
  // Writes its state record, header first (WriteHeader); false when nothing was written.
  virtual bool Write(NET::BitStream& stream, KIV::int32 frame) = 0;
  // Reads its state record (after the header) from a batch of that frame; false when the record
  // could not be read.
  virtual bool Read(const NET::BitStream& stream, KIV::int32 frame) = 0;
  // The object was packed for the destination, whose rider is at that position: it leaves the
  // destination's queue. Subclasses follow with the next send period (SetPeriod).
  virtual void OnSent(int destination, const KIV::GVector3& destinationPosition);
  // A new current owner; the owned-locally flag follows.
  virtual void SetOwner(KIV::uint64 owner);
  virtual void Start() {}
  // Estimated size of the state record, in bytes.
  virtual int EstimateSize() const { return 10; }

  // The record header of a state batch: the 8 bytes of the creation owner id and the serial's low
  // byte.
  bool WriteHeader(NET::BitStream& stream) const;

  // Counts the destination's timer down by dt; when the object is not queued for it and the timer is
  // below 0, it is queued at that frame with the bound scheduler.
  void AdvanceTimer(int destination, float dt, KIV::int32 frame);
  // The timer starts again at the period and the object is no longer queued for the destination.
  void SetPeriod(int destination, float period);
  // The send period for the squared distance between the object's rider and the destination's.
  static float GetSendPeriod(float squaredDistance);

  // The scheduler it queues with and the race it is replicated for (null: the installed access),
  // which tells whether a new owner is the local player.
  void Bind(SynchronizableScheduler* scheduler, SyncServices::ISyncOnlineAccess* access = nullptr) {
    m_pScheduler = scheduler;
    m_pAccess = access;
  }
  void SetOwnedLocally(bool owned) { m_bOwnedLocally = owned; }

  const SynchronizableKey& GetKey() const { return m_Key; }
  KIV::uint16 GetSerial() const { return static_cast<KIV::uint16>(m_Key.m_uSerialWord & 0xFFFFu); }
  KIV::uint64 GetOwner() const { return m_uOwner; }
  bool IsOwnedLocally() const { return m_bOwnedLocally; }
  SynchronizableScheduler* GetScheduler() const { return m_pScheduler; }
  const DestinationTimer& GetTimer(int destination) const { return m_aTimers[destination]; }

 private:
  static bool IsDestination(int destination) { return destination >= 0 && destination < kMaxDestinations; }

  SynchronizableKey m_Key;
  KIV::uint64 m_uOwner;
  DestinationTimer m_aTimers[kMaxDestinations];
  SynchronizableScheduler* m_pScheduler = nullptr;
  SyncServices::ISyncOnlineAccess* m_pAccess = nullptr;
  bool m_bOwnedLocally = false;
};
