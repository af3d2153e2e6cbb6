#include "net/SynchronizableMessages.h"

#include <cstring>
#include <vector>

#include "net/BitStream.h"

namespace NET {

namespace {

KIV::uint64 SyncKeyWordAt(const KIV::uint8* bytes) {
  KIV::uint64 value = 0;
  for (int k = 7; k >= 0; --k) value = (value << 8) | bytes[k];
  return value;
}

void PutSyncKeyWord(KIV::uint8* bytes, KIV::uint64 value) {
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<KIV::uint8>(value >> (8 * k));
}

}  // namespace

void SynchronizableMsgID::ToBytes(KIV::uint8 (&bytes)[kSize]) const {
  PutSyncKeyWord(bytes, m_uOwnerId);
  PutSyncKeyWord(bytes + 8, m_uSerialWord);
  PutSyncKeyWord(bytes + 16, m_uCodeWord);
}

SynchronizableMsgID SynchronizableMsgID::FromBytes(const KIV::uint8* bytes) {
  SynchronizableMsgID key;
  key.m_uOwnerId = SyncKeyWordAt(bytes);
  key.m_uSerialWord = SyncKeyWordAt(bytes + 8);
  key.m_uCodeWord = SyncKeyWordAt(bytes + 16);
  return key;
}

MessageListenerT<SynchronizableMsgID>::MessageListenerT() : m_pDispatcher(&SynchronizableMsgDispatcher::Instance()) {}

MessageListenerT<SynchronizableMsgID>::~MessageListenerT() { m_pDispatcher->UnregisterAll(this); }

bool MessageListenerT<SynchronizableMsgID>::RegisterMessage(const SynchronizableMsgID& key,
                                                            SynchronizableMsgFunctor* functor) {
  return m_pDispatcher->Register(key, this, functor);
}

void MessageListenerT<SynchronizableMsgID>::UnregisterMessage(const SynchronizableMsgID& key) {
  m_pDispatcher->Unregister(key, this);
}

SynchronizableMsgDispatcher& SynchronizableMsgDispatcher::Instance() {
  // Never destroyed: listeners that are static objects may unregister after the program's exit began.
  static SynchronizableMsgDispatcher* dispatcher = new SynchronizableMsgDispatcher();
  return *dispatcher;
}

int SynchronizableMsgDispatcher::LowerBound(const SynchronizableMsgID& key) const {
  int low = 0;
  int high = m_Entries.Count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (m_Entries[mid].m_Key < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

bool SynchronizableMsgDispatcher::Register(const SynchronizableMsgID& key, SynchronizableMsgListener* listener,
                                           SynchronizableMsgFunctor* functor) {
  if (listener == nullptr) return false;
  const int at = LowerBound(key);
  if (at < m_Entries.Count() && m_Entries[at].m_Key == key) {
    if (m_Entries[at].m_pListener != listener) return false;
    m_Entries[at].m_pFunctor = functor;
    return true;
  }
  Entry entry;
  entry.m_Key = key;
  entry.m_pListener = listener;
  entry.m_pFunctor = functor;
  return m_Entries.Insert(at, entry);
}

void SynchronizableMsgDispatcher::Unregister(const SynchronizableMsgID& key, const SynchronizableMsgListener* listener) {
  const int at = LowerBound(key);
  if (at < m_Entries.Count() && m_Entries[at].m_Key == key && m_Entries[at].m_pListener == listener) {
    m_Entries.EraseAt(at);
  }
}

void SynchronizableMsgDispatcher::UnregisterAll(const SynchronizableMsgListener* listener) {
  for (int i = m_Entries.Count() - 1; i >= 0; --i) {
    if (m_Entries[i].m_pListener == listener) m_Entries.EraseAt(i);
  }
}

const SynchronizableMsgDispatcher::Entry* SynchronizableMsgDispatcher::Find(const SynchronizableMsgID& key) const {
  const int at = LowerBound(key);
  return at < m_Entries.Count() && m_Entries[at].m_Key == key ? &m_Entries[at] : nullptr;
}

bool SynchronizableMsgDispatcher::Receive(const KIV::uint8* bytes, KIV::uint32 size, KIV::uint64 sender) {
  // Shorter than its key: no payload length can be had, the message is dropped.
  if (bytes == nullptr || size < SynchronizableMsgID::kSize) return false;
  const SynchronizableMsgID key = SynchronizableMsgID::FromBytes(bytes);
  const Entry* entry = Find(key);
  if (entry == nullptr) return false;
  // Copies: the handler may register or unregister and so move the table.
  SynchronizableMsgListener* listener = entry->m_pListener;
  SynchronizableMsgFunctor* functor = entry->m_pFunctor;
  const KIV::uint8* payload = bytes + SynchronizableMsgID::kSize;
  const KIV::uint32 length = size - SynchronizableMsgID::kSize;
  if (functor != nullptr) {
    (*functor)(key, payload, length, sender);
  } else {
    listener->OnSynchronizableMessage(key, payload, length, sender);
  }
  return true;
}

bool SynchronizableMsgDispatcher::Receive(const BitStream& stream, KIV::uint64 sender) {
  const KIV::uint32 remaining = stream.GetRemainingBits();
  const KIV::uint32 size = (remaining + 7) / 8;
  if (size < SynchronizableMsgID::kSize) return false;
  if (stream.GetPosition() % 8 == 0) {
    return Receive(stream.GetData() + stream.GetPosition() / 8, size, sender);
  }
  std::vector<KIV::uint8> bytes(size, 0);
  const KIV::uint32 position = stream.GetPosition();
  const bool read = stream.ReadBits(bytes.data(), remaining);
  stream.SetPosition(position);
  return read && Receive(bytes.data(), size, sender);
}

}  // namespace NET
