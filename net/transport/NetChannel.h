#pragma once
// The channels of a connection: sequence numbers out, and for each data packet in whether it is new,
// a duplicate or too old, and when its message reaches the receiver.
#include <bitset>

#include "kiv/core/Types.h"
#include "net/transport/NetPacket.h"
#include "net/transport/PoolAllocator.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class UGNetConnection;

// a - b on the 11-bit circle: -1023 .. 1024; a is newer than b when positive.
KIV::int32 SequenceDiff(KIV::int32 a, KIV::int32 b);

// One bit per sequence number; a set bit means the number was not received yet.
class ReceiveWindow {
 public:
  ReceiveWindow() { m_bits.set(); }
  bool IsOpen(KIV::uint32 sequence) const { return m_bits.test(sequence % kSequenceCount); }
  void Close(KIV::uint32 sequence) { m_bits.reset(sequence % kSequenceCount); }
  void Open(KIV::uint32 sequence) { m_bits.set(sequence % kSequenceCount); }
  // Sets the 512 numbers of a block again.
  void ReArm(KIV::uint32 block);

 private:
  std::bitset<kSequenceCount> m_bits;
};

class NetChannelBase {
 public:
  enum EReceive { kDropped = 0, kDuplicate = 1, kAccepted = 2 };

  NetChannelBase(const ChannelDescriptor& descriptor, UGNetConnection* connection, KIV::uint16 firstSequence);
  virtual ~NetChannelBase() = default;
  virtual EReceive OnReceive(NetPacket& packet) = 0;

  // The next send sequence number (2047 wraps to 0).
  KIV::uint16 NextSequence();
  const ChannelDescriptor& Descriptor() const { return m_descriptor; }
  KIV::int32 LastAccepted() const { return m_lastAccepted; }

 protected:
  // Hands a data packet's message to the manager by its relay mode.
  void Dispatch(const NetPacket& packet);
  // Steps 1-3 and 5-6 of the windowed kinds around `deliver`.
  template <class Deliver>
  EReceive ReceiveWindowed(NetPacket& packet, Deliver deliver);

  KIV::uint16 m_nextSequence;
  KIV::int32 m_lastAccepted = -1;
  ChannelDescriptor m_descriptor;
  UGNetConnection* m_connection;
  ReceiveWindow m_window;
};

class NetChannelUnreliable : public NetChannelBase {
 public:
  using NetChannelBase::NetChannelBase;
  EReceive OnReceive(NetPacket& packet) override;
};

class NetChannelSequential : public NetChannelBase {
 public:
  using NetChannelBase::NetChannelBase;
  EReceive OnReceive(NetPacket& packet) override;
};

class NetChannelReliableBase : public NetChannelBase {
 public:
  using NetChannelBase::NetChannelBase;
  EReceive OnReceive(NetPacket& packet) override;
  virtual void Deliver(const NetPacket& packet) = 0;
  size_t ReassemblyCount() const { return m_reassembly.size(); }

 private:
  void Reassemble(const NetPacket& fragment);

  struct Entry {
    KIV::uint16 first;
    KIV::uint16 last;
    NetPacket packet;
  };
  PoolVector<Entry> m_reassembly;
};

class NetChannelReliable : public NetChannelReliableBase {
 public:
  using NetChannelReliableBase::NetChannelReliableBase;
  void Deliver(const NetPacket& packet) override;
};

class NetChannelOrdered : public NetChannelReliableBase {
 public:
  NetChannelOrdered(const ChannelDescriptor& descriptor, UGNetConnection* connection);
  void Deliver(const NetPacket& packet) override;
  size_t HeldCount() const { return m_held.size(); }

 private:
  void Advance(const NetPacket& packet);

  PoolDeque<NetPacket> m_held;  // sorted by sequence number, each a private copy
  KIV::int32 m_expected = -1;
};

// The channel of a descriptor's kind; null for another kind or an exhausted pool.
NetChannelBase* CreateChannel(const ChannelDescriptor& descriptor, UGNetConnection* connection,
                              KIV::uint16 firstSequence);

}  // namespace NET
