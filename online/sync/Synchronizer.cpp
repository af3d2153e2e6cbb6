/*
 * Moves object states between peers in both directions. Outgoing, FrameStep updates the objects
 * and SendStep lets their timers fill the scheduler's queues, then packs queued objects for the
 * destinations the scheduler picks. Incoming, OnStateBatchMessage has OnStateBatch check the
 * sender, and ReceiveBatch matches each record to an object by its header. m_Objects owns the
 * objects while m_OwnedObjects holds some of the same pointers, so the two must change together.
 * Bind belongs before AddObject, since an object keeps the access pointer it was added with.
 */
#include "online/sync/Synchronizer.h"

#include "genericlib/math/GVector.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/SynchronizableMessages.h"
#include "online/sync/SyncOnlineAccess.h"

namespace {

const KIV::LogContext& SyncLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

// The %llx conversions in the log lines take an unsigned long long; the cast makes the argument
// match whatever type underlies KIV::uint64.
unsigned long long SyncHex(KIV::uint64 value) { return static_cast<unsigned long long>(value); }

}  // namespace

namespace SyncServices {
namespace {
ISyncOnlineAccess* g_syncOnlineAccess = nullptr;
}  // namespace
ISyncOnlineAccess* GetSyncOnlineAccess() { return g_syncOnlineAccess; }
void SetSyncOnlineAccess(ISyncOnlineAccess* access) { g_syncOnlineAccess = access; }
}  // namespace SyncServices

SyncServices::ISyncOnlineAccess* Synchronizer::Access() const {
  // Resolved on every call, so without a bound access one that is installed later is still picked
  // up.
  return m_pAccess != nullptr ? m_pAccess : SyncServices::GetSyncOnlineAccess();
}

Synchronizer::Synchronizer() = default;

Synchronizer::~Synchronizer() { RemoveAll(); }

void Synchronizer::RemoveAll() {
  // Cleared before the deletes, because these are second pointers to objects that m_Objects owns.
  m_OwnedObjects.clear();
  for (auto& entry : m_Objects) {
    // Its queued sends name a key that no longer exists.
    for (int d = 0; d < Synchronizable::kMaxDestinations; ++d) m_Scheduler.GetRequests(d).Dequeue(entry.first);
    delete entry.second;
  }
  m_Objects.clear();
  m_uSerial = 0;
}

bool Synchronizer::AddObject(std::unique_ptr<Synchronizable> object) {
  if (object == nullptr) return false;
  const SynchronizableKey key = object->GetKey();
  // On this early return the unique_ptr still owns the object and frees it; ownership passes to
  // m_Objects only after the release below.
  if (m_Objects.find(key) != m_Objects.end()) return false;
  SyncServices::ISyncOnlineAccess* access = Access();
  const bool owned = access != nullptr && access->GetLocalPlayerId() == object->GetOwner();
  Synchronizable* raw = object.release();
  m_Objects.emplace(key, raw);
  if (owned) m_OwnedObjects.emplace(key, raw);
  raw->Bind(&m_Scheduler, m_pAccess);
  raw->SetOwnedLocally(owned);
  return true;
}

bool Synchronizer::ChangeOwner(Synchronizable* object, KIV::uint64 owner) {
  if (object == nullptr) return false;
  const auto held = m_Objects.find(object->GetKey());
  // Comparing the pointer as well as the key turns away a different object that merely has the key
  // of a held one.
  if (held == m_Objects.end() || held->second != object) return false;
  object->SetOwner(owner);
  // SetOwner has to run first, as it sets the flag read below. Erasing unconditionally and adding
  // again covers all four changes between local and remote owners.
  m_OwnedObjects.erase(object->GetKey());
  if (object->IsOwnedLocally()) m_OwnedObjects.emplace(object->GetKey(), object);
  return true;
}

Synchronizable* Synchronizer::FindObject(const SynchronizableKey& key) const {
  const auto at = m_Objects.find(key);
  return at != m_Objects.end() ? at->second : nullptr;
}

void Synchronizer::Update(float dt) {
  SyncServices::ISyncOnlineAccess* access = Access();
  const KIV::int32 frame = access != nullptr ? access->GetFrameNumber() : 0;
  for (auto& entry : m_Objects) entry.second->Update(frame, dt);
}

void Synchronizer::ApplyReceived(float dt) {
  SyncServices::ISyncOnlineAccess* access = Access();
  const KIV::int32 frame = access != nullptr ? access->GetFrameNumber() : 0;
  for (auto& entry : m_Objects) entry.second->Apply(frame, dt);
}

