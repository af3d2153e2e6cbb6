#pragma once
// Synchronizer: keeps every replicated object of an online race, calls them every frame and packs
// the states of the objects owned here into batches for the other peers, within the scheduler's
// byte budget.
//
// A batch starts with the message identifier (8 bits) and the network frame number (20 bits),
// followed by the records of the objects packed for that destination, in key order. A batch holds
// at most kMaxBatchBytes bytes; objects that do not fit wait for a later frame (nothing is split).
// At most kMaxBatchesPerFrame destinations are served per frame, each batch charged with its bytes
// and kBatchOverheadBytes.
//
// Once bound to the race's manager it receives the state batches (141) and the messages addressed
// to one object (142). A batch received from another peer is read object by object: the record header (creation owner,
// serial's low byte) names the object, which reads its record when the sender is its current owner;
// reading stops at the first object that is unknown or not the sender's.
//
// Main thread only.
#include <map>
#include <memory>

#include "kiv/core/Types.h"
#include "online/session/MessageListener.h"
#include "online/sync/SendRequests.h"
#include "online/sync/Synchronizable.h"
#include "online/sync/SynchronizableScheduler.h"

namespace NET {
class BitStream;
}
namespace SyncServices {
class ISyncOnlineAccess;
}

class Synchronizer : public NET::MessageListenerT<unsigned int> {
 public:
  static constexpr KIV::uint8 kStateBatchMessage = 141;
  static constexpr KIV::uint8 kObjectMessage = 142;
  static constexpr KIV::uint32 kFrameNumberBits = 20;
  static constexpr KIV::uint32 kMaxBatchBytes = 1012;
  static constexpr KIV::int32 kBatchOverheadBytes = 36;
  static constexpr int kMaxBatchesPerFrame = 4;

  using ObjectMap = std::map<SynchronizableKey, Synchronizable*>;


  Synchronizer();
  // Frees every object it holds.
  ~Synchronizer() override;
  Synchronizer(const Synchronizer&) = delete;
  Synchronizer& operator=(const Synchronizer&) = delete;

  // Takes the object: it enters the map of all objects and, when its current owner is the local
  // player, the map of owned objects; it is bound to the scheduler and its owned-locally flag set.
  // False (the object is freed) for no object or a key already held.
  bool AddObject(std::unique_ptr<Synchronizable> object);
  // A new current owner for a held object (its SetOwner); it is in the map of owned objects exactly
  // while the new owner is the local player. False for an object not held here.
  bool ChangeOwner(Synchronizable* object, KIV::uint64 owner);
  // Frees every object; the serial counter starts again.
  void RemoveAll();
  // The next serial of an AI rider's object: the first is 1.
  KIV::uint16 NextSerial() { return ++m_uSerial; }

  // Every object's Update, respectively Apply, with the session's frame number and the frame time.
  void Update(float dt);
  void ApplyReceived(float dt);
  // The frame step: only while the session plays a race (state 13) with more than one participant,
  // every object's Update in key order, then the send step.
  void FrameStep(float dt);
  // Starts the scheduler's frame, counts the send timers of the owned objects down for every timed
  // destination, then packs and sends batches while the budget lasts.
  void SendStep(float dt);

  SynchronizableScheduler& GetScheduler() { return m_Scheduler; }
  const ObjectMap& GetObjects() const { return m_Objects; }
  const ObjectMap& GetOwnedObjects() const { return m_OwnedObjects; }
  Synchronizable* FindObject(const SynchronizableKey& key) const;

  // The race's network manager it serves (null: the installed access) and the race's participant
  // entries, one request list each; the state batches (141) and the messages to one object (142)
  // come to it from then on.
  void Bind(SyncServices::ISyncOnlineAccess* access, int entryCount);
  // The handlers of 141 and 142: what no peer should send is refused with a log line (false).
  bool OnStateBatchMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnObjectMessage(const NET::BitStream& stream, KIV::uint64 sender);
  // Reads a state batch after its id byte: the sender's frame number, or -1 when the batch is too
  // short for it. Records are applied until one is unknown, not the sender's or unreadable.
  KIV::int32 ReceiveBatch(const NET::BitStream& stream, KIV::uint64 sender);

  enum class BatchResult { kRead, kNotStarted, kUnknownSender, kOwnBatch, kTooShort };
  // A state batch as the race receives it: nothing before the local race has started; a sender
  // without an entry is refused; the host's frame number drives the race clock; a batch of the local
  // player's own is ignored; the rest is read as ReceiveBatch does.
  BatchResult OnStateBatch(const NET::BitStream& stream, KIV::uint64 sender);
  // The object of a record header: its creation owner and the serial's low byte.
  Synchronizable* FindByHeader(KIV::uint64 creationOwner, KIV::uint8 serial) const;

 private:
  // Packs the owned objects queued for the destination into one batch and sends it; true when a
  // batch went out.
  bool SendBatch(int destination, KIV::int32 frame);
  SyncServices::ISyncOnlineAccess* Access() const;

  ObjectMap m_Objects;
  ObjectMap m_OwnedObjects;
  SynchronizableScheduler m_Scheduler;
  KIV::uint16 m_uSerial = 0;
  SyncServices::ISyncOnlineAccess* m_pAccess = nullptr;
};
