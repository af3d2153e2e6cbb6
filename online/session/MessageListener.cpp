/*
 * Routes incoming session messages to their handlers through a table sorted by message id.
 * Listeners register ids with it, Dispatch finds the entry by binary search and runs its executor,
 * or the listener's OnMessage when there is none. The table owns the executors but not the
 * listeners, so each side has to let go of the other when it is destroyed.
 */
#include "online/session/MessageListener.h"

#include <algorithm>

#include "kiv/core/LogContext.h"

namespace NET {

namespace {

const KIV::LogContext& MessagesLog() {
  static const KIV::LogContext log("/GAME/ONLINE/MESSAGES");
  return log;
}

bool g_tableGone = false;
MessageListenerTable* g_testTable = nullptr;

bool IdLess(const MessageListenerTable::Entry& entry, unsigned int id) { return entry.m_id < id; }

}  // namespace

MessageListenerTable* GetMessageListenerTable() {
  if (g_testTable != nullptr) return g_testTable;
  static MessageListenerTable table;
  return g_tableGone ? nullptr : &table;
}

void SetMessageListenerTableForTests(MessageListenerTable* table) { g_testTable = table; }

MessageListenerTable::~MessageListenerTable() {
  for (Entry& entry : m_entries) {
    delete entry.m_pExecutor;
    // A listener that outlives the table must not call RemoveListener on it from its own
    // destructor.
    entry.m_pListener->m_pTable = nullptr;
  }
  m_entries.clear();
  if (this == g_testTable) {
    g_testTable = nullptr;
  } else {
    // Once the static table is destroyed at exit, later lookups get null instead of its dead
    // address.
    g_tableGone = true;
  }
}

bool MessageListenerTable::Register(unsigned int id, MessageListenerT<unsigned int>* listener,
                                    IMsgExecutor* executor) {
  // The first entry not below the id serves both as the duplicate test and as the insertion point:
  // with 64 and 70 held, 66 goes in before 70 and the order stays.
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id, IdLess);
  if (listener == nullptr || (at != m_entries.end() && at->m_id == id)) {
    delete executor;
    return false;
  }
  m_entries.insert(at, Entry{id, listener, executor});
  return true;
}

// The listener must match too, so one whose registration was refused cannot remove the holder's
// entry.
void MessageListenerTable::Unregister(unsigned int id, const MessageListenerT<unsigned int>* listener) {
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id, IdLess);
  if (at == m_entries.end() || at->m_id != id || at->m_pListener != listener) return;
  delete at->m_pExecutor;
  m_entries.erase(at);
}

// Compacts the kept entries in place without reordering them, which the binary searches rely on.
void MessageListenerTable::RemoveListener(const MessageListenerT<unsigned int>* listener) {
  auto kept = m_entries.begin();
  for (Entry& entry : m_entries) {
    if (entry.m_pListener == listener) {
      delete entry.m_pExecutor;
    } else {
      *kept++ = entry;
    }
  }
  m_entries.erase(kept, m_entries.end());
}

const MessageListenerTable::Entry* MessageListenerTable::Find(unsigned int id) const {
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id, IdLess);
  return at != m_entries.end() && at->m_id == id ? &*at : nullptr;
}

bool MessageListenerTable::Dispatch(unsigned int id, const void* bytes, KIV::uint32 count, KIV::uint64 sender) {
  const Entry* entry = Find(id);
  if (entry == nullptr) {
    MessagesLog().Debug("message %u from %016llx: no listener, dropped", id, static_cast<unsigned long long>(sender));
    return false;
  }
  if (bytes == nullptr) count = 0;
  static const KIV::uint8 kNothing = 0;
  // With null bytes the stream has length 0 but still stands on a valid address.
  const BitStream stream = BitStream::BitStreamOnBuffer(bytes != nullptr ? bytes : &kNothing, count);
  // The executor may unregister itself (a listener that goes away while handling its message).
  MessageListenerT<unsigned int>* listener = entry->m_pListener;
  IMsgExecutor* executor = entry->m_pExecutor;
  const bool handled = executor != nullptr ? executor->Execute(stream, sender) : listener->OnMessage(id, stream, sender);
  if (!handled) {
    MessagesLog().Warning("message %u from %016llx (%u bytes) refused", id, static_cast<unsigned long long>(sender),
                          count);
  }
  return handled;
}

MessageListenerT<unsigned int>::~MessageListenerT() {
  if (m_pTable != nullptr) m_pTable->RemoveListener(this);
}

bool MessageListenerT<unsigned int>::RegisterMessage(unsigned int id, IMsgExecutor* executor) {
  // The table is chosen at the first registration and kept, so installing another one later does
  // not split a listener's ids.
  if (m_pTable == nullptr) m_pTable = GetMessageListenerTable();
  if (m_pTable == nullptr) {
    delete executor;
    return false;
  }
  return m_pTable->Register(id, this, executor);
}

void MessageListenerT<unsigned int>::UnregisterMessage(unsigned int id) {
  if (m_pTable != nullptr) m_pTable->Unregister(id, this);
}

}  // namespace NET