void Synchronizer::FrameStep(float dt) {
  SyncServices::ISyncOnlineAccess* access = Access();
  if (access == nullptr) return;
  if (access->GetSessionState() != SyncServices::ISyncOnlineAccess::kStateInGame) return;
  // With no other participant the objects' Update is skipped too, not just the sending.
  if (access->GetParticipantCount() <= 1) return;
  Update(dt);
  SendStep(dt);
}

void Synchronizer::SendStep(float dt) {
  SyncServices::ISyncOnlineAccess* access = Access();
  if (access == nullptr) return;
  const KIV::int32 frame = access->GetFrameNumber();
  // Sorts the destinations before the timers run, so an object queued below can go out this frame
  // but does not move its destination forward in the list until the next one.
  m_Scheduler.BeginFrame(dt, frame);

  const int entries = m_Scheduler.GetListCount();
  for (int destination = 0; destination < entries; ++destination) {
    if (!access->IsTimedDestination(destination)) continue;
    for (auto& entry : m_OwnedObjects) entry.second->AdvanceTimer(destination, dt, frame);
  }

  // At most four destinations a frame, so at most four batches.
  for (int taken = 0; taken < kMaxBatchesPerFrame && m_Scheduler.HasBandwidth(); ++taken) {
    // The budget is tested only before a batch, so the last one may overdraw it. A destination for
    // which nothing could be packed still uses up one of the four turns.
    const int destination = m_Scheduler.NextDestination();
    if (destination < 0) break;
    SendBatch(destination, frame);
  }
}

bool Synchronizer::SendBatch(int destination, KIV::int32 frame) {
  // Not tested for null: SendStep, the caller, has already returned when there is no access.
  SyncServices::ISyncOnlineAccess* access = Access();
  const SendRequests& requests = m_Scheduler.GetRequests(destination);
  KIV::GVector3 position;
  if (!access->GetDestinationPosition(destination, position)) position.SetZero();

  NET::BitStream batch;
  batch.WriteUInt8(kStateBatchMessage);
  batch.WriteUIntBits(static_cast<KIV::uint32>(frame), kFrameNumberBits);
  NET::BitStream record;
  int packed = 0;
  for (auto& entry : m_OwnedObjects) {
    Synchronizable* object = entry.second;
    // The loop walks the owned objects and not the queue, so OnSent may dequeue a key without
    // disturbing the iteration. An object skipped by one of the checks below stays queued.
    if (!requests.IsQueued(entry.first)) continue;
    const int estimate = object->EstimateSize();
    // Saves writing a record that is unlikely to fit: at 1005 bytes an estimate of 10 makes 1015,
    // over 1012. The loop goes on because a smaller object may still fit.
    if (estimate < 0 || batch.GetByteLength() + static_cast<KIV::uint32>(estimate) > kMaxBatchBytes) continue;
    // Each record is built in its own stream, so one that fails or turns out larger than its
    // estimate leaves the batch untouched.
    record.Reset();
    if (!object->Write(record, frame) || record.HasFailed() || record.GetLength() == 0) continue;
    if (batch.GetByteLength() + record.GetByteLength() > kMaxBatchBytes) continue;
    if (!batch.WriteStreamBits(record)) continue;
    ++packed;
    object->OnSent(destination, position);
  }
  if (packed == 0) return false;
  access->SendToParticipant(destination, batch, SyncServices::ISyncOnlineAccess::kDeliveryStateBatch);
  m_Scheduler.Consume(static_cast<KIV::int32>(batch.GetByteLength()) + kBatchOverheadBytes);
  return true;
}

Synchronizable* Synchronizer::FindByHeader(KIV::uint64 creationOwner, KIV::uint8 serial) const {
  // Starts at the owner's lowest key and stops at the next owner, which relies on keys being
  // ordered by owner id first. Only the low byte is compared, so a serial word of 0x0102 answers
  // to 2; if several words share that byte, the first in key order is returned.
  for (auto at = m_Objects.lower_bound(SynchronizableKey{creationOwner, 0});
       at != m_Objects.end() && at->first.m_uOwnerId == creationOwner; ++at) {
    if ((at->first.m_uSerialWord & 0xFFu) == serial) return at->second;
  }
  return nullptr;
}

