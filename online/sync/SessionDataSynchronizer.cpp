/*
 * Holds up to 32 numbered values, of which value 0 is the track, and passes a received track on to
 * observers. Construction leaves the values undeclared, so Declare or Reset must run before
 * OnReceive stores or publishes anything. SetTrack only stores and marks the value; telling
 * observers is left to the receiving path.
 */
#include "online/sync/SessionDataSynchronizer.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "net/BitStream.h"

BaseSessionDataSynchronizer::BaseSessionDataSynchronizer() = default;
BaseSessionDataSynchronizer::~BaseSessionDataSynchronizer() = default;

void BaseSessionDataSynchronizer::Declare() { m_values[0].Size = 4; }

void BaseSessionDataSynchronizer::Reset() {
  for (Value& value : m_values) value = Value();
  Declare();
}

void BaseSessionDataSynchronizer::ClearValues() {
  for (Value& value : m_values) {
    value.Data = 0;
    value.Changed = false;
  }
}

// Gaps count too: with only values 0 and 3 declared the result is 4.
int BaseSessionDataSynchronizer::GetCount() const {
  int count = 0;
  for (int i = 0; i < kValueCount; ++i) {
    if (m_values[i].Size != 0) count = i + 1;
  }
  return count;
}

void BaseSessionDataSynchronizer::OnReceive(const NET::BitStream& stream, KIV::uint32 mask) {
  // Values are collected here first and stored only after the whole read succeeded, so a short
  // stream cannot leave half an update behind.
  KIV::uint64 read[kValueCount] = {};
  for (int i = 0; i < kValueCount; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    // An undeclared value's bytes are passed over, so the values after it stay in place.
    KIV::uint64 data = 0;
    for (KIV::uint32 byte = 0; byte < kWireBytes; ++byte) {
      const KIV::uint64 value = stream.ReadUInt8();
      // The low byte comes first: 78 56 34 12 (hex) with Size 4 becomes 0x12345678, and the other
      // four bytes are read but dropped.
      if (byte < m_values[i].Size) data |= value << (8 * byte);
    }
    read[i] = data;
  }
  if (stream.HasFailed()) return;
  for (int i = 0; i < kValueCount; ++i) {
    if ((mask & (1u << i)) != 0 && m_values[i].Size != 0) m_values[i].Data = read[i];
  }
  if ((mask & 1u) != 0 && m_values[0].Size != 0) Publish(static_cast<KIV::uint32>(m_values[0].Data));
}

void BaseSessionDataSynchronizer::SetTrack(const CObjectId& trackId) {
  m_values[0].Data = trackId.GetHash();
  m_values[0].Changed = true;
}

KIV::uint32 BaseSessionDataSynchronizer::GetChangedMask() const {
  KIV::uint32 mask = 0;
  for (int i = 0; i < kValueCount; ++i) {
    if (m_values[i].Changed) mask |= 1u << i;
  }
  return mask;
}

void BaseSessionDataSynchronizer::ClearChanged() {
  for (Value& value : m_values) value.Changed = false;
}

void CommonSessionDataSynchronizer::Publish(KIV::uint32 value) {
  CObjectId trackId;
  // The null id has no track record to look up, so it skips the search and still reaches the
  // observers.
  if (value != CObjectId().GetHash()) {
    const DB::Track* track = DB::FindTrackByNumber(value);
    if (track == nullptr) return;
    trackId = track->m_Key;
  }
  m_publisher.Notify([&](ISessionCommonDataObserver& observer) { observer.OnSessionTrackChanged(trackId); });
}

void CommonSessionDataSynchronizer::AddTrackObserver(SubscriberBase<ISessionCommonDataObserver>* subscriber) {
  if (subscriber != nullptr) subscriber->Subscribe(&m_publisher);
}
