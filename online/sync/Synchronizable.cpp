/*
 * Runs the per-destination send cycle of a replicated object and writes the header that identifies
 * its record. AdvanceTimer queues the key once the countdown drops below 0, OnSent takes it off
 * the queue after packing, and SetPeriod rearms the timer; until that last step the queued flag
 * blocks another enqueue. SetOwner separately decides whether the object counts as owned here.
 */
#include "online/sync/Synchronizable.h"

#include "net/BitStream.h"
#include "online/sync/SyncOnlineAccess.h"
#include "online/sync/SynchronizableScheduler.h"

Synchronizable::Synchronizable(const SynchronizableKey& key, KIV::uint64 owner) : m_Key(key), m_uOwner(owner) {}

Synchronizable::~Synchronizable() = default;

void Synchronizable::OnSent(int destination, const KIV::GVector3& destinationPosition) {
  (void)destinationPosition;
  if (m_pScheduler != nullptr && IsDestination(destination)) m_pScheduler->GetRequests(destination).Dequeue(m_Key);
}

void Synchronizable::SetOwner(KIV::uint64 owner) {
  m_uOwner = owner;
  SyncServices::ISyncOnlineAccess* access = m_pAccess != nullptr ? m_pAccess : SyncServices::GetSyncOnlineAccess();
  m_bOwnedLocally = access != nullptr && access->GetLocalPlayerId() == owner;
}

bool Synchronizable::WriteHeader(NET::BitStream& stream) const {
  KIV::uint8 owner[8];
  // Lowest byte first, whatever the machine's byte order; Synchronizer::ReceiveBatch rebuilds the
  // id with the same shifts.
  for (int i = 0; i < 8; ++i) owner[i] = static_cast<KIV::uint8>(m_Key.m_uOwnerId >> (8 * i));
  const bool ok = stream.WriteBytes(owner, sizeof(owner));
  return stream.WriteUInt8(static_cast<KIV::uint8>(m_Key.m_uSerialWord & 0xFFu)) && ok;
}

void Synchronizable::AdvanceTimer(int destination, float dt, KIV::int32 frame) {
  if (!IsDestination(destination)) return;
  DestinationTimer& timer = m_aTimers[destination];
  // A new timer starts at 0, so the first positive dt queues the object at once.
  timer.m_fCountdown -= dt;
  if (timer.m_bQueued || timer.m_fCountdown >= 0.0f || m_pScheduler == nullptr) return;
  m_pScheduler->GetRequests(destination).Enqueue(m_Key, 0, frame);
  timer.m_bQueued = true;
}

void Synchronizable::SetPeriod(int destination, float period) {
  if (!IsDestination(destination)) return;
  m_aTimers[destination].m_fCountdown = period;
  m_aTimers[destination].m_bQueued = false;
}

// The limits are the squares of 150 and 200, so no root is needed: a distance of 160 gives 25600
// and a period of 0.3333 s.
float Synchronizable::GetSendPeriod(float squaredDistance) {
  if (squaredDistance <= 22500.0f) return 0.2f;
  if (squaredDistance <= 40000.0f) return 0.3333f;
  return 0.5f;
}