void Synchronizer::Bind(SyncServices::ISyncOnlineAccess* access, int entryCount) {
  m_pAccess = access;
  m_Scheduler.InitRequests(entryCount);
  using Exec = NET::MsgExecutor<Synchronizer>;
  RegisterMessage(kStateBatchMessage, new Exec(this, &Synchronizer::OnStateBatchMessage));
  RegisterMessage(kObjectMessage, new Exec(this, &Synchronizer::OnObjectMessage));
}

bool Synchronizer::OnStateBatchMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  switch (OnStateBatch(stream, sender)) {
    case BatchResult::kUnknownSender:
      SyncLog().Warning("state batch from %llx refused: no participant of the race", SyncHex(sender));
      return false;
    case BatchResult::kTooShort:
      SyncLog().Warning("state batch from %llx refused: too short for its frame number", SyncHex(sender));
      return false;
    // A batch that comes before the local start or from the local player is dropped without a log
    // line and still counts as handled, as does one that ReceiveBatch stopped reading early.
    default: return true;
  }
}

bool Synchronizer::OnObjectMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  SyncServices::ISyncOnlineAccess* access = Access();
  if (access == nullptr || !access->IsKnownPlayer(sender)) {
    SyncLog().Warning("object message from %llx refused: not a player of the session", SyncHex(sender));
    return false;
  }
  // Reached only by senders the session knows; the dispatcher's own result decides whether the
  // message counts as handled.
  return NET::SynchronizableMsgDispatcher::Instance().Receive(stream, sender);
}

Synchronizer::BatchResult Synchronizer::OnStateBatch(const NET::BitStream& stream, KIV::uint64 sender) {
  SyncServices::ISyncOnlineAccess* access = Access();
  if (access == nullptr || !access->HasLocalStarted()) return BatchResult::kNotStarted;
  const int entry = access->FindSenderEntry(sender);
  if (entry < 0) return BatchResult::kUnknownSender;
  const KIV::uint32 start = stream.GetPosition();
  const KIV::uint32 frame = stream.ReadUIntBits(kFrameNumberBits);
  if (stream.HasFailed()) return BatchResult::kTooShort;
  // Stands before the test for an own batch, so that when the local player is the host, the frame
  // number of its own batch still reaches OnHostFrame.
  if (entry == access->GetHostEntryIndex()) access->OnHostFrame(frame);
  if (sender == access->GetLocalPlayerId()) return BatchResult::kOwnBatch;
  // ReceiveBatch reads the frame number itself, so the position goes back to where it was before
  // the read above.
  stream.SetPosition(start);
  ReceiveBatch(stream, sender);
  return BatchResult::kRead;
}

KIV::int32 Synchronizer::ReceiveBatch(const NET::BitStream& stream, KIV::uint64 sender) {
  const KIV::uint32 frame = stream.ReadUIntBits(kFrameNumberBits);
  if (stream.HasFailed()) return -1;
  const KIV::uint32 end = stream.GetLength();
  // Records follow while the read position lies before the stream's last byte (the rest is padding).
  while (end >= 8 && stream.GetPosition() < end - 8) {
    KIV::uint8 owner[8] = {};
    if (!stream.ReadBytes(owner, sizeof(owner))) break;
    KIV::uint64 creationOwner = 0;
    for (int i = 0; i < 8; ++i) creationOwner |= static_cast<KIV::uint64>(owner[i]) << (8 * i);
    const KIV::uint8 serial = stream.ReadUInt8();
    if (stream.HasFailed()) break;
    Synchronizable* object = FindByHeader(creationOwner, serial);
    // The header carries no record length, so a record without an object to read it cannot be
    // skipped and the rest of the batch is lost. Records read before it keep their effect.
    if (object == nullptr) {
      SyncLog().Warning("state batch from %llx: rider %llx/%u is not in the race, the rest of the batch is dropped",
                        SyncHex(sender), SyncHex(creationOwner), static_cast<unsigned>(serial));
      break;
    }
    // Ownership can change during a race, so the test uses the current owner and not the creation
    // owner named in the header.
    if (object->GetOwner() != sender) {
      SyncLog().Warning("state batch from %llx: rider %llx/%u is ridden %s, the rest of the batch is dropped",
                        SyncHex(sender), SyncHex(creationOwner), static_cast<unsigned>(serial),
                        object->IsOwnedLocally() ? "here" : "by another machine");
      break;
    }
    if (!object->Read(stream, static_cast<KIV::int32>(frame)) || stream.HasFailed()) break;
  }
  // Returned even when the loop broke off early; -1 stands only for a missing frame number.
  return static_cast<KIV::int32>(frame);
}
