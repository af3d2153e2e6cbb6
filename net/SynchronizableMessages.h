#pragma once
// Messages addressed to one replicated object of an online race.
//
// Every such message starts with a 24-byte key, three 64-bit words in memory order (little-endian):
// the object's creation owner, the word that holds its serial, and the word that holds the 16-bit
// message code. The rest of the message is the payload handed to the listener registered under
// exactly that key.
//
// One dispatcher serves the whole program (created on first use, kept until the program ends). Its
// table is sorted by key (owner, then serial word, then code word, each as an unsigned 64-bit
// value); a key is held by one listener at a time. A listener unregisters all its keys when it is
// destroyed.
//
// Main thread only.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace NET {

class BitStream;

struct SynchronizableMsgID {
  static constexpr KIV::uint32 kSize = 24;

  KIV::uint64 m_uOwnerId = 0;
  KIV::uint64 m_uSerialWord = 0;
  KIV::uint64 m_uCodeWord = 0;

  // The 24 bytes of the key.
  void ToBytes(KIV::uint8 (&bytes)[kSize]) const;
  static SynchronizableMsgID FromBytes(const KIV::uint8* bytes);

  bool operator==(const SynchronizableMsgID& other) const {
    return m_uOwnerId == other.m_uOwnerId && m_uSerialWord == other.m_uSerialWord && m_uCodeWord == other.m_uCodeWord;
  }
  bool operator<(const SynchronizableMsgID& other) const {
    if (m_uOwnerId != other.m_uOwnerId) return m_uOwnerId < other.m_uOwnerId;
    if (m_uSerialWord != other.m_uSerialWord) return m_uSerialWord < other.m_uSerialWord;
    return m_uCodeWord < other.m_uCodeWord;
  }
};

// A handler bound to one registration; called instead of the listener's message operation. It must
// outlive its registration.
class SynchronizableMsgFunctor {
 public:
  virtual ~SynchronizableMsgFunctor() = default;
  virtual void operator()(const SynchronizableMsgID& key, const KIV::uint8* payload, KIV::uint32 length,
                          KIV::uint64 sender) = 0;
};

template <class Key>
class MessageListenerT;

class SynchronizableMsgDispatcher;

template <>
class MessageListenerT<SynchronizableMsgID> {
 public:
  MessageListenerT();
  virtual ~MessageListenerT();
  MessageListenerT(const MessageListenerT&) = delete;
  MessageListenerT& operator=(const MessageListenerT&) = delete;

  // The message operation: a message for a key registered without a functor.
  virtual void OnSynchronizableMessage(const SynchronizableMsgID& key, const KIV::uint8* payload,
                                       KIV::uint32 length, KIV::uint64 sender) {
    (void)key;
    (void)payload;
    (void)length;
    (void)sender;
  }

  // False when another listener holds the key. Registering a key again replaces its functor.
  bool RegisterMessage(const SynchronizableMsgID& key, SynchronizableMsgFunctor* functor = nullptr);
  void UnregisterMessage(const SynchronizableMsgID& key);

  SynchronizableMsgDispatcher* GetDispatcher() const { return m_pDispatcher; }

 private:
  SynchronizableMsgDispatcher* m_pDispatcher;
};

using SynchronizableMsgListener = MessageListenerT<SynchronizableMsgID>;

class SynchronizableMsgDispatcher {
 public:
  struct Entry {
    SynchronizableMsgID m_Key;
    SynchronizableMsgListener* m_pListener = nullptr;
    SynchronizableMsgFunctor* m_pFunctor = nullptr;
  };

  // The program-wide dispatcher.
  static SynchronizableMsgDispatcher& Instance();

  bool Register(const SynchronizableMsgID& key, SynchronizableMsgListener* listener, SynchronizableMsgFunctor* functor);
  // Only the listener's own registration is removed.
  void Unregister(const SynchronizableMsgID& key, const SynchronizableMsgListener* listener);
  void UnregisterAll(const SynchronizableMsgListener* listener);
  const Entry* Find(const SynchronizableMsgID& key) const;
  int GetCount() const { return m_Entries.Count(); }

  // The message from the stream's position: the key, then the payload up to the stream's length.
  // True when a listener took it. A message shorter than the key, or with no listener, is dropped.
  bool Receive(const BitStream& stream, KIV::uint64 sender);
  // The same over raw bytes (key first).
  bool Receive(const KIV::uint8* bytes, KIV::uint32 size, KIV::uint64 sender);

 private:
  int LowerBound(const SynchronizableMsgID& key) const;

  KIV::CGrowableArray<Entry> m_Entries;
};

}  // namespace NET
