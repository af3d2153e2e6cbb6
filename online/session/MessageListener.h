#pragma once
// NET::MessageListenerT<unsigned int>: the receivers of the session messages that peers send each
// other through the match-maker (the session, its modules, the race managers).
//
// One table serves the whole program (created on first use, kept until exit): entries {message id,
// listener, executor} sorted by id. An id belongs to one listener at a time; a second registration of
// it is skipped (its executor deleted). A listener's entries go, executors deleted, when it is
// destroyed.
//
// The match-maker hands every datagram whose first byte is 64 or more to Dispatch with the bytes
// after that byte. Those bytes come from another machine: a handler that finds them short or out of
// range logs it and answers false, and changes nothing.
//
// Main thread only.
#include <vector>

#include "kiv/core/Types.h"
#include "net/BitStream.h"
#include "net/SerializableInterface.h"
#include "net/SynchronizableMessages.h"

namespace NET {

// Binds one message id to a handler. Execute gets the stream positioned after the id byte.
class IMsgExecutor {
 public:
  virtual ~IMsgExecutor() = default;
  virtual bool Execute(const BitStream& stream, KIV::uint64 sender) = 0;
};

class MessageListenerTable;

template <>
class MessageListenerT<unsigned int> {
 public:
  MessageListenerT() = default;
  virtual ~MessageListenerT();
  MessageListenerT(const MessageListenerT&) = delete;
  MessageListenerT& operator=(const MessageListenerT&) = delete;

  // A message of an id registered without an executor.
  virtual bool OnMessage(unsigned int id, const BitStream& stream, KIV::uint64 sender) {
    (void)id;
    (void)stream;
    (void)sender;
    return false;
  }

  // Takes the executor (null: OnMessage answers). False, and the executor deleted, when the id is
  // held already.
  bool RegisterMessage(unsigned int id, IMsgExecutor* executor);
  void UnregisterMessage(unsigned int id);

 private:
  friend class MessageListenerTable;
  // The table the listener registered in (the program's, unless a test gave another).
  MessageListenerTable* m_pTable = nullptr;
};

class MessageListenerTable {
 public:
  struct Entry {
    unsigned int m_id = 0;
    MessageListenerT<unsigned int>* m_pListener = nullptr;
    IMsgExecutor* m_pExecutor = nullptr;
  };

  ~MessageListenerTable();

  bool Register(unsigned int id, MessageListenerT<unsigned int>* listener, IMsgExecutor* executor);
  void Unregister(unsigned int id, const MessageListenerT<unsigned int>* listener);
  void RemoveListener(const MessageListenerT<unsigned int>* listener);

  // Runs the handler of the id over `count` bytes (those after the id byte). False when no listener
  // holds the id or the handler refused the message.
  bool Dispatch(unsigned int id, const void* bytes, KIV::uint32 count, KIV::uint64 sender);

  const Entry* Find(unsigned int id) const;
  const std::vector<Entry>& GetEntries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

// The program's table; null once it was torn down at exit.
MessageListenerTable* GetMessageListenerTable();
// Test seam: listeners that register from now on go to this table (null: the program's), so that
// two peers' sessions can live in one process. The table must outlive them.
void SetMessageListenerTableForTests(MessageListenerTable* table);

// An executor calling a member of its owner. The kinds:
//   0  handler()                      1  handler(sender)
//   2  handler(stream, sender)        6  handler(record)           7  handler(record, sender)
// Kinds 6 and 7 read the Payload record (a NET::SerializableInterface) first; a stream that runs out
// is refused before the handler runs.
template <class Owner, class Payload = NullSerializer>
class MsgExecutor : public IMsgExecutor {
 public:
  using Handler0 = bool (Owner::*)();
  using Handler1 = bool (Owner::*)(KIV::uint64);
  using Handler2 = bool (Owner::*)(const BitStream&, KIV::uint64);
  using Handler6 = bool (Owner::*)(const Payload&);
  using Handler7 = bool (Owner::*)(const Payload&, KIV::uint64);

  MsgExecutor(Owner* owner, Handler0 handler) : m_owner(owner), m_kind(0), m_h0(handler) {}
  MsgExecutor(Owner* owner, Handler1 handler) : m_owner(owner), m_kind(1), m_h1(handler) {}
  MsgExecutor(Owner* owner, Handler2 handler) : m_owner(owner), m_kind(2), m_h2(handler) {}
  MsgExecutor(Owner* owner, Handler6 handler) : m_owner(owner), m_kind(6), m_h6(handler) {}
  MsgExecutor(Owner* owner, Handler7 handler) : m_owner(owner), m_kind(7), m_h7(handler) {}

  int GetKind() const { return m_kind; }

  bool Execute(const BitStream& stream, KIV::uint64 sender) override {
    switch (m_kind) {
      case 0: return (m_owner->*m_h0)();
      case 1: return (m_owner->*m_h1)(sender);
      case 2: return (m_owner->*m_h2)(stream, sender);
      default: break;
    }
    Payload record;
    record.Deserialize(stream);
    if (stream.HasFailed()) return false;
    return m_kind == 6 ? (m_owner->*m_h6)(record) : (m_owner->*m_h7)(record, sender);
  }

 private:
  Owner* m_owner;
  int m_kind;
  Handler0 m_h0 = nullptr;
  Handler1 m_h1 = nullptr;
  Handler2 m_h2 = nullptr;
  Handler6 m_h6 = nullptr;
  Handler7 m_h7 = nullptr;
};

// An executor of a fixed-size record (the Record's kSize bytes, its first the id): Record::Read takes
// the bytes after the id field by field and answers false when they are fewer than the record's.
//   5  handler(record pointer)        4  handler(record, sender)
template <class Owner, class Record>
class CastMsgExecutor : public IMsgExecutor {
 public:
  using Handler4 = bool (Owner::*)(const Record&, KIV::uint64);
  using Handler5 = bool (Owner::*)(const Record*);

  CastMsgExecutor(Owner* owner, Handler4 handler) : m_owner(owner), m_kind(4), m_h4(handler) {}
  CastMsgExecutor(Owner* owner, Handler5 handler) : m_owner(owner), m_kind(5), m_h5(handler) {}

  int GetKind() const { return m_kind; }

  bool Execute(const BitStream& stream, KIV::uint64 sender) override {
    Record record;
    if (!record.Read(stream)) return false;
    return m_kind == 4 ? (m_owner->*m_h4)(record, sender) : (m_owner->*m_h5)(&record);
  }

 private:
  Owner* m_owner;
  int m_kind;
  Handler4 m_h4 = nullptr;
  Handler5 m_h5 = nullptr;
};

}  // namespace NET
