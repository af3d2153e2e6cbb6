/*
 * Sorts arriving data packets into new, repeated and unusable ones and passes their messages to
 * the connection's manager. The unreliable, reliable and ordered kinds filter repeats through the
 * bit window in ReceiveWindowed, while the sequential kind only compares with the newest number
 * taken. The two reliable kinds also join fragments in Reassemble before Deliver gets the message.
 * The ordered kind then holds a message back until all numbers before it have been delivered.
 */
#include "net/transport/NetChannel.h"

#include <cstdlib>
#include <new>

#include "net/BitStream.h"
#include "net/transport/UGNetConnection.h"
#include "net/transport/UGNetworkManager.h"

namespace NET {

// Both numbers are expected in 0 to 2047. For 3 and 2046 the plain difference is -2043, and adding
// 2048 gives 5: 3 is five steps newer, across the wrap.
KIV::int32 SequenceDiff(KIV::int32 a, KIV::int32 b) {
  KIV::int32 d = a - b;
  if (a < b && b - a > 1024) {
    d += 2048;
  } else if (a >= b && d > 1024) {
    d -= 2048;
  }
  return d;
}

void ReceiveWindow::ReArm(KIV::uint32 block) {
  const KIV::uint32 first = (block % 4) * 512;
  for (KIV::uint32 i = 0; i < 512; ++i) m_bits.set(first + i);
}

NetChannelBase::NetChannelBase(const ChannelDescriptor& descriptor, UGNetConnection* connection,
                               KIV::uint16 firstSequence)
    : m_nextSequence(static_cast<KIV::uint16>(firstSequence % kSequenceCount)),
      m_descriptor(descriptor),
      m_connection(connection) {}

// Steps before it returns, so the constructor's number is the one before the first number sent.
KIV::uint16 NetChannelBase::NextSequence() {
  m_nextSequence = static_cast<KIV::uint16>((m_nextSequence + 1) % kSequenceCount);
  return m_nextSequence;
}

// A packet of another type is passed over here, but its number still counts as taken.
void NetChannelBase::Dispatch(const NetPacket& packet) {
  if (packet.m_type != kPacketData || m_connection == nullptr) return;
  const BitStream message = BitStream::BitStreamOnBuffer(packet.Payload(), packet.m_payloadLength);
  m_connection->Manager()->DispatchMessage(*m_connection, m_descriptor, packet, message);
}

// With 1000 as the newest number, an unseen 900 is accepted and a second 900 is a duplicate. 1300
// is more than 256 ahead and is dropped, so that a stray number can't drag the window away.
template <class Deliver>
NetChannelBase::EReceive NetChannelBase::ReceiveWindowed(NetPacket& packet, Deliver deliver) {
  const KIV::int32 s = packet.m_sequence % kSequenceCount;
  KIV::int32 d = SequenceDiff(s, m_lastAccepted);
  if (m_lastAccepted >= 0 && d == 0) return kDuplicate;
  // The first packet sets the starting point, whatever its number.
  if (m_lastAccepted < 0) {
    m_lastAccepted = s;
    d = 0;
  } else if (std::abs(d) > 256) {
    // A resend of one taken long ago is a duplicate (acknowledged again), not a loss.
    return d < 0 && !m_window.IsOpen(static_cast<KIV::uint32>(s)) ? kDuplicate : kDropped;
  }
  if (!m_window.IsOpen(static_cast<KIV::uint32>(s))) return kDuplicate;
  m_window.Close(static_cast<KIV::uint32>(s));
  try {
    deliver(packet);
  } catch (const std::bad_alloc&) {
    // Not taken after all (the pool is exhausted): the resend is taken as new, not as a duplicate.
    m_window.Open(static_cast<KIV::uint32>(s));
    throw;
  }
  // Leaving a block re-arms the one two behind, so its numbers are taken again on the next lap.
  if (s / 512 != m_lastAccepted / 512) m_window.ReArm(static_cast<KIV::uint32>((s / 512 + 2) % 4));
  // Moves only after the block test above, which needs the old value: going from 511 to 512
  // re-arms block 3, numbers 1536 to 2047. A late packet leaves the newest number alone.
  if (d > 0) m_lastAccepted = s;
  return kAccepted;
}

NetChannelBase::EReceive NetChannelUnreliable::OnReceive(NetPacket& packet) {
  return ReceiveWindowed(packet, [this](const NetPacket& p) { Dispatch(p); });
}

// Once 12 is taken, 11 is dropped even if it was never seen. A repeat also returns kDropped here,
// not kDuplicate.
NetChannelBase::EReceive NetChannelSequential::OnReceive(NetPacket& packet) {
  const KIV::int32 s = packet.m_sequence % kSequenceCount;
  if (m_lastAccepted >= 0) {
    const KIV::int32 d = SequenceDiff(s, m_lastAccepted);
    if (d <= 0 || d > 256) return kDropped;
  }
  m_lastAccepted = s;
  Dispatch(packet);
  return kAccepted;
}

// For a fragment, kAccepted means that its number was taken, not that a message was delivered.
NetChannelBase::EReceive NetChannelReliableBase::OnReceive(NetPacket& packet) {
  return ReceiveWindowed(packet, [this](const NetPacket& p) {
    if (p.m_fragment) {
      Reassemble(p);
    } else {
      Deliver(p);
    }
  });
}

// Fragments may come in any order; each finds its message by the range of numbers the message
// covers.
void NetChannelReliableBase::Reassemble(const NetPacket& fragment) {
  const KIV::int32 s = fragment.m_sequence % kSequenceCount;
  for (size_t i = 0; i < m_reassembly.size(); ++i) {
    Entry& entry = m_reassembly[i];
    if (SequenceDiff(s, entry.first) < 0 || SequenceDiff(s, entry.last) > 0) continue;
    // The fragment's place in the message must match its number.
    const KIV::int32 index = (s - entry.first + static_cast<KIV::int32>(kSequenceCount)) % static_cast<KIV::int32>(kSequenceCount);
    if (index != fragment.m_fragmentIndex) return;
    if (entry.packet.AddFragment(fragment) == NetPacket::kMessageComplete) {
      // Copied out first because erase destroys the entry; Deliver then runs with the list already
      // up to date.
      NetPacket whole(entry.packet);
      m_reassembly.erase(m_reassembly.begin() + static_cast<long>(i));
      Deliver(whole);
    }
    return;
  }
  // The range follows from any one fragment: number 1 with index 3 of 5 gives 2046 to 2, across
  // the wrap.
  Entry entry{static_cast<KIV::uint16>((s - fragment.m_fragmentIndex + kSequenceCount) % kSequenceCount),
              static_cast<KIV::uint16>((s + fragment.m_fragmentCount - fragment.m_fragmentIndex - 1 + kSequenceCount) %
                                       kSequenceCount),
              NetPacket()};
  const NetPacket::EAddFragment added = entry.packet.AddFragment(fragment);
  if (added == NetPacket::kFragmentRejected) return;
  if (added == NetPacket::kMessageComplete) {
    Deliver(entry.packet);
    return;
  }
  m_reassembly.push_back(entry);
}

void NetChannelReliable::Deliver(const NetPacket& packet) { Dispatch(packet); }

// Starting from 2047 makes 0 the first number sent, which is the one Deliver waits for first.
NetChannelOrdered::NetChannelOrdered(const ChannelDescriptor& descriptor, UGNetConnection* connection)
    : NetChannelReliableBase(descriptor, connection, 2047) {}

// A reassembled message used one number per fragment: five fragments from 2046 on move the
// expected number to 3.
void NetChannelOrdered::Advance(const NetPacket& packet) {
  const KIV::int32 step = packet.m_reassembled ? packet.m_fragmentCount : 1;
  m_expected = (m_expected + step) % static_cast<KIV::int32>(kSequenceCount);
}

// If 5 is expected, 7 and then 6 are held in the order 6, 7; the arrival of 5 delivers all three.
void NetChannelOrdered::Deliver(const NetPacket& packet) {
  if (m_expected < 0) m_expected = 0;
  if (packet.m_sequence == m_expected) {
    Dispatch(packet);
    Advance(packet);
    while (!m_held.empty() && m_held.front().m_sequence == m_expected) {
      NetPacket next(m_held.front());
      m_held.pop_front();
      Dispatch(next);
      Advance(next);
    }
    return;
  }
  NetPacket copy;
  // The held packet outlives this call, so it needs a payload of its own.
  copy.AssignDeep(packet);
  for (auto it = m_held.begin(); it != m_held.end(); ++it) {
    // Compared on the circle, so 2047 is placed before 1.
    if (SequenceDiff(packet.m_sequence, it->m_sequence) < 0) {
      m_held.insert(it, copy);
      return;
    }
  }
  m_held.push_back(copy);
}

NetChannelBase* CreateChannel(const ChannelDescriptor& descriptor, UGNetConnection* connection,
                              KIV::uint16 firstSequence) {
  switch (descriptor.kind) {
    case kChannelUnreliable:
      return PoolNew<NetChannelUnreliable>(descriptor, connection, firstSequence);
    case kChannelReliable:
      return PoolNew<NetChannelReliable>(descriptor, connection, firstSequence);
    case kChannelSequential:
      return PoolNew<NetChannelSequential>(descriptor, connection, firstSequence);
    case kChannelOrdered:
      // firstSequence plays no part here, since ordered numbering has a fixed start.
      return PoolNew<NetChannelOrdered>(descriptor, connection);
    default:
      return nullptr;
  }
}

}  // namespace NET
